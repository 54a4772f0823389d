#pragma once

#include "db/RowMap.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QStringList>

// The result table: one column per name, one row per RowMap. A cell shows the
// row's value under its column's name, percent-decoded when that is possible.
// Every lookup is constant time, so a table of a million rows costs no more
// to show than the handful of cells on screen.
class ResultTableModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit ResultTableModel(QObject* parent = nullptr);
    ~ResultTableModel() override;

    void setColumns(const QStringList& columns);
    void setRows(RowList rows);
    void setTable(QStringList columns, RowList rows);  // one reset for both
    void removeAllColumns();                            // the rows stay

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    bool holds(const QModelIndex& index) const;
    QString cellText(const QModelIndex& index) const;

    QStringList m_columns;
    RowList m_rows;
    QFont m_cellFont;
};
