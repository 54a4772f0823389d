#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

// A run of consecutive rows of a result, as the result table shows them: each cell's text
// (a bounded prefix of the value, percent escapes decoded) and SQLite's type of the value.
// Cells are stored row after row; a NULL value has a null text.
struct RowPage
{
    qint64 first = 0;  // the position of the first row in the whole result
    int columnCount = 0;
    QList<QString> cells;
    QByteArray types;  // SQLITE_INTEGER ... SQLITE_NULL, one per cell

    qsizetype rowCount() const { return columnCount > 0 ? cells.size() / columnCount : 0; }
    const QString& cell(qsizetype row, int column) const { return cells[row * columnCount + column]; }
    int type(qsizetype row, int column) const { return types[row * columnCount + column]; }
    // Roughly what the page holds in memory.
    qsizetype byteSize() const;
};

Q_DECLARE_METATYPE(RowPage)
