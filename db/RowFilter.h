#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

// The WHERE condition that the filter texts typed under a table's columns stand for. A text
// narrows to the rows whose value contains it, letters in any case (see FoldedContains, which
// the connection must offer); "=", "<", ">", "<=", ">=" and "<>" in front compare instead, with
// the value that the text typed into the cell would store (see TypedValue); "NULL" and "!NULL"
// test for NULL. Texts of several columns combine with AND. The values are bound parameters
// (?101 on), never part of the SQL text.
struct RowFilter
{
    static constexpr int kFirstParameter = 101;

    QString where;  // empty: no filter
    QVariantList values;

    static RowFilter fromTexts(const QStringList& columns, const QStringList& texts);
    bool isEmpty() const { return where.isEmpty(); }
};
