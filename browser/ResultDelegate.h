#pragma once

#include <QObject>
#include <QPointer>

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class ResultTableModel;

// Drives the part of the main window that shows the connected database: the
// table pop-up, the SQL console and the result table, whose model it owns.
// It neither connects to databases nor fills the pop-up; the navigation
// controller does that and then asks it to refresh.
class ResultDelegate final : public QObject
{
    Q_OBJECT

public:
    explicit ResultDelegate(QObject* parent = nullptr);
    ~ResultDelegate() override;

    QPlainTextEdit* textView() const;
    void setTextView(QPlainTextEdit* textView);
    QTableView* tableView() const;
    void setTableView(QTableView* tableView);  // gives the view this controller's model
    QComboBox* tablesPopUpButton() const;
    void setTablesPopUpButton(QComboBox* popUp);
    QPushButton* execButton() const;
    void setExecButton(QPushButton* button);
    QPushButton* clearButton() const;
    void setClearButton(QPushButton* button);

    ResultTableModel* model() const;

    // Puts "SELECT * FROM <selected table>" into the console and shows that table.
    void changeTableAction();
    // Runs the console text: a query fills the rows under the current columns,
    // anything else is executed and the selected table is shown afresh.
    void execAction();
    void clearAction();
    // Empties the console, the pop-up and the result table's columns.
    void clearAll();
    // Rebuilds the result table's columns and rows for the selected table.
    void updateTableView();

private:
    void fitColumnsToContents();
    bool hasSelectedTable() const;
    QString selectedTable() const;  // empty when there is none
    QString consoleText() const;
    void setConsoleText(const QString& text);

    QPointer<QPlainTextEdit> m_textView;
    QPointer<QTableView> m_tableView;
    QPointer<QComboBox> m_tablesPopUpButton;
    QPointer<QPushButton> m_execButton;
    QPointer<QPushButton> m_clearButton;
    ResultTableModel* m_model;  // child of this controller
};
