#pragma once

#include "db/SqliteStatement.h"
#include "db/WorkerTask.h"
#include "transfer/ImportOptions.h"

#include <QStringList>

#include <vector>

class ImportRecord;
class RecordColumns;

// Puts the rows of a file into a table, on the worker's connection: all of them or none.
// Unless the options name every column's type, a first pass reads the whole file for its
// columns and types (TypePass); then, in one transaction with a large page cache, a new
// table is made with those types (or an existing one is matched, by name or by position)
// and every row goes in through one prepared INSERT, each value bound as its column's type.
// A stop, a fault in the file or a row SQLite refuses rolls everything back, the new table
// with it, and the outcome names the line.
class ImportJob final
{
public:
    // What the progress reports are about (WorkerTask::Progress::phase).
    enum Phase { Scanning = 1, Inserting = 2 };
    // The page cache while rows go in, in KiB (SQLite's negative cache_size).
    static constexpr int kCacheKiB = 65536;
    // How many rows go between two looks at whether to stop and two reports.
    static constexpr qint64 kReportRows = 256;
    // How many skipped lines the outcome lists.
    static constexpr int kListedLines = 20;

    explicit ImportJob(const ImportOptions& options);

    WorkerTask::Outcome run(sqlite3* connection, const WorkerTask::Report& report);
    // The statement that makes the new table of these columns and types.
    static QString createTableSql(const QString& table, const QStringList& columns,
                                  const QList<ImportOptions::ColumnType>& types);

private:
    // Finds the columns and types, by the whole-file pass where they are not all given.
    bool decideColumns(const WorkerTask::Report& report, WorkerTask::Outcome& outcome);
    // Makes or matches the table and prepares the INSERT.
    bool prepareTarget(sqlite3* connection, WorkerTask::Outcome& outcome);
    bool insertRows(sqlite3* connection, const WorkerTask::Report& report, WorkerTask::Outcome& outcome);
    void bindRecord(const ImportRecord& record, RecordColumns& columns);

    ImportOptions m_options;
    QStringList m_columns;
    QList<ImportOptions::ColumnType> m_types;
    SqliteStatement m_insert;
    std::vector<bool> m_bound;  // by column: whether the record under way gave it a value
};
