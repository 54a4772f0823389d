#pragma once

#include "db/SqliteConnection.h"

#include <QString>
#include <QStringList>

struct sqlite3;

// The file the SQL worker has open, on the connection it owns: opening it, its tables and
// views, whether another program has committed to it, its transaction. Used on the
// worker's thread only (the connection's interrupt() aside).
class WorkerFile final
{
public:
    // The setting that turns off the enforcement of foreign keys on the files opened (on when unset).
    static constexpr const char* kForeignKeysSetting = "ENFORCE_FOREIGN_KEYS";

    WorkerFile() = default;
    Q_DISABLE_COPY_MOVE(WorkerFile)

    // Connects to the file. A file whose journal is not a plain file is refused before SQLite
    // touches it. Returns SQLite's result code, with its message on failure.
    int open(const QString& path, QString& message);
    // Foreign keys enforced on the file opened, unless the setting says otherwise.
    void applySettings();
    // Lets the file go; a transaction left open is rolled back.
    void close();
    bool isOpen() const;
    sqlite3* handle() const;
    SqliteConnection& connection();

    // The tables and views of the file; SQLite's result code, with its message on failure.
    int readNames(QStringList& tables, QStringList& views, QString& message) const;
    // The connection's latest failure: SQLite's code (SQLITE_ERROR when it has none) and message.
    int latestFailure(QString& message) const;

    // PRAGMA data_version: changes when another connection commits; -1 when it cannot be read.
    qint64 dataVersion() const;
    // Notes the data version, to compare later ones with.
    void noteDataVersion();
    // Notes the data version; true when another connection has committed since it was noted.
    bool changedOutside();
    // True when another connection has committed since `noted` (a data version; -1: none),
    // which then moves on to now; the look for changes is not told of it again.
    bool changedSince(qint64& noted);
    // Changes whenever this or another connection changes the schema; -1 when it cannot be read.
    qint64 schemaVersion() const;

    bool inTransaction() const;
    // Commits the transaction left open; SQLite's result code, with its message on failure.
    int commit(QString& message);
    // Takes back a transaction that stopped statements began; true when it did.
    bool rollBackAfterStop(int code, bool wasInTransaction);
    // Changes to rows were made inside the transaction the console left open: its rollback
    // takes them back, and with them what undoes them.
    bool changesInTransaction() const;
    void setChangesInTransaction(bool changes);

private:
    SqliteConnection m_connection;
    qint64 m_dataVersion = -1;  // as last seen
    bool m_changesInTransaction = false;
};
