#pragma once

#include "browser/NaviItem.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>

// The navigation list's entries: one row per opened file, one column showing
// the icon and the name; the selected entry's name shows in bold. An entry whose file is
// missing, unreadable or not a database shows an icon that says so, one opened read-only a
// lock, and each entry's tooltip is its file's full path (and, read-only, why).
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
    bool containsName(const QString& name) const;
    // The row of the entry whose bookmark names this path; -1 when none does.
    int rowOfPath(const QString& path) const;
    // The path an entry's bookmark names (empty without one); a network database's address.
    QString pathOf(int row) const;
    // The entry is a database reached over the network (a dqlite cluster's), not a file.
    bool isRemote(int row) const;
    DatabaseFile::State stateOf(int row) const;
    // What is wrong with a file in this state, for the user; empty for a good one.
    static QString problemText(DatabaseFile::State state);
    // Looks at the entry's file again; its icon and tooltip follow.
    void recheck(int row);
    // Whether the user asked for the entry's file to be opened read-only.
    void setReadOnly(int row, bool readOnly);
    // Why the entry's file is open read-only (None: it is not); a lock badge and the tooltip say so.
    void setOpenedReadOnly(int row, ReadOnlyOpen::Reason reason);
    bool isReadOnly(int row) const;

private:
    QVariant itemMap(const NaviItem& item) const;
    QIcon iconOf(int row) const;
    QString toolTipOf(int row) const;
    static QString remoteToolTip(const QString& address);

    QList<NaviItem> m_items;
    QHash<QString, int> m_nameCounts;  // how many entries have each name
    mutable QHash<QString, QIcon> m_badgedIcons;  // by the entry's icon and its file's state
    int m_boldRow = -1;
};
