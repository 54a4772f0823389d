#pragma once

#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>

// How a run of console statements ended.
struct RunOutcome
{
    int code = 0;             // SQLite's result code: SQLITE_OK, or the failure that ended the run
    QString message;          // SQLite's message for a failure
    int failedStatement = 0;  // 1 for the first statement of the text; 0 when none failed
    bool severalStatements = false;
    bool showsQuery = false;  // a statement returned columns: its rows are shown
    qint64 storedRows = -1;   // rows it returned, when they were kept rather than read again
    bool sortable = false;    // the query shown can be read again sorted by one of its columns
    qint64 changes = 0;       // rows inserted, changed or deleted
    bool transactionOpen = false;  // the connection is inside a transaction afterwards
    QStringList tablesWritten{};   // the tables statements wrote to (also through triggers), in lower case
    bool changesRolledBack = false;  // a rollback took back changes made to rows in the result table
    QMap<int, qint64> changesByStatement{};
    int shownStatement = 0;  // the place of the query shown in the text run, from 1; 0: none  // rows each statement changed (from 1), where it changed any
};

Q_DECLARE_METATYPE(RunOutcome)
