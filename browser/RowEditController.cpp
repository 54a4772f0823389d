#include "browser/RowEditController.h"

#include "browser/CopyController.h"
#include "browser/GridSelection.h"
#include "browser/MessageLine.h"
#include "browser/NewRowLine.h"
#include "browser/NewRowModel.h"
#include "browser/OpenFileController.h"
#include "browser/ResultGridController.h"
#include "browser/ResultTableModel.h"
#include "browser/TablePicker.h"
#include "db/CopyText.h"
#include "db/RowWriter.h"
#include "db/SqlWorker.h"
#include "db/SqlWorkerHost.h"
#include "db/TypedValue.h"
#include "db/WorkerEvents.h"
#include "util/Localizer.h"
#include "util/Prompter.h"
#include "views/LongTableView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLocale>
#include <QSaveFile>
#include <QTableView>

#include <sqlite3.h>

#include <algorithm>

namespace {

// Deleted rows are held whole so that Undo can put them back: so many at most.
constexpr qint64 kMostRowsDeletedAtOnce = 10000;

}  // namespace

RowEditController::RowEditController(const Peers& peers, QObject* parent)
    : QObject(parent), m_peers(peers), m_newRow(new NewRowModel(this))
{
    connect(m_peers.grid->model(), &ResultTableModel::cellEdited, this, &RowEditController::onCellEdited);
    connect(m_peers.editor, &TableEditor::changeEnded, this, &RowEditController::onChangeEnded);
    connect(m_peers.grid, &ResultGridController::editabilityChanged, this, &RowEditController::updateActions);
    connect(m_peers.grid, &ResultGridController::editabilityChanged, this, &RowEditController::dropStaleNewRow);
    connect(m_peers.worker->events(), &WorkerEvents::columnsDescribed, this, &RowEditController::onColumnsDescribed);
    connect(m_peers.worker->events(), &WorkerEvents::valueRead, this, &RowEditController::onValueRead);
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
    connect(add("actionPaste", Localizer::text("ActionPaste"), QKeySequence::Paste), &QAction::triggered, this,
            &RowEditController::pasteAction);
    connect(add("actionSetFromFile", Localizer::text("ActionSetFromFile"), QKeySequence()), &QAction::triggered, this,
            &RowEditController::setFromFileAction);
    // A value of a query's rows can be saved as well: this one stays enabled.
    QAction* save = CopyController::addGridAction(view, "actionSaveToFile", Localizer::text("ActionSaveToFile"), QKeySequence());
    connect(save, &QAction::triggered, this, &RowEditController::saveToFileAction);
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
    m_line = new NewRowLine(view, m_newRow, view);
    m_line->hide();
    if (auto* longView = qobject_cast<LongTableView*>(view))
        longView->setFooter(m_line);
    connect(m_line, &NewRowLine::submitted, this, &RowEditController::onLineSubmitted);
    connect(m_line, &NewRowLine::dropped, this, &RowEditController::dropNewRow);
    connect(m_line, &NewRowLine::left, this, &RowEditController::onLineLeft);
    updateActions();
}

NewRowModel* RowEditController::newRow() const
{
    return m_newRow;
}

NewRowLine* RowEditController::newRowLine() const
{
    return m_line;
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
    m_peers.messages->show(Localizer::text(m_peers.file->isReadOnly() ? "FileOpenReadOnly" : "ReadOnlyRows"), true);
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

void RowEditController::pasteAction()
{
    if (refuseReadOnly() || !m_view)
        return;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QList<QStringList> block = CopyText::parseTabSeparated(clipboard ? clipboard->text() : QString());
    if (block.isEmpty()) {
        m_peers.messages->show(Localizer::text("NothingToPaste"), true);
        return;
    }
    if (m_newRow->isOpen() && lineHasKeyboard() && !insertOnItsWay())
        pasteNewRows(block);
    else
        pasteIntoCells(block);
}

void RowEditController::pasteIntoCells(const QList<QStringList>& block)
{
    const ResultTableModel& model = *m_peers.grid->model();
    const QStringList names = model.columns();
    QList<QVariantList> keys;
    QStringList columns;
    QVariantList values;
    const auto addCell = [&](qint64 row, int column, const QString& text) {
        const QVariantList key = row < model.totalRows() ? model.keyOf(row) : QVariantList();
        if (key.isEmpty())
            return false;
        keys.append(key);
        columns.append(names[column]);
        // An empty cell is how a copy writes NULL: it pastes as NULL.
        values.append(text.isEmpty() ? QVariant() : TypedValue::fromText(text));
        return true;
    };
    const QModelIndexList selected = m_view->selectionModel() ? m_view->selectionModel()->selectedIndexes() : QModelIndexList();
    if (block.size() == 1 && block.first().size() == 1 && selected.size() > 1) {
        // One value fills every cell selected; every row of a table is for an UPDATE.
        if (m_peers.grid->selection()->allRowsSelected()) {
            m_peers.messages->show(Localizer::text("PasteIntoAllRows"), true);
            return;
        }
        for (const QModelIndex& index : selected) {
            if (!addCell(model.wholeRow(index.row()), index.column(), block.first().first())) {
                m_peers.messages->show(Localizer::text("RowsNotReadYet"), true);
                return;
            }
        }
    } else {
        // The rows from the top left cell selected (or the current one) down and to the right.
        QList<qint64> rows;
        QList<int> selectedColumns;
        m_peers.grid->selection()->rowsAndColumns(rows, selectedColumns);
        const QModelIndex current = m_view->currentIndex();
        if (rows.isEmpty() || selectedColumns.isEmpty()) {
            if (!current.isValid())
                return;
            rows = {model.wholeRow(current.row())};
            selectedColumns = {current.column()};
        }
        const qint64 firstRow = rows.first();
        const int firstColumn = *std::min_element(selectedColumns.cbegin(), selectedColumns.cend());
        if (firstRow + block.size() > model.totalRows()) {
            m_peers.messages->show(Localizer::text("PastePastEnd"), true);
            return;
        }
        for (qsizetype r = 0; r < block.size(); ++r) {
            if (firstColumn + block[r].size() > names.size()) {
                m_peers.messages->show(Localizer::text("PasteTooWide").arg(block[r].size()).arg(names.size() - firstColumn), true);
                return;
            }
            for (qsizetype c = 0; c < block[r].size(); ++c) {
                if (!addCell(firstRow + r, firstColumn + int(c), block[r][c])) {
                    m_peers.messages->show(Localizer::text("RowsNotReadYet"), true);
                    return;
                }
            }
        }
    }
    m_pastedCells = keys.size();
    m_pastedRows = 0;
    m_peers.editor->paste(m_peers.picker->selected(), keys, columns, values, {});
}

void RowEditController::pasteNewRows(const QList<QStringList>& block)
{
    // Whole rows: the cells go to the columns in order; a generated column's cell, and an
    // empty cell, leave the column to the table (its default).
    const QStringList names = m_newRow->columnNames();
    QList<TableEditor::NewRow> rows;
    for (const QStringList& cells : block) {
        if (cells.size() > names.size()) {
            m_peers.messages->show(Localizer::text("PasteTooWide").arg(cells.size()).arg(names.size()), true);
            return;
        }
        TableEditor::NewRow row;
        for (qsizetype column = 0; column < cells.size(); ++column) {
            if (cells[column].isEmpty() || !m_newRow->takesValue(int(column)))
                continue;
            row.columns.append(names[column]);
            row.values.append(TypedValue::fromText(cells[column]));
        }
        rows.append(row);
    }
    m_pastedCells = 0;
    m_pastedRows = rows.size();
    m_peers.editor->paste(m_newRow->table(), {}, {}, {}, rows);
}

void RowEditController::insertRowAction()
{
    if (refuseReadOnly())
        return;
    const QString table = m_peers.picker->selected();
    if (m_newRow->isOpen() && m_newRow->table() == table) {
        if (m_line)
            m_line->editColumn(m_newRow->firstColumnToFill());
        return;
    }
    // The line shows what each column gets when left empty: the worker reads the columns.
    m_describedTable = table;
    m_describing = m_peers.worker->describeColumns(table);
}

void RowEditController::onColumnsDescribed(ExecutionId id, int code, const QString& message,
                                           const QList<TableInfo::ColumnDefinition>& columns)
{
    if (id != m_describing)
        return;
    m_describing = ExecutionId();
    if (code != SQLITE_OK) {
        m_peers.messages->show(Localizer::text("ChangeFailed").arg(m_peers.file->failureText(code, message)), true);
        return;
    }
    // Another table chosen meanwhile, or a query's rows shown: the row is no longer wanted.
    if (m_describedTable != m_peers.picker->selected() || !m_peers.grid->canChangeRows())
        return;
    m_newRow->open(m_describedTable, columns);
    m_peers.messages->show(Localizer::text("NewRowHint"));
    if (!m_line)
        return;
    m_line->show();
    m_line->editColumn(m_newRow->firstColumnToFill());
}

bool RowEditController::submitNewRow()
{
    if (!m_newRow->isOpen() || insertOnItsWay())
        return false;
    if (const QStringList missing = m_newRow->missingColumns(); !missing.isEmpty()) {
        const QString names = missing.join(QStringLiteral(", "));
        m_peers.messages->show(missing.size() == 1 ? Localizer::text("NewRowMissingOne").arg(names)
                                                   : Localizer::text("NewRowMissingMany").arg(names),
                               true);
        return false;
    }
    m_inserting = true;
    m_newRow->setLocked(true);  // what is sent is what was typed: nothing typed meanwhile goes unsaved
    m_peers.editor->insertRow(m_newRow->table(), m_newRow->givenColumns(), m_newRow->givenValues());
    return true;
}

void RowEditController::dropNewRow()
{
    if (!m_newRow->isOpen() || insertOnItsWay())
        return;
    const bool hadKeyboard = lineHasKeyboard();
    closeNewRow();
    m_peers.messages->show(QString());
    if (hadKeyboard && m_view)
        m_view->setFocus(Qt::OtherFocusReason);
}

void RowEditController::onLineSubmitted()
{
    if (submitNewRow() || !m_newRow->isOpen() || insertOnItsWay())
        return;
    // Enter on a row that lacks a value: the keyboard goes to the first column that needs one,
    // once the editor that took the Enter has closed.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_line && m_newRow->isOpen())
                m_line->editColumn(m_newRow->firstColumnToFill());
        },
        Qt::QueuedConnection);
}

void RowEditController::onLineLeft()
{
    if (m_newRow->isTouched())
        submitNewRow();
    else
        dropNewRow();
}

bool RowEditController::lineHasKeyboard() const
{
    const QWidget* focus = QApplication::focusWidget();
    return m_line && focus && (focus == m_line || m_line->isAncestorOf(focus));
}

void RowEditController::closeNewRow()
{
    m_newRow->close();
    if (m_line)
        m_line->hide();
}

bool RowEditController::insertOnItsWay() const
{
    // An insert whose file was let go meanwhile never reports back: the editor forgot it.
    return m_inserting && m_peers.editor->isBusy();
}

void RowEditController::dropStaleNewRow()
{
    // Another table shown, or a table of that name in another file (with other columns), or rows
    // that cannot be changed: the row typed belonged to what was shown before.
    const bool stale = m_newRow->table() != m_peers.picker->selected() || !m_peers.grid->canChangeRows() ||
                       m_peers.grid->showsQuery() || m_newRow->columnNames() != m_peers.grid->model()->columns();
    if (m_newRow->isOpen() && !insertOnItsWay() && stale)
        closeNewRow();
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

void RowEditController::setFromFileAction()
{
    if (refuseReadOnly() || !m_view || !m_prompter)
        return;
    const QModelIndex current = m_view->currentIndex();
    const ResultTableModel& model = *m_peers.grid->model();
    if (!current.isValid() || current.column() >= model.columns().size())
        return;
    const QVariantList key = model.keyOf(model.wholeRow(current.row()));
    if (key.isEmpty()) {
        m_peers.messages->show(Localizer::text("RowsNotReadYet"), true);
        return;
    }
    const std::optional<QString> path = m_prompter->chooseValueSourceFile(window());
    if (!path)
        return;
    // The size alone is looked at here; the bytes are read on the worker, as the change is made.
    const QFileInfo file(*path);
    if (!file.isFile() || !file.isReadable()) {
        m_peers.messages->show(Localizer::text("FileNotReadable").arg(QDir::toNativeSeparators(*path)), true);
        return;
    }
    if (file.size() > kMostFileBytes) {
        m_peers.messages->show(Localizer::text("FileTooLargeForCell").arg(QLocale().formattedDataSize(file.size()),
                                                                           QLocale().formattedDataSize(kMostFileBytes)),
                               true);
        return;
    }
    m_peers.editor->setValueFromFile(m_peers.picker->selected(), key, model.columns()[current.column()], *path);
}

void RowEditController::saveToFileAction()
{
    if (!m_view || !m_prompter)
        return;
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return;
    const std::optional<QString> path = m_prompter->chooseValueFile(window());
    if (!path)
        return;
    m_savePath = *path;
    m_savingValue = m_peers.grid->readValue(current);
}

void RowEditController::onValueRead(TransferId id, int type, const QByteArray& bytes)
{
    if (id != m_savingValue)
        return;
    m_savingValue = TransferId();
    if (type == SqlWorker::kValueUnread) {
        m_peers.messages->show(Localizer::text("ValueNotSaved"), true);
        return;
    }
    // NULL has no bytes: the file is left empty.
    QSaveFile file(m_savePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        m_peers.messages->show(Localizer::text("ValueSaveFailedAt").arg(QDir::toNativeSeparators(m_savePath), file.errorString()), true);
        return;
    }
    m_peers.messages->show(Localizer::text("ValueSaved").arg(QLocale().formattedDataSize(bytes.size()), QDir::toNativeSeparators(m_savePath)));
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
    if (action == TableEditor::Action::InsertRow && m_inserting) {
        m_inserting = false;
        m_newRow->setLocked(false);
        // Inserted, the line is done; refused, it stays as typed, to be put right.
        if (outcome.ok()) {
            const bool hadKeyboard = lineHasKeyboard();
            closeNewRow();
            if (hadKeyboard && m_view)
                m_view->setFocus(Qt::OtherFocusReason);
        }
    }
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
    case TableEditor::Action::Paste:
        text = m_pastedRows > 0 ? MessageLine::countText(m_pastedRows, "PastedRowOne", "PastedRows")
                                : MessageLine::countText(m_pastedCells, "PastedCellOne", "PastedCells");
        m_revealAdded = m_pastedRows > 0 && m_peers.grid->inOwnOrder();
        break;
    }
    // A change Undo cannot take back (a cluster's) does not promise Ctrl+Z.
    const bool promisesUndo = action != TableEditor::Action::Undo && action != TableEditor::Action::Paste;
    if (promisesUndo && !outcome.undoable && !outcome.undoTooLarge) {
        text = action == TableEditor::Action::DeleteRows
                   ? MessageLine::countText(outcome.rows, "RowsDeletedNoUndoOne", "RowsDeletedNoUndoMany")
                   : MessageLine::countText(outcome.rows, "RowsChangedNoUndoOne", "RowsChangedNoUndoMany");
    }
    if (outcome.undoTooLarge)
        text = Localizer::text("UndoTooLarge").arg(QLocale().toString(RowWriter::kMostBytesHeld / (1024 * 1024)));
    // Rows changed by triggers, cascades or REPLACE are not the change's own: Undo leaves them.
    if (outcome.sideEffects)
        text = MessageLine::joined({text, Localizer::text("SideEffectsNotUndone")});
    return text;
}
