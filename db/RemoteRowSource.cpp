#include "db/RemoteRowSource.h"

#include "db/DB.h"
#include "db/QueryRows.h"
#include "db/RowFilter.h"

#include <algorithm>

#include <sqlite3.h>

namespace {
// Each value travels with the request: the limit and the offset of a page come first, then
// the filter's values.
constexpr int kLimitParameter = 1;
constexpr int kOffsetParameter = 2;
constexpr int kFirstFilterParameter = 3;
// The pages whose starts one step of the noting finds.
constexpr qint64 kNotingPages = 32;
}  // namespace

RemoteRowSource::RemoteRowSource(RemoteDatabase& database, const QString& table, const QStringList& columns,
                                 TableInfo::Kind kind, int sortColumn, bool descending, const QStringList& filters)
    : RowSource(nullptr), m_database(database), m_columns(columns), m_names(columns), m_table(DB::quoteIdentifier(table))
{
    if (kind == TableInfo::Kind::Table)
        m_rowid = TableInfo::rowidName(columns);
    const bool plain = (sortColumn < 0 || sortColumn >= columns.size()) &&
                       RowFilter::fromTexts(columns, filters, RowFilter::Letters::AsciiFolded, kFirstFilterParameter).isEmpty();
    if (!m_rowid.isEmpty() && plain)
        m_byKey.emplace(database, table, columns);
    else
        arrange(sortColumn, descending, filters);
}

RemoteRowSource::RemoteRowSource(RemoteDatabase& database, const QStringList& columns, const QueryRows& rows)
    : RowSource(nullptr), m_database(database), m_columns(columns), m_names(rows.positions), m_table(rows.name),
      m_with(rows.with)
{
}

std::unique_ptr<RemoteRowSource> RemoteRowSource::ofQuery(RemoteDatabase& database, const QString& sql,
                                                          const QStringList& columns, int sortColumn, bool descending,
                                                          const QStringList& filters)
{
    std::unique_ptr<RemoteRowSource> source(
        new RemoteRowSource(database, columns, QueryRows::of(sql, columns.size())));
    source->arrange(sortColumn, descending, filters);
    return source;
}

void RemoteRowSource::arrange(int sortColumn, bool descending, const QStringList& filters)
{
    const RowFilter filter = RowFilter::fromTexts(m_names, filters, RowFilter::Letters::AsciiFolded, kFirstFilterParameter);
    m_filterWhere = filter.where;
    m_from = QStringLiteral("FROM ") + m_table;
    if (!filter.isEmpty())
        m_from += QStringLiteral(" WHERE ") + filter.where;
    for (const QVariant& value : filter.values)
        m_filterValues.append(StoredValue::fromVariant(value));
    QStringList terms;
    if (sortColumn >= 0 && sortColumn < m_names.size())
        terms.append(DB::quoteIdentifier(m_names[sortColumn]) + (descending ? QStringLiteral(" DESC") : QString()));
    // The rowid after the column keeps rows of equal values in a steady order.
    if (!m_rowid.isEmpty())
        terms.append(m_rowid);
    if (!terms.isEmpty())
        m_order = QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
}

RemoteRowSource::~RemoteRowSource() = default;

RowSource::Outcome RemoteRowSource::readPage(qint64 page, RowPage& rows)
{
    if (m_byKey)
        return outcomeOf(m_byKey->readPage(page, rows));
    rows = RowPage();
    rows.first = page * kPageRows;
    rows.columnCount = int(m_columns.size());
    rows.keyCount = m_rowid.isEmpty() ? 0 : 1;
    const QStringList key = m_rowid.isEmpty() ? QStringList() : QStringList{m_rowid};
    const QString sql = m_with + QStringLiteral("SELECT %1 %2%3 LIMIT ?%4 OFFSET ?%5")
                            .arg(selectList(m_names, key), m_from, m_order)
                            .arg(kLimitParameter)
                            .arg(kOffsetParameter);
    QStringList columns;
    const int columnCount = rows.columnCount;
    return outcomeOf(m_database.query(sql, parameters(kPageRows, rows.first), columns, [&](const StoredRow& values) {
        RemoteTableSource::appendMaskedRow(values, columnCount, rows);
        return true;
    }));
}

RowSource::CountProgress RemoteRowSource::countMore(int budget)
{
    CountProgress progress;
    if (m_total < 0 && m_byKey) {
        // SQLite counts a table's rows from its b-tree's pages, without reading them.
        progress.outcome = outcomeOf(m_byKey->count(m_total));
        progress.counted = std::max<qint64>(0, m_total);
        progress.complete = progress.outcome.ok();
        // A table read by key notes where its pages start next, so that a jump is one seek.
        progress.notingKeys = progress.complete && !m_pagesNoted;
        return progress;
    }
    if (m_total < 0)
        return countStretch(budget);
    progress.counted = m_total;
    progress.complete = true;
    if (m_byKey && !m_pagesNoted) {
        // A short stretch at a time: the pages asked for meanwhile are read between them, and
        // each stretch is a round trip with the server's work in it.
        const qint64 stretch = std::clamp<qint64>(budget / kPageRows, 1, kNotingPages) * kPageRows;
        progress.outcome = outcomeOf(m_byKey->notePageStarts(stretch, m_pagesNoted));
        progress.notingKeys = !m_pagesNoted;
    }
    return progress;
}

RowSource::CountProgress RemoteRowSource::countStretch(int budget)
{
    // A node runs one statement at a time and hears no stop inside a step that returns no
    // row: a count of all the rows at once (a filter over a large table, a query without end)
    // would hold the cluster's leader as long as it takes. Each step counts a bounded stretch:
    // of a table, from the rowid where the last one ended; of anything else, by position.
    const bool byRowid = !m_rowid.isEmpty();
    QString stretch;
    StoredRow values = parameters(budget, m_counted);
    if (byRowid) {
        QStringList conditions;
        if (!m_filterWhere.isEmpty())
            conditions.append(QLatin1Char('(') + m_filterWhere + QLatin1Char(')'));
        if (m_countedUpTo) {
            conditions.append(QStringLiteral("%1 > ?%2").arg(m_rowid).arg(kOffsetParameter));
            values[kOffsetParameter - 1] = StoredValue::ofInteger(*m_countedUpTo);
        }
        // A server refuses a value for a parameter past the last the statement names.
        if (!m_countedUpTo && m_filterValues.isEmpty())
            values.resize(kLimitParameter);
        const QString where = conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
        stretch = QStringLiteral("SELECT %1 AS k FROM %2%3 ORDER BY %1 LIMIT ?%4").arg(m_rowid, m_table, where).arg(kLimitParameter);
    } else {
        stretch = QStringLiteral("SELECT 1 AS k %1 LIMIT ?%2 OFFSET ?%3").arg(m_from).arg(kLimitParameter).arg(kOffsetParameter);
    }
    qint64 counted = 0;
    std::optional<qint64> lastKey;
    QStringList columns;
    CountProgress progress;
    progress.outcome = outcomeOf(m_database.query(m_with + QStringLiteral("SELECT count(*), max(k) FROM (") + stretch + u')',
                                                  values, columns, [&](const StoredRow& row) {
                                                      counted = row.value(0).integer;
                                                      if (row.value(1).type == StoredValue::Type::Integer)
                                                          lastKey = row.value(1).integer;
                                                      return true;
                                                  }));
    if (progress.outcome.ok()) {
        m_counted += counted;
        if (lastKey)
            m_countedUpTo = lastKey;
    }
    progress.counted = m_counted;
    progress.complete = progress.outcome.ok() && counted < budget;
    if (progress.complete)
        m_total = m_counted;
    return progress;
}

RowSource::Outcome RemoteRowSource::readWholeRows(qint64 first, qint64 count, const RowHandler& onRow)
{
    if (!m_bound)
        m_bound = std::make_unique<BoundRow>(int(m_columns.size()));
    const QString from = m_byKey ? QStringLiteral("FROM %1 ORDER BY %2").arg(m_table, m_rowid)
                                 : m_from + m_order;
    const QString sql = m_with + QStringLiteral("SELECT %1 %2 LIMIT ?%3 OFFSET ?%4")
                            .arg(DB::quoteIdentifierList(m_names), from)
                            .arg(kLimitParameter)
                            .arg(kOffsetParameter);
    QStringList columns;
    bool presented = true;
    const Outcome outcome = outcomeOf(m_database.query(sql, parameters(count, first), columns, [&](const StoredRow& values) {
        sqlite3_stmt* row = m_bound->present(values);
        presented = row != nullptr;
        if (presented)
            onRow(row);
        return presented;
    }));
    if (outcome.ok() && !presented)
        return {SQLITE_NOMEM, QString::fromUtf8(sqlite3_errstr(SQLITE_NOMEM))};
    return outcome;
}

RowSource::Outcome RemoteRowSource::outcomeOf(const RemoteDatabase::Outcome& remote)
{
    using Kind = RemoteDatabase::Outcome::Kind;
    switch (remote.kind) {
    case Kind::Ok:
        return {SQLITE_OK, QString()};
    case Kind::Stopped:
        return {SQLITE_INTERRUPT, QString::fromUtf8(sqlite3_errstr(SQLITE_INTERRUPT))};
    case Kind::Failed:
    case Kind::Uncertain:
        break;
    }
    return {SQLITE_ERROR, remote.message};
}

StoredRow RemoteRowSource::parameters(qint64 limit, qint64 offset) const
{
    return StoredRow{StoredValue::ofInteger(limit), StoredValue::ofInteger(offset)} + m_filterValues;
}
