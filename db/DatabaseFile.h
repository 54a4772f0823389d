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

    // Creates an empty database file at a path where no file is. False, with SQLite's or the
    // system's reason in `message`, when it cannot be made; a file that is there already is
    // never touched.
    static bool create(const QString& path, QString& message);
};
