#pragma once

#include "db/RowFilter.h"
#include "db/RowSource.h"
#include "db/SqliteStatement.h"

#include <vector>

// The rows of a table with a rowid, sorted by one of its columns or filtered, read in pages
// by rowid. One statement gives the rowids of the rows in the order SQLite's ORDER BY gives
// them (so NULLs, collations and mixed types come exactly where SQLite puts them); the rowid
// of every row it passes is noted, 4 bytes a row while the rowids fit in 32 bits and 8 after.
// The first page notes its own rows; after count(*) gives the total, the counting steps go
// on noting to the end. A page whose rows are noted is read as one rowid look-up a row,
// wherever it is, without sorting again; a page beyond what is noted waits (pageReady) or,
// when read anyway, has the noting step on to it first.
class OrderedSource final : public RowSource
{
public:
    // `rowidName`: the name the rowid is selected under; `order`: ORDER BY terms (a column,
    // maybe with DESC), empty for the rowid order of a filtered read.
    OrderedSource(sqlite3* connection, const QString& table, const QStringList& columns, const QString& rowidName,
                  const QString& order, const RowFilter& filter);
    ~OrderedSource() override;

    // Rows this close after the last noted row are read at once, stepping the noting there.
    static constexpr qint64 kNearRows = 8 * kPageRows;

    QStringList columns() const override;
    Outcome readPage(qint64 page, RowPage& rows) override;
    CountProgress countMore(int budget) override;
    Outcome readWholeRows(qint64 first, qint64 count, const RowHandler& onRow) override;
    void suspend() override;
    bool pageReady(qint64 page) const override;
    NotingProgress notingProgress() const override;

    // The bytes that the noted rowids take.
    qint64 notedBytes() const;

private:
    qint64 noted() const;
    qint64 rowidAt(qint64 row) const;
    void note(qint64 rowid);
    // Steps the noting statement on until `row` rows are noted or the rows end.
    Outcome noteUpTo(qint64 row);
    // The noting statement, positioned after the rows already noted (started again, and
    // stepped over them, when it was let go).
    Outcome noterInPlace();
    Outcome countAll();
    SqliteStatement prepared(const QString& sql) const;
    Outcome readNoted(qint64 first, qint64 count, const QString& sql, const RowHandler& onRow);

    QStringList m_columns;
    QString m_noteSql;    // the rowids, in order
    QString m_lookupSql;  // one row, shown as selectList() shows it, by rowid
    QString m_wholeLookupSql;  // one row's whole values, by rowid
    QString m_wholeRowsSql;    // whole values, in order: LIMIT ?1 OFFSET ?2
    QString m_countSql;
    QVariantList m_parameters;  // the filter's, bound from ?101 on
    SqliteStatement m_noter;
    qint64 m_noterRow = 0;  // the rows the noting statement has given
    std::vector<quint32> m_narrowRowids;
    std::vector<qint64> m_wideRowids;  // once a rowid does not fit in 32 bits: all of them
    bool m_notingComplete = false;
    qint64 m_total = -1;
    bool m_countByNoting = false;  // count(*) failed: the rows are counted as they are noted
};
