#include "cluster/WireWriter.h"

#include "cluster/WireProtocol.h"

#include <QtEndian>

#include <cstring>

void WireWriter::putUint64(quint64 value)
{
    char bytes[8];
    qToLittleEndian(value, bytes);
    m_body.append(bytes, sizeof bytes);
}

void WireWriter::putUint32(quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    m_body.append(bytes, sizeof bytes);
}

void WireWriter::putText(const QByteArray& utf8)
{
    // A NUL inside would end the text early on the server: what follows it is not sent.
    const qsizetype nul = utf8.indexOf('\0');
    m_body.append(nul < 0 ? utf8 : utf8.left(nul));
    m_body.append('\0');
    padToWord();
}

void WireWriter::putParameters(const StoredRow& values)
{
    if (values.isEmpty())
        return;
    m_body.append(char(quint8(values.size())));
    for (const StoredValue& value : values) {
        switch (value.type) {
        case StoredValue::Type::Integer: m_body.append(char(WireProtocol::TypeInteger)); break;
        case StoredValue::Type::Real: m_body.append(char(WireProtocol::TypeFloat)); break;
        case StoredValue::Type::Text: m_body.append(char(WireProtocol::TypeText)); break;
        case StoredValue::Type::Blob: m_body.append(char(WireProtocol::TypeBlob)); break;
        case StoredValue::Type::Null: m_body.append(char(WireProtocol::TypeNull)); break;
        }
    }
    padToWord();
    for (const StoredValue& value : values)
        putValue(value);
}

QByteArray WireWriter::message(quint8 type, quint8 schema) const
{
    QByteArray framed(WireProtocol::kWordBytes, '\0');
    qToLittleEndian(quint32(m_body.size() / WireProtocol::kWordBytes), framed.data());
    framed[4] = char(type);
    framed[5] = char(schema);
    return framed + m_body;
}

void WireWriter::putValue(const StoredValue& value)
{
    switch (value.type) {
    case StoredValue::Type::Integer:
        putUint64(quint64(value.integer));
        break;
    case StoredValue::Type::Real: {
        quint64 bits = 0;
        static_assert(sizeof bits == sizeof value.real);
        std::memcpy(&bits, &value.real, sizeof bits);
        putUint64(bits);
        break;
    }
    case StoredValue::Type::Text:
        putText(value.bytes);
        break;
    case StoredValue::Type::Blob:
        putUint64(quint64(value.bytes.size()));
        m_body.append(value.bytes);
        padToWord();
        break;
    case StoredValue::Type::Null:
        putUint64(0);
        break;
    }
}

void WireWriter::padToWord()
{
    const qsizetype trailing = m_body.size() % WireProtocol::kWordBytes;
    if (trailing != 0)
        m_body.append(WireProtocol::kWordBytes - trailing, '\0');
}
