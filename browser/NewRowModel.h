#pragma once

#include "db/TableInfo.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QStringList>
#include <QVariantList>

// The row being added to a table: one line with the table's columns, in which the user types
// the values before the row is inserted. An empty cell shows what the table puts there when it
// is left out (its default, the next rowid, NULL), a NOT NULL column without a default is
// marked as required, and a generated column takes no value. Empty until it is opened.
class NewRowModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    // Asked of data(): true for a column that needs a value and has none yet.
    static constexpr int MissingRole = Qt::UserRole + 1;

    explicit NewRowModel(QObject* parent = nullptr);
    ~NewRowModel() override;

    // Shows one empty row of these columns for the table.
    void open(const QString& table, const QList<TableInfo::ColumnDefinition>& columns);
    // Shows no row.
    void close();
    // While locked (the row is on its way to the table) no cell can be edited.
    void setLocked(bool locked);
    bool isOpen() const;
    QString table() const;
    QStringList columnNames() const;

    // Something was typed into the row.
    bool isTouched() const;
    // The columns that need a value and have none, in order.
    QStringList missingColumns() const;
    // The first column to type into: one that still needs a value, else the first that takes one.
    int firstColumnToFill() const;
    // The columns typed into and their values as stored (TypedValue): the others are left out
    // of the INSERT, so that the table's defaults apply.
    QStringList givenColumns() const;
    QVariantList givenValues() const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // False for a generated column.
    bool takesValue(int column) const;

private:
    bool isEditable(int column) const;
    bool isMissing(int column) const;
    QString hintOf(int column) const;

    QString m_table;
    QList<TableInfo::ColumnDefinition> m_columns;
    QStringList m_texts;  // what was typed into each column; empty: left out
    bool m_open = false;
    bool m_locked = false;
    QFont m_hintFont;
};
