#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct sqlite3;

// Other database files attached to an open one (ATTACH), by the open file's path: which are,
// under which schema names, and the statements that attach and detach them. Every connection
// the program opens to the file attaches them (WorkerFile), so that a query across the files,
// a result shown beside, or the file opened again after a restart finds them. Their tables and
// views are known as "schema.table". Safe from any thread.
class AttachedFiles final
{
public:
    AttachedFiles() = delete;

    struct Attachment
    {
        QString schema;  // the name it is attached under
        QString path;

        bool operator==(const Attachment&) const = default;
    };

    static QList<Attachment> of(const QString& mainPath);
    static void set(const QString& mainPath, const QList<Attachment>& attachments);
    static void add(const QString& mainPath, const Attachment& attachment);
    static void remove(const QString& mainPath, const QString& schema);
    // Every file with attachments, and its attachments.
    static QList<std::pair<QString, QList<Attachment>>> all();

    // A schema name for the file at `path` from its name ("sales 2024.db": "sales_2024"),
    // unlike those in `taken` (main and temp are always taken).
    static QString schemaNameFor(const QString& path, const QStringList& taken);
    // ATTACH for the file: read-only, creating nothing, when `readOnly` (see ReadOnlyOpen).
    static QString attachStatement(const Attachment& attachment, bool readOnly);
    static QString detachStatement(const QString& schema);
    // Attaches the files of `mainPath` to the connection, each read-only when the main file is
    // open read-only; true when all were. The reasons of those that were not go in `message`.
    static bool attachAll(sqlite3* connection, const QString& mainPath, QString& message);
    // The table or view of the open file `mainPath` a listed name stands for, quoted for SQL:
    // "schema"."table" for one of an attached file, "name" otherwise.
    static QString quotedName(const QString& mainPath, const QString& name);
};
