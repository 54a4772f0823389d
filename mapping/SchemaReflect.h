#pragma once

#include "mapping/RecordFields.h"

#include <QList>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

// Turns record objects (Q_GADGETs whose properties are a table's columns, ID
// first) into SQL text and result rows back into records, and creates tables
// from their definitions. Table names and where clauses go into the
// statements unchanged.
class SchemaReflect final
{
public:
    SchemaReflect() = delete;

    // The type code of an attribute text: everything before its first comma.
    static QString getPropertyType(const QString& attributes);

    template <class Record>
    static QString getColumnNameList(const Record&)
    {
        return columnNameList(Record::staticMetaObject);
    }
    template <class Record>
    static QString getColumnValueList(const Record& record)
    {
        return columnValueList(Record::staticMetaObject, &record);
    }
    template <class Record>
    static QString getUpdateStr(const Record& record)
    {
        return updateList(Record::staticMetaObject, &record);
    }
    template <class Record>
    static QString getFullInsertStatement(const QString& table, const Record& record)
    {
        return insertStatement(table, Record::staticMetaObject, &record);
    }
    template <class Record>
    static QString getFullUpdateStatement(const QString& table, const Record& record)
    {
        return updateStatement(table, Record::staticMetaObject, &record);
    }
    static QString getSelectStatementIncludeWhere(const QString& table, const QString& where);
    static QString getDeleteStatementIncludeWhere(const QString& table, const QString& where);

    // Steps the statement to its end and reads every row into a new record,
    // column i into field i. The caller owns and finalises the statement.
    template <class Record>
    static QList<Record> getSchemaValueFromeRS(const Record&, sqlite3_stmt* statement)
    {
        QList<Record> records;
        const std::optional<RecordFields> fields = RecordFields::of(Record::staticMetaObject, "getSchemaValueFromeRS");
        if (!fields)
            return records;
        Record record{};
        while (readNextRow(statement, *fields, &record)) {
            records.append(record);
            record = Record{};
        }
        return records;
    }

    static QString getCreateTableSQL(const QString& table);
    static QString getCreateIndexSQL(const QString& table);
    // Creates the table and its index from the table's definition unless they
    // exist; false (with one log line) when either statement fails.
    static bool initTable(const QString& table);
    // The same on a given connection rather than DB's.
    static bool initTable(sqlite3* connection, const QString& table);

private:
    // The builders give an empty text, with one log line, for a record class
    // they cannot map and for a value that SQL text cannot carry: a double that
    // is not finite, or a text holding a NUL character.
    static QString columnNameList(const QMetaObject& record);
    static QString columnValueList(const QMetaObject& record, const void* gadget);
    static QString updateList(const QMetaObject& record, const void* gadget);
    static QString insertStatement(const QString& table, const QMetaObject& record, const void* gadget);
    static QString updateStatement(const QString& table, const QMetaObject& record, const void* gadget);
    // Steps once; on a row, fills the record and returns true.
    static bool readNextRow(sqlite3_stmt* statement, const RecordFields& fields, void* gadget);
};
