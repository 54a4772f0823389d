#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

struct sqlite3;

// One column of a table as its definition declares it. Clauses are kept as written, so
// that a definition written again says what the file said.
struct ColumnDesign
{
    QString name;
    QString type;             // the declared type; empty: none
    bool notNull = false;
    QString notNullTail;      // what follows NOT NULL (an ON CONFLICT clause)
    int primaryKey = 0;       // its place in the primary key, from 1; 0: not part of it
    QString primaryKeyTail;   // what follows PRIMARY KEY in a column's own key (ASC, DESC, ON CONFLICT)
    bool autoincrement = false;
    bool unique = false;
    QString uniqueTail;
    QString defaultValue;     // the DEFAULT clause's value as written; empty: none
    QString check;            // the CHECK expression, without its parentheses; empty: none
    QString collate;          // the collation's name; empty: the default
    QString foreignKey;       // what follows REFERENCES: the parent, its columns and actions
    QString generated;        // the whole generating clause ("GENERATED ALWAYS AS (…) STORED"); empty: stored
    QStringList otherClauses; // constraints kept as written: a second CHECK, a named constraint
    bool hidden = false;      // hidden by a virtual table: never shown, never copied
    QString original;         // the name it has in the file; empty: a column to be added

    bool isGenerated() const { return !generated.isEmpty(); }
    bool isStoredGenerated() const;
    // Everything but its name, as a column's definition says it.
    bool sameDefinition(const ColumnDesign& other) const;
    bool operator==(const ColumnDesign&) const = default;
};

// A table's definition: its name, columns, table constraints and options. Read from the
// file (the CREATE TABLE text SQLite keeps, with what its pragmas say) and written back as
// a CREATE TABLE statement.
struct TableDesign
{
    QString name;
    QList<ColumnDesign> columns;
    QStringList constraints;  // the table's own constraints other than a plain primary key, as written
    bool withoutRowid = false;
    bool strict = false;

    // The types a STRICT table allows.
    static QStringList strictTypes();

    // The definition of a table of the file; empty when there is no such table or it is not
    // an ordinary one (a view, a virtual table), with the reason in `message`.
    static std::optional<TableDesign> read(sqlite3* connection, const QString& table, QString& message);
    // The definition a CREATE TABLE text gives; empty when it is none SQLite would keep.
    static std::optional<TableDesign> parse(const QString& createSql);

    // CREATE TABLE under this name (the design's own when empty).
    QString createStatement(const QString& tableName = QString()) const;
    // One column's definition: its name, type and constraints. `withKey`: a column that is
    // the whole primary key says so itself.
    QString columnDefinition(const ColumnDesign& column) const;
    int primaryKeyColumns() const;
    // The column that is the rowid under another name (INTEGER PRIMARY KEY); -1: none.
    int rowidAlias() const;
    int indexOf(const QString& column) const;  // -1: none of that name
    bool operator==(const TableDesign&) const = default;
};

Q_DECLARE_METATYPE(TableDesign)
