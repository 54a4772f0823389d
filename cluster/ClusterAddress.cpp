#include "cluster/ClusterAddress.h"

#include "cluster/WireSocket.h"
#include "util/Localizer.h"

namespace {
const QString kScheme = QStringLiteral("dqlite://");
}

std::optional<ClusterAddress> ClusterAddress::fromFields(const QString& servers, const QString& database,
                                                         QString* problem)
{
    const auto refuse = [problem](const QString& why) -> std::optional<ClusterAddress> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    ClusterAddress address;
    address.database = database.trimmed();
    for (const QString& piece : servers.split(u',', Qt::SkipEmptyParts)) {
        const QString server = piece.trimmed();
        QString host;
        quint16 port = 0;
        if (server.isEmpty())
            continue;
        if (!WireSocket::splitAddress(server, host, port))
            return refuse(Localizer::text("ClusterServerInvalid").arg(server));
        if (!address.servers.contains(server))
            address.servers.append(server);
    }
    if (address.servers.isEmpty())
        return refuse(Localizer::text("ClusterNoServer"));
    if (address.database.isEmpty() || address.database.contains(u'\0'))
        return refuse(Localizer::text("ClusterNoDatabase"));
    return address;
}

bool ClusterAddress::isUrl(const QString& text)
{
    return text.startsWith(kScheme, Qt::CaseInsensitive);
}

std::optional<ClusterAddress> ClusterAddress::fromUrl(const QString& url, QString* problem)
{
    const QString rest = isUrl(url) ? url.mid(kScheme.size()) : QString();
    // The servers end at the first slash; an IPv6 host in brackets holds none.
    const qsizetype slash = rest.indexOf(u'/');
    if (slash < 0) {
        if (problem)
            *problem = Localizer::text("ClusterAddressInvalid").arg(url);
        return std::nullopt;
    }
    return fromFields(rest.left(slash), rest.mid(slash + 1), problem);
}

QString ClusterAddress::displayName() const
{
    return QStringLiteral("%1 @ %2").arg(database, servers.value(0));
}

QString ClusterAddress::url() const
{
    return kScheme + servers.join(u',') + u'/' + database;
}
