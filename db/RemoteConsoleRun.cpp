#include "db/RemoteConsoleRun.h"

#include "db/RowSource.h"
#include "db/SqlText.h"

#include <QRegularExpression>

RemoteConsoleRun::Result RemoteConsoleRun::run(RemoteDatabase& database, const QString& text,
                                               const QVariantHash& parameters)
{
    Result result;
    QStringList texts;
    for (const SqlText::Span& span : SqlText::statements(text)) {
        const QString sql = text.mid(span.begin, span.end - span.begin);
        if (!SqlText::isEmpty(sql.toUtf8()))
            texts.append(sql);
    }
    for (qsizetype index = 0; index < texts.size(); ++index) {
        Statement statement;
        statement.sql = texts[index];
        const StoredRow values = boundValues(statement.sql, parameters);
        Program program;
        result.outcome = inspect(database, statement.sql, program);
        statement.returnsRows = program.returnsRows;
        statement.changesSchema = program.changesSchema;
        statement.browsable = program.returnsRows && program.readsOnly && index == texts.size() - 1 &&
                              values.isEmpty() && startsAsQuery(statement.sql);
        const qsizetype kept = statement.browsable ? RowSource::kPageRows : kKeptRows;
        if (result.outcome.ok() && statement.returnsRows) {
            result.outcome = database.query(statement.sql, values, statement.columns, [&](const StoredRow& row) {
                if (statement.rows.size() < kept) {
                    statement.rows.append(row);
                    return true;
                }
                statement.rowsCut = true;
                return false;
            });
        } else if (result.outcome.ok()) {
            result.outcome = change(database, statement.sql, values, statement.rowsChanged);
        }
        result.statements.append(statement);
        if (!result.outcome.ok())
            break;
    }
    return result;
}

RemoteDatabase::Outcome RemoteConsoleRun::change(RemoteDatabase& database, const QString& statement,
                                                 const StoredRow& values, qint64& rowsChanged)
{
    // The count the server gives is SQLite's changes(), which a statement other than INSERT,
    // UPDATE or DELETE leaves as the one before set it: it counts only when the connection's
    // total moved.
    qint64 before = -1;
    qint64 after = -1;
    QStringList columns;
    const auto totalInto = [&](qint64& total) {
        return database.query(QStringLiteral("SELECT total_changes()"), {}, columns, [&](const StoredRow& row) {
            total = row.value(0).integer;
            return true;
        });
    };
    RemoteDatabase::Outcome outcome = totalInto(before);
    if (outcome.ok())
        outcome = database.exec(statement, values, rowsChanged);
    if (outcome.ok() && totalInto(after).ok() && after == before)
        rowsChanged = 0;
    return outcome;
}

bool RemoteConsoleRun::startsAsQuery(const QString& statement)
{
    // Only these can be read again inside a statement of ours. A statement of the run
    // begins with its first token.
    static const QRegularExpression query(QStringLiteral("^(SELECT|WITH|VALUES)\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    return query.match(statement).hasMatch();
}

RemoteDatabase::Outcome RemoteConsoleRun::inspect(RemoteDatabase& database, const QString& statement, Program& program)
{
    program = Program();
    // A statement that EXPLAIN lists already returns rows (its listing).
    static const QRegularExpression explained(QStringLiteral("^\\s*EXPLAIN\\b"),
                                              QRegularExpression::CaseInsensitiveOption);
    if (explained.match(statement).hasMatch()) {
        program.returnsRows = true;
        return {};
    }
    // The opcodes of a program that writes to a table or an index, or changes the schema.
    static const QByteArrayList writing = {"OpenWrite", "VUpdate", "ParseSchema", "Destroy", "CreateBtree",
                                           "AutoCommit", "Savepoint", "Vacuum", "VDestroy", "VCreate"};
    static const QByteArrayList schema = {"ParseSchema", "DropTable", "DropIndex", "DropTrigger", "VCreate", "VDestroy"};
    bool writes = false;
    QStringList columns;
    const RemoteDatabase::Outcome outcome = database.query(QStringLiteral("EXPLAIN ") + statement, {}, columns,
                                                           [&](const StoredRow& row) {
                                                               // The opcode is the listing's second column.
                                                               const QByteArray& opcode = row.value(1).bytes;
                                                               program.returnsRows |= opcode == "ResultRow";
                                                               program.changesSchema |= schema.contains(opcode);
                                                               writes = writes || writing.contains(opcode);
                                                               return true;
                                                           });
    program.readsOnly = outcome.ok() && !writes;
    return outcome;
}

StoredRow RemoteConsoleRun::boundValues(const QString& statement, const QVariantHash& parameters)
{
    // SQLite numbers ?NNN as written and every other new name one past the highest so far.
    StoredRow values;
    for (const QString& name : SqlText::parameterNames(statement)) {
        bool numbered = false;
        const int written = name.startsWith(u'?') ? name.mid(1).toInt(&numbered) : 0;
        const qsizetype index = numbered ? written - 1 : values.size();
        if (index < 0 || index > 32766)
            continue;
        if (values.size() <= index)
            values.resize(index + 1);
        values[index] = StoredValue::fromVariant(parameters.value(name));
    }
    return values;
}
