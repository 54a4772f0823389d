#pragma once

#include "db/SchemaSnapshot.h"

#include <QString>

struct sqlite3;

// Reads the whole schema of a connection's main database into a snapshot: a few statements
// in all, whatever the number of tables, each joining the catalog with the pragma that
// describes every table (columns, foreign keys). A table or view whose columns SQLite cannot
// tell (a view over a table dropped since, a virtual table whose module is not loaded) is
// listed without them; the others are read one by one then.
class SchemaRead final
{
public:
    SchemaRead() = delete;

    // SQLITE_OK with the snapshot filled, or SQLite's code with its message (stopped, the file
    // held by another program, not a database).
    static int read(sqlite3* connection, SchemaSnapshot& snapshot, QString& message);
};
