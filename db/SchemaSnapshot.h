#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// The whole schema of a file, read in one go (see SchemaRead): its tables, views, indexes and
// triggers, each with the statement that made it, and the columns of every table and view.
// A plain value: the worker reads it and hands it over as it is.
struct SchemaSnapshot
{
    struct Column
    {
        // As pragma table_xinfo tells: a column of a virtual table that SELECT * leaves out,
        // or a generated one.
        enum class Hidden { No, VirtualTableHidden, GeneratedVirtual, GeneratedStored };

        QString name;
        QString type;             // as declared; empty when none is
        int primaryKey = 0;       // its place in the primary key, from 1; 0: not in it
        bool notNull = false;
        Hidden hidden = Hidden::No;
        QString foreignTable;     // the table a foreign key refers to; empty: none
        QString foreignColumn;    // the column referred to; empty: the other table's primary key

        bool isGenerated() const { return hidden == Hidden::GeneratedVirtual || hidden == Hidden::GeneratedStored; }
    };

    struct Object
    {
        QString name;
        QString table;  // an index's or trigger's table; a table's or view's own name
        QString sql;    // the statement that made it, as stored
        // An index's columns, in its order; an empty name for an expression.
        QStringList indexedColumns;
        QString schema;  // the attached file it is in; empty for the file's own

    };

    // A table or a view, with what belongs to it.
    struct Relation : Object
    {
        QList<Column> columns;
        // False when its columns could not be read (a view over a table dropped since, a
        // virtual table whose module is not loaded).
        bool columnsRead = true;
        QList<qsizetype> indexes;   // positions in SchemaSnapshot::indexes
        QList<qsizetype> triggers;  // positions in SchemaSnapshot::triggers
    };

    // Each list in name order, without regard to ASCII case.
    QList<Relation> tables;
    QList<Relation> views;
    QList<Object> indexes;
    QList<Object> triggers;

    bool isEmpty() const { return tables.isEmpty() && views.isEmpty() && indexes.isEmpty() && triggers.isEmpty(); }
};

Q_DECLARE_METATYPE(SchemaSnapshot)
