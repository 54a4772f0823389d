#include "views/RowWindowModel.h"

#include <algorithm>

RowWindowModel::RowWindowModel(QObject* parent) : QAbstractTableModel(parent) {}

RowWindowModel::~RowWindowModel() = default;

int RowWindowModel::windowCapacity() const
{
    return m_capacity;
}

void RowWindowModel::setWindowCapacity(int rows)
{
    rows = std::max(1, rows);
    if (rows == m_capacity)
        return;
    beginResetModel();
    m_capacity = rows;
    m_windowStart = std::min(m_windowStart, lastWindowStart());
    endResetModel();
}

qint64 RowWindowModel::totalRows() const
{
    return m_totalRows;
}

qint64 RowWindowModel::windowStart() const
{
    return m_windowStart;
}

qint64 RowWindowModel::wholeRow(int modelRow) const
{
    return m_windowStart + modelRow;
}

int RowWindowModel::modelRow(qint64 wholeRow) const
{
    const qint64 row = wholeRow - m_windowStart;
    return row >= 0 && row < windowRows() ? static_cast<int>(row) : -1;
}

void RowWindowModel::setWindowStart(qint64 start)
{
    start = std::clamp<qint64>(start, 0, lastWindowStart());
    if (start == m_windowStart)
        return;
    const qint64 delta = start - m_windowStart;
    m_windowStart = start;
    const int rows = windowRows();
    const int columns = columnCount();
    if (rows > 0 && columns > 0)
        emit dataChanged(index(0, 0), index(rows - 1, columns - 1));
    if (rows > 0)
        emit headerDataChanged(Qt::Vertical, 0, rows - 1);
    emit windowMoved(start, delta);
}

int RowWindowModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : windowRows();
}

QVariant RowWindowModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return wholeRow(section) + 1;
    return QAbstractTableModel::headerData(section, orientation, role);
}

void RowWindowModel::setTotalRows(qint64 total)
{
    total = std::max<qint64>(0, total);
    if (total == m_totalRows)
        return;
    if (total > m_totalRows)
        growTo(total);
    else
        shrinkTo(total);
    emit totalRowsChanged(total);
}

void RowWindowModel::resetRows(qint64 total)
{
    m_totalRows = std::max<qint64>(0, total);
    m_windowStart = 0;
}

int RowWindowModel::windowRows() const
{
    return static_cast<int>(std::clamp<qint64>(m_totalRows - m_windowStart, 0, m_capacity));
}

// The start of a full window at the end of the list, or 0 when the list fits in one.
qint64 RowWindowModel::lastWindowStart() const
{
    return std::max<qint64>(0, m_totalRows - m_capacity);
}

void RowWindowModel::growTo(qint64 total)
{
    const int rowsBefore = windowRows();
    const int rowsAfter = static_cast<int>(std::min<qint64>(total - m_windowStart, m_capacity));
    if (rowsAfter == rowsBefore) {
        m_totalRows = total;
        return;
    }
    beginInsertRows(QModelIndex(), rowsBefore, rowsAfter - 1);
    m_totalRows = total;
    endInsertRows();
}

void RowWindowModel::shrinkTo(qint64 total)
{
    const int rowsBefore = windowRows();
    const int rowsKept = static_cast<int>(std::clamp<qint64>(total - m_windowStart, 0, rowsBefore));
    if (rowsKept < rowsBefore) {
        beginRemoveRows(QModelIndex(), rowsKept, rowsBefore - 1);
        m_totalRows = total;
        endRemoveRows();
    } else {
        m_totalRows = total;
    }

    // A window that no longer fills up takes in the rows above it, which would otherwise
    // lie beyond where setWindowStart could ever move it back to.
    const qint64 start = std::min(m_windowStart, lastWindowStart());
    const int rowsAfter = static_cast<int>(std::min<qint64>(total - start, m_capacity));
    if (rowsAfter == rowsKept) {
        m_windowStart = start;  // moves only an empty window, which nothing shows
        return;
    }
    beginInsertRows(QModelIndex(), 0, rowsAfter - rowsKept - 1);
    m_windowStart = start;
    endInsertRows();
}
