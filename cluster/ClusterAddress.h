#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Where a cluster's database is: host:port of any of its nodes and the database's name,
// as typed in the dialog's fields or given as dqlite://host:port[,host:port...]/name.
struct ClusterAddress
{
    QStringList servers;
    QString database;

    // Nothing when a server is not host:port (a port 1-65535) or no server or name is given;
    // then `problem` says which.
    static std::optional<ClusterAddress> fromFields(const QString& servers, const QString& database,
                                                    QString* problem = nullptr);
    static std::optional<ClusterAddress> fromUrl(const QString& url, QString* problem = nullptr);
    static bool isUrl(const QString& text);

    // As the navigation list names it: "name @ host:port" (the first node named).
    QString displayName() const;
    QString url() const;
};
