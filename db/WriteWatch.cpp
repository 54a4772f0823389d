#include "db/WriteWatch.h"

#include <sqlite3.h>

WriteWatch::WriteWatch(sqlite3* connection) : m_connection(connection)
{
    if (!m_connection)
        return;
    sqlite3_set_authorizer(m_connection, &WriteWatch::authorize, this);
    sqlite3_rollback_hook(m_connection, &WriteWatch::onRollback, this);
}

WriteWatch::~WriteWatch()
{
    if (!m_connection)
        return;
    sqlite3_set_authorizer(m_connection, nullptr, nullptr);
    sqlite3_rollback_hook(m_connection, nullptr, nullptr);
}

QStringList WriteWatch::tablesWritten() const
{
    return QStringList(m_tables.cbegin(), m_tables.cend());
}

bool WriteWatch::rolledBack() const
{
    return m_rolledBack;
}

int WriteWatch::authorize(void* watch, int action, const char* first, const char* second, const char*, const char*)
{
    auto* self = static_cast<WriteWatch*>(watch);
    const auto note = [self](const char* table) {
        if (table)
            self->m_tables.insert(QString::fromUtf8(table).toLower());
    };
    switch (action) {
    case SQLITE_INSERT:
    case SQLITE_UPDATE:
    case SQLITE_DELETE:
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_TABLE:
        note(first);
        break;
    case SQLITE_ALTER_TABLE:
        note(second);
        break;
    case SQLITE_SAVEPOINT:
        // ROLLBACK TO takes back part of a transaction without a rollback of it.
        if (first && qstrcmp(first, "ROLLBACK") == 0)
            self->m_rolledBack = true;
        break;
    default:
        break;
    }
    return SQLITE_OK;
}

void WriteWatch::onRollback(void* watch)
{
    static_cast<WriteWatch*>(watch)->m_rolledBack = true;
}
