#include "db/JobGate.h"

#include "db/SqliteConnection.h"

#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <limits>

#include <sqlite3.h>

JobGate::JobGate(SqliteConnection& connection)
    : m_connection(connection), m_busyTimeoutMs(SqliteConnection::kBusyTimeoutMs)
{
}

void JobGate::supersedeReads(quint64 ticket)
{
    const QMutexLocker locker(&m_mutex);
    m_latestTicket.store(ticket);
    if (m_job.active && isRead(m_job.kind) && m_job.id < ticket)
        interruptJob();
}

void JobGate::stop(quint64 ticket, quint64 execution, quint64 request)
{
    const QMutexLocker locker(&m_mutex);
    m_stoppedTicket.store(std::max(m_stoppedTicket.load(), ticket));
    m_stoppedExecution.store(std::max(m_stoppedExecution.load(), execution));
    m_stoppedRequest.store(std::max(m_stoppedRequest.load(), request));
    if (m_job.active)
        interruptJob();
}

void JobGate::shutDown()
{
    m_shuttingDown.store(true);
    constexpr quint64 kEverything = std::numeric_limits<quint64>::max();
    stop(kEverything, kEverything, kEverything);
}

void JobGate::setBusyTimeout(int milliseconds)
{
    m_busyTimeoutMs.store(std::max(0, milliseconds));
}

quint64 JobGate::latestTicket() const
{
    return m_latestTicket.load();
}

void JobGate::watchConnection()
{
    sqlite3_progress_handler(m_connection.handle(), kProgressSteps, &JobGate::stopRequested, this);
    sqlite3_busy_handler(m_connection.handle(), &JobGate::waitWhileBusy, this);
}

bool JobGate::isRead(Kind kind)
{
    return kind == Kind::FirstPage || kind == Kind::Page || kind == Kind::Count;
}

void JobGate::interruptJob()
{
    m_job.interrupted = true;
    m_jobInterrupted.store(true);
    m_connection.interrupt();
    if (m_interruptHook)
        m_interruptHook();
}

void JobGate::setInterruptHook(std::function<void()> hook)
{
    const QMutexLocker locker(&m_mutex);
    m_interruptHook = std::move(hook);
}

int JobGate::stopRequested(void* gate)
{
    // sqlite3_interrupt is lost when it comes while no statement runs (between preparing a
    // statement and its first step, say); this is asked all along while one does.
    return static_cast<JobGate*>(gate)->m_jobInterrupted.load() ? 1 : 0;
}

int JobGate::waitWhileBusy(void* gate, int)
{
    // Another connection holds the file for a moment (a commit, say): wait a little, as
    // SQLite's busy timeout does, but give up at once when asked to stop. The wait is the
    // request's, not the statement's: a request of several statements (the names, then the
    // columns, then the key, then the rows) waits once in all, and then each gives up at once.
    auto* self = static_cast<JobGate*>(gate);
    if (!self->m_busyWaited.isValid())
        self->m_busyWaited.start();
    if (!self->m_waitsForLocks || self->m_jobInterrupted.load() ||
        self->m_busyWaited.elapsed() >= self->m_busyTimeoutMs.load())
        return 0;
    QThread::msleep(kBusyPauseMs);
    return 1;
}

void JobGate::setWaitsForLocks(bool waits)
{
    m_waitsForLocks = waits;
}

void JobGate::startNewRequest()
{
    m_busyWaited.invalidate();
    m_lastJobId = 0;
}

void JobGate::startBusyWait(Kind kind, quint64 id)
{
    // The first page of a read comes after its catalog under the same ticket, and so do the
    // statements of one run: those are one request. A page or a step of the count is one of its own.
    const bool sameRequest = kind == m_lastJobKind && id == m_lastJobId && kind != Kind::Page && kind != Kind::Count;
    if (!sameRequest)
        m_busyWaited.invalidate();
    m_lastJobKind = kind;
    m_lastJobId = id;
}

JobGate::Start JobGate::begin(Kind kind, quint64 id)
{
    const QMutexLocker locker(&m_mutex);
    if (kind == Kind::Statements) {
        if (m_shuttingDown.load() || m_stoppedExecution.load() >= id)
            return Start::Stopped;
    } else if (!isRead(kind)) {
        // A copy, an export or a value read is the user's own request: newer reads do not
        // end it, a stop does.
        if (m_shuttingDown.load() || m_stoppedRequest.load() >= id)
            return Start::Stopped;
    } else {
        if (m_shuttingDown.load() || id < m_latestTicket.load())
            return Start::Superseded;
        // A stop ends a read's first page and its count; its pages can still be read.
        if (kind != Kind::Page && m_stoppedTicket.load() >= id)
            return Start::Stopped;
    }
    m_job = {true, kind, id, false};
    m_jobInterrupted.store(false);
    startBusyWait(kind, id);
    return Start::Run;
}

bool JobGate::end()
{
    const QMutexLocker locker(&m_mutex);
    const bool interrupted = m_job.interrupted;
    m_job = {};
    m_jobInterrupted.store(false);
    return interrupted;
}

bool JobGate::isInterrupted()
{
    const QMutexLocker locker(&m_mutex);
    return m_job.interrupted;
}
