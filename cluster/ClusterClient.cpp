#include "cluster/ClusterClient.h"

#include "cluster/WireProtocol.h"
#include "db/SqlText.h"
#include "util/Localizer.h"

#include <QDeadlineTimer>

namespace {
// Between rounds of asking every node for the leader.
constexpr int kRoundPauseMs = 250;
// Attempts of one request on successive leaders.
constexpr int kAttempts = 3;
}  // namespace

ClusterClient::ClusterClient(Options options)
    : m_options(std::move(options))
    , m_node(m_options.timeouts)
{
}

QStringList ClusterClient::knownServers() const
{
    QStringList all = m_options.servers;
    for (const QString& member : m_members)
        if (!all.contains(member))
            all.append(member);
    return all;
}

ClusterFailure ClusterClient::connect()
{
    m_node.clearStop();
    return findLeader();
}

ClusterFailure ClusterClient::findLeader()
{
    const QString before = m_leader;
    m_node.close();
    const QDeadlineTimer deadline(m_options.leaderSearchMs);
    ClusterFailure last;
    for (;;) {
        QStringList candidates = knownServers();
        if (!m_leader.isEmpty()) {
            candidates.removeAll(m_leader);
            candidates.prepend(m_leader);
        }
        for (const QString& candidate : candidates) {
            QString named;
            ClusterFailure outcome = tryNode(candidate, named);
            if (outcome.ok() && !m_node.isOpen() && !named.isEmpty() && named != candidate) {
                const QString leader = named;
                outcome = tryNode(leader, named);
            }
            if (outcome.ok() && m_node.isOpen()) {
                if (!before.isEmpty() && before != m_leader)
                    m_notice = Localizer::text("ClusterLeaderChanged").arg(m_leader);
                return {};
            }
            if (outcome.kind == ClusterFailure::Kind::Stopped)
                return outcome;
            if (!outcome.ok())
                last = outcome;
        }
        if (deadline.hasExpired() || !m_node.pause(kRoundPauseMs))
            break;
    }
    if (!m_node.pause(0))  // stopped
        return ClusterFailure{ClusterFailure::Kind::Stopped, 0, Localizer::text("ClusterStopped")};
    if (last.ok() || last.kind == ClusterFailure::Kind::NotLeader)
        return ClusterFailure{ClusterFailure::Kind::NoLeader, 0,
                              Localizer::text("ClusterNoLeader").arg(knownServers().join(QStringLiteral(", ")))};
    return last;
}

ClusterFailure ClusterClient::tryNode(const QString& address, QString& leaderNamed)
{
    leaderNamed.clear();
    ClusterFailure outcome = m_node.connectTo(address);
    if (outcome.ok())
        outcome = m_node.askLeader(leaderNamed);
    if (outcome.ok() && leaderNamed == address)
        return adopt(address);
    m_node.close();
    return outcome;
}

ClusterFailure ClusterClient::adopt(const QString& address)
{
    ClusterFailure outcome = m_node.registerClient();
    if (outcome.ok())
        outcome = m_node.open(m_options.database);
    if (!outcome.ok()) {
        m_node.close();
        return outcome;
    }
    m_leader = address;
    learnMembers();
    return {};
}

void ClusterClient::learnMembers()
{
    QList<WireReader::Node> nodes;
    if (!m_node.members(nodes).ok())
        return;  // the members only help to find a later leader
    m_members.clear();
    for (const WireReader::Node& node : nodes)
        if (!node.address.isEmpty())
            m_members.append(node.address);
}

ClusterFailure ClusterClient::ensureConnected()
{
    if (m_node.stillOpen())
        return {};
    const bool lost = m_transaction.isOpen();
    const ClusterFailure reconnection = findLeader();
    return lost ? transactionLost(reconnection) : reconnection;
}

ClusterFailure ClusterClient::transactionLost(const ClusterFailure& reconnection)
{
    m_transaction.reset();
    QString message = Localizer::text("ClusterTransactionLost");
    if (!reconnection.ok())
        message += u' ' + reconnection.message;
    return ClusterFailure{ClusterFailure::Kind::TransactionLost, 0, message};
}

bool ClusterClient::retriesRead(const ClusterFailure& failure)
{
    return failure.kind == ClusterFailure::Kind::ConnectionLost || failure.kind == ClusterFailure::Kind::NotLeader;
}

ClusterFailure ClusterClient::refusal(const QString& sql, const StoredRow& params, bool query)
{
    // The server runs the first statement of a query's text and drops the rest unsaid.
    if (query && SqlText::statements(sql).size() > 1)
        return ClusterFailure{ClusterFailure::Kind::Refused, 0, Localizer::text("ClusterOneQueryStatement")};
    // A text travels NUL-ended: one holding a NUL would arrive cut short, and be stored so.
    for (const StoredValue& value : params) {
        if (value.type == StoredValue::Type::Text && value.bytes.contains('\0'))
            return ClusterFailure{ClusterFailure::Kind::Refused, 0, Localizer::text("ClusterTextWithNul")};
    }
    // The parameters travel with a one-byte count.
    if (params.size() > WireProtocol::kMaxParameters)
        return ClusterFailure{ClusterFailure::Kind::Refused, 0,
                              Localizer::text("ClusterTooManyParameters").arg(WireProtocol::kMaxParameters)};
    return {};
}

ClusterFailure ClusterClient::query(const QString& sql, const StoredRow& params, QStringList& columns,
                                    const RowHandler& onRow)
{
    m_node.clearStop();
    ClusterFailure outcome = refusal(sql, params, true);
    if (!outcome.ok())
        return outcome;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        outcome = ensureConnected();
        if (!outcome.ok())
            return outcome;
        qint64 handed = 0;
        outcome = m_node.querySql(sql, params, columns, onRow, handed);
        // Rows already handed on cannot be taken back: the query is not run again then.
        if (outcome.ok() || handed > 0 || !retriesRead(outcome))
            return outcome;
        m_node.close();
    }
    return outcome;
}

ClusterFailure ClusterClient::exec(const QString& sql, const StoredRow& params, ClusterNode::ExecResult& result)
{
    m_node.clearStop();
    ClusterFailure outcome = refusal(sql, params, false);
    if (!outcome.ok())
        return outcome;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        outcome = ensureConnected();
        if (!outcome.ok())
            return outcome;  // nothing was sent
        outcome = m_node.execSql(sql, params, result);
        if (outcome.ok()) {
            m_transaction.note(sql);
            return outcome;
        }
        const bool notRun = outcome.kind == ClusterFailure::Kind::NotLeader
                            && outcome.code != WireProtocol::kLeadershipLost
                            && outcome.code != WireProtocol::kLeadershipLostLegacy;
        if (notRun) {
            m_node.close();
            if (m_transaction.isOpen())
                return transactionLost({});
            continue;
        }
        if (outcome.kind == ClusterFailure::Kind::Sql)
            return outcome;
        // Within a transaction that this statement does not end, nothing is committed yet:
        // the transaction ends with the connection.
        if (m_transaction.isOpen() && !TransactionTracker::ends(sql)) {
            m_node.close();
            return transactionLost({});
        }
        // Sent, and no answer says what became of it. A COMMIT whose answer is lost is not
        // said to be lost with its transaction as well.
        if (TransactionTracker::ends(sql))
            m_transaction.reset();
        m_node.close();
        return ClusterFailure{ClusterFailure::Kind::WriteUncertain, outcome.code,
                              Localizer::text("ClusterWriteUncertain").arg(outcome.message)};
    }
    return outcome;
}

QString ClusterClient::takeNotice()
{
    return std::exchange(m_notice, QString());
}
