#include "browser/FailureText.h"

#include "util/Localizer.h"

#include <sqlite3.h>

QString FailureText::of(int code, const QString& message)
{
    // SQLite calls a file that was moved or replaced under its connection read-only: it is not.
    if (code == SQLITE_READONLY_DBMOVED)
        return Localizer::text("FileMovedUnderConnection");
    if (isLocked(code))
        return Localizer::text("FileLocked").arg(message);
    switch (code & 0xff) {
    case SQLITE_NOTADB:
        return Localizer::text("NotADatabase");
    case SQLITE_READONLY:
        return Localizer::text("FileReadOnly").arg(message);
    default:
        return message;
    }
}

bool FailureText::isLocked(int code)
{
    return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
}

bool FailureText::isStopMessage(const QString& message)
{
    return message == QString::fromUtf8(sqlite3_errstr(SQLITE_INTERRUPT));
}
