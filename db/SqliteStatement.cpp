#include "db/SqliteStatement.h"

#include <sqlite3.h>

void SqliteStatementFinalizer::operator()(sqlite3_stmt* statement) const noexcept
{
    sqlite3_finalize(statement);
}

SqliteStatement prepareStatement(sqlite3* connection, const QString& sql)
{
    // SQLite here is built without API armour: a null connection must not reach it.
    if (!connection)
        return {};
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    // A failed preparation leaves no statement behind, so there is nothing to finalise.
    if (sqlite3_prepare_v2(connection, utf8.constData(), -1, &statement, nullptr) != SQLITE_OK)
        return {};
    return SqliteStatement(statement);
}
