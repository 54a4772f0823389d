#pragma once

#include <QStringList>

#include <memory>

class RowSource;
struct sqlite3;

// How the rows of a table or view are read for showing: by their key, a page one seek away,
// when the rows are shown in the table's own order and unfiltered; sorted or filtered rows of
// a table with a rowid by the rowids noted in their order (OrderedSource); front to back
// otherwise (a WITHOUT ROWID table sorted or filtered, or rows without a key to seek by).
class TableRead final
{
public:
    TableRead() = delete;

    // Sorted by a column (a position, from 0; -1: the table's own order), filtered by the
    // texts typed under the columns (see RowFilter).
    static std::unique_ptr<RowSource> sourceFor(sqlite3* connection, const QString& table, const QStringList& columns,
                                                int sortColumn, bool descending, const QStringList& filters);
    // True when the rows are read in the table's own order and unfiltered: what DB's row
    // query of the table reads.
    static bool isPlain(const QStringList& columns, int sortColumn, const QStringList& filters);
};
