#include "DqliteCluster.h"

#include "cluster/ClusterNode.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <csignal>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr int kStartMs = 60000;
constexpr int kProbeGapMs = 100;

// Ports the system hands out as free, all held until every one is chosen.
QList<quint16> freePorts(int count)
{
    QList<int> sockets;
    QList<quint16> ports;
    for (int i = 0; i < count; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
        ports.append(ntohs(address.sin_port));
        sockets.append(fd);
    }
    for (const int fd : sockets)
        ::close(fd);
    return ports;
}

void killGroup(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    ::kill(-pid_t(process.processId()), SIGKILL);
    process.waitForFinished(10000);
}
}  // namespace

DqliteCluster::DqliteCluster() = default;

DqliteCluster::~DqliteCluster()
{
    for (const auto& process : m_processes)
        killGroup(*process);
}

QString DqliteCluster::unavailableReason()
{
    for (const char* program : {"dqlite-demo", "dqlite"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            return QStringLiteral("%1 is not installed (Debian's go-dqlite package; scripts/install-deps.sh "
                                  "installs it): the tests against a real cluster are skipped")
                .arg(QString::fromLatin1(program));
    return {};
}

bool DqliteCluster::start(QString& whyNot)
{
    whyNot = unavailableReason();
    if (!whyNot.isEmpty())
        return false;
    const QList<quint16> ports = freePorts(2 * kNodes);
    for (int node = 0; node < kNodes; ++node) {
        m_addresses.append(QStringLiteral("127.0.0.1:%1").arg(ports[2 * node]));
        m_apiPorts.append(ports[2 * node + 1]);
    }
    // The first node makes the cluster; the others join it once it answers.
    if (!startNode(0, whyNot) || !waitForVoters(1, whyNot))
        return false;
    for (int node = 1; node < kNodes; ++node)
        if (!startNode(node, whyNot))
            return false;
    return waitForVoters(kNodes, whyNot);
}

QStringList DqliteCluster::addresses() const
{
    return m_addresses;
}

void DqliteCluster::kill(int node)
{
    if (node >= 0 && node < m_processes.size())
        killGroup(*m_processes[node]);
}

QString DqliteCluster::shell(const QString& database, const QString& input) const
{
    QProcess process;
    process.start(QStringLiteral("dqlite"), {QStringLiteral("-s"), m_addresses.join(u','), database});
    process.write(input.toUtf8());
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        killGroup(process);
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool DqliteCluster::startNode(int node, QString& whyNot)
{
    auto process = std::make_shared<QProcess>();
    process->setChildProcessModifier([] { ::setsid(); });
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    QStringList arguments{QStringLiteral("--api"), QStringLiteral("127.0.0.1:%1").arg(m_apiPorts[node]),
                          QStringLiteral("--db"), m_addresses[node],
                          QStringLiteral("--dir"), m_folder.filePath(QString::number(node))};
    if (node > 0)
        arguments << QStringLiteral("--join") << m_addresses[0];
    process->start(QStringLiteral("dqlite-demo"), arguments);
    m_processes.append(process);
    if (!process->waitForStarted(10000)) {
        whyNot = QStringLiteral("dqlite-demo did not start: %1").arg(process->errorString());
        return false;
    }
    return true;
}

bool DqliteCluster::waitForVoters(int count, QString& whyNot)
{
    const QDeadlineTimer deadline(kStartMs);
    ClusterNode probe({1000, 2000});
    while (!deadline.hasExpired()) {
        QString leader;
        QList<WireReader::Node> members;
        if (probe.connectTo(m_addresses[0]).ok() && probe.askLeader(leader).ok() && !leader.isEmpty()
            && probe.connectTo(leader).ok() && probe.members(members).ok()) {
            const auto voters = std::count_if(members.cbegin(), members.cend(),
                                              [](const WireReader::Node& node) { return node.role == 0; });
            if (voters >= count)
                return true;
        }
        probe.close();
        QThread::msleep(kProbeGapMs);
    }
    whyNot = QStringLiteral("the dqlite-demo nodes did not form a cluster of %1 within %2 s")
                 .arg(count).arg(kStartMs / 1000);
    return false;
}
