#pragma once

#include "db/StoredValue.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantList>

// One change to the rows of a table, asked for from the result table. Rows are found by
// their key, as the rows of the table come with it (RowPage): the rowid, or the values of
// a WITHOUT ROWID table's primary key.
//
// The changes that take others back work on values held exactly as they were stored
// (type and bytes), and are made only while the rows still hold what the change wrote:
// Undo never overwrites or deletes what someone changed since.
struct RowChange
{
    enum class Kind {
        SetValue,       // the cell of each row of `keys` in the column at the same place of `columns` gets `value`
        InsertRow,      // a row: `columns` get `values`, the other columns the table's defaults
        DeleteRows,     // the rows of `keys`
        RestoreValues,  // each cell (`rows` are the keys, `columns` the columns) back to `before`, if it holds `after`
        RemoveRow,      // the row `rows[0]` under `columns`, key first, if it is still exactly that
        RestoreRows,    // `rows` put back, under `columns`: what deleting took
        Batch,          // the `parts`, in order, as one change: whole or not at all
    };

    Kind kind = Kind::SetValue;
    QString table;
    QList<QVariantList> keys;
    QStringList columns;
    QVariant value;  // a null QVariant: NULL
    // SetValue: when given, the value is the bytes of this file as a BLOB, read as the change is made.
    QString valueFile;
    // InsertRow: one for each of `columns`. SetValue: when given, one for each cell, in place of `value`.
    QVariantList values;
    QList<StoredRow> rows;
    StoredRow before;
    StoredRow after;
    QList<RowChange> parts;  // Batch: changes of the same table

    // The memory the held values take.
    qint64 heldSize() const
    {
        qint64 total = storedSize(before) + storedSize(after);
        for (const StoredRow& row : rows)
            total += storedSize(row);
        for (const RowChange& part : parts)
            total += part.heldSize();
        return total;
    }
};

// How a change went, and the change that takes it back.
struct ChangeOutcome
{
    int code = 0;  // SQLITE_OK, or SQLite's failure (the change was not made)
    QString message;
    qint64 rows = 0;        // the rows changed, inserted or deleted
    QVariantList newKey;    // the key of the row set or inserted, as it is now
    bool rowsKept = false;  // no row came or went and no key changed: the rows keep their places
    bool undoable = false;  // `undo` takes the change back
    RowChange undo;
    // Triggers, foreign key actions or ON CONFLICT REPLACE changed other rows as well: Undo
    // does not take those back.
    bool sideEffects = false;
    // The values the change replaced were too large to be kept: it cannot be undone.
    bool undoTooLarge = false;
    // An undo that was not made: the rows no longer hold what the change wrote.
    bool changedSince = false;

    bool ok() const { return code == 0; }
    static ChangeOutcome failure(int code, const QString& message)
    {
        ChangeOutcome outcome;
        outcome.code = code;
        outcome.message = message;
        return outcome;
    }
};

Q_DECLARE_METATYPE(RowChange)
Q_DECLARE_METATYPE(ChangeOutcome)
