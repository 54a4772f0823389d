#include "browser/NaviListModel.h"

#include <QFont>
#include <QVariantMap>

NaviListModel::NaviListModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

int NaviListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

int NaviListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant NaviListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const NaviItem& item = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return item.name;
    case Qt::DecorationRole:
        return item.icon;
    case Qt::FontRole: {
        QFont font;
        font.setBold(index.row() == m_boldRow);
        return font;
    }
    case ItemRole:
        return itemMap(item);
    default:
        return {};
    }
}

Qt::ItemFlags NaviListModel::flags(const QModelIndex& index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

const QList<NaviItem>& NaviListModel::items() const
{
    return m_items;
}

void NaviListModel::append(const NaviItem& item)
{
    const int row = int(m_items.size());
    beginInsertRows({}, row, row);
    m_items.append(item);
    endInsertRows();
}

void NaviListModel::remove(int row)
{
    if (row < 0 || row >= m_items.size())
        return;
    beginRemoveRows({}, row, row);
    m_items.removeAt(row);
    if (m_boldRow == row)
        m_boldRow = -1;
    else if (m_boldRow > row)
        --m_boldRow;
    endRemoveRows();
}

void NaviListModel::setBoldRow(int row)
{
    if (row == m_boldRow)
        return;
    const int previous = m_boldRow;
    m_boldRow = row;
    for (int changed : {previous, row}) {
        if (changed >= 0 && changed < m_items.size())
            emit dataChanged(index(changed, 0), index(changed, 0), {Qt::FontRole});
    }
}

QVariant NaviListModel::itemMap(const NaviItem& item) const
{
    // Entries are set in the order icon, name, path; an absent bookmark ends the record.
    QVariantMap map{{kIconKey, item.icon}, {kNameKey, item.name}};
    if (!item.bookmark.isNull())
        map.insert(kFilePath, item.bookmark);
    return map;
}
