#include "db/SqlWorker.h"

#include "db/CursorSource.h"
#include "db/KeysetSource.h"
#include "db/SqliteStatement.h"
#include "db/TableInfo.h"
#include "util/MiscTool.h"

#include <QDebug>
#include <QMutexLocker>

#include <algorithm>
#include <limits>

#include <sqlite3.h>

namespace {

const QString kNoDatabase = QStringLiteral("no database is open");
const QString kInterrupted = QString::fromUtf8(sqlite3_errstr(SQLITE_INTERRUPT));
const QString kRolledBack = QStringLiteral("interrupted; the transaction the statements began was rolled back");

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
    const QMutexLocker locker(&m_jobMutex);
    m_latestTicket.store(ticket);
    if (m_job.active && m_job.kind != JobKind::Statements && m_job.id < ticket) {
        m_job.interrupted = true;
        m_connection.interrupt();
    }
}

void SqlWorker::stop(quint64 ticket, quint64 execution)
{
    const QMutexLocker locker(&m_jobMutex);
    m_stoppedTicket.store(std::max(m_stoppedTicket.load(), ticket));
    m_stoppedExecution.store(std::max(m_stoppedExecution.load(), execution));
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
    dropSource();
    const JobStart catalog = beginJob(JobKind::FirstPage, ticket);
    if (catalog == JobStart::Superseded)
        return;
    const QStringList columns = TableInfo::columns(m_connection.handle(), table).value_or(QStringList());
    std::unique_ptr<RowSource> source = makeTableSource(table, columns);
    if (catalog == JobStart::Run)
        endJob();
    start(ticket, std::move(source), columns);
}

std::unique_ptr<RowSource> SqlWorker::makeTableSource(const QString& table, const QStringList& columns) const
{
    sqlite3* connection = m_connection.handle();
    QList<TableInfo::KeyColumn> key;
    switch (TableInfo::kind(connection, table)) {
    case TableInfo::Kind::Table:
        if (const QString rowid = TableInfo::rowidName(columns); !rowid.isEmpty())
            key = {{rowid, false, QString()}};
        break;
    case TableInfo::Kind::WithoutRowidTable:
        key = TableInfo::primaryKey(connection, table);
        break;
    case TableInfo::Kind::View:
    case TableInfo::Kind::VirtualTable:
    case TableInfo::Kind::Missing:
        break;
    }
    // Without a key to seek by, the rows are read front to back.
    if (key.isEmpty())
        return std::make_unique<CursorSource>(connection, CursorSource::selectAllSql(table, columns), columns);
    return std::make_unique<KeysetSource>(connection, table, columns, key);
}

void SqlWorker::query(quint64 ticket, const QString& sql, const QStringList& columns)
{
    dropSource();
    start(ticket, std::make_unique<CursorSource>(m_connection.handle(), sql, columns), columns);
}

void SqlWorker::start(quint64 ticket, std::unique_ptr<RowSource> source, const QStringList& columns)
{
    if (!m_connection.isOpen()) {
        logSelectFailed("getRecordsBySQL");
        const QString reason = m_connection.errorMessage();
        emit sourceFailed(ticket, columns, SQLITE_CANTOPEN, reason.isEmpty() ? kNoDatabase : reason);
        return;
    }
    switch (beginJob(JobKind::FirstPage, ticket)) {
    case JobStart::Superseded:
        return;
    case JobStart::Stopped:
        emit sourceFailed(ticket, columns, SQLITE_INTERRUPT, kInterrupted);
        return;
    case JobStart::Run:
        break;
    }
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
    if (!m_connection.isOpen()) {
        MiscTool::printMsg("DB", QStringLiteral("exec"), kNoDatabase);
        emit executed(id, SQLITE_MISUSE, kNoDatabase);
        return;
    }
    // A read under way would keep a schema change from taking the table it reads.
    if (m_source)
        m_source->suspend();
    if (beginJob(JobKind::Statements, id) != JobStart::Run) {
        emit executed(id, SQLITE_INTERRUPT, kInterrupted);
        return;
    }
    QString message;
    const int result = runStatements(sql, message);
    endJob();
    if (result != SQLITE_OK)
        MiscTool::printMsg("DB", QStringLiteral("exec"), message);
    emit executed(id, result, message);
}

int SqlWorker::runStatements(const QString& sql, QString& message)
{
    sqlite3* connection = m_connection.handle();
    const bool wasInTransaction = !sqlite3_get_autocommit(connection);
    const QByteArray utf8 = sql.toUtf8();
    const char* remaining = utf8.constData();
    int result = SQLITE_OK;
    while (result == SQLITE_OK && *remaining) {
        if (isInterrupted()) {
            result = SQLITE_INTERRUPT;
            break;
        }
        sqlite3_stmt* prepared = nullptr;
        result = sqlite3_prepare_v2(connection, remaining, -1, &prepared, &remaining);
        const SqliteStatement statement(prepared);
        if (result != SQLITE_OK || !statement)  // a failure, or only blanks and comments
            break;
        while ((result = sqlite3_step(statement.get())) == SQLITE_ROW) {
        }
        if (result == SQLITE_DONE)
            result = SQLITE_OK;
    }
    if (result == SQLITE_OK)
        return result;
    message = result == SQLITE_INTERRUPT ? kInterrupted : MiscTool::getNSString(sqlite3_errmsg(connection));
    // Stopped statements that began a transaction would leave it open, holding the file and
    // showing half their work as if it were done: a stop takes all of it back.
    if (result == SQLITE_INTERRUPT && !wasInTransaction && !sqlite3_get_autocommit(connection)) {
        sqlite3_exec(connection, "ROLLBACK", nullptr, nullptr, nullptr);
        message = kRolledBack;
    }
    return result;
}

bool SqlWorker::isInterrupted()
{
    const QMutexLocker locker(&m_jobMutex);
    return m_job.interrupted;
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
    if (m_waitingPages.isEmpty() || !m_source) {
        m_waitingPages.clear();
        return;
    }
    // The lowest page first: the few that wait are on screen or were a moment ago, and a
    // source read front to back then never goes back to its start between them.
    const auto lowest = std::min_element(m_waitingPages.begin(), m_waitingPages.end());
    const qint64 page = *lowest;
    m_waitingPages.erase(lowest);
    const quint64 ticket = m_sourceTicket;
    if (beginJob(JobKind::Page, ticket) != JobStart::Run) {
        m_waitingPages.clear();
        return;
    }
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
    if (ticket != m_sourceTicket || !m_source)
        return;
    switch (beginJob(JobKind::Count, ticket)) {
    case JobStart::Superseded:
        return;
    case JobStart::Stopped:
        countEnded();
        emit countFailed(ticket, m_countedSoFar, SQLITE_INTERRUPT, kInterrupted);
        return;
    case JobStart::Run:
        break;
    }
    const RowSource::CountProgress progress = m_source->countMore(kCountStepRows);
    endJob();
    m_countedSoFar = progress.counted;
    if (!progress.outcome.ok()) {
        countEnded();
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
        countEnded();
    else
        scheduleCount(ticket);
}

void SqlWorker::countEnded()
{
    // The count's statement is done with; a reader left open goes soon after.
    m_source->suspend();
    m_idleRelease->start();
}

void SqlWorker::dropSource()
{
    m_source.reset();
    m_countedSoFar = 0;
    m_countReported.invalidate();
    m_sourceTicket = 0;
    m_waitingPages.clear();
}

SqlWorker::JobStart SqlWorker::beginJob(JobKind kind, quint64 id)
{
    const QMutexLocker locker(&m_jobMutex);
    if (kind == JobKind::Statements) {
        if (m_shuttingDown.load() || m_stoppedExecution.load() >= id)
            return JobStart::Stopped;
    } else {
        if (m_shuttingDown.load() || id < m_latestTicket.load())
            return JobStart::Superseded;
        // A stop ends a read's first page and its count; its pages can still be read.
        if (kind != JobKind::Page && m_stoppedTicket.load() >= id)
            return JobStart::Stopped;
    }
    m_job = {true, kind, id, false};
    return JobStart::Run;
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
