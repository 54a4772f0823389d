#include "db/BoundRow.h"

#include <QStringList>

#include <sqlite3.h>

BoundRow::BoundRow(int columnCount) : m_columnCount(columnCount)
{
    if (columnCount <= 0 || m_memory.open(QStringLiteral(":memory:")) != SQLITE_OK)
        return;
    QStringList parameters;
    parameters.reserve(columnCount);
    for (int column = 1; column <= columnCount; ++column)
        parameters.append(QStringLiteral("?%1").arg(column));
    m_select = prepareStatement(m_memory.handle(), QStringLiteral("SELECT ") + parameters.join(u','));
}

sqlite3_stmt* BoundRow::present(const StoredRow& values)
{
    sqlite3_stmt* statement = m_select.get();
    if (!statement)
        return nullptr;
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    for (int column = 0; column < m_columnCount && column < values.size(); ++column)
        values[column].bind(statement, column + 1);
    return sqlite3_step(statement) == SQLITE_ROW ? statement : nullptr;
}
