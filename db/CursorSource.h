#pragma once

#include "db/RowFilter.h"
#include "db/RowSource.h"
#include "db/SqliteStatement.h"
#include "db/TableInfo.h"

#include <memory>

// The rows of a statement read front to back: views, virtual tables and queries typed
// into the console, which have no key to seek by. A page before the cursor starts the
// statement again and steps over the rows before the page. The counting pass steps a
// statement of its own to the end. Values are shown under the given column names by
// position: positions past the statement's own columns are NULL, and its columns past the
// names are not shown.
class CursorSource final : public RowSource
{
public:
    CursorSource(sqlite3* connection, const QString& sql, const QStringList& columns);
    ~CursorSource() override;

    // Every column of a table or view, each read as it is shown (see selectList), in the
    // given order (an ORDER BY clause, or empty for the table's own); each row with the
    // values of the given key.
    static std::unique_ptr<CursorSource> ofTable(sqlite3* connection, const QString& table, const QStringList& columns,
                                                 const QString& orderBy = QString(), const RowFilter& filter = {},
                                                 const QList<TableInfo::KeyColumn>& key = {});
    // The rows of a query sorted by one of its columns (a position, from 0; -1: as they
    // come) and filtered by the texts typed under its columns (see RowFilter), or nothing
    // when SQLite cannot take the query as a subquery (a PRAGMA, say).
    static std::unique_ptr<CursorSource> ofQuery(sqlite3* connection, const QString& sql, const QStringList& columns,
                                                 int sortColumn, bool descending, const QStringList& filters = {});

    // Counts with this statement (it returns the number of rows) instead of stepping
    // through the rows: a sorted read would sort everything again just to count.
    void setCountSql(const QString& sql);
    // Values for the statements' parameters ?101 on (a filter's).
    void setParameters(const QVariantList& values);
    QString sql() const;

    // Compiles the statement once to see that it is sound; on failure the outcome holds
    // SQLite's message.
    Outcome prepare();
    // Reads on with this statement of the same SQL, already stepped over `rowsRead` rows,
    // instead of running the statement again.
    void adoptReader(SqliteStatement reader, qint64 rowsRead);

    QStringList columns() const override;
    Outcome readPage(qint64 page, RowPage& rows) override;
    CountProgress countMore(int budget) override;
    Outcome readWholeRows(qint64 first, qint64 count, const RowHandler& onRow) override;
    void suspend() override;

private:
    Outcome stepReaderTo(qint64 row);
    Outcome readerFailed(int result);
    CountProgress countWithReader(int budget);
    SqliteStatement prepared(const QString& sql) const;

    QString m_sql;
    QStringList m_columns;
    SqliteStatement m_reader;
    qint64 m_readerRow = 0;  // the row that the reader's next step gives
    bool m_readerAtEnd = false;
    SqliteStatement m_counter;
    qint64 m_counted = 0;
    qint64 m_knownTotal = -1;  // the number of rows, once a statement has reached the end
    bool m_masked = false;     // read with selectList()
    int m_keyCount = 0;        // the key's values after the masks
    QString m_countSql;
    bool m_countWithReader = false;  // counted by stepping the reader on, not by a run of its own
    QString m_wholeRowsSql;  // the same rows with whole values; empty: m_sql has them
    QVariantList m_parameters;
};
