#pragma once

#include "cluster/ClusterFailure.h"
#include "cluster/WireReader.h"
#include "cluster/WireSocket.h"
#include "db/StoredValue.h"

#include <QByteArray>
#include <QStringList>

#include <functional>

// One connection to one node of a dqlite cluster, speaking its client protocol: a request,
// then its reply, each within the request timeout. A reply of rows comes in parts; a query
// is always read to its end or interrupted, so that the next request finds the connection
// in step. Any fault of the connection or of a reply closes it: nothing read after a fault
// could be trusted. Used by one thread at a time; stop() from any thread.
class ClusterNode final
{
public:
    struct Timeouts
    {
        int connectMs = 3000;
        int requestMs = 10000;
    };

    explicit ClusterNode(Timeouts timeouts);
    Q_DISABLE_COPY_MOVE(ClusterNode)

    ClusterFailure connectTo(const QString& address);
    void close();
    bool isOpen() const { return m_socket.isOpen(); }
    // False when the server closed the connection while it was idle.
    bool stillOpen();
    QString address() const { return m_address; }

    // The leader's address as this node knows it; empty when it knows none.
    ClusterFailure askLeader(QString& leaderAddress);
    ClusterFailure registerClient();
    ClusterFailure open(const QString& database);
    ClusterFailure members(QList<WireReader::Node>& nodes);

    struct ExecResult
    {
        qint64 lastInsertId = 0;
        qint64 rowsAffected = 0;
    };
    // Runs every statement of `sql`; `params` bind the first.
    ClusterFailure execSql(const QString& sql, const StoredRow& params, ExecResult& result);
    // Hands each row to `onRow`, which returns false when it wants no more.
    using RowHandler = std::function<bool(const StoredRow&)>;
    ClusterFailure querySql(const QString& sql, const StoredRow& params, QStringList& columns,
                            const RowHandler& onRow, qint64& rowsHanded);

    void stop() { m_socket.stop(); }
    void clearStop() { m_socket.clearStop(); }
    // Waits between attempts; a stop ends the wait.
    bool pause(int ms) { return m_socket.pause(ms) == WireSocket::Status::Ok; }

private:
    struct Reply
    {
        quint8 type = 0;
        QByteArray body;
    };
    ClusterFailure send(const QByteArray& request);
    ClusterFailure receive(Reply& reply, int timeoutMs);
    ClusterFailure call(const QByteArray& request, quint8 expected, Reply& reply);
    ClusterFailure failureReply(const Reply& reply);
    ClusterFailure socketFailure(WireSocket::Status status);
    ClusterFailure protocolFault(const QString& what);
    // Ends a query whose rows are still coming: interrupts it and reads up to the server's
    // acknowledgement; closes the connection when that does not come.
    void endQuery();

    Timeouts m_timeouts;
    WireSocket m_socket;
    QString m_address;
};
