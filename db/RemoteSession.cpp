#include "db/RemoteSession.h"

#include "db/BoundRow.h"
#include "db/GatedRemoteDatabase.h"
#include "db/RemoteCatalog.h"
#include "db/RemoteConsoleRun.h"
#include "db/RemoteRowSource.h"
#include "db/RemoteRowWriter.h"
#include "db/TableInfo.h"
#include "util/Localizer.h"

#include <QFile>

#include <algorithm>

#include <sqlite3.h>

namespace {
// The rows a console query returned, in pages as the result table shows them.
QList<RowPage> pagesOf(const RemoteConsoleRun::Statement& statement)
{
    const int columnCount = int(statement.columns.size());
    QList<RowPage> pages;
    BoundRow bound(columnCount);
    RowPage page;
    page.columnCount = columnCount;
    for (const StoredRow& values : statement.rows) {
        if (page.rowCount() == RowSource::kPageRows) {
            pages.append(page);
            page = RowPage();
            page.columnCount = columnCount;
            page.first = qint64(pages.size()) * RowSource::kPageRows;
        }
        if (sqlite3_stmt* row = bound.present(values))
            RowSource::appendRow(row, columnCount, page);
    }
    pages.append(page);
    return pages;
}

QueryResult queryResultOf(const RemoteConsoleRun::Statement& statement, int number, bool failed)
{
    QueryResult query;
    query.sql = statement.sql;
    query.columns = statement.columns;
    query.pages = pagesOf(statement);
    // A query that only reads keeps its first page; its rows are read again as they are wanted.
    query.stored = !statement.browsable;
    query.complete = !statement.rowsCut && !failed;
    query.statement = number;
    query.rowsReturned = statement.rows.size();
    return query;
}
}  // namespace

std::unique_ptr<RemoteSession> RemoteSession::make(const QString& address, StopAsked stopAsked, QString& whyNot)
{
    std::unique_ptr<RemoteDatabase> database = RemoteDatabase::open(address, whyNot);
    if (!database)
        return nullptr;
    return std::unique_ptr<RemoteSession>(
        new RemoteSession(std::make_unique<GatedRemoteDatabase>(std::move(database), std::move(stopAsked))));
}

RemoteSession::RemoteSession(std::unique_ptr<GatedRemoteDatabase> database) : m_database(std::move(database))
{
}

void RemoteSession::rollBack()
{
    qint64 ignored = 0;
    m_database->ungated().exec(QStringLiteral("ROLLBACK"), {}, ignored);
}

RemoteSession::~RemoteSession() = default;

QString RemoteSession::displayName() const
{
    return m_database->displayName();
}

int RemoteSession::connect(QString& message)
{
    const RemoteDatabase::Outcome outcome = m_database->connect();
    message = outcome.message;
    if (outcome.kind == RemoteDatabase::Outcome::Kind::Stopped)
        return SQLITE_INTERRUPT;
    return outcome.ok() ? SQLITE_OK : SQLITE_CANTOPEN;
}

void RemoteSession::stop()
{
    m_database->stop();
}

bool RemoteSession::inTransaction() const
{
    return m_database->inTransaction();
}

int RemoteSession::commit(QString& message)
{
    qint64 ignored = 0;
    const RemoteDatabase::Outcome outcome = m_database->exec(QStringLiteral("COMMIT"), {}, ignored);
    message = outcome.message;
    return codeOf(outcome);
}

int RemoteSession::readNames(QStringList& tables, QStringList& views, QString& message)
{
    RemoteDatabase::Outcome outcome = RemoteCatalog::names(*m_database, QStringLiteral("table"), tables);
    if (outcome.ok())
        outcome = RemoteCatalog::names(*m_database, QStringLiteral("view"), views);
    message = outcome.message;
    return codeOf(outcome);
}

std::unique_ptr<RowSource> RemoteSession::source(const QString& table, int sortColumn, bool descending,
                                                 const QStringList& filters, QStringList& columns,
                                                 RowSource::Outcome& failure)
{
    TableInfo::Kind kind = TableInfo::Kind::Missing;
    RemoteDatabase::Outcome outcome = RemoteCatalog::columns(*m_database, table, columns);
    if (outcome.ok())
        outcome = RemoteCatalog::kind(*m_database, table, kind);
    if (outcome.ok() && kind == TableInfo::Kind::Missing)
        outcome = {RemoteDatabase::Outcome::Kind::Failed, QStringLiteral("no such table: %1").arg(table)};
    if (!outcome.ok()) {
        failure = RemoteRowSource::outcomeOf(outcome);
        return nullptr;
    }
    return std::make_unique<RemoteRowSource>(*m_database, table, columns, kind, sortColumn, descending, filters);
}

ConsoleRun::Result RemoteSession::runConsole(const QString& text, const QVariantHash& parameters)
{
    const bool wasInTransaction = m_database->inTransaction();
    const RemoteConsoleRun::Result run = RemoteConsoleRun::run(*m_database, text, parameters);
    ConsoleRun::Result result;
    RunOutcome& outcome = result.outcome;
    outcome.code = codeOf(run.outcome);
    outcome.message = run.outcome.message;
    // As in a file: stopped statements that began a transaction would leave it open, holding
    // the database and showing half their work as done; the stop takes all of it back.
    if (outcome.code == SQLITE_INTERRUPT && !wasInTransaction && m_database->inTransaction()) {
        rollBack();
        outcome.message = ConsoleRun::stoppedAndRolledBack();
    }
    QList<QueryResult> queries;
    for (qsizetype index = 0; index < run.statements.size(); ++index) {
        const RemoteConsoleRun::Statement& statement = run.statements[index];
        const int number = int(index) + 1;
        const bool failed = outcome.code != SQLITE_OK && index == run.statements.size() - 1;
        if (statement.returnsRows)
            queries.append(queryResultOf(statement, number, failed));
        if (statement.rowsChanged > 0)
            outcome.changesByStatement.insert(number, statement.rowsChanged);
        outcome.changes += statement.rowsChanged;
    }
    if (!queries.isEmpty()) {
        result.shown = queries.takeLast();
        result.earlier = queries;
        outcome.shownStatement = result.shown->statement;
        outcome.storedRows = result.shown->stored ? result.shown->rowsReturned : -1;
        outcome.sortable = !result.shown->stored;
    }
    outcome.failedStatement = outcome.code == SQLITE_OK ? 0 : int(run.statements.size());
    outcome.severalStatements = run.statements.size() > 1;
    outcome.showsQuery = result.shown.has_value();
    outcome.transactionOpen = m_database->inTransaction();
    result.failedInQuery = outcome.code != SQLITE_OK && !run.statements.isEmpty() && run.statements.last().returnsRows;
    result.runMessage = outcome.message;
    // The names are read again when a statement that ran changes the schema (its program
    // says so), as for a file.
    const bool schemaChanged = std::any_of(run.statements.cbegin(), run.statements.cend(),
                                           [](const RemoteConsoleRun::Statement& statement) { return statement.changesSchema; });
    QString namesMessage;
    result.namesListed = !schemaChanged ? SQLITE_DONE
                         : outcome.code == SQLITE_INTERRUPT ? SQLITE_INTERRUPT
                                                            : readNames(result.tables, result.views, namesMessage);
    return result;
}

std::unique_ptr<RowSource> RemoteSession::querySource(const QString& sql, const QStringList& columns, int sortColumn,
                                                      bool descending, const QStringList& filters)
{
    return RemoteRowSource::ofQuery(*m_database, sql, columns, sortColumn, descending, filters);
}

ChangeOutcome RemoteSession::apply(const RowChange& change)
{
    const bool batch = change.kind == RowChange::Kind::Batch;
    return applyParts(batch ? change.parts : QList<RowChange>{change});
}

ChangeOutcome RemoteSession::applyParts(const QList<RowChange>& parts)
{
    for (const RowChange& part : parts) {
        if (part.kind != RowChange::Kind::SetValue && part.kind != RowChange::Kind::DeleteRows)
            return ChangeOutcome::failure(SQLITE_MISUSE, Localizer::text("RemoteChangeUnavailable"));
    }
    if (parts.isEmpty())
        return ChangeOutcome();
    QStringList columns;
    RemoteDatabase::Outcome outcome = RemoteCatalog::columns(*m_database, parts.first().table, columns);
    const QString rowid = TableInfo::rowidName(columns);
    if (outcome.ok() && rowid.isEmpty())
        outcome = {RemoteDatabase::Outcome::Kind::Failed, Localizer::text("RemoteTableWithoutRowid")};
    // Several statements are one transaction: all of them are committed, or none.
    const bool several = parts.size() > 1 || parts.first().keys.size() > 1;
    qint64 ignored = 0;
    if (outcome.ok() && several)
        outcome = m_database->exec(QStringLiteral("BEGIN"), {}, ignored);
    ChangeOutcome done;
    for (qsizetype index = 0; outcome.ok() && index < parts.size(); ++index)
        outcome = applyPart(parts[index], rowid, done.rows);
    if (outcome.ok() && several)
        outcome = m_database->exec(QStringLiteral("COMMIT"), {}, ignored);
    else if (!outcome.ok() && several && outcome.kind != RemoteDatabase::Outcome::Kind::Uncertain)
        rollBack();  // also after a stop: the change is whole or not at all
    if (!outcome.ok())
        return ChangeOutcome::failure(codeOf(outcome), outcome.message);
    done.rowsKept = std::all_of(parts.cbegin(), parts.cend(),
                                [](const RowChange& part) { return part.kind == RowChange::Kind::SetValue; });
    return done;
}

RemoteDatabase::Outcome RemoteSession::applyPart(const RowChange& part, const QString& rowid, qint64& rows)
{
    if (part.kind == RowChange::Kind::DeleteRows) {
        QList<qint64> rowids;
        for (const QVariantList& key : part.keys)
            rowids.append(key.value(0).toLongLong());
        qint64 deleted = 0;
        const RemoteDatabase::Outcome outcome = RemoteRowWriter::deleteRows(*m_database, part.table, rowid, rowids, deleted);
        rows += deleted;
        return outcome;
    }
    if (part.columns.size() != part.keys.size())
        return {RemoteDatabase::Outcome::Kind::Failed, QStringLiteral("a change names as many cells as columns")};
    StoredValue fileValue;
    if (!part.valueFile.isEmpty()) {
        QFile file(part.valueFile);
        if (!file.open(QIODevice::ReadOnly))
            return {RemoteDatabase::Outcome::Kind::Failed, file.errorString()};
        fileValue.type = StoredValue::Type::Blob;
        fileValue.bytes = file.readAll();
    }
    for (qsizetype cell = 0; cell < part.keys.size(); ++cell) {
        const StoredValue value = !part.valueFile.isEmpty() ? fileValue
                                  : part.values.size() == part.keys.size()
                                      ? StoredValue::fromVariant(part.values[cell])
                                      : StoredValue::fromVariant(part.value);
        const RemoteDatabase::Outcome outcome = RemoteRowWriter::setValue(
            *m_database, part.table, rowid, part.keys[cell].value(0).toLongLong(), part.columns[cell], value);
        if (!outcome.ok())
            return outcome;
        ++rows;
    }
    return {};
}

std::optional<QStringList> RemoteSession::schema(const QString& table)
{
    QStringList statements;
    if (!RemoteCatalog::schema(*m_database, table, statements).ok())
        return std::nullopt;
    return statements;
}

QString RemoteSession::takeNotice()
{
    return m_database->takeNotice();
}

QString RemoteSession::unavailable()
{
    return Localizer::text("RemoteUnavailable");
}

int RemoteSession::codeOf(const RemoteDatabase::Outcome& outcome)
{
    return RemoteRowSource::outcomeOf(outcome).code;
}
