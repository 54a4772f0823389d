#include "db/DB.h"

#include "db/ReadOnlyOpen.h"
#include "db/SqliteConnection.h"
#include "db/SqliteStatement.h"
#include "db/TableInfo.h"
#include "util/MiscTool.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QVarLengthArray>

#include <sqlite3.h>

#include <memory>

namespace {

DB::Connection database;

const QString kAccountDatabaseFile = QStringLiteral("Herondesk.sqlite3");

// The account database holds passwords, so a new one is made readable and
// writable by its owner alone before SQLite opens it; SQLite gives its journal
// files the rights of the database file. An existing file keeps its rights. A
// file that cannot be made here is left for SQLite's open to report.
void createOwnerOnlyFile(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Raw UTF-8 bytes of one result column; a null view for SQL NULL.
QByteArrayView columnBytes(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (!text)
        return {};
    return QByteArrayView(text, sqlite3_column_bytes(statement, column));
}

int openConnection(const QString& path, DB::Connection& connection)
{
    const char16_t* name = path.isEmpty() ? u"" : reinterpret_cast<const char16_t*>(path.utf16());
    sqlite3* opened = nullptr;
    // A file open read-only opens so here too (see ReadOnlyOpen).
    const int result = ReadOnlyOpen::modeOf(path) == ReadOnlyOpen::Mode::ReadWrite
                           ? sqlite3_open16(name, &opened)
                           : sqlite3_open_v2(ReadOnlyOpen::nameFor(path).constData(), &opened, ReadOnlyOpen::flagsFor(path), nullptr);
    // Another program may hold the file for a moment: wait a little before giving up.
    if (result == SQLITE_OK)
        sqlite3_busy_timeout(opened, SqliteConnection::kBusyTimeoutMs);
    // Even a failed open may leave a connection object; its owner releases it.
    connection.reset(opened);
    return result;
}

RowMap readRow(sqlite3_stmt* statement, RowMap::Builder& builder)
{
    const int yielded = sqlite3_column_count(statement);
    QVarLengthArray<QByteArrayView, 16> values(builder.columnCount());
    for (qsizetype position = 0; position < values.size(); ++position)
        values[position] = position < yielded ? columnBytes(statement, int(position)) : QByteArrayView();
    return builder.build(values);
}

}  // namespace

void DB::ConnectionCloser::operator()(sqlite3* connection) const noexcept
{
    // close_v2 never refuses: a connection with unfinished statements is
    // released as soon as the last of them is finalised.
    sqlite3_close_v2(connection);
}

QString DB::dbFilePath()
{
    return QDir(MiscTool::getAppDocumentFolder()).filePath(kAccountDatabaseFile);
}

sqlite3* DB::getDatabase()
{
    return database.get();
}

int DB::openDB()
{
    const QString path = dbFilePath();
    createOwnerOnlyFile(path);
    return openDB(path);
}

int DB::openDB(const QString& path)
{
    // A connection that is still open would be unreachable once replaced, so it goes first.
    database.reset();
    return openConnection(path, database);
}

DB::Connection DB::openAccountDatabase()
{
    const QString path = dbFilePath();
    createOwnerOnlyFile(path);
    Connection connection;
    openConnection(path, connection);
    return connection;
}

int DB::exec(const QString& sql)
{
    QString message;
    const int result = execute(sql, message);
    if (result != SQLITE_OK)
        MiscTool::printMsg("DB", QStringLiteral("exec"), message);
    return result;
}

int DB::execute(const QString& sql, QString& errorMessage)
{
    return execute(getDatabase(), sql, errorMessage);
}

int DB::execute(sqlite3* connection, const QString& sql, QString& errorMessage)
{
    if (!connection) {
        errorMessage = SqliteConnection::notOpenMessage();
        return SQLITE_MISUSE;
    }
    char* error = nullptr;
    const int result = sqlite3_exec(connection, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (result != SQLITE_OK)
        errorMessage = MiscTool::getNSString(error ? error : sqlite3_errstr(result));
    sqlite3_free(error);
    return result;
}

int DB::closeDB()
{
    if (!database)
        return SQLITE_OK;
    const int result = sqlite3_close(database.get());
    if (result == SQLITE_OK)
        database.release();
    return result;
}

DB::Connection DB::takeConnection()
{
    return std::move(database);
}

void DB::restoreConnection(Connection connection)
{
    database = std::move(connection);
}

QStringList DB::getTables()
{
    const std::optional<QStringList> tables = TableInfo::names(getDatabase(), QStringLiteral("table"));
    if (!tables)
        logSelectFailed("getTables");
    return tables.value_or(QStringList());
}

QStringList DB::getViews()
{
    const std::optional<QStringList> views = TableInfo::names(getDatabase(), QStringLiteral("view"));
    if (!views)
        logSelectFailed("getViews");
    return views.value_or(QStringList());
}

QStringList DB::getColumns(const QString& table)
{
    const std::optional<QStringList> columns = TableInfo::columns(getDatabase(), table);
    if (!columns)
        logSelectFailed("getColumns");
    return columns.value_or(QStringList());
}

QStringList DB::getColumnsWithType(const QString& definition, const QString& table)
{
    // Fits the compact definitions this application writes itself:
    // "CREATE TABLE <name>(<column>,<column>,...)".
    const qsizetype prefixLength = (QStringLiteral("CREATE TABLE ") + table + QLatin1Char('(')).size();
    if (definition.size() < prefixLength + 1)
        return {};
    const QString body = definition.mid(prefixLength).chopped(1);
    return body.split(QLatin1Char(','));
}

QStringList DB::convert2Columns(const QStringList& pieces)
{
    QStringList columns;
    columns.reserve(pieces.size());
    for (const QString& piece : pieces)
        columns.append(piece.section(QLatin1Char(' '), 0, 0));
    return columns;
}

RowList DB::getRecordsBySQL(const QString& sql, const QString& table)
{
    RowList rows;
    const SqliteStatement statement = prepareStatement(getDatabase(), sql);
    if (!statement) {
        logSelectFailed("getRecordsBySQL");
        return rows;
    }
    // The table's columns are asked for once, at the first row: a statement
    // being read cannot change the schema.
    std::optional<RowMap::Builder> builder;
    while (sqlite3_step(statement.get()) == SQLITE_ROW) {
        if (!builder)
            builder.emplace(getColumns(table));
        rows.append(readRow(statement.get(), *builder));
    }
    return rows;
}

RowList DB::getRecords(const QString& table)
{
    return getRecordsBySQL(QStringLiteral("SELECT * FROM ") + quoteIdentifier(table), table);
}

void DB::logSelectFailed(const char* method)
{
    qWarning().noquote() << QStringLiteral("[DB](%1):Select Failed.").arg(QLatin1StringView(method));
}

QString DB::quoteIdentifierIfNeeded(const QString& name)
{
    static const QRegularExpression plainIdentifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    const QByteArray utf8 = name.toUtf8();
    const bool isKeyword = sqlite3_keyword_check(utf8.constData(), int(utf8.size())) != 0;
    return plainIdentifier.match(name).hasMatch() && !isKeyword ? name : quoteIdentifier(name);
}

QString DB::quoteIdentifierList(const QStringList& names, QStringView separator)
{
    QStringList quoted;
    quoted.reserve(names.size());
    for (const QString& name : names)
        quoted.append(quoteIdentifier(name));
    return quoted.join(separator);
}

QString DB::quoteText(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString DB::quoteIdentifier(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
