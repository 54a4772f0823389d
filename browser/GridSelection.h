#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QTableView;
class ResultTableModel;

// What is selected in a result grid, in rows and columns of the whole list (the view holds a
// window of it): the cells selected, whole rows, or every row (Select All means all rows of
// the result, not only those the view holds).
class GridSelection final : public QObject
{
    Q_OBJECT

public:
    explicit GridSelection(const ResultTableModel* model, QObject* parent = nullptr);
    ~GridSelection() override;

    void setView(QTableView* view);
    QTableView* view() const;

    // Selects every row of what is shown.
    void selectAll();
    // Widens the selection to the whole rows of the selected cells and of the current one.
    void selectRows();
    void clear();
    bool allRowsSelected() const;
    // The rows of the whole list that are selected, in order, and the columns.
    void rowsAndColumns(QList<qint64>& rows, QList<int>& columns) const;

private:
    const ResultTableModel* m_model;
    QPointer<QTableView> m_view;
    bool m_allRows = false;
    bool m_selectingAll = false;
};
