#pragma once

#include "db/RowPage.h"

#include <QString>
#include <QStringList>

#include <functional>

struct sqlite3;
struct sqlite3_stmt;

// The rows of one table, view or query, read in pages on the thread that owns the
// connection. A source also counts its rows in a background pass that runs a bounded
// amount of work at a time, so that page reads can go in between.
class RowSource
{
public:
    static constexpr int kPageRows = 256;
    // The characters of a value that a cell keeps; the full value is read only on request.
    static constexpr int kCellPrefix = 4096;
    static constexpr int kColumnsPerMask = 62;

    struct Outcome
    {
        int code = 0;  // SQLite's result code; SQLITE_OK or SQLITE_DONE is success
        QString message;
        bool ok() const;
    };

    struct CountProgress
    {
        qint64 counted = 0;
        bool complete = false;
        Outcome outcome;
        // The count is complete, and further steps note where pages start, so that a jump far
        // into the rows becomes one seek; what is shown does not change.
        bool notingKeys = false;
    };

    // The first kCellPrefix characters of the text, counted as SQLite's substr() counts them:
    // a character outside the Basic Multilingual Plane is one, not two.
    static QString prefixOf(const QString& text);
    // Appends one result row of `statement`, positions 0 .. columnCount - 1; positions the
    // statement does not yield are NULL. A BLOB's cell holds its size in bytes.
    static void appendRow(sqlite3_stmt* statement, int columnCount, RowPage& rows);
    // The select list that reads the given columns of a table or view for display: each
    // value (texts cut to their prefix, BLOBs as their length), then masks of which are BLOBs,
    // then the expressions of the rows' key as they are.
    static QString selectList(const QStringList& columns, const QStringList& keyExpressions = {});
    // Appends a row read with selectList(), with rows.keyCount values of its key.
    static void appendMaskedRow(sqlite3_stmt* statement, int columnCount, RowPage& rows);

    explicit RowSource(sqlite3* connection);
    virtual ~RowSource();
    Q_DISABLE_COPY_MOVE(RowSource)

    virtual QStringList columns() const = 0;
    // Reads the page that starts at row `page * kPageRows`; a page shorter than kPageRows
    // holds the last rows. On failure the page holds the rows read before it.
    virtual Outcome readPage(qint64 page, RowPage& rows) = 0;
    // Counts up to `budget` more rows.
    virtual CountProgress countMore(int budget) = 0;
    // Reads `count` rows from row `first` on with their whole values (not the shown prefix),
    // handing each to `onRow` as a statement positioned on the row, its columns in order.
    using RowHandler = std::function<void(sqlite3_stmt*)>;
    virtual Outcome readWholeRows(qint64 first, qint64 count, const RowHandler& onRow) = 0;
    // Ends every statement that is under way, so that the source holds no lock and leaves
    // the connection free for other statements; later calls start their statements afresh.
    virtual void suspend() = 0;

    struct NotingProgress
    {
        qint64 noted = 0;   // the rows whose place is noted, from the first on
        qint64 total = -1;  // -1: not counted yet
    };
    // False while the count's steps have still to note the rows before the page: a read of
    // it now would have to step there itself. Every page of most sources is ready.
    virtual bool pageReady(qint64 page) const;
    virtual NotingProgress notingProgress() const;

protected:
    sqlite3* connection() const;
    Outcome failure(int code) const;  // the code with the connection's message

private:
    sqlite3* m_connection;
};
