#pragma once

#include "db/RowWriter.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The changes to rows that the result table asks the worker for, made up as a test needs them.

// The value into these columns of the rows with these keys.
inline RowChange setValues(const QString& table, const QList<QVariantList>& keys, const QStringList& columns,
                           const QVariant& value)
{
    RowChange change;
    change.table = table;
    change.keys = keys;
    change.columns = columns;
    change.value = value;
    return change;
}

// The value into one cell: a column of the row with this key.
inline RowChange setValue(const QString& table, const QVariantList& key, const QString& column, const QVariant& value)
{
    return setValues(table, {key}, {column}, value);
}

// A row of the table's default values.
inline RowChange insertRow(const QString& table)
{
    RowChange change;
    change.kind = RowChange::Kind::InsertRow;
    change.table = table;
    return change;
}

inline RowChange deleteRows(const QString& table, const QList<QVariantList>& keys)
{
    RowChange change;
    change.kind = RowChange::Kind::DeleteRows;
    change.table = table;
    change.keys = keys;
    return change;
}
