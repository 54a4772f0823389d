#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

struct sqlite3;

// What the catalog says about one table or view, read on a given connection.
class TableInfo final
{
public:
    TableInfo() = delete;

    enum class Kind { Missing, Table, WithoutRowidTable, View, VirtualTable };

    // One column of the key that orders a table's rows.
    struct KeyColumn
    {
        QString name;
        bool descending = false;
        QString collation;  // empty: the column's own
    };

    // What a new row needs to know of a column: whether a value may be left out of an
    // INSERT, and what the table puts there then.
    struct ColumnDefinition
    {
        QString name;
        QString defaultSql;      // the DEFAULT clause's expression as written; null: none
        bool notNull = false;
        bool rowidAlias = false;  // INTEGER PRIMARY KEY of a rowid table: left out, it gets the next rowid
        bool generated = false;   // its value is computed: it takes none
        // Left out of an INSERT, the row would be refused: NOT NULL without a default.
        bool required() const { return notNull && defaultSql.isNull() && !rowidAlias && !generated; }
    };

    // The columns that SELECT * returns, in order: generated columns included, the hidden
    // columns of virtual tables left out. Absent when the catalog cannot be read.
    static std::optional<QStringList> columns(sqlite3* connection, const QString& table);

    static Kind kind(sqlite3* connection, const QString& table);

    // The columns that SELECT * returns, as columns() lists them, with what an INSERT needs
    // of each. The primary key of a WITHOUT ROWID table counts as NOT NULL, as SQLite makes it.
    static std::optional<QList<ColumnDefinition>> columnDefinitions(sqlite3* connection, const QString& table);

    // The statements that made a table or view and its indexes and triggers, in that order,
    // each ending with a semicolon; indexes SQLite made itself have none and are left out.
    static std::optional<QStringList> schema(sqlite3* connection, const QString& table);

    // The names in the schema of the given type ("table" or "view"), in the schema's order;
    // "sqlite_sequence" and the shadow tables in which a virtual table keeps its data (FTS's
    // "docs_content", R*Tree's "r_node"…) are left out: they are SQLite's, not the user's.
    // Absent when the schema cannot be read.
    static std::optional<QStringList> names(sqlite3* connection, const QString& type);

    // The primary key of a WITHOUT ROWID table, in the order of its index; empty otherwise.
    static QList<KeyColumn> primaryKey(sqlite3* connection, const QString& table);
    // names() of one schema (empty: main), without the schema in front.
    static std::optional<QStringList> namesIn(sqlite3* connection, const QString& schema, const QString& type);

    // What finds one row of a table again: its rowid (under rowidName()), or the primary key
    // of a WITHOUT ROWID table. Empty for views, virtual tables, and tables whose columns
    // hide every name of the rowid.
    static QList<KeyColumn> rowKey(sqlite3* connection, const QString& table, const QStringList& columns);

    // The columns a row's values are stored in: generated and hidden columns left out.
    static std::optional<QStringList> storedColumns(sqlite3* connection, const QString& table);

    // After a look-up that came back empty: SQLite's failure that emptied it (another program
    // holding the file, say), with its message; SQLITE_OK when the catalog was read and the
    // answer is truly empty.
    static int lastReadFailure(sqlite3* connection, QString& message);

    // A table or view of an attached file is listed as "schema.table": the schema it is in
    // (empty for main's and temp's) and its own name. A name with a dot that main or temp
    // holds as it is stays whole.
    struct QualifiedName
    {
        QString schema;
        QString table;
    };
    static QualifiedName qualifiedName(sqlite3* connection, const QString& name);
    // The name quoted for SQL: "schema"."table", or "name".
    static QString quotedName(sqlite3* connection, const QString& name);

    // A name under which the rowid can be selected ("rowid", "_rowid_" or "oid"), or an empty
    // text when the table's own columns hide all three.
    static QString rowidName(const QStringList& columns);
};

Q_DECLARE_METATYPE(TableInfo::ColumnDefinition)
