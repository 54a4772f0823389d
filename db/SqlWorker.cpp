#include "db/SqlWorker.h"

#include "db/CopyText.h"
#include "db/ExportFormat.h"
#include "db/ExportWriter.h"
#include "db/CursorSource.h"
#include "db/DatabaseFile.h"
#include "db/DB.h"
#include "db/KeysetSource.h"
#include "db/RowFilter.h"
#include "db/RowWriter.h"
#include "db/SqlText.h"
#include "db/SqliteStatement.h"
#include "db/StoredSource.h"
#include "db/TableInfo.h"
#include "db/WriteWatch.h"
#include "util/MiscTool.h"

#include <QDebug>
#include <QMutexLocker>
#include <QSettings>
#include <QThread>

#include <optional>

#include <algorithm>
#include <limits>

#include <sqlite3.h>

namespace {

const QString kNoDatabase = QStringLiteral("no database is open");
const QString kInterrupted = QString::fromUtf8(sqlite3_errstr(SQLITE_INTERRUPT));
const QString kRolledBack = QStringLiteral("interrupted; the transaction the statements began was rolled back");
const QString kCannotSort = QStringLiteral("this result cannot be sorted: it was read once and kept, or SQLite cannot sort it");
const QString kCopyTooLarge = QStringLiteral("the values come to more than %1 MB; copy fewer rows or columns, or export them");
const QString kTransactionLost = QStringLiteral("; SQLite rolled back the open transaction");

void logSelectFailed(const char* method)
{
    qWarning().noquote() << QStringLiteral("[DB](%1):Select Failed.").arg(QLatin1StringView(method));
}

}  // namespace

SqlWorker::SqlWorker(QObject* parent) : QObject(parent), m_idleRelease(new QTimer(this))
{
    qRegisterMetaType<RowPage>();
    qRegisterMetaType<RunOutcome>();
    qRegisterMetaType<RowChange>();
    qRegisterMetaType<ChangeOutcome>();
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
    if (m_job.active && isRead(m_job.kind) && m_job.id < ticket)
        interruptJob();
}

bool SqlWorker::isRead(JobKind kind)
{
    return kind == JobKind::FirstPage || kind == JobKind::Page || kind == JobKind::Count;
}

void SqlWorker::interruptJob()
{
    m_job.interrupted = true;
    m_jobInterrupted.store(true);
    m_connection.interrupt();
}

int SqlWorker::waitWhileBusy(void* worker, int)
{
    // Another connection holds the file for a moment (a commit, say): wait a little, as
    // SQLite's busy timeout does, but give up at once when asked to stop. The wait is the
    // request's, not the statement's: a request of several statements (the names, then the
    // columns, then the key, then the rows) waits once in all, and then each gives up at once.
    auto* self = static_cast<SqlWorker*>(worker);
    if (!self->m_busyWaited.isValid())
        self->m_busyWaited.start();
    if (!self->m_waitsForLocks || self->m_jobInterrupted.load() || self->m_busyWaited.elapsed() >= self->m_busyTimeoutMs.load())
        return 0;
    QThread::msleep(kBusyPauseMs);
    return 1;
}

void SqlWorker::leaveThread()
{
    m_idleRelease->stop();
    dropSource();
    m_connection.close();
}

void SqlWorker::setBusyTimeout(int milliseconds)
{
    m_busyTimeoutMs.store(std::max(0, milliseconds));
}

void SqlWorker::startBusyWait(JobKind kind, quint64 id)
{
    // The first page of a read comes after its catalog under the same ticket, and so do the
    // statements of one run: those are one request. A page or a step of the count is one of its own.
    const bool sameRequest = kind == m_lastJobKind && id == m_lastJobId && kind != JobKind::Page && kind != JobKind::Count;
    if (!sameRequest)
        m_busyWaited.invalidate();
    m_lastJobKind = kind;
    m_lastJobId = id;
}

int SqlWorker::latestFailure(QString& message) const
{
    message = m_connection.errorMessage();
    const int code = sqlite3_extended_errcode(m_connection.handle());
    return code == SQLITE_OK ? SQLITE_ERROR : code;
}

int SqlWorker::stopRequested(void* worker)
{
    // sqlite3_interrupt is lost when it comes while no statement runs (between preparing a
    // statement and its first step, say); this is asked all along while one does.
    return static_cast<SqlWorker*>(worker)->m_jobInterrupted.load() ? 1 : 0;
}

void SqlWorker::stop(quint64 ticket, quint64 execution, quint64 request)
{
    const QMutexLocker locker(&m_jobMutex);
    m_stoppedTicket.store(std::max(m_stoppedTicket.load(), ticket));
    m_stoppedExecution.store(std::max(m_stoppedExecution.load(), execution));
    m_stoppedRequest.store(std::max(m_stoppedRequest.load(), request));
    if (m_job.active)
        interruptJob();
}

void SqlWorker::shutDown()
{
    m_shuttingDown.store(true);
    constexpr quint64 kEverything = std::numeric_limits<quint64>::max();
    stop(kEverything, kEverything, kEverything);
}

void SqlWorker::openFile(quint64 id, const QString& path)
{
    dropSource();
    m_dataVersion = -1;
    QStringList tables;
    QStringList views;
    // A journal that is not a plain file (a pipe, say) would hang SQLite where nothing can
    // stop it: the file is refused before SQLite touches it.
    if (const QString problem = DatabaseFile::sideFileProblem(path); !problem.isEmpty()) {
        m_connection.close();
        emit fileOpened(id, SQLITE_CANTOPEN, problem, tables, views);
        return;
    }
    if (const int opened = m_connection.open(path); opened != SQLITE_OK) {
        emit fileOpened(id, opened, m_connection.errorMessage(), tables, views);
        return;
    }
    sqlite3_progress_handler(m_connection.handle(), kProgressSteps, &SqlWorker::stopRequested, this);
    sqlite3_busy_handler(m_connection.handle(), &SqlWorker::waitWhileBusy, this);
    const bool enforceKeys = QSettings().value(QLatin1StringView(kForeignKeysSetting), true).toBool();
    sqlite3_exec(m_connection.handle(), enforceKeys ? "PRAGMA foreign_keys = ON" : "PRAGMA foreign_keys = OFF", nullptr,
                 nullptr, nullptr);
    if (beginJob(JobKind::Statements, id) != JobStart::Run) {
        emit fileOpened(id, SQLITE_INTERRUPT, kInterrupted, tables, views);
        return;
    }
    QString message;
    const int listed = readNames(tables, views, message);
    // Not after a failure: a file held by another program would be waited for once more.
    if (listed == SQLITE_OK)
        m_dataVersion = dataVersion();
    endJob();
    emit fileOpened(id, listed, message, tables, views);
}

void SqlWorker::listNames(quint64 id)
{
    QStringList tables;
    QStringList views;
    QString message;
    if (!m_connection.isOpen() || beginJob(JobKind::Statements, id) != JobStart::Run)
        return;
    const int listed = readNames(tables, views, message);
    endJob();
    if (listed == SQLITE_OK)
        emit namesListed(id, tables, views);
    else
        emit namesFailed(id, listed, message);
}

void SqlWorker::checkForChanges(quint64 id)
{
    if (!m_connection.isOpen() || beginJob(JobKind::Statements, id) != JobStart::Run)
        return;
    // A look in passing: a file held by another program is looked at again next time, and
    // the requests of the user that come after this one do not wait behind it.
    m_waitsForLocks = false;
    const bool changed = noteDataVersion();
    m_waitsForLocks = true;
    endJob();
    if (changed)
        emit fileChanged(id);
}

bool SqlWorker::sourceOutOfDate()
{
    const qint64 version = dataVersion();
    if (version < 0 || m_sourceDataVersion < 0 || version == m_sourceDataVersion)
        return false;
    m_sourceDataVersion = version;
    m_dataVersion = version;  // told once, not again by the next look for changes
    return true;
}

bool SqlWorker::noteDataVersion()
{
    const qint64 version = dataVersion();
    if (version < 0)
        return false;
    const bool changed = m_dataVersion >= 0 && version != m_dataVersion;
    m_dataVersion = version;
    return changed;
}

int SqlWorker::readNames(QStringList& tables, QStringList& views, QString& message)
{
    sqlite3* connection = m_connection.handle();
    const std::optional<QStringList> tableNames = TableInfo::names(connection, QStringLiteral("table"));
    const std::optional<QStringList> viewNames = tableNames ? TableInfo::names(connection, QStringLiteral("view")) : std::nullopt;
    if (!tableNames || !viewNames)
        return latestFailure(message);
    tables = *tableNames;
    views = *viewNames;
    return SQLITE_OK;
}

qint64 SqlWorker::dataVersion() const
{
    const SqliteStatement statement = prepareStatement(m_connection.handle(), QStringLiteral("PRAGMA data_version"));
    if (!statement || sqlite3_step(statement.get()) != SQLITE_ROW)
        return -1;
    return sqlite3_column_int64(statement.get(), 0);
}

void SqlWorker::closeFile()
{
    dropSource();
    m_connection.close();
}

void SqlWorker::commitTransaction(quint64 id)
{
    if (!inTransaction()) {
        emit transactionCommitted(id, SQLITE_OK, QString());
        return;
    }
    if (m_source)
        m_source->suspend();  // a read under way would keep the commit from finishing
    // A commit is a request of its own, with a wait of its own for readers of other programs.
    m_busyWaited.invalidate();
    m_lastJobId = 0;
    QString message;
    const int result = sqlite3_exec(m_connection.handle(), "COMMIT", nullptr, nullptr, nullptr);
    if (result != SQLITE_OK) {
        message = m_connection.errorMessage();
        MiscTool::printMsg("DB", QStringLiteral("exec"), message);
    }
    emit transactionCommitted(id, result, message);
}

void SqlWorker::browse(quint64 ticket, const QString& table, int sortColumn, bool descending, const QStringList& filters)
{
    dropSource();
    const JobStart catalog = beginJob(JobKind::FirstPage, ticket);
    if (catalog == JobStart::Superseded)
        return;
    const std::optional<QStringList> read = TableInfo::columns(m_connection.handle(), table);
    if (!read && m_connection.isOpen()) {
        // Held by another program, say: that is what is said, not what a read without columns would say.
        QString message;
        const int code = latestFailure(message);
        if (catalog == JobStart::Run)
            endJob();
        emit sourceFailed(ticket, {}, code, message);
        return;
    }
    const QStringList columns = read.value_or(QStringList());
    std::unique_ptr<RowSource> source = makeTableSource(table, columns, sortColumn, descending, filters);
    if (catalog == JobStart::Run)
        endJob();
    start(ticket, std::move(source), columns);
    if (m_sourceTicket == ticket)
        m_sourceTable = table;
}

void SqlWorker::reread(quint64 ticket)
{
    if (!dynamic_cast<KeysetSource*>(m_source.get())) {
        if (!m_sourceTable.isEmpty())
            browse(ticket, m_sourceTable);
        return;
    }
    switch (beginJob(JobKind::FirstPage, ticket)) {
    case JobStart::Superseded:
        return;
    case JobStart::Stopped:
        emit sourceFailed(ticket, m_source->columns(), SQLITE_INTERRUPT, kInterrupted);
        return;
    case JobStart::Run:
        break;
    }
    RowPage firstPage;
    const RowSource::Outcome outcome = m_source->readPage(0, firstPage);
    endJob();
    if (!outcome.ok()) {
        // Read from the start instead, as any other table.
        browse(ticket, m_sourceTable);
        return;
    }
    m_sourceTicket = ticket;
    m_waitingPages.clear();
    m_countScheduledFor = 0;
    emit sourceReady(ticket, m_source->columns(), firstPage, firstPage.rowCount() < RowSource::kPageRows);
    // Goes on from where it was; a count that was complete says so at once.
    scheduleCount(ticket);
}

void SqlWorker::sortQuery(quint64 ticket, int column, bool descending)
{
    const QString sql = m_querySql;
    const QStringList columns = m_queryColumns;
    dropSource();
    std::unique_ptr<RowSource> source;
    if (!sql.isEmpty() && column < 0)
        source = std::make_unique<CursorSource>(m_connection.handle(), sql, columns);
    else if (!sql.isEmpty())
        source = CursorSource::sorted(m_connection.handle(), sql, columns, column, descending);
    if (!source) {
        emit sourceFailed(ticket, columns, SQLITE_MISUSE, kCannotSort);
        return;
    }
    start(ticket, std::move(source), columns);
    // Also when the sort was stopped or failed: the query can be shown again, as it came or
    // in another order. A read asked for since comes after this and drops it.
    m_querySql = sql;
    m_queryColumns = columns;
}

std::unique_ptr<RowSource> SqlWorker::makeTableSource(const QString& table, const QStringList& columns, int sortColumn,
                                                      bool descending, const QStringList& filters) const
{
    const RowFilter filter = RowFilter::fromTexts(columns, filters);
    sqlite3* connection = m_connection.handle();
    const QList<TableInfo::KeyColumn> key = TableInfo::rowKey(connection, table, columns);
    if (sortColumn >= 0 && sortColumn < columns.size()) {
        // SQLite sorts; the key after the column keeps rows of equal values in a steady order.
        QStringList terms{DB::quoteIdentifier(columns[sortColumn]) + (descending ? QStringLiteral(" DESC") : QString())};
        for (const TableInfo::KeyColumn& column : key)
            terms.append(DB::quoteIdentifier(column.name));
        return CursorSource::ofTable(connection, table, columns, QStringLiteral("ORDER BY ") + terms.join(QStringLiteral(", ")),
                                     filter, key);
    }
    // Filtered rows, and rows without a key to seek by, are read front to back.
    if (!filter.isEmpty())
        return CursorSource::ofTable(connection, table, columns, QString(), filter, key);
    if (key.isEmpty())
        return CursorSource::ofTable(connection, table, columns);
    return std::make_unique<KeysetSource>(connection, table, columns, key);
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
    m_sourceDataVersion = dataVersion();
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

void SqlWorker::runConsole(quint64 id, quint64 ticket, const QString& sql)
{
    RunOutcome outcome;
    if (!m_connection.isOpen()) {
        outcome = {SQLITE_MISUSE, kNoDatabase, 1};
        emit consoleRan(id, outcome);
        return;
    }
    if (m_source)
        m_source->suspend();
    if (beginJob(JobKind::Statements, id) != JobStart::Run) {
        outcome.code = SQLITE_INTERRUPT;
        outcome.message = kInterrupted;
        outcome.transactionOpen = inTransaction();
        emit consoleRan(id, outcome);
        return;
    }
    sqlite3* connection = m_connection.handle();
    const bool wasInTransaction = inTransaction();
    if (!wasInTransaction)
        m_changesInTransaction = false;  // committed, or rolled back when the file was let go
    const WriteWatch watch(connection);
    const qint64 changesBefore = sqlite3_total_changes64(connection);
    const qint64 schemaBefore = schemaVersion();
    std::optional<ShownQuery> shown;
    // A query that is read on demand goes on from where its first page ended: it is not run
    // again to be shown.
    SqliteStatement reader;
    const StatementsRun run = runEach(sql, [&](SqliteStatement& statement, const char* begin, const char* end) {
        shown = readQuery(statement.get(), QString::fromUtf8(begin, end - begin), SqlText::isEmpty(QByteArrayView(end)));
        if (!shown->stored && !shown->complete && shown->code == SQLITE_OK)
            reader = std::move(statement);
        return shown->code;
    });
    outcome.changes = sqlite3_total_changes64(connection) - changesBefore;
    outcome.code = run.code;
    outcome.message = run.message;
    if (rollBackAfterStop(run.code, wasInTransaction))
        outcome.message = kRolledBack;
    else if (run.code != SQLITE_OK && wasInTransaction && !inTransaction())
        outcome.message += kTransactionLost;  // SQLite rolled it back whole
    outcome.failedStatement = run.code == SQLITE_OK ? 0 : run.statements;
    outcome.severalStatements = run.statements > 1 || run.moreAfterEnd;
    // A query that another program's lock kept from its first row shows nothing new: the
    // rows shown stay, and the message says the file is held.
    const int primary = run.code & 0xff;
    if (shown && shown->rowsReturned == 0 && (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)) {
        shown.reset();
        reader.reset();
    }
    outcome.showsQuery = shown.has_value();
    outcome.storedRows = shown && shown->stored ? shown->rowsReturned : -1;
    // Still in the run's job: these wait for a file another program holds, and a stop (or
    // closing) must end that wait as it ends the statements'. After a stop they give up at
    // once rather than wait.
    outcome.sortable = shown && !shown->stored && shown->columns.size() > 0 &&
                       CursorSource::sorted(connection, shown->sql, shown->columns, 0, false) != nullptr;
    // The names are read again only when the statements changed the schema.
    QStringList tables;
    QStringList views;
    QString namesMessage;
    const qint64 schemaAfter = schemaVersion();
    const bool schemaChanged = schemaAfter < 0 || schemaAfter != schemaBefore;
    const int listed = schemaChanged ? readNames(tables, views, namesMessage) : SQLITE_DONE;
    endJob();
    outcome.transactionOpen = inTransaction();
    outcome.tablesWritten = watch.tablesWritten();
    outcome.changesRolledBack = m_changesInTransaction && watch.rolledBack();
    if (!outcome.transactionOpen || outcome.changesRolledBack)
        m_changesInTransaction = false;
    if (run.code != SQLITE_OK && run.code != SQLITE_INTERRUPT)
        logConsoleFailure(sql, run.message);
    // Statements may have created, dropped or renamed tables: the window lists them anew,
    // then learns what ran, and then gets the rows it is to show. Names that could not be
    // read are not listed: an empty list would empty the window's.
    if (listed == SQLITE_OK)
        emit namesListed(id, tables, views);
    emit consoleRan(id, outcome);
    // A read asked for after the run replaces what the run would show.
    if (shown && ticket > m_latestTicket.load())
        showQuery(ticket, *shown, run, std::move(reader));
}

qint64 SqlWorker::schemaVersion() const
{
    // Temporary tables have a schema of their own.
    qint64 version = 0;
    for (const char* pragma : {"PRAGMA main.schema_version", "PRAGMA temp.schema_version"}) {
        const SqliteStatement statement = prepareStatement(m_connection.handle(), QString::fromLatin1(pragma));
        if (!statement || sqlite3_step(statement.get()) != SQLITE_ROW)
            return -1;
        version = version * 65536 + sqlite3_column_int64(statement.get(), 0);
    }
    return version;
}

SqlWorker::ShownQuery SqlWorker::readQuery(sqlite3_stmt* statement, const QString& sql, bool lastStatement)
{
    // A query read again later must return the same rows: one that changes data (RETURNING)
    // would change it again, and one that statements after it may change would show their
    // effect. Those are read whole now and kept (up to a bound); the others are read again
    // on demand, their first page now.
    ShownQuery query;
    query.sql = sql;
    query.columns = resultColumns(statement);
    query.stored = !lastStatement || !sqlite3_stmt_readonly(statement);
    const qint64 rowsToKeep = query.stored ? kMostStoredRows : RowSource::kPageRows;
    RowPage page;
    page.columnCount = int(query.columns.size());
    int result = SQLITE_ROW;
    while ((query.stored || query.rowsReturned < rowsToKeep) && (result = sqlite3_step(statement)) == SQLITE_ROW) {
        ++query.rowsReturned;
        if (query.rowsReturned > rowsToKeep)
            continue;  // stepped to the end, so that the statement does all it does
        if (page.rowCount() == RowSource::kPageRows) {
            query.pages.append(page);
            page = RowPage{};
            page.first = query.rowsReturned - 1;
            page.columnCount = int(query.columns.size());
        }
        RowSource::appendRow(statement, page.columnCount, page);
    }
    query.pages.append(page);
    query.complete = result == SQLITE_DONE;
    query.code = result == SQLITE_ROW || result == SQLITE_DONE ? SQLITE_OK : result;
    return query;
}

void SqlWorker::showQuery(quint64 ticket, const ShownQuery& query, const StatementsRun& run, SqliteStatement reader)
{
    dropSource();
    if (query.stored) {
        m_source = std::make_unique<StoredSource>(query.columns, query.pages);
    } else {
        auto source = std::make_unique<CursorSource>(m_connection.handle(), query.sql, query.columns);
        if (reader)
            source->adoptReader(std::move(reader), query.rowsReturned);
        m_source = std::move(source);
        m_querySql = query.sql;
        m_queryColumns = query.columns;
    }
    m_sourceTicket = ticket;
    m_sourceDataVersion = dataVersion();
    // A query that failed part-way shows the rows before the failure, never as all of them.
    const bool failedInQuery = run.code != SQLITE_OK && run.failedInQuery;
    const RowPage& firstPage = query.pages.first();
    const bool firstPageHoldsAll = query.complete && query.pages.size() == 1 && query.rowsReturned <= RowSource::kPageRows;
    emit sourceReady(ticket, query.columns, firstPage, firstPageHoldsAll && !failedInQuery);
    if (failedInQuery)
        emit countFailed(ticket, query.rowsReturned, run.code, run.message);
    else if (firstPageHoldsAll)
        m_source->suspend();
    else
        scheduleCount(ticket);
}

void SqlWorker::logConsoleFailure(const QString& sql, const QString& message)
{
    // The lines the browser has always written: a text that begins as a query failed as one.
    if (sql.startsWith(QLatin1StringView("SELECT")) || sql.startsWith(QLatin1StringView("select")))
        logSelectFailed("getRecordsBySQL");
    else
        MiscTool::printMsg("DB", QStringLiteral("exec"), message);
}

SqlWorker::StatementsRun SqlWorker::runEach(const QString& sql, const QueryHandler& onQuery)
{
    sqlite3* connection = m_connection.handle();
    const QByteArray utf8 = sql.toUtf8();
    const char* remaining = utf8.constData();
    StatementsRun run;
    while (*remaining) {
        if (isInterrupted()) {
            run.code = SQLITE_INTERRUPT;
            break;
        }
        const char* begin = remaining;
        sqlite3_stmt* prepared = nullptr;
        run.code = sqlite3_prepare_v2(connection, begin, -1, &prepared, &remaining);
        SqliteStatement statement(prepared);
        if (run.code != SQLITE_OK) {
            ++run.statements;
            run.failedInQuery = false;
            run.moreAfterEnd = SqlText::holdsMoreThanOneStatement(QByteArrayView(begin));
            break;
        }
        if (!statement)  // only blanks and comments were left
            break;
        ++run.statements;
        run.failedInQuery = sqlite3_column_count(statement.get()) > 0;
        run.code = run.failedInQuery ? onQuery(statement, begin, remaining) : stepToEnd(statement.get());
        if (run.code != SQLITE_OK) {
            run.moreAfterEnd = SqlText::holdsMoreThanOneStatement(QByteArrayView(remaining));
            break;
        }
    }
    if (run.code != SQLITE_OK)
        run.message = run.code == SQLITE_INTERRUPT ? kInterrupted : MiscTool::getNSString(sqlite3_errmsg(connection));
    return run;
}

int SqlWorker::stepToEnd(sqlite3_stmt* statement)
{
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    return result == SQLITE_DONE ? SQLITE_OK : result;
}

QStringList SqlWorker::resultColumns(sqlite3_stmt* statement)
{
    QStringList names;
    for (int column = 0; column < sqlite3_column_count(statement); ++column)
        names.append(MiscTool::getNSString(sqlite3_column_name(statement, column)));
    return names;
}

bool SqlWorker::inTransaction() const
{
    return m_connection.isOpen() && !sqlite3_get_autocommit(m_connection.handle());
}

bool SqlWorker::rollBackAfterStop(int code, bool wasInTransaction)
{
    // Stopped statements that began a transaction would leave it open, holding the file and
    // showing half their work as if it were done: a stop takes all of it back.
    if (code != SQLITE_INTERRUPT || wasInTransaction || !inTransaction())
        return false;
    sqlite3_exec(m_connection.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    return true;
}

bool SqlWorker::isInterrupted()
{
    const QMutexLocker locker(&m_jobMutex);
    return m_job.interrupted;
}

void SqlWorker::copyRows(quint64 ticket, quint64 id, const QList<qint64>& ranges, const QList<int>& columns, bool headers)
{
    if (ticket != m_sourceTicket || !m_source) {
        emit copyFailed(id, kNoDatabase);
        return;
    }
    if (beginJob(JobKind::Copy, id) != JobStart::Run) {
        emit copyFailed(id, kInterrupted);
        return;
    }
    CopyText copy;
    if (headers) {
        QStringList names;
        for (const int column : columns)
            names.append(m_source->columns().value(column));
        copy.addRow(names);
    }
    RowSource::Outcome outcome{SQLITE_DONE, {}};
    bool tooLarge = false;
    for (qsizetype range = 0; range + 1 < ranges.size() && outcome.ok() && !tooLarge; range += 2) {
        outcome = m_source->readWholeRows(ranges[range], ranges[range + 1], [&](sqlite3_stmt* statement) {
            if (tooLarge)
                return;  // the rest is stepped over, not held
            QStringList cells;
            for (const int column : columns)
                cells.append(column < sqlite3_column_count(statement) ? CopyText::cellOf(statement, column) : QString());
            copy.addRow(cells);
            tooLarge = copy.byteSize() > kMostCopiedBytes;
        });
    }
    endJob();
    if (tooLarge) {
        emit copyFailed(id, kCopyTooLarge.arg(kMostCopiedBytes / (1024 * 1024)));
        return;
    }
    if (!outcome.ok()) {
        emit copyFailed(id, outcome.message);
        return;
    }
    emit rowsCopied(id, copy.tabSeparated(), copy.html(), copy.rowCount() - (headers ? 1 : 0));
}

void SqlWorker::exportRows(quint64 ticket, quint64 id, const QString& path, bool sql, char separator)
{
    if (ticket != m_sourceTicket || !m_source) {
        emit exportFailed(id, SQLITE_MISUSE, kNoDatabase);
        return;
    }
    if (beginJob(JobKind::Export, id) != JobStart::Run) {
        emit exportFailed(id, SQLITE_INTERRUPT, kInterrupted);
        return;
    }
    const ExportFormat format =
        ExportFormat::forShownRows(m_connection.handle(), m_sourceTable, m_source->columns(), sql, separator);
    if (!format.refusal().isEmpty()) {
        endJob();
        emit exportFailed(id, SQLITE_MISUSE, format.refusal());
        return;
    }
    const ExportWriter::Outcome written =
        ExportWriter(path, format).write(*m_source, [this, id](qint64 rows) { emit exportProgress(id, rows); });
    endJob();
    if (!written.ok()) {
        emit exportFailed(id, written.code, written.message);
        return;
    }
    emit exported(id, written.rows);
}

void SqlWorker::readValue(quint64 ticket, quint64 id, qint64 row, int column)
{
    // Every request is answered, a value that could not be read with kValueUnread, so that
    // the one who asked knows it may ask for another.
    if (ticket != m_sourceTicket || !m_source || beginJob(JobKind::Value, id) != JobStart::Run) {
        emit valueRead(id, kValueUnread, QByteArray());
        return;
    }
    int type = SQLITE_NULL;
    QByteArray bytes;
    const RowSource::Outcome outcome = m_source->readWholeRows(row, 1, [&](sqlite3_stmt* statement) {
        if (column >= sqlite3_column_count(statement))
            return;
        type = sqlite3_column_type(statement, column);
        const void* data = type == SQLITE_BLOB ? sqlite3_column_blob(statement, column)
                                               : static_cast<const void*>(sqlite3_column_text(statement, column));
        bytes = QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(statement, column));
    });
    endJob();
    emit valueRead(id, outcome.ok() ? type : kValueUnread, outcome.ok() ? bytes : QByteArray());
}

void SqlWorker::readSchema(quint64 ticket, const QString& table)
{
    if (beginJob(JobKind::FirstPage, ticket) != JobStart::Run)
        return;
    const QStringList statements = TableInfo::schema(m_connection.handle(), table).value_or(QStringList());
    endJob();
    emit schemaRead(ticket, statements);
}

void SqlWorker::applyChange(quint64 id, const RowChange& change)
{
    if (!m_connection.isOpen()) {
        emit changeApplied(id, ChangeOutcome::failure(SQLITE_MISUSE, kNoDatabase));
        return;
    }
    if (m_source)
        m_source->suspend();  // a read under way would keep the change from being committed
    if (beginJob(JobKind::Statements, id) != JobStart::Run) {
        emit changeApplied(id, ChangeOutcome::failure(SQLITE_INTERRUPT, kInterrupted));
        return;
    }
    const ChangeOutcome outcome = RowWriter::apply(m_connection.handle(), change);
    if (outcome.ok() && inTransaction())
        m_changesInTransaction = true;
    endJob();
    if (!outcome.ok() && outcome.code != SQLITE_INTERRUPT)
        MiscTool::printMsg("DB", QStringLiteral("exec"), outcome.message);
    emit changeApplied(id, outcome);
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
    const bool changedOutside = sourceOutOfDate();
    endJob();
    // The keys noted for the pages may be out of date: the window reads the rows afresh.
    if (changedOutside)
        emit fileChanged(0);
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
    if (m_source && m_countScheduledFor == 0)
        m_source->suspend();
}

void SqlWorker::scheduleCount(quint64 ticket)
{
    if (m_countScheduledFor == ticket)
        return;
    m_countScheduledFor = ticket;
    // Queued behind whatever has arrived meanwhile, so that page reads go first.
    QMetaObject::invokeMethod(this, [this, ticket] { countStep(ticket); }, Qt::QueuedConnection);
}

void SqlWorker::countStep(quint64 ticket)
{
    // A step queued for a read that has been replaced does nothing, and leaves the step
    // queued for the new read alone.
    if (ticket != m_countScheduledFor)
        return;
    m_countScheduledFor = 0;
    if (ticket != m_sourceTicket || !m_source)
        return;
    // Once the count has been told, the steps only note keys for jumps: the window hears
    // nothing more of them, and a stop or failure just ends them.
    const bool notingKeys = m_countToldFor == ticket;
    switch (beginJob(JobKind::Count, ticket)) {
    case JobStart::Superseded:
        return;
    case JobStart::Stopped:
        countEnded();
        if (!notingKeys)
            emit countFailed(ticket, m_countedSoFar, SQLITE_INTERRUPT, kInterrupted);
        return;
    case JobStart::Run:
        break;
    }
    const RowSource::CountProgress progress = m_source->countMore(kCountStepRows);
    endJob();
    if (!progress.outcome.ok()) {
        countEnded();
        if (!notingKeys)
            emit countFailed(ticket, progress.counted, progress.outcome.code, progress.outcome.message);
        return;
    }
    m_countedSoFar = progress.counted;
    // The window hears of the count now and then, not after every step: each report makes it
    // lay out the table again.
    if (!notingKeys && (progress.complete || !m_countReported.isValid() || m_countReported.elapsed() >= kCountReportMs)) {
        m_countReported.start();
        emit rowsCounted(ticket, progress.counted, progress.complete);
    }
    if (progress.complete)
        m_countToldFor = ticket;
    if (progress.complete && !progress.notingKeys)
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
    m_sourceTable.clear();
    m_querySql.clear();
    m_queryColumns.clear();
    m_countScheduledFor = 0;
    m_countToldFor = 0;
    m_sourceDataVersion = -1;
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
    } else if (!isRead(kind)) {
        // A copy, an export or a value read is the user's own request: newer reads do not
        // end it, a stop does.
        if (m_shuttingDown.load() || m_stoppedRequest.load() >= id)
            return JobStart::Stopped;
    } else {
        if (m_shuttingDown.load() || id < m_latestTicket.load())
            return JobStart::Superseded;
        // A stop ends a read's first page and its count; its pages can still be read.
        if (kind != JobKind::Page && m_stoppedTicket.load() >= id)
            return JobStart::Stopped;
    }
    m_job = {true, kind, id, false};
    m_jobInterrupted.store(false);
    startBusyWait(kind, id);
    return JobStart::Run;
}

void SqlWorker::endJob()
{
    bool interrupted = false;
    {
        const QMutexLocker locker(&m_jobMutex);
        interrupted = m_job.interrupted;
        m_job = {};
        m_jobInterrupted.store(false);
    }
    if (interrupted && m_source)
        m_source->suspend();
}
