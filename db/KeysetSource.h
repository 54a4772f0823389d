#pragma once

#include "db/RowSource.h"
#include "db/SqliteStatement.h"
#include "db/TableInfo.h"

#include <memory>
#include <vector>

struct sqlite3_value;

// The rows of a table in the order of its key: the rowid, or the primary key of a WITHOUT
// ROWID table. Pages are found by key, never by OFFSET: after count(*) gives the total, a
// pass notes the key of the first row of every page, so a page anywhere in the table is
// one index seek away.
// Each page and each counting step is a statement of its own, finished before the call
// returns, so no lock is held between them.
class KeysetSource final : public RowSource
{
public:
    KeysetSource(sqlite3* connection, const QString& table, const QStringList& columns,
                 const QList<TableInfo::KeyColumn>& key);
    ~KeysetSource() override;

    QStringList columns() const override;
    Outcome readPage(qint64 page, RowPage& rows) override;
    CountProgress countMore(int budget) override;
    Outcome readWholeRows(qint64 first, qint64 count, const RowHandler& onRow) override;
    void suspend() override;

private:
    struct ValueFree
    {
        void operator()(sqlite3_value* value) const noexcept;
    };
    using Value = std::unique_ptr<sqlite3_value, ValueFree>;
    using KeyValues = std::vector<Value>;

    // "k1 > ?1 OR (k1 = ?1 AND k2 > ?2)" for the key order, with >= at the end when inclusive;
    // the key's parameters numbered from `firstParameter`.
    QString keyCondition(bool inclusive, int firstParameter = 1) const;
    QString keyCondition(qsizetype from, bool inclusive, int firstParameter) const;
    QString orderBy(bool reversed = false) const;
    bool nearerToTheEnd(qint64 row) const;
    // The key of a row counted from the table's end, backwards; empty on failure.
    KeyValues keyFromTheEnd(qint64 row) const;
    QString countSql() const;
    Outcome countAll();
    // Steps over up to `budget` more keys, noting the first of every page.
    CountProgress noteKeys(int budget);
    // Goes back to the last page whose first key is noted; returns how far the step came.
    qint64 resumeAfterFailure();
    QString keyTerm(const TableInfo::KeyColumn& column) const;
    // A statement reading from a row on: the SQL from the table's start or from a noted key,
    // the key bound, and the rows to step over bound to the given parameter.
    SqliteStatement pageStatement(qint64 page) const;
    SqliteStatement statementFrom(qint64 row, const QString& fromStartSql, const QString& fromKeySql,
                                  int offsetParameter) const;
    static KeyValues keyOf(sqlite3_stmt* statement, int firstColumn, qsizetype keyColumns);
    static void bindKey(sqlite3_stmt* statement, const KeyValues& key, int firstParameter = 1);

    QString m_table;  // quoted
    QStringList m_columns;
    QList<TableInfo::KeyColumn> m_key;
    QString m_pageSql;       // from the start of the table
    QString m_pageFromSql;   // from a noted key on
    QString m_pageBeforeSql;   // from the start, before the second page's noted key
    QString m_pageBetweenSql;  // from a noted key, before the next page's
    QString m_wholeRowsSql;      // whole values, from the start: LIMIT ?1 OFFSET ?2
    QString m_wholeRowsFromSql;  // whole values, from a noted key on
    QString m_countSql;      // keys from the start
    QString m_countFromSql;  // keys after the last one counted
    QString m_countFromPageStartSql;  // keys from a page's first one on
    std::vector<KeyValues> m_pageStarts;  // the key of the first row of each page counted
    QString m_countAllSql;
    QString m_keyFromEndSql;  // keys in reverse order: OFFSET ?1
    KeyValues m_lastCounted;
    bool m_resumeAtLastPage = false;  // after a failed step: note the last noted page again
    qint64 m_total = -1;  // the table's rows, once counted
    bool m_countByNoting = false;  // count(*) failed: the rows are counted as keys are noted
    qint64 m_noted = 0;  // the rows whose keys the noting steps have passed
    bool m_notingComplete = false;
};
