#include "db/WholeRows.h"

#include "db/CopyText.h"

#include <QStringList>

#include <sqlite3.h>

namespace {

const QString kCopyTooLarge = QStringLiteral("the values come to more than %1 MB; copy fewer rows or columns, or export them");

}  // namespace

WholeRows::Copied WholeRows::copy(RowSource& source, const QList<qint64>& ranges, const QList<int>& columns, bool headers)
{
    CopyText copy;
    if (headers) {
        QStringList names;
        for (const int column : columns)
            names.append(source.columns().value(column));
        copy.addRow(names);
    }
    RowSource::Outcome outcome{SQLITE_DONE, {}};
    bool tooLarge = false;
    for (qsizetype range = 0; range + 1 < ranges.size() && outcome.ok() && !tooLarge; range += 2) {
        outcome = source.readWholeRows(ranges[range], ranges[range + 1], [&](sqlite3_stmt* statement) {
            if (tooLarge)
                return;  // the rest is stepped over, not held
            QStringList cells;
            for (const int column : columns)
                cells.append(column < sqlite3_column_count(statement) ? CopyText::cellOf(statement, column) : QString());
            copy.addRow(cells);
            tooLarge = copy.byteSize() > kMostCopiedBytes;
        });
    }
    if (tooLarge)
        return {{SQLITE_TOOBIG, kCopyTooLarge.arg(kMostCopiedBytes / (1024 * 1024))}, {}, {}, 0};
    return {outcome, copy.tabSeparated(), copy.html(), copy.rowCount() - (headers ? 1 : 0)};
}

WholeRows::Value WholeRows::value(RowSource& source, qint64 row, int column)
{
    Value value{{SQLITE_DONE, {}}, SQLITE_NULL, {}};
    value.outcome = source.readWholeRows(row, 1, [&](sqlite3_stmt* statement) {
        if (column >= sqlite3_column_count(statement))
            return;
        value.type = sqlite3_column_type(statement, column);
        const void* data = value.type == SQLITE_BLOB ? sqlite3_column_blob(statement, column)
                                                     : static_cast<const void*>(sqlite3_column_text(statement, column));
        value.bytes = QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(statement, column));
    });
    return value;
}
