#include "cluster/ClusterNode.h"

#include "cluster/WireProtocol.h"
#include "cluster/WireWriter.h"
#include "util/Localizer.h"

#include <QtEndian>

namespace {
// How long an interrupted query may take to acknowledge before the connection is dropped.
constexpr int kInterruptMs = 2000;

QByteArray handshake()
{
    QByteArray word(WireProtocol::kWordBytes, '\0');
    qToLittleEndian(WireProtocol::kVersion, word.data());
    return word;
}

QByteArray oneWordRequest(quint8 type, quint64 value)
{
    WireWriter writer;
    writer.putUint64(value);
    return writer.message(type);
}

ClusterFailure failure(ClusterFailure::Kind kind, const QString& message, quint64 code = 0)
{
    return ClusterFailure{kind, code, message};
}
}  // namespace

ClusterNode::ClusterNode(Timeouts timeouts)
    : m_timeouts(timeouts)
{
}

ClusterFailure ClusterNode::connectTo(const QString& address)
{
    close();
    m_address = address;
    const WireSocket::Status status = m_socket.connectTo(address, QDeadlineTimer(m_timeouts.connectMs));
    if (status == WireSocket::Status::Stopped)
        return socketFailure(status);
    if (status != WireSocket::Status::Ok) {
        m_socket.close();
        return failure(ClusterFailure::Kind::Unreachable,
                       Localizer::text("ClusterUnreachable").arg(address, m_socket.lastError()));
    }
    return send(handshake());
}

void ClusterNode::close()
{
    m_socket.close();
}

bool ClusterNode::stillOpen()
{
    if (m_socket.isOpen() && m_socket.peerClosed())
        m_socket.close();
    return m_socket.isOpen();
}

ClusterFailure ClusterNode::askLeader(QString& leaderAddress)
{
    Reply reply;
    ClusterFailure outcome = call(oneWordRequest(WireProtocol::RequestLeader, 0), WireProtocol::ResponseNode, reply);
    if (!outcome.ok())
        return outcome;
    WireReader reader(reply.body);
    const auto node = reader.node();
    if (!node)
        return protocolFault(QStringLiteral("leader"));
    leaderAddress = node->address;
    return {};
}

ClusterFailure ClusterNode::registerClient()
{
    Reply reply;
    return call(oneWordRequest(WireProtocol::RequestClient, 0), WireProtocol::ResponseWelcome, reply);
}

ClusterFailure ClusterNode::open(const QString& database)
{
    WireWriter writer;
    writer.putText(database.toUtf8());
    writer.putUint64(0);
    writer.putText(QByteArrayLiteral("volatile"));
    Reply reply;
    ClusterFailure outcome = call(writer.message(WireProtocol::RequestOpen), WireProtocol::ResponseDb, reply);
    if (outcome.ok() && !WireReader(reply.body).uint32())
        return protocolFault(QStringLiteral("open"));
    return outcome;
}

ClusterFailure ClusterNode::members(QList<WireReader::Node>& nodes)
{
    Reply reply;
    // Format 1 of the reply gives each node's role too.
    ClusterFailure outcome = call(oneWordRequest(WireProtocol::RequestCluster, 1), WireProtocol::ResponseNodes, reply);
    if (!outcome.ok())
        return outcome;
    WireReader reader(reply.body);
    const auto list = reader.nodes();
    if (!list)
        return protocolFault(QStringLiteral("cluster"));
    nodes = *list;
    return {};
}

ClusterFailure ClusterNode::execSql(const QString& sql, const StoredRow& params, ExecResult& result)
{
    WireWriter writer;
    writer.putUint64(0);
    writer.putText(sql.toUtf8());
    writer.putParameters(params);
    Reply reply;
    ClusterFailure outcome = call(writer.message(WireProtocol::RequestExecSql), WireProtocol::ResponseResult, reply);
    if (!outcome.ok())
        return outcome;
    WireReader reader(reply.body);
    const auto lastInsertId = reader.uint64();
    const auto rowsAffected = reader.uint64();
    if (!lastInsertId || !rowsAffected)
        return protocolFault(QStringLiteral("result"));
    result = {qint64(*lastInsertId), qint64(*rowsAffected)};
    return {};
}

ClusterFailure ClusterNode::querySql(const QString& sql, const StoredRow& params, QStringList& columns,
                                     const RowHandler& onRow, qint64& rowsHanded)
{
    rowsHanded = 0;
    WireWriter writer;
    writer.putUint64(0);
    writer.putText(sql.toUtf8());
    writer.putParameters(params);
    ClusterFailure outcome = send(writer.message(WireProtocol::RequestQuerySql));
    if (!outcome.ok()) {
        close();  // a request cut short leaves the connection out of step
        return outcome;
    }
    StoredRow values;
    while (outcome.ok()) {
        Reply reply;
        outcome = receive(reply, m_timeouts.requestMs);
        if (!outcome.ok())
            break;
        if (reply.type == WireProtocol::ResponseFailure)
            return failureReply(reply);
        if (reply.type != WireProtocol::ResponseRows)
            return protocolFault(QStringLiteral("rows"));
        // Every part of the rows repeats the column names.
        WireReader reader(reply.body);
        const auto names = reader.columnNames();
        if (!names || (rowsHanded > 0 && *names != columns))
            return protocolFault(QStringLiteral("rows"));
        columns = *names;
        for (;;) {
            const WireReader::RowStatus status = reader.row(int(columns.size()), values);
            if (status == WireReader::RowStatus::Bad)
                return protocolFault(QStringLiteral("rows"));
            if (status == WireReader::RowStatus::Done)
                return {};
            if (status == WireReader::RowStatus::Part)
                break;
            ++rowsHanded;
            if (!onRow(values)) {
                endQuery();
                return {};
            }
        }
    }
    if (outcome.kind == ClusterFailure::Kind::Stopped && m_socket.isOpen())
        endQuery();
    return outcome;
}

ClusterFailure ClusterNode::send(const QByteArray& request)
{
    if (!m_socket.isOpen())
        return failure(ClusterFailure::Kind::ConnectionLost,
                       Localizer::text("ClusterConnectionLost").arg(m_address, m_socket.lastError()));
    return socketFailure(m_socket.send(request, QDeadlineTimer(m_timeouts.requestMs)));
}

ClusterFailure ClusterNode::receive(Reply& reply, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QByteArray header;
    WireSocket::Status status = m_socket.receive(WireProtocol::kWordBytes, header, deadline);
    if (status != WireSocket::Status::Ok) {
        // Stopped inside a message, the connection can no longer tell where the next begins.
        if (status == WireSocket::Status::Stopped && !header.isEmpty())
            close();
        return socketFailure(status);
    }
    const qint64 bodyBytes = qint64(qFromLittleEndian<quint32>(header.constData())) * WireProtocol::kWordBytes;
    if (bodyBytes > WireProtocol::kMaxBodyBytes)
        return protocolFault(QStringLiteral("size"));
    reply.type = quint8(header[4]);
    status = m_socket.receive(bodyBytes, reply.body, deadline);
    if (status == WireSocket::Status::Stopped)
        close();
    return socketFailure(status);
}

ClusterFailure ClusterNode::call(const QByteArray& request, quint8 expected, Reply& reply)
{
    ClusterFailure outcome = send(request);
    if (outcome.ok())
        outcome = receive(reply, m_timeouts.requestMs);
    if (!outcome.ok()) {
        close();  // a reply still to come would answer the next request
        return outcome;
    }
    if (reply.type == WireProtocol::ResponseFailure)
        return failureReply(reply);
    if (reply.type != expected)
        return protocolFault(QStringLiteral("type %1").arg(reply.type));
    return {};
}

ClusterFailure ClusterNode::failureReply(const Reply& reply)
{
    WireReader reader(reply.body);
    const auto reported = reader.failure();
    if (!reported)
        return protocolFault(QStringLiteral("failure"));
    const quint64 code = reported->code;
    if (code == WireProtocol::kNotLeader || code == WireProtocol::kNotLeaderLegacy)
        return failure(ClusterFailure::Kind::NotLeader, Localizer::text("ClusterNotLeader").arg(m_address), code);
    if (code == WireProtocol::kLeadershipLost || code == WireProtocol::kLeadershipLostLegacy)
        return failure(ClusterFailure::Kind::NotLeader, Localizer::text("ClusterLeadershipLost").arg(m_address), code);
    const QString message = reported->message.isEmpty() ? Localizer::text("ClusterFailedWithCode").arg(code)
                                                        : reported->message;
    return failure(ClusterFailure::Kind::Sql, message, code);
}

ClusterFailure ClusterNode::socketFailure(WireSocket::Status status)
{
    switch (status) {
    case WireSocket::Status::Ok:
        return {};
    case WireSocket::Status::Stopped:
        return failure(ClusterFailure::Kind::Stopped, Localizer::text("ClusterStopped"));
    case WireSocket::Status::TimedOut:
        m_socket.close();
        return failure(ClusterFailure::Kind::TimedOut,
                       Localizer::text("ClusterTimedOut").arg(m_address).arg(m_timeouts.requestMs / 1000.0));
    case WireSocket::Status::Closed:
    case WireSocket::Status::Failed:
        break;
    }
    const QString reason = m_socket.lastError();
    m_socket.close();
    return failure(ClusterFailure::Kind::ConnectionLost, Localizer::text("ClusterConnectionLost").arg(m_address, reason));
}

ClusterFailure ClusterNode::protocolFault(const QString& what)
{
    m_socket.close();
    return failure(ClusterFailure::Kind::Protocol, Localizer::text("ClusterProtocolFault").arg(m_address, what));
}

void ClusterNode::endQuery()
{
    m_socket.clearStop();
    if (!send(oneWordRequest(WireProtocol::RequestInterrupt, 0)).ok())
        return;
    const QDeadlineTimer deadline(kInterruptMs);
    for (;;) {
        Reply reply;
        if (!receive(reply, int(qMax<qint64>(deadline.remainingTime(), 0))).ok())
            break;
        if (reply.type == WireProtocol::ResponseEmpty)
            return;
    }
    m_socket.close();
}
