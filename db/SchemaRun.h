#pragma once

#include "db/SchemaScript.h"

#include <QMetaType>
#include <QString>
#include <QStringList>

#include <functional>

struct sqlite3;

// Runs the statements of a schema change (SchemaScript) on the worker's connection: those
// before the transaction, then the body inside one, then those that always end it. The
// first failure, a stop (SQLITE_INTERRUPT) or a foreign key that the change leaves
// violated ends it: settle() then rolls the transaction back and runs what always ends
// it, so the file is as it was.
class SchemaRun final
{
public:
    struct Outcome
    {
        int code = 0;  // SQLite's result code: SQLITE_OK, or the failure that ended the run
        QString message;
        QString statement;       // the statement that failed; empty when none did
        QStringList violations;  // the foreign keys left violated: "table, row, parent"
        int statementsRun = 0;
        bool ok() const { return code == 0; }
    };
    // Before each statement: how many have run, of how many.
    using Progress = std::function<void(int done, int total)>;

    SchemaRun(sqlite3* connection, const SchemaScript& script);
    Q_DISABLE_COPY_MOVE(SchemaRun)

    // Runs the script up to its end or its first failure. Nothing is settled after a failure:
    // the caller calls settle() once the stop that may have ended it no longer holds.
    Outcome run(const Progress& progress);
    // After a failure: rolls back the transaction and runs what always ends the script, and
    // puts back the way the connection renames tables.
    void settle();

private:
    // Runs one statement whole; a foreign key check's rows are its violations.
    int execute(const QString& sql, Outcome& outcome);
    Outcome refuse(int code, const QString& message) const;

    sqlite3* m_connection;
    const SchemaScript& m_script;
    int m_legacyAlterTable = 0;  // as the connection had it before the run
    bool m_started = false;  // past the checks: statements may have run
    bool m_begun = false;
};

Q_DECLARE_METATYPE(SchemaRun::Outcome)
