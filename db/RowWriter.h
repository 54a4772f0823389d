#pragma once

#include "db/RowChange.h"

struct sqlite3;

// Makes a change to the rows of a table on a connection, whole or not at all: the change
// runs inside a savepoint, which a failure rolls back. Values are bound, never pasted into
// the statement's text. The outcome carries what takes the change back: the value a cell
// held, or the rows a deletion took, read in the same savepoint just before the change.
class RowWriter final
{
public:
    RowWriter() = delete;

    static ChangeOutcome apply(sqlite3* connection, const RowChange& change);
};
