#include "browser/RowEditController.h"

#include "browser/CopyController.h"
#include "browser/GridSelection.h"
#include "browser/MessageLine.h"
#include "browser/OpenFileController.h"
#include "browser/ResultGridController.h"
#include "browser/ResultTableModel.h"
#include "browser/TablePicker.h"
#include "db/RowWriter.h"
#include "db/TypedValue.h"
#include "util/Localizer.h"
#include "util/Prompter.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLocale>
#include <QTableView>

#include <sqlite3.h>

namespace {

// Deleted rows are held whole so that Undo can put them back: so many at most.
constexpr qint64 kMostRowsDeletedAtOnce = 10000;

}  // namespace

RowEditController::RowEditController(const Peers& peers, QObject* parent) : QObject(parent), m_peers(peers)
{
    connect(m_peers.grid->model(), &ResultTableModel::cellEdited, this, &RowEditController::onCellEdited);
    connect(m_peers.editor, &TableEditor::changeEnded, this, &RowEditController::onChangeEnded);
    connect(m_peers.grid, &ResultGridController::editabilityChanged, this, &RowEditController::updateActions);
}

RowEditController::~RowEditController() = default;

void RowEditController::addActionsTo(QTableView* view)
{
    m_view = view;
    const auto add = [this, view](const char* name, const QString& text, const QKeySequence& keys) {
        QAction* action = CopyController::addGridAction(view, name, text, keys);
        m_actions.append(action);
        return action;
    };
    auto* separator = new QAction(view);
    separator->setSeparator(true);
    view->addAction(separator);
    connect(add("actionSetNull", Localizer::text("ActionSetNull"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)),
            &QAction::triggered, this, &RowEditController::setNullAction);
    connect(add("actionInsertRow", Localizer::text("ActionInsertRow"), QKeySequence(Qt::CTRL | Qt::Key_I)),
            &QAction::triggered, this, &RowEditController::insertRowAction);
    // Delete in the grid alone: a field that edits text (the console, a filter, a cell
    // being edited) keeps it for its text. The rows go only once the question is answered.
    connect(add("actionDeleteRows", Localizer::text("ActionDeleteRows"), QKeySequence(Qt::Key_Delete)),
            &QAction::triggered, this, &RowEditController::deleteRowsAction);
    // Ctrl+Z in the table: in the console it undoes typing, as ever.
    QAction* undo = add("actionUndoChange", Localizer::text("ActionUndoChange"), QKeySequence::Undo);
    m_actions.removeOne(undo);  // a change to another table can be undone from anywhere
    connect(undo, &QAction::triggered, this, &RowEditController::undoAction);
    connect(view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        const ResultTableModel& model = *m_peers.grid->model();
        if (model.rowsHaveKeys() && !(model.flags(index) & Qt::ItemIsEditable) && !model.data(index, ResultTableModel::PendingRole).toBool())
            m_peers.messages->show(Localizer::text("CellNotEditable"));
    });
    updateActions();
}

void RowEditController::setPrompter(Prompter* prompter)
{
    m_prompter = prompter;
}

void RowEditController::updateActions()
{
    const bool changeable = m_peers.grid->canChangeRows();
    for (const QPointer<QAction>& action : std::as_const(m_actions)) {
        if (action)
            action->setEnabled(changeable);
    }
}

bool RowEditController::refuseReadOnly()
{
    if (m_peers.grid->canChangeRows())
        return false;
    m_peers.messages->show(Localizer::text("ReadOnlyRows"), true);
    return true;
}

QWidget* RowEditController::window() const
{
    return m_view ? m_view->window() : nullptr;
}

void RowEditController::onCellEdited(qint64 row, int column, const QString& text)
{
    const ResultTableModel& model = *m_peers.grid->model();
    const QVariantList key = model.keyOf(row);
    if (!m_peers.grid->canChangeRows() || key.isEmpty() || column >= model.columns().size())
        return;
    m_peers.editor->setValue(m_peers.picker->selected(), key, model.columns()[column], TypedValue::fromText(text));
}

void RowEditController::setNullAction()
{
    if (refuseReadOnly() || !m_view || !m_view->selectionModel())
        return;
    const ResultTableModel& model = *m_peers.grid->model();
    // The selected cells, not their rows: one change, which one Undo takes back.
    QList<QVariantList> keys;
    QStringList columns;
    for (const QModelIndex& index : m_view->selectionModel()->selectedIndexes()) {
        const QVariantList key = model.keyOf(model.wholeRow(index.row()));
        if (key.isEmpty()) {
            m_peers.messages->show(Localizer::text("RowsNotReadYet"), true);
            return;
        }
        if (model.data(index, ResultTableModel::TypeRole).toInt() == SQLITE_NULL)
            continue;
        keys.append(key);
        columns.append(model.columns().value(index.column()));
    }
    if (!keys.isEmpty())
        m_peers.editor->setNull(m_peers.picker->selected(), keys, columns);
}

void RowEditController::insertRowAction()
{
    if (refuseReadOnly())
        return;
    m_peers.editor->insertRow(m_peers.picker->selected());
}

void RowEditController::deleteRowsAction()
{
    if (refuseReadOnly())
        return;
    const ResultTableModel& model = *m_peers.grid->model();
    GridSelection& selection = *m_peers.grid->selection();
    QList<qint64> rows;
    QList<int> columns;
    selection.rowsAndColumns(rows, columns);
    const qint64 count = selection.allRowsSelected() ? model.totalRows() : rows.size();
    if (count == 0)
        return;
    if (count > kMostRowsDeletedAtOnce) {
        m_peers.messages->show(Localizer::text("TooManyRowsToDelete").arg(QLocale().toString(kMostRowsDeletedAtOnce)), true);
        return;
    }
    if (selection.allRowsSelected()) {
        rows.clear();
        for (qint64 row = 0; row < count; ++row)
            rows.append(row);
    }
    QList<QVariantList> keys;
    for (const qint64 row : std::as_const(rows)) {
        keys.append(model.keyOf(row));
        if (keys.last().isEmpty()) {
            m_peers.messages->show(Localizer::text("RowsNotReadYet"), true);
            return;
        }
    }
    const QString table = m_peers.picker->selected();
    const QString question = count == 1 ? Localizer::text("DeleteRowQuestion").arg(table)
                                        : Localizer::text("DeleteRowsQuestion").arg(QLocale().toString(count), table);
    if (m_prompter && !m_prompter->confirm(window(), question, Localizer::text("DeleteRowsInfo"), Localizer::text("Delete"),
                                           Localizer::text("Cancel")))
        return;
    m_peers.editor->deleteRows(table, keys);
}

void RowEditController::undoAction()
{
    if (!m_peers.editor->canUndo()) {
        m_peers.messages->show(Localizer::text("NothingToUndo"));
        return;
    }
    m_peers.editor->undo();
}

void RowEditController::onChangeEnded(TableEditor::Action action, const QString& table, const ChangeOutcome& outcome)
{
    if (outcome.changedSince) {
        m_peers.messages->show(Localizer::text("UndoRowChangedSince"), true);
        return;
    }
    if (!outcome.ok()) {
        const char* key = action == TableEditor::Action::Undo ? "UndoFailed" : "ChangeFailed";
        m_peers.messages->show(Localizer::text(key).arg(m_peers.file->failureText(outcome.code, outcome.message)), true);
        return;
    }
    m_peers.messages->show(doneText(action, outcome));
    if (!m_peers.grid->showsQuery() && table == m_peers.picker->selected())
        m_peers.grid->readRowsAgain(outcome.rowsKept, m_revealAdded);
    m_revealAdded = false;
}

QString RowEditController::doneText(TableEditor::Action action, const ChangeOutcome& outcome)
{
    QString text;
    switch (action) {
    case TableEditor::Action::SetValue:
        text = Localizer::text("ValueChanged");
        break;
    case TableEditor::Action::SetNull:
        text = outcome.rows == 1 ? Localizer::text("ValueSetNull") : Localizer::text("ValuesSetNull").arg(QLocale().toString(outcome.rows));
        break;
    case TableEditor::Action::InsertRow:
        text = Localizer::text("RowInserted");
        m_revealAdded = m_peers.grid->inOwnOrder();
        break;
    case TableEditor::Action::DeleteRows:
        text = outcome.rows == 1 ? Localizer::text("RowsDeletedOne")
                                 : Localizer::text("RowsDeletedMany").arg(QLocale().toString(outcome.rows));
        m_peers.grid->selection()->clear();
        break;
    case TableEditor::Action::Undo:
        text = Localizer::text("ChangeUndone");
        break;
    }
    if (outcome.undoTooLarge)
        text = Localizer::text("UndoTooLarge").arg(QLocale().toString(RowWriter::kMostBytesHeld / (1024 * 1024)));
    // Rows changed by triggers, cascades or REPLACE are not the change's own: Undo leaves them.
    if (outcome.sideEffects)
        text = MessageLine::joined({text, Localizer::text("SideEffectsNotUndone")});
    return text;
}
