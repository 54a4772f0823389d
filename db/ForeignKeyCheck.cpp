#include "db/ForeignKeyCheck.h"

#include "db/SqliteStatement.h"
#include "util/MiscTool.h"

#include <QStringList>

#include <sqlite3.h>

namespace {

QString columnText(sqlite3_stmt* statement, int column)
{
    return MiscTool::getNSString(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
}

void bindText(sqlite3_stmt* statement, int parameter, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    sqlite3_bind_text(statement, parameter, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
}

// The tables whose rows a change of `table` can leave with a broken key: the table itself
// (its own keys) and those whose keys refer to it.
QStringList tablesToCheck(sqlite3* connection, const QString& table)
{
    QStringList tables{table};
    const SqliteStatement statement = prepareStatement(
        connection, QStringLiteral("SELECT DISTINCT m.name FROM sqlite_schema AS m, pragma_foreign_key_list(m.name) AS f "
                                   "WHERE m.type = 'table' AND f.\"table\" = ?1 COLLATE NOCASE"));
    if (!statement)
        return tables;
    bindText(statement.get(), 1, table);
    while (sqlite3_step(statement.get()) == SQLITE_ROW) {
        const QString name = columnText(statement.get(), 0);
        if (!tables.contains(name))
            tables.append(name);
    }
    return tables;
}

// "Child.a → Parent.x" for key `id` of `child`.
QString describeKey(sqlite3* connection, const QString& child, const QString& parent, int id)
{
    const SqliteStatement statement = prepareStatement(
        connection, QStringLiteral("SELECT \"from\", \"to\" FROM pragma_foreign_key_list(?1) WHERE id = ?2 ORDER BY seq"));
    QStringList from;
    QStringList to;
    if (statement) {
        bindText(statement.get(), 1, child);
        sqlite3_bind_int(statement.get(), 2, id);
        while (sqlite3_step(statement.get()) == SQLITE_ROW) {
            from.append(columnText(statement.get(), 0));
            if (sqlite3_column_type(statement.get(), 1) != SQLITE_NULL)
                to.append(columnText(statement.get(), 1));
        }
    }
    const auto side = [](const QString& table, const QStringList& columns) {
        if (columns.isEmpty())
            return table;  // a key that refers to the parent's primary key without naming it
        const QString joined = columns.join(QStringLiteral(", "));
        return table + QLatin1Char('.') + (columns.size() > 1 ? QLatin1Char('(') + joined + QLatin1Char(')') : joined);
    };
    return side(child, from) + QStringLiteral(" → ") + side(parent, to);
}

QString firstBrokenKey(sqlite3* connection, const QStringList& tables)
{
    for (const QString& table : tables) {
        const SqliteStatement statement =
            prepareStatement(connection, QStringLiteral("SELECT \"table\", parent, fkid FROM pragma_foreign_key_check(?1)"));
        if (!statement)
            continue;
        bindText(statement.get(), 1, table);
        if (sqlite3_step(statement.get()) == SQLITE_ROW)
            return describeKey(connection, columnText(statement.get(), 0), columnText(statement.get(), 1),
                               sqlite3_column_int(statement.get(), 2));
    }
    return {};
}

int execute(sqlite3* connection, const char* sql)
{
    return sqlite3_exec(connection, sql, nullptr, nullptr, nullptr);
}

bool deferredKeys(sqlite3* connection)
{
    const SqliteStatement statement = prepareStatement(connection, QStringLiteral("PRAGMA defer_foreign_keys"));
    return statement && sqlite3_step(statement.get()) == SQLITE_ROW && sqlite3_column_int(statement.get(), 0) != 0;
}

}  // namespace

QString ForeignKeyCheck::violatedKey(sqlite3* connection, const QString& table, const std::function<void()>& change)
{
    if (!connection)
        return {};
    const bool ownTransaction = sqlite3_get_autocommit(connection) != 0;
    const bool wasDeferred = deferredKeys(connection);
    if (execute(connection, "SAVEPOINT key_check") != SQLITE_OK)
        return {};
    execute(connection, "PRAGMA defer_foreign_keys = ON");
    change();
    const QString key = firstBrokenKey(connection, tablesToCheck(connection, table));
    execute(connection, "ROLLBACK TO key_check");
    execute(connection, "RELEASE key_check");
    // Ending the transaction resets the setting; inside the console's it is put back.
    if (!ownTransaction && !wasDeferred)
        execute(connection, "PRAGMA defer_foreign_keys = OFF");
    return key;
}

QString ForeignKeyCheck::explain(sqlite3* connection, const QString& table, const std::function<void()>& change,
                                 const QString& message)
{
    const QString key = violatedKey(connection, table, change);
    return key.isEmpty() ? message : message + QStringLiteral(": ") + key;
}
