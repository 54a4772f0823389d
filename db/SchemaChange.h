#pragma once

#include "db/IndexDesign.h"
#include "db/SchemaScript.h"
#include "db/TableDesign.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

struct sqlite3;

// An object of the schema: a table, an index, a view or a trigger, with its statement.
struct SchemaObject
{
    QString type;
    QString name;
    QString table;  // the table an index or trigger belongs to; its own name for a table or view
    QString sql;    // empty for the indexes SQLite makes itself
    bool operator==(const SchemaObject&) const = default;
};

// Something that names what a change takes away and would not survive it.
struct SchemaDependent
{
    QString type;            // "index", "trigger", "view", "constraint" or "foreign key"
    QString name;            // for a foreign key: the child table and column
    bool droppable = true;   // false: it lives in another table, which the change does not touch
    bool operator==(const SchemaDependent&) const = default;
};

// Builds the exact statements of a change to a file's schema: a table made, reshaped,
// renamed or dropped, an index or a view made. A reshape that SQLite's ALTER TABLE can do
// (renames, a column added at the end that it allows) uses it; any other follows SQLite's
// documented rebuild: foreign keys switched off outside the transaction; inside it the new
// table made under a name of its own, every row copied (rowids and the AUTOINCREMENT counter
// kept, generated columns never copied into), the old table dropped, the new one renamed to
// the old name (with the legacy rename, which leaves references to that name as they are),
// its indexes and triggers made again, renames done, every view that names it tried, and the
// foreign keys checked before the commit.
class SchemaChange final
{
public:
    SchemaChange() = delete;

    // What a change needs to know of the file.
    struct Context
    {
        std::optional<TableDesign> design;  // the table changed, if any
        QList<SchemaObject> objects;         // the whole schema, in its order
        // The foreign keys of other tables (and the table itself) that name the table:
        // child table, child column, parent column (empty: the parent's primary key).
        struct ChildKey
        {
            QString table;
            QString column;
            QString parentColumn;
            bool operator==(const ChildKey&) const = default;
        };
        QList<ChildKey> children;
        bool foreignKeys = false;
        bool legacyAlterTable = false;
        qint64 schemaVersion = -1;
        bool nameTaken(const QString& name) const;
        const SchemaObject* object(const QString& name) const;
    };
    // The context of a change to the object `table` (none: a change to the schema as a
    // whole): a table's definition and the foreign keys that name it are read too. Empty,
    // with the reason in `message`, when it cannot be read or there is no such object.
    static std::optional<Context> readContext(sqlite3* connection, const QString& table, QString& message);

    struct Plan
    {
        SchemaScript script;
        // What the change takes away with it; the change needs the user's consent to it.
        QList<SchemaDependent> dependents;
        QString refusal;       // why the change cannot be made; the script is empty then
        bool rebuild = false;  // the table is made anew and its rows copied
        bool ok() const { return refusal.isEmpty(); }
    };

    static Plan createTable(const TableDesign& design, const Context& context);
    // From the context's table to `target`, whose columns say by `original` which column of
    // the file each is (empty: a new column).
    static Plan modifyTable(const Context& context, const TableDesign& target);
    static Plan createIndex(const IndexDesign& index, const Context& context);
    static Plan createView(const QString& name, const QString& select, const Context& context);
    // `type`: "table", "view", "index" or "trigger". The dependents name what goes with it.
    static Plan drop(const Context& context, const QString& type, const QString& name);
    static Plan rename(const Context& context, const QString& type, const QString& name, const QString& newName);

private:
    static QString validate(const TableDesign& design);
    static bool alterCanDo(const TableDesign& original, const TableDesign& target, const Context& context);
    static Plan alter(const TableDesign& original, const TableDesign& target);
    static Plan rebuild(const Context& context, const TableDesign& target);
    static QList<SchemaDependent> dependentsOfDroppedColumns(const Context& context, const TableDesign& target,
                                                             const QStringList& dropped);
    // The statement of an index, view or trigger under another name.
    static QString renamedStatement(const QString& sql, const QString& newName);
    static QString freeName(const Context& context, const QString& base);
};

Q_DECLARE_METATYPE(SchemaChange::Context)
