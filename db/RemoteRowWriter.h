#pragma once

#include "db/RemoteDatabase.h"

#include <QList>
#include <QString>

// Changes rows of a remote table by rowid, each change one statement with its values bound
// (never written into the SQL), so that it is committed whole or not at all. A change that
// finds no row says so rather than passing for done.
class RemoteRowWriter final
{
public:
    RemoteRowWriter() = delete;

    static RemoteDatabase::Outcome setValue(RemoteDatabase& database, const QString& table, const QString& rowidName,
                                            qint64 rowid, const QString& column, const StoredValue& value);
    // Deletes the rows in one statement, however many (their rowids travel as one JSON list).
    static RemoteDatabase::Outcome deleteRows(RemoteDatabase& database, const QString& table, const QString& rowidName,
                                              const QList<qint64>& rowids, qint64& deleted);
};
