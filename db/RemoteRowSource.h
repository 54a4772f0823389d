#pragma once

#include "db/BoundRow.h"
#include "db/QueryRows.h"
#include "db/RemoteDatabase.h"
#include "db/RemoteTableSource.h"
#include "db/RowSource.h"
#include "db/TableInfo.h"

#include <memory>
#include <optional>

// The rows of a table, view or query of a remote database as the worker shows any rows:
// each page one query of at most a page of rows. A table with a rowid, as it is, pages by key
// (RemoteTableSource) and its rows carry their rowid, so that they can be changed; rows sorted
// or filtered, and the rows of a view or a query, are paged by position, the server stepping over the
// rows before. A table's count is one query, any other a stretch of rows at a time; after
// it, a table read by key notes where its pages start. Whole values (for copies and exports) come as statements positioned on each row
// (BoundRow), as they come from a file.
class RemoteRowSource final : public RowSource
{
public:
    RemoteRowSource(RemoteDatabase& database, const QString& table, const QStringList& columns, TableInfo::Kind kind,
                    int sortColumn = -1, bool descending = false, const QStringList& filters = {});
    // The rows of a query that only reads, run again for each page (its columns renamed by
    // position, see QueryRows).
    static std::unique_ptr<RemoteRowSource> ofQuery(RemoteDatabase& database, const QString& sql,
                                                    const QStringList& columns, int sortColumn = -1,
                                                    bool descending = false, const QStringList& filters = {});
    ~RemoteRowSource() override;

    QStringList columns() const override { return m_columns; }
    Outcome readPage(qint64 page, RowPage& rows) override;
    CountProgress countMore(int budget) override;
    Outcome readWholeRows(qint64 first, qint64 count, const RowHandler& onRow) override;
    void suspend() override {}

    // A remote outcome as SQLite's codes tell it: a stop as SQLITE_INTERRUPT, any failure as
    // SQLITE_ERROR, with the remote's message.
    static Outcome outcomeOf(const RemoteDatabase::Outcome& remote);

private:
    RemoteRowSource(RemoteDatabase& database, const QStringList& columns, const QueryRows& rows);
    // Pages by position: the filter, then the order.
    void arrange(int sortColumn, bool descending, const QStringList& filters);
    // The parameters of a query: the limit and the offset, then the filter's values.
    StoredRow parameters(qint64 limit, qint64 offset) const;
    // Counts up to `budget` more rows of a read by position.
    CountProgress countStretch(int budget);

    RemoteDatabase& m_database;
    QStringList m_columns;
    QStringList m_names;  // the columns as the statements name them
    QString m_table;      // quoted: the table, view or query rows read
    QString m_with;       // a query's common table expression, before each statement
    QString m_rowid;  // the rowid's name in the select list; empty: the rows have no key
    std::optional<RemoteTableSource> m_byKey;
    QString m_from;   // FROM ... WHERE ...
    QString m_filterWhere;
    QString m_order;  // ORDER BY ..., or empty
    StoredRow m_filterValues;
    qint64 m_total = -1;
    qint64 m_counted = 0;  // by the stretches so far
    std::optional<qint64> m_countedUpTo;  // the rowid where the last stretch of a table ended
    bool m_pagesNoted = false;
    std::unique_ptr<BoundRow> m_bound;  // made for the first whole row
};
