#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>

// The statements of one change to a file's schema, as they run: those before the
// transaction (switching foreign keys off, which does nothing inside one), those inside it,
// and those that run at the end whether it was committed or rolled back (switching them back).
struct SchemaScript
{
    QStringList before;
    QStringList body;
    QStringList after;
    bool transaction = true;     // the body runs between BEGIN IMMEDIATE and COMMIT
    qint64 schemaVersion = -1;   // the schema the script was made for; -1: whatever it is
    int foreignKeys = -1;        // whether the connection enforced foreign keys then (1, 0); -1: unknown

    static constexpr const char* kBegin = "BEGIN IMMEDIATE";
    static constexpr const char* kCommit = "COMMIT";
    // A statement that begins so is a foreign key check: the rows it returns are violations.
    static constexpr const char* kForeignKeyCheck = "PRAGMA foreign_key_check";

    bool isEmpty() const { return body.isEmpty(); }
    // Every statement in the order it runs when nothing fails.
    QStringList statements() const;
    // The statements as a script, each ending with a semicolon, for the user to read.
    QString text() const;
};

Q_DECLARE_METATYPE(SchemaScript)
