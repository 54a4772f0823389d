#pragma once

#include <QString>

// The checks and upkeep the sqlite3 shell offers, as the statements that do them: they run
// as the console's statements do (on the worker, with Stop and the elapsed time) and their
// rows show in a result grid. A check says "ok" when it finds nothing, or gives one row per
// problem.
class DatabaseTools final
{
public:
    DatabaseTools() = delete;

    enum class Tool {
        IntegrityCheck,
        QuickCheck,
        ForeignKeyCheck,  // one row per violation: table, rowid, parent, the key's number
        Optimize,
        Vacuum,
        VacuumInto,     // a compacted copy at `target`
        WalCheckpoint,  // TRUNCATE: the log is emptied when no reader holds it
        Info,           // one row per property: page size and count, free pages, encoding…
    };

    // The statement that does the tool on the file at `path`; `target` is VACUUM INTO's file.
    static QString statementFor(Tool tool, const QString& path, const QString& target = {});
    // Whether the tool writes to the file (not to be offered while it is open read-only).
    static bool writesToFile(Tool tool);
    // The SQLite version that last wrote the file, from its header ("3.40.1"); empty when
    // the header cannot be read.
    static QString lastWriterVersion(const QString& path);
};
