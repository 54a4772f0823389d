#include "db/CursorSource.h"

#include "db/DB.h"
#include "db/QueryRows.h"

#include <sqlite3.h>

CursorSource::CursorSource(sqlite3* connection, const QString& sql, const QStringList& columns)
    : RowSource(connection), m_sql(sql), m_columns(columns)
{
}

CursorSource::~CursorSource() = default;

namespace {

// A name for the n-th column of a row's key in a subquery that no column of the table has.
QString keyAlias(const QStringList& columns, qsizetype n)
{
    QString alias = QStringLiteral("row key %1").arg(n + 1);
    while (columns.contains(alias, Qt::CaseInsensitive))
        alias += QLatin1Char('_');
    return alias;
}

}  // namespace

std::unique_ptr<CursorSource> CursorSource::ofTable(sqlite3* connection, const QString& table, const QStringList& columns,
                                                    const QString& orderBy, const RowFilter& filter,
                                                    const QList<TableInfo::KeyColumn>& key)
{
    QString from = QStringLiteral(" FROM ") + TableInfo::quotedName(connection, table);
    if (!filter.isEmpty())
        from += QStringLiteral(" WHERE ") + filter.where;
    const QString order = orderBy.isEmpty() ? QString() : QLatin1Char(' ') + orderBy;
    const QString wholeRows = QStringLiteral("SELECT *") + from + order;
    QString rows = from;
    QStringList keys;
    if (!orderBy.isEmpty() || !filter.isEmpty()) {
        // Sorted or filtered, the shown values are worked out over the rows that come out: in
        // the sort itself SQLite would work them out for every row before sorting, several
        // times slower. The key comes out of the subquery under names of its own.
        QString keyTerms;
        for (qsizetype n = 0; n < key.size(); ++n) {
            const QString alias = DB::quoteIdentifier(keyAlias(columns, n));
            keyTerms += QStringLiteral(", ") + DB::quoteIdentifier(key[n].name) + QStringLiteral(" AS ") + alias;
            keys.append(alias);
        }
        rows = QStringLiteral(" FROM (SELECT *") + keyTerms + from + order + QLatin1Char(')');
    } else {
        for (const TableInfo::KeyColumn& column : key)
            keys.append(DB::quoteIdentifier(column.name));
    }
    auto source = std::make_unique<CursorSource>(connection, QStringLiteral("SELECT ") + selectList(columns, keys) + rows, columns);
    source->m_masked = true;
    source->m_keyCount = int(keys.size());
    source->m_wholeRowsSql = wholeRows;
    source->m_parameters = filter.values;
    if (!orderBy.isEmpty() || !filter.isEmpty())
        source->setCountSql(QStringLiteral("SELECT count(*)") + from);
    return source;
}

void CursorSource::setParameters(const QVariantList& values)
{
    m_parameters = values;
}

SqliteStatement CursorSource::prepared(const QString& sql) const
{
    SqliteStatement statement = prepareStatement(connection(), sql);
    for (qsizetype index = 0; statement && index < m_parameters.size(); ++index) {
        const int parameter = RowFilter::kFirstParameter + int(index);
        bindValue(statement.get(), parameter, m_parameters[index]);
    }
    return statement;
}

std::unique_ptr<CursorSource> CursorSource::ofQuery(sqlite3* connection, const QString& sql, const QStringList& columns,
                                                    int sortColumn, bool descending, const QStringList& filters)
{
    const QueryRows rows = QueryRows::of(sql, columns.size());
    const RowFilter filter = RowFilter::fromTexts(rows.positions, filters);
    const QString from = QStringLiteral(" FROM ") + rows.name +
                         (filter.isEmpty() ? QString() : QStringLiteral(" WHERE ") + filter.where);
    QString order;
    if (sortColumn >= 0 && sortColumn < columns.size())
        order = QStringLiteral(" ORDER BY %1%2").arg(sortColumn + 1).arg(descending ? QStringLiteral(" DESC") : QString());
    auto source = std::make_unique<CursorSource>(connection, rows.with + QStringLiteral("SELECT *") + from + order, columns);
    source->setParameters(filter.values);
    if (!source->prepare().ok())
        return nullptr;
    source->setCountSql(rows.with + QStringLiteral("SELECT count(*)") + from);
    return source;
}

void CursorSource::setCountSql(const QString& sql)
{
    m_countSql = sql;
}

QString CursorSource::sql() const
{
    return m_sql;
}

RowSource::Outcome CursorSource::prepare()
{
    m_reader = prepared(m_sql);
    m_readerRow = 0;
    m_readerAtEnd = false;
    if (!m_reader)
        return failure(connection() ? sqlite3_errcode(connection()) : SQLITE_MISUSE);
    return {SQLITE_OK, {}};
}

void CursorSource::adoptReader(SqliteStatement reader, qint64 rowsRead)
{
    m_reader = std::move(reader);
    m_readerRow = rowsRead;
    m_readerAtEnd = false;
    m_countWithReader = true;
}

QStringList CursorSource::columns() const
{
    return m_columns;
}

RowSource::Outcome CursorSource::readPage(qint64 page, RowPage& rows)
{
    rows.first = page * kPageRows;
    rows.columnCount = int(m_columns.size());
    rows.keyCount = m_keyCount;
    const Outcome reached = stepReaderTo(rows.first);
    if (!reached.ok() || m_readerAtEnd)
        return reached;
    for (int read = 0; read < kPageRows; ++read) {
        const int result = sqlite3_step(m_reader.get());
        if (result == SQLITE_DONE) {
            m_readerAtEnd = true;
            m_knownTotal = m_readerRow;
            break;
        }
        if (result != SQLITE_ROW)
            return readerFailed(result);
        if (m_masked)
            appendMaskedRow(m_reader.get(), rows.columnCount, rows);
        else
            appendRow(m_reader.get(), rows.columnCount, rows);
        ++m_readerRow;
    }
    return {SQLITE_OK, {}};
}

RowSource::Outcome CursorSource::stepReaderTo(qint64 row)
{
    if (!m_reader || row < m_readerRow || (m_readerAtEnd && row > m_readerRow)) {
        sqlite3_reset(m_reader.get());
        m_readerRow = 0;
        m_readerAtEnd = false;
        if (!m_reader) {
            const Outcome prepared = prepare();
            if (!prepared.ok())
                return prepared;
        }
    }
    // Stepping over a row reads none of its values.
    while (m_readerRow < row) {
        const int result = sqlite3_step(m_reader.get());
        if (result == SQLITE_DONE) {
            m_readerAtEnd = true;
            m_knownTotal = m_readerRow;
            return {SQLITE_DONE, {}};
        }
        if (result != SQLITE_ROW)
            return readerFailed(result);
        ++m_readerRow;
    }
    return {SQLITE_OK, {}};
}

RowSource::Outcome CursorSource::readerFailed(int result)
{
    const Outcome outcome = failure(result);
    // The next read starts the statement again.
    sqlite3_reset(m_reader.get());
    m_readerRow = 0;
    m_readerAtEnd = false;
    return outcome;
}

RowSource::CountProgress CursorSource::countMore(int budget)
{
    if (m_knownTotal >= 0)
        return {m_knownTotal, true, {SQLITE_DONE, {}}};
    if (!m_countSql.isEmpty()) {
        const SqliteStatement count = prepared(m_countSql);
        if (!count)
            return {0, false, failure(sqlite3_errcode(connection()))};
        const int result = sqlite3_step(count.get());
        if (result != SQLITE_ROW)
            return {0, false, failure(result)};
        m_knownTotal = sqlite3_column_int64(count.get(), 0);
        return {m_knownTotal, true, {SQLITE_DONE, {}}};
    }
    if (m_countWithReader)
        return countWithReader(budget);
    if (!m_counter) {
        m_counter = prepared(m_sql);
        m_counted = 0;
        if (!m_counter)
            return {0, false, failure(sqlite3_errcode(connection()))};
    }
    for (int stepped = 0; stepped < budget; ++stepped) {
        const int result = sqlite3_step(m_counter.get());
        if (result == SQLITE_DONE) {
            m_knownTotal = m_counted;
            m_counter.reset();  // the read lock goes with it
            return {m_counted, true, {SQLITE_DONE, {}}};
        }
        if (result != SQLITE_ROW) {
            m_counter.reset();
            const qint64 counted = m_counted;
            m_counted = 0;
            return {counted, false, failure(result)};
        }
        ++m_counted;
    }
    return {m_counted, false, {SQLITE_OK, {}}};
}

RowSource::CountProgress CursorSource::countWithReader(int budget)
{
    // The statement that read the first page steps on to the end: the rows are counted in
    // the same run of it. A page read meanwhile may take the reader back; it goes on from
    // wherever it is.
    const Outcome reached = stepReaderTo(m_readerRow + budget);
    if (!reached.ok())
        return {m_readerRow, false, reached};
    return {m_readerRow, m_readerAtEnd, {SQLITE_DONE, {}}};
}

RowSource::Outcome CursorSource::readWholeRows(qint64 first, qint64 count, const RowHandler& onRow)
{
    // A statement of its own, stepped over the rows before the first.
    const SqliteStatement statement = prepared(m_wholeRowsSql.isEmpty() ? m_sql : m_wholeRowsSql);
    if (!statement)
        return failure(sqlite3_errcode(connection()));
    int result = SQLITE_ROW;
    for (qint64 row = 0; row < first + count && (result = sqlite3_step(statement.get())) == SQLITE_ROW; ++row) {
        if (row >= first)
            onRow(statement.get());
    }
    return result == SQLITE_ROW || result == SQLITE_DONE ? Outcome{SQLITE_DONE, {}} : failure(result);
}

void CursorSource::suspend()
{
    // Reset statements keep their compiled form but no longer read, so they hold no lock.
    if (m_reader)
        sqlite3_reset(m_reader.get());
    m_readerRow = 0;
    m_readerAtEnd = false;
    m_counter.reset();
    m_counted = 0;
}
