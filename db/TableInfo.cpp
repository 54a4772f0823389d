#include "db/TableInfo.h"

#include "db/DB.h"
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

// Binds the table's own name to ?1 and, for one of an attached file, its schema to ?2 (NULL
// otherwise: a pragma function then looks where an unqualified name would).
void bindTable(sqlite3* connection, sqlite3_stmt* statement, const QString& table)
{
    const TableInfo::QualifiedName name = TableInfo::qualifiedName(connection, table);
    bindText(statement, 1, name.table.toUtf8());
    if (!name.schema.isEmpty())
        bindText(statement, 2, name.schema.toUtf8());
}

QStringList attachedSchemas(sqlite3* connection)
{
    QStringList schemas;
    const SqliteStatement statement = prepareStatement(
        connection, QStringLiteral("SELECT name FROM pragma_database_list WHERE name NOT IN ('main', 'temp') ORDER BY seq"));
    while (statement && sqlite3_step(statement.get()) == SQLITE_ROW)
        schemas.append(columnText(statement.get(), 0));
    return schemas;
}

bool namedInMainOrTemp(sqlite3* connection, const QString& name)
{
    const SqliteStatement statement = prepareStatement(
        connection, QStringLiteral("SELECT 1 FROM pragma_table_list(?1) WHERE schema IN ('temp', 'main')"));
    if (!statement)
        return false;
    bindText(statement.get(), 1, name.toUtf8());
    return sqlite3_step(statement.get()) == SQLITE_ROW;
}

}  // namespace

TableInfo::QualifiedName TableInfo::qualifiedName(sqlite3* connection, const QString& name)
{
    if (!name.contains(QLatin1Char('.')) || namedInMainOrTemp(connection, name))
        return {QString(), name};
    for (const QString& schema : attachedSchemas(connection)) {
        const QString prefix = schema + QLatin1Char('.');
        if (name.startsWith(prefix, Qt::CaseInsensitive) && name.size() > prefix.size())
            return {schema, name.mid(prefix.size())};
    }
    return {QString(), name};
}

QString TableInfo::quotedName(sqlite3* connection, const QString& name)
{
    const QualifiedName qualified = qualifiedName(connection, name);
    if (qualified.schema.isEmpty())
        return DB::quoteIdentifier(name);
    return DB::quoteIdentifier(qualified.schema) + QLatin1Char('.') + DB::quoteIdentifier(qualified.table);
}

namespace {

std::optional<QStringList> columnsWhere(sqlite3* connection, const QString& table, const QString& condition)
{
    const SqliteStatement statement = prepareStatement(
        connection, QStringLiteral("SELECT name FROM pragma_table_xinfo(?1, ?2) WHERE %1 ORDER BY cid").arg(condition));
    if (!statement)
        return std::nullopt;
    bindTable(connection, statement.get(), table);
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
                                   "(SELECT count(*) FROM pragma_table_xinfo(?1, ?2) WHERE pk > 0) "
                                   "FROM pragma_table_xinfo(?1, ?2) WHERE hidden <> 1 ORDER BY cid"));
    if (!statement)
        return std::nullopt;
    bindTable(connection, statement.get(), table);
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
    std::optional<QStringList> found = namesIn(connection, QString(), type);
    // Then those of the attached files, as "schema.table".
    for (const QString& schema : found ? attachedSchemas(connection) : QStringList()) {
        const std::optional<QStringList> attached = namesIn(connection, schema, type);
        if (!attached)
            return std::nullopt;
        for (const QString& name : *attached)
            found->append(schema + QLatin1Char('.') + name);
    }
    return found;
}

std::optional<QStringList> TableInfo::namesIn(sqlite3* connection, const QString& schema, const QString& type)
{
    const SqliteStatement statement =
        prepareStatement(connection, QStringLiteral("SELECT name FROM %1sqlite_master WHERE type = ?1 AND name NOT IN "
                                                    "(SELECT name FROM pragma_table_list WHERE schema = ?2 "
                                                    "AND type = 'shadow')")
                                         .arg(schema.isEmpty() ? QString() : DB::quoteIdentifier(schema) + QLatin1Char('.')));
    if (!statement)
        return std::nullopt;
    bindText(statement.get(), 1, type.toUtf8());
    bindText(statement.get(), 2, schema.isEmpty() ? QByteArrayLiteral("main") : schema.toUtf8());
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
    const QualifiedName name = qualifiedName(connection, table);
    const QString in = name.schema.isEmpty() ? QString() : DB::quoteIdentifier(name.schema) + QLatin1Char('.');
    const SqliteStatement statement = prepareStatement(
        connection, QStringLiteral("SELECT sql FROM %1sqlite_master WHERE tbl_name = ?1 AND sql IS NOT NULL "
                                   "ORDER BY type NOT IN ('table', 'view'), type = 'trigger', rowid").arg(in));
    if (!statement)
        return std::nullopt;
    bindText(statement.get(), 1, name.table.toUtf8());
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
                                   "WHERE (?2 IS NULL AND schema IN ('temp', 'main')) OR schema = ?2 "
                                   "ORDER BY schema = 'temp' DESC LIMIT 1"));
    if (!statement)
        return Kind::Missing;
    bindTable(connection, statement.get(), table);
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
        connection, QStringLiteral("SELECT x.name, x.desc, x.coll FROM pragma_index_list(?1, ?2) AS l, "
                                   "pragma_index_xinfo(l.name, ?2) AS x WHERE l.origin = 'pk' AND x.key = 1 "
                                   "ORDER BY x.seqno"));
    QList<KeyColumn> key;
    if (!statement)
        return key;
    bindTable(connection, statement.get(), table);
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
