#include "cluster/ClusterDatabase.h"

#include "util/Localizer.h"

namespace {
ClusterClient::Options optionsFor(const ClusterAddress& address, ClusterNode::Timeouts timeouts)
{
    ClusterClient::Options options;
    options.servers = address.servers;
    options.database = address.database;
    options.timeouts = timeouts;
    return options;
}
}  // namespace

ClusterDatabase::ClusterDatabase(const ClusterAddress& address, ClusterNode::Timeouts timeouts)
    : m_address(address)
    , m_client(optionsFor(address, timeouts))
{
}

QString ClusterDatabase::displayName() const
{
    return m_address.displayName();
}

RemoteDatabase::Outcome ClusterDatabase::connect()
{
    return outcomeOf(m_client.connect());
}

RemoteDatabase::Outcome ClusterDatabase::query(const QString& sql, const StoredRow& params, QStringList& columns,
                                               const RowHandler& onRow)
{
    return outcomeOf(m_client.query(sql, params, columns, onRow));
}

RemoteDatabase::Outcome ClusterDatabase::exec(const QString& sql, const StoredRow& params, qint64& rowsChanged)
{
    ClusterNode::ExecResult result;
    const Outcome outcome = outcomeOf(m_client.exec(sql, params, result));
    rowsChanged = outcome.ok() ? result.rowsAffected : 0;
    return outcome;
}

void ClusterDatabase::stop()
{
    m_client.stop();
}

bool ClusterDatabase::inTransaction() const
{
    return m_client.inTransaction();
}

QString ClusterDatabase::takeNotice()
{
    return m_client.takeNotice();
}

void ClusterDatabase::registerScheme()
{
    RemoteDatabase::registerScheme(QStringLiteral("dqlite"),
                                   [](const QString& text, QString& whyNot) -> std::unique_ptr<RemoteDatabase> {
                                       const auto address = ClusterAddress::fromUrl(text, &whyNot);
                                       if (!address)
                                           return nullptr;
                                       return std::make_unique<ClusterDatabase>(*address);
                                   });
}

RemoteDatabase::Outcome ClusterDatabase::outcomeOf(const ClusterFailure& failure)
{
    using Kind = RemoteDatabase::Outcome::Kind;
    switch (failure.kind) {
    case ClusterFailure::Kind::None:
        return {};
    case ClusterFailure::Kind::Stopped:
        return {Kind::Stopped, failure.message};
    case ClusterFailure::Kind::WriteUncertain:
        return {Kind::Uncertain, failure.message};
    default:
        return {Kind::Failed, failure.message};
    }
}

namespace {
// Registers the client while the program loads; it only stores a function.
const bool registered = (ClusterDatabase::registerScheme(), true);
}  // namespace

// Named in the library's link options, so that every program linking the library takes
// this file, and with it the registration above, from the archive.
extern "C" const int herondeskClusterDatabase = 1;
