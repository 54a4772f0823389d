#pragma once

#include "db/RowChange.h"
#include "db/RowPage.h"
#include "db/RunOutcome.h"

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
    void sourceReady(quint64 ticket, const QStringList& columns, const RowPage& firstPage, bool complete);
    void sourceFailed(quint64 ticket, const QStringList& columns, int code, const QString& message);
    void pageRead(quint64 ticket, const RowPage& page);
    // SQLITE_ABORT: the request was dropped unread. A page that fails part-way comes first
    // with the rows read before the failure.
    void pageFailed(quint64 ticket, qint64 page, int code, const QString& message);
    void rowsCounted(quint64 ticket, qint64 rows, bool complete);
    void countFailed(quint64 ticket, qint64 rows, int code, const QString& message);
    // After a console run that changed the schema, before consoleRan: the tables and views
    // of the file as the worker's connection sees them.
    void namesListed(quint64 id, const QStringList& tables, const QStringList& views);
    void consoleRan(quint64 id, const RunOutcome& outcome);
    void schemaRead(quint64 ticket, const QStringList& statements);
    void rowsCopied(quint64 id, const QString& text, const QString& html, qint64 rows);
    void copyFailed(quint64 id, const QString& message);
    // A value read whole: its SQLite type, and its bytes (UTF-8 for a text or a number);
    // SqlWorker::kValueUnread when it could not be read (stopped, failed, or the rows are gone).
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
};
