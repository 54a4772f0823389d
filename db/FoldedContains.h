#pragma once

#include <QByteArrayView>
#include <QString>

struct sqlite3;

// Whether a value contains a text, letters compared as Unicode case-folds them: "äbc" is
// found in "ÄBC", where SQLite's LIKE folds ASCII letters only. Offered to SQL as the
// function herondesk_contains(value, text): 1 or 0, NULL when the value is NULL; a number is
// searched as SQLite writes it. Values and texts that are ASCII, by far the most common, are
// searched byte by byte without being converted.
class FoldedContains final
{
public:
    FoldedContains() = delete;

    static constexpr const char* kFunctionName = "herondesk_contains";

    // Adds the function to a connection; SQLite's result code.
    static int addTo(sqlite3* connection);
    // Whether the UTF-8 text `value` contains `text`, as the SQL function decides it.
    static bool contains(QByteArrayView value, const QString& text);
};
