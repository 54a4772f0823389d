#pragma once

#include <QMutex>
#include <QString>

struct sqlite3;

// One SQLite connection, closed when its owner goes away. It belongs to one thread at a
// time; interrupt() is the one call another thread may make on it, to stop what runs.
class SqliteConnection final
{
public:
    // How long a request waits in all for a file that another connection holds.
    static constexpr int kBusyTimeoutMs = 5000;
    // What a request on a connection that is not open fails with.
    static QString notOpenMessage();

    SqliteConnection();
    ~SqliteConnection();
    Q_DISABLE_COPY_MOVE(SqliteConnection)

    // Opens the file (read and write where the file allows it, read-only when ReadOnlyOpen
    // says so), closing whatever was open.
    // A file that does not exist is not created. The connection offers the SQL function of
    // FoldedContains. Returns SQLite's result code; on failure
    // nothing stays open and errorMessage() says why.
    int open(const QString& path);
    void close();

    bool isOpen() const;
    sqlite3* handle() const;
    QString path() const;
    QString errorMessage() const;  // the connection's latest error text

    // Stops the statements running on the connection (they fail with SQLITE_INTERRUPT).
    // Safe from any thread; does nothing when no connection is open.
    void interrupt();

private:
    void setHandle(sqlite3* handle);

    sqlite3* m_handle = nullptr;
    QString m_path;
    QString m_openError;
    mutable QMutex m_handleMutex;  // guards m_handle against interrupt() from another thread
};
