#pragma once

#include "db/RowMap.h"

#include <QString>
#include <QStringList>

struct sqlite3;

// The one SQLite connection of the process, and the catalog and row queries
// that run on it. Everything runs on the main thread; nothing here keeps a
// lock. Failures are reported by SQLite's result codes or empty results,
// each with one log line.
class DB final
{
public:
    DB() = delete;

    static QString dbFilePath();  // the account database in the documents folder
    static sqlite3* getDatabase();
    static int openDB();
    static int openDB(const QString& path);  // a null or empty path opens SQLite's private temporary database
    static int exec(const QString& sql);
    // Runs a statement list like exec, but leaves the reporting to the caller:
    // on failure the engine's message is stored in errorMessage.
    static int execute(const QString& sql, QString& errorMessage);
    static int closeDB();

    static QStringList getTables();
    static QStringList getColumns(const QString& table);
    static QStringList getColumnsWithType(const QString& definition, const QString& table);
    static QStringList convert2Columns(const QStringList& pieces);
    static RowList getRecordsBySQL(const QString& sql, const QString& table);
    static RowList getRecords(const QString& table);

    // The table name written as an SQL identifier: in double quotes, inner ones doubled.
    static QString quoteIdentifier(const QString& name);
};
