#pragma once

#include "db/StoredValue.h"

#include <QByteArray>

// Builds one request for a dqlite server: the fields of its body in order, then the framed
// message (header word and body) ready to send.
class WireWriter final
{
public:
    void putUint64(quint64 value);
    void putUint32(quint32 value);
    // A UTF-8 text: its bytes, a NUL byte, padding to the word.
    void putText(const QByteArray& utf8);
    // A statement's parameters: a count byte and a type byte each, padded to the word, then
    // each value. Nothing at all when there are none, as the protocol has it.
    void putParameters(const StoredRow& values);

    // The header word followed by the body.
    QByteArray message(quint8 type, quint8 schema = 0) const;

private:
    void putValue(const StoredValue& value);
    void padToWord();

    QByteArray m_body;
};
