#pragma once

#include <QString>

// What is at a path that is meant to hold a SQLite database, told without opening it with
// SQLite: cheap enough for every entry on screen.
class DatabaseFile final
{
public:
    DatabaseFile() = delete;

    enum class State {
        Database,      // a readable file that starts as SQLite's files do (or is empty, as a new one is)
        Missing,       // nothing there
        NotAFile,      // a folder or another kind of file
        Unreadable,    // no permission to read it
        NotADatabase,  // a file of another kind, or an encrypted database
    };

    static State check(const QString& path);

    // What the path leads to, symbolic links followed.
    enum class Entry { Nothing, File, Folder, Pipe, Socket, Device, SymlinkLoop, Other };
    static Entry entryAt(const QString& path);

    // SQLite keeps a journal, a write-ahead log and its index beside the database, under the
    // database's name with "-journal", "-wal" or "-shm" added. One that is there but is no
    // plain file (a pipe, a folder) would make SQLite fail or wait on it without end: the
    // reason, in a sentence naming it; empty when every one is a file or absent.
    static QString sideFileProblem(const QString& path);

    // Where a database is and what it holds, to tell it apart from a file put in its place
    // later (moved or copied over it). Invalid when nothing is there.
    struct Identity
    {
        quint64 device = 0;
        quint64 inode = 0;
        bool valid = false;

        bool operator==(const Identity&) const = default;
    };
    static Identity identityOf(const QString& path);

    // Creates an empty database file at a path where no file is. False, with SQLite's or the
    // system's reason in `message`, when it cannot be made; a file that is there already is
    // never touched.
    static bool create(const QString& path, QString& message);
};
