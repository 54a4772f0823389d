#pragma once

#include "db/RemoteDatabase.h"

#include <functional>
#include <memory>

// A remote database whose requests first ask whether a stop has come: a client ends only the
// request under way when stopped, and the next one would run, so a run of several requests (a
// console's statements, a count and then the noting) would go on past a stop between two
// of them. Here a request asked for after the stop is not sent and ends as stopped.
class GatedRemoteDatabase final : public RemoteDatabase
{
public:
    using StopAsked = std::function<bool()>;

    GatedRemoteDatabase(std::unique_ptr<RemoteDatabase> database, StopAsked stopAsked);

    QString displayName() const override;
    Outcome connect() override;
    Outcome query(const QString& sql, const StoredRow& params, QStringList& columns, const RowHandler& onRow) override;
    Outcome exec(const QString& sql, const StoredRow& params, qint64& rowsChanged) override;
    void stop() override;
    bool inTransaction() const override;
    // The database itself, for what must run even after a stop: taking back a change that
    // was half made, so that no transaction is left holding the database.
    RemoteDatabase& ungated() { return *m_database; }
    QString takeNotice() override;

private:
    Outcome stopped() const;

    std::unique_ptr<RemoteDatabase> m_database;
    StopAsked m_stopAsked;
};
