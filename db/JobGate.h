#pragma once

#include <QElapsedTimer>
#include <QMutex>
#include <QtGlobal>

#include <atomic>
#include <functional>

class SqliteConnection;

// Decides which of the worker's jobs may run, and reaches the one that runs with a stop.
// A job is a read's first page, a page or a step of its count (the reads, which a newer
// read ends); statements (the console's, a change, the file's names); or a copy, an export
// or a value read of the read shown (requests that only a stop ends). A job begins and ends
// on the worker's thread; the thread-safe calls (marked so) may come from any thread.
//
// The gate also owns the connection's waits: SQLite asks it whether to stop (its progress
// handler) and whether to wait longer for a file another connection holds (its busy handler).
class JobGate final
{
public:
    enum class Kind { FirstPage, Page, Count, Statements, Copy, Export, Value };
    enum class Start { Run, Superseded, Stopped };

    // How many virtual machine steps SQLite takes between two looks at whether to stop.
    static constexpr int kProgressSteps = 1000;
    // How often a request waiting for a file another connection holds looks again.
    static constexpr int kBusyPauseMs = 10;

    explicit JobGate(SqliteConnection& connection);
    Q_DISABLE_COPY_MOVE(JobGate)

    // Thread-safe. A read with this ticket is coming: older reads stop, whatever they run.
    void supersedeReads(quint64 ticket);
    // Thread-safe. Stops what runs now, and every job requested so far that has not started
    // yet: reads up to `ticket`, statements up to `execution`, copies, exports and value
    // reads up to `request`.
    void stop(quint64 ticket, quint64 execution, quint64 request);
    // Thread-safe. Stops whatever runs and every job still to come.
    void shutDown();
    // Thread-safe. How long a request waits in all for a file another connection holds.
    void setBusyTimeout(int milliseconds);
    // The newest read announced so far.
    quint64 latestTicket() const;

    // Thread-safe. Called, besides the connection's interrupt, whenever the job that runs is
    // stopped: a database reached otherwise (RemoteSession) stops its request there. Empty:
    // none. Cleared before what it reaches goes away.
    void setInterruptHook(std::function<void()> hook);
    // Has SQLite ask this gate whether to stop and whether to wait, on the connection just opened.
    void watchConnection();
    // Marks a job as running, so that interrupts reach it and no other; a read that a newer
    // one replaced, or a job stopped before it began, does not start. The checks and the
    // marking are one step under the lock, so a Stop cannot slip in between. `id` is a read's
    // ticket, statements' id, or a copy's, an export's or a value read's request id.
    Start begin(Kind kind, quint64 id);
    // Ends the job begun; true when it was interrupted.
    bool end();
    bool isInterrupted();
    // False: the requests that follow give up at once on a file another connection holds.
    void setWaitsForLocks(bool waits);
    // What runs next is a request of its own, with a wait of its own.
    void startNewRequest();

private:
    struct RunningJob
    {
        bool active = false;
        Kind kind = Kind::FirstPage;
        quint64 id = 0;
        bool interrupted = false;
    };

    static bool isRead(Kind kind);
    // Marks the running job stopped and interrupts it; with the lock held.
    void interruptJob();
    // A new request has its own busy wait; the parts of one request share theirs.
    void startBusyWait(Kind kind, quint64 id);
    static int stopRequested(void* gate);
    static int waitWhileBusy(void* gate, int attempts);

    SqliteConnection& m_connection;
    std::atomic<int> m_busyTimeoutMs;
    QElapsedTimer m_busyWaited;  // since the request began waiting; invalid: it has not
    bool m_waitsForLocks = true;
    Kind m_lastJobKind = Kind::FirstPage;
    quint64 m_lastJobId = 0;

    // Written under m_mutex; read without it where a late value only costs a wasted step.
    std::atomic<quint64> m_latestTicket{0};
    std::atomic<quint64> m_stoppedTicket{0};
    std::atomic<quint64> m_stoppedExecution{0};
    std::atomic<quint64> m_stoppedRequest{0};
    std::atomic<bool> m_shuttingDown{false};
    std::atomic<bool> m_jobInterrupted{false};  // m_job.interrupted, for SQLite's progress handler
    QMutex m_mutex;
    RunningJob m_job;
    std::function<void()> m_interruptHook;  // under m_mutex
};
