#include "db/DatabaseFile.h"

#include "db/DB.h"

#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

namespace {

// Every SQLite database file starts with these 16 bytes.
constexpr char kHeader[] = "SQLite format 3";
constexpr qsizetype kHeaderSize = sizeof(kHeader);  // the closing NUL is part of it

}  // namespace

DatabaseFile::State DatabaseFile::check(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return State::Missing;
    if (!info.isFile())
        return State::NotAFile;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return State::Unreadable;
    const QByteArray start = file.read(kHeaderSize);
    if (start.isEmpty() && file.atEnd())
        return State::Database;  // SQLite takes an empty file for an empty database
    return start == QByteArray(kHeader, kHeaderSize) ? State::Database : State::NotADatabase;
}

bool DatabaseFile::create(const QString& path, QString& message)
{
    if (QFileInfo::exists(path)) {
        message = QStringLiteral("a file of that name is there already");
        return false;
    }
    sqlite3* handle = nullptr;
    const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    const DB::Connection connection(handle);
    // Setting the version writes the file's first page, so that it is a database with a
    // header on disk and not an empty file.
    const int written = opened == SQLITE_OK ? sqlite3_exec(handle, "PRAGMA user_version = 0", nullptr, nullptr, nullptr) : opened;
    if (written == SQLITE_OK && QFileInfo(path).size() > 0)
        return true;
    message = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(opened));
    if (QFileInfo(path).size() == 0)
        QFile::remove(path);  // made here and left empty: nobody else's
    return false;
}
