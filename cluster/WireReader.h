#pragma once

#include "db/StoredValue.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Reads the body of one reply from a dqlite server, trusting nothing in it: every length,
// count and type is checked against what the body holds, and the first field that does not
// fit stops the reading (ok() turns false and every later read fails too).
class WireReader final
{
public:
    explicit WireReader(QByteArray body);

    bool ok() const { return m_ok; }
    bool atEnd() const { return m_offset == m_body.size(); }
    qsizetype remaining() const { return m_body.size() - m_offset; }

    std::optional<quint64> uint64();
    std::optional<quint32> uint32();
    // A NUL-ended text padded to the word, as its UTF-8 bytes.
    std::optional<QByteArray> text();

    struct Node
    {
        quint64 id = 0;
        QString address;
        quint64 role = 0;
    };
    std::optional<Node> node();                // id and address
    std::optional<QList<Node>> nodes();        // a count, then id, address and role each
    struct Failure
    {
        quint64 code = 0;
        QString message;
    };
    std::optional<Failure> failure();

    // The start of a reply of rows: the column count and names.
    std::optional<QStringList> columnNames();

    enum class RowStatus { Row, Part, Done, Bad };
    // The next row of `columnCount` values, or the word that ends this reply's rows.
    RowStatus row(int columnCount, StoredRow& values);

private:
    std::optional<QByteArray> bytes(quint64 count);
    bool value(quint8 type, StoredValue& into);
    bool fail();

    QByteArray m_body;
    qsizetype m_offset = 0;
    bool m_ok = true;
};
