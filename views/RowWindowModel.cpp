#include "views/RowWindowModel.h"

#include <algorithm>

RowWindowModel::RowWindowModel(QObject* parent) : QAbstractTableModel(parent)
{
}

RowWindowModel::~RowWindowModel() = default;

int RowWindowModel::windowCapacity() const
{
    return m_capacity;
}

void RowWindowModel::setWindowCapacity(int rows)
{
    beginResetModel();
    m_capacity = std::max(1, rows);
    m_windowStart = 0;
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
    return row >= 0 && row < windowRows() ? int(row) : -1;
}

void RowWindowModel::setWindowStart(qint64 start)
{
    const qint64 clamped = std::clamp<qint64>(start, 0, std::max<qint64>(0, m_totalRows - m_capacity));
    if (clamped == m_windowStart)
        return;
    const qint64 delta = clamped - m_windowStart;
    m_windowStart = clamped;
    const int rows = windowRows();
    if (rows > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rows - 1, columnCount() - 1));
    if (rows > 0)
        emit headerDataChanged(Qt::Vertical, 0, rows - 1);
    emit windowMoved(m_windowStart, delta);
}

int RowWindowModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : windowRows();
}

void RowWindowModel::setTotalRows(qint64 total)
{
    total = std::max<qint64>(0, total);
    if (total == m_totalRows)
        return;
    const int before = windowRows();
    if (total > m_totalRows) {
        const int after = int(std::min<qint64>(total - m_windowStart, m_capacity));
        if (after > before)
            beginInsertRows({}, before, after - 1);
        m_totalRows = total;
        if (after > before)
            endInsertRows();
    } else {
        if (total <= m_windowStart && m_windowStart > 0) {
            // The list now ends before the window: it starts over at the top.
            beginResetModel();
            m_totalRows = total;
            m_windowStart = std::max<qint64>(0, total - m_capacity);
            endResetModel();
        } else {
            const int after = int(std::min<qint64>(total - m_windowStart, m_capacity));
            if (after < before)
                beginRemoveRows({}, after, before - 1);
            m_totalRows = total;
            if (after < before)
                endRemoveRows();
        }
    }
    emit totalRowsChanged(m_totalRows);
}

void RowWindowModel::resetRows(qint64 total)
{
    m_totalRows = std::max<qint64>(0, total);
    m_windowStart = 0;
}

int RowWindowModel::windowRows() const
{
    return int(std::clamp<qint64>(m_totalRows - m_windowStart, 0, m_capacity));
}
