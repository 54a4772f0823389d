#pragma once

#include <QByteArray>
#include <QList>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

// A value exactly as SQLite stores it: its type and its bytes. A text keeps the bytes
// stored, in the file's own encoding (UTF-8 or UTF-16), valid or not, so that it goes back
// byte for byte; nothing passes through QString on the way.
struct StoredValue
{
    enum class Type { Null, Integer, Real, Text, Blob };

    Type type = Type::Null;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes;      // a text's or a BLOB's
    int textEncoding = 1;  // SQLite's constant for the encoding of a text's bytes (SQLITE_UTF8)

    // `textEncoding`: the file's (textEncodingOf).
    static StoredValue read(sqlite3_stmt* statement, int column, int textEncoding);
    void bind(sqlite3_stmt* statement, int parameter) const;
    // The value a QVariant stands for, as bindValue() binds it: null, a whole or real number,
    // bytes (a BLOB) or a UTF-8 text.
    static StoredValue fromVariant(const QVariant& value);
    static StoredValue ofInteger(qint64 number);
    static StoredValue ofText(const QByteArray& utf8);
    // As the rows of a table carry it: null, qint64, double, QString or QByteArray.
    QVariant toVariant() const;
    // The memory the value holds, to bound what is kept.
    qint64 size() const;
    // Same type and same bytes (a real number: the same bits).
    bool operator==(const StoredValue& other) const;
};

using StoredRow = QList<StoredValue>;

// The encoding the file stores its texts in, as SQLite's constant; UTF-8 when it cannot be read.
int textEncodingOf(sqlite3* connection);
// Every column of the statement's current row.
StoredRow readStoredRow(sqlite3_stmt* statement, int textEncoding);
QVariantList variantRow(const StoredRow& values);
void bindStoredRow(sqlite3_stmt* statement, const StoredRow& values, int firstParameter);
qint64 storedSize(const StoredRow& values);
