#pragma once

#include "db/RemoteDatabase.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantHash>

// Runs the console's text on a remote database, a statement at a time as SQLite ends them.
// The server says which statements return rows (from the statement's program, which
// EXPLAIN gives without running it): those run as queries and their rows are kept, up to
// kKeptRows each; the others run as changes. The last statement, when it is a query that
// only reads (SELECT, WITH or VALUES, nothing written, no parameters), keeps only its first
// page: its rows can be read again, a page at a time, sorted and filtered, as a file's are.
// The run stops at the first statement that fails or at Stop; what ran before stays done,
// as in a file.
class RemoteConsoleRun final
{
public:
    static constexpr int kKeptRows = 100000;

    struct Statement
    {
        QString sql;
        bool returnsRows = false;
        QStringList columns;
        QList<StoredRow> rows;
        bool rowsCut = false;  // more rows came than are kept
        bool browsable = false;  // only read: its first page is kept, the rest read again
        bool changesSchema = false;
        qint64 rowsChanged = 0;
    };
    // What a statement's program does, as EXPLAIN lists it without running it.
    struct Program
    {
        bool returnsRows = false;
        bool readsOnly = false;
        bool changesSchema = false;
    };
    struct Result
    {
        QList<Statement> statements;  // those that ran, the failed one last
        RemoteDatabase::Outcome outcome;
    };

    // `parameters`: values by name as written (":id", "?2"), bound where each statement
    // uses them; a parameter without a value is NULL.
    static Result run(RemoteDatabase& database, const QString& text, const QVariantHash& parameters = {});
    static RemoteDatabase::Outcome inspect(RemoteDatabase& database, const QString& statement, Program& program);
    // The statement's parameters in SQLite's numbering, each bound to its value.
    static StoredRow boundValues(const QString& statement, const QVariantHash& parameters);

private:
    static bool startsAsQuery(const QString& statement);
    static RemoteDatabase::Outcome change(RemoteDatabase& database, const QString& statement, const StoredRow& values,
                                          qint64& rowsChanged);
};
