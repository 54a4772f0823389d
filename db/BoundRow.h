#pragma once

#include "db/SqliteConnection.h"
#include "db/SqliteStatement.h"
#include "db/StoredValue.h"

struct sqlite3_stmt;

// Values held in memory, presented as the current row of an SQLite statement, so that what
// reads rows from statements (copies, exports, the cells of the result table) reads rows that
// came from elsewhere (a remote database) the same way, with the same types and bytes.
class BoundRow final
{
public:
    explicit BoundRow(int columnCount);
    Q_DISABLE_COPY_MOVE(BoundRow)

    // A statement positioned on a row of these values (missing ones NULL), valid until the
    // next call; null when it could not be made.
    sqlite3_stmt* present(const StoredRow& values);

private:
    int m_columnCount;
    SqliteConnection m_memory;  // a database of its own in memory, which nothing else uses
    SqliteStatement m_select;   // SELECT ?1, ?2, ...
};
