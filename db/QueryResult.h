#pragma once

#include "db/RowPage.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// The rows one query of a console run returned, as the run left them.
struct QueryResult
{
    QString sql;
    QStringList columns;
    QList<RowPage> pages;  // the first only, unless the rows are stored
    bool stored = false;   // read whole and kept: it is not run again
    // Only read, with nothing written after it: its first page is kept, and the rest is read
    // by running it again, as any query typed alone.
    bool browsable = false;
    bool complete = false;
    int statement = 0;  // its place in the text run, from 1
    qint64 rowsReturned = 0;
    int code = 0;  // SQLITE_OK, or the failure part-way
};

Q_DECLARE_METATYPE(QueryResult)
