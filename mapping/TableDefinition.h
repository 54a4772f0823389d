#pragma once

#include <QStringList>

// A table's definition, read from the property list named after the table
// among the application's resources: the column definitions under "Fields"
// and the indexed columns under "Indexes", each in stored order.
struct TableDefinition
{
    QStringList fields;
    QStringList indexes;

    // A missing or unreadable definition, or a key that does not hold an
    // array of strings, gives an empty list for that key.
    static TableDefinition read(const QString& table);
};
