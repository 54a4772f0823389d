#pragma once

#include "db/RemoteDatabase.h"
#include "db/TableInfo.h"

#include <QString>
#include <QStringList>

// What the catalog of a remote database says, read with the same rules as a file's
// (TableInfo): the tables and views the Table pop-up lists, a table's columns and kind, and
// the statements that made it.
class RemoteCatalog final
{
public:
    RemoteCatalog() = delete;

    // The names of the given type ("table" or "view") in the schema's order, without
    // "sqlite_sequence" and the shadow tables of virtual tables.
    static RemoteDatabase::Outcome names(RemoteDatabase& database, const QString& type, QStringList& names);
    // The columns that SELECT * returns, in order.
    static RemoteDatabase::Outcome columns(RemoteDatabase& database, const QString& table, QStringList& columns);
    static RemoteDatabase::Outcome kind(RemoteDatabase& database, const QString& table, TableInfo::Kind& kind);
    // The statements that made a table or view and its indexes and triggers, each ending
    // with a semicolon.
    static RemoteDatabase::Outcome schema(RemoteDatabase& database, const QString& table, QStringList& statements);

private:
    static RemoteDatabase::Outcome texts(RemoteDatabase& database, const QString& sql, const QString& parameter,
                                         QStringList& texts);
};
