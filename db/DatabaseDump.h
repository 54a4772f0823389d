#pragma once

#include "db/ExportWriter.h"

#include <QString>

#include <functional>

struct sqlite3;

// Writes a whole database as SQL text that makes it again when read into an empty database
// (`sqlite3 new.db < dump.sql`), as the sqlite3 shell's .dump does: every table's statement
// and rows (rowids kept, generated columns left to be worked out again), sqlite_sequence and
// sqlite_stat1, virtual tables with the tables that hold their data, then the indexes,
// triggers and views, and the file's user_version and application_id. Values come back with
// their types and bits (see ExportFormat::appendSqlValue). Everything is read in one read
// transaction, so the text is one state of the file, and streamed, so memory stays flat. The
// text goes to a temporary file that takes the target's name only once complete: a failure
// or a stop leaves no file.
class DatabaseDump final
{
public:
    using StopCheck = std::function<bool()>;

    DatabaseDump(sqlite3* connection, const QString& path);

    // `onProgress` hears of the rows written now and then; `stopped` is asked between rows.
    ExportWriter::Outcome write(const ExportWriter::ProgressHandler& onProgress, const StopCheck& stopped) const;

private:
    sqlite3* m_connection;
    QString m_path;
};
