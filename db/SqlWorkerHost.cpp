#include "db/SqlWorkerHost.h"

#include "db/SqlWorker.h"
#include "db/WorkerEvents.h"

#include <QDebug>
#include <QDeadlineTimer>
#include <QThread>

#include <sqlite3.h>

SqlWorkerHost::SqlWorkerHost(QObject* parent)
    : QObject(parent), m_events(std::make_unique<WorkerEvents>()), m_thread(std::make_unique<QThread>()),
      m_worker(new SqlWorker(*m_events))
{
    m_thread->setObjectName(QStringLiteral("SqlWorker"));
    m_worker->moveToThread(m_thread.get());
    // The file is let go on the worker's own thread, after the last request it served; the
    // worker itself goes with the host, so that a call made after finish() still finds it.
    connect(m_thread.get(), &QThread::finished, m_worker, &SqlWorker::leaveThread, Qt::DirectConnection);
    m_thread->start();
}

SqlWorkerHost::~SqlWorkerHost()
{
    if (finish())
        delete m_worker;  // its thread has ended: nothing runs on it any more
}

bool SqlWorkerHost::finish(int milliseconds)
{
    if (!m_thread)
        return false;  // left behind already
    // Whatever runs is interrupted, and requests still queued are never served.
    m_worker->shutDown();
    m_thread->quit();
    if (m_thread->wait(QDeadlineTimer(milliseconds)))
        return true;
    // Caught where no interrupt reaches. Destroying a running thread would end the process
    // at once, so the thread and its worker are left behind, no longer ours: the end of the
    // process takes them.
    qWarning().noquote() << QStringLiteral("[DB](finish):the SQL worker did not end within %1 ms; left behind.")
                                .arg(milliseconds);
    // Nobody hears of it any more; what it still posts goes to an object that stays.
    m_events->disconnect();
    (void)m_events.release();
    QThread* left = m_thread.release();
    connect(left, &QThread::finished, m_worker, &QObject::deleteLater, Qt::DirectConnection);
    connect(left, &QThread::finished, left, &QObject::deleteLater);
    return false;
}

WorkerEvents* SqlWorkerHost::events() const
{
    return m_events.get();
}

void SqlWorkerHost::setBusyTimeout(int milliseconds)
{
    m_worker->setBusyTimeout(milliseconds);
}

ExecutionId SqlWorkerHost::openFile(const QString& path)
{
    const ExecutionId id(++m_lastExecution);
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, id, path] { worker->openFile(id, path); },
                              Qt::QueuedConnection);
    return id;
}

ExecutionId SqlWorkerHost::listNames()
{
    const ExecutionId id(++m_lastExecution);
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, id] { worker->listNames(id); }, Qt::QueuedConnection);
    return id;
}

ExecutionId SqlWorkerHost::checkForChanges()
{
    const ExecutionId id(++m_lastExecution);
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, id] { worker->checkForChanges(id); }, Qt::QueuedConnection);
    return id;
}

ReadTicket SqlWorkerHost::closeFile()
{
    // Whatever runs on the file is given up with it, as closing the connection would.
    const ReadTicket ticket = nextReadTicket();
    stop();
    QMetaObject::invokeMethod(m_worker, &SqlWorker::closeFile, Qt::QueuedConnection);
    return ticket;
}

ExecutionId SqlWorkerHost::commitTransaction()
{
    stop();
    const ExecutionId id(++m_lastExecution);
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, id] { worker->commitTransaction(id); }, Qt::QueuedConnection);
    return id;
}

ReadTicket SqlWorkerHost::browse(const QString& table, int sortColumn, bool descending, const QStringList& filters)
{
    const ReadTicket ticket = nextReadTicket();
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker, ticket, table, sortColumn, descending, filters] {
            worker->browse(ticket, table, sortColumn, descending, filters);
        },
        Qt::QueuedConnection);
    return ticket;
}

ReadTicket SqlWorkerHost::reread()
{
    const ReadTicket ticket = nextReadTicket();
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, ticket] { worker->reread(ticket); }, Qt::QueuedConnection);
    return ticket;
}

ReadTicket SqlWorkerHost::readQuery(int column, bool descending, const QStringList& filters)
{
    const ReadTicket ticket = nextReadTicket();
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker, ticket, column, descending, filters] { worker->readQuery(ticket, column, descending, filters); },
        Qt::QueuedConnection);
    return ticket;
}

ReadTicket SqlWorkerHost::showResult(const QueryResult& result)
{
    const ReadTicket ticket = nextReadTicket();
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, ticket, result] { worker->showResult(ticket, result); },
                              Qt::QueuedConnection);
    return ticket;
}

ReadTicket SqlWorkerHost::endRead()
{
    return nextReadTicket();
}

SqlWorkerHost::ConsoleRun SqlWorkerHost::runConsole(const QString& sql, const QVariantHash& parameters)
{
    // The read that is shown goes on unless the text turns out to show a query of its own,
    // so the query's ticket replaces no read yet.
    const ConsoleRun run{ExecutionId(++m_lastExecution), ReadTicket(++m_lastTicket)};
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, run, sql, parameters] { worker->runConsole(run.id, run.ticket, sql, parameters); }, Qt::QueuedConnection);
    return run;
}

ExecutionId SqlWorkerHost::applyChange(const RowChange& change)
{
    const ExecutionId id(++m_lastExecution);
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, id, change] { worker->applyChange(id, change); }, Qt::QueuedConnection);
    return id;
}

ExecutionId SqlWorkerHost::readSchemaContext(const QString& table)
{
    const ExecutionId id(++m_lastExecution);
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, id, table] { worker->readSchemaContext(id, table); }, Qt::QueuedConnection);
    return id;
}

ExecutionId SqlWorkerHost::changeSchema(const SchemaScript& script)
{
    const ExecutionId id(++m_lastExecution);
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, id, script] { worker->changeSchema(id, script); }, Qt::QueuedConnection);
    return id;
}

void SqlWorkerHost::readPage(ReadTicket ticket, qint64 page)
{
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, ticket, page] { worker->readPage(ticket, page); },
        Qt::QueuedConnection);
}

TransferId SqlWorkerHost::copyRows(ReadTicket ticket, const QList<qint64>& ranges, const QList<int>& columns, bool headers)
{
    const TransferId id(++m_lastCopy);
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker, ticket, id, ranges, columns, headers] { worker->copyRows(ticket, id, ranges, columns, headers); },
        Qt::QueuedConnection);
    return id;
}

TransferId SqlWorkerHost::exportRows(ReadTicket ticket, const QString& path, ExportFormat::Kind kind, char separator)
{
    const TransferId id(++m_lastCopy);
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker, ticket, id, path, kind, separator] { worker->exportRows(ticket, id, path, kind, separator); },
        Qt::QueuedConnection);
    return id;
}

TransferId SqlWorkerHost::readValue(ReadTicket ticket, qint64 row, int column)
{
    const TransferId id(++m_lastCopy);
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, ticket, id, row, column] { worker->readValue(ticket, id, row, column); },
        Qt::QueuedConnection);
    return id;
}

void SqlWorkerHost::readSchema(ReadTicket ticket, const QString& table)
{
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, ticket, table] { worker->readSchema(ticket, table); }, Qt::QueuedConnection);
}

ExecutionId SqlWorkerHost::describeColumns(const QString& table)
{
    const ExecutionId id(++m_lastExecution);
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, id, table] { worker->describeColumns(id, table); }, Qt::QueuedConnection);
    return id;
}

void SqlWorkerHost::stop()
{
    m_worker->stop(m_lastTicket, m_lastExecution, m_lastCopy);
}

ReadTicket SqlWorkerHost::nextReadTicket()
{
    const ReadTicket ticket(++m_lastTicket);
    m_worker->supersedeReads(ticket);
    return ticket;
}

TransferId SqlWorkerHost::dumpDatabase(const QString& path)
{
    const TransferId id(++m_lastCopy);
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, id, path] { worker->dumpDatabase(id, path); }, Qt::QueuedConnection);
    return id;
}

ExecutionId SqlWorkerHost::readStructure()
{
    const ExecutionId id(++m_lastExecution);
    QMetaObject::invokeMethod(m_worker, [worker = m_worker, id] { worker->readStructure(id); }, Qt::QueuedConnection);
    return id;
}

ExecutionId SqlWorkerHost::runTask(const WorkerTask::Run& task)
{
    const ExecutionId id(++m_lastExecution);
    QMetaObject::invokeMethod(
        m_worker, [worker = m_worker, id, task] { worker->runTask(id, task); }, Qt::QueuedConnection);
    return id;
}
