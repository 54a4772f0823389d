#pragma once

#include <QString>
#include <QStringList>

// A query's rows under names of their own, to be sorted, filtered and counted by a statement
// around it: the query goes into a common table expression whose columns are named by
// position (c1, c2, ...), since a join may return two columns of one name (two `id`s), which
// a filter could not tell apart.
struct QueryRows
{
    QString with;           // "WITH name(c1, ...) AS (\n query \n) "
    QString name;           // the rows' name, quoted: one the query itself does not use
    QStringList positions;  // c1, c2, ... unquoted

    static QueryRows of(const QString& sql, qsizetype columnCount);
};
