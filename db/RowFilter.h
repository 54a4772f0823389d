#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

// The WHERE condition that the filter texts typed under a table's columns stand for. A text
// narrows to the rows whose value contains it, letters in any case (see FoldedContains, which
// the connection must offer); "=", "<", ">", "<=", ">=" and "<>" in front compare instead, with
// the value that the text typed into the cell would store (see TypedValue); "NULL" and "!NULL"
// test for NULL. Texts of several columns combine with AND. The values are bound parameters
// (?101 on, unless told otherwise), never part of the SQL text.
struct RowFilter
{
    static constexpr int kFirstParameter = 101;

    // How a text to find is compared: with every letter folded (FoldedContains, which the
    // connection must offer), or with LIKE, which every SQLite has but which folds ASCII
    // letters only (a remote database offers no function of ours).
    enum class Letters { Folded, AsciiFolded };

    QString where;  // empty: no filter
    QVariantList values;

    static RowFilter fromTexts(const QStringList& columns, const QStringList& texts, Letters letters = Letters::Folded,
                               int firstParameter = kFirstParameter);
    bool isEmpty() const { return where.isEmpty(); }
};
