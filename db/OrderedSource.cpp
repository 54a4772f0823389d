#include "db/OrderedSource.h"

#include "db/TableInfo.h"

#include "db/DB.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>

namespace {

// Whole rows read one look-up a row; beyond this many, one ordered statement streams them.
constexpr qint64 kMostLookedUpRows = 65536;

}  // namespace

OrderedSource::OrderedSource(sqlite3* connection, const QString& table, const QStringList& columns, const QString& rowidName,
                             const QString& order, const RowFilter& filter)
    : RowSource(connection), m_columns(columns), m_parameters(filter.values)
{
    const QString rowid = DB::quoteIdentifier(rowidName);
    QString from = QStringLiteral(" FROM ") + TableInfo::quotedName(connection, table);
    const QString where = filter.isEmpty() ? QString() : QStringLiteral(" WHERE ") + filter.where;
    // The rowid after the column keeps rows of equal values in a steady order.
    const QString orderBy = QStringLiteral(" ORDER BY ") + (order.isEmpty() ? rowid : order + QStringLiteral(", ") + rowid);
    // Only the rowids are sorted: narrow rows sort far faster than whole ones.
    m_noteSql = QStringLiteral("SELECT ") + rowid + from + where + orderBy;
    const QString byRowid = QStringLiteral(" WHERE ") + rowid + QStringLiteral(" = ?1");
    m_lookupSql = QStringLiteral("SELECT ") + selectList(columns, {rowid}) + from + byRowid;
    const QString wholeColumns = QStringLiteral("SELECT ") + DB::quoteIdentifierList(columns) + from;
    m_wholeLookupSql = wholeColumns + byRowid;
    m_wholeRowsSql = wholeColumns + where + orderBy + QStringLiteral(" LIMIT ?1 OFFSET ?2");
    m_countSql = QStringLiteral("SELECT count(*)") + from + where;
}

OrderedSource::~OrderedSource() = default;

QStringList OrderedSource::columns() const
{
    return m_columns;
}

SqliteStatement OrderedSource::prepared(const QString& sql) const
{
    SqliteStatement statement = prepareStatement(connection(), sql);
    for (qsizetype index = 0; statement && index < m_parameters.size(); ++index)
        bindValue(statement.get(), RowFilter::kFirstParameter + int(index), m_parameters[index]);
    return statement;
}

qint64 OrderedSource::noted() const
{
    return m_wideRowids.empty() ? qint64(m_narrowRowids.size()) : qint64(m_wideRowids.size());
}

qint64 OrderedSource::rowidAt(qint64 row) const
{
    return m_wideRowids.empty() ? qint64(m_narrowRowids[size_t(row)]) : m_wideRowids[size_t(row)];
}

void OrderedSource::note(qint64 rowid)
{
    if (m_wideRowids.empty() && rowid >= 0 && rowid <= std::numeric_limits<quint32>::max()) {
        m_narrowRowids.push_back(quint32(rowid));
        return;
    }
    if (m_wideRowids.empty()) {
        m_wideRowids.reserve(std::max(m_narrowRowids.capacity(), m_narrowRowids.size() + 1));
        m_wideRowids.assign(m_narrowRowids.begin(), m_narrowRowids.end());
        m_narrowRowids = {};
    }
    m_wideRowids.push_back(rowid);
}

qint64 OrderedSource::notedBytes() const
{
    return qint64(m_narrowRowids.capacity() * sizeof(quint32) + m_wideRowids.capacity() * sizeof(qint64));
}

bool OrderedSource::pageReady(qint64 page) const
{
    if (m_notingComplete || page <= 0)
        return true;
    const qint64 end = (page + 1) * kPageRows;
    return end <= noted() + kNearRows || (m_total >= 0 && page * kPageRows >= m_total);
}

RowSource::NotingProgress OrderedSource::notingProgress() const
{
    return {noted(), m_notingComplete ? noted() : m_total};
}

RowSource::Outcome OrderedSource::noterInPlace()
{
    if (m_noter && m_noterRow == noted())
        return {SQLITE_OK, {}};
    m_noter = prepared(m_noteSql);
    m_noterRow = 0;
    if (!m_noter)
        return failure(sqlite3_errcode(connection()));
    // Started again (after its lock was let go): the rows noted come out as before, unless
    // another program changed them, and then the window reads everything afresh.
    while (m_noterRow < noted()) {
        const int result = sqlite3_step(m_noter.get());
        if (result != SQLITE_ROW) {
            m_noter.reset();
            // Fewer rows than were noted (deleted since): the notes hold every row there is.
            m_notingComplete = result == SQLITE_DONE;
            return result == SQLITE_DONE ? Outcome{SQLITE_DONE, {}} : failure(result);
        }
        ++m_noterRow;
    }
    return {SQLITE_OK, {}};
}

RowSource::Outcome OrderedSource::noteUpTo(qint64 row)
{
    if (m_notingComplete || noted() >= row)
        return {SQLITE_OK, {}};
    if (const Outcome placed = noterInPlace(); !placed.ok() || m_notingComplete)
        return placed;
    while (noted() < row) {
        const int result = sqlite3_step(m_noter.get());
        if (result == SQLITE_DONE) {
            m_notingComplete = true;
            m_narrowRowids.shrink_to_fit();
            m_wideRowids.shrink_to_fit();
            if (m_total < 0 || m_countByNoting)
                m_total = noted();
            m_noter.reset();  // the sorted rowids and the read lock go with it
            return {SQLITE_DONE, {}};
        }
        if (result != SQLITE_ROW) {
            m_noter.reset();
            return failure(result);
        }
        note(sqlite3_column_int64(m_noter.get(), 0));
        ++m_noterRow;
    }
    return {SQLITE_OK, {}};
}

RowSource::Outcome OrderedSource::readPage(qint64 page, RowPage& rows)
{
    rows.first = page * kPageRows;
    rows.columnCount = int(m_columns.size());
    rows.keyCount = 1;
    if (m_total >= 0 && rows.first >= m_total && !m_countByNoting)
        return {SQLITE_DONE, {}};
    if (const Outcome reached = noteUpTo(rows.first + kPageRows); !reached.ok())
        return reached;
    const qint64 count = std::clamp<qint64>(noted() - rows.first, 0, kPageRows);
    return readNoted(rows.first, count, m_lookupSql,
                     [&](sqlite3_stmt* statement) { appendMaskedRow(statement, rows.columnCount, rows); });
}

RowSource::Outcome OrderedSource::readNoted(qint64 first, qint64 count, const QString& sql, const RowHandler& onRow)
{
    const SqliteStatement lookup = prepareStatement(connection(), sql);
    if (!lookup)
        return failure(sqlite3_errcode(connection()));
    for (qint64 row = first; row < first + count; ++row) {
        sqlite3_bind_int64(lookup.get(), 1, rowidAt(row));
        const int result = sqlite3_step(lookup.get());
        // A row this connection deleted since it was noted is left out; the window reads
        // everything afresh after a change anyway.
        if (result == SQLITE_ROW)
            onRow(lookup.get());
        else if (result != SQLITE_DONE)
            return failure(result);
        sqlite3_reset(lookup.get());
    }
    return {SQLITE_DONE, {}};
}

RowSource::CountProgress OrderedSource::countMore(int budget)
{
    // count(*) gives the total at once (no sorting); the steps after it note the rows'
    // places for jumps. Where count(*) fails, the rows are counted as they are noted.
    if (m_total < 0 && !m_countByNoting) {
        const Outcome counted = countAll();
        if (counted.ok())
            return {m_total, true, counted, !m_notingComplete};
        if (counted.code == SQLITE_INTERRUPT)
            return {0, false, counted};
        m_countByNoting = true;
    }
    if (m_notingComplete)
        return {m_total, true, {SQLITE_DONE, {}}, false};
    const Outcome stepped = noteUpTo(noted() + budget);
    if (!stepped.ok())
        return {m_countByNoting ? noted() : m_total, !m_countByNoting, stepped, false};
    const qint64 counted = m_countByNoting && !m_notingComplete ? noted() : m_total;
    return {counted, m_notingComplete || !m_countByNoting, {SQLITE_DONE, {}}, !m_notingComplete};
}

RowSource::Outcome OrderedSource::countAll()
{
    const SqliteStatement statement = prepared(m_countSql);
    if (!statement)
        return failure(sqlite3_errcode(connection()));
    const int result = sqlite3_step(statement.get());
    if (result != SQLITE_ROW)
        return failure(result);
    m_total = sqlite3_column_int64(statement.get(), 0);
    // Room for every rowid at once: grown by doubling, the notes would take up to twice that.
    if (m_wideRowids.empty())
        m_narrowRowids.reserve(size_t(m_total));
    else
        m_wideRowids.reserve(size_t(m_total));
    return {SQLITE_DONE, {}};
}

RowSource::Outcome OrderedSource::readWholeRows(qint64 first, qint64 count, const RowHandler& onRow)
{
    // A few rows (a copy, a value) are looked up by rowid, the noting stepping on to them
    // first if need be (the sort is done: no more than stepping); many rows (an export) come
    // from one ordered statement.
    if (count <= kMostLookedUpRows) {
        if (const Outcome reached = noteUpTo(first + count); !reached.ok())
            return reached;
        const qint64 reachable = std::clamp<qint64>(noted() - first, 0, count);
        return readNoted(first, reachable, m_wholeLookupSql, onRow);
    }
    const SqliteStatement statement = prepared(m_wholeRowsSql);
    if (!statement)
        return failure(sqlite3_errcode(connection()));
    sqlite3_bind_int64(statement.get(), 1, count);
    sqlite3_bind_int64(statement.get(), 2, first);
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(statement.get())) == SQLITE_ROW)
        onRow(statement.get());
    return result == SQLITE_DONE ? Outcome{SQLITE_DONE, {}} : failure(result);
}

void OrderedSource::suspend()
{
    // The noting statement holds a read lock while it is open; the noted rowids stay.
    m_noter.reset();
    m_noterRow = 0;
}
