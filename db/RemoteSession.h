#pragma once

#include "db/ConsoleRun.h"
#include "db/RemoteDatabase.h"
#include "db/RowChange.h"
#include "db/RowSource.h"

#include <QString>
#include <QStringList>
#include <QVariantHash>

#include <functional>
#include <memory>
#include <optional>

// A remote database that the worker has open in place of a file: connecting, its tables and
// views, the rows of one of them, a console run and the changes of rows the result table
// asks for, each told as the worker tells a file's (SQLite's result codes and messages).
// Every request first asks whether a stop has come (GatedRemoteDatabase); stop() ends the
// one under way. Used on the worker's thread; stop() from any thread.
class GatedRemoteDatabase;

class RemoteSession final
{
public:
    using StopAsked = std::function<bool()>;

    // Nothing when the address names no database that can be reached (whyNot says why).
    static std::unique_ptr<RemoteSession> make(const QString& address, StopAsked stopAsked, QString& whyNot);
    ~RemoteSession();
    Q_DISABLE_COPY_MOVE(RemoteSession)

    QString displayName() const;
    // Connects; SQLite's result code (SQLITE_CANTOPEN when it cannot), with a message.
    int connect(QString& message);
    void stop();
    bool inTransaction() const;
    // Commits the transaction the console left open; SQLite's result code, with a message.
    int commit(QString& message);
    int readNames(QStringList& tables, QStringList& views, QString& message);
    // The columns of a table or view and the source of its rows, sorted and filtered; or
    // nothing, with why in `failure`.
    std::unique_ptr<RowSource> source(const QString& table, int sortColumn, bool descending, const QStringList& filters,
                                      QStringList& columns, RowSource::Outcome& failure);
    // The rows of a query the console showed, read again, sorted and filtered.
    std::unique_ptr<RowSource> querySource(const QString& sql, const QStringList& columns, int sortColumn = -1,
                                           bool descending = false, const QStringList& filters = {});
    // Runs the console's text; the rows of every query but a last one that only reads are
    // read whole (up to a bound) and kept.
    ConsoleRun::Result runConsole(const QString& text, const QVariantHash& parameters);
    // Cells set and rows deleted, by rowid, each change whole or not at all; other changes
    // are refused, saying so. Changes here cannot be undone.
    ChangeOutcome apply(const RowChange& change);
    std::optional<QStringList> schema(const QString& table);
    // What the user should hear of what happened on the way (a new leader), once.
    QString takeNotice();
    // Says that what a file offers is not offered here.
    static QString unavailable();

private:
    explicit RemoteSession(std::unique_ptr<GatedRemoteDatabase> database);
    // Takes back the transaction left open, even after a stop.
    void rollBack();
    // The parts of a change as single statements: each cell set and each table's deletion.
    ChangeOutcome applyParts(const QList<RowChange>& parts);
    RemoteDatabase::Outcome applyPart(const RowChange& part, const QString& rowid, qint64& rows);
    static int codeOf(const RemoteDatabase::Outcome& outcome);

    std::unique_ptr<GatedRemoteDatabase> m_database;
};
