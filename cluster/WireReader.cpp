#include "cluster/WireReader.h"

#include "cluster/WireProtocol.h"

#include <QtEndian>

#include <cstring>

namespace {
constexpr int kWord = WireProtocol::kWordBytes;

qsizetype paddedToWord(qsizetype bytes)
{
    return (bytes + kWord - 1) / kWord * kWord;
}
}  // namespace

WireReader::WireReader(QByteArray body)
    : m_body(std::move(body))
{
}

std::optional<quint64> WireReader::uint64()
{
    if (!m_ok || remaining() < 8)
        return fail(), std::nullopt;
    const quint64 value = qFromLittleEndian<quint64>(m_body.constData() + m_offset);
    m_offset += 8;
    return value;
}

std::optional<quint32> WireReader::uint32()
{
    if (!m_ok || remaining() < 4)
        return fail(), std::nullopt;
    const quint32 value = qFromLittleEndian<quint32>(m_body.constData() + m_offset);
    m_offset += 4;
    return value;
}

std::optional<QByteArray> WireReader::text()
{
    if (!m_ok)
        return std::nullopt;
    const qsizetype nul = m_body.indexOf('\0', m_offset);
    if (nul < 0)
        return fail(), std::nullopt;
    const qsizetype length = nul - m_offset;
    const qsizetype taken = paddedToWord(length + 1);
    if (taken > remaining())
        return fail(), std::nullopt;
    QByteArray utf8 = m_body.mid(m_offset, length);
    m_offset += taken;
    return utf8;
}

std::optional<WireReader::Node> WireReader::node()
{
    const auto id = uint64();
    const auto address = text();
    if (!id || !address)
        return std::nullopt;
    return Node{*id, QString::fromUtf8(*address), 0};
}

std::optional<QList<WireReader::Node>> WireReader::nodes()
{
    const auto count = uint64();
    // Each node takes at least three words: a count beyond that is not believed.
    if (!count || *count > quint64(remaining() / (3 * kWord)))
        return fail(), std::nullopt;
    QList<Node> list;
    for (quint64 i = 0; i < *count; ++i) {
        auto one = node();
        const auto role = uint64();
        if (!one || !role)
            return std::nullopt;
        one->role = *role;
        list.append(*one);
    }
    return list;
}

std::optional<WireReader::Failure> WireReader::failure()
{
    const auto code = uint64();
    const auto message = text();
    if (!code || !message)
        return std::nullopt;
    return Failure{*code, QString::fromUtf8(*message)};
}

std::optional<QStringList> WireReader::columnNames()
{
    const auto count = uint64();
    // A name takes at least a word.
    if (!count || *count == 0 || *count > WireProtocol::kMaxColumns
        || *count > quint64(remaining() / kWord))
        return fail(), std::nullopt;
    QStringList names;
    for (quint64 i = 0; i < *count; ++i) {
        const auto name = text();
        if (!name)
            return std::nullopt;
        names.append(QString::fromUtf8(*name));
    }
    return names;
}

WireReader::RowStatus WireReader::row(int columnCount, StoredRow& values)
{
    values.clear();
    if (!m_ok || columnCount <= 0 || remaining() < kWord)
        return fail(), RowStatus::Bad;
    // The end markers are whole words that no row header can start with.
    const quint64 word = qFromLittleEndian<quint64>(m_body.constData() + m_offset);
    if (word == WireProtocol::kRowsDone || word == WireProtocol::kRowsPart) {
        m_offset += kWord;
        return word == WireProtocol::kRowsDone ? RowStatus::Done : RowStatus::Part;
    }
    // Four bits of type a column, padded to the word.
    const qsizetype headerBytes = paddedToWord((qsizetype(columnCount) + 1) / 2);
    const auto header = bytes(headerBytes);
    if (!header)
        return RowStatus::Bad;
    values.reserve(columnCount);
    for (int column = 0; column < columnCount; ++column) {
        const quint8 slot = quint8((*header)[column / 2]);
        const quint8 type = column % 2 == 0 ? (slot & 0x0f) : (slot >> 4);
        StoredValue value;
        if (!this->value(type, value))
            return RowStatus::Bad;
        values.append(std::move(value));
    }
    return RowStatus::Row;
}

std::optional<QByteArray> WireReader::bytes(quint64 count)
{
    if (!m_ok || count > quint64(remaining()))
        return fail(), std::nullopt;
    QByteArray taken = m_body.mid(m_offset, qsizetype(count));
    m_offset += qsizetype(count);
    return taken;
}

bool WireReader::value(quint8 type, StoredValue& into)
{
    switch (type) {
    case WireProtocol::TypeInteger:
    case WireProtocol::TypeUnixTime:
    case WireProtocol::TypeBoolean: {
        const auto word = uint64();
        into.type = StoredValue::Type::Integer;
        into.integer = qint64(word.value_or(0));
        return word.has_value();
    }
    case WireProtocol::TypeFloat: {
        const auto word = uint64();
        const quint64 bits = word.value_or(0);
        into.type = StoredValue::Type::Real;
        std::memcpy(&into.real, &bits, sizeof bits);
        return word.has_value();
    }
    case WireProtocol::TypeText:
    case WireProtocol::TypeIso8601: {
        const auto utf8 = text();
        into.type = StoredValue::Type::Text;
        into.bytes = utf8.value_or(QByteArray());
        // A date column's NULL travels as an empty text.
        if (type == WireProtocol::TypeIso8601 && into.bytes.isEmpty())
            into.type = StoredValue::Type::Null;
        return utf8.has_value();
    }
    case WireProtocol::TypeBlob: {
        const auto size = uint64();
        if (!size || *size > quint64(remaining()))
            return fail();
        const auto blob = bytes(*size);
        if (!blob || !bytes(quint64(paddedToWord(qsizetype(*size)) - qsizetype(*size))))
            return fail();
        into.type = StoredValue::Type::Blob;
        into.bytes = *blob;
        return true;
    }
    case WireProtocol::TypeNull:
        into.type = StoredValue::Type::Null;
        return uint64().has_value();
    default:
        return fail();
    }
}

bool WireReader::fail()
{
    m_ok = false;
    return false;
}
