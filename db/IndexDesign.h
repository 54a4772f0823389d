#pragma once

#include <QList>
#include <QString>

// An index as the user defines it.
struct IndexDesign
{
    struct Part
    {
        QString column;
        bool descending = false;
        QString collate;  // empty: the column's own
    };
    QString name;
    QString table;
    bool unique = false;
    QList<Part> parts;
    QString where;  // a partial index's condition; empty: every row

    QString statement() const;
};
