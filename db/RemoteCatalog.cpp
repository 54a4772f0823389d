#include "db/RemoteCatalog.h"

RemoteDatabase::Outcome RemoteCatalog::names(RemoteDatabase& database, const QString& type, QStringList& names)
{
    const RemoteDatabase::Outcome outcome =
        texts(database,
              QStringLiteral("SELECT name FROM sqlite_master WHERE type = ?1 AND name <> 'sqlite_sequence' "
                             "AND name NOT IN (SELECT name FROM pragma_table_list WHERE schema = 'main' "
                             "AND type = 'shadow')"),
              type, names);
    return outcome;
}

RemoteDatabase::Outcome RemoteCatalog::columns(RemoteDatabase& database, const QString& table, QStringList& columns)
{
    return texts(database, QStringLiteral("SELECT name FROM pragma_table_xinfo(?1) WHERE hidden <> 1 ORDER BY cid"),
                 table, columns);
}

RemoteDatabase::Outcome RemoteCatalog::kind(RemoteDatabase& database, const QString& table, TableInfo::Kind& kind)
{
    kind = TableInfo::Kind::Missing;
    QStringList columns;
    // A temporary table hides a main one of the same name, as it does in SELECT * FROM name.
    return database.query(QStringLiteral("SELECT type, wr FROM pragma_table_list(?1) WHERE schema IN ('temp', 'main') "
                                         "ORDER BY schema = 'temp' DESC LIMIT 1"),
                          {StoredValue::ofText(table.toUtf8())}, columns, [&](const StoredRow& row) {
                              const QByteArray type = row.value(0).bytes;
                              if (type == "view")
                                  kind = TableInfo::Kind::View;
                              else if (type == "virtual")
                                  kind = TableInfo::Kind::VirtualTable;
                              else
                                  kind = row.value(1).integer != 0 ? TableInfo::Kind::WithoutRowidTable
                                                                   : TableInfo::Kind::Table;
                              return true;
                          });
}

RemoteDatabase::Outcome RemoteCatalog::schema(RemoteDatabase& database, const QString& table, QStringList& statements)
{
    const RemoteDatabase::Outcome outcome =
        texts(database,
              QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name = ?1 AND sql IS NOT NULL "
                             "ORDER BY type NOT IN ('table', 'view'), type = 'trigger', rowid"),
              table, statements);
    for (QString& statement : statements)
        statement += u';';
    return outcome;
}

RemoteDatabase::Outcome RemoteCatalog::texts(RemoteDatabase& database, const QString& sql, const QString& parameter,
                                             QStringList& texts)
{
    texts.clear();
    QStringList columns;
    QStringList found;
    const RemoteDatabase::Outcome outcome =
        database.query(sql, {StoredValue::ofText(parameter.toUtf8())}, columns, [&](const StoredRow& row) {
            found.append(QString::fromUtf8(row.value(0).bytes));
            return true;
        });
    if (outcome.ok())
        texts = found;
    return outcome;
}
