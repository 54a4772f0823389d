#pragma once

#include "db/RowChange.h"

struct sqlite3;

// Makes a change to the rows of a table on a connection, whole or not at all: the change
// runs inside a transaction begun for writing (so that SQLite's busy wait applies when
// another program holds the file), or inside a savepoint of the transaction the console
// left open; a failure rolls it back. Values are bound, never pasted into the statement's
// text. The outcome carries what takes the change back: the values a change replaced, the
// rows a deletion took, the row an insertion made, each exactly as stored and read in the
// same transaction, unless they take more than `mostBytesHeld`.
class RowWriter final
{
public:
    RowWriter() = delete;

    static constexpr qint64 kMostBytesHeld = 64 * 1024 * 1024;

    static ChangeOutcome apply(sqlite3* connection, const RowChange& change, qint64 mostBytesHeld = kMostBytesHeld);
};
