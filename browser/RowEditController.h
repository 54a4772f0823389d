#pragma once

#include "browser/TableEditor.h"
#include "db/TableInfo.h"

#include <QList>
#include <QObject>
#include <QPointer>

class MessageLine;
class NewRowLine;
class NewRowModel;
class OpenFileController;
class Prompter;
class QAction;
class QTableView;
class ResultGridController;
class SqlWorkerHost;
class TablePicker;

// Changes to the rows of the table a result grid shows (not of a query's result or a view),
// made on the worker and read back at once: a cell edited in place, Set to NULL, a row added,
// Delete Rows, a BLOB set from a file, and Undo, the latest change first. A failure leaves the
// rows as stored and says why on the message line. It puts its actions into the grid's
// context menu, and saves a cell's value to a file.
//
// Insert Row opens a line under the grid (NewRowLine) in which the new row's values are typed
// first; the row is inserted when Enter is pressed there or the keyboard leaves the line, once
// every column that needs a value has one, the columns left empty taking the table's
// defaults. Escape, or leaving the line untouched, drops it. A row that is refused leaves the
// line as typed.
class RowEditController final : public QObject
{
    Q_OBJECT

public:
    struct Peers
    {
        SqlWorkerHost* worker;
        TableEditor* editor;
        ResultGridController* grid;
        TablePicker* picker;
        MessageLine* messages;
        const OpenFileController* file;
    };
    explicit RowEditController(const Peers& peers, QObject* parent = nullptr);
    ~RowEditController() override;

    // Adds Set to NULL, Insert Row, Delete Rows and Undo Change to the view's actions.
    void addActionsTo(QTableView* view);
    void setPrompter(Prompter* prompter);

    void setNullAction();     // the selected cells become NULL
    void insertRowAction();   // opens the new row's line
    void deleteRowsAction();  // the selected rows, once confirmed
    void undoAction();
    // Tab-separated rows from the clipboard: into the cells from the selected one on (one
    // value fills every selected cell), or, on the new row's line, as new rows at the end.
    // One change, whole or not at all, that one Undo takes back.
    void pasteAction();
    // The current cell becomes the bytes of a file the user picks, as a BLOB.
    void setFromFileAction();
    // The current cell's whole value goes to a file the user picks: a BLOB's bytes, a text's UTF-8.
    void saveToFileAction();

    // The row being added, shown in the line under the grid.
    NewRowModel* newRow() const;
    NewRowLine* newRowLine() const;
    // Inserts the row typed, when every column that needs a value has one (else says which
    // do not and keeps the line); true when the row was sent.
    bool submitNewRow();
    // Drops the row being added, unless it is on its way to the table.
    void dropNewRow();
    // Files longer than this are not read into a cell.
    static constexpr qint64 kMostFileBytes = 1000 * 1000 * 1000;
    // Enables the actions that change rows where the rows shown can be changed.
    void updateActions();

private:
    void onCellEdited(qint64 row, int column, const QString& text);
    void onColumnsDescribed(ExecutionId id, int code, const QString& message, const QList<TableInfo::ColumnDefinition>& columns);
    void onLineSubmitted();
    void onLineLeft();
    void closeNewRow();
    bool lineHasKeyboard() const;
    bool insertOnItsWay() const;
    void dropStaleNewRow();
    void onValueRead(TransferId id, int type, const QByteArray& bytes);
    void onChangeEnded(TableEditor::Action action, const QString& table, const ChangeOutcome& outcome);
    QString doneText(TableEditor::Action action, const ChangeOutcome& outcome);
    bool refuseReadOnly();
    void pasteIntoCells(const QList<QStringList>& block);
    void pasteNewRows(const QList<QStringList>& block);
    QWidget* window() const;

    Peers m_peers;
    Prompter* m_prompter = nullptr;
    QPointer<QTableView> m_view;
    QList<QPointer<QAction>> m_actions;  // owned by the view
    bool m_revealAdded = false;  // a row was added: the rows read again scroll to it
    NewRowModel* m_newRow;  // child of this controller
    QPointer<NewRowLine> m_line;  // owned by the grid's view
    ExecutionId m_describing;  // the columns asked for to open the line; 0: none
    QString m_describedTable;
    bool m_inserting = false;  // the new row is on its way to the table
    qint64 m_pastedCells = 0;  // of the paste on its way
    qint64 m_pastedRows = 0;
    TransferId m_savingValue;  // the value read whole to be saved; 0: none
    QString m_savePath;
};
