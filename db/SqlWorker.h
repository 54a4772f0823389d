#pragma once

#include "db/ConsoleRun.h"
#include "db/ExportFormat.h"
#include "db/JobGate.h"
#include "db/RequestId.h"
#include "db/RowChange.h"
#include "db/RowPage.h"
#include "db/RunOutcome.h"
#include "db/SchemaScript.h"
#include "db/WorkerFile.h"
#include "db/WorkerTask.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QVariantHash>

#include <atomic>
#include <memory>
#include <optional>

class QTimer;
class RemoteSession;
class RowCount;
class RowSource;
class WorkerEvents;

// Runs every statement of the browser on a thread of its own, on a connection it owns:
// the rows of a table or query in pages, the background count of those rows, and the
// statements typed into the console. Requests arrive as queued calls and are served in
// order, so that console statements and reads see one another's effects, uncommitted ones
// included. A read is known by its ticket; a newer read replaces the older one. A copy, an
// export or a value read works on the read shown but is no read of its own: no newer read
// ends it, only a stop does.
//
// Results go back as reports posted to WorkerEvents, on the window's thread. The thread-safe
// calls (marked so) may be made from any thread.
// The worker keeps the gate through which every job passes (JobGate) and the rows shown; the
// file (WorkerFile), the console's statements (ConsoleRun), the count (RowCount), whole rows
// (WholeRows), exports (ExportWriter), changes (RowWriter) and how a table is read (TableRead)
// are the classes it calls.
class SqlWorker final : public QObject
{
    Q_OBJECT

public:
    // Page requests waiting beyond this many are dropped, the oldest first: while the user
    // drags through a table only the latest pages are worth reading.
    static constexpr int kMaxWaitingPages = 8;
    // A cursor left open holds a read lock; after this long without a request it is let go.
    static constexpr int kIdleReleaseMs = 250;
    // The type valueRead gives for a value that could not be read.
    static constexpr int kValueUnread = -1;
    // How often, at most, a long job's progress is posted.
    static constexpr int kTaskReportMs = 200;

    // Reports go to `events`, which lives on the window's thread and outlives the worker.
    explicit SqlWorker(WorkerEvents& events, QObject* parent = nullptr);
    ~SqlWorker() override;

    // Thread-safe. A read with this ticket is coming: older reads stop, whatever they run.
    // Statements, copies, exports and value reads go on.
    void supersedeReads(quint64 ticket);
    // Thread-safe. Stops what runs now (statement, read, count, copy, export or value read),
    // and every one requested so far that has not started yet: reads up to `ticket`,
    // statements up to `execution`, copies, exports and value reads up to `request`.
    void stop(quint64 ticket, quint64 execution, quint64 request);
    // Thread-safe. Stops whatever runs and every read still to come; for leaving at once.
    void shutDown();
    // Called on the worker's thread as it ends: the file is let go and the timer stopped there.
    void leaveThread();
    // Thread-safe. How long a request waits for a file another program holds
    // (SqliteConnection::kBusyTimeoutMs unless set).
    void setBusyTimeout(int milliseconds);

public slots:
    // Connects to the file and lists its tables and views (fileOpened); an address of a remote
    // database (RemoteDatabase::isRemoteAddress) connects to that instead, and what a file's
    // own connection does (its structure, changes to its schema, tasks, a dump, new rows) is
    // then refused, saying so. A file that is not a
    // database, whose journal is not a plain file, or that another program holds longer than
    // the busy wait, fails here. Foreign keys are enforced unless the setting says otherwise
    // (WorkerFile::kForeignKeysSetting).
    void openFile(ExecutionId id, const QString& path);
    // Lists the tables and views of the file afresh (namesListed, or namesFailed).
    void listNames(ExecutionId id);
    // Tells whether another connection has committed to the file since the file was opened
    // or looked at last (fileChanged); this connection's own changes do not count.
    void checkForChanges(ExecutionId id);
    // Lets the file go; a transaction left open is rolled back.
    void closeFile();
    // Commits the transaction left open (transactionCommitted); a failure keeps it open.
    void commitTransaction(ExecutionId id);
    // Shows a table or view: its columns and first page, then its count in the background.
    // Sorted by a column (a position, from 0; -1: the table's own order), SQLite sorting.
    // Filtered by texts typed under the columns (see RowFilter).
    void browse(ReadTicket ticket, const QString& table, int sortColumn = -1, bool descending = false,
                const QStringList& filters = {});
    // Reads the rows of the table shown afresh under a new ticket, after a change that moved
    // no row: a table read by its key keeps the keys its count noted (and the count), so the
    // rows anywhere in it are one seek away at once; any other read starts again.
    void reread(ReadTicket ticket);
    // Shows the query that the console showed last sorted by a column (-1: as it came) and
    // filtered by texts typed under its columns (see RowFilter). A result that was read once
    // and kept cannot be sorted or filtered: sourceFailed says so.
    void readQuery(ReadTicket ticket, int column, bool descending, const QStringList& filters = {});
    // Runs the console's text: each statement in turn, until one fails. The last statement
    // that returns columns is shown under its own column names with this ticket: its first
    // page is read at its turn, the rest on demand. What follows the statements (whether the
    // query can be sorted, the tables and views) is part of the run, so a stop ends its waits
    // too; names that could not be read are not listed.
    void runConsole(ExecutionId id, ReadTicket ticket, const QString& sql, const QVariantHash& parameters);
    // Shows the rows of a query a run kept: from memory when they were read whole, by running
    // it again when it only reads.
    void showResult(ReadTicket ticket, const QueryResult& result);
    void readPage(ReadTicket ticket, qint64 page);
    // Copies rows of the read shown, with their whole values: `ranges` holds pairs of first
    // row and row count, `columns` the columns' positions (rowsCopied or copyFailed). `id`
    // is the request's, for stop().
    void copyRows(ReadTicket ticket, TransferId id, const QList<qint64>& ranges, const QList<int>& columns, bool headers);
    // Writes every row of the read shown, whole values, to a file: CSV with the separator,
    // SQL statements, JSON, Markdown (see ExportFormat and ExportWriter) or an Excel workbook
    // (XlsxWriter). A stop or a failure leaves no file
    // (exportProgress, exported, exportFailed). From a statement of its own: it runs to its
    // end or until stopped, whatever is read meanwhile.
    void exportRows(ReadTicket ticket, TransferId id, const QString& path, ExportFormat::Kind kind, char separator);
    // Reads one value whole: the cell at (row, column) of the read shown (valueRead; nothing
    // when it is stopped or fails).
    void readValue(ReadTicket ticket, TransferId id, qint64 row, int column);
    // The statements that made the table or view, its indexes and triggers (schemaRead).
    void readSchema(ReadTicket ticket, const QString& table);
    // What a new row of the table needs to know of its columns (columnsDescribed).
    void describeColumns(ExecutionId id, const QString& table);
    // Changes rows of a table (see RowWriter), whole or not at all; Stop, as for a statement
    // (changeApplied).
    void applyChange(ExecutionId id, const RowChange& change);
    // Writes the whole file as SQL text that makes it again (see DatabaseDump), reporting as
    // an export does (exportProgress, exported, exportFailed); a stop leaves no file.
    void dumpDatabase(TransferId id, const QString& path);

    // Reads the whole schema of the file (see SchemaRead) as statements do; Stop stops it
    // (structureRead).
    void readStructure(ExecutionId id);
    // Runs a long job that writes to the file (an import, say) as a statement: Stop ends it,
    // and its progress is posted at most every kTaskReportMs (taskProgress, then taskEnded).
    // Refused while no file is open.
    void runTask(ExecutionId id, const WorkerTask::Run& task);

    // What a change to the schema needs to know of the file, and of `table` when one is named
    // (schemaContextRead).
    void readSchemaContext(ExecutionId id, const QString& table);
    // Runs the statements of a change to the schema (see SchemaRun), whole or not at all:
    // the rows shown are let go first, a stop or a failure rolls everything back. Its
    // progress (schemaProgress), the names afresh (namesListed), then how it ended (schemaChanged).
    void changeSchema(ExecutionId id, const SchemaScript& script);

private:
    using JobKind = JobGate::Kind;
    using JobStart = JobGate::Start;

    bool isOpen() const;
    // Why a request that only a file's connection serves was refused.
    QString fileOnlyRefusal() const;
    void openRemote(ExecutionId id, const QString& address);
    void dropRemote();
    void browseRemote(ReadTicket ticket, const QString& table, int sortColumn, bool descending, const QStringList& filters);
    // After the statements of a run: the names, the rows kept, how it went, then the query shown.
    void reportRun(ExecutionId id, ReadTicket ticket, ConsoleRun::Result& run);

    // Reads the first page of a new read and shows it; `method` names the read in the log
    // line of its failure.
    void start(ReadTicket ticket, std::unique_ptr<RowSource> source, const QStringList& columns, const char* method);
    // `reader`, when given, is the query's statement, stepped past the rows of its first page.
    void showQuery(ReadTicket ticket, const ConsoleRun::ShownQuery& query, const ConsoleRun::Result& run,
                   SqliteStatement reader);
    // The source of the read with this ticket, when it is the one shown.
    RowSource* shownSource(quint64 ticket) const;
    void serveWaitingPage();
    // `waited`: the value has waited for its page to be noted, and asks no more for it.
    void readValueWhenNoted(ReadTicket ticket, TransferId id, qint64 row, int column, bool waited);
    // The page to read next: the lowest that can be read now; none while every page that
    // waits needs rows the noting has still to reach.
    std::optional<qint64> nextPageToServe() const;
    // Every page that waits needs rows not noted yet: the noting goes on for them.
    void noteForWaitingPages();
    // The pages that wait for the noting fail with this code: the jump is over.
    void failWaitingJumps(int code, const QString& message);
    void reportJumpProgress();
    void onCountEnded(bool stopped);
    void scheduleServe();
    void dropSource();
    void releaseWhenIdle();

    // The job gate (see JobGate::begin). After a job that was interrupted, the source's
    // statements are reset: SQLite keeps a connection interrupted until none of its
    // statements runs.
    JobStart beginJob(JobKind kind, quint64 id);
    void endJob();

    WorkerEvents& m_events;
    WorkerFile m_file;
    JobGate m_gate{m_file.connection()};
    ConsoleRun m_console{m_file, m_gate};
    // A remote database open in place of the file; the gate's interrupt hook reaches it.
    std::unique_ptr<RemoteSession> m_remote;
    std::unique_ptr<RowSource> m_source;
    quint64 m_sourceTicket = 0;
    QString m_sourceTable;  // the table or view shown; empty for a query
    // The console's query that is shown, when it can be run again (to be sorted or filtered).
    QString m_querySql;
    QStringList m_queryColumns;
    QList<qint64> m_waitingPages;  // the latest request last
    QElapsedTimer m_jumpReported;  // since the window last heard how far a jump has come
    std::atomic<quint64> m_stops{0};   // the stops asked for so far
    quint64 m_stopsWhenJumpBegan = 0;  // m_stops when a page that waits for the noting was asked for
    bool m_serveScheduled = false;
    qint64 m_sourceDataVersion = -1;  // when the rows shown began to be read
    RowCount* m_count;      // child: moves to the worker's thread with it
    QTimer* m_idleRelease;  // child: moves to the worker's thread with it
};
