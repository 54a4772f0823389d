#pragma once

#include "db/SchemaChange.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

// Makes an index on a table: its name, the columns it orders by (checked, in the order of
// the rows, each ascending or descending and with a collation), UNIQUE, the WHERE of a
// partial index, and the statement that will run. accept() does what OK does.
class IndexDialog final : public QDialog
{
    Q_OBJECT

public:
    enum Column { Name, Descending, Collate, ColumnCount };

    IndexDialog(const SchemaChange::Context& context, QWidget* parent = nullptr);
    ~IndexDialog() override;

    IndexDesign index() const;
    const SchemaChange::Plan& plan() const { return m_plan; }
    void accept() override;

private:
    void updatePlan();

    SchemaChange::Context m_context;
    SchemaChange::Plan m_plan;
    QLineEdit* m_name;
    QTableView* m_columns;
    QStandardItemModel* m_model;
    QCheckBox* m_unique;
    QLineEdit* m_where;
    QPlainTextEdit* m_preview;
    QLabel* m_problem;
    QPushButton* m_ok;
};
