#pragma once

#include "db/SchemaChange.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTableView;

// Makes a new table or reshapes one: its name, its columns (one row each, edited through
// the model of `columnsTable`), WITHOUT ROWID and STRICT, and the exact statements that
// will run, shown as the user edits. What a change would take away (an index, a view, a
// trigger that uses a dropped column) is named, and OK waits for the user's consent to it.
// accept() does what OK does: nothing while the change cannot be made.
class TableDesignDialog final : public QDialog
{
    Q_OBJECT

public:
    enum Column { Name, Type, NotNull, PrimaryKey, Autoincrement, Unique, Default, Check, Collate, ForeignKey, ColumnCount };

    // `context` holds the table to reshape, or none for a new table.
    explicit TableDesignDialog(const SchemaChange::Context& context, QWidget* parent = nullptr);
    ~TableDesignDialog() override;

    TableDesign design() const;
    const SchemaChange::Plan& plan() const { return m_plan; }
    void accept() override;

private:
    void buildWidgets();
    void showDesign(const TableDesign& design);
    void appendColumnRow(const ColumnDesign& column, int baseColumn);
    void addColumn();
    void removeColumn();
    void moveColumn(int step);
    void updatePlan();
    static QStandardItem* checkItem(bool checked);
    static QStandardItem* textItem(const QString& text);

    SchemaChange::Context m_context;
    QList<ColumnDesign> m_baseColumns;  // the columns as read, for what the grid does not show
    SchemaChange::Plan m_plan;
    QLineEdit* m_name;
    QTableView* m_columns;
    QStandardItemModel* m_model;
    QCheckBox* m_withoutRowid;
    QCheckBox* m_strict;
    QPlainTextEdit* m_preview;
    QLabel* m_problem;
    QCheckBox* m_dropDependents;
    QPushButton* m_ok;
};
