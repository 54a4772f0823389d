#include "db/ExportFormat.h"

#include "db/DB.h"
#include "db/TableInfo.h"
#include "util/Localizer.h"

#include <sqlite3.h>

#include <QSet>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

QByteArrayView textOf(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return QByteArrayView(text, sqlite3_column_bytes(statement, column));
}

QByteArrayView blobOf(sqlite3_stmt* statement, int column)
{
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, column));
    return QByteArrayView(bytes, sqlite3_column_bytes(statement, column));
}

void appendInteger(sqlite3_int64 value, QByteArray& out)
{
    char digits[24];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), value);
    out.append(digits, written.ptr - digits);
}

// X'…': the bytes in upper-case hexadecimal.
void appendHexLiteral(QByteArrayView bytes, QByteArray& out)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const qsizetype start = out.size();
    out.resize(start + 2 * bytes.size() + 3);
    char* at = out.data() + start;
    *at++ = 'X';
    *at++ = '\'';
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        *at++ = kDigits[value >> 4];
        *at++ = kDigits[value & 0xF];
    }
    *at = '\'';
}

void appendQuoted(QByteArrayView text, QByteArray& out)
{
    out += '\'';
    for (qsizetype from = 0;;) {
        const qsizetype quote = text.indexOf('\'', from);
        if (quote < 0) {
            out.append(text.sliced(from));
            break;
        }
        out.append(text.sliced(from, quote + 1 - from));
        out += '\'';
        from = quote + 1;
    }
    out += '\'';
}

bool cannotBeQuoted(char c)
{
    return c == '\0' || c == '\r';
}

// The pieces as one text: joined in pairs, so that a text of many pieces stays far within
// SQLite's limit on the depth of an expression.
void appendJoined(const QList<QByteArray>& pieces, qsizetype from, qsizetype to, QByteArray& out)
{
    if (to - from == 1) {
        out += pieces[from];
        return;
    }
    const qsizetype middle = from + (to - from) / 2;
    out += '(';
    appendJoined(pieces, from, middle, out);
    out += "||";
    appendJoined(pieces, middle, to, out);
    out += ')';
}

// A text literal, inner quotes doubled. A text holding a NUL cannot be written in quotes
// (SQLite's reader stops there), nor one holding a carriage return (the sqlite3 shell drops
// it before a line break): such a text is joined from quoted runs and char() of the others.
// That gives the same text in a database of any encoding, where CAST(X'…' AS TEXT) would
// read UTF-8 bytes as UTF-16 in a UTF-16 database.
void appendSqlText(QByteArrayView text, QByteArray& out)
{
    if (std::none_of(text.begin(), text.end(), cannotBeQuoted)) {
        appendQuoted(text, out);
        return;
    }
    constexpr qsizetype kCharArguments = 100;  // within SQLite's limit on a function's arguments
    QList<QByteArray> pieces;
    for (qsizetype from = 0; from < text.size();) {
        const bool special = cannotBeQuoted(text[from]);
        qsizetype to = from;
        while (to < text.size() && cannotBeQuoted(text[to]) == special && (!special || to - from < kCharArguments))
            ++to;
        QByteArray piece;
        if (special) {
            piece = "char(";
            for (qsizetype at = from; at < to; ++at)
                piece += (at > from ? "," : "") + QByteArray::number(int(text[at]));
            piece += ')';
        } else {
            appendQuoted(text.sliced(from, to - from), piece);
        }
        pieces.append(piece);
        from = to;
    }
    appendJoined(pieces, 0, pieces.size(), out);
}

// Names as SQLite makes a query's columns unique in a table it creates: a name already
// taken (in any case) gets ":1", ":2"… until it is free.
QStringList uniqueNames(const QStringList& names)
{
    QStringList unique;
    QSet<QString> taken;
    for (const QString& name : names) {
        QString candidate = name;
        for (int number = 1; taken.contains(candidate.toLower()); ++number)
            candidate = name + QLatin1Char(':') + QString::number(number);
        taken.insert(candidate.toLower());
        unique.append(candidate);
    }
    return unique;
}

QByteArray statementLines(const QStringList& statements)
{
    QByteArray lines;
    for (const QString& statement : statements)
        lines += statement.toUtf8() + '\n';
    return lines;
}

}  // namespace

ExportFormat::ExportFormat(Kind kind, char separator) : m_kind(kind), m_separator(separator)
{
}

ExportFormat ExportFormat::forShownRows(sqlite3* connection, const QString& table, const QStringList& columns,
                                        bool sql, char separator)
{
    if (!sql)
        return csv(separator, columns);
    if (table.isEmpty())
        return ofOwnTable(QStringLiteral("result"), columns);
    // A view, or a name the catalog no longer knows: a table of the columns shown. One of an
    // attached file ("sales.orders") is written under its own name, as its statement makes it.
    const TableInfo::Kind kind = TableInfo::kind(connection, table);
    const QString ownName = TableInfo::qualifiedName(connection, table).table;
    if (kind == TableInfo::Kind::View || kind == TableInfo::Kind::Missing)
        return ofOwnTable(ownName, columns);
    if (ownName.startsWith(QLatin1StringView("sqlite_"), Qt::CaseInsensitive))
        return refused(Localizer::text("ExportInternalTableAsSql").arg(table));
    return ofTable(connection, table, columns);
}

ExportFormat ExportFormat::ofTable(sqlite3* connection, const QString& table, const QStringList& columns)
{
    const QStringList schema = TableInfo::schema(connection, table).value_or(QStringList());
    if (schema.isEmpty())  // a temporary table: its statement is not in the file's schema
        return ofOwnTable(TableInfo::qualifiedName(connection, table).table, columns);
    ExportFormat format(Kind::Sql, ',');
    // The table's own statement first; its indexes and triggers after the rows, so that
    // neither slows the rows down nor acts on them.
    format.m_head = "BEGIN TRANSACTION;\n" + statementLines(schema.mid(0, 1));
    format.m_tail = statementLines(schema.mid(1)) + "COMMIT;\n";
    // Generated columns are shown but cannot be given a value: the INSERT names the others.
    const QStringList stored = TableInfo::storedColumns(connection, table).value_or(columns);
    QStringList named;
    if (stored != columns) {
        for (const QString& name : stored) {
            if (const qsizetype column = columns.indexOf(name); column >= 0) {
                format.m_valueColumns.push_back(int(column));
                named.append(name);
            }
        }
    }
    QString target = DB::quoteIdentifier(TableInfo::qualifiedName(connection, table).table);
    if (!named.isEmpty())
        target += QLatin1Char('(') + DB::quoteIdentifierList(named, u",") + QLatin1Char(')');
    format.m_insertPrefix = "INSERT INTO " + target.toUtf8() + " VALUES(";
    return format;
}

ExportFormat ExportFormat::ofOwnTable(const QString& table, const QStringList& columns)
{
    ExportFormat format(Kind::Sql, ',');
    const QString quotedTable = DB::quoteIdentifier(table);
    format.m_head = "BEGIN TRANSACTION;\n" +
                    statementLines({QStringLiteral("CREATE TABLE %1(%2);").arg(quotedTable, DB::quoteIdentifierList(uniqueNames(columns), u","))});
    format.m_tail = "COMMIT;\n";
    format.m_insertPrefix = "INSERT INTO " + quotedTable.toUtf8() + " VALUES(";
    return format;
}

ExportFormat ExportFormat::refused(const QString& reason)
{
    ExportFormat format(Kind::Sql, ',');
    format.m_refusal = reason;
    return format;
}

ExportFormat ExportFormat::csv(char separator, const QStringList& columns)
{
    ExportFormat format(Kind::Csv, separator);
    for (qsizetype column = 0; column < columns.size(); ++column) {
        if (column > 0)
            format.m_head += separator;
        appendCsvField(columns[column].toUtf8(), separator, format.m_head);
    }
    format.m_head += "\r\n";
    return format;
}

void ExportFormat::appendRow(sqlite3_stmt* statement, QByteArray& out) const
{
    if (m_kind == Kind::Sql)
        appendSqlRow(statement, out);
    else
        appendCsvRow(statement, out);
}

void ExportFormat::appendSqlRow(sqlite3_stmt* statement, QByteArray& out) const
{
    out += m_insertPrefix;
    if (m_valueColumns.empty()) {
        const int count = sqlite3_column_count(statement);
        for (int column = 0; column < count; ++column) {
            if (column > 0)
                out += ',';
            appendSqlValue(statement, column, out);
        }
    } else {
        for (size_t value = 0; value < m_valueColumns.size(); ++value) {
            if (value > 0)
                out += ',';
            appendSqlValue(statement, m_valueColumns[value], out);
        }
    }
    out += ");\n";
}

void ExportFormat::appendSqlValue(sqlite3_stmt* statement, int column, QByteArray& out)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
        out += "NULL";
        break;
    case SQLITE_INTEGER:
        appendInteger(sqlite3_column_int64(statement, column), out);
        break;
    case SQLITE_FLOAT: {
        const double value = sqlite3_column_double(statement, column);
        if (std::isnan(value))
            out += "NULL";
        else
            appendReal(value, RealDigits::Seventeen, out);
        break;
    }
    case SQLITE_BLOB:
        appendHexLiteral(blobOf(statement, column), out);
        break;
    default:
        appendSqlText(textOf(statement, column), out);
    }
}

void ExportFormat::appendCsvRow(sqlite3_stmt* statement, QByteArray& out) const
{
    const int count = sqlite3_column_count(statement);
    for (int column = 0; column < count; ++column) {
        if (column > 0)
            out += m_separator;
        switch (sqlite3_column_type(statement, column)) {
        case SQLITE_NULL:
            break;  // an empty field
        case SQLITE_INTEGER:
            appendInteger(sqlite3_column_int64(statement, column), out);
            break;
        case SQLITE_FLOAT:
            appendReal(sqlite3_column_double(statement, column), RealDigits::Shortest, out);
            break;
        case SQLITE_BLOB:
            // As an SQL BLOB literal: binary bytes do not belong in a text file.
            appendHexLiteral(blobOf(statement, column), out);
            break;
        default:
            appendCsvField(textOf(statement, column), m_separator, out);
        }
    }
    out += "\r\n";
}

void ExportFormat::appendReal(double value, RealDigits digits, QByteArray& out)
{
    if (std::isnan(value))
        return;
    if (std::isinf(value)) {
        out += value > 0 ? "9e999" : "-9e999";  // too large for a double: read back as infinity
        return;
    }
    char text[40];
    const std::to_chars_result written =
        digits == RealDigits::Seventeen
            ? std::to_chars(std::begin(text), std::end(text), value, std::chars_format::general, 17)
            : std::to_chars(std::begin(text), std::end(text), value);
    const qsizetype length = written.ptr - text;
    out.append(text, length);
    // "2" would read back as an INTEGER.
    if (std::none_of(text, written.ptr, [](char c) { return c == '.' || c == 'e'; }))
        out += ".0";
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
