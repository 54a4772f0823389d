#include "db/GatedRemoteDatabase.h"

#include <sqlite3.h>

GatedRemoteDatabase::GatedRemoteDatabase(std::unique_ptr<RemoteDatabase> database, StopAsked stopAsked)
    : m_database(std::move(database)), m_stopAsked(std::move(stopAsked))
{
}

QString GatedRemoteDatabase::displayName() const
{
    return m_database->displayName();
}

RemoteDatabase::Outcome GatedRemoteDatabase::connect()
{
    return m_stopAsked() ? stopped() : m_database->connect();
}

RemoteDatabase::Outcome GatedRemoteDatabase::query(const QString& sql, const StoredRow& params, QStringList& columns,
                                                   const RowHandler& onRow)
{
    return m_stopAsked() ? stopped() : m_database->query(sql, params, columns, onRow);
}

RemoteDatabase::Outcome GatedRemoteDatabase::exec(const QString& sql, const StoredRow& params, qint64& rowsChanged)
{
    rowsChanged = 0;
    return m_stopAsked() ? stopped() : m_database->exec(sql, params, rowsChanged);
}

void GatedRemoteDatabase::stop()
{
    m_database->stop();
}

bool GatedRemoteDatabase::inTransaction() const
{
    return m_database->inTransaction();
}

QString GatedRemoteDatabase::takeNotice()
{
    return m_database->takeNotice();
}

RemoteDatabase::Outcome GatedRemoteDatabase::stopped() const
{
    return {Outcome::Kind::Stopped, QString::fromUtf8(sqlite3_errstr(SQLITE_INTERRUPT))};
}
