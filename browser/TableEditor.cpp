#include "browser/TableEditor.h"

#include "db/SqlWorkerHost.h"
#include "db/WorkerEvents.h"

#include <algorithm>
#include <utility>

namespace {

// What the undo entries may hold together; the oldest go first past it.
constexpr qint64 kMostBytesKept = 256 * 1024 * 1024;

}  // namespace

TableEditor::TableEditor(SqlWorkerHost* worker, QObject* parent) : QObject(parent), m_worker(worker)
{
    connect(m_worker->events(), &WorkerEvents::changeApplied, this, &TableEditor::onChangeApplied);
}

TableEditor::~TableEditor() = default;

void TableEditor::setValue(const QString& table, const QVariantList& key, const QString& column, const QVariant& value)
{
    RowChange change;
    change.kind = RowChange::Kind::SetValue;
    change.table = table;
    change.keys = {key};
    change.columns = {column};
    change.value = value;
    send(value.isNull() ? Action::SetNull : Action::SetValue, change);
}

void TableEditor::setNull(const QString& table, const QList<QVariantList>& keys, const QStringList& columns)
{
    RowChange change;
    change.kind = RowChange::Kind::SetValue;
    change.table = table;
    change.keys = keys;
    change.columns = columns;
    send(Action::SetNull, change);
}

void TableEditor::insertRow(const QString& table, const QStringList& columns, const QVariantList& values)
{
    RowChange change;
    change.kind = RowChange::Kind::InsertRow;
    change.table = table;
    change.columns = columns;
    change.values = values;
    send(Action::InsertRow, change);
}

void TableEditor::setValueFromFile(const QString& table, const QVariantList& key, const QString& column, const QString& path)
{
    RowChange change;
    change.kind = RowChange::Kind::SetValue;
    change.table = table;
    change.keys = {key};
    change.columns = {column};
    change.valueFile = path;
    send(Action::SetValue, change);
}

void TableEditor::deleteRows(const QString& table, const QList<QVariantList>& keys)
{
    RowChange change;
    change.kind = RowChange::Kind::DeleteRows;
    change.table = table;
    change.keys = keys;
    send(Action::DeleteRows, change);
}

void TableEditor::paste(const QString& table, const QList<QVariantList>& keys, const QStringList& columns,
                        const QVariantList& values, const QList<NewRow>& rows)
{
    RowChange change;
    change.kind = RowChange::Kind::Batch;
    change.table = table;
    if (!keys.isEmpty()) {
        RowChange cells;
        cells.kind = RowChange::Kind::SetValue;
        cells.table = table;
        cells.keys = keys;
        cells.columns = columns;
        cells.values = values;
        change.parts.append(cells);
    }
    for (const NewRow& row : rows) {
        RowChange insert;
        insert.kind = RowChange::Kind::InsertRow;
        insert.table = table;
        insert.columns = row.columns;
        insert.values = row.values;
        change.parts.append(insert);
    }
    send(Action::Paste, change);
}

bool TableEditor::canUndo() const
{
    return !m_undoStack.isEmpty();
}

void TableEditor::undo()
{
    if (m_undoStack.isEmpty())
        return;
    send(Action::Undo, m_undoStack.takeLast());
}

void TableEditor::forgetChanges()
{
    m_undoStack.clear();
    // Outcomes still on their way belong to the file let go.
    m_pending.clear();
}

bool TableEditor::forgetChangesAfter(const RunOutcome& outcome)
{
    if (m_undoStack.isEmpty())
        return false;
    const bool tableWritten = std::any_of(m_undoStack.cbegin(), m_undoStack.cend(), [&outcome](const RowChange& change) {
        return outcome.tablesWritten.contains(change.table.toLower());
    });
    if (!tableWritten && !outcome.changesRolledBack)
        return false;
    m_undoStack.clear();
    return true;
}

bool TableEditor::isBusy() const
{
    return !m_pending.isEmpty();
}

void TableEditor::send(Action action, const RowChange& change)
{
    m_pending.append({m_worker->applyChange(change), action, change});
}

void TableEditor::onChangeApplied(ExecutionId id, const ChangeOutcome& outcome)
{
    const auto pending = std::find_if(m_pending.begin(), m_pending.end(), [id](const Pending& p) { return p.id == id; });
    if (pending == m_pending.end())
        return;
    const Pending done = *pending;
    m_pending.erase(pending);
    if (done.action == Action::Undo && !outcome.ok())
        m_undoStack.append(done.change);  // to be tried again
    else if (done.action != Action::Undo && outcome.ok() && outcome.undoable)
        keep(outcome.undo);
    emit changeEnded(done.action, done.change.table, outcome);
}

void TableEditor::keep(const RowChange& undo)
{
    m_undoStack.append(undo);
    qint64 held = 0;
    for (const RowChange& change : std::as_const(m_undoStack))
        held += change.heldSize();
    while (held > kMostBytesKept && m_undoStack.size() > 1)
        held -= m_undoStack.takeFirst().heldSize();
}
