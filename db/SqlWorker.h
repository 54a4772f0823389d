#pragma once

#include "db/RowChange.h"
#include "db/RowPage.h"
#include "db/RunOutcome.h"
#include "db/SqliteConnection.h"
#include "db/SqliteStatement.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QTimer>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class RowSource;
struct sqlite3_stmt;

// Runs every statement of the browser on a thread of its own, on a connection it owns:
// the rows of a table or query in pages, the background count of those rows, and the
// statements typed into the console. Requests arrive as queued calls and are served in
// order, so that console statements and reads see one another's effects, uncommitted ones
// included. A read is known by its ticket; a newer read replaces the older one. A copy, an
// export or a value read works on the read shown but is no read of its own: no newer read
// ends it, only a stop does.
//
// Results go back as signals. The thread-safe calls (marked so) may be made from any thread.
class SqlWorker final : public QObject
{
    Q_OBJECT

public:
    static constexpr int kCountStepRows = 32768;
    // Page requests waiting beyond this many are dropped, the oldest first: while the user
    // drags through a table only the latest pages are worth reading.
    static constexpr int kMaxWaitingPages = 8;
    // A cursor left open holds a read lock; after this long without a request it is let go.
    static constexpr int kIdleReleaseMs = 250;
    static constexpr int kCountReportMs = 100;
    // How many virtual machine steps SQLite takes between two looks at whether to stop.
    static constexpr int kProgressSteps = 1000;
    // How long one request waits in all for a file that another connection holds (however
    // many statements it takes), and how often it looks again.
    static constexpr int kBusyTimeoutMs = 5000;
    static constexpr int kBusyPauseMs = 10;
    // The setting that turns off the enforcement of foreign keys on the files opened (on when unset).
    static constexpr const char* kForeignKeysSetting = "ENFORCE_FOREIGN_KEYS";
    // The rows of a query that must not run again that are kept for display.
    static constexpr qint64 kMostStoredRows = 100000;
    // A copy holds its rows whole until it is pasted: it stops past this many bytes.
    static constexpr qint64 kMostCopiedBytes = qint64(512) * 1024 * 1024;
    // The type valueRead gives for a value that could not be read.
    static constexpr int kValueUnread = -1;

    explicit SqlWorker(QObject* parent = nullptr);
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
    // Thread-safe. How long a request waits for a file another program holds (kBusyTimeoutMs).
    void setBusyTimeout(int milliseconds);

public slots:
    // Connects to the file and lists its tables and views (fileOpened); a file that is not a
    // database, whose journal is not a plain file, or that another program holds longer than
    // the busy wait, fails here. Foreign keys are enforced unless the setting says otherwise.
    void openFile(quint64 id, const QString& path);
    // Lists the tables and views of the file afresh (namesListed, or namesFailed).
    void listNames(quint64 id);
    // Tells whether another connection has committed to the file since the file was opened
    // or looked at last (fileChanged); this connection's own changes do not count.
    void checkForChanges(quint64 id);
    // Lets the file go; a transaction left open is rolled back.
    void closeFile();
    // Commits the transaction left open (transactionCommitted); a failure keeps it open.
    void commitTransaction(quint64 id);
    // Shows a table or view: its columns and first page, then its count in the background.
    // Sorted by a column (a position, from 0; -1: the table's own order), SQLite sorting.
    // Filtered by texts typed under the columns (see RowFilter).
    void browse(quint64 ticket, const QString& table, int sortColumn = -1, bool descending = false,
                const QStringList& filters = {});
    // Reads the rows of the table shown afresh under a new ticket, after a change that moved
    // no row: a table read by its key keeps the keys its count noted (and the count), so the
    // rows anywhere in it are one seek away at once; any other read starts again.
    void reread(quint64 ticket);
    // Shows the query that the console showed last sorted by a column (-1: as it came).
    // A result that was read once and kept cannot be sorted: sourceFailed says so.
    void sortQuery(quint64 ticket, int column, bool descending);
    // Runs the console's text: each statement in turn, until one fails. The last statement
    // that returns columns is shown under its own column names with this ticket: its first
    // page is read at its turn, the rest on demand. What follows the statements (whether the
    // query can be sorted, the tables and views) is part of the run, so a stop ends its waits
    // too; names that could not be read are not listed.
    void runConsole(quint64 id, quint64 ticket, const QString& sql);
    void readPage(quint64 ticket, qint64 page);
    // Copies rows of the read shown, with their whole values: `ranges` holds pairs of first
    // row and row count, `columns` the columns' positions (rowsCopied or copyFailed). `id`
    // is the request's, for stop().
    void copyRows(quint64 ticket, quint64 id, const QList<qint64>& ranges, const QList<int>& columns, bool headers);
    // Writes every row of the read shown, whole values, to a file: CSV with the separator
    // (sql false) or SQL statements (see ExportWriter). A stop or a failure leaves no file
    // (exportProgress, exported, exportFailed). From a statement of its own: it runs to its
    // end or until stopped, whatever is read meanwhile.
    void exportRows(quint64 ticket, quint64 id, const QString& path, bool sql, char separator);
    // Reads one value whole: the cell at (row, column) of the read shown (valueRead; nothing
    // when it is stopped or fails).
    void readValue(quint64 ticket, quint64 id, qint64 row, int column);
    // The statements that made the table or view, its indexes and triggers (schemaRead).
    void readSchema(quint64 ticket, const QString& table);
    // Changes rows of a table (see RowWriter), whole or not at all; Stop, as for a statement
    // (changeApplied).
    void applyChange(quint64 id, const RowChange& change);

signals:
    void sourceReady(quint64 ticket, const QStringList& columns, const RowPage& firstPage, bool complete);
    void sourceFailed(quint64 ticket, const QStringList& columns, int code, const QString& message);
    void pageRead(quint64 ticket, const RowPage& page);
    // SQLITE_ABORT: the request was dropped unread. A page that fails part-way comes first
    // with the rows read before the failure.
    void pageFailed(quint64 ticket, qint64 page, int code, const QString& message);
    void rowsCounted(quint64 ticket, qint64 rows, bool complete);
    void countFailed(quint64 ticket, qint64 rows, int code, const QString& message);
    // After every console run, before consoleRan: the tables and views of the file as the
    // worker's connection sees them.
    void namesListed(quint64 id, const QStringList& tables, const QStringList& views);
    void consoleRan(quint64 id, const RunOutcome& outcome);
    void schemaRead(quint64 ticket, const QStringList& statements);
    void rowsCopied(quint64 id, const QString& text, const QString& html, qint64 rows);
    void copyFailed(quint64 id, const QString& message);
    // A value read whole: its SQLite type, and its bytes (UTF-8 for a text or a number);
    // kValueUnread when it could not be read (stopped, failed, or the rows are gone).
    void valueRead(quint64 id, int type, const QByteArray& bytes);
    void exportProgress(quint64 id, qint64 rows);
    void exported(quint64 id, qint64 rows);
    void exportFailed(quint64 id, int code, const QString& message);
    void changeApplied(quint64 id, const ChangeOutcome& outcome);
    void fileOpened(quint64 id, int code, const QString& message, const QStringList& tables, const QStringList& views);
    void fileChanged(quint64 id);
    // The names could not be read (another program holds the file, say): SQLite's code and message.
    void namesFailed(quint64 id, int code, const QString& message);
    // SQLITE_OK, or the failure that left the transaction open.
    void transactionCommitted(quint64 id, int code, const QString& message);

private:
    // What a job is: a read's first page, a page, a step of the count (the reads, which a
    // newer read ends); statements (the console's, a change, the file's names); or a copy, an
    // export or a value read of the read shown (requests that only a stop ends).
    enum class JobKind { FirstPage, Page, Count, Statements, Copy, Export, Value };
    enum class JobStart { Run, Superseded, Stopped };

    struct RunningJob
    {
        bool active = false;
        JobKind kind = JobKind::FirstPage;
        quint64 id = 0;  // the read's ticket, the statements' id, or the request's id
        bool interrupted = false;
    };

    std::unique_ptr<RowSource> makeTableSource(const QString& table, const QStringList& columns, int sortColumn,
                                               bool descending, const QStringList& filters) const;
    void start(quint64 ticket, std::unique_ptr<RowSource> source, const QStringList& columns);
    struct StatementsRun
    {
        int code = 0;  // SQLITE_OK, or the failure that ended the run
        QString message;
        int statements = 0;          // the statements begun, the failed one included
        bool failedInQuery = false;  // the last statement begun returns columns
        bool moreAfterEnd = false;   // text follows the statement where the run ended
    };
    // Given a prepared statement that returns columns, with its text; returns SQLITE_OK or a failure.
    // The handler may keep the statement (moving it out), when no statement comes after it.
    using QueryHandler = std::function<int(SqliteStatement& statement, const char* begin, const char* end)>;

    // Runs the statements of the text one by one until one fails, as sqlite3_exec does, but
    // sees a Stop that comes between two of them. Statements that return columns go to onQuery.
    StatementsRun runEach(const QString& sql, const QueryHandler& onQuery);
    static int stepToEnd(sqlite3_stmt* statement);
    static QStringList resultColumns(sqlite3_stmt* statement);
    // A query that a console run shows.
    struct ShownQuery
    {
        QString sql;
        QStringList columns;
        QList<RowPage> pages;  // the first only, unless the rows are stored
        bool stored = false;   // read whole and kept: it is not run again
        bool complete = false;
        qint64 rowsReturned = 0;
        int code = 0;  // SQLITE_OK, or the failure part-way
    };
    static ShownQuery readQuery(sqlite3_stmt* statement, const QString& sql, bool lastStatement);
    // `reader`, when given, is the query's statement, stepped past the rows of its first page.
    void showQuery(quint64 ticket, const ShownQuery& query, const StatementsRun& run, SqliteStatement reader);
    // Changes whenever this or another connection changes the schema; -1 when it cannot be read.
    qint64 schemaVersion() const;
    static void logConsoleFailure(const QString& sql, const QString& message);
    static bool isRead(JobKind kind);
    bool isInterrupted();
    // Marks the running job stopped and interrupts it; with the job lock held.
    void interruptJob();
    static int stopRequested(void* worker);
    static int waitWhileBusy(void* worker, int attempts);
    // A new request has its own busy wait; the parts of one request share theirs.
    void startBusyWait(JobKind kind, quint64 id);
    // The connection's latest failure: SQLite's code (SQLITE_ERROR when it has none) and message.
    int latestFailure(QString& message) const;
    bool inTransaction() const;
    // The tables and views of the file; SQLite's result code, with its message on failure.
    int readNames(QStringList& tables, QStringList& views, QString& message);
    // PRAGMA data_version: changes when another connection commits; -1 when it cannot be read.
    qint64 dataVersion() const;
    // Notes the data version; true when another connection has committed since it was noted.
    bool noteDataVersion();
    // True when another connection has committed since the rows shown began to be read:
    // the keys noted for their pages may be out of date.
    bool sourceOutOfDate();
    // Takes back a transaction that stopped statements began; true when it did.
    bool rollBackAfterStop(int code, bool wasInTransaction);
    void serveWaitingPage();
    void countStep(quint64 ticket);
    void countEnded();
    void scheduleCount(quint64 ticket);
    void dropSource();
    void releaseWhenIdle();

    // Marks a job as running, so that interrupts reach it and no other; a read that a newer
    // one replaced, or a job stopped before it began, does not start. The checks and the
    // marking are one step under the job lock, so a Stop cannot slip in between. `id` is a
    // read's ticket, statements' id, or a copy's, an export's or a value read's request id.
    JobStart beginJob(JobKind kind, quint64 id);
    // After a job that was interrupted, the source's statements are reset: SQLite keeps a
    // connection interrupted until none of its statements runs.
    void endJob();

    SqliteConnection m_connection;
    std::unique_ptr<RowSource> m_source;
    quint64 m_sourceTicket = 0;
    QString m_sourceTable;  // the table or view shown; empty for a query
    // The console's query that is shown, when it can be run again (to be sorted).
    QString m_querySql;
    QStringList m_queryColumns;
    QList<qint64> m_waitingPages;  // the latest request last
    bool m_serveScheduled = false;
    quint64 m_countScheduledFor = 0;  // the read whose count step is queued; 0: none
    qint64 m_countedSoFar = 0;
    quint64 m_countToldFor = 0;  // the read whose complete count the window has been told
    QElapsedTimer m_countReported;
    QTimer* m_idleRelease;  // child: moves to the worker's thread with it
    qint64 m_dataVersion = -1;  // as last seen
    qint64 m_sourceDataVersion = -1;  // when the rows shown began to be read
    // Changes to rows were made inside the transaction the console left open: its rollback
    // takes them back, and with them what undoes them.
    bool m_changesInTransaction = false;
    std::atomic<int> m_busyTimeoutMs{kBusyTimeoutMs};
    QElapsedTimer m_busyWaited;  // since the request began waiting; invalid: it has not
    bool m_waitsForLocks = true;  // false: a request that gives up at once on a held file
    JobKind m_lastJobKind = JobKind::FirstPage;
    quint64 m_lastJobId = 0;

    // Written under m_jobMutex; read without it where a late value only costs a wasted step.
    std::atomic<quint64> m_latestTicket{0};
    std::atomic<quint64> m_stoppedTicket{0};
    std::atomic<quint64> m_stoppedExecution{0};
    std::atomic<quint64> m_stoppedRequest{0};
    std::atomic<bool> m_shuttingDown{false};
    std::atomic<bool> m_jobInterrupted{false};  // m_job.interrupted, for SQLite's progress handler
    QMutex m_jobMutex;
    RunningJob m_job;
};
