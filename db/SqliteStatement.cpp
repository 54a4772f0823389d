#include "db/SqliteStatement.h"

#include <QVariant>

#include <sqlite3.h>

void SqliteStatementFinalizer::operator()(sqlite3_stmt* statement) const noexcept
{
    sqlite3_finalize(statement);
}

SqliteStatement prepareStatement(sqlite3* connection, const QString& sql)
{
    // SQLite here is built without API armour: a null connection must not reach it.
    if (!connection)
        return {};
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* statement = nullptr;
    // A failed preparation leaves no statement behind, so there is nothing to finalise.
    if (sqlite3_prepare_v2(connection, utf8.constData(), -1, &statement, nullptr) != SQLITE_OK)
        return {};
    return SqliteStatement(statement);
}

void bindValue(sqlite3_stmt* statement, int parameter, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        sqlite3_bind_null(statement, parameter);
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        sqlite3_bind_int64(statement, parameter, value.toLongLong());
        return;
    case QMetaType::Double:
        sqlite3_bind_double(statement, parameter, value.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        sqlite3_bind_blob64(statement, parameter, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
        return;
    }
    default:
        if (value.isNull()) {
            sqlite3_bind_null(statement, parameter);
            return;
        }
        const QByteArray text = value.toString().toUtf8();
        sqlite3_bind_text64(statement, parameter, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT,
                            SQLITE_UTF8);
    }
}

QVariant columnValue(sqlite3_stmt* statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(statement, column);
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(statement, column));
        return QByteArray(data, sqlite3_column_bytes(statement, column));
    }
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
    }
    default:
        return QVariant();
    }
}
