#pragma once

#include "db/RemoteDatabase.h"
#include "db/RowPage.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The rows of a table with a rowid (under a name its columns leave free) in a remote database, read a page at a time by key as
// the result table shows them: each page is one query of at most a page of rows, so the
// first rows of a table of millions come without the rest. After the count, queries of a
// bounded number of rows each note the rowid of the first row of every page (the server
// works out which; only those keys travel), so that a page anywhere is one seek, and page
// reads go between them; until then a page near the end is found from the end.
class RemoteTableSource final
{
public:
    static constexpr int kPageRows = 256;

    RemoteTableSource(RemoteDatabase& database, const QString& table, const QStringList& columns);

    QStringList columns() const { return m_columns; }
    // The page that starts at row `page * kPageRows`, cells as the result table shows them
    // and each row's rowid as its key.
    RemoteDatabase::Outcome readPage(qint64 page, RowPage& rows);
    RemoteDatabase::Outcome count(qint64& total);
    // Notes where the pages start over the next `rows` rows (a multiple of kPageRows);
    // `complete` once every page's start is noted.
    RemoteDatabase::Outcome notePageStarts(qint64 rows, bool& complete);
    qint64 total() const { return m_total; }

    // A number as SQLite writes it as text (2.5, 100.0, 1.0e+20).
    static QString realText(double value);
    // Appends a row read with RowSource::selectList and the rowid after it.
    static void appendMaskedRow(const StoredRow& values, int columnCount, RowPage& rows);

private:
    RemoteDatabase::Outcome readRows(const QString& sql, const StoredRow& params, RowPage& rows);
    RemoteDatabase::Outcome keyFromTheEnd(qint64 row, StoredRow& key);

    RemoteDatabase& m_database;
    QString m_table;  // quoted
    QStringList m_columns;
    QString m_rowid;   // a name of the rowid that no column hides
    QString m_select;  // the select list, then the rowid
    qint64 m_total = -1;
    QList<qint64> m_pageStarts;  // the rowid of the first row of the pages noted so far
    std::optional<qint64> m_notedUpTo;  // the rowid of the last row the noting has passed
};
