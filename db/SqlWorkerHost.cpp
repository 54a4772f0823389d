#include "db/SqlWorkerHost.h"

#include "db/SqlWorker.h"

#include <QThread>

SqlWorkerHost::SqlWorkerHost(QObject* parent)
    : QObject(parent), m_thread(std::make_unique<QThread>()), m_worker(std::make_unique<SqlWorker>())
{
    m_thread->setObjectName(QStringLiteral("SqlWorker"));
    m_worker->moveToThread(m_thread.get());
    connect(m_worker.get(), &SqlWorker::sourceReady, this, &SqlWorkerHost::sourceReady);
    connect(m_worker.get(), &SqlWorker::sourceFailed, this, &SqlWorkerHost::sourceFailed);
    connect(m_worker.get(), &SqlWorker::pageRead, this, &SqlWorkerHost::pageRead);
    connect(m_worker.get(), &SqlWorker::pageFailed, this, &SqlWorkerHost::pageFailed);
    connect(m_worker.get(), &SqlWorker::rowsCounted, this, &SqlWorkerHost::rowsCounted);
    connect(m_worker.get(), &SqlWorker::countFailed, this, &SqlWorkerHost::countFailed);
    connect(m_worker.get(), &SqlWorker::executed, this, &SqlWorkerHost::executed);
    m_thread->start();
}

SqlWorkerHost::~SqlWorkerHost()
{
    // Whatever runs is interrupted, and requests still queued are never served.
    m_worker->shutDown();
    m_thread->quit();
    m_thread->wait();
    // The thread has ended: the worker (and its connection) can go from here.
    m_worker.reset();
}

void SqlWorkerHost::openFile(const QString& path)
{
    QMetaObject::invokeMethod(m_worker.get(), [worker = m_worker.get(), path] { worker->openFile(path); },
                              Qt::QueuedConnection);
}

void SqlWorkerHost::closeFile()
{
    nextReadTicket();  // ends the read that is shown
    QMetaObject::invokeMethod(m_worker.get(), &SqlWorker::closeFile, Qt::QueuedConnection);
}

quint64 SqlWorkerHost::browse(const QString& table)
{
    const quint64 ticket = nextReadTicket();
    QMetaObject::invokeMethod(
        m_worker.get(), [worker = m_worker.get(), ticket, table] { worker->browse(ticket, table); },
        Qt::QueuedConnection);
    return ticket;
}

quint64 SqlWorkerHost::query(const QString& sql, const QStringList& columns)
{
    const quint64 ticket = nextReadTicket();
    QMetaObject::invokeMethod(
        m_worker.get(), [worker = m_worker.get(), ticket, sql, columns] { worker->query(ticket, sql, columns); },
        Qt::QueuedConnection);
    return ticket;
}

quint64 SqlWorkerHost::endRead()
{
    return nextReadTicket();
}

quint64 SqlWorkerHost::execute(const QString& sql)
{
    const quint64 id = ++m_lastExecution;
    QMetaObject::invokeMethod(
        m_worker.get(), [worker = m_worker.get(), id, sql] { worker->execute(id, sql); }, Qt::QueuedConnection);
    return id;
}

void SqlWorkerHost::readPage(quint64 ticket, qint64 page)
{
    QMetaObject::invokeMethod(
        m_worker.get(), [worker = m_worker.get(), ticket, page] { worker->readPage(ticket, page); },
        Qt::QueuedConnection);
}

void SqlWorkerHost::stop()
{
    m_worker->stop();
}

quint64 SqlWorkerHost::nextReadTicket()
{
    const quint64 ticket = ++m_lastTicket;
    m_worker->supersedeReads(ticket);
    return ticket;
}
