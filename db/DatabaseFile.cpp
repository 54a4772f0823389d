#include "db/DatabaseFile.h"

#include "db/DB.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>

namespace {

// Every SQLite database file starts with these 16 bytes.
constexpr char kHeader[] = "SQLite format 3";
constexpr qsizetype kHeaderSize = sizeof(kHeader);  // the closing NUL is part of it

}  // namespace

DatabaseFile::State DatabaseFile::check(const QString& path)
{
    switch (entryAt(path)) {
    case Entry::Nothing:
        return State::Missing;
    case Entry::File:
        break;
    default:
        return State::NotAFile;  // opening a pipe to read its header would wait for a writer
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return State::Unreadable;
    const QByteArray start = file.read(kHeaderSize);
    if (start.isEmpty() && file.atEnd())
        return State::Database;  // SQLite takes an empty file for an empty database
    return start == QByteArray(kHeader, kHeaderSize) ? State::Database : State::NotADatabase;
}

DatabaseFile::Entry DatabaseFile::entryAt(const QString& path)
{
    struct stat status {};
    if (path.isEmpty())
        return Entry::Nothing;
    if (stat(QFile::encodeName(path).constData(), &status) != 0)
        return errno == ELOOP ? Entry::SymlinkLoop : Entry::Nothing;
    if (S_ISREG(status.st_mode))
        return Entry::File;
    if (S_ISDIR(status.st_mode))
        return Entry::Folder;
    if (S_ISFIFO(status.st_mode))
        return Entry::Pipe;
    if (S_ISSOCK(status.st_mode))
        return Entry::Socket;
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode))
        return Entry::Device;
    return Entry::Other;
}

QString DatabaseFile::sideFileProblem(const QString& path)
{
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const QString side = path + QLatin1StringView(suffix);
        const Entry entry = entryAt(side);
        if (entry == Entry::Nothing || entry == Entry::File)
            continue;
        static const QHash<Entry, QString> what{
            {Entry::Folder, QStringLiteral("a folder")},
            {Entry::Pipe, QStringLiteral("a named pipe (FIFO)")},
            {Entry::Socket, QStringLiteral("a socket")},
            {Entry::Device, QStringLiteral("a device")},
            {Entry::SymlinkLoop, QStringLiteral("a loop of symbolic links")},
        };
        return QStringLiteral("%1 is %2, not a file; SQLite keeps its journal there. Move it away to open the database")
            .arg(QFileInfo(side).fileName(), what.value(entry, QStringLiteral("a special file")));
    }
    return {};
}

DatabaseFile::Identity DatabaseFile::identityOf(const QString& path)
{
    struct stat status {};
    if (path.isEmpty() || stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return {quint64(status.st_dev), quint64(status.st_ino), true};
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
