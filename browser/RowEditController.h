#pragma once

#include "browser/TableEditor.h"

#include <QList>
#include <QObject>
#include <QPointer>

class MessageLine;
class OpenFileController;
class Prompter;
class QAction;
class QTableView;
class ResultGridController;
class TablePicker;

// Changes to the rows of the table a result grid shows (not of a query's result or a view),
// made on the worker and read back at once: a cell edited in place, Set to NULL, Insert Row,
// Delete Rows, and Undo, the latest change first. A failure leaves the rows as stored and
// says why on the message line. It puts its actions into the grid's context menu.
class RowEditController final : public QObject
{
    Q_OBJECT

public:
    struct Peers
    {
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
    void insertRowAction();   // a row of the table's default values
    void deleteRowsAction();  // the selected rows, once confirmed
    void undoAction();
    // Enables the actions that change rows where the rows shown can be changed.
    void updateActions();

private:
    void onCellEdited(qint64 row, int column, const QString& text);
    void onChangeEnded(TableEditor::Action action, const QString& table, const ChangeOutcome& outcome);
    QString doneText(TableEditor::Action action, const ChangeOutcome& outcome);
    bool refuseReadOnly();
    QWidget* window() const;

    Peers m_peers;
    Prompter* m_prompter = nullptr;
    QPointer<QTableView> m_view;
    QList<QPointer<QAction>> m_actions;  // owned by the view
    bool m_revealAdded = false;  // a row was added: the rows read again scroll to it
};
