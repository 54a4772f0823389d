#pragma once

#include "db/RowMap.h"

#include <QString>
#include <QStringList>

#include <memory>

struct sqlite3;

// The process-wide SQLite connection of the window's thread, and the catalog
// and row queries that run on it: the facade that the table stores, the outside
// checks and the older callers use. It is not the only connection of the
// process: the SQL worker browses and runs the console on a connection of its
// own (SqlWorker), and the login looks up accounts on one of its own
// (openAccountDatabase), so neither ever replaces this one. Everything here
// runs on the main thread; nothing keeps a lock. Failures are reported by
// SQLite's result codes or empty results, each with one log line.
class DB final
{
public:
    DB() = delete;

    struct ConnectionCloser
    {
        void operator()(sqlite3* connection) const noexcept;
    };
    using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;

    static QString dbFilePath();  // the account database in the documents folder
    static sqlite3* getDatabase();
    static int openDB();
    static int openDB(const QString& path);  // a null or empty path opens SQLite's private temporary database
    // A connection of the caller's own to the account database (dbFilePath), made
    // readable by its owner alone when it is new; DB's connection is left as it is.
    // Even a failed open gives a handle, whose statements then fail.
    static Connection openAccountDatabase();
    static int exec(const QString& sql);
    // Runs a statement list like exec, but leaves the reporting to the caller:
    // on failure the engine's message is stored in errorMessage.
    static int execute(const QString& sql, QString& errorMessage);
    // The same on a given connection.
    static int execute(sqlite3* connection, const QString& sql, QString& errorMessage);
    static int closeDB();
    // Sets the open connection aside (none is open afterwards) so that a short
    // job can use another file, and puts it back when the job is done;
    // whatever is open at that moment is closed.
    static Connection takeConnection();
    static void restoreConnection(Connection connection);

    static QStringList getTables();
    static QStringList getViews();
    static QStringList getColumns(const QString& table);
    static QStringList getColumnsWithType(const QString& definition, const QString& table);
    static QStringList convert2Columns(const QStringList& pieces);
    static RowList getRecordsBySQL(const QString& sql, const QString& table);
    static RowList getRecords(const QString& table);

    // The table name written as an SQL identifier: in double quotes, inner ones doubled.
    static QString quoteIdentifier(const QString& name);
    // The text written as an SQL string: in single quotes, inner ones doubled.
    static QString quoteText(const QString& text);
    // Each name quoted as an identifier, joined by the separator.
    static QString quoteIdentifierList(const QStringList& names, QStringView separator = u", ");
    // The name as it may stand in a statement: unchanged when it is a plain
    // identifier that is no keyword, quoted otherwise.
    static QString quoteIdentifierIfNeeded(const QString& name);

    // The line a failed catalog or row query writes, without the arrow of the common log
    // line: "[DB](method):Select Failed.", the method word naming the query that ran.
    static void logSelectFailed(const char* method);
};
