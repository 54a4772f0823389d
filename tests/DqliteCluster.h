#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class QProcess;

// Three dqlite-demo nodes on loopback ports of their own, with their data in a temporary
// folder, for tests of the cluster client against the real engine. Each node runs in a
// process group of its own, which is killed when the node is killed or the cluster goes.
class DqliteCluster final
{
public:
    static constexpr int kNodes = 3;

    DqliteCluster();
    ~DqliteCluster();
    DqliteCluster(const DqliteCluster&) = delete;
    DqliteCluster& operator=(const DqliteCluster&) = delete;

    // Why the cluster cannot run here (its programs are not installed), or empty.
    static QString unavailableReason();
    // Starts the nodes and waits until all three are voters of one cluster; false with the
    // reason when they do not come up.
    bool start(QString& whyNot);

    QStringList addresses() const;
    // The node's address, and the node at an address (-1: none).
    QString address(int node) const { return m_addresses.value(node); }
    int nodeAt(const QString& address) const { return int(m_addresses.indexOf(address)); }
    void kill(int node);

    // Runs the dqlite shell on `database` with `input` (one statement a line) and gives what
    // it printed.
    QString shell(const QString& database, const QString& input) const;

private:
    bool startNode(int node, QString& whyNot);
    bool waitForVoters(int count, QString& whyNot);

    QTemporaryDir m_folder;
    QStringList m_addresses;
    QList<quint16> m_apiPorts;
    QList<std::shared_ptr<QProcess>> m_processes;
};
