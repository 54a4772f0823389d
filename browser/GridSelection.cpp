#include "browser/GridSelection.h"

#include "browser/ResultTableModel.h"

#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>

namespace {

template <typename T>
void sortUnique(QList<T>& values)
{
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
}

}  // namespace

GridSelection::GridSelection(const ResultTableModel* model, QObject* parent) : QObject(parent), m_model(model) {}

GridSelection::~GridSelection() = default;

void GridSelection::setView(QTableView* view)
{
    m_view = view;
    if (!m_view || !m_view->selectionModel())
        return;
    // Any other change of the selection ends "every row".
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_selectingAll)
            m_allRows = false;
    });
}

QTableView* GridSelection::view() const
{
    return m_view;
}

void GridSelection::selectAll()
{
    if (!m_view)
        return;
    m_selectingAll = true;
    m_view->selectAll();
    m_selectingAll = false;
    m_allRows = m_model->rowCount() > 0;
}

void GridSelection::selectRows()
{
    if (!m_view || !m_view->selectionModel())
        return;
    QItemSelectionModel* const selection = m_view->selectionModel();
    QModelIndexList cells = selection->selectedIndexes();
    if (m_view->currentIndex().isValid())
        cells.append(m_view->currentIndex());
    QList<int> rows;
    for (const QModelIndex& index : std::as_const(cells))
        rows.append(index.row());
    sortUnique(rows);
    // One range a row: ranges that overlap would list their cells twice.
    QItemSelection whole;
    for (const int row : std::as_const(rows))
        whole.select(m_model->index(row, 0), m_model->index(row, m_model->columnCount() - 1));
    selection->select(whole, QItemSelectionModel::ClearAndSelect);
}

void GridSelection::clear()
{
    if (m_view)
        m_view->clearSelection();
    m_allRows = false;
}

bool GridSelection::allRowsSelected() const
{
    return m_allRows;
}

void GridSelection::rowsAndColumns(QList<qint64>& rows, QList<int>& columns) const
{
    rows.clear();
    columns.clear();
    if (!m_view || !m_view->selectionModel())
        return;
    for (const QModelIndex& index : m_view->selectionModel()->selectedIndexes()) {
        rows.append(m_model->wholeRow(index.row()));
        columns.append(index.column());
    }
    sortUnique(rows);
    sortUnique(columns);
}
