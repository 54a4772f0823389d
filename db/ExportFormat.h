#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// How exported rows are written, one row at a time into a byte buffer.
class ExportFormat final
{
public:
    // Xlsx is written by XlsxWriter, not a stream of bytes: its format only carries the names.
    enum class Kind { Csv, Sql, Json, JsonLines, Markdown, Xlsx };

    // The format for the rows shown: `table` is the table or view they come from (empty for
    // the result of a query), `columns` the names shown, in the order each row holds them.
    // CSV (RFC 4180) with the given separator and a header line of the names. JSON, an array
    // of objects, and JSON Lines, an object a line, keyed by the names made unique (`id`,
    // `id:1`). A Markdown table under a header row of the names. SQL that gives
    // the same values in another database: a table's own statements, and INSERTs of its
    // stored columns; a view or a query result goes into a table of its own columns (no
    // types, so no value is converted), duplicate names made unique. A table that SQL cannot
    // make again is refused: refusal() says why, and nothing is to be written.
    static ExportFormat forShownRows(sqlite3* connection, const QString& table, const QStringList& columns, Kind kind,
                                     char separator);

    Kind kind() const { return m_kind; }
    // The names shown, made unique as JSON and a table need them.
    QStringList uniqueColumns() const { return m_columns; }
    QString refusal() const { return m_refusal; }

    // What goes before the first row.
    QByteArray head() const { return m_head; }
    // One row of a statement that returns the columns' values, appended to `out`.
    void appendRow(sqlite3_stmt* statement, QByteArray& out) const;
    // What goes after the last row.
    QByteArray tail() const;

    // A CSV field: quoted when it holds the separator, a quote or a line break, inner
    // quotes doubled.
    static QByteArray csvField(QByteArrayView value, char separator);
    static void appendCsvField(QByteArrayView value, char separator, QByteArray& out);

    // A REAL as text that reads back as the same number, whatever the locale: 17 significant
    // digits (SQL, which SQLite reads back most reliably) or the shortest that round-trips
    // (CSV); always with a point or an exponent, so that it stays a REAL; infinity as 9e999.
    // A NaN, which SQLite never stores, gives nothing.
    enum class RealDigits { Seventeen, Shortest };
    static void appendReal(double value, RealDigits digits, QByteArray& out);

    // A value of a statement's column as an SQL literal that gives it back exactly.
    static void appendSqlValue(sqlite3_stmt* statement, int column, QByteArray& out);
    // A BLOB as SQL writes it, X'…' in upper-case hexadecimal: how the text formats write one.
    static void appendHexLiteral(QByteArrayView bytes, QByteArray& out);
    // A text as a JSON string, quotes included; bytes that are not UTF-8 become U+FFFD.
    static void appendJsonString(QByteArrayView text, QByteArray& out);
    // A text as a Markdown table cell: pipes and backslashes escaped, line breaks as <br>.
    static void appendMarkdownCell(QByteArrayView text, QByteArray& out);
    // A text as UTF-8: itself when it is, with U+FFFD for each byte that is not otherwise.
    static QByteArray validUtf8(QByteArrayView text);

private:
    ExportFormat(Kind kind, char separator);

    static ExportFormat csv(char separator, const QStringList& columns);
    static ExportFormat json(Kind kind, const QStringList& columns);
    static ExportFormat markdown(const QStringList& columns);
    static ExportFormat ofTable(sqlite3* connection, const QString& table, const QStringList& columns);
    static ExportFormat ofOwnTable(const QString& table, const QStringList& columns);
    static ExportFormat refused(const QString& reason);

    void appendSqlRow(sqlite3_stmt* statement, QByteArray& out) const;
    void appendCsvRow(sqlite3_stmt* statement, QByteArray& out) const;
    void appendJsonRow(sqlite3_stmt* statement, QByteArray& out) const;
    void appendMarkdownRow(sqlite3_stmt* statement, QByteArray& out) const;

    Kind m_kind;
    char m_separator;
    QByteArray m_head;
    QByteArray m_tail;
    QByteArray m_insertPrefix;       // "INSERT INTO t(...) VALUES("
    std::vector<int> m_valueColumns;  // the statement's columns an INSERT writes; empty: all
    QString m_refusal;
    QStringList m_columns;              // JSON's keys, an Excel sheet's header
    std::vector<QByteArray> m_jsonKeys;  // "name": of each column, escaped
    mutable bool m_rowWritten = false;   // an array of JSON rows needs commas between them
};
