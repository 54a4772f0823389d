#pragma once

#include "db/SqliteStatement.h"
#include "mapping/SchemaReflect.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// The store of one table: inserts, updates, deletes and selects records on
// the connection that DB holds, which the caller has opened, or on one the
// caller gives it. Each failure is one log line under the store's own class
// name, with a false or absent result.
class BLGeneral : public QObject
{
    Q_OBJECT

public:
    explicit BLGeneral(QObject* parent = nullptr);

    QString tableName() const;
    void setTableName(const QString& tableName);
    // The connection the store works on: DB's unless one was given (which the
    // caller keeps open while the store is used).
    sqlite3* connection() const;
    void setConnection(sqlite3* connection);

    // The database assigns the new row's key; the record's ID stays as it was.
    template <class Record>
    bool insert(const Record& record)
    {
        return run(SchemaReflect::getFullInsertStatement(m_tableName, record), "insert");
    }
    // Writes every field after the key into the row whose key is the record's ID.
    template <class Record>
    bool update(const Record& record)
    {
        return run(SchemaReflect::getFullUpdateStatement(m_tableName, record), "update");
    }
    bool remove(const QString& where);
    // The matching rows as records of the schema's class; an empty list when
    // none matches, nothing at all when the statement cannot be prepared.
    template <class Record>
    std::optional<QList<Record>> select(const QString& where, const Record& schema)
    {
        const SqliteStatement statement = prepareSelect(where, Record::staticMetaObject);
        if (!statement)
            return std::nullopt;
        return SchemaReflect::getSchemaValueFromeRS(schema, statement.get());
    }

private:
    bool run(const QString& statement, const char* method);
    SqliteStatement prepareSelect(const QString& where, const QMetaObject& record);

    QString m_tableName;
    sqlite3* m_connection = nullptr;  // null: DB's
};
