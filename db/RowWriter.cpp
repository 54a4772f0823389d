#include "db/RowWriter.h"

#include "db/DB.h"
#include "db/ForeignKeyCheck.h"
#include "db/SqliteStatement.h"
#include "db/TableInfo.h"
#include "util/MiscTool.h"

#include <sqlite3.h>

namespace {

const QString kRowGone = QStringLiteral("the row is no longer in the table");
const QString kNoKey = QStringLiteral("the rows of this table cannot be told apart: it has no rowid or primary key");

QString quotedList(const QStringList& names)
{
    QStringList quoted;
    for (const QString& name : names)
        quoted.append(DB::quoteIdentifier(name));
    return quoted.join(QStringLiteral(", "));
}

// "k1" = ?first AND "k2" = ?first+1 ...
QString keyCondition(const QStringList& keyColumns, int firstParameter)
{
    QStringList terms;
    for (qsizetype n = 0; n < keyColumns.size(); ++n)
        terms.append(QStringLiteral("%1 = ?%2").arg(DB::quoteIdentifier(keyColumns[n])).arg(firstParameter + n));
    return terms.join(QStringLiteral(" AND "));
}

void bindAll(sqlite3_stmt* statement, const QVariantList& values, int firstParameter)
{
    for (qsizetype n = 0; n < values.size(); ++n)
        bindValue(statement, firstParameter + int(n), values[n]);
}

QVariantList rowValues(sqlite3_stmt* statement)
{
    QVariantList values;
    for (int column = 0; column < sqlite3_column_count(statement); ++column)
        values.append(columnValue(statement, column));
    return values;
}

class Writer
{
public:
    Writer(sqlite3* connection, const RowChange& change, const QStringList& keyColumns)
        : m_connection(connection), m_change(change), m_keyColumns(keyColumns), m_table(DB::quoteIdentifier(change.table)),
          m_where(QStringLiteral(" WHERE ") + keyCondition(keyColumns, 1))
    {
    }

    ChangeOutcome setValue()
    {
        const QVariantList key = m_change.keys.value(0);
        // The value the cell holds, whole, to take the change back.
        const SqliteStatement read = prepare(QStringLiteral("SELECT %1 FROM %2").arg(DB::quoteIdentifier(m_change.column), m_table) + m_where);
        if (!read)
            return failed();
        bindAll(read.get(), key, 1);
        const int found = sqlite3_step(read.get());
        if (found == SQLITE_DONE)
            return ChangeOutcome::failure(SQLITE_NOTFOUND, kRowGone);
        if (found != SQLITE_ROW)
            return failed(found);
        const QVariant old = columnValue(read.get(), 0);
        // The key may be the column changed: RETURNING says what it is now.
        const int valueParameter = int(m_keyColumns.size()) + 1;
        const SqliteStatement update = prepare(QStringLiteral("UPDATE %1 SET %2 = ?%3").arg(m_table, DB::quoteIdentifier(m_change.column)).arg(valueParameter) +
                                               m_where + QStringLiteral(" RETURNING ") + quotedList(m_keyColumns));
        if (!update)
            return failed();
        bindAll(update.get(), key, 1);
        bindValue(update.get(), valueParameter, m_change.value);
        ChangeOutcome outcome;
        const int result = sqlite3_step(update.get());
        if (result == SQLITE_DONE)
            return ChangeOutcome::failure(SQLITE_NOTFOUND, kRowGone);
        if (result != SQLITE_ROW)
            return failed(result);
        outcome.newKey = rowValues(update.get());
        if (const int end = sqlite3_step(update.get()); end != SQLITE_DONE)
            return failed(end);
        outcome.rows = 1;
        outcome.rowsKept = outcome.newKey == key;
        outcome.undoable = true;
        outcome.undo = m_change;
        outcome.undo.keys = {outcome.newKey};
        outcome.undo.value = old;
        return outcome;
    }

    ChangeOutcome insertRow()
    {
        const SqliteStatement insert =
            prepare(QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING ").arg(m_table) + quotedList(m_keyColumns));
        if (!insert)
            return failed();
        const int result = sqlite3_step(insert.get());
        if (result != SQLITE_ROW)
            return failed(result);
        ChangeOutcome outcome;
        outcome.newKey = rowValues(insert.get());
        if (const int end = sqlite3_step(insert.get()); end != SQLITE_DONE)
            return failed(end);
        outcome.rows = 1;
        outcome.undoable = true;
        outcome.undo = m_change;
        outcome.undo.kind = RowChange::Kind::DeleteRows;
        outcome.undo.keys = {outcome.newKey};
        return outcome;
    }

    ChangeOutcome deleteRows()
    {
        // Each row whole, its key first, so that it can be put back as it was.
        const std::optional<QStringList> stored = TableInfo::storedColumns(m_connection, m_change.table);
        if (!stored)
            return failed();
        QStringList columns = m_keyColumns;
        for (const QString& column : *stored) {
            if (!columns.contains(column))
                columns.append(column);
        }
        const SqliteStatement read = prepare(QStringLiteral("SELECT %1 FROM %2").arg(quotedList(columns), m_table) + m_where);
        const SqliteStatement remove = prepare(QStringLiteral("DELETE FROM %1").arg(m_table) + m_where);
        if (!read || !remove)
            return failed();
        ChangeOutcome outcome;
        outcome.undo = m_change;
        outcome.undo.kind = RowChange::Kind::RestoreRows;
        outcome.undo.keys.clear();
        outcome.undo.columns = columns;
        for (const QVariantList& key : m_change.keys) {
            sqlite3_reset(read.get());
            bindAll(read.get(), key, 1);
            const int found = sqlite3_step(read.get());
            if (found == SQLITE_DONE)
                continue;  // gone already: nothing to delete or to put back
            if (found != SQLITE_ROW)
                return failed(found);
            outcome.undo.rows.append(rowValues(read.get()));
            sqlite3_reset(remove.get());
            bindAll(remove.get(), key, 1);
            if (const int result = sqlite3_step(remove.get()); result != SQLITE_DONE)
                return failed(result);
            outcome.rows += sqlite3_changes64(m_connection);
        }
        outcome.undoable = !outcome.undo.rows.isEmpty();
        return outcome;
    }

    ChangeOutcome restoreRows()
    {
        QStringList parameters;
        for (qsizetype n = 0; n < m_change.columns.size(); ++n)
            parameters.append(QStringLiteral("?%1").arg(n + 1));
        const SqliteStatement insert = prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                   .arg(m_table, quotedList(m_change.columns), parameters.join(QStringLiteral(", "))));
        if (!insert)
            return failed();
        ChangeOutcome outcome;
        for (const QVariantList& row : m_change.rows) {
            sqlite3_reset(insert.get());
            bindAll(insert.get(), row, 1);
            if (const int result = sqlite3_step(insert.get()); result != SQLITE_DONE)
                return failed(result);
            ++outcome.rows;
        }
        return outcome;
    }

private:
    SqliteStatement prepare(const QString& sql) const { return prepareStatement(m_connection, sql); }

    ChangeOutcome failed(int code = 0) const
    {
        const int result = code != 0 ? code : sqlite3_errcode(m_connection);
        return ChangeOutcome::failure(result == SQLITE_OK ? SQLITE_ERROR : result, MiscTool::getNSString(sqlite3_errmsg(m_connection)));
    }

    sqlite3* m_connection;
    const RowChange& m_change;
    QStringList m_keyColumns;
    QString m_table;
    QString m_where;
};

int execute(sqlite3* connection, const char* sql)
{
    return sqlite3_exec(connection, sql, nullptr, nullptr, nullptr);
}

// The names of the key that the table's rows are read with.
QStringList keyColumns(sqlite3* connection, const QString& table)
{
    const QStringList columns = TableInfo::columns(connection, table).value_or(QStringList());
    QStringList names;
    for (const TableInfo::KeyColumn& column : TableInfo::rowKey(connection, table, columns))
        names.append(column.name);
    return names;
}

ChangeOutcome applyInside(sqlite3* connection, const RowChange& change, const QStringList& key)
{
    Writer writer(connection, change, key);
    switch (change.kind) {
    case RowChange::Kind::SetValue:
        return writer.setValue();
    case RowChange::Kind::InsertRow:
        return writer.insertRow();
    case RowChange::Kind::DeleteRows:
        return writer.deleteRows();
    case RowChange::Kind::RestoreRows:
        return writer.restoreRows();
    }
    return ChangeOutcome::failure(SQLITE_MISUSE, QStringLiteral("unknown change"));
}

}  // namespace

ChangeOutcome RowWriter::apply(sqlite3* connection, const RowChange& change)
{
    if (!connection)
        return ChangeOutcome::failure(SQLITE_MISUSE, QStringLiteral("no database is open"));
    const QStringList key = keyColumns(connection, change.table);
    if (QString unread; key.isEmpty()) {
        const int failure = TableInfo::lastReadFailure(connection, unread);  // a file held by another program, say
        return failure != SQLITE_OK ? ChangeOutcome::failure(failure, unread) : ChangeOutcome::failure(SQLITE_MISUSE, kNoKey);
    }
    // Outside a transaction the savepoint is one of its own, which RELEASE commits; inside
    // the console's open transaction it joins it.
    const bool ownTransaction = sqlite3_get_autocommit(connection) != 0;
    if (const int begun = execute(connection, "SAVEPOINT row_change"); begun != SQLITE_OK)
        return ChangeOutcome::failure(begun, MiscTool::getNSString(sqlite3_errmsg(connection)));
    ChangeOutcome outcome = applyInside(connection, change, key);
    if (outcome.ok()) {
        if (const int released = execute(connection, "RELEASE row_change"); released == SQLITE_OK)
            return outcome;
        outcome = ChangeOutcome::failure(sqlite3_errcode(connection), MiscTool::getNSString(sqlite3_errmsg(connection)));
    }
    if (ownTransaction) {
        execute(connection, "ROLLBACK");
    } else {
        execute(connection, "ROLLBACK TO row_change");
        execute(connection, "RELEASE row_change");
    }
    if ((outcome.code & 0xff) == SQLITE_CONSTRAINT && outcome.message.startsWith(QLatin1StringView("FOREIGN KEY")))
        outcome.message = ForeignKeyCheck::explain(connection, change.table, [&] { applyInside(connection, change, key); }, outcome.message);
    return outcome;
}
