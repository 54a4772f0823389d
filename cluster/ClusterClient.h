#pragma once

#include "cluster/ClusterFailure.h"
#include "cluster/ClusterNode.h"
#include "cluster/TransactionTracker.h"

#include <QString>
#include <QStringList>

// A client of one database of a dqlite cluster. It finds the leader itself (any node named
// tells who leads; the cluster's own list of members is learned once connected) and sends
// every request there. When the leader goes away, a read finds the new leader and runs
// again; a change runs again only when the cluster said that it did not run it, and is
// otherwise reported as not confirmed, never as done. Used by one thread at a time (the
// worker's); stop() from any thread ends the request under way.
class ClusterClient final
{
public:
    struct Options
    {
        QStringList servers;  // host:port of any nodes
        QString database;
        ClusterNode::Timeouts timeouts;
        // How long the leader is looked for (an election takes a few seconds).
        int leaderSearchMs = 15000;
    };

    explicit ClusterClient(Options options);
    Q_DISABLE_COPY_MOVE(ClusterClient)

    // Finds the leader and opens the database there.
    ClusterFailure connect();
    bool isConnected() const { return m_node.isOpen(); }
    QString leaderAddress() const { return m_leader; }
    // The nodes named and those the cluster listed.
    QStringList knownServers() const;

    using RowHandler = ClusterNode::RowHandler;
    ClusterFailure query(const QString& sql, const StoredRow& params, QStringList& columns, const RowHandler& onRow);
    ClusterFailure exec(const QString& sql, const StoredRow& params, ClusterNode::ExecResult& result);

    void stop() { m_node.stop(); }
    bool inTransaction() const { return m_transaction.isOpen(); }

    // What happened on the way that the user should hear of (the leader changed), once.
    QString takeNotice();

private:
    ClusterFailure findLeader();
    ClusterFailure ensureConnected();
    ClusterFailure transactionLost(const ClusterFailure& reconnection);
    // Connects to `address` when it leads; otherwise names the leader it knows.
    ClusterFailure tryNode(const QString& address, QString& leaderNamed);
    ClusterFailure adopt(const QString& address);
    void learnMembers();
    static bool retriesRead(const ClusterFailure& failure);
    // What cannot be sent as it is; nothing is sent then.
    static ClusterFailure refusal(const QString& sql, const StoredRow& params, bool query);

    Options m_options;
    ClusterNode m_node;
    QString m_leader;
    QStringList m_members;
    // A transaction open on the connection ends with it: a request that would run on a new
    // connection then fails instead, saying so, and a change is never sent again.
    TransactionTracker m_transaction;
    QString m_notice;
};
