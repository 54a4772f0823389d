#include "db/WorkerFile.h"

#include "db/AttachedFiles.h"
#include "db/DB.h"
#include "db/DatabaseFile.h"
#include "db/SqliteStatement.h"
#include "db/TableInfo.h"

#include <QDebug>
#include <QSettings>

#include <optional>

#include <sqlite3.h>

int WorkerFile::open(const QString& path, QString& message)
{
    m_dataVersion = -1;
    // A journal that is not a plain file (a pipe, say) would hang SQLite where nothing can
    // stop it: the file is refused before SQLite touches it.
    if (const QString problem = DatabaseFile::sideFileProblem(path); !problem.isEmpty()) {
        m_connection.close();
        message = problem;
        return SQLITE_CANTOPEN;
    }
    if (const int opened = m_connection.open(path); opened != SQLITE_OK) {
        message = m_connection.errorMessage();
        return opened;
    }
    // The files attached to it come with it; one that cannot be attached is left out.
    if (QString failure; !AttachedFiles::attachAll(m_connection.handle(), path, failure))
        qWarning().noquote() << QStringLiteral("Not attached: ") + failure;
    return SQLITE_OK;
}

void WorkerFile::applySettings()
{
    const bool enforceKeys = QSettings().value(QLatin1StringView(kForeignKeysSetting), true).toBool();
    sqlite3_exec(m_connection.handle(), enforceKeys ? "PRAGMA foreign_keys = ON" : "PRAGMA foreign_keys = OFF", nullptr,
                 nullptr, nullptr);
}

void WorkerFile::close()
{
    m_connection.close();
}

bool WorkerFile::isOpen() const
{
    return m_connection.isOpen();
}

sqlite3* WorkerFile::handle() const
{
    return m_connection.handle();
}

SqliteConnection& WorkerFile::connection()
{
    return m_connection;
}

int WorkerFile::readNames(QStringList& tables, QStringList& views, QString& message) const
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

int WorkerFile::latestFailure(QString& message) const
{
    message = m_connection.errorMessage();
    const int code = sqlite3_extended_errcode(m_connection.handle());
    return code == SQLITE_OK ? SQLITE_ERROR : code;
}

qint64 WorkerFile::dataVersion() const
{
    const SqliteStatement statement = prepareStatement(m_connection.handle(), QStringLiteral("PRAGMA data_version"));
    if (!statement || sqlite3_step(statement.get()) != SQLITE_ROW)
        return -1;
    return sqlite3_column_int64(statement.get(), 0);
}

void WorkerFile::noteDataVersion()
{
    m_dataVersion = dataVersion();
}

bool WorkerFile::changedOutside()
{
    const qint64 version = dataVersion();
    if (version < 0)
        return false;
    const bool changed = m_dataVersion >= 0 && version != m_dataVersion;
    m_dataVersion = version;
    return changed;
}

bool WorkerFile::changedSince(qint64& noted)
{
    const qint64 version = dataVersion();
    if (version < 0 || noted < 0 || version == noted)
        return false;
    noted = version;
    m_dataVersion = version;  // told once, not again by the next look for changes
    return true;
}

qint64 WorkerFile::schemaVersion() const
{
    // Temporary tables have a schema of their own, and so has each attached file; attaching or
    // detaching one changes the names too. One number stands for them all.
    const SqliteStatement databases = prepareStatement(m_connection.handle(), QStringLiteral("SELECT name FROM pragma_database_list"));
    if (!databases)
        return -1;
    quint64 version = 0;
    while (sqlite3_step(databases.get()) == SQLITE_ROW) {
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(databases.get(), 0)));
        const SqliteStatement statement =
            prepareStatement(m_connection.handle(), QStringLiteral("PRAGMA %1.schema_version").arg(DB::quoteIdentifier(name)));
        if (!statement || sqlite3_step(statement.get()) != SQLITE_ROW)
            return -1;
        version = version * 1'000'003u + qHash(name);
        version = version * 1'000'003u + quint64(sqlite3_column_int64(statement.get(), 0));
    }
    return qint64(version & 0x7fff'ffff'ffff'ffffu);
}

bool WorkerFile::inTransaction() const
{
    return m_connection.isOpen() && !sqlite3_get_autocommit(m_connection.handle());
}

int WorkerFile::commit(QString& message)
{
    const int result = sqlite3_exec(m_connection.handle(), "COMMIT", nullptr, nullptr, nullptr);
    if (result != SQLITE_OK)
        message = m_connection.errorMessage();
    return result;
}

bool WorkerFile::rollBackAfterStop(int code, bool wasInTransaction)
{
    // Stopped statements that began a transaction would leave it open, holding the file and
    // showing half their work as if it were done: a stop takes all of it back.
    if (code != SQLITE_INTERRUPT || wasInTransaction || !inTransaction())
        return false;
    sqlite3_exec(m_connection.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    return true;
}

bool WorkerFile::changesInTransaction() const
{
    return m_changesInTransaction;
}

void WorkerFile::setChangesInTransaction(bool changes)
{
    m_changesInTransaction = changes;
}
