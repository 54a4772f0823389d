#include "db/ConsoleRun.h"

#include "db/CursorSource.h"
#include "db/DB.h"
#include "db/JobGate.h"
#include "db/RowSource.h"
#include "db/SqlText.h"
#include "db/WorkerFile.h"
#include "db/WriteWatch.h"
#include "util/MiscTool.h"

#include <sqlite3.h>

namespace {

const QString kRolledBack = QStringLiteral("interrupted; the transaction the statements began was rolled back");
const QString kTransactionLost = QStringLiteral("; SQLite rolled back the open transaction");

}  // namespace

QString ConsoleRun::stoppedAndRolledBack()
{
    return kRolledBack;
}

ConsoleRun::ConsoleRun(WorkerFile& file, JobGate& gate) : m_file(file), m_gate(gate)
{
}

ConsoleRun::Result ConsoleRun::run(const QString& sql, const QVariantHash& parameters)
{
    Result result;
    RunOutcome& outcome = result.outcome;
    sqlite3* connection = m_file.handle();
    const bool wasInTransaction = m_file.inTransaction();
    if (!wasInTransaction)
        m_file.setChangesInTransaction(false);  // committed, or rolled back when the file was let go
    const WriteWatch watch(connection);
    const qint64 changesBefore = sqlite3_total_changes64(connection);
    const qint64 schemaBefore = m_file.schemaVersion();
    std::optional<ShownQuery>& shown = result.shown;
    QList<ShownQuery> queries;
    // Queries only read so far, their statements part-way: read whole before anything else
    // runs, or browsed later when nothing else did.
    std::vector<std::pair<qsizetype, SqliteStatement>> readOnly;
    int number = 0;
    qint64 changesSoFar = changesBefore;
    const auto noteChanges = [&] {
        const qint64 total = sqlite3_total_changes64(connection);
        if (number > 0 && total != changesSoFar)
            outcome.changesByStatement.insert(number, total - changesSoFar);
        changesSoFar = total;
    };
    const StatementsRun run = runEach(sql, parameters, [&](sqlite3_stmt* statement, int next) {
        noteChanges();
        number = next;
        const bool readingQuery = sqlite3_stmt_readonly(statement) && sqlite3_column_count(statement) > 0;
        if (readingQuery)
            return;
        for (auto& [index, reader] : readOnly)
            readRest(reader.get(), queries[index]);
        readOnly.clear();
    }, [&](SqliteStatement& statement, const char* begin, const char* end) {
        const bool lastStatement = SqlText::isEmpty(QByteArrayView(end));
        // Run again, a query would lose the values bound to its parameters: it is kept whole.
        const bool readsOnly = sqlite3_stmt_readonly(statement.get()) && sqlite3_bind_parameter_count(statement.get()) == 0;
        ShownQuery query = readQuery(statement.get(), QString::fromUtf8(begin, end - begin), !readsOnly);
        query.statement = number;
        const int code = query.code;
        queries.append(query);
        if (readsOnly && code == SQLITE_OK && !lastStatement)
            readOnly.emplace_back(queries.size() - 1, std::move(statement));
        else if (readsOnly && code == SQLITE_OK && !query.complete)
            result.reader = std::move(statement);
        return code;
    });
    noteChanges();
    for (const auto& [index, reader] : readOnly)
        queries[index].browsable = true;
    readOnly.clear();
    if (!queries.isEmpty()) {
        shown = queries.takeLast();
        outcome.shownStatement = shown->statement;
        // A query with statements after it that only read is browsed as any query too.
        shown->stored = shown->stored && !shown->browsable;
        result.earlier = queries;
    }
    outcome.changes = sqlite3_total_changes64(connection) - changesBefore;
    outcome.code = run.code;
    outcome.message = run.message;
    if (m_file.rollBackAfterStop(run.code, wasInTransaction))
        outcome.message = kRolledBack;
    else if (run.code != SQLITE_OK && wasInTransaction && !m_file.inTransaction())
        outcome.message += kTransactionLost;  // SQLite rolled it back whole
    outcome.failedStatement = run.code == SQLITE_OK ? 0 : run.statements;
    outcome.severalStatements = run.statements > 1 || run.moreAfterEnd;
    result.failedInQuery = run.code != SQLITE_OK && run.failedInQuery;
    result.runMessage = run.message;
    // A query that another program's lock kept from its first row shows nothing new: the
    // rows shown stay, and the message says the file is held.
    const int primary = run.code & 0xff;
    if (shown && shown->rowsReturned == 0 && (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)) {
        shown.reset();
        result.reader.reset();
    }
    outcome.showsQuery = shown.has_value();
    outcome.storedRows = shown && shown->stored ? shown->rowsReturned : -1;
    // These wait for a file another program holds, and a stop (or closing) must end that wait
    // as it ends the statements'. After a stop they give up at once rather than wait.
    outcome.sortable = shown && !shown->stored && shown->columns.size() > 0 &&
                       CursorSource::ofQuery(connection, shown->sql, shown->columns, 0, false) != nullptr;
    // The names are read again only when the statements changed the schema.
    const qint64 schemaAfter = m_file.schemaVersion();
    const bool schemaChanged = schemaAfter < 0 || schemaAfter != schemaBefore;
    QString namesMessage;
    result.namesListed = schemaChanged ? m_file.readNames(result.tables, result.views, namesMessage) : SQLITE_DONE;
    outcome.transactionOpen = m_file.inTransaction();
    outcome.tablesWritten = watch.tablesWritten();
    outcome.changesRolledBack = m_file.changesInTransaction() && watch.rolledBack();
    if (!outcome.transactionOpen || outcome.changesRolledBack)
        m_file.setChangesInTransaction(false);
    if (run.code != SQLITE_OK && run.code != SQLITE_INTERRUPT)
        logFailure(sql, run.message);
    return result;
}

ConsoleRun::ShownQuery ConsoleRun::readQuery(sqlite3_stmt* statement, const QString& sql, bool whole)
{
    // A query read again later must return the same rows: one that changes data (RETURNING)
    // would change it again, and one that statements after it may change would show their
    // effect. Those are read whole and kept (up to a bound); the others are read again on
    // demand, their first page now.
    ShownQuery query;
    query.sql = sql;
    query.columns = resultColumns(statement);
    query.pages.append(RowPage{});
    query.pages.last().columnCount = int(query.columns.size());
    if (whole) {
        readRest(statement, query);
        return query;
    }
    RowPage& page = query.pages.last();
    int result = SQLITE_ROW;
    while (query.rowsReturned < RowSource::kPageRows && (result = sqlite3_step(statement)) == SQLITE_ROW) {
        ++query.rowsReturned;
        RowSource::appendRow(statement, page.columnCount, page);
    }
    query.complete = result == SQLITE_DONE;
    query.code = result == SQLITE_ROW || result == SQLITE_DONE ? SQLITE_OK : result;
    return query;
}

void ConsoleRun::readRest(sqlite3_stmt* statement, ShownQuery& query)
{
    query.stored = true;
    if (query.complete || query.code != SQLITE_OK)
        return;
    const int columns = int(query.columns.size());
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
        ++query.rowsReturned;
        if (query.rowsReturned > kMostStoredRows)
            continue;  // stepped to the end, so that the statement does all it does
        if (query.pages.last().rowCount() == RowSource::kPageRows) {
            query.pages.append(RowPage{});
            query.pages.last().first = query.rowsReturned - 1;
            query.pages.last().columnCount = columns;
        }
        RowSource::appendRow(statement, columns, query.pages.last());
    }
    query.complete = result == SQLITE_DONE;
    query.code = result == SQLITE_DONE ? SQLITE_OK : result;
}

void ConsoleRun::logFailure(const QString& sql, const QString& message)
{
    // The lines the browser has always written: a text that begins as a query failed as one.
    if (sql.startsWith(QLatin1StringView("SELECT")) || sql.startsWith(QLatin1StringView("select")))
        DB::logSelectFailed("getRecordsBySQL");
    else
        MiscTool::printMsg("DB", QStringLiteral("exec"), message);
}

ConsoleRun::StatementsRun ConsoleRun::runEach(const QString& sql, const QVariantHash& parameters,
                                              const StatementHandler& beforeEach, const QueryHandler& onQuery)
{
    sqlite3* connection = m_file.handle();
    const QByteArray utf8 = sql.toUtf8();
    const char* remaining = utf8.constData();
    StatementsRun run;
    while (*remaining) {
        if (m_gate.isInterrupted()) {
            run.code = SQLITE_INTERRUPT;
            break;
        }
        const char* begin = remaining;
        sqlite3_stmt* prepared = nullptr;
        run.code = sqlite3_prepare_v2(connection, begin, -1, &prepared, &remaining);
        SqliteStatement statement(prepared);
        if (run.code != SQLITE_OK) {
            ++run.statements;
            run.failedInQuery = false;
            run.moreAfterEnd = SqlText::holdsMoreThanOneStatement(QByteArrayView(begin));
            break;
        }
        if (!statement)  // only blanks and comments were left
            break;
        ++run.statements;
        bindParameters(statement.get(), parameters);
        beforeEach(statement.get(), run.statements);
        run.failedInQuery = sqlite3_column_count(statement.get()) > 0;
        run.code = run.failedInQuery ? onQuery(statement, begin, remaining) : stepToEnd(statement.get());
        if (run.code != SQLITE_OK) {
            run.moreAfterEnd = SqlText::holdsMoreThanOneStatement(QByteArrayView(remaining));
            break;
        }
    }
    if (run.code != SQLITE_OK)
        run.message = run.code == SQLITE_INTERRUPT ? QString::fromUtf8(sqlite3_errstr(SQLITE_INTERRUPT))
                                                   : MiscTool::getNSString(sqlite3_errmsg(connection));
    return run;
}

void ConsoleRun::bindParameters(sqlite3_stmt* statement, const QVariantHash& parameters)
{
    if (parameters.isEmpty())
        return;
    for (int index = 1; index <= sqlite3_bind_parameter_count(statement); ++index) {
        const char* name = sqlite3_bind_parameter_name(statement, index);
        const QString key = name && name[0] != '?' ? QString::fromUtf8(name) : QStringLiteral("?%1").arg(index);
        const auto value = parameters.constFind(key);
        if (value != parameters.constEnd())
            bindValue(statement, index, *value);
    }
}

int ConsoleRun::stepToEnd(sqlite3_stmt* statement)
{
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    return result == SQLITE_DONE ? SQLITE_OK : result;
}

QStringList ConsoleRun::resultColumns(sqlite3_stmt* statement)
{
    QStringList names;
    for (int column = 0; column < sqlite3_column_count(statement); ++column)
        names.append(MiscTool::getNSString(sqlite3_column_name(statement, column)));
    return names;
}
