#pragma once

#include <QIcon>

// The small pictures of the structure panel, drawn once in colours that read on a light and
// a dark palette alike: a table, a view, an index, a trigger, a plain column, a primary key's
// column, a foreign key's column and a generated column.
class SchemaIcons final
{
public:
    SchemaIcons() = delete;

    enum class Kind { Table, View, Index, Trigger, Column, PrimaryKey, ForeignKey, Generated };

    static QIcon icon(Kind kind);
};
