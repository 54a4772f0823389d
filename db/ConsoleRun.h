#pragma once

#include "db/QueryResult.h"
#include "db/RowPage.h"
#include "db/RunOutcome.h"
#include "db/SqliteStatement.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantHash>

#include <functional>
#include <optional>

class JobGate;
class WorkerFile;
struct sqlite3_stmt;

// Runs the console's text on the worker's file: each statement in turn, until one fails or
// a stop comes, the rows of the last query read for showing, and what the run leaves behind
// (the transaction, the tables written, the names when the schema changed). Runs inside the
// worker's job for the statements, on the worker's thread.
class ConsoleRun final
{
public:
    // The rows of a query that must not run again that are kept for display.
    static constexpr qint64 kMostStoredRows = 100000;

    // A query that a console run shows.
    using ShownQuery = QueryResult;
    struct Result
    {
        RunOutcome outcome;
        std::optional<ShownQuery> shown;
        QList<ShownQuery> earlier;  // the queries that ran before the one shown, in order
        // The shown query's statement, stepped past the rows of its first page, when its
        // other rows are read on demand: it is not run again to be shown.
        SqliteStatement reader;
        bool failedInQuery = false;  // the run ended (failed or stopped) in the query it shows
        QString runMessage;          // SQLite's message for how the run ended
        int namesListed = 0;         // SQLITE_OK when the names below were read afresh
        QStringList tables;
        QStringList views;
    };

    ConsoleRun(WorkerFile& file, JobGate& gate);
    // What a run says when a stop took back the transaction its statements began.
    static QString stoppedAndRolledBack();
    Q_DISABLE_COPY_MOVE(ConsoleRun)

    // Runs the text; the caller has begun the job. What follows the statements (whether the
    // query can be sorted, the names) is part of the run, so a stop ends its waits too.
    // Each statement's parameters take the values of their names (":id", or "?2" for the
    // second by number, named or not); NULL where none is given.
    Result run(const QString& sql, const QVariantHash& parameters = {});

private:
    struct StatementsRun
    {
        int code = 0;  // SQLITE_OK, or the failure that ended the run
        QString message;
        int statements = 0;          // the statements begun, the failed one included
        bool failedInQuery = false;  // the last statement begun returns columns
        bool moreAfterEnd = false;   // text follows the statement where the run ended
    };
    // Given a prepared statement that returns columns, with its text; returns SQLITE_OK or a failure.
    // The handler may keep the statement (moving it out), when no statement comes after it.
    using QueryHandler = std::function<int(SqliteStatement& statement, const char* begin, const char* end)>;
    // Called with each statement before it runs, with its place in the text.
    using StatementHandler = std::function<void(sqlite3_stmt* statement, int number)>;

    // Runs the statements of the text one by one until one fails, as sqlite3_exec does, but
    // sees a Stop that comes between two of them. Statements that return columns go to onQuery.
    StatementsRun runEach(const QString& sql, const QVariantHash& parameters, const StatementHandler& beforeEach,
                          const QueryHandler& onQuery);
    static void bindParameters(sqlite3_stmt* statement, const QVariantHash& parameters);
    static int stepToEnd(sqlite3_stmt* statement);
    static QStringList resultColumns(sqlite3_stmt* statement);
    // The columns and first rows of a query; whole (up to kMostStoredRows) when it must not run again.
    static ShownQuery readQuery(sqlite3_stmt* statement, const QString& sql, bool whole);
    // Reads the rest of a query whose first rows were read, so that it is kept whole.
    static void readRest(sqlite3_stmt* statement, ShownQuery& query);
    static void logFailure(const QString& sql, const QString& message);

    WorkerFile& m_file;
    JobGate& m_gate;
};
