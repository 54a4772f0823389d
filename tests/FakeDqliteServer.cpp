#include "FakeDqliteServer.h"

#include "cluster/WireProtocol.h"
#include "cluster/WireWriter.h"

#include <QtEndian>

#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

FakeDqliteServer::FakeDqliteServer(Script script)
    : m_script(std::move(script))
    , m_listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    , m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::listen(m_listener, 8);
    ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
    m_port = ntohs(address.sin_port);
    m_thread = std::thread(&FakeDqliteServer::serve, this);
}

FakeDqliteServer::~FakeDqliteServer()
{
    m_stopping = true;
    const quint64 one = 1;
    [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
    m_thread.join();
    ::close(m_listener);
    ::close(m_wake);
}

QString FakeDqliteServer::address() const
{
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QByteArray FakeDqliteServer::message(quint8 type, const QByteArray& body)
{
    QByteArray header(WireProtocol::kWordBytes, '\0');
    qToLittleEndian(quint32(body.size() / WireProtocol::kWordBytes), header.data());
    header[4] = char(type);
    return header + body;
}

std::optional<QByteArray> FakeDqliteServer::handshakeReply(quint8 requestType) const
{
    WireWriter body;
    switch (requestType) {
    case WireProtocol::RequestLeader:
        body.putUint64(1);
        body.putText(address().toUtf8());
        return body.message(WireProtocol::ResponseNode);
    case WireProtocol::RequestClient:
        body.putUint64(15000);
        return body.message(WireProtocol::ResponseWelcome);
    case WireProtocol::RequestOpen:
        body.putUint64(0);
        return body.message(WireProtocol::ResponseDb);
    case WireProtocol::RequestCluster:
        body.putUint64(1);
        body.putUint64(1);
        body.putText(address().toUtf8());
        body.putUint64(0);
        return body.message(WireProtocol::ResponseNodes);
    default:
        return std::nullopt;
    }
}

void FakeDqliteServer::serve()
{
    while (!m_stopping) {
        pollfd watched[2] = {{m_listener, POLLIN, 0}, {m_wake, POLLIN, 0}};
        if (::poll(watched, 2, -1) <= 0 || m_stopping)
            continue;
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            serveConnection(fd);
            ::close(fd);
        }
    }
}

void FakeDqliteServer::serveConnection(int fd)
{
    char handshake[8];
    if (!readExactly(fd, handshake, sizeof handshake))
        return;
    for (;;) {
        char header[8];
        if (!readExactly(fd, header, sizeof header))
            return;
        QByteArray body(qsizetype(qFromLittleEndian<quint32>(header)) * WireProtocol::kWordBytes, '\0');
        if (!readExactly(fd, body.data(), body.size()))
            return;
        const std::optional<QByteArray> answer = m_script(quint8(header[4]));
        if (!answer)
            return;
        if (!answer->isEmpty()
            && ::send(fd, answer->constData(), size_t(answer->size()), MSG_NOSIGNAL) != answer->size())
            return;
        const quint8 type = quint8(header[4]);
        if (m_closeAfterSql && (type == WireProtocol::RequestQuerySql || type == WireProtocol::RequestExecSql))
            return;
    }
}

bool FakeDqliteServer::readExactly(int fd, char* into, qint64 count)
{
    qint64 done = 0;
    while (done < count) {
        pollfd watched[2] = {{fd, POLLIN, 0}, {m_wake, POLLIN, 0}};
        if (::poll(watched, 2, -1) <= 0 || m_stopping)
            return false;
        const ssize_t got = ::recv(fd, into + done, size_t(count - done), 0);
        if (got <= 0)
            return false;
        done += got;
    }
    return true;
}
