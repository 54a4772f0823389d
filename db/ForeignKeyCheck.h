#pragma once

#include <QString>

#include <functional>

struct sqlite3;

// Names the foreign key that refused a change. SQLite's own message for it says only
// "FOREIGN KEY constraint failed"; which key, and between which tables, is found by making
// the change once more with the keys' checks deferred, asking SQLite which rows break a key,
// and taking the change back.
class ForeignKeyCheck final
{
public:
    ForeignKeyCheck() = delete;

    // `change` makes the change on the connection (its outcome does not matter); `table` is
    // the table it changes. Returns "Child.column → Parent.column" for the first key broken,
    // or an empty text when none is found. The change is always taken back, inside a
    // transaction that is open as well as outside one.
    static QString violatedKey(sqlite3* connection, const QString& table, const std::function<void()>& change);

    // SQLite's message with the key named, when it can be found.
    static QString explain(sqlite3* connection, const QString& table, const std::function<void()>& change,
                           const QString& message);
};
