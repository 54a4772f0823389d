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
                                        Kind kind, char separator)
{
    switch (kind) {
    case Kind::Csv:
        return csv(separator, columns);
    case Kind::Json:
    case Kind::JsonLines:
    case Kind::Xlsx:
        return json(kind, columns);
    case Kind::Markdown:
        return markdown(columns);
    case Kind::Sql:
        break;
    }
    if (table.isEmpty())
        return ofOwnTable(QStringLiteral("result"), columns);
    // A view, or a name the catalog no longer knows: a table of the columns shown. One of an
    // attached file ("sales.orders") is written under its own name, as its statement makes it.
    const TableInfo::Kind shown = TableInfo::kind(connection, table);
    const QString ownName = TableInfo::qualifiedName(connection, table).table;
    if (shown == TableInfo::Kind::View || shown == TableInfo::Kind::Missing)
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

ExportFormat ExportFormat::json(Kind kind, const QStringList& columns)
{
    ExportFormat format(kind, ',');
    format.m_columns = uniqueNames(columns);
    for (const QString& name : std::as_const(format.m_columns)) {
        QByteArray key;
        appendJsonString(name.toUtf8(), key);
        format.m_jsonKeys.push_back(key + ':');
    }
    if (kind == Kind::Json)
        format.m_head = "[\n";
    return format;
}

ExportFormat ExportFormat::markdown(const QStringList& columns)
{
    ExportFormat format(Kind::Markdown, ',');
    QByteArray rule = "|";
    for (const QString& name : columns) {
        format.m_head += "| ";
        appendMarkdownCell(name.toUtf8(), format.m_head);
        format.m_head += ' ';
        rule += " --- |";
    }
    format.m_head += "|\n" + rule + '\n';
    return format;
}

QByteArray ExportFormat::tail() const
{
    if (m_kind == Kind::Json)
        return m_rowWritten ? "\n]\n" : "]\n";
    return m_tail;
}

void ExportFormat::appendRow(sqlite3_stmt* statement, QByteArray& out) const
{
    switch (m_kind) {
    case Kind::Sql:
        appendSqlRow(statement, out);
        break;
    case Kind::Csv:
        appendCsvRow(statement, out);
        break;
    case Kind::Json:
    case Kind::JsonLines:
        appendJsonRow(statement, out);
        break;
    case Kind::Markdown:
        appendMarkdownRow(statement, out);
        break;
    case Kind::Xlsx:
        break;  // XlsxWriter writes the cells itself
    }
}

void ExportFormat::appendJsonRow(sqlite3_stmt* statement, QByteArray& out) const
{
    if (m_kind == Kind::Json && m_rowWritten)
        out += ",\n";
    m_rowWritten = true;
    out += '{';
    const int count = std::min(sqlite3_column_count(statement), int(m_jsonKeys.size()));
    for (int column = 0; column < count; ++column) {
        if (column > 0)
            out += ',';
        out += m_jsonKeys[size_t(column)];
        switch (sqlite3_column_type(statement, column)) {
        case SQLITE_NULL:
            out += "null";
            break;
        case SQLITE_INTEGER:
            appendInteger(sqlite3_column_int64(statement, column), out);
            break;
        case SQLITE_FLOAT: {
            // JSON has no NaN; SQLite never stores one. Infinity is 9e999, as SQLite's json() writes it.
            const double value = sqlite3_column_double(statement, column);
            if (std::isnan(value))
                out += "null";
            else
                appendReal(value, RealDigits::Shortest, out);
            break;
        }
        case SQLITE_BLOB: {
            QByteArray literal;
            appendHexLiteral(blobOf(statement, column), literal);
            appendJsonString(literal, out);
            break;
        }
        default:
            appendJsonString(textOf(statement, column), out);
        }
    }
    out += m_kind == Kind::Json ? "}" : "}\n";
}

void ExportFormat::appendMarkdownRow(sqlite3_stmt* statement, QByteArray& out) const
{
    const int count = sqlite3_column_count(statement);
    for (int column = 0; column < count; ++column) {
        out += "| ";
        switch (sqlite3_column_type(statement, column)) {
        case SQLITE_NULL:
            break;  // an empty cell
        case SQLITE_INTEGER:
            appendInteger(sqlite3_column_int64(statement, column), out);
            break;
        case SQLITE_FLOAT:
            appendReal(sqlite3_column_double(statement, column), RealDigits::Shortest, out);
            break;
        case SQLITE_BLOB:
            appendHexLiteral(blobOf(statement, column), out);
            break;
        default:
            appendMarkdownCell(textOf(statement, column), out);
        }
        out += ' ';
    }
    out += "|\n";
}

QByteArray ExportFormat::validUtf8(QByteArrayView text)
{
    return text.isValidUtf8() ? text.toByteArray() : QString::fromUtf8(text).toUtf8();
}

void ExportFormat::appendJsonString(QByteArrayView raw, QByteArray& out)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    // Most texts are valid UTF-8 and need few escapes: they are copied in runs, unconverted.
    QByteArray converted;
    QByteArrayView text = raw;
    if (!raw.isValidUtf8()) {
        converted = QString::fromUtf8(raw).toUtf8();
        text = converted;
    }
    const auto needsEscape = [](char c) { return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20; };
    out += '"';
    const char* run = text.begin();
    for (const char* at = run; at != text.end(); ++at) {
        if (!needsEscape(*at))
            continue;
        out.append(run, at - run);
        run = at + 1;
        switch (*at) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default: {
            const char escape[] = {'\\', 'u', '0', '0', kDigits[*at >> 4], kDigits[*at & 0xF]};
            out.append(escape, sizeof escape);
        }
        }
    }
    out.append(run, text.end() - run);
    out += '"';
}

void ExportFormat::appendMarkdownCell(QByteArrayView raw, QByteArray& out)
{
    const QByteArray text = validUtf8(raw);
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '|' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n')
                ++at;  // CR LF is one break
            out += "<br>";
        } else {
            out += c;
        }
    }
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

void ExportFormat::appendHexLiteral(QByteArrayView bytes, QByteArray& out)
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
