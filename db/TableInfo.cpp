#include "db/TableInfo.h"

#include "db/SqliteStatement.h"
#include "util/MiscTool.h"

#include <sqlite3.h>

namespace {

QString columnText(sqlite3_stmt* statement, int column)
{
    return MiscTool::getNSString(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
}

void bindText(sqlite3_stmt* statement, int parameter, const QByteArray& text)
{
    sqlite3_bind_text(statement, parameter, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

}  // namespace

namespace {

std::optional<QStringList> columnsWhere(sqlite3* connection, const QString& table, const QString& condition)
{
    const SqliteStatement statement = prepareStatement(
        connection, QStringLiteral("SELECT name FROM pragma_table_xinfo(?1) WHERE %1 ORDER BY cid").arg(condition));
    if (!statement)
        return std::nullopt;
    bindText(statement.get(), 1, table.toUtf8());
    QStringList names;
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(statement.get())) == SQLITE_ROW)
        names.append(columnText(statement.get(), 0));
    if (result != SQLITE_DONE)
        return std::nullopt;
    return names;
}

}  // namespace

std::optional<QStringList> TableInfo::columns(sqlite3* connection, const QString& table)
{
    return columnsWhere(connection, table, QStringLiteral("hidden <> 1"));
}

std::optional<QList<TableInfo::ColumnDefinition>> TableInfo::columnDefinitions(sqlite3* connection, const QString& table)
{
    const SqliteStatement statement = prepareStatement(
        connection, QStringLiteral("SELECT name, upper(type), \"notnull\", dflt_value, pk, hidden, "
                                   "(SELECT count(*) FROM pragma_table_xinfo(?1) WHERE pk > 0) "
                                   "FROM pragma_table_xinfo(?1) WHERE hidden <> 1 ORDER BY cid"));
    if (!statement)
        return std::nullopt;
    bindText(statement.get(), 1, table.toUtf8());
    const Kind tableKind = kind(connection, table);
    QList<ColumnDefinition> definitions;
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(statement.get())) == SQLITE_ROW) {
        ColumnDefinition column;
        column.name = columnText(statement.get(), 0);
        const bool inKey = sqlite3_column_int(statement.get(), 4) > 0;
        const int keyColumns = sqlite3_column_int(statement.get(), 6);
        column.notNull = sqlite3_column_int(statement.get(), 2) != 0 || (inKey && tableKind == Kind::WithoutRowidTable);
        if (sqlite3_column_type(statement.get(), 3) != SQLITE_NULL)
            column.defaultSql = columnText(statement.get(), 3);
        // Only a column declared exactly INTEGER, alone in the key, stands for the rowid.
        column.rowidAlias = tableKind == Kind::Table && inKey && keyColumns == 1 &&
                            columnText(statement.get(), 1) == QLatin1StringView("INTEGER");
        column.generated = sqlite3_column_int(statement.get(), 5) >= 2;
        definitions.append(column);
    }
    if (result != SQLITE_DONE)
        return std::nullopt;
    return definitions;
}

std::optional<QStringList> TableInfo::storedColumns(sqlite3* connection, const QString& table)
{
    return columnsWhere(connection, table, QStringLiteral("hidden = 0"));
}

QList<TableInfo::KeyColumn> TableInfo::rowKey(sqlite3* connection, const QString& table, const QStringList& columns)
{
    switch (kind(connection, table)) {
    case Kind::Table:
        if (const QString rowid = rowidName(columns); !rowid.isEmpty())
            return {{rowid, false, QString()}};
        return {};
    case Kind::WithoutRowidTable:
        return primaryKey(connection, table);
    default:
        return {};
    }
}

std::optional<QStringList> TableInfo::names(sqlite3* connection, const QString& type)
{
    const SqliteStatement statement =
        prepareStatement(connection, QStringLiteral("SELECT name FROM sqlite_master WHERE type = ?1 AND name NOT IN "
                                                    "(SELECT name FROM pragma_table_list WHERE schema = 'main' "
                                                    "AND type = 'shadow')"));
    if (!statement)
        return std::nullopt;
    bindText(statement.get(), 1, type.toUtf8());
    QStringList found;
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(statement.get())) == SQLITE_ROW) {
        const QString name = columnText(statement.get(), 0);
        if (name != QLatin1StringView("sqlite_sequence"))
            found.append(name);
    }
    if (result != SQLITE_DONE)
        return std::nullopt;
    return found;
}

std::optional<QStringList> TableInfo::schema(sqlite3* connection, const QString& table)
{
    const SqliteStatement statement = prepareStatement(
        connection, QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name = ?1 AND sql IS NOT NULL "
                                   "ORDER BY type NOT IN ('table', 'view'), type = 'trigger', rowid"));
    if (!statement)
        return std::nullopt;
    bindText(statement.get(), 1, table.toUtf8());
    QStringList statements;
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(statement.get())) == SQLITE_ROW)
        statements.append(columnText(statement.get(), 0) + QLatin1Char(';'));
    if (result != SQLITE_DONE)
        return std::nullopt;
    return statements;
}

TableInfo::Kind TableInfo::kind(sqlite3* connection, const QString& table)
{
    // A temporary table hides a main one of the same name, as it does in SELECT * FROM name.
    const SqliteStatement statement = prepareStatement(
        connection, QStringLiteral("SELECT type, wr FROM pragma_table_list(?1) "
                                   "WHERE schema IN ('temp', 'main') ORDER BY schema = 'temp' DESC LIMIT 1"));
    if (!statement)
        return Kind::Missing;
    bindText(statement.get(), 1, table.toUtf8());
    if (sqlite3_step(statement.get()) != SQLITE_ROW)
        return Kind::Missing;
    const QString type = columnText(statement.get(), 0);
    if (type == QLatin1StringView("view"))
        return Kind::View;
    if (type == QLatin1StringView("virtual"))
        return Kind::VirtualTable;
    return sqlite3_column_int(statement.get(), 1) != 0 ? Kind::WithoutRowidTable : Kind::Table;
}

QList<TableInfo::KeyColumn> TableInfo::primaryKey(sqlite3* connection, const QString& table)
{
    const SqliteStatement statement = prepareStatement(
        connection, QStringLiteral("SELECT x.name, x.desc, x.coll FROM pragma_index_list(?1) AS l, "
                                   "pragma_index_xinfo(l.name) AS x WHERE l.origin = 'pk' AND x.key = 1 "
                                   "ORDER BY x.seqno"));
    QList<KeyColumn> key;
    if (!statement)
        return key;
    bindText(statement.get(), 1, table.toUtf8());
    while (sqlite3_step(statement.get()) == SQLITE_ROW) {
        key.append({columnText(statement.get(), 0), sqlite3_column_int(statement.get(), 1) != 0,
                    columnText(statement.get(), 2)});
    }
    return key;
}

int TableInfo::lastReadFailure(sqlite3* connection, QString& message)
{
    const int code = connection ? sqlite3_extended_errcode(connection) : SQLITE_MISUSE;
    const int primary = code & 0xff;
    if (primary == SQLITE_OK || primary == SQLITE_ROW || primary == SQLITE_DONE)
        return SQLITE_OK;
    message = connection ? MiscTool::getNSString(sqlite3_errmsg(connection)) : QString();
    return code;
}

QString TableInfo::rowidName(const QStringList& columns)
{
    for (const QString& candidate : {QStringLiteral("rowid"), QStringLiteral("_rowid_"), QStringLiteral("oid")}) {
        if (!columns.contains(candidate, Qt::CaseInsensitive))
            return candidate;
    }
    return {};
}
