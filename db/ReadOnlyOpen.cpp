#include "db/ReadOnlyOpen.h"

#include "util/Localizer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QUrl>

#include <sqlite3.h>
#include <unistd.h>

#include <climits>
#include <mutex>

namespace {

QMutex registryMutex;
QHash<QString, ReadOnlyOpen::Decision> openFiles;     // by key()
ReadOnlyOpen::WritableProbe writableProbe;             // empty: access(2)

// One name for a file however it was reached.
QString key(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

// SQLite's header says which journal the file uses: bytes 18 and 19 are 2 in WAL mode.
bool isWalMode(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray header = file.read(20);
    return header.size() == 20 && header[18] == 2 && header[19] == 2;
}

bool exists(const QString& path)
{
    return QFileInfo::exists(path);
}

ReadOnlyOpen::Mode readOnlyModeFor(const QString& path, QString& refusal)
{
    if (!isWalMode(path))
        return ReadOnlyOpen::Mode::ReadOnly;
    const bool hasLog = exists(path + QStringLiteral("-wal"));
    if (!hasLog && !exists(path + QStringLiteral("-journal")))
        return ReadOnlyOpen::Mode::Snapshot;
    if (hasLog && !exists(path + QStringLiteral("-shm")))
        refusal = Localizer::text("ReadOnlyNeedsShm").arg(QDir::toNativeSeparators(path));
    return ReadOnlyOpen::Mode::ReadOnly;
}

using Fchown = int (*)(int, uid_t, gid_t);
Fchown systemFchown = nullptr;

// The file an open descriptor is of, for the path it was opened by.
QString pathOfDescriptor(int fd)
{
    char target[PATH_MAX];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
    return length > 0 ? QFile::decodeName(QByteArray(target, int(length))) : QString();
}

// SQLite, running as root, gives a "-wal" or "-shm" it opens the owner of its database, even
// one it only reads: that changes the file's change time. Not for a file open read-only.
int fchownUnlessReadOnly(int fd, uid_t owner, gid_t group)
{
    QString database = pathOfDescriptor(fd);
    for (const QLatin1StringView suffix : {QLatin1StringView("-wal"), QLatin1StringView("-shm"), QLatin1StringView("-journal")}) {
        if (database.endsWith(suffix)) {
            database.chop(suffix.size());
            break;
        }
    }
    if (!database.isEmpty() && ReadOnlyOpen::modeOf(database) != ReadOnlyOpen::Mode::ReadWrite)
        return 0;
    return systemFchown ? systemFchown(fd, owner, group) : 0;
}

void guardOwnership()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        sqlite3_vfs* unix = sqlite3_vfs_find("unix");
        if (!unix || unix->iVersion < 3 || !unix->xGetSystemCall || !unix->xSetSystemCall)
            return;
        systemFchown = reinterpret_cast<Fchown>(unix->xGetSystemCall(unix, "fchown"));
        if (systemFchown)
            unix->xSetSystemCall(unix, "fchown", reinterpret_cast<sqlite3_syscall_ptr>(&fchownUnlessReadOnly));
    });
}

}  // namespace

ReadOnlyOpen::Decision ReadOnlyOpen::decide(const QString& path, bool asked)
{
    Decision decision;
    if (asked)
        decision.reason = Reason::Asked;
    else if (!isWritable(path))
        decision.reason = Reason::FileNotWritable;
    else if (!isWritable(QFileInfo(path).absolutePath()))
        decision.reason = Reason::FolderNotWritable;
    else
        return decision;
    decision.mode = readOnlyModeFor(path, decision.refusal);
    return decision;
}

void ReadOnlyOpen::setWritableProbe(WritableProbe probe)
{
    const QMutexLocker locker(&registryMutex);
    writableProbe = std::move(probe);
}

bool ReadOnlyOpen::isWritable(const QString& path)
{
    {
        const QMutexLocker locker(&registryMutex);
        if (writableProbe)
            return writableProbe(path);
    }
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

void ReadOnlyOpen::remember(const QString& path, const Decision& decision)
{
    if (decision.mode != Mode::ReadWrite)
        guardOwnership();
    const QMutexLocker locker(&registryMutex);
    if (decision.mode == Mode::ReadWrite)
        openFiles.remove(key(path));
    else
        openFiles.insert(key(path), decision);
}

void ReadOnlyOpen::forget(const QString& path)
{
    const QMutexLocker locker(&registryMutex);
    openFiles.remove(key(path));
}

ReadOnlyOpen::Decision ReadOnlyOpen::decisionFor(const QString& path)
{
    if (path.isEmpty())
        return {};
    const QString name = key(path);
    const QMutexLocker locker(&registryMutex);
    return openFiles.value(name);
}

ReadOnlyOpen::Mode ReadOnlyOpen::modeOf(const QString& path)
{
    return decisionFor(path).mode;
}

QByteArray ReadOnlyOpen::nameFor(const QString& path)
{
    return nameFor(path, modeOf(path));
}

QByteArray ReadOnlyOpen::nameFor(const QString& path, Mode mode)
{
    if (mode == Mode::ReadWrite)
        return path.toUtf8();
    // A URI, so that its parameters apply; the path's own '?', '#' and '%' are escaped.
    QByteArray uri = "file:" + QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/");
    uri += mode == Mode::Snapshot ? "?immutable=1" : "?mode=ro&readonly_shm=1";
    return uri;
}

int ReadOnlyOpen::flagsFor(const QString& path)
{
    return (modeOf(path) == Mode::ReadWrite ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_URI;
}
