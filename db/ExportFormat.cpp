#include "db/ExportFormat.h"

#include "db/DB.h"

#include <sqlite3.h>

#include <algorithm>

ExportFormat::ExportFormat(Kind kind, char separator, QString table, QStringList schema, QStringList columns)
    : m_kind(kind), m_separator(separator), m_table(std::move(table)), m_schema(std::move(schema)),
      m_columns(std::move(columns))
{
}

ExportFormat ExportFormat::csv(char separator, const QStringList& columns)
{
    return ExportFormat(Kind::Csv, separator, {}, {}, columns);
}

ExportFormat ExportFormat::sql(const QString& table, const QStringList& schema, const QStringList& columns)
{
    return ExportFormat(Kind::Sql, ',', table, schema, columns);
}

QByteArray ExportFormat::head() const
{
    QByteArray head;
    if (m_kind == Kind::Csv) {
        for (qsizetype column = 0; column < m_columns.size(); ++column) {
            if (column > 0)
                head += m_separator;
            head += csvField(m_columns[column].toUtf8(), m_separator);
        }
        return head + "\r\n";
    }
    head = "BEGIN TRANSACTION;\n";
    for (const QString& statement : m_schema)
        head += statement.toUtf8() + '\n';
    return head;
}

void ExportFormat::appendRow(sqlite3_stmt* statement, QByteArray& out) const
{
    const int count = sqlite3_column_count(statement);
    if (m_kind == Kind::Sql) {
        out += "INSERT INTO " + DB::quoteIdentifier(m_table).toUtf8() + " VALUES(";
        for (int column = 0; column < count; ++column) {
            if (column > 0)
                out += ',';
            out += sqlLiteral(statement, column);
        }
        out += ");\n";
        return;
    }
    for (int column = 0; column < count; ++column) {
        if (column > 0)
            out += m_separator;
        switch (sqlite3_column_type(statement, column)) {
        case SQLITE_NULL:
            break;  // an empty field
        case SQLITE_BLOB: {
            // As an SQL BLOB literal: binary bytes do not belong in a text file.
            const QByteArray bytes(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                                   sqlite3_column_bytes(statement, column));
            out += "X'" + bytes.toHex().toUpper() + '\'';
            break;
        }
        default:
            appendCsvField(QByteArrayView(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                                          sqlite3_column_bytes(statement, column)),
                           m_separator, out);
        }
    }
    out += "\r\n";
}

QByteArray ExportFormat::sqlLiteral(sqlite3_stmt* statement, int column)
{
    const auto bytes = [&] {
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                          sqlite3_column_bytes(statement, column));
    };
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
        return "NULL";
    case SQLITE_BLOB:
        return "X'" + bytes().toHex().toUpper() + '\'';
    case SQLITE_TEXT: {
        const QByteArray text(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                              sqlite3_column_bytes(statement, column));
        return '\'' + QByteArray(text).replace("'", "''") + '\'';
    }
    default:  // numbers as SQLite writes them
        return QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                          sqlite3_column_bytes(statement, column));
    }
}

QByteArray ExportFormat::tail() const
{
    return m_kind == Kind::Sql ? QByteArray("COMMIT;\n") : QByteArray();
}

QByteArray ExportFormat::csvField(QByteArrayView value, char separator)
{
    QByteArray field;
    appendCsvField(value, separator, field);
    return field;
}

void ExportFormat::appendCsvField(QByteArrayView value, char separator, QByteArray& out)
{
    // One look at each byte: most fields need no quotes and are copied as they are.
    const auto special = [separator](char c) { return c == separator || c == '"' || c == '\n' || c == '\r'; };
    if (std::none_of(value.begin(), value.end(), special)) {
        out.append(value);
        return;
    }
    out += '"';
    for (const char c : value) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}
