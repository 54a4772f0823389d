#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

// A stand-in for a dqlite node on a loopback port, on a thread of its own: it takes the
// handshake of each connection, reads each request and answers what the test's script
// gives for its type: bytes to send, nothing (no answer at all), or nullopt to close the
// connection.
class FakeDqliteServer final
{
public:
    using Script = std::function<std::optional<QByteArray>(quint8 requestType)>;

    explicit FakeDqliteServer(Script script);
    ~FakeDqliteServer();
    FakeDqliteServer(const FakeDqliteServer&) = delete;
    FakeDqliteServer& operator=(const FakeDqliteServer&) = delete;

    QString address() const;
    // Closes each connection once it has sent an answer to SQL (a query or a change).
    void closeAfterSqlAnswers() { m_closeAfterSql = true; }

    // Framed replies, and the well-formed ones a client needs before it sends SQL: the
    // leader (this server), welcome, the database and the members (this server alone).
    static QByteArray message(quint8 type, const QByteArray& body);
    std::optional<QByteArray> handshakeReply(quint8 requestType) const;

private:
    void serve();
    void serveConnection(int fd);
    bool readExactly(int fd, char* into, qint64 count);

    Script m_script;
    int m_listener = -1;
    int m_wake = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping = false;
    std::atomic<bool> m_closeAfterSql = false;
    std::thread m_thread;
};
