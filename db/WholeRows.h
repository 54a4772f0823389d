#pragma once

#include "db/RowSource.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Reads rows of the read shown with their whole values, not the shortened ones a page
// holds: for a copy, and for one value.
class WholeRows final
{
public:
    WholeRows() = delete;

    // A copy holds its rows whole until it is pasted: it stops past this many bytes.
    static constexpr qint64 kMostCopiedBytes = qint64(512) * 1024 * 1024;

    struct Copied
    {
        RowSource::Outcome outcome;
        QString text;  // tab-separated
        QString html;
        qint64 rows = 0;  // the rows copied, the column names not counted
    };
    // `ranges` holds pairs of first row and row count, `columns` the columns' positions.
    // Past kMostCopiedBytes the copy fails with SQLITE_TOOBIG and holds nothing.
    static Copied copy(RowSource& source, const QList<qint64>& ranges, const QList<int>& columns, bool headers);

    struct Value
    {
        RowSource::Outcome outcome;
        int type = 0;      // SQLite's type of the value
        QByteArray bytes;  // UTF-8 for a text or a number
    };
    // The cell at (row, column).
    static Value value(RowSource& source, qint64 row, int column);
};
