#include "db/RowSource.h"

#include "db/DB.h"
#include "db/SqliteStatement.h"
#include "util/MiscTool.h"

#include <algorithm>

#include <sqlite3.h>

namespace {

// The bytes of at most kCellPrefix characters: a value cut there may end inside a
// character, and the cut goes before it.
QByteArrayView prefixBytes(QByteArrayView bytes)
{
    constexpr qsizetype kMostBytes = qsizetype(RowSource::kCellPrefix) * 4;  // UTF-8 takes up to 4 a character
    if (bytes.size() <= RowSource::kCellPrefix)
        return bytes;
    qsizetype end = std::min(bytes.size(), kMostBytes);
    if (end == bytes.size())
        return bytes;
    qsizetype continuation = 0;
    while (end > 0 && (quint8(bytes[end - 1]) & 0xC0) == 0x80 && continuation < 3) {
        --end;
        ++continuation;
    }
    if (end == 0)
        return bytes.first(std::min(bytes.size(), kMostBytes));
    const quint8 lead = quint8(bytes[end - 1]);
    const qsizetype needed = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    return bytes.first(needed > continuation ? end - 1 : end + continuation);
}

// A number as SQLite writes it.
QString numberText(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return QString::fromLatin1(text, text ? sqlite3_column_bytes(statement, column) : 0);
}

// Appends a TEXT value's cell: its first kCellPrefix characters, exactly as stored, however
// long the value. `wholeValue`: the statement holds the value itself, not a prefix SQLite cut.
void appendText(sqlite3_stmt* statement, int column, bool wholeValue, RowPage& rows)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    const QByteArrayView value(text, text ? sqlite3_column_bytes(statement, column) : 0);
    const std::optional<QString> decoded = MiscTool::strictUtf8(prefixBytes(value));
    if (!decoded) {
        rows.types.append(char(SQLITE_TEXT | RowPage::kNotUtf8));
        // A prefix of fewer bytes than SQLite cuts at characters is the whole value.
        const bool sizeKnown = wholeValue || value.size() < RowSource::kCellPrefix;
        rows.cells.append(sizeKnown ? QString::number(value.size()) : QString());
        return;
    }
    rows.types.append(char(SQLITE_TEXT));
    rows.cells.append(RowSource::prefixOf(*decoded));
}

}  // namespace

qsizetype RowPage::byteSize() const
{
    qsizetype bytes = sizeof(RowPage) + types.size() + keys.size() * qsizetype(sizeof(QVariant));
    for (const QString& text : cells)
        bytes += sizeof(QString) + text.size() * qsizetype(sizeof(QChar));
    return bytes;
}

bool RowSource::Outcome::ok() const
{
    return code == SQLITE_OK || code == SQLITE_DONE;
}

RowSource::RowSource(sqlite3* connection) : m_connection(connection)
{
}

RowSource::~RowSource() = default;

bool RowSource::pageReady(qint64) const
{
    return true;
}

RowSource::NotingProgress RowSource::notingProgress() const
{
    return {};
}

sqlite3* RowSource::connection() const
{
    return m_connection;
}

RowSource::Outcome RowSource::failure(int code) const
{
    return {code, MiscTool::getNSString(m_connection ? sqlite3_errmsg(m_connection) : sqlite3_errstr(code))};
}

QString RowSource::prefixOf(const QString& text)
{
    qsizetype position = 0;
    for (qsizetype kept = 0; kept < kCellPrefix && position < text.size(); ++kept)
        position += text[position].isHighSurrogate() && position + 1 < text.size() ? 2 : 1;
    return position == text.size() ? text : text.left(position);
}

QString RowSource::selectList(const QStringList& columns, const QStringList& keyExpressions)
{
    // typeof() and a BLOB's length() read no value; substr() keeps SQLite from handing over
    // more of a text than the prefix. A BLOB comes as its length, and one bit in a mask after
    // the cells says which cells are BLOBs.
    QStringList expressions;
    for (const QString& column : columns) {
        expressions.append(QStringLiteral("CASE typeof(%1) WHEN 'text' THEN substr(%1, 1, %2) WHEN 'blob' THEN length(%1) "
                                          "ELSE %1 END")
                               .arg(DB::quoteIdentifier(column))
                               .arg(kCellPrefix));
    }
    for (qsizetype first = 0; first < columns.size(); first += kColumnsPerMask) {
        QStringList bits;
        for (qsizetype column = first; column < std::min(first + kColumnsPerMask, columns.size()); ++column)
            bits.append(QStringLiteral("((typeof(%1) = 'blob') << %2)").arg(DB::quoteIdentifier(columns[column])).arg(column - first));
        expressions.append(bits.join(QStringLiteral(" | ")));
    }
    expressions.append(keyExpressions);
    return expressions.join(QStringLiteral(", "));
}

void RowSource::appendRow(sqlite3_stmt* statement, int columnCount, RowPage& rows)
{
    const int yielded = sqlite3_column_count(statement);
    for (int column = 0; column < columnCount; ++column) {
        const int type = column < yielded ? sqlite3_column_type(statement, column) : SQLITE_NULL;
        if (type == SQLITE_TEXT) {
            appendText(statement, column, true, rows);
            continue;
        }
        rows.types.append(char(type));
        if (type == SQLITE_NULL)
            rows.cells.append(QString());
        else if (type == SQLITE_BLOB)  // shown by its size
            rows.cells.append(QString::number(sqlite3_column_bytes(statement, column)));
        else
            rows.cells.append(numberText(statement, column));
    }
}

void RowSource::appendMaskedRow(sqlite3_stmt* statement, int columnCount, RowPage& rows)
{
    for (int column = 0; column < columnCount; ++column) {
        const sqlite3_int64 mask = sqlite3_column_int64(statement, columnCount + column / kColumnsPerMask);
        const bool isBlob = (mask >> (column % kColumnsPerMask)) & 1;
        const int type = isBlob ? SQLITE_BLOB : sqlite3_column_type(statement, column);
        if (type == SQLITE_TEXT) {
            appendText(statement, column, false, rows);
            continue;
        }
        rows.types.append(char(type));
        if (type == SQLITE_NULL)
            rows.cells.append(QString());
        else if (isBlob)  // the cell holds the BLOB's length
            rows.cells.append(QString::number(sqlite3_column_int64(statement, column)));
        else
            rows.cells.append(numberText(statement, column));
    }
    const int firstKey = columnCount + (columnCount + kColumnsPerMask - 1) / kColumnsPerMask;
    for (int key = 0; key < rows.keyCount; ++key)
        rows.keys.append(columnValue(statement, firstKey + key));
}
