#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

struct sqlite3;

// While it lives, notes what the statements prepared and run on a connection do to its
// tables: which tables they write to (insert, update, delete, alter or drop, also through
// triggers), and whether a transaction or a savepoint was rolled back. The connection's
// authorizer and rollback hook are its own meanwhile; both are taken off again at the end.
class WriteWatch final
{
public:
    explicit WriteWatch(sqlite3* connection);
    ~WriteWatch();
    WriteWatch(const WriteWatch&) = delete;
    WriteWatch& operator=(const WriteWatch&) = delete;

    QStringList tablesWritten() const;  // in lower case
    bool rolledBack() const;

private:
    static int authorize(void* watch, int action, const char* first, const char* second, const char* database,
                         const char* trigger);
    static void onRollback(void* watch);

    sqlite3* m_connection;
    QSet<QString> m_tables;
    bool m_rolledBack = false;
};
