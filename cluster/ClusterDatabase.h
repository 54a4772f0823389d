#pragma once

#include "cluster/ClusterAddress.h"
#include "cluster/ClusterClient.h"
#include "db/RemoteDatabase.h"

// A database of a dqlite cluster behind the face the worker uses for remote databases;
// registered for dqlite:// addresses as the program loads.
class ClusterDatabase final : public RemoteDatabase
{
public:
    explicit ClusterDatabase(const ClusterAddress& address, ClusterNode::Timeouts timeouts = {});

    QString displayName() const override;
    Outcome connect() override;
    Outcome query(const QString& sql, const StoredRow& params, QStringList& columns, const RowHandler& onRow) override;
    Outcome exec(const QString& sql, const StoredRow& params, qint64& rowsChanged) override;
    void stop() override;
    bool inTransaction() const override;
    QString takeNotice() override;

    static void registerScheme();

private:
    static Outcome outcomeOf(const ClusterFailure& failure);

    ClusterAddress m_address;
    ClusterClient m_client;
};
