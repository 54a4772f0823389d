#include "db/SchemaRun.h"

#include "db/SqliteStatement.h"
#include "util/Localizer.h"

#include <QVariant>

#include <sqlite3.h>

SchemaRun::SchemaRun(sqlite3* connection, const SchemaScript& script) : m_connection(connection), m_script(script) {}

SchemaRun::Outcome SchemaRun::refuse(int code, const QString& message) const
{
    Outcome outcome;
    outcome.code = code;
    outcome.message = message;
    return outcome;
}

SchemaRun::Outcome SchemaRun::run(const Progress& progress)
{
    // Foreign keys cannot be switched off inside a transaction: the change would run with
    // them on, and its DROP TABLE would fire the children's ON DELETE actions.
    if (!sqlite3_get_autocommit(m_connection))
        return refuse(SQLITE_MISUSE, Localizer::text("SchemaChangeInTransaction"));
    if (m_script.schemaVersion >= 0 || m_script.foreignKeys >= 0) {
        SqliteStatement version = prepareStatement(m_connection, QStringLiteral("SELECT schema_version, foreign_keys FROM pragma_schema_version, pragma_foreign_keys"));
        if (!version || sqlite3_step(version.get()) != SQLITE_ROW)
            return refuse(sqlite3_errcode(m_connection), QString::fromUtf8(sqlite3_errmsg(m_connection)));
        const bool schemaMoved = m_script.schemaVersion >= 0 && sqlite3_column_int64(version.get(), 0) != m_script.schemaVersion;
        const bool keysMoved = m_script.foreignKeys >= 0 && sqlite3_column_int(version.get(), 1) != m_script.foreignKeys;
        if (schemaMoved || keysMoved)
            return refuse(SQLITE_SCHEMA, Localizer::text("SchemaChangedSince"));
    }
    sqlite3_db_config(m_connection, SQLITE_DBCONFIG_LEGACY_ALTER_TABLE, -1, &m_legacyAlterTable);
    m_started = true;

    const QStringList statements = m_script.statements();
    Outcome outcome;
    for (const QString& statement : statements) {
        if (progress)
            progress(outcome.statementsRun, int(statements.size()));
        if (statement == QLatin1String(SchemaScript::kBegin))
            m_begun = true;
        const int code = execute(statement, outcome);
        if (code != SQLITE_OK) {
            outcome.code = code;
            outcome.statement = statement;
            if (outcome.message.isEmpty())
                outcome.message = QString::fromUtf8(sqlite3_errmsg(m_connection));
            return outcome;
        }
        ++outcome.statementsRun;
        if (statement == QLatin1String(SchemaScript::kCommit))
            m_begun = false;
    }
    return outcome;
}

int SchemaRun::execute(const QString& sql, Outcome& outcome)
{
    SqliteStatement statement = prepareStatement(m_connection, sql);
    if (!statement)
        return sqlite3_errcode(m_connection) == SQLITE_OK ? SQLITE_ERROR : sqlite3_errcode(m_connection);
    const bool keyCheck = sql.startsWith(QLatin1String(SchemaScript::kForeignKeyCheck));
    int step;
    while ((step = sqlite3_step(statement.get())) == SQLITE_ROW) {
        if (keyCheck) {
            outcome.violations.append(QStringLiteral("%1, %2, %3")
                                          .arg(columnValue(statement.get(), 0).toString(),
                                               columnValue(statement.get(), 1).toString(),
                                               columnValue(statement.get(), 2).toString()));
        }
    }
    if (step != SQLITE_DONE)
        return step;
    if (!outcome.violations.isEmpty()) {
        outcome.message = Localizer::text("ChangeViolatesKeys").arg(outcome.violations.join(QStringLiteral("; ")));
        return SQLITE_CONSTRAINT_FOREIGNKEY;
    }
    return SQLITE_OK;
}

void SchemaRun::settle()
{
    // A run refused before its first statement changed nothing, the connection's settings included.
    if (!m_started)
        return;
    if (m_begun && !sqlite3_get_autocommit(m_connection))
        sqlite3_exec(m_connection, "ROLLBACK", nullptr, nullptr, nullptr);
    m_begun = false;
    sqlite3_db_config(m_connection, SQLITE_DBCONFIG_LEGACY_ALTER_TABLE, m_legacyAlterTable, nullptr);
    for (const QString& statement : m_script.after)
        sqlite3_exec(m_connection, statement.toUtf8().constData(), nullptr, nullptr, nullptr);
}
