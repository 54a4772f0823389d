#include "db/SqlWorker.h"

#include "db/WorkerEvents.h"

#include "db/CursorSource.h"
#include "db/DB.h"
#include "db/DatabaseDump.h"
#include "db/ExportFormat.h"
#include "db/ExportWriter.h"
#include "db/XlsxWriter.h"
#include "db/KeysetSource.h"
#include "db/RemoteDatabase.h"
#include "db/RemoteSession.h"
#include "db/RowCount.h"
#include "db/RowWriter.h"
#include "db/SchemaRead.h"
#include "db/SchemaChange.h"
#include "db/SchemaRun.h"
#include "db/StoredSource.h"
#include "db/TableInfo.h"
#include "db/TableRead.h"
#include "db/WholeRows.h"
#include "util/MiscTool.h"

#include <QTimer>

#include <algorithm>
#include <optional>

#include <sqlite3.h>

namespace {

const QString kInterrupted = QString::fromUtf8(sqlite3_errstr(SQLITE_INTERRUPT));
const QString kCannotSort = QStringLiteral("this result cannot be sorted: it was read once and kept, or SQLite cannot sort it");

}  // namespace

SqlWorker::SqlWorker(WorkerEvents& events, QObject* parent)
    : QObject(parent), m_events(events),
      m_count(new RowCount(m_gate, [this](quint64 ticket) { return shownSource(ticket); }, this)),
      m_idleRelease(new QTimer(this))
{
    qRegisterMetaType<RowChange>();
    m_idleRelease->setSingleShot(true);
    m_idleRelease->setInterval(kIdleReleaseMs);
    connect(m_idleRelease, &QTimer::timeout, this, &SqlWorker::releaseWhenIdle);
    connect(m_count, &RowCount::rowsCounted, this, [this](quint64 ticket, qint64 rows, bool complete) {
        m_events.post(&WorkerEvents::rowsCounted, ReadTicket(ticket), rows, complete);
    });
    connect(m_count, &RowCount::countFailed, this, [this](quint64 ticket, qint64 rows, int code, const QString& message) {
        m_events.post(&WorkerEvents::countFailed, ReadTicket(ticket), rows, code, message);
    });
    connect(m_count, &RowCount::ended, this, &SqlWorker::onCountEnded);
    // A page that waits for the noting may be read once a step has noted its rows.
    connect(m_count, &RowCount::stepped, this, [this] {
        if (!m_waitingPages.isEmpty())
            scheduleServe();
    });
}

SqlWorker::~SqlWorker()
{
    // Statements go before the connection they were made on.
    m_source.reset();
    dropRemote();
}

void SqlWorker::supersedeReads(quint64 ticket)
{
    m_gate.supersedeReads(ticket);
}

void SqlWorker::stop(quint64 ticket, quint64 execution, quint64 request)
{
    ++m_stops;
    m_gate.stop(ticket, execution, request);
}

void SqlWorker::shutDown()
{
    m_gate.shutDown();
}

void SqlWorker::setBusyTimeout(int milliseconds)
{
    m_gate.setBusyTimeout(milliseconds);
}

void SqlWorker::leaveThread()
{
    m_idleRelease->stop();
    dropSource();
    dropRemote();
    m_file.close();
}

bool SqlWorker::isOpen() const
{
    return m_file.isOpen() || m_remote;
}

QString SqlWorker::fileOnlyRefusal() const
{
    return m_remote ? RemoteSession::unavailable() : SqliteConnection::notOpenMessage();
}

void SqlWorker::dropRemote()
{
    // Stops go nowhere once the remote database is gone.
    m_gate.setInterruptHook({});
    m_remote.reset();
}

void SqlWorker::openRemote(ExecutionId id, const QString& address)
{
    m_file.close();
    QStringList tables;
    QStringList views;
    QString message;
    m_remote = RemoteSession::make(address, [this] { return m_gate.isInterrupted(); }, message);
    if (!m_remote) {
        m_events.post(&WorkerEvents::fileOpened, id, SQLITE_CANTOPEN, message, tables, views);
        return;
    }
    RemoteSession* remote = m_remote.get();
    m_gate.setInterruptHook([remote] { remote->stop(); });
    if (beginJob(JobKind::Statements, id) != JobStart::Run) {
        dropRemote();
        m_events.post(&WorkerEvents::fileOpened, id, SQLITE_INTERRUPT, kInterrupted, tables, views);
        return;
    }
    int code = m_remote->connect(message);
    if (code == SQLITE_OK)
        code = m_remote->readNames(tables, views, message);
    endJob();
    if (code != SQLITE_OK)
        dropRemote();
    m_events.post(&WorkerEvents::fileOpened, id, code, message, tables, views);
}

void SqlWorker::openFile(ExecutionId id, const QString& path)
{
    dropSource();
    dropRemote();
    if (RemoteDatabase::isRemoteAddress(path)) {
        openRemote(id, path);
        return;
    }
    QStringList tables;
    QStringList views;
    QString message;
    if (const int opened = m_file.open(path, message); opened != SQLITE_OK) {
        m_events.post(&WorkerEvents::fileOpened, id, opened, message, tables, views);
        return;
    }
    m_gate.watchConnection();
    m_file.applySettings();
    if (beginJob(JobKind::Statements, id) != JobStart::Run) {
        m_events.post(&WorkerEvents::fileOpened, id, SQLITE_INTERRUPT, kInterrupted, tables, views);
        return;
    }
    const int listed = m_file.readNames(tables, views, message);
    // Not after a failure: a file held by another program would be waited for once more.
    if (listed == SQLITE_OK)
        m_file.noteDataVersion();
    endJob();
    m_events.post(&WorkerEvents::fileOpened, id, listed, message, tables, views);
}

void SqlWorker::listNames(ExecutionId id)
{
    if (!isOpen() || beginJob(JobKind::Statements, id) != JobStart::Run)
        return;
    QStringList tables;
    QStringList views;
    QString message;
    const int listed = m_remote ? m_remote->readNames(tables, views, message) : m_file.readNames(tables, views, message);
    endJob();
    if (listed == SQLITE_OK)
        m_events.post(&WorkerEvents::namesListed, id, tables, views);
    else
        m_events.post(&WorkerEvents::namesFailed, id, listed, message);
}

void SqlWorker::checkForChanges(ExecutionId id)
{
    if (!m_file.isOpen() || beginJob(JobKind::Statements, id) != JobStart::Run)
        return;
    // A look in passing: a file held by another program is looked at again next time, and
    // the requests of the user that come after this one do not wait behind it.
    m_gate.setWaitsForLocks(false);
    const bool changed = m_file.changedOutside();
    m_gate.setWaitsForLocks(true);
    endJob();
    if (changed)
        m_events.post(&WorkerEvents::fileChanged, id);
}

void SqlWorker::closeFile()
{
    dropSource();
    dropRemote();
    m_file.close();
}

void SqlWorker::commitTransaction(ExecutionId id)
{
    if (m_remote) {
        QString message;
        const int result = m_remote->inTransaction() ? m_remote->commit(message) : SQLITE_OK;
        m_events.post(&WorkerEvents::transactionCommitted, id, result, message);
        return;
    }
    if (!m_file.inTransaction()) {
        m_events.post(&WorkerEvents::transactionCommitted, id, SQLITE_OK, QString());
        return;
    }
    if (m_source)
        m_source->suspend();  // a read under way would keep the commit from finishing
    // A commit is a request of its own, with a wait of its own for readers of other programs.
    m_gate.startNewRequest();
    QString message;
    const int result = m_file.commit(message);
    if (result != SQLITE_OK)
        MiscTool::printMsg("SqlWorker", QStringLiteral("commitTransaction"), message);
    m_events.post(&WorkerEvents::transactionCommitted, id, result, message);
}

void SqlWorker::browse(ReadTicket ticket, const QString& table, int sortColumn, bool descending, const QStringList& filters)
{
    if (m_remote) {
        browseRemote(ticket, table, sortColumn, descending, filters);
        return;
    }
    dropSource();
    const JobStart catalog = beginJob(JobKind::FirstPage, ticket);
    if (catalog == JobStart::Superseded)
        return;
    const std::optional<QStringList> read = TableInfo::columns(m_file.handle(), table);
    if (!read && m_file.isOpen()) {
        // Held by another program, say: that is what is said, not what a read without columns would say.
        QString message;
        const int code = m_file.latestFailure(message);
        if (catalog == JobStart::Run)
            endJob();
        m_events.post(&WorkerEvents::sourceFailed, ticket, {}, code, message);
        return;
    }
    const QStringList columns = read.value_or(QStringList());
    std::unique_ptr<RowSource> source = TableRead::sourceFor(m_file.handle(), table, columns, sortColumn, descending, filters);
    if (catalog == JobStart::Run)
        endJob();
    // The table's rows as they are are what DB's row query reads; a sorted or filtered read is not.
    start(ticket, std::move(source), columns, TableRead::isPlain(columns, sortColumn, filters) ? "getRecordsBySQL" : "browse");
    if (m_sourceTicket == ticket)
        m_sourceTable = table;
}

void SqlWorker::browseRemote(ReadTicket ticket, const QString& table, int sortColumn, bool descending,
                             const QStringList& filters)
{
    dropSource();
    const JobStart catalog = beginJob(JobKind::FirstPage, ticket);
    if (catalog == JobStart::Superseded)
        return;
    QStringList columns;
    RowSource::Outcome failure{SQLITE_INTERRUPT, kInterrupted};
    std::unique_ptr<RowSource> source;
    if (catalog == JobStart::Run) {
        source = m_remote->source(table, sortColumn, descending, filters, columns, failure);
        endJob();
    }
    if (!source) {
        m_events.post(&WorkerEvents::sourceFailed, ticket, columns, failure.code, failure.message);
        return;
    }
    start(ticket, std::move(source), columns, "browse");
    if (m_sourceTicket == ticket)
        m_sourceTable = table;
}

void SqlWorker::reread(ReadTicket ticket)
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
        m_events.post(&WorkerEvents::sourceFailed, ticket, m_source->columns(), SQLITE_INTERRUPT, kInterrupted);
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
    m_count->cancelScheduled();
    m_events.post(&WorkerEvents::sourceReady, ticket, m_source->columns(), firstPage, firstPage.rowCount() < RowSource::kPageRows);
    // Goes on from where it was; a count that was complete says so at once.
    m_count->schedule(ticket);
}

void SqlWorker::readQuery(ReadTicket ticket, int column, bool descending, const QStringList& filters)
{
    const QString sql = m_querySql;
    const QStringList columns = m_queryColumns;
    dropSource();
    const bool asItCame = column < 0 && RowFilter::fromTexts(columns, filters).isEmpty();
    std::unique_ptr<RowSource> source;
    if (!sql.isEmpty() && m_remote)
        source = m_remote->querySource(sql, columns, column, descending, filters);
    else if (!sql.isEmpty() && asItCame)
        source = std::make_unique<CursorSource>(m_file.handle(), sql, columns);
    else if (!sql.isEmpty())
        source = CursorSource::ofQuery(m_file.handle(), sql, columns, column, descending, filters);
    if (!source) {
        m_events.post(&WorkerEvents::sourceFailed, ticket, columns, SQLITE_MISUSE, kCannotSort);
        return;
    }
    start(ticket, std::move(source), columns, "readQuery");
    // Also when the read was stopped or failed: the query can be shown again, as it came or
    // in another order. A read asked for since comes after this and drops it.
    m_querySql = sql;
    m_queryColumns = columns;
}

void SqlWorker::start(ReadTicket ticket, std::unique_ptr<RowSource> source, const QStringList& columns, const char* method)
{
    if (!isOpen()) {
        DB::logSelectFailed(method);
        const QString reason = m_file.connection().errorMessage();
        m_events.post(&WorkerEvents::sourceFailed, ticket, columns, SQLITE_CANTOPEN, reason.isEmpty() ? SqliteConnection::notOpenMessage() : reason);
        return;
    }
    switch (beginJob(JobKind::FirstPage, ticket)) {
    case JobStart::Superseded:
        return;
    case JobStart::Stopped:
        m_events.post(&WorkerEvents::sourceFailed, ticket, columns, SQLITE_INTERRUPT, kInterrupted);
        return;
    case JobStart::Run:
        break;
    }
    RowPage firstPage;
    const RowSource::Outcome outcome = source->readPage(0, firstPage);
    m_source = std::move(source);
    m_sourceTicket = ticket;
    m_sourceDataVersion = m_file.dataVersion();
    endJob();
    if (!outcome.ok()) {
        if (outcome.code != SQLITE_INTERRUPT)
            DB::logSelectFailed(method);
        dropSource();
        m_events.post(&WorkerEvents::sourceFailed, ticket, columns, outcome.code, outcome.message);
        return;
    }
    const bool complete = firstPage.rowCount() < RowSource::kPageRows;
    m_events.post(&WorkerEvents::sourceReady, ticket, columns, firstPage, complete);
    if (complete)
        m_source->suspend();
    else
        m_count->schedule(ticket);
}

void SqlWorker::runConsole(ExecutionId id, ReadTicket ticket, const QString& sql, const QVariantHash& parameters)
{
    if (!isOpen()) {
        m_events.post(&WorkerEvents::consoleRan, id, {SQLITE_MISUSE, SqliteConnection::notOpenMessage(), 1});
        return;
    }
    if (m_source)
        m_source->suspend();
    if (beginJob(JobKind::Statements, id) != JobStart::Run) {
        RunOutcome outcome;
        outcome.code = SQLITE_INTERRUPT;
        outcome.message = kInterrupted;
        outcome.transactionOpen = m_remote ? m_remote->inTransaction() : m_file.inTransaction();
        m_events.post(&WorkerEvents::consoleRan, id, outcome);
        return;
    }
    ConsoleRun::Result run = m_remote ? m_remote->runConsole(sql, parameters) : m_console.run(sql, parameters);
    endJob();
    reportRun(id, ticket, run);
}

void SqlWorker::reportRun(ExecutionId id, ReadTicket ticket, ConsoleRun::Result& run)
{
    // Statements may have created, dropped or renamed tables: the window lists them anew,
    // then learns what ran, and then gets the rows it is to show. Names that could not be
    // read are not listed: an empty list would empty the window's.
    if (run.namesListed == SQLITE_OK)
        m_events.post(&WorkerEvents::namesListed, id, run.tables, run.views);
    if (run.shown) {
        QList<QueryResult> results = run.earlier;
        results.append(*run.shown);
        m_events.post(&WorkerEvents::resultsKept, id, results);
    }
    m_events.post(&WorkerEvents::consoleRan, id, run.outcome);
    // A read asked for after the run replaces what the run would show.
    if (run.shown && ticket > m_gate.latestTicket())
        showQuery(ticket, *run.shown, run, std::move(run.reader));
}

void SqlWorker::showResult(ReadTicket ticket, const QueryResult& result)
{
    if (ticket < m_gate.latestTicket())
        return;  // a read asked for since replaces it
    ConsoleRun::Result run;
    run.outcome.code = result.code;
    showQuery(ticket, result, run, SqliteStatement());
}

void SqlWorker::showQuery(ReadTicket ticket, const ConsoleRun::ShownQuery& query, const ConsoleRun::Result& run,
                          SqliteStatement reader)
{
    dropSource();
    if (query.stored) {
        m_source = std::make_unique<StoredSource>(query.columns, query.pages);
    } else if (m_remote) {
        m_source = m_remote->querySource(query.sql, query.columns);
        m_querySql = query.sql;
        m_queryColumns = query.columns;
    } else {
        auto source = std::make_unique<CursorSource>(m_file.handle(), query.sql, query.columns);
        if (reader)
            source->adoptReader(std::move(reader), query.rowsReturned);
        m_source = std::move(source);
        m_querySql = query.sql;
        m_queryColumns = query.columns;
    }
    m_sourceTicket = ticket;
    m_sourceDataVersion = m_file.dataVersion();
    // A query that failed part-way shows the rows before the failure, never as all of them.
    const bool failedInQuery = run.failedInQuery;
    const RowPage& firstPage = query.pages.first();
    const bool firstPageHoldsAll = query.complete && query.pages.size() == 1 && query.rowsReturned <= RowSource::kPageRows;
    m_events.post(&WorkerEvents::sourceReady, ticket, query.columns, firstPage, firstPageHoldsAll && !failedInQuery);
    if (failedInQuery)
        m_events.post(&WorkerEvents::countFailed, ticket, query.rowsReturned, run.outcome.code, run.runMessage);
    else if (firstPageHoldsAll)
        m_source->suspend();
    else
        m_count->schedule(ticket);
}

void SqlWorker::copyRows(ReadTicket ticket, TransferId id, const QList<qint64>& ranges, const QList<int>& columns, bool headers)
{
    if (ticket != m_sourceTicket || !m_source) {
        m_events.post(&WorkerEvents::copyFailed, id, SqliteConnection::notOpenMessage());
        return;
    }
    if (beginJob(JobKind::Copy, id) != JobStart::Run) {
        m_events.post(&WorkerEvents::copyFailed, id, kInterrupted);
        return;
    }
    const WholeRows::Copied copied = WholeRows::copy(*m_source, ranges, columns, headers);
    endJob();
    if (!copied.outcome.ok()) {
        m_events.post(&WorkerEvents::copyFailed, id, copied.outcome.message);
        return;
    }
    m_events.post(&WorkerEvents::rowsCopied, id, copied.text, copied.html, copied.rows);
}

void SqlWorker::exportRows(ReadTicket ticket, TransferId id, const QString& path, ExportFormat::Kind kind, char separator)
{
    if (ticket != m_sourceTicket || !m_source) {
        m_events.post(&WorkerEvents::exportFailed, id, SQLITE_MISUSE, SqliteConnection::notOpenMessage());
        return;
    }
    if (beginJob(JobKind::Export, id) != JobStart::Run) {
        m_events.post(&WorkerEvents::exportFailed, id, SQLITE_INTERRUPT, kInterrupted);
        return;
    }
    const ExportFormat format = ExportFormat::forShownRows(m_file.handle(), m_sourceTable, m_source->columns(), kind, separator);
    if (!format.refusal().isEmpty()) {
        endJob();
        m_events.post(&WorkerEvents::exportFailed, id, SQLITE_MISUSE, format.refusal());
        return;
    }
    const auto onProgress = [this, id](qint64 rows) { m_events.post(&WorkerEvents::exportProgress, id, rows); };
    const ExportWriter::Outcome written = kind == ExportFormat::Kind::Xlsx
                                              ? XlsxWriter(path, format.uniqueColumns()).write(*m_source, onProgress)
                                              : ExportWriter(path, format).write(*m_source, onProgress);
    endJob();
    if (!written.ok()) {
        m_events.post(&WorkerEvents::exportFailed, id, written.code, written.message);
        return;
    }
    m_events.post(&WorkerEvents::exported, id, written.rows);
}

void SqlWorker::readValue(ReadTicket ticket, TransferId id, qint64 row, int column)
{
    readValueWhenNoted(ticket, id, row, column, false);
}

void SqlWorker::readValueWhenNoted(ReadTicket ticket, TransferId id, qint64 row, int column, bool waited)
{
    // A value far into sorted rows (the current cell after Ctrl+End) waits for the noting as
    // its page does, and with it: read at once, it would step there in one go, and hold up
    // the pages and what the window hears of the jump. Asked again behind the next step; a
    // jump stopped meanwhile leaves it unread.
    const qint64 page = row / RowSource::kPageRows;
    const bool waits = ticket == m_sourceTicket && m_source && !m_source->pageReady(page);
    if (waits && (m_waitingPages.contains(page) || !waited)) {
        if (!m_waitingPages.contains(page))
            readPage(ticket, page);
        QMetaObject::invokeMethod(
            this, [this, ticket, id, row, column] { readValueWhenNoted(ticket, id, row, column, true); }, Qt::QueuedConnection);
        return;
    }
    // Every request is answered, a value that could not be read with kValueUnread, so that
    // the one who asked knows it may ask for another.
    if (waits || ticket != m_sourceTicket || !m_source || beginJob(JobKind::Value, id) != JobStart::Run) {
        m_events.post(&WorkerEvents::valueRead, id, kValueUnread, QByteArray());
        return;
    }
    const WholeRows::Value value = WholeRows::value(*m_source, row, column);
    endJob();
    m_events.post(&WorkerEvents::valueRead, id, value.outcome.ok() ? value.type : kValueUnread, value.outcome.ok() ? value.bytes : QByteArray());
}

void SqlWorker::readSchema(ReadTicket ticket, const QString& table)
{
    if (beginJob(JobKind::FirstPage, ticket) != JobStart::Run)
        return;
    const QStringList statements =
        (m_remote ? m_remote->schema(table) : TableInfo::schema(m_file.handle(), table)).value_or(QStringList());
    endJob();
    m_events.post(&WorkerEvents::schemaRead, ticket, statements);
}

void SqlWorker::describeColumns(ExecutionId id, const QString& table)
{
    if (!m_file.isOpen()) {
        m_events.post(&WorkerEvents::columnsDescribed, id, SQLITE_MISUSE, fileOnlyRefusal(),
                      QList<TableInfo::ColumnDefinition>());
        return;
    }
    if (beginJob(JobKind::Statements, id) != JobStart::Run) {
        m_events.post(&WorkerEvents::columnsDescribed, id, SQLITE_INTERRUPT, kInterrupted, QList<TableInfo::ColumnDefinition>());
        return;
    }
    const std::optional<QList<TableInfo::ColumnDefinition>> columns = TableInfo::columnDefinitions(m_file.handle(), table);
    QString message;
    int code = SQLITE_OK;
    if (!columns && (code = TableInfo::lastReadFailure(m_file.handle(), message)) == SQLITE_OK) {
        code = SQLITE_ERROR;
        message = QStringLiteral("the columns of %1 could not be read").arg(table);
    }
    endJob();
    m_events.post(&WorkerEvents::columnsDescribed, id, code, message, columns.value_or(QList<TableInfo::ColumnDefinition>()));
}

void SqlWorker::applyChange(ExecutionId id, const RowChange& change)
{
    if (!isOpen()) {
        m_events.post(&WorkerEvents::changeApplied, id, ChangeOutcome::failure(SQLITE_MISUSE, SqliteConnection::notOpenMessage()));
        return;
    }
    if (m_source)
        m_source->suspend();  // a read under way would keep the change from being committed
    if (beginJob(JobKind::Statements, id) != JobStart::Run) {
        m_events.post(&WorkerEvents::changeApplied, id, ChangeOutcome::failure(SQLITE_INTERRUPT, kInterrupted));
        return;
    }
    const ChangeOutcome outcome = m_remote ? m_remote->apply(change) : RowWriter::apply(m_file.handle(), change);
    if (outcome.ok() && m_file.inTransaction())
        m_file.setChangesInTransaction(true);
    endJob();
    if (!outcome.ok() && outcome.code != SQLITE_INTERRUPT)
        MiscTool::printMsg("RowWriter", QStringLiteral("apply"), outcome.message);
    m_events.post(&WorkerEvents::changeApplied, id, outcome);
}

void SqlWorker::readSchemaContext(ExecutionId id, const QString& table)
{
    if (!m_file.isOpen() || beginJob(JobKind::Statements, id) != JobStart::Run) {
        m_events.post(&WorkerEvents::schemaContextRead, id, SQLITE_MISUSE, fileOnlyRefusal(), SchemaChange::Context());
        return;
    }
    QString message;
    std::optional<SchemaChange::Context> context = SchemaChange::readContext(m_file.handle(), table, message);
    endJob();
    if (context)
        m_events.post(&WorkerEvents::schemaContextRead, id, SQLITE_OK, QString(), *context);
    else
        m_events.post(&WorkerEvents::schemaContextRead, id, SQLITE_ERROR, message, SchemaChange::Context());
}

void SqlWorker::changeSchema(ExecutionId id, const SchemaScript& script)
{
    SchemaRun::Outcome refused;
    refused.code = SQLITE_MISUSE;
    refused.message = fileOnlyRefusal();
    if (!m_file.isOpen()) {
        m_events.post(&WorkerEvents::schemaChanged, id, refused);
        return;
    }
    // The rows shown hold statements on the table that the change drops: they go, and the
    // window reads them again once the change has ended.
    dropSource();
    if (beginJob(JobKind::Statements, id) != JobStart::Run) {
        refused.code = SQLITE_INTERRUPT;
        refused.message = kInterrupted;
        m_events.post(&WorkerEvents::schemaChanged, id, refused);
        return;
    }
    SchemaRun run(m_file.handle(), script);
    const SchemaRun::Outcome outcome =
        run.run([this, id](int done, int total) { m_events.post(&WorkerEvents::schemaProgress, id, done, total); });
    endJob();
    // Settled once the stop no longer holds, so that the rollback itself is never stopped.
    if (!outcome.ok())
        run.settle();
    if (!outcome.ok() && outcome.code != SQLITE_INTERRUPT)
        MiscTool::printMsg("SchemaRun", QStringLiteral("run"), outcome.message);
    QStringList tables;
    QStringList views;
    QString message;
    if (m_file.readNames(tables, views, message) == SQLITE_OK)
        m_events.post(&WorkerEvents::namesListed, id, tables, views);
    m_events.post(&WorkerEvents::schemaChanged, id, outcome);
}

void SqlWorker::readPage(ReadTicket ticket, qint64 page)
{
    if (ticket != m_sourceTicket || !m_source)
        return;
    if (!m_source->pageReady(page) && std::all_of(m_waitingPages.begin(), m_waitingPages.end(),
                                                   [this](qint64 waiting) { return m_source->pageReady(waiting); }))
        m_stopsWhenJumpBegan = m_stops.load();  // a jump begins: a stop from now on ends it
    m_waitingPages.removeAll(page);
    m_waitingPages.append(page);
    while (m_waitingPages.size() > kMaxWaitingPages)
        m_events.post(&WorkerEvents::pageFailed, ticket, m_waitingPages.takeFirst(), SQLITE_ABORT, QString());
    scheduleServe();
}

void SqlWorker::scheduleServe()
{
    if (m_serveScheduled)
        return;
    m_serveScheduled = true;
    QMetaObject::invokeMethod(this, &SqlWorker::serveWaitingPage, Qt::QueuedConnection);
}

void SqlWorker::serveWaitingPage()
{
    m_serveScheduled = false;
    if (m_waitingPages.isEmpty() || !m_source) {
        m_waitingPages.clear();
        return;
    }
    const std::optional<qint64> next = nextPageToServe();
    if (!next) {
        noteForWaitingPages();
        return;
    }
    const qint64 page = *next;
    m_waitingPages.removeOne(page);
    const ReadTicket ticket(m_sourceTicket);
    if (beginJob(JobKind::Page, ticket) != JobStart::Run) {
        m_waitingPages.clear();
        return;
    }
    RowPage rows;
    const RowSource::Outcome outcome = m_source->readPage(page, rows);
    // Another connection committed since the rows shown began to be read: the keys noted for
    // their pages may be out of date, and the window reads the rows afresh.
    const bool changedOutside = m_file.changedSince(m_sourceDataVersion);
    endJob();
    if (changedOutside)
        m_events.post(&WorkerEvents::fileChanged, ExecutionId());
    // A page that fails part-way still shows the rows before the failure.
    if (outcome.ok() || rows.rowCount() > 0)
        m_events.post(&WorkerEvents::pageRead, ticket, rows);
    if (!outcome.ok())
        m_events.post(&WorkerEvents::pageFailed, ticket, page, outcome.code, outcome.message);
    if (!m_waitingPages.isEmpty())
        scheduleServe();
    m_idleRelease->start();
}

std::optional<qint64> SqlWorker::nextPageToServe() const
{
    // The lowest page first: the few that wait are on screen or were a moment ago, and a
    // source read front to back then never goes back to its start between them. A page far
    // into sorted rows waits until the rows before it are noted.
    std::optional<qint64> lowestReady;
    for (const qint64 page : m_waitingPages) {
        if (m_source->pageReady(page) && (!lowestReady || page < *lowestReady))
            lowestReady = page;
    }
    return lowestReady;
}

void SqlWorker::noteForWaitingPages()
{
    reportJumpProgress();
    // The count's steps note on, and serve the pages again after each.
    if (m_count->isScheduled())
        return;
    // The count was stopped before the noting was done: the jump notes on by itself, a step
    // at a time, as a page read (which a stop of the count does not refuse), each step queued
    // behind what was asked meanwhile. A stop since the jump began ends it.
    const ReadTicket ticket(m_sourceTicket);
    if (m_stops.load() != m_stopsWhenJumpBegan || beginJob(JobKind::Page, ticket) != JobStart::Run) {
        failWaitingJumps(SQLITE_INTERRUPT, kInterrupted);
        return;
    }
    const RowSource::CountProgress noted = m_source->countMore(RowCount::kCountStepRows);
    endJob();
    if (!noted.outcome.ok()) {
        failWaitingJumps(noted.outcome.code, noted.outcome.message);
        return;
    }
    scheduleServe();
}

void SqlWorker::failWaitingJumps(int code, const QString& message)
{
    const ReadTicket ticket(m_sourceTicket);
    for (qsizetype index = m_waitingPages.size() - 1; index >= 0; --index) {
        if (!m_source->pageReady(m_waitingPages[index]))
            m_events.post(&WorkerEvents::pageFailed, ticket, m_waitingPages.takeAt(index), code, message);
    }
    m_jumpReported.invalidate();
    if (!m_waitingPages.isEmpty())
        scheduleServe();
}

void SqlWorker::reportJumpProgress()
{
    // Now and then, as the count is: each report changes the window's message line.
    if (m_jumpReported.isValid() && m_jumpReported.elapsed() < RowCount::kCountReportMs)
        return;
    m_jumpReported.start();
    const RowSource::NotingProgress progress = m_source->notingProgress();
    const qint64 farthest = *std::max_element(m_waitingPages.begin(), m_waitingPages.end());
    m_events.post(&WorkerEvents::jumpProgress, ReadTicket(m_sourceTicket), farthest * RowSource::kPageRows, progress.noted,
                  progress.total);
}

void SqlWorker::onCountEnded(bool stopped)
{
    m_idleRelease->start();
    if (!m_source || m_waitingPages.isEmpty())
        return;
    // A stop ends the noting and the jumps that waited for it; the pages that no longer
    // wait for it are read.
    if (stopped)
        failWaitingJumps(SQLITE_INTERRUPT, kInterrupted);
    else
        scheduleServe();
}

void SqlWorker::releaseWhenIdle()
{
    // A count under way keeps its statement; it lets go when it ends or is stopped.
    if (m_source && !m_count->isScheduled())
        m_source->suspend();
}

RowSource* SqlWorker::shownSource(quint64 ticket) const
{
    return ticket == m_sourceTicket ? m_source.get() : nullptr;
}

void SqlWorker::dropSource()
{
    m_source.reset();
    m_sourceTable.clear();
    m_querySql.clear();
    m_queryColumns.clear();
    m_count->reset();
    m_sourceDataVersion = -1;
    m_sourceTicket = 0;
    m_waitingPages.clear();
}

SqlWorker::JobStart SqlWorker::beginJob(JobKind kind, quint64 id)
{
    return m_gate.begin(kind, id);
}

void SqlWorker::endJob()
{
    if (m_gate.end() && m_source)
        m_source->suspend();
    if (!m_remote)
        return;
    if (const QString notice = m_remote->takeNotice(); !notice.isEmpty())
        m_events.post(&WorkerEvents::remoteNotice, notice);
}

void SqlWorker::dumpDatabase(TransferId id, const QString& path)
{
    if (!m_file.isOpen()) {
        m_events.post(&WorkerEvents::exportFailed, id, SQLITE_MISUSE, fileOnlyRefusal());
        return;
    }
    if (beginJob(JobKind::Export, id) != JobStart::Run) {
        m_events.post(&WorkerEvents::exportFailed, id, SQLITE_INTERRUPT, kInterrupted);
        return;
    }
    if (m_source)
        m_source->suspend();  // the dump's transaction starts and ends with no read of ours under way
    const ExportWriter::Outcome written =
        DatabaseDump(m_file.handle(), path)
            .write([this, id](qint64 rows) { m_events.post(&WorkerEvents::exportProgress, id, rows); },
                   [this] { return m_gate.isInterrupted(); });
    endJob();
    if (!written.ok()) {
        m_events.post(&WorkerEvents::exportFailed, id, written.code, written.code == SQLITE_INTERRUPT ? kInterrupted : written.message);
        return;
    }
    m_events.post(&WorkerEvents::exported, id, written.rows);
}

void SqlWorker::readStructure(ExecutionId id)
{
    if (!m_file.isOpen()) {
        m_events.post(&WorkerEvents::structureRead, id, SQLITE_MISUSE, fileOnlyRefusal(), SchemaSnapshot());
        return;
    }
    if (beginJob(JobKind::Statements, id) != JobStart::Run) {
        m_events.post(&WorkerEvents::structureRead, id, SQLITE_INTERRUPT, kInterrupted, SchemaSnapshot());
        return;
    }
    SchemaSnapshot snapshot;
    QString message;
    const int code = SchemaRead::read(m_file.handle(), snapshot, message);
    endJob();
    m_events.post(&WorkerEvents::structureRead, id, code, message, snapshot);
}

void SqlWorker::runTask(ExecutionId id, const WorkerTask::Run& task)
{
    if (!m_file.isOpen()) {
        m_events.post(&WorkerEvents::taskEnded, id, WorkerTask::Outcome{SQLITE_MISUSE, fileOnlyRefusal(), 0, {}});
        return;
    }
    if (m_source)
        m_source->suspend();  // a read under way would keep the task from committing
    if (beginJob(JobKind::Statements, id) != JobStart::Run) {
        m_events.post(&WorkerEvents::taskEnded, id, WorkerTask::Outcome{SQLITE_INTERRUPT, kInterrupted, 0, {}});
        return;
    }
    QElapsedTimer sinceReport;
    sinceReport.start();
    const WorkerTask::Outcome outcome = task(m_file.handle(), [this, id, &sinceReport](const WorkerTask::Progress& progress) {
        if (sinceReport.elapsed() >= kTaskReportMs) {
            sinceReport.restart();
            m_events.post(&WorkerEvents::taskProgress, id, progress);
        }
        return !m_gate.isInterrupted();
    });
    endJob();
    m_events.post(&WorkerEvents::taskEnded, id, outcome);
}
