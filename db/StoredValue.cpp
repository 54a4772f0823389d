#include "db/StoredValue.h"

#include "db/SqliteStatement.h"

#include <QString>
#include <QSysInfo>

#include <sqlite3.h>

#include <bit>
#include <utility>

namespace {

constexpr int kUtf16InMachineOrder = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? SQLITE_UTF16LE : SQLITE_UTF16BE;

QString utf16Text(QByteArray bytes, bool machineOrder)
{
    if (!machineOrder) {
        for (qsizetype n = 0; n + 1 < bytes.size(); n += 2)
            std::swap(bytes[n], bytes[n + 1]);
    }
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
}

}  // namespace

StoredValue StoredValue::read(sqlite3_stmt* statement, int column, int textEncoding)
{
    StoredValue value;
    value.textEncoding = textEncoding;
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        value.type = Type::Integer;
        value.integer = sqlite3_column_int64(statement, column);
        break;
    case SQLITE_FLOAT:
        value.type = Type::Real;
        value.real = sqlite3_column_double(statement, column);
        break;
    case SQLITE_TEXT: {
        value.type = Type::Text;
        // Read as a BLOB, a text gives its bytes as stored, in the file's encoding: read as
        // text, it would be converted, and bytes that are not valid in it would change.
        const auto* text = static_cast<const char*>(sqlite3_column_blob(statement, column));
        value.bytes = QByteArray(text, sqlite3_column_bytes(statement, column));
        break;
    }
    case SQLITE_BLOB: {
        value.type = Type::Blob;
        const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, column));
        value.bytes = QByteArray(data, sqlite3_column_bytes(statement, column));
        break;
    }
    default:
        break;
    }
    return value;
}

StoredValue StoredValue::fromVariant(const QVariant& value)
{
    StoredValue stored;
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
        stored.type = Type::Integer;
        stored.integer = value.toLongLong();
        break;
    case QMetaType::Double:
        stored.type = Type::Real;
        stored.real = value.toDouble();
        break;
    case QMetaType::QByteArray:
        stored.type = Type::Blob;
        stored.bytes = value.toByteArray();
        break;
    default:
        if (!value.isNull()) {
            stored.type = Type::Text;
            stored.bytes = value.toString().toUtf8();
        }
        break;
    }
    return stored;
}

StoredValue StoredValue::ofInteger(qint64 number)
{
    StoredValue value;
    value.type = Type::Integer;
    value.integer = number;
    return value;
}

StoredValue StoredValue::ofText(const QByteArray& utf8)
{
    StoredValue value;
    value.type = Type::Text;
    value.bytes = utf8;
    return value;
}

void StoredValue::bind(sqlite3_stmt* statement, int parameter) const
{
    switch (type) {
    case Type::Null:
        sqlite3_bind_null(statement, parameter);
        return;
    case Type::Integer:
        sqlite3_bind_int64(statement, parameter, integer);
        return;
    case Type::Real:
        sqlite3_bind_double(statement, parameter, real);
        return;
    case Type::Text: {
        if (textEncoding == SQLITE_UTF8) {
            sqlite3_bind_text64(statement, parameter, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT,
                                SQLITE_UTF8);
            return;
        }
        // SQLite takes a byte order mark off the front of UTF-16 it is given: one of its own
        // goes first, so that a text that begins with those bytes keeps them.
        const QByteArray marked = (textEncoding == SQLITE_UTF16LE ? QByteArrayLiteral("\xFF\xFE") : QByteArrayLiteral("\xFE\xFF")) + bytes;
        sqlite3_bind_text64(statement, parameter, marked.constData(), sqlite3_uint64(marked.size()), SQLITE_TRANSIENT,
                            static_cast<unsigned char>(textEncoding));
        return;
    }
    case Type::Blob:
        sqlite3_bind_blob64(statement, parameter, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
        return;
    }
}

qint64 StoredValue::size() const
{
    return qint64(sizeof(StoredValue)) + bytes.size();
}

bool StoredValue::operator==(const StoredValue& other) const
{
    if (type != other.type)
        return false;
    switch (type) {
    case Type::Null:
        return true;
    case Type::Integer:
        return integer == other.integer;
    case Type::Real:
        return std::bit_cast<quint64>(real) == std::bit_cast<quint64>(other.real);
    case Type::Text:
    case Type::Blob:
        return bytes == other.bytes;
    }
    return false;
}

QVariant StoredValue::toVariant() const
{
    switch (type) {
    case Type::Null:
        return QVariant();
    case Type::Integer:
        return integer;
    case Type::Real:
        return real;
    case Type::Text:
        if (textEncoding == SQLITE_UTF8)
            return QString::fromUtf8(bytes);
        return utf16Text(bytes, textEncoding == kUtf16InMachineOrder);
    case Type::Blob:
        return bytes;
    }
    return QVariant();
}

int textEncodingOf(sqlite3* connection)
{
    const SqliteStatement statement = prepareStatement(connection, QStringLiteral("PRAGMA encoding"));
    if (!statement || sqlite3_step(statement.get()) != SQLITE_ROW)
        return SQLITE_UTF8;
    const QByteArray name(reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0)));
    if (name == "UTF-16le")
        return SQLITE_UTF16LE;
    if (name == "UTF-16be")
        return SQLITE_UTF16BE;
    return SQLITE_UTF8;
}

StoredRow readStoredRow(sqlite3_stmt* statement, int textEncoding)
{
    StoredRow row;
    for (int column = 0; column < sqlite3_column_count(statement); ++column)
        row.append(StoredValue::read(statement, column, textEncoding));
    return row;
}

QVariantList variantRow(const StoredRow& values)
{
    QVariantList row;
    for (const StoredValue& value : values)
        row.append(value.toVariant());
    return row;
}

void bindStoredRow(sqlite3_stmt* statement, const StoredRow& values, int firstParameter)
{
    for (qsizetype n = 0; n < values.size(); ++n)
        values[n].bind(statement, firstParameter + int(n));
}

qint64 storedSize(const StoredRow& values)
{
    qint64 total = 0;
    for (const StoredValue& value : values)
        total += value.size();
    return total;
}
