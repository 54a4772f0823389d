#pragma once

#include <QString>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// Finalises a prepared statement when its owner goes away, on every path.
struct SqliteStatementFinalizer
{
    void operator()(sqlite3_stmt* statement) const noexcept;
};

using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteStatementFinalizer>;

// Compiles the first statement of the text; anything after it is ignored.
// Gives an empty pointer when there is no connection, the text does not compile
// or it holds no statement at all.
SqliteStatement prepareStatement(sqlite3* connection, const QString& sql);

class QVariant;

// Binds a value to a parameter by its type: null, whole number, real number, bytes (a BLOB)
// or text.
void bindValue(sqlite3_stmt* statement, int parameter, const QVariant& value);
// A column's value as it is stored: null, qint64, double, QString, or QByteArray for a BLOB.
QVariant columnValue(sqlite3_stmt* statement, int column);
