#pragma once

#include <QString>
#include <QVariant>

// What a typed text stands for as a value, the same wherever a text is typed: into a cell
// (the value stored) or after a comparison in a filter (the value compared with).
class TypedValue final
{
public:
    TypedValue() = delete;

    // A whole or real number when the text is exactly how SQLite writes that number ("42",
    // "2.5", "100.0"), the text itself otherwise ("007", "1.50", " 42", "nan", "inf", "").
    // Reading the number back therefore gives the text that was typed. A column's affinity
    // still applies: "42" into a TEXT column is stored, and compared, as the text "42".
    static QVariant fromText(const QString& text);
};
