#pragma once

#include <QString>

// SQLite's message for a failure, with what it means for the user where that is not plain:
// a file held by another program, one that is not a database, a read-only file, a file
// moved away under its connection.
class FailureText final
{
public:
    static QString of(int code, const QString& message);
    // Another connection holds the file (SQLITE_BUSY or SQLITE_LOCKED, extended codes included).
    static bool isLocked(int code);
    // SQLite's message for a stop, which needs no words of its own.
    static bool isStopMessage(const QString& message);
};
