#pragma once

#include "db/RequestId.h"
#include "db/QueryResult.h"
#include "db/RowChange.h"
#include "db/RowPage.h"
#include "db/RunOutcome.h"
#include "db/SchemaSnapshot.h"
#include "db/SchemaChange.h"
#include "db/SchemaRun.h"
#include "db/TableInfo.h"
#include "db/WorkerTask.h"

#include <QByteArray>
#include <QMetaObject>
#include <QObject>
#include <QStringList>

#include <type_traits>
#include <utility>

// What the SQL worker reports, as signals of an object that lives on the window's thread:
// the worker posts each one there (SqlWorker::post), so receivers, spies in tests included,
// get them on their own thread, in the order the worker sent them. Requests carry an id
// (a read's ticket, a run's or a copy's id) that the report carries back.
class WorkerEvents final : public QObject
{
    Q_OBJECT

public:
    explicit WorkerEvents(QObject* parent = nullptr);
    ~WorkerEvents() override;

    // Emits `signal` with these values on this object's thread, queued behind what was posted before.
    // The values are taken as the signal's parameter types, so that braced values work too.
    template <typename... Parameters>
    void post(void (WorkerEvents::*signal)(Parameters...), std::type_identity_t<std::decay_t<Parameters>>... values)
    {
        QMetaObject::invokeMethod(
            this, [this, signal, ... held = std::move(values)] { (this->*signal)(held...); }, Qt::QueuedConnection);
    }

signals:
    void sourceReady(ReadTicket ticket, const QStringList& columns, const RowPage& firstPage, bool complete);
    void sourceFailed(ReadTicket ticket, const QStringList& columns, int code, const QString& message);
    void pageRead(ReadTicket ticket, const RowPage& page);
    // SQLITE_ABORT: the request was dropped unread. A page that fails part-way comes first
    // with the rows read before the failure.
    void pageFailed(ReadTicket ticket, qint64 page, int code, const QString& message);
    void rowsCounted(ReadTicket ticket, qint64 rows, bool complete);
    // A page far into sorted or filtered rows waits until the places of the rows before it
    // are noted: `row` is the first row asked for, `reached` the rows noted so far of `total`.
    // When the noting is stopped, the waiting pages fail with SQLITE_INTERRUPT.
    void jumpProgress(ReadTicket ticket, qint64 row, qint64 reached, qint64 total);
    void countFailed(ReadTicket ticket, qint64 rows, int code, const QString& message);
    // After a console run that changed the schema, before consoleRan: the tables and views
    // of the file as the worker's connection sees them.
    void namesListed(ExecutionId id, const QStringList& tables, const QStringList& views);
    // Before consoleRan: the rows of every query the run ran, in order, the one it shows last.
    void resultsKept(ExecutionId id, const QList<QueryResult>& results);
    void consoleRan(ExecutionId id, const RunOutcome& outcome);
    void schemaRead(ReadTicket ticket, const QStringList& statements);
    void rowsCopied(TransferId id, const QString& text, const QString& html, qint64 rows);
    void copyFailed(TransferId id, const QString& message);
    // A value read whole: its SQLite type, and its bytes (UTF-8 for a text or a number);
    // SqlWorker::kValueUnread when it could not be read (stopped, failed, or the rows are gone).
    void valueRead(TransferId id, int type, const QByteArray& bytes);
    void exportProgress(TransferId id, qint64 rows);
    void exported(TransferId id, qint64 rows);
    void exportFailed(TransferId id, int code, const QString& message);
    void changeApplied(ExecutionId id, const ChangeOutcome& outcome);
    // SQLITE_OK with the columns of the table, or why they could not be read.
    void columnsDescribed(ExecutionId id, int code, const QString& message, const QList<TableInfo::ColumnDefinition>& columns);
    void fileOpened(ExecutionId id, int code, const QString& message, const QStringList& tables, const QStringList& views);
    void fileChanged(ExecutionId id);
    // The names could not be read (another program holds the file, say): SQLite's code and message.
    void namesFailed(ExecutionId id, int code, const QString& message);
    // SQLITE_OK, or the failure that left the transaction open.
    void transactionCommitted(ExecutionId id, int code, const QString& message);

    // The whole schema of the file (SQLITE_OK), or why it could not be read.
    void structureRead(ExecutionId id, int code, const QString& message, const SchemaSnapshot& snapshot);
    // A long job's progress (SqlWorker::runTask), then how it ended.
    void taskProgress(ExecutionId id, const WorkerTask::Progress& progress);
    void taskEnded(ExecutionId id, const WorkerTask::Outcome& outcome);
    // What a change to the schema needs to know; SQLITE_OK, or why it could not be read.
    void schemaContextRead(ExecutionId id, int code, const QString& message, const SchemaChange::Context& context);
    // A change to the schema runs: `done` of its `total` statements have run.
    void schemaProgress(ExecutionId id, int done, int total);
    void schemaChanged(ExecutionId id, const SchemaRun::Outcome& outcome);
    // Something that happened on the way to a remote database that the user should hear of
    // (the cluster's leader changed, say), once.
    void remoteNotice(const QString& text);
};
