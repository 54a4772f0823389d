#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantList>

// A run of consecutive rows of a result, as the result table shows them: each cell's text
// (a bounded prefix of the value, exactly as stored) and SQLite's type of the value. Cells
// are stored row after row; a NULL value has a null text, a BLOB its size in bytes. A TEXT
// value that is not valid UTF-8 has no text to show: it is kept as its size in bytes (empty
// when only a part of it was read) and marked in its type. The rows of a table come
// with the key that finds each of them again (its rowid, or its primary key's values), so
// that a row can be changed; query results have none.
struct RowPage
{
    qint64 first = 0;  // the position of the first row in the whole result
    int columnCount = 0;
    QList<QString> cells;
    // Added to SQLITE_TEXT in `types` for a text that is not valid UTF-8.
    static constexpr char kNotUtf8 = 0x40;

    QByteArray types;  // SQLITE_INTEGER ... SQLITE_NULL, one per cell, kNotUtf8 added
    int keyCount = 0;  // the values of each row's key; 0: the rows have none
    QVariantList keys;  // row after row

    qsizetype rowCount() const { return columnCount > 0 ? cells.size() / columnCount : 0; }
    const QString& cell(qsizetype row, int column) const { return cells[row * columnCount + column]; }
    int type(qsizetype row, int column) const { return types[row * columnCount + column] & ~kNotUtf8; }
    bool isNotUtf8(qsizetype row, int column) const { return types[row * columnCount + column] & kNotUtf8; }
    QVariantList keyOf(qsizetype row) const { return keys.mid(row * keyCount, keyCount); }
    // Roughly what the page holds in memory.
    qsizetype byteSize() const;
};

Q_DECLARE_METATYPE(RowPage)
