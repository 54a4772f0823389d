#include "db/SqliteConnection.h"

#include "db/FoldedContains.h"
#include "db/ReadOnlyOpen.h"
#include "util/MiscTool.h"

#include <QMutexLocker>

#include <sqlite3.h>

QString SqliteConnection::notOpenMessage()
{
    return QStringLiteral("no database is open");
}

SqliteConnection::SqliteConnection() = default;

SqliteConnection::~SqliteConnection()
{
    close();
}

int SqliteConnection::open(const QString& path)
{
    close();
    sqlite3* opened = nullptr;
    // A file open read-only opens so on every connection (see ReadOnlyOpen).
    const QByteArray name = ReadOnlyOpen::nameFor(path);
    const int result = sqlite3_open_v2(name.constData(), &opened, ReadOnlyOpen::flagsFor(path), nullptr);
    if (result != SQLITE_OK) {
        m_path = path;
        // Even a failed open leaves a connection object, which carries the message.
        m_openError = MiscTool::getNSString(opened ? sqlite3_errmsg(opened) : sqlite3_errstr(result));
        sqlite3_close_v2(opened);
        return result;
    }
    m_openError.clear();
    sqlite3_extended_result_codes(opened, 1);
    // The rows' filters search with it.
    FoldedContains::addTo(opened);
    setHandle(opened);
    m_path = path;
    return SQLITE_OK;
}

void SqliteConnection::close()
{
    sqlite3* closing = m_handle;
    setHandle(nullptr);
    // close_v2 never refuses: statements still open release the connection when finalised.
    sqlite3_close_v2(closing);
    m_path.clear();
}

bool SqliteConnection::isOpen() const
{
    return m_handle != nullptr;
}

sqlite3* SqliteConnection::handle() const
{
    return m_handle;
}

QString SqliteConnection::path() const
{
    return m_path;
}

QString SqliteConnection::errorMessage() const
{
    if (!m_handle)
        return m_openError;
    return MiscTool::getNSString(sqlite3_errmsg(m_handle));
}

void SqliteConnection::interrupt()
{
    const QMutexLocker locker(&m_handleMutex);
    if (m_handle)
        sqlite3_interrupt(m_handle);
}

void SqliteConnection::setHandle(sqlite3* handle)
{
    const QMutexLocker locker(&m_handleMutex);
    m_handle = handle;
}
