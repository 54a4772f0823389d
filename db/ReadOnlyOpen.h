#pragma once

#include <QString>

#include <functional>

// How a database file is opened so that reading it changes nothing on disk, and which files
// are open that way. The decision is made once, when the user opens the file; every connection
// of the program to that path (the window's, the worker's, a result shown beside) then opens it
// the same way through nameFor() and flagsFor().
//
// SQLite's read-only mode alone still creates a WAL file's "-wal" and "-shm" beside it. So:
// - a file in rollback-journal mode opens with mode=ro: it reads without creating anything and
//   sees the commits of other programs;
// - a WAL file without its "-wal" has no writer (a WAL connection keeps that file while it is
//   open), so it opens immutable: nothing is created or locked, and the view is a snapshot;
// - a WAL file with "-wal" and "-shm" opens with mode=ro and readonly_shm, which reads the
//   writer's index without writing to it;
// - a WAL file with "-wal" but no "-shm" cannot be read without creating the index file (and
//   immutable would leave the log's commits out): it is refused with a reason.
class ReadOnlyOpen final
{
public:
    ReadOnlyOpen() = delete;

    enum class Mode {
        ReadWrite,  // as ever
        ReadOnly,   // mode=ro (and readonly_shm for a WAL file): live, creates nothing
        Snapshot,   // immutable=1: no lock, nothing created, changes by others unseen
    };
    // Why a file opens read-only.
    enum class Reason { None, Asked, FileNotWritable, FolderNotWritable };

    struct Decision
    {
        Mode mode = Mode::ReadWrite;
        Reason reason = Reason::None;
        QString refusal;  // not empty: the file cannot be read without changing its folder
    };

    // How the file at `path` opens: read-only when `asked`, or when the user cannot write
    // the file or its folder; read and write otherwise.
    static Decision decide(const QString& path, bool asked);

    // Whether the user may write a path (a file or a folder). access(2) unless a test set
    // a probe of its own (an empty one puts access(2) back): tests run as root, who may
    // write anything.
    using WritableProbe = std::function<bool(const QString& path)>;
    static void setWritableProbe(WritableProbe probe);
    static bool isWritable(const QString& path);

    // The open files' modes, by path. Safe from any thread.
    static void remember(const QString& path, const Decision& decision);
    static void forget(const QString& path);
    static Decision decisionFor(const QString& path);
    static Mode modeOf(const QString& path);

    // The name and flags SQLite opens the file with, for its mode.
    static QByteArray nameFor(const QString& path);
    static QByteArray nameFor(const QString& path, Mode mode);
    static int flagsFor(const QString& path);
};
