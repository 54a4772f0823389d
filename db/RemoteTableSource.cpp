#include "db/RemoteTableSource.h"

#include "db/DB.h"
#include "db/RowSource.h"
#include "db/TableInfo.h"
#include "util/Localizer.h"
#include "util/MiscTool.h"

#include <cmath>

#include <sqlite3.h>

RemoteTableSource::RemoteTableSource(RemoteDatabase& database, const QString& table, const QStringList& columns)
    : m_database(database)
    , m_table(DB::quoteIdentifier(table))
    , m_columns(columns)
    , m_rowid(TableInfo::rowidName(columns))
    , m_select(RowSource::selectList(columns, {m_rowid}))
{
}

RemoteDatabase::Outcome RemoteTableSource::readPage(qint64 page, RowPage& rows)
{
    rows = RowPage();
    rows.first = page * kPageRows;
    rows.columnCount = int(m_columns.size());
    rows.keyCount = 1;
    if (m_rowid.isEmpty())
        return {RemoteDatabase::Outcome::Kind::Failed, Localizer::text("RemoteTableWithoutRowid")};
    const QString head = QStringLiteral("SELECT %1 FROM %2 ").arg(m_select, m_table);
    const QString limit = QStringLiteral(" ORDER BY %1 LIMIT %2").arg(m_rowid).arg(kPageRows);
    const QString fromKey = QStringLiteral("WHERE %1 >= ?").arg(m_rowid);
    if (page == 0)
        return readRows(head + limit, {}, rows);
    if (page < m_pageStarts.size())
        return readRows(head + fromKey + limit, {StoredValue::ofInteger(m_pageStarts[page])}, rows);
    const qint64 firstRow = page * kPageRows;
    if (m_total >= 0 && firstRow >= m_total / 2 && firstRow < m_total) {
        StoredRow key;
        const RemoteDatabase::Outcome found = keyFromTheEnd(firstRow, key);
        if (!found.ok() || key.isEmpty())
            return found;
        return readRows(head + fromKey + limit, key, rows);
    }
    // The server steps over the rows before; only the page travels.
    return readRows(head + limit + QStringLiteral(" OFFSET ?"), {StoredValue::ofInteger(firstRow)}, rows);
}

RemoteDatabase::Outcome RemoteTableSource::count(qint64& total)
{
    QStringList columns;
    const RemoteDatabase::Outcome outcome =
        m_database.query(QStringLiteral("SELECT count(*) FROM %1").arg(m_table), {}, columns, [&](const StoredRow& row) {
            m_total = row.value(0).integer;
            return true;
        });
    total = m_total;
    return outcome;
}

RemoteDatabase::Outcome RemoteTableSource::notePageStarts(qint64 rows, bool& complete)
{
    // The rows after those noted, numbered: the first of each page and the last of the
    // stretch come back, the last to go on from.
    const QString after = m_notedUpTo ? QStringLiteral("WHERE %1 > ?2 ").arg(m_rowid) : QString();
    const QString sql = QStringLiteral("SELECT k, n FROM (SELECT k, row_number() OVER (ORDER BY k) AS n FROM "
                                       "(SELECT %1 AS k FROM %2 %3ORDER BY %1 LIMIT ?1)) "
                                       "WHERE (n - 1) % %4 = 0 OR n = ?1 ORDER BY k")
                            .arg(m_rowid, m_table, after)
                            .arg(kPageRows);
    StoredRow params{StoredValue::ofInteger(rows)};
    if (m_notedUpTo)
        params.append(StoredValue::ofInteger(*m_notedUpTo));
    QList<qint64> starts;
    std::optional<qint64> last;
    QStringList columns;
    const RemoteDatabase::Outcome outcome = m_database.query(sql, params, columns, [&](const StoredRow& row) {
        const qint64 key = row.value(0).integer;
        const qint64 number = row.value(1).integer;
        if ((number - 1) % kPageRows == 0)
            starts.append(key);
        if (number == rows)
            last = key;
        return true;
    });
    complete = false;
    if (!outcome.ok())
        return outcome;
    m_pageStarts += starts;
    if (last)
        m_notedUpTo = last;
    complete = !last;
    return outcome;
}

QString RemoteTableSource::realText(double value)
{
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Inf") : QStringLiteral("-Inf");
    QString text = QString::asprintf("%.15g", value);
    if (text.contains(u'.') || text.contains(QStringLiteral("nan")))
        return text;
    const qsizetype exponent = text.indexOf(u'e');
    if (exponent < 0)
        return text + QStringLiteral(".0");
    return text.insert(exponent, QStringLiteral(".0"));
}

void RemoteTableSource::appendMaskedRow(const StoredRow& values, int columnCount, RowPage& rows)
{
    const int masks = (columnCount + RowSource::kColumnsPerMask - 1) / RowSource::kColumnsPerMask;
    for (int column = 0; column < columnCount; ++column) {
        const StoredValue value = values.value(column);
        const qint64 mask = values.value(columnCount + column / RowSource::kColumnsPerMask).integer;
        const bool isBlob = (mask >> (column % RowSource::kColumnsPerMask)) & 1;
        if (isBlob) {  // the cell holds the BLOB's length
            rows.types.append(char(SQLITE_BLOB));
            rows.cells.append(QString::number(value.integer));
            continue;
        }
        switch (value.type) {
        case StoredValue::Type::Null:
            rows.types.append(char(SQLITE_NULL));
            rows.cells.append(QString());
            break;
        case StoredValue::Type::Integer:
            rows.types.append(char(SQLITE_INTEGER));
            rows.cells.append(QString::number(value.integer));
            break;
        case StoredValue::Type::Real:
            rows.types.append(char(SQLITE_FLOAT));
            rows.cells.append(realText(value.real));
            break;
        case StoredValue::Type::Text:
        case StoredValue::Type::Blob: {
            const std::optional<QString> decoded = MiscTool::strictUtf8(value.bytes);
            if (decoded) {
                rows.types.append(char(SQLITE_TEXT));
                rows.cells.append(RowSource::prefixOf(*decoded));
                break;
            }
            // Not UTF-8: its size, when the prefix read is shorter than the server's cut.
            rows.types.append(char(SQLITE_TEXT | RowPage::kNotUtf8));
            const bool sizeKnown = value.bytes.size() < RowSource::kCellPrefix;
            rows.cells.append(sizeKnown ? QString::number(value.bytes.size()) : QString());
            break;
        }
        }
    }
    for (int key = 0; key < rows.keyCount; ++key)
        rows.keys.append(values.value(columnCount + masks + key).toVariant());
}

RemoteDatabase::Outcome RemoteTableSource::readRows(const QString& sql, const StoredRow& params, RowPage& rows)
{
    QStringList columns;
    const int columnCount = rows.columnCount;
    return m_database.query(sql, params, columns, [&](const StoredRow& values) {
        appendMaskedRow(values, columnCount, rows);
        return true;
    });
}

RemoteDatabase::Outcome RemoteTableSource::keyFromTheEnd(qint64 row, StoredRow& key)
{
    QStringList columns;
    return m_database.query(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1 DESC LIMIT 1 OFFSET ?").arg(m_rowid, m_table),
                            {StoredValue::ofInteger(m_total - 1 - row)}, columns, [&](const StoredRow& values) {
                                key = values;
                                return true;
                            });
}
