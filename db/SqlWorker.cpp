#include "db/SqlWorker.h"

#include "db/CursorSource.h"
#include "db/KeysetSource.h"
#include "db/TableInfo.h"
#include "util/MiscTool.h"

#include <QDebug>
#include <QMutexLocker>

#include <limits>

#include <sqlite3.h>

namespace {

const QString kNoDatabase = QStringLiteral("no database is open");
const QString kInterrupted = QString::fromUtf8(sqlite3_errstr(SQLITE_INTERRUPT));

void logSelectFailed(const char* method)
{
    qWarning().noquote() << QStringLiteral("[DB](%1):Select Failed.").arg(QLatin1StringView(method));
}

}  // namespace

SqlWorker::SqlWorker(QObject* parent) : QObject(parent), m_idleRelease(new QTimer(this))
{
    qRegisterMetaType<RowPage>();
    m_idleRelease->setSingleShot(true);
    m_idleRelease->setInterval(kIdleReleaseMs);
    connect(m_idleRelease, &QTimer::timeout, this, &SqlWorker::releaseWhenIdle);
}

SqlWorker::~SqlWorker()
{
    // Statements go before the connection they were made on.
    m_source.reset();
}

void SqlWorker::supersedeReads(quint64 ticket)
{
    m_latestTicket.store(ticket);
    const QMutexLocker locker(&m_jobMutex);
    if (m_job.active && m_job.read && m_job.ticket < ticket) {
        m_job.interrupted = true;
        m_connection.interrupt();
    }
}

void SqlWorker::stop(quint64 ticket, quint64 execution)
{
    m_stoppedTicket.store(ticket);
    m_stoppedExecution.store(execution);
    const QMutexLocker locker(&m_jobMutex);
    if (m_job.active) {
        m_job.interrupted = true;
        m_connection.interrupt();
    }
}

void SqlWorker::shutDown()
{
    m_shuttingDown.store(true);
    stop(std::numeric_limits<quint64>::max(), std::numeric_limits<quint64>::max());
}

void SqlWorker::openFile(const QString& path)
{
    dropSource();
    // A file that cannot be opened shows when it is read: the read fails with the reason.
    m_connection.open(path);
}

void SqlWorker::closeFile()
{
    dropSource();
    m_connection.close();
}

void SqlWorker::browse(quint64 ticket, const QString& table)
{
    if (!isCurrent(ticket))
        return;
    dropSource();
    beginJob(true, ticket);
    sqlite3* connection = m_connection.handle();
    const QStringList columns = TableInfo::columns(connection, table).value_or(QStringList());
    std::unique_ptr<RowSource> source;
    switch (TableInfo::kind(connection, table)) {
    case TableInfo::Kind::Table: {
        const QString rowid = TableInfo::rowidName(columns);
        if (!rowid.isEmpty())
            source = std::make_unique<KeysetSource>(connection, table, columns, QList<TableInfo::KeyColumn>{{rowid, false, QString()}});
        break;
    }
    case TableInfo::Kind::WithoutRowidTable: {
        const QList<TableInfo::KeyColumn> key = TableInfo::primaryKey(connection, table);
        if (!key.isEmpty())
            source = std::make_unique<KeysetSource>(connection, table, columns, key);
        break;
    }
    case TableInfo::Kind::View:
    case TableInfo::Kind::VirtualTable:
    case TableInfo::Kind::Missing:
        break;
    }
    if (!source)
        source = std::make_unique<CursorSource>(connection, CursorSource::selectAllSql(table, columns), columns);
    endJob();
    start(ticket, std::move(source), columns);
}

void SqlWorker::query(quint64 ticket, const QString& sql, const QStringList& columns)
{
    if (!isCurrent(ticket))
        return;
    dropSource();
    start(ticket, std::make_unique<CursorSource>(m_connection.handle(), sql, columns), columns);
}

void SqlWorker::start(quint64 ticket, std::unique_ptr<RowSource> source, const QStringList& columns)
{
    if (!isCurrent(ticket))
        return;
    if (m_stoppedTicket.load() >= ticket) {
        emit sourceFailed(ticket, columns, SQLITE_INTERRUPT, kInterrupted);
        return;
    }
    if (!m_connection.isOpen()) {
        logSelectFailed("getRecordsBySQL");
        emit sourceFailed(ticket, columns, SQLITE_MISUSE, kNoDatabase);
        return;
    }
    beginJob(true, ticket);
    RowPage firstPage;
    const RowSource::Outcome outcome = source->readPage(0, firstPage);
    m_source = std::move(source);
    m_sourceTicket = ticket;
    endJob();
    if (!outcome.ok()) {
        if (outcome.code != SQLITE_INTERRUPT)
            logSelectFailed("getRecordsBySQL");
        dropSource();
        emit sourceFailed(ticket, columns, outcome.code, outcome.message);
        return;
    }
    const bool complete = firstPage.rowCount() < RowSource::kPageRows;
    emit sourceReady(ticket, columns, firstPage, complete);
    if (complete)
        m_source->suspend();
    else
        scheduleCount(ticket);
}

void SqlWorker::execute(quint64 id, const QString& sql)
{
    if (m_shuttingDown.load())
        return;
    if (m_stoppedExecution.load() >= id) {
        emit executed(id, SQLITE_INTERRUPT, kInterrupted);
        return;
    }
    if (!m_connection.isOpen()) {
        MiscTool::printMsg("DB", QStringLiteral("exec"), kNoDatabase);
        emit executed(id, SQLITE_MISUSE, kNoDatabase);
        return;
    }
    // A read under way would keep a schema change from taking the table it reads.
    if (m_source)
        m_source->suspend();
    beginJob(false, id);
    char* error = nullptr;
    const int result = sqlite3_exec(m_connection.handle(), sql.toUtf8().constData(), nullptr, nullptr, &error);
    QString message;
    if (result != SQLITE_OK)
        message = MiscTool::getNSString(error ? error : sqlite3_errstr(result));
    sqlite3_free(error);
    endJob();
    if (result != SQLITE_OK)
        MiscTool::printMsg("DB", QStringLiteral("exec"), message);
    emit executed(id, result, message);
}

void SqlWorker::readPage(quint64 ticket, qint64 page)
{
    if (ticket != m_sourceTicket || !m_source)
        return;
    m_waitingPages.removeAll(page);
    m_waitingPages.append(page);
    while (m_waitingPages.size() > kMaxWaitingPages)
        emit pageFailed(ticket, m_waitingPages.takeFirst(), SQLITE_ABORT, QString());
    if (!m_serveScheduled) {
        m_serveScheduled = true;
        QMetaObject::invokeMethod(this, &SqlWorker::serveWaitingPage, Qt::QueuedConnection);
    }
}

void SqlWorker::serveWaitingPage()
{
    m_serveScheduled = false;
    if (m_waitingPages.isEmpty() || !m_source || !isCurrent(m_sourceTicket)) {
        m_waitingPages.clear();
        return;
    }
    // The latest request first: it is where the user looks now.
    const qint64 page = m_waitingPages.takeLast();
    const quint64 ticket = m_sourceTicket;
    beginJob(true, ticket);
    RowPage rows;
    const RowSource::Outcome outcome = m_source->readPage(page, rows);
    endJob();
    // A page that fails part-way still shows the rows before the failure.
    if (outcome.ok() || rows.rowCount() > 0)
        emit pageRead(ticket, rows);
    if (!outcome.ok())
        emit pageFailed(ticket, page, outcome.code, outcome.message);
    if (!m_waitingPages.isEmpty() && !m_serveScheduled) {
        m_serveScheduled = true;
        QMetaObject::invokeMethod(this, &SqlWorker::serveWaitingPage, Qt::QueuedConnection);
    }
    m_idleRelease->start();
}

void SqlWorker::releaseWhenIdle()
{
    // A count under way keeps its statement; it lets go when it ends or is stopped.
    if (m_source && !m_countScheduled)
        m_source->suspend();
}

void SqlWorker::scheduleCount(quint64 ticket)
{
    if (m_countScheduled)
        return;
    m_countScheduled = true;
    // Queued behind whatever has arrived meanwhile, so that page reads go first.
    QMetaObject::invokeMethod(this, [this, ticket] { countStep(ticket); }, Qt::QueuedConnection);
}

void SqlWorker::countStep(quint64 ticket)
{
    m_countScheduled = false;
    if (ticket != m_sourceTicket || !m_source || !isCurrent(ticket))
        return;
    if (m_stoppedTicket.load() >= ticket) {
        m_source->suspend();
        emit countFailed(ticket, m_countedSoFar, SQLITE_INTERRUPT, kInterrupted);
        return;
    }
    beginJob(true, ticket);
    const RowSource::CountProgress progress = m_source->countMore(kCountStepRows);
    endJob();
    m_countedSoFar = progress.counted;
    if (!progress.outcome.ok()) {
        emit countFailed(ticket, progress.counted, progress.outcome.code, progress.outcome.message);
        return;
    }
    // The window hears of the count now and then, not after every step: each report makes it
    // lay out the table again.
    if (progress.complete || !m_countReported.isValid() || m_countReported.elapsed() >= kCountReportMs) {
        m_countReported.start();
        emit rowsCounted(ticket, progress.counted, progress.complete);
    }
    if (progress.complete)
        m_idleRelease->start();
    else
        scheduleCount(ticket);
}

bool SqlWorker::isCurrent(quint64 ticket) const
{
    return !m_shuttingDown.load() && ticket >= m_latestTicket.load();
}

void SqlWorker::dropSource()
{
    m_source.reset();
    m_countedSoFar = 0;
    m_countReported.invalidate();
    m_sourceTicket = 0;
    m_waitingPages.clear();
}

void SqlWorker::beginJob(bool read, quint64 ticket)
{
    const QMutexLocker locker(&m_jobMutex);
    m_job = {true, read, ticket, false};
}

void SqlWorker::endJob()
{
    bool interrupted = false;
    {
        const QMutexLocker locker(&m_jobMutex);
        interrupted = m_job.interrupted;
        m_job = {};
    }
    if (interrupted && m_source)
        m_source->suspend();
}
