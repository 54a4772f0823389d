#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <atomic>

// A TCP connection to one dqlite server, used by one thread at a time with blocking calls
// that each end by a deadline. stop() may be called from any thread: it wakes the call under
// way at once, which then reports Stopped, and keeps every later call stopped until
// clearStop().
class WireSocket final
{
public:
    enum class Status { Ok, Stopped, TimedOut, Closed, Failed };

    WireSocket();
    ~WireSocket();
    Q_DISABLE_COPY_MOVE(WireSocket)

    // `address` is host:port (an IPv6 host in brackets).
    Status connectTo(const QString& address, QDeadlineTimer deadline);
    Status send(const QByteArray& bytes, QDeadlineTimer deadline);
    // Reads exactly `count` bytes, growing the buffer as they come rather than at once.
    Status receive(qint64 count, QByteArray& into, QDeadlineTimer deadline);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    // What went wrong last, in the system's words.
    QString lastError() const { return m_error; }

    // True when the server closed the connection (or sent something unasked) while idle.
    bool peerClosed();
    // Waits `ms` milliseconds, or less when the stop is asked for.
    Status pause(int ms);

    void stop();
    void clearStop();
    bool stopRequested() const { return m_stopped.load(); }

    static bool splitAddress(const QString& address, QString& host, quint16& port);

private:
    // Waits until the socket is ready for `events` (poll's) or the stop is asked for.
    Status waitFor(short events, QDeadlineTimer deadline);
    Status failed(const QString& what, int error);
    void drainWake();

    int m_fd = -1;
    int m_wake = -1;  // an eventfd that stop() writes to
    std::atomic<bool> m_stopped = false;
    QString m_error;
};
