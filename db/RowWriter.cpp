#include "db/RowWriter.h"

#include "db/DB.h"
#include "db/ForeignKeyCheck.h"
#include "db/SqliteConnection.h"
#include "db/SqliteStatement.h"
#include "db/TableInfo.h"
#include "util/MiscTool.h"

#include <QFile>

#include <sqlite3.h>

#include <algorithm>
#include <functional>

namespace {

const QString kRowGone = QStringLiteral("the row is no longer in the table");
const QString kNoKey = QStringLiteral("the rows of this table cannot be told apart: it has no rowid or primary key");
const QString kChangedSince = QStringLiteral("the row was changed since");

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

// How a statement that writes went: the rows its RETURNING gave, and whether it changed
// more than the rows it names.
struct Written
{
    int code = SQLITE_OK;
    QList<StoredRow> returned;
    bool sideEffects = false;
    QString conflict;  // SQLite's message for a conflict that the table resolved on its own
};

class Writer
{
public:
    Writer(sqlite3* connection, const RowChange& change, const QStringList& keyColumns, qint64 mostBytesHeld)
        : m_connection(connection), m_change(change), m_keyColumns(keyColumns), m_table(TableInfo::quotedName(connection, change.table)),
          m_where(QStringLiteral(" WHERE ") + keyCondition(keyColumns, 1)), m_mostBytesHeld(mostBytesHeld),
          m_textEncoding(textEncodingOf(connection)), m_value(change.value)
    {
    }

    ChangeOutcome setValues()
    {
        if (m_change.columns.size() != m_change.keys.size())
            return ChangeOutcome::failure(SQLITE_MISUSE, QStringLiteral("a column for each row is missing"));
        const bool valueEach = !m_change.values.isEmpty();
        if (valueEach && m_change.values.size() != m_change.keys.size())
            return ChangeOutcome::failure(SQLITE_MISUSE, QStringLiteral("a value for each cell is missing"));
        if (!m_change.valueFile.isEmpty()) {
            if (const ChangeOutcome unread = readValueFile(); !unread.ok())
                return unread;
        }
        ChangeOutcome outcome;
        outcome.rowsKept = true;
        outcome.undo.kind = RowChange::Kind::RestoreValues;
        outcome.undo.table = m_change.table;
        QList<QVariantList> keys = m_change.keys;
        for (qsizetype n = 0; n < keys.size(); ++n) {
            if (valueEach)
                m_value = m_change.values[n];
            if (const ChangeOutcome failure = setValue(keys[n], m_change.columns[n], outcome); !failure.ok())
                return failure;
            // A cell of the key changed: the row's other cells are found by its new key.
            if (const QVariantList old = keys[n]; outcome.newKey != old)
                std::replace(keys.begin() + n + 1, keys.end(), old, outcome.newKey);
        }
        outcome.undoable = !outcome.undoTooLarge;
        outcome.rowsKept = outcome.rowsKept && !outcome.sideEffects;
        return outcome;
    }

    ChangeOutcome insertRow()
    {
        if (m_change.values.size() != m_change.columns.size())
            return ChangeOutcome::failure(SQLITE_MISUSE, QStringLiteral("a value for each column is missing"));
        // The columns given get their values, bound; those left out the table's defaults.
        QString values = QStringLiteral(" DEFAULT VALUES");
        if (!m_change.columns.isEmpty()) {
            QStringList parameters;
            for (qsizetype n = 0; n < m_change.columns.size(); ++n)
                parameters.append(QStringLiteral("?%1").arg(n + 1));
            values = QStringLiteral(" (%1) VALUES (%2)").arg(DB::quoteIdentifierList(m_change.columns), parameters.join(QStringLiteral(", ")));
        }
        const QString returning = values + QStringLiteral(" RETURNING ") + DB::quoteIdentifierList(m_keyColumns);
        const Written written = write(QStringLiteral("INSERT OR ABORT INTO ") + m_table + returning,
                                      QStringLiteral("INSERT INTO ") + m_table + returning,
                                      [this](sqlite3_stmt* statement) { bindAll(statement, m_change.values, 1); });
        if (written.code != SQLITE_OK)
            return failed(written.code);
        if (written.returned.isEmpty())  // the table's OR IGNORE passed over the row
            return ChangeOutcome::failure(SQLITE_CONSTRAINT, written.conflict);
        ChangeOutcome outcome;
        outcome.rows = 1;
        outcome.sideEffects = written.sideEffects;
        outcome.newKey = variantRow(written.returned.first());
        // What Undo takes out: this row, while it is still exactly as inserted.
        const std::optional<QStringList> columns = rowColumns();
        if (!columns)
            return failed();
        StoredRow row;
        if (const int found = readRow(*columns, written.returned.first(), row); found == SQLITE_ROW) {
            outcome.undo.kind = RowChange::Kind::RemoveRow;
            outcome.undo.table = m_change.table;
            outcome.undo.columns = *columns;
            outcome.undo.rows = {row};
            holdForUndo(outcome);
        } else if (found != SQLITE_DONE) {
            return failed(found);
        }
        return outcome;
    }

    ChangeOutcome deleteRows()
    {
        // Each row whole, its key first, so that it can be put back as it was.
        const std::optional<QStringList> columns = rowColumns();
        if (!columns)
            return failed();
        ChangeOutcome outcome;
        outcome.undo.kind = RowChange::Kind::RestoreRows;
        outcome.undo.table = m_change.table;
        outcome.undo.columns = *columns;
        qint64 held = 0;
        const SqliteStatement read = prepare(QStringLiteral("SELECT %1 FROM %2").arg(DB::quoteIdentifierList(*columns), m_table) + m_where);
        if (!read)
            return failed();
        for (const QVariantList& key : m_change.keys) {
            sqlite3_reset(read.get());
            bindAll(read.get(), key, 1);
            const int found = sqlite3_step(read.get());
            if (found == SQLITE_DONE)
                continue;  // gone already: nothing to delete or to put back
            if (found != SQLITE_ROW)
                return failed(found);
            const StoredRow row = readStoredRow(read.get(), m_textEncoding);
            sqlite3_reset(read.get());  // a statement still stepping would hold the row
            const Written written = write(QString(), QStringLiteral("DELETE FROM ") + m_table + m_where,
                                          [&key](sqlite3_stmt* statement) { bindAll(statement, key, 1); });
            if (written.code != SQLITE_OK)
                return failed(written.code);
            outcome.rows += sqlite3_changes64(m_connection);
            outcome.sideEffects = outcome.sideEffects || written.sideEffects;
            // Past the bound, nothing more is held: memory stays bounded however many rows go.
            held += storedSize(row);
            if (held > m_mostBytesHeld)
                outcome.undoTooLarge = true;
            else
                outcome.undo.rows.append(row);
        }
        if (outcome.undoTooLarge)
            outcome.undo.rows.clear();
        outcome.undoable = !outcome.undoTooLarge && !outcome.undo.rows.isEmpty();
        return outcome;
    }

    ChangeOutcome restoreValues()
    {
        const RowChange& change = m_change;
        if (change.rows.size() != change.columns.size() || change.before.size() != change.rows.size() ||
            change.after.size() != change.rows.size())
            return ChangeOutcome::failure(SQLITE_MISUSE, QStringLiteral("the values to restore are incomplete"));
        ChangeOutcome outcome;
        // The latest first, so that a cell changed twice ends as it was at first.
        for (qsizetype n = change.rows.size() - 1; n >= 0; --n) {
            const StoredRow& key = change.rows[n];
            const QString column = DB::quoteIdentifier(change.columns[n]);
            StoredRow now;
            const int found = readRow({change.columns[n]}, key, now);
            if (found == SQLITE_DONE || (found == SQLITE_ROW && now.first() != change.after[n]))
                return changedSince();
            if (found != SQLITE_ROW)
                return failed(found);
            const int valueParameter = int(key.size()) + 1;
            const Written written =
                write(QStringLiteral("UPDATE OR ABORT %1 SET %2 = ?%3").arg(m_table, column).arg(valueParameter) + m_where, QString(),
                      [&](sqlite3_stmt* statement) {
                          bindStoredRow(statement, key, 1);
                          change.before[n].bind(statement, valueParameter);
                      });
            if (written.code != SQLITE_OK)
                return failed(written.code);
            ++outcome.rows;
            outcome.sideEffects = outcome.sideEffects || written.sideEffects;
        }
        return outcome;
    }

    ChangeOutcome removeRow()
    {
        if (m_change.rows.size() != 1 || m_change.rows.first().size() < m_keyColumns.size())
            return ChangeOutcome::failure(SQLITE_MISUSE, QStringLiteral("the row to remove is missing"));
        const StoredRow& inserted = m_change.rows.first();
        const StoredRow key = inserted.mid(0, m_keyColumns.size());
        StoredRow now;
        const int found = readRow(m_change.columns, key, now);
        if (found == SQLITE_DONE || (found == SQLITE_ROW && now != inserted))
            return changedSince();
        if (found != SQLITE_ROW)
            return failed(found);
        const Written written = write(QString(), QStringLiteral("DELETE FROM ") + m_table + m_where,
                                      [&key](sqlite3_stmt* statement) { bindStoredRow(statement, key, 1); });
        if (written.code != SQLITE_OK)
            return failed(written.code);
        ChangeOutcome outcome;
        outcome.rows = sqlite3_changes64(m_connection);
        outcome.sideEffects = written.sideEffects;
        return outcome;
    }

    ChangeOutcome restoreRows()
    {
        QStringList parameters;
        for (qsizetype n = 0; n < m_change.columns.size(); ++n)
            parameters.append(QStringLiteral("?%1").arg(n + 1));
        // OR ABORT: a row that has taken a key since is never replaced.
        const QString insert = QStringLiteral("INSERT OR ABORT INTO %1 (%2) VALUES (%3)")
                                   .arg(m_table, DB::quoteIdentifierList(m_change.columns), parameters.join(QStringLiteral(", ")));
        ChangeOutcome outcome;
        for (const StoredRow& row : m_change.rows) {
            const Written written = write(insert, QString(), [&row](sqlite3_stmt* statement) { bindStoredRow(statement, row, 1); });
            if (written.code != SQLITE_OK)
                return failed(written.code);
            ++outcome.rows;
            outcome.sideEffects = outcome.sideEffects || written.sideEffects;
        }
        return outcome;
    }

private:
    // The file's bytes become the value, as a BLOB; a file longer than SQLite takes is refused
    // before it is read.
    ChangeOutcome readValueFile()
    {
        QFile file(m_change.valueFile);
        if (!file.open(QIODevice::ReadOnly))
            return ChangeOutcome::failure(SQLITE_CANTOPEN, file.errorString());
        if (file.size() > sqlite3_limit(m_connection, SQLITE_LIMIT_LENGTH, -1))
            return ChangeOutcome::failure(SQLITE_TOOBIG, QString::fromUtf8(sqlite3_errstr(SQLITE_TOOBIG)));
        QByteArray bytes = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return ChangeOutcome::failure(SQLITE_IOERR, file.errorString());
        m_value = QVariant(bytes);
        return ChangeOutcome();
    }

    ChangeOutcome setValue(const QVariantList& key, const QString& columnName, ChangeOutcome& outcome)
    {
        const QString column = DB::quoteIdentifier(columnName);
        // The key and the value as stored, whole, to take the change back.
        const SqliteStatement read =
            prepare(QStringLiteral("SELECT %1, %2 FROM %3").arg(DB::quoteIdentifierList(m_keyColumns), column, m_table) + m_where);
        if (!read)
            return failed();
        bindAll(read.get(), key, 1);
        const int found = sqlite3_step(read.get());
        if (found == SQLITE_DONE)
            return ChangeOutcome::failure(SQLITE_NOTFOUND, kRowGone);
        if (found != SQLITE_ROW)
            return failed(found);
        StoredRow oldRow = readStoredRow(read.get(), m_textEncoding);
        const StoredValue before = oldRow.takeLast();
        // The key may be the column changed: RETURNING says what it is now.
        const int valueParameter = int(m_keyColumns.size()) + 1;
        const QString assignment = QStringLiteral("%1 SET %2 = ?%3").arg(m_table, column).arg(valueParameter) + m_where +
                                   QStringLiteral(" RETURNING ") + DB::quoteIdentifierList(m_keyColumns);
        const Written written = write(QStringLiteral("UPDATE OR ABORT ") + assignment, QStringLiteral("UPDATE ") + assignment,
                                      [&](sqlite3_stmt* statement) {
                                          bindAll(statement, key, 1);
                                          bindValue(statement, valueParameter, m_value);
                                      });
        if (written.code != SQLITE_OK)
            return failed(written.code);
        if (written.returned.isEmpty())
            return written.conflict.isEmpty() ? ChangeOutcome::failure(SQLITE_NOTFOUND, kRowGone)
                                              : ChangeOutcome::failure(SQLITE_CONSTRAINT, written.conflict);
        const StoredRow newKey = written.returned.first();
        // What the cell holds now, after the column's affinity and any trigger: what Undo expects.
        StoredRow after;
        if (const int reread = readRow({columnName}, newKey, after); reread != SQLITE_ROW && reread != SQLITE_DONE)
            return failed(reread);
        outcome.rows += 1;
        outcome.newKey = variantRow(newKey);
        outcome.rowsKept = outcome.rowsKept && newKey == oldRow;
        outcome.sideEffects = outcome.sideEffects || written.sideEffects;
        if (outcome.undoTooLarge)
            return ChangeOutcome();  // nothing more is held
        // A row a trigger took away leaves nothing to expect: Undo then finds it changed.
        const StoredRow heldKey = after.isEmpty() ? StoredRow() : newKey;
        const StoredValue expected = after.isEmpty() ? StoredValue() : after.first();
        // Past the bound, nothing more is held: memory stays bounded however many cells change.
        m_heldBytes += storedSize(heldKey) + before.size() + expected.size();
        if (m_heldBytes > m_mostBytesHeld) {
            outcome.undoTooLarge = true;
            outcome.undo = RowChange();
            return ChangeOutcome();
        }
        outcome.undo.rows.append(heldKey);
        outcome.undo.columns.append(columnName);
        outcome.undo.before.append(before);
        outcome.undo.after.append(expected);
        return ChangeOutcome();
    }

    // Keeps the change's undo unless what it holds is past the bound.
    void holdForUndo(ChangeOutcome& outcome) const
    {
        if (outcome.undo.heldSize() > m_mostBytesHeld) {
            outcome.undoTooLarge = true;
            outcome.undo = RowChange();
            return;
        }
        outcome.undoable = true;
    }

    // Runs a statement that writes. With `strict`, a conflict fails it first (OR ABORT), so
    // that a table that resolves conflicts itself (REPLACE deletes the other row, IGNORE
    // skips this one) shows it; then `plain` runs as the table defines. Either may be empty.
    // Rows that triggers or foreign key actions changed count as side effects too.
    Written write(const QString& strict, const QString& plain, const std::function<void(sqlite3_stmt*)>& bind) const
    {
        Written written;
        for (const bool first : {true, false}) {
            const QString& sql = first ? strict : plain;
            if (sql.isEmpty())
                continue;
            const SqliteStatement statement = prepare(sql);
            if (!statement) {
                written.code = errorCode();
                return written;
            }
            bind(statement.get());
            const qint64 totalBefore = sqlite3_total_changes64(m_connection);
            written.returned.clear();
            int result = SQLITE_ROW;
            while ((result = sqlite3_step(statement.get())) == SQLITE_ROW)
                written.returned.append(readStoredRow(statement.get(), m_textEncoding));
            if (result == SQLITE_DONE) {
                const qint64 byOthers = sqlite3_total_changes64(m_connection) - totalBefore - sqlite3_changes64(m_connection);
                written.code = SQLITE_OK;
                written.sideEffects = byOthers > 0 || !written.conflict.isEmpty();
                return written;
            }
            written.code = result;
            if (!first || plain.isEmpty() || (result & 0xff) != SQLITE_CONSTRAINT)
                return written;
            written.conflict = MiscTool::getNSString(sqlite3_errmsg(m_connection));
        }
        return written;
    }

    // The row of `key` under `columns`: SQLITE_ROW with its values, SQLITE_DONE when it is gone.
    int readRow(const QStringList& columns, const StoredRow& key, StoredRow& row) const
    {
        if (key.isEmpty())
            return SQLITE_DONE;
        const SqliteStatement read = prepare(QStringLiteral("SELECT %1 FROM %2").arg(DB::quoteIdentifierList(columns), m_table) + m_where);
        if (!read)
            return errorCode();
        bindStoredRow(read.get(), key, 1);
        const int result = sqlite3_step(read.get());
        if (result == SQLITE_ROW)
            row = readStoredRow(read.get(), m_textEncoding);
        return result;
    }

    // The key's columns, then every other column a row's values are stored in.
    std::optional<QStringList> rowColumns() const
    {
        const std::optional<QStringList> stored = TableInfo::storedColumns(m_connection, m_change.table);
        if (!stored)
            return std::nullopt;
        QStringList columns = m_keyColumns;
        for (const QString& column : *stored) {
            if (!columns.contains(column))
                columns.append(column);
        }
        return columns;
    }

    SqliteStatement prepare(const QString& sql) const { return prepareStatement(m_connection, sql); }

    int errorCode() const
    {
        const int code = sqlite3_errcode(m_connection);
        return code == SQLITE_OK ? SQLITE_ERROR : code;
    }

    ChangeOutcome failed(int code = 0) const
    {
        return ChangeOutcome::failure(code != 0 ? code : errorCode(), MiscTool::getNSString(sqlite3_errmsg(m_connection)));
    }

    static ChangeOutcome changedSince()
    {
        ChangeOutcome outcome = ChangeOutcome::failure(SQLITE_ABORT, kChangedSince);
        outcome.changedSince = true;
        return outcome;
    }

    sqlite3* m_connection;
    const RowChange& m_change;
    QStringList m_keyColumns;
    QString m_table;
    QString m_where;
    qint64 m_mostBytesHeld;
    int m_textEncoding;  // of the file, for texts held as stored
    qint64 m_heldBytes = 0;  // what the cells changed so far hold for Undo
    QVariant m_value;  // what SetValue writes: the change's value, or the bytes of its file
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

ChangeOutcome applyInside(sqlite3* connection, const RowChange& change, const QStringList& key, qint64 mostBytesHeld);

// The parts one after the other; what takes them back is their undos, the latest first.
ChangeOutcome applyBatch(sqlite3* connection, const RowChange& change, const QStringList& key, qint64 mostBytesHeld)
{
    ChangeOutcome total;
    total.rowsKept = true;
    total.undoable = true;
    total.undo.kind = RowChange::Kind::Batch;
    total.undo.table = change.table;
    qint64 held = 0;
    for (const RowChange& part : change.parts) {
        const ChangeOutcome one = applyInside(connection, part, key, std::max<qint64>(0, mostBytesHeld - held));
        if (!one.ok())
            return one;
        total.rows += one.rows;
        total.rowsKept = total.rowsKept && one.rowsKept;
        total.sideEffects = total.sideEffects || one.sideEffects;
        total.undoTooLarge = total.undoTooLarge || one.undoTooLarge;
        if (!one.newKey.isEmpty())
            total.newKey = one.newKey;
        total.undoable = total.undoable && one.undoable;
        if (one.undoable) {
            total.undo.parts.prepend(one.undo);
            held += one.undo.heldSize();
        }
    }
    if (!total.undoable)
        total.undo = RowChange();
    return total;
}

ChangeOutcome applyInside(sqlite3* connection, const RowChange& change, const QStringList& key, qint64 mostBytesHeld)
{
    if (change.kind == RowChange::Kind::Batch)
        return applyBatch(connection, change, key, mostBytesHeld);
    Writer writer(connection, change, key, mostBytesHeld);
    switch (change.kind) {
    case RowChange::Kind::SetValue:
        return writer.setValues();
    case RowChange::Kind::InsertRow:
        return writer.insertRow();
    case RowChange::Kind::DeleteRows:
        return writer.deleteRows();
    case RowChange::Kind::RestoreValues:
        return writer.restoreValues();
    case RowChange::Kind::RemoveRow:
        return writer.removeRow();
    case RowChange::Kind::RestoreRows:
        return writer.restoreRows();
    case RowChange::Kind::Batch:
        break;
    }
    return ChangeOutcome::failure(SQLITE_MISUSE, QStringLiteral("unknown change"));
}

ChangeOutcome lastFailure(sqlite3* connection)
{
    return ChangeOutcome::failure(sqlite3_errcode(connection), MiscTool::getNSString(sqlite3_errmsg(connection)));
}

}  // namespace

ChangeOutcome RowWriter::apply(sqlite3* connection, const RowChange& change, qint64 mostBytesHeld)
{
    if (!connection)
        return ChangeOutcome::failure(SQLITE_MISUSE, SqliteConnection::notOpenMessage());
    const QStringList key = keyColumns(connection, change.table);
    if (QString unread; key.isEmpty()) {
        const int failure = TableInfo::lastReadFailure(connection, unread);  // a file held by another program, say
        return failure != SQLITE_OK ? ChangeOutcome::failure(failure, unread) : ChangeOutcome::failure(SQLITE_MISUSE, kNoKey);
    }
    // Outside a transaction the change has one of its own, begun for writing: SQLite waits
    // (the busy handler) for a lock another program holds at the start, where it can, rather
    // than failing later when a read would have to become a write. Inside the console's open
    // transaction it joins it under a savepoint.
    const bool ownTransaction = sqlite3_get_autocommit(connection) != 0;
    if (const int begun = execute(connection, ownTransaction ? "BEGIN IMMEDIATE" : "SAVEPOINT row_change"); begun != SQLITE_OK)
        return lastFailure(connection);
    ChangeOutcome outcome = applyInside(connection, change, key, mostBytesHeld);
    if (outcome.ok()) {
        if (execute(connection, ownTransaction ? "COMMIT" : "RELEASE row_change") == SQLITE_OK)
            return outcome;
        outcome = lastFailure(connection);
    }
    if (ownTransaction) {
        execute(connection, "ROLLBACK");
    } else {
        execute(connection, "ROLLBACK TO row_change");
        execute(connection, "RELEASE row_change");
    }
    if ((outcome.code & 0xff) == SQLITE_CONSTRAINT && outcome.message.startsWith(QLatin1StringView("FOREIGN KEY")))
        outcome.message = ForeignKeyCheck::explain(connection, change.table, [&] { applyInside(connection, change, key, mostBytesHeld); }, outcome.message);
    return outcome;
}
