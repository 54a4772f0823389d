#include "db/TableRead.h"

#include "db/CursorSource.h"
#include "db/DB.h"
#include "db/KeysetSource.h"
#include "db/OrderedSource.h"
#include "db/RowFilter.h"
#include "db/TableInfo.h"

#include <algorithm>

std::unique_ptr<RowSource> TableRead::sourceFor(sqlite3* connection, const QString& table, const QStringList& columns,
                                                int sortColumn, bool descending, const QStringList& filters)
{
    const RowFilter filter = RowFilter::fromTexts(columns, filters);
    const QList<TableInfo::KeyColumn> key = TableInfo::rowKey(connection, table, columns);
    const bool sorted = sortColumn >= 0 && sortColumn < columns.size();
    const QString sortTerm = sorted ? DB::quoteIdentifier(columns[sortColumn]) + (descending ? QStringLiteral(" DESC") : QString())
                                    : QString();
    // A table with a rowid notes the rowid of every row in order, so that a page anywhere is
    // read by rowid without sorting again.
    if ((sorted || !filter.isEmpty()) && key.size() == 1 && TableInfo::kind(connection, table) == TableInfo::Kind::Table)
        return std::make_unique<OrderedSource>(connection, table, columns, key.first().name, sortTerm, filter);
    if (sorted) {
        // SQLite sorts; the key after the column keeps rows of equal values in a steady order.
        QStringList terms{sortTerm};
        for (const TableInfo::KeyColumn& column : key)
            terms.append(DB::quoteIdentifier(column.name));
        return CursorSource::ofTable(connection, table, columns, QStringLiteral("ORDER BY ") + terms.join(QStringLiteral(", ")),
                                     filter, key);
    }
    // Filtered rows, and rows without a key to seek by, are read front to back.
    if (!filter.isEmpty())
        return CursorSource::ofTable(connection, table, columns, QString(), filter, key);
    if (key.isEmpty())
        return CursorSource::ofTable(connection, table, columns);
    return std::make_unique<KeysetSource>(connection, table, columns, key);
}

bool TableRead::isPlain(const QStringList& columns, int sortColumn, const QStringList& filters)
{
    const bool sorted = sortColumn >= 0 && sortColumn < columns.size();
    return !sorted && std::all_of(filters.begin(), filters.end(), [](const QString& text) { return text.isEmpty(); });
}
