#include "cluster/WireSocket.h"

#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// How much of a long reply is read before the buffer grows again.
constexpr qint64 kReadChunk = 1 << 20;

int remainingMs(const QDeadlineTimer& deadline)
{
    if (deadline.isForever())
        return -1;
    return int(std::clamp<qint64>(deadline.remainingTime(), 0, qint64(1) << 30));
}

// A host name looked up on a thread of its own: the system's lookup has no deadline and
// cannot be stopped (a resolver that does not answer holds it for tens of seconds). The
// waiter gives up at its deadline or stop; the lookup then ends unseen and frees its result.
struct Lookup
{
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    bool abandoned = false;
    int result = EAI_AGAIN;
    addrinfo* found = nullptr;
};

// getaddrinfo's result and list; `stopped` is asked now and then while the lookup runs.
int lookUp(const QByteArray& host, const QByteArray& port, QDeadlineTimer deadline,
           const std::atomic<bool>& stopped, addrinfo*& found, bool& timedOut)
{
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    found = nullptr;
    timedOut = false;
    // An address written as numbers needs no lookup.
    hints.ai_flags = AI_NUMERICHOST;
    if (::getaddrinfo(host.constData(), port.constData(), &hints, &found) == 0)
        return 0;
    hints.ai_flags = 0;
    auto lookup = std::make_shared<Lookup>();
    std::thread([lookup, host, port, hints] {
        addrinfo* result = nullptr;
        const int code = ::getaddrinfo(host.constData(), port.constData(), &hints, &result);
        std::lock_guard lock(lookup->mutex);
        if (lookup->abandoned) {
            if (code == 0)
                ::freeaddrinfo(result);
            return;
        }
        lookup->result = code;
        lookup->found = result;
        lookup->finished = true;
        lookup->done.notify_all();
    }).detach();
    std::unique_lock lock(lookup->mutex);
    constexpr auto kLookAgain = std::chrono::milliseconds(20);
    // Slices on the system clock: that wait is the one thread checkers follow (the steady
    // clock's is not known to some), and a slice's length matters little.
    while (!lookup->finished && !stopped.load() && !deadline.hasExpired())
        lookup->done.wait_until(lock, std::chrono::system_clock::now() + kLookAgain);
    if (!lookup->finished) {
        lookup->abandoned = true;
        timedOut = !stopped.load();
        return EAI_AGAIN;
    }
    found = lookup->found;
    return lookup->result;
}
}  // namespace

WireSocket::WireSocket()
    : m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

WireSocket::~WireSocket()
{
    close();
    if (m_wake >= 0)
        ::close(m_wake);
}

bool WireSocket::splitAddress(const QString& address, QString& host, quint16& port)
{
    const qsizetype colon = address.lastIndexOf(u':');
    if (colon <= 0)
        return false;
    host = address.left(colon);
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    bool ok = false;
    const uint number = address.mid(colon + 1).toUInt(&ok);
    if (!ok || number == 0 || number > 65535 || host.isEmpty() || host.contains(u' '))
        return false;
    port = quint16(number);
    return true;
}

WireSocket::Status WireSocket::connectTo(const QString& address, QDeadlineTimer deadline)
{
    close();
    QString host;
    quint16 port = 0;
    if (!splitAddress(address, host, port)) {
        m_error = QStringLiteral("not a host:port address");
        return Status::Failed;
    }
    addrinfo* found = nullptr;
    bool timedOut = false;
    const int resolved = lookUp(host.toUtf8(), QByteArray::number(port), deadline, m_stopped, found, timedOut);
    if (m_stopped.load()) {
        if (found)
            ::freeaddrinfo(found);
        return Status::Stopped;
    }
    if (timedOut) {
        m_error = QStringLiteral("the host name %1 was not found in time").arg(host);
        return Status::TimedOut;
    }
    if (resolved != 0) {
        m_error = QString::fromUtf8(::gai_strerror(resolved));
        return Status::Failed;
    }
    Status status = Status::Failed;
    for (addrinfo* candidate = found; candidate && status != Status::Ok; candidate = candidate->ai_next) {
        m_fd = ::socket(candidate->ai_family, candidate->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                        candidate->ai_protocol);
        if (m_fd < 0) {
            status = failed(QStringLiteral("socket"), errno);
            continue;
        }
        if (::connect(m_fd, candidate->ai_addr, candidate->ai_addrlen) == 0) {
            status = Status::Ok;
            break;
        }
        if (errno != EINPROGRESS) {
            status = failed(QString(), errno);
            close();
            continue;
        }
        status = waitFor(POLLOUT, deadline);
        if (status == Status::Ok) {
            int error = 0;
            socklen_t size = sizeof error;
            ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &size);
            if (error != 0)
                status = failed(QString(), error);
        }
        if (status != Status::Ok) {
            close();
            if (status == Status::Stopped || status == Status::TimedOut)
                break;
        }
    }
    ::freeaddrinfo(found);
    if (status == Status::Ok) {
        const int on = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    return status;
}

WireSocket::Status WireSocket::send(const QByteArray& bytes, QDeadlineTimer deadline)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        if (m_fd < 0)
            return Status::Closed;
        if (m_stopped.load())
            return Status::Stopped;
        const ssize_t written = ::send(m_fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (written > 0) {
            sent += written;
            continue;
        }
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return errno == EPIPE || errno == ECONNRESET ? (failed(QString(), errno), Status::Closed)
                                                          : failed(QString(), errno);
        const Status ready = waitFor(POLLOUT, deadline);
        if (ready != Status::Ok)
            return ready;
    }
    return Status::Ok;
}

WireSocket::Status WireSocket::receive(qint64 count, QByteArray& into, QDeadlineTimer deadline)
{
    into.clear();
    while (into.size() < count) {
        if (m_fd < 0)
            return Status::Closed;
        // Asked here too: a server that sends faster than the rows are taken leaves data
        // waiting at every read, and the wait below, which also asks, never comes.
        if (m_stopped.load())
            return Status::Stopped;
        const qint64 want = qMin(count - into.size(), kReadChunk);
        const qsizetype before = into.size();
        into.resize(before + want);
        const ssize_t got = ::recv(m_fd, into.data() + before, size_t(want), 0);
        into.resize(before + qMax<qsizetype>(got, 0));
        if (got > 0)
            continue;
        if (got == 0) {
            m_error = QStringLiteral("the server closed the connection");
            return Status::Closed;
        }
        if (errno == ECONNRESET) {
            failed(QString(), errno);
            return Status::Closed;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return failed(QString(), errno);
        const Status ready = waitFor(POLLIN, deadline);
        if (ready != Status::Ok)
            return ready;
    }
    return Status::Ok;
}

void WireSocket::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void WireSocket::stop()
{
    m_stopped.store(true);
    const quint64 one = 1;
    if (m_wake >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
    }
}

void WireSocket::clearStop()
{
    m_stopped.store(false);
    drainWake();
}

void WireSocket::drainWake()
{
    quint64 count = 0;
    if (m_wake >= 0) {
        [[maybe_unused]] const ssize_t read = ::read(m_wake, &count, sizeof count);
    }
}

bool WireSocket::peerClosed()
{
    if (m_fd < 0)
        return true;
    pollfd watched {m_fd, POLLIN, 0};
    if (::poll(&watched, 1, 0) <= 0)
        return false;
    char byte = 0;
    const ssize_t got = ::recv(m_fd, &byte, 1, MSG_PEEK);
    // Bytes waiting while no request is under way are not the protocol's either.
    return got != -1 || (errno != EAGAIN && errno != EWOULDBLOCK);
}

WireSocket::Status WireSocket::pause(int ms)
{
    pollfd watched {m_wake, POLLIN, 0};
    if (!m_stopped.load() && m_wake >= 0)
        ::poll(&watched, 1, ms);
    return m_stopped.load() ? Status::Stopped : Status::Ok;
}

WireSocket::Status WireSocket::waitFor(short events, QDeadlineTimer deadline)
{
    for (;;) {
        if (m_stopped.load())
            return Status::Stopped;
        pollfd watched[2] = {{m_fd, events, 0}, {m_wake, POLLIN, 0}};
        const int ready = ::poll(watched, m_wake >= 0 ? 2 : 1, remainingMs(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return failed(QStringLiteral("poll"), errno);
        if (m_stopped.load())
            return Status::Stopped;
        if (ready == 0) {
            m_error = QStringLiteral("no answer in time");
            return Status::TimedOut;
        }
        if (watched[0].revents != 0)
            return Status::Ok;  // ready, or an error that the next call reports
        drainWake();  // a wake left over from a stop that was cleared since
    }
}

WireSocket::Status WireSocket::failed(const QString& what, int error)
{
    const QString reason = QString::fromLocal8Bit(std::strerror(error));
    m_error = what.isEmpty() ? reason : what + QStringLiteral(": ") + reason;
    return Status::Failed;
}
