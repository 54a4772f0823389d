#include "db/DatabaseDump.h"

#include "db/DB.h"
#include "db/ExportFormat.h"
#include "db/SqliteStatement.h"

#include <sqlite3.h>

#include <cstring>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>

namespace {

constexpr int kRowsBetweenLooks = 256;

// How a step went: SQLITE_OK, or the failure's code and message, carried back up.
struct Failure
{
    int code = SQLITE_OK;
    QString message;
    bool failed() const { return code != SQLITE_OK; }
};

// What the dump writes, kept in a buffer that goes to the file in pieces.
class DumpOutput
{
public:
    DumpOutput(QSaveFile& file, const ExportWriter::ProgressHandler& onProgress, const DatabaseDump::StopCheck& stopped)
        : m_file(file), m_onProgress(onProgress), m_stopped(stopped)
    {
        m_buffer.reserve(ExportWriter::kBufferBytes + ExportWriter::kBufferBytes / 4);
        m_sinceReport.start();
    }

    QByteArray& buffer() { return m_buffer; }
    qint64 rows() const { return m_rows; }

    void append(QByteArrayView text) { m_buffer.append(text); }

    // After each row: writes a full buffer, reports progress now and then, and says whether
    // to go on.
    Failure rowDone()
    {
        ++m_rows;
        if (m_buffer.size() >= ExportWriter::kBufferBytes && !flush())
            return {SQLITE_IOERR, m_file.errorString()};
        if (m_rows % kRowsBetweenLooks == 0) {
            if (m_stopped())
                return {SQLITE_INTERRUPT, QStringLiteral("interrupted")};
            if (m_sinceReport.elapsed() >= ExportWriter::kProgressMs) {
                m_sinceReport.restart();
                m_onProgress(m_rows);
            }
        }
        return {};
    }

    bool flush()
    {
        const bool written = m_file.write(m_buffer) == m_buffer.size();
        m_buffer.resize(0);
        return written;
    }

private:
    QSaveFile& m_file;
    const ExportWriter::ProgressHandler& m_onProgress;
    const DatabaseDump::StopCheck& m_stopped;
    QByteArray m_buffer;
    QElapsedTimer m_sinceReport;
    qint64 m_rows = 0;
};

Failure failureOf(sqlite3* connection, int code)
{
    return {code, QString::fromUtf8(sqlite3_errmsg(connection))};
}

QByteArray quotedUtf8(const QString& name)
{
    return DB::quoteIdentifier(name).toUtf8();
}

void appendTextLiteral(const QString& text, QByteArray& out)
{
    out += '\'';
    out += text.toUtf8().replace('\'', "''");
    out += '\'';
}

class Dumper
{
public:
    Dumper(sqlite3* connection, DumpOutput& out) : m_connection(connection), m_out(out) {}

    Failure dump()
    {
        m_out.append("PRAGMA foreign_keys=OFF;\nBEGIN TRANSACTION;\n");
        if (Failure failure = dumpTables(); failure.failed())
            return failure;
        if (Failure failure = dumpOtherSchema(); failure.failed())
            return failure;
        if (m_schemaWritable)
            m_out.append("PRAGMA writable_schema=OFF;\n");
        for (const char* pragma : {"user_version", "application_id"}) {
            const SqliteStatement read = prepareStatement(m_connection, QStringLiteral("PRAGMA %1").arg(QLatin1StringView(pragma)));
            if (read && sqlite3_step(read.get()) == SQLITE_ROW && sqlite3_column_int64(read.get(), 0) != 0)
                m_out.append("PRAGMA " + QByteArray(pragma) + '=' + QByteArray::number(sqlite3_column_int64(read.get(), 0)) + ";\n");
        }
        m_out.append("COMMIT;\n");
        return {};
    }

private:
    struct TableRows
    {
        QByteArray select;
        QByteArray insertPrefix;
    };

    Failure dumpTables()
    {
        // sqlite_sequence last: the AUTOINCREMENT tables that make it come first.
        const SqliteStatement tables = prepareStatement(
            m_connection, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND sql NOT NULL"
                                         " ORDER BY tbl_name = 'sqlite_sequence', rowid"));
        if (!tables)
            return failureOf(m_connection, sqlite3_errcode(m_connection));
        // The names first: the rows are read while no other statement is under way.
        QList<std::pair<QString, QString>> found;
        int code = SQLITE_OK;
        while ((code = sqlite3_step(tables.get())) == SQLITE_ROW)
            found.append({QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(tables.get(), 0))),
                          QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(tables.get(), 1)))});
        if (code != SQLITE_DONE)
            return failureOf(m_connection, code);
        for (const auto& [name, sql] : std::as_const(found)) {
            if (Failure failure = dumpTable(name, sql); failure.failed())
                return failure;
        }
        return {};
    }

    Failure dumpTable(const QString& name, const QString& sql)
    {
        const QString lower = name.toLower();
        if (lower == QLatin1StringView("sqlite_sequence")) {
            m_out.append("DELETE FROM sqlite_sequence;\n");
        } else if (lower == QLatin1StringView("sqlite_stat1")) {
            m_out.append("ANALYZE sqlite_schema;\n");  // makes the table, which no CREATE may
        } else if (lower.startsWith(QLatin1StringView("sqlite_"))) {
            return {};  // SQLite's own, made again as needed
        } else if (sql.trimmed().startsWith(QLatin1StringView("CREATE VIRTUAL TABLE"), Qt::CaseInsensitive)) {
            // Its module would make new, empty tables for its data; the schema entry alone
            // keeps the tables dumped beside it, as they are.
            if (!m_schemaWritable)
                m_out.append("PRAGMA writable_schema=ON;\n");
            m_schemaWritable = true;
            QByteArray entry = "INSERT INTO sqlite_schema(type,name,tbl_name,rootpage,sql) VALUES('table',";
            appendTextLiteral(name, entry);
            entry += ',';
            appendTextLiteral(name, entry);
            entry += ",0,";
            appendTextLiteral(sql, entry);
            m_out.append(entry + ");\n");
            return {};
        } else {
            m_out.append(createStatement(sql) + ";\n");
        }
        return dumpRows(name);
    }

    // A table whose name is quoted in its statement may be one that a virtual table made for
    // its data (`CREATE TABLE 'docs_data'`), which the module may make again once the
    // virtual table is back: IF NOT EXISTS keeps the statement from failing then. SQLite
    // keeps the statement without those words, so the schema is the same.
    static QByteArray createStatement(const QString& sql)
    {
        static const QRegularExpression quotedName(QStringLiteral("^CREATE TABLE ['\"]"), QRegularExpression::CaseInsensitiveOption);
        QByteArray statement = sql.toUtf8();
        if (quotedName.match(sql).hasMatch())
            statement.insert(int(std::strlen("CREATE TABLE ")), "IF NOT EXISTS ");
        return statement;
    }

    // The SELECT of a table's stored columns, with its rowid when it has one apart from its
    // columns, and the start of the INSERT that gives them back.
    std::optional<TableRows> rowsOf(const QString& table)
    {
        const SqliteStatement info = prepareStatement(m_connection, QStringLiteral("PRAGMA table_xinfo(%1)").arg(DB::quoteIdentifier(table)));
        if (!info)
            return std::nullopt;
        QStringList stored;
        QStringList all;
        QStringList keyTypes;
        bool generated = false;
        while (sqlite3_step(info.get()) == SQLITE_ROW) {
            const QString column = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 1)));
            all.append(column.toLower());
            if (sqlite3_column_int(info.get(), 5) > 0)
                keyTypes.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 2))));
            if (sqlite3_column_int(info.get(), 6) == 0)
                stored.append(column);
            else
                generated = true;
        }
        const bool keyIsRowid = keyTypes.size() == 1 && keyTypes.first().compare(QLatin1StringView("INTEGER"), Qt::CaseInsensitive) == 0;
        QString rowid;
        if (!keyIsRowid) {
            for (const char* candidate : {"rowid", "_rowid_", "oid"}) {
                if (!all.contains(QLatin1StringView(candidate))) {
                    rowid = QLatin1StringView(candidate);
                    break;
                }
            }
            // A WITHOUT ROWID table has none.
            if (!rowid.isEmpty() && !prepareStatement(m_connection, QStringLiteral("SELECT %1 FROM %2").arg(rowid, DB::quoteIdentifier(table))))
                rowid.clear();
        }
        QString values = DB::quoteIdentifierList(stored, u",");
        if (!rowid.isEmpty())
            values = rowid + (stored.isEmpty() ? QString() : QStringLiteral(",") + values);
        TableRows rows;
        rows.select = "SELECT " + values.toUtf8() + " FROM " + quotedUtf8(table);
        rows.insertPrefix = "INSERT INTO " + quotedUtf8(table);
        if (!rowid.isEmpty() || generated)
            rows.insertPrefix += '(' + values.toUtf8() + ')';
        rows.insertPrefix += " VALUES(";
        return rows;
    }

    Failure dumpRows(const QString& table)
    {
        const std::optional<TableRows> rows = rowsOf(table);
        if (!rows)
            return failureOf(m_connection, sqlite3_errcode(m_connection));
        const SqliteStatement select = prepareStatement(m_connection, QString::fromUtf8(rows->select));
        if (!select)
            return failureOf(m_connection, sqlite3_errcode(m_connection));
        const int columns = sqlite3_column_count(select.get());
        int code = SQLITE_OK;
        while ((code = sqlite3_step(select.get())) == SQLITE_ROW) {
            QByteArray& out = m_out.buffer();
            out += rows->insertPrefix;
            for (int column = 0; column < columns; ++column) {
                if (column > 0)
                    out += ',';
                ExportFormat::appendSqlValue(select.get(), column, out);
            }
            out += ");\n";
            if (Failure failure = m_out.rowDone(); failure.failed())
                return failure;
        }
        return code == SQLITE_DONE ? Failure{} : failureOf(m_connection, code);
    }

    Failure dumpOtherSchema()
    {
        const SqliteStatement others = prepareStatement(
            m_connection, QStringLiteral("SELECT sql FROM sqlite_master WHERE sql NOT NULL AND type IN ('index', 'trigger', 'view')"
                                         " ORDER BY rowid"));
        if (!others)
            return failureOf(m_connection, sqlite3_errcode(m_connection));
        int code = SQLITE_OK;
        while ((code = sqlite3_step(others.get())) == SQLITE_ROW) {
            const auto* sql = reinterpret_cast<const char*>(sqlite3_column_text(others.get(), 0));
            m_out.append(QByteArrayView(sql, sqlite3_column_bytes(others.get(), 0)));
            m_out.append(";\n");
        }
        return code == SQLITE_DONE ? Failure{} : failureOf(m_connection, code);
    }

    sqlite3* m_connection;
    DumpOutput& m_out;
    bool m_schemaWritable = false;
};

}  // namespace

DatabaseDump::DatabaseDump(sqlite3* connection, const QString& path) : m_connection(connection), m_path(path)
{
}

ExportWriter::Outcome DatabaseDump::write(const ExportWriter::ProgressHandler& onProgress, const StopCheck& stopped) const
{
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return {SQLITE_CANTOPEN, file.errorString(), 0};
    // One read transaction for the whole text (inside the console's own, when one is open).
    if (const int code = sqlite3_exec(m_connection, "SAVEPOINT herondesk_dump", nullptr, nullptr, nullptr); code != SQLITE_OK)
        return {code, QString::fromUtf8(sqlite3_errmsg(m_connection)), 0};
    DumpOutput out(file, onProgress, stopped);
    Failure failure = Dumper(m_connection, out).dump();
    if (sqlite3_exec(m_connection, "RELEASE herondesk_dump", nullptr, nullptr, nullptr) != SQLITE_OK) {
        // The transaction is let go whatever happened: it only read.
        sqlite3_exec(m_connection, "ROLLBACK TO herondesk_dump", nullptr, nullptr, nullptr);
        sqlite3_exec(m_connection, "RELEASE herondesk_dump", nullptr, nullptr, nullptr);
    }
    if (!failure.failed() && stopped())
        failure = {SQLITE_INTERRUPT, QStringLiteral("interrupted")};
    if (!failure.failed() && (!out.flush() || !file.commit()))
        failure = {SQLITE_IOERR, file.errorString()};
    if (failure.failed()) {
        file.cancelWriting();
        return {failure.code, failure.message, out.rows()};
    }
    return {SQLITE_OK, QString(), out.rows()};
}
