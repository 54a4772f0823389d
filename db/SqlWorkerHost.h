#pragma once

#include "db/ExportFormat.h"
#include "db/QueryResult.h"
#include "db/RequestId.h"
#include "db/RowChange.h"
#include "db/RowPage.h"
#include "db/RunOutcome.h"
#include "db/WorkerTask.h"
#include "db/SchemaScript.h"

#include <QObject>
#include <QStringList>
#include <QVariantHash>

#include <memory>

class QThread;
class SqlWorker;
class WorkerEvents;

// The window's side of the SQL worker: starts its thread and hands it requests as queued
// calls; the results come as the signals of events(), delivered on the window's thread.
// Nothing here waits on SQLite, except the destructor and finish(), which first stop
// whatever runs and then wait a bounded time.
class SqlWorkerHost final : public QObject
{
    Q_OBJECT

public:
    // How long leaving waits for the worker to end what it runs.
    static constexpr int kFinishWaitMs = 2000;

    explicit SqlWorkerHost(QObject* parent = nullptr);
    // Finishes (see finish()).
    ~SqlWorkerHost() override;
    Q_DISABLE_COPY_MOVE(SqlWorkerHost)

    // Stops whatever runs and waits up to `milliseconds` for the worker's thread to end; no
    // request is served afterwards. False when it is still caught in a call that no stop
    // reaches (a file system that does not answer, say): it is then left to the end of the
    // process, and the caller should end the process soon. SQLite's journal keeps the file
    // whole whenever that happens.
    bool finish(int milliseconds = kFinishWaitMs);
    // What the worker reports, on this object's thread.
    WorkerEvents* events() const;
    // How long each request waits for a file another program holds (SqliteConnection::kBusyTimeoutMs).
    void setBusyTimeout(int milliseconds);

    // Connects to the file and lists its tables and views; returns the id fileOpened carries.
    ExecutionId openFile(const QString& path);
    // Lists the file's tables and views afresh; returns the id namesListed carries.
    ExecutionId listNames();
    // Looks whether another program has committed to the file since the last look; returns
    // the id fileChanged carries when it has.
    ExecutionId checkForChanges();
    // Lets the file go; a statement or read still running on it is stopped, and a transaction
    // left open is rolled back. Returns the ticket that ends the reads of the file.
    ReadTicket closeFile();
    // Stops what runs and commits the transaction the console left open; returns the id
    // transactionCommitted carries. The window goes on meanwhile.
    ExecutionId commitTransaction();
    // Each read replaces the one before and returns the ticket its results carry.
    ReadTicket browse(const QString& table, int sortColumn = -1, bool descending = false, const QStringList& filters = {});
    // The rows of the table shown, read afresh after a change that moved no row (see
    // SqlWorker::reread); returns the ticket its results carry.
    ReadTicket reread();
    // The console's last query again, sorted by a column (-1: as it came) and filtered by
    // the texts typed under its columns.
    ReadTicket readQuery(int column, bool descending, const QStringList& filters = {});
    // Shows the rows of a query that a run kept (WorkerEvents::resultsKept).
    ReadTicket showResult(const QueryResult& result);
    // Ends the read under way without starting another; returns the ticket that ends it.
    ReadTicket endRead();
    struct ConsoleRun
    {
        ExecutionId id;     // carried by consoleRan
        ReadTicket ticket;  // carried by the results of the query it shows, if any
    };
    // Runs the console's text. consoleRan comes before the results of the query it shows.
    // The statements' parameters take the values of their names (":id", "?2"); NULL where none is given.
    ConsoleRun runConsole(const QString& sql, const QVariantHash& parameters = {});
    void readPage(ReadTicket ticket, qint64 page);
    // Copies rows of the read with this ticket (pairs of first row and count), whole values;
    // returns the id that rowsCopied or copyFailed carries. Stop ends it; newer reads do not.
    TransferId copyRows(ReadTicket ticket, const QList<qint64>& ranges, const QList<int>& columns, bool headers);
    // Exports every row of the read with this ticket to a file (see SqlWorker::exportRows);
    // returns the id its signals carry. Stop cancels it; newer reads (a filter, a reload, a
    // page) do not.
    TransferId exportRows(ReadTicket ticket, const QString& path, ExportFormat::Kind kind, char separator);
    // Reads one value of the read with this ticket whole; returns the id valueRead carries.
    // Stop ends it; newer reads do not.
    TransferId readValue(ReadTicket ticket, qint64 row, int column);
    // Reads the statements that made the table for the read with this ticket (schemaRead).
    void readSchema(ReadTicket ticket, const QString& table);
    // Describes the columns of a table for a new row; returns the id columnsDescribed carries.
    ExecutionId describeColumns(const QString& table);
    // Changes rows of a table; returns the id that changeApplied carries. Stop stops it.
    ExecutionId applyChange(const RowChange& change);
    // Writes the whole file as SQL (see SqlWorker::dumpDatabase); returns the id its export
    // signals carry. Stop cancels it.
    TransferId dumpDatabase(const QString& path);
    // What a change to the schema needs to know (schemaContextRead carries the id).
    ExecutionId readSchemaContext(const QString& table = QString());
    // Runs a change to the schema; returns the id its reports carry. Stop rolls it back.
    ExecutionId changeSchema(const SchemaScript& script);
    // Stops the statement, read, copy, export or value read that runs, those requested and
    // not yet started, and the count under way.
    void stop();
    // Runs a long job that writes to the file (see SqlWorker::runTask); returns the id that
    // taskProgress and taskEnded carry. Stop stops it.
    ExecutionId runTask(const WorkerTask::Run& task);

    // Reads the whole schema of the file; returns the id structureRead carries. Stop stops it.
    ExecutionId readStructure();

private:
    ReadTicket nextReadTicket();

    // Outlives a worker left behind at the end (see finish()), which may still post to it.
    std::unique_ptr<WorkerEvents> m_events;
    std::unique_ptr<QThread> m_thread;
    SqlWorker* m_worker;  // lives on m_thread; deleted with the host once m_thread has ended
    quint64 m_lastTicket = 0;
    quint64 m_lastExecution = 0;
    quint64 m_lastCopy = 0;  // the last copy's, export's or value read's id
};
