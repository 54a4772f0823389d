#pragma once

#include "browser/NaviItem.h"

#include <QAbstractTableModel>
#include <QList>

// The navigation list's entries: one row per opened file, one column showing
// the icon and the name; the selected entry's name shows in bold.
class NaviListModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The whole entry as a map under kIconKey, kNameKey and kFilePath.
    static constexpr int ItemRole = Qt::UserRole;

    explicit NaviListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const QList<NaviItem>& items() const;
    void append(const NaviItem& item);
    void remove(int row);
    void setBoldRow(int row);  // -1: none

private:
    QVariant itemMap(const NaviItem& item) const;

    QList<NaviItem> m_items;
    int m_boldRow = -1;
};
