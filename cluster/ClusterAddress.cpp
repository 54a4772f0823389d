#include "cluster/ClusterAddress.h"

#include "cluster/WireSocket.h"

namespace {
const QString kScheme = QStringLiteral("dqlite://");
}

std::optional<ClusterAddress> ClusterAddress::fromFields(const QString& servers, const QString& database)
{
    ClusterAddress address;
    address.database = database.trimmed();
    for (const QString& piece : servers.split(u',', Qt::SkipEmptyParts)) {
        const QString server = piece.trimmed();
        QString host;
        quint16 port = 0;
        if (server.isEmpty())
            continue;
        if (!WireSocket::splitAddress(server, host, port))
            return std::nullopt;
        if (!address.servers.contains(server))
            address.servers.append(server);
    }
    if (address.servers.isEmpty() || address.database.isEmpty() || address.database.contains(u'\0'))
        return std::nullopt;
    return address;
}

bool ClusterAddress::isUrl(const QString& text)
{
    return text.startsWith(kScheme, Qt::CaseInsensitive);
}

std::optional<ClusterAddress> ClusterAddress::fromUrl(const QString& url)
{
    if (!isUrl(url))
        return std::nullopt;
    const QString rest = url.mid(kScheme.size());
    // The servers end at the first slash; an IPv6 host in brackets holds none.
    const qsizetype slash = rest.indexOf(u'/');
    if (slash < 0)
        return std::nullopt;
    return fromFields(rest.left(slash), rest.mid(slash + 1));
}

QString ClusterAddress::displayName() const
{
    return QStringLiteral("%1 @ %2").arg(database, servers.value(0));
}

QString ClusterAddress::url() const
{
    return kScheme + servers.join(u',') + u'/' + database;
}
