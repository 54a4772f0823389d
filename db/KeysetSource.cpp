#include "db/KeysetSource.h"

#include "db/DB.h"

#include <sqlite3.h>

#include <algorithm>

KeysetSource::KeysetSource(sqlite3* connection, const QString& table, const QStringList& columns,
                           const QList<TableInfo::KeyColumn>& key)
    : RowSource(connection), m_table(TableInfo::quotedName(connection, table)), m_columns(columns), m_key(key)
{
    QStringList keys;
    for (const TableInfo::KeyColumn& column : key)
        keys.append(DB::quoteIdentifier(column.name));
    const QString from = QStringLiteral(" FROM ") + m_table;
    const QString order = QStringLiteral(" ORDER BY ") + orderBy();
    const QString select = QStringLiteral("SELECT ") + selectList(columns, keys) + from;
    const QString pageLimit = QStringLiteral(" LIMIT %1").arg(kPageRows);
    // The offset's parameter comes after the key's in both, whether or not the key is bound.
    const QString pageOffset = QStringLiteral(" OFFSET ?%1").arg(key.size() + 1);
    m_pageSql = select + order + pageLimit + pageOffset;
    m_pageFromSql = select + QStringLiteral(" WHERE ") + keyCondition(true) + order + pageLimit + pageOffset;
    // Up to the noted first key of the next page, so that no row is in two pages when rows
    // were deleted since the keys were noted. The next page's key follows the offset's parameter.
    const QString beforeNextPage = QStringLiteral(" NOT (") + keyCondition(true, int(key.size()) + 2) + QLatin1Char(')');
    m_pageBeforeSql = select + QStringLiteral(" WHERE ") + beforeNextPage + order + pageLimit + pageOffset;
    m_pageBetweenSql = select + QStringLiteral(" WHERE ") + keyCondition(true) + QStringLiteral(" AND ") + beforeNextPage +
                       order + pageLimit + pageOffset;
    const QString selectWhole = QStringLiteral("SELECT ") + DB::quoteIdentifierList(columns) + from;
    const QString limitAndOffset = QStringLiteral(" LIMIT ?%1 OFFSET ?%2").arg(key.size() + 1).arg(key.size() + 2);
    m_wholeRowsSql = selectWhole + order + limitAndOffset;
    m_wholeRowsFromSql = selectWhole + QStringLiteral(" WHERE ") + keyCondition(true) + order + limitAndOffset;
    const QString selectKeys = QStringLiteral("SELECT ") + keys.join(QStringLiteral(", ")) + from;
    m_countSql = selectKeys + order + QStringLiteral(" LIMIT ?%1").arg(key.size() + 1);
    const QString limit = QStringLiteral(" LIMIT ?%1").arg(key.size() + 1);
    m_countFromSql = selectKeys + QStringLiteral(" WHERE ") + keyCondition(false) + order + limit;
    m_countFromPageStartSql = selectKeys + QStringLiteral(" WHERE ") + keyCondition(true) + order + limit;
    m_countAllSql = QStringLiteral("SELECT count(*)") + from;
    m_keyFromEndSql = selectKeys + QStringLiteral(" ORDER BY ") + orderBy(true) + QStringLiteral(" LIMIT 1 OFFSET ?1");
}

KeysetSource::~KeysetSource() = default;

QStringList KeysetSource::columns() const
{
    return m_columns;
}

RowSource::Outcome KeysetSource::readPage(qint64 page, RowPage& rows)
{
    rows.first = page * kPageRows;
    rows.columnCount = int(m_columns.size());
    rows.keyCount = int(m_key.size());
    const SqliteStatement statement = pageStatement(page);
    if (!statement)
        return failure(sqlite3_errcode(connection()));
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(statement.get())) == SQLITE_ROW)
        appendMaskedRow(statement.get(), rows.columnCount, rows);
    return result == SQLITE_DONE ? Outcome{SQLITE_DONE, {}} : failure(result);
}

bool KeysetSource::nearerToTheEnd(qint64 row) const
{
    // While the keys are still being noted, a row far beyond the last noted one but near the
    // end (Ctrl+End just after the count) is reached from the end instead.
    if (m_total < 0 || m_notingComplete || row >= m_total)
        return false;
    const qint64 fromNoted = row - qint64(m_pageStarts.size()) * kPageRows;
    return fromNoted > kPageRows && m_total - row < fromNoted;
}

KeysetSource::KeyValues KeysetSource::keyFromTheEnd(qint64 row) const
{
    const SqliteStatement statement = prepareStatement(connection(), m_keyFromEndSql);
    if (!statement)
        return {};
    sqlite3_bind_int64(statement.get(), 1, m_total - row - 1);
    return sqlite3_step(statement.get()) == SQLITE_ROW ? keyOf(statement.get(), 0, m_key.size()) : KeyValues();
}

RowSource::CountProgress KeysetSource::countMore(int budget)
{
    // SQLite counts a table's b-tree without decoding its rows: the total comes first, and
    // the keys for jumps are noted in later steps. Where count(*) fails (a damaged page,
    // say), the rows are counted as their keys are noted, up to the failure.
    if (m_total < 0 && !m_countByNoting) {
        const Outcome counted = countAll();
        if (counted.ok())
            return {m_total, true, counted, !m_notingComplete};
        if (counted.code == SQLITE_INTERRUPT)
            return {0, false, counted};
        m_countByNoting = true;
    }
    const CountProgress noted = noteKeys(budget);
    if (!m_countByNoting)
        return {m_total, true, noted.outcome, noted.outcome.ok() && !m_notingComplete};
    if (m_notingComplete)
        m_total = m_noted;
    return noted;
}

RowSource::Outcome KeysetSource::countAll()
{
    const SqliteStatement statement = prepareStatement(connection(), m_countAllSql);
    if (!statement)
        return failure(sqlite3_errcode(connection()));
    const int result = sqlite3_step(statement.get());
    if (result != SQLITE_ROW)
        return failure(result);
    m_total = sqlite3_column_int64(statement.get(), 0);
    return {SQLITE_DONE, {}};
}

RowSource::CountProgress KeysetSource::noteKeys(int budget)
{
    if (m_notingComplete)
        return {m_noted, true, {SQLITE_DONE, {}}};
    const SqliteStatement statement = prepareStatement(connection(), countSql());
    if (!statement)
        return {m_noted, false, failure(sqlite3_errcode(connection()))};
    if (m_resumeAtLastPage)
        bindKey(statement.get(), m_pageStarts.back());
    else if (!m_lastCounted.empty())
        bindKey(statement.get(), m_lastCounted);
    sqlite3_bind_int(statement.get(), int(m_key.size()) + 1, budget);
    int stepped = 0;
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(statement.get())) == SQLITE_ROW) {
        if (m_noted % kPageRows == 0 && m_noted / kPageRows == qint64(m_pageStarts.size()))
            m_pageStarts.push_back(keyOf(statement.get(), 0, m_key.size()));
        ++m_noted;
        // The next step goes on after the last key of a full step; a short step ends the count.
        if (++stepped == budget)
            m_lastCounted = keyOf(statement.get(), 0, m_key.size());
    }
    if (result != SQLITE_DONE)
        return {resumeAfterFailure(), false, failure(result)};
    m_resumeAtLastPage = false;
    m_notingComplete = stepped < budget;
    return {m_noted, m_notingComplete, {SQLITE_DONE, {}}};
}

QString KeysetSource::countSql() const
{
    if (m_resumeAtLastPage)
        return m_countFromPageStartSql;
    return m_lastCounted.empty() ? m_countSql : m_countFromSql;
}

qint64 KeysetSource::resumeAfterFailure()
{
    // Every page whose first key was noted can be read, up to where the step failed (a
    // page holding a damaged part fails when it is read, and says so). The next step
    // counts the last noted page again, from its first key on.
    const qint64 reached = m_noted;
    m_lastCounted.clear();
    m_resumeAtLastPage = !m_pageStarts.empty();
    m_noted = m_resumeAtLastPage ? qint64(m_pageStarts.size() - 1) * kPageRows : 0;
    return reached;
}

RowSource::Outcome KeysetSource::readWholeRows(qint64 first, qint64 count, const RowHandler& onRow)
{
    const SqliteStatement statement = statementFrom(first, m_wholeRowsSql, m_wholeRowsFromSql, int(m_key.size()) + 2);
    if (!statement)
        return failure(sqlite3_errcode(connection()));
    sqlite3_bind_int64(statement.get(), int(m_key.size()) + 1, count);
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(statement.get())) == SQLITE_ROW)
        onRow(statement.get());
    return result == SQLITE_DONE ? Outcome{SQLITE_DONE, {}} : failure(result);
}

SqliteStatement KeysetSource::pageStatement(qint64 page) const
{
    // A page whose own first key and the next page's are both noted is read between the two.
    const qint64 first = page * kPageRows;
    const bool nextNoted = page >= 0 && page + 1 < qint64(m_pageStarts.size());
    if (!nextNoted)
        return statementFrom(first, m_pageSql, m_pageFromSql, int(m_key.size()) + 1);
    SqliteStatement statement = statementFrom(first, m_pageBeforeSql, m_pageBetweenSql, int(m_key.size()) + 1);
    if (statement)
        bindKey(statement.get(), m_pageStarts[size_t(page + 1)], int(m_key.size()) + 2);
    return statement;
}

SqliteStatement KeysetSource::statementFrom(qint64 row, const QString& fromStartSql, const QString& fromKeySql,
                                            int offsetParameter) const
{
    // From the noted first key of the page that holds the row: one seek, then at most a
    // page's rows stepped over. Where the count has not come that far yet (the rows are read
    // afresh after a change), from the last key noted, stepping over the rows between.
    if (nearerToTheEnd(row)) {
        if (const KeyValues key = keyFromTheEnd(row); !key.empty()) {
            SqliteStatement statement = prepareStatement(connection(), fromKeySql);
            if (statement) {
                bindKey(statement.get(), key);
                sqlite3_bind_int64(statement.get(), offsetParameter, 0);
            }
            return statement;
        }
    }
    const qint64 page = std::min(row / kPageRows, qint64(m_pageStarts.size()) - 1);
    const bool fromStart = page <= 0;
    SqliteStatement statement = prepareStatement(connection(), fromStart ? fromStartSql : fromKeySql);
    if (!statement)
        return statement;
    if (!fromStart)
        bindKey(statement.get(), m_pageStarts[size_t(page)]);
    sqlite3_bind_int64(statement.get(), offsetParameter, row - std::max<qint64>(page, 0) * kPageRows);
    return statement;
}

void KeysetSource::suspend()
{
    // Every statement is finished within its call: nothing is under way between calls.
}

QString KeysetSource::keyTerm(const TableInfo::KeyColumn& column) const
{
    const QString quoted = DB::quoteIdentifier(column.name);
    return column.collation.isEmpty() ? quoted : quoted + QStringLiteral(" COLLATE ") + DB::quoteIdentifier(column.collation);
}

QString KeysetSource::orderBy(bool reversed) const
{
    QStringList terms;
    for (const TableInfo::KeyColumn& column : m_key)
        terms.append(keyTerm(column) + (column.descending != reversed ? QStringLiteral(" DESC") : QString()));
    return terms.join(QStringLiteral(", "));
}

QString KeysetSource::keyCondition(bool inclusive, int firstParameter) const
{
    // The first column's bound comes first: it is what lets SQLite seek in the key's index.
    const TableInfo::KeyColumn& first = m_key.first();
    const QString bound = keyTerm(first) + (first.descending ? QStringLiteral(" <= ?") : QStringLiteral(" >= ?")) +
                          QString::number(firstParameter);
    if (m_key.size() == 1 && inclusive)
        return bound;
    return bound + QStringLiteral(" AND (") + keyCondition(0, inclusive, firstParameter) + QLatin1Char(')');
}

QString KeysetSource::keyCondition(qsizetype from, bool inclusive, int firstParameter) const
{
    const TableInfo::KeyColumn& column = m_key[from];
    const QString term = keyTerm(column);
    const QString parameter = QStringLiteral("?%1").arg(firstParameter + from);
    const bool last = from + 1 == m_key.size();
    QString comparison = column.descending ? QStringLiteral(" <") : QStringLiteral(" >");
    if (last && inclusive)
        comparison += QLatin1Char('=');
    const QString beyond = term + comparison + QLatin1Char(' ') + parameter;
    if (last)
        return beyond;
    return beyond + QStringLiteral(" OR (") + term + QStringLiteral(" = ") + parameter + QStringLiteral(" AND (") +
           keyCondition(from + 1, inclusive, firstParameter) + QStringLiteral("))");
}

void KeysetSource::ValueFree::operator()(sqlite3_value* value) const noexcept
{
    sqlite3_value_free(value);
}

KeysetSource::KeyValues KeysetSource::keyOf(sqlite3_stmt* statement, int firstColumn, qsizetype keyColumns)
{
    KeyValues key;
    key.reserve(size_t(keyColumns));
    for (qsizetype column = 0; column < keyColumns; ++column)
        key.emplace_back(sqlite3_value_dup(sqlite3_column_value(statement, firstColumn + int(column))));
    return key;
}

void KeysetSource::bindKey(sqlite3_stmt* statement, const KeyValues& key, int firstParameter)
{
    for (size_t column = 0; column < key.size(); ++column)
        sqlite3_bind_value(statement, firstParameter + int(column), key[column].get());
}
