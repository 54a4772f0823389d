#pragma once

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantList>

// One change to the rows of a table, asked for from the result table. Rows are found by
// their key, as the rows of the table come with it (RowPage): the rowid, or the values of
// a WITHOUT ROWID table's primary key.
struct RowChange
{
    enum class Kind {
        SetValue,     // one cell of one row: `column` gets `value` (a null QVariant: NULL)
        InsertRow,    // a row of default values
        DeleteRows,   // the rows of `keys`
        RestoreRows,  // `rows` put back, under `columns`: what deleting took
    };

    Kind kind = Kind::SetValue;
    QString table;
    QList<QVariantList> keys;
    QString column;
    QVariant value;
    QStringList columns;
    QList<QVariantList> rows;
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
