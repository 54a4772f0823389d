#pragma once

#include <QByteArray>
#include <QStringList>

struct sqlite3_stmt;

// How exported rows are written, one row at a time into a byte buffer.
class ExportFormat final
{
public:
    enum class Kind { Csv, Sql };

    // CSV (RFC 4180) with the given separator and a header line of the column names; or SQL
    // INSERT statements into `table`, after the statements that make it (`schema`).
    static ExportFormat csv(char separator, const QStringList& columns);
    static ExportFormat sql(const QString& table, const QStringList& schema, const QStringList& columns);

    // What goes before the first row.
    QByteArray head() const;
    // One row of a statement that returns the columns' values, appended to `out`.
    void appendRow(sqlite3_stmt* statement, QByteArray& out) const;
    // What goes after the last row.
    QByteArray tail() const;

    // A CSV field: quoted when it holds the separator, a quote or a line break, inner
    // quotes doubled.
    static QByteArray csvField(QByteArrayView value, char separator);
    static void appendCsvField(QByteArrayView value, char separator, QByteArray& out);

private:
    static QByteArray sqlLiteral(sqlite3_stmt* statement, int column);

    ExportFormat(Kind kind, char separator, QString table, QStringList schema, QStringList columns);

    Kind m_kind;
    char m_separator;
    QString m_table;
    QStringList m_schema;
    QStringList m_columns;
};
