#include "schema/ColumnTypeDelegate.h"

#include <QComboBox>

ColumnTypeDelegate::ColumnTypeDelegate(TypeList types, QObject* parent) : QStyledItemDelegate(parent), m_types(std::move(types)) {}

QWidget* ColumnTypeDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* box = new QComboBox(parent);
    box->setEditable(true);
    box->addItems(m_types());
    return box;
}

void ColumnTypeDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* box = static_cast<QComboBox*>(editor);
    box->setCurrentText(index.data(Qt::EditRole).toString());
}

void ColumnTypeDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    model->setData(index, static_cast<QComboBox*>(editor)->currentText().trimmed(), Qt::EditRole);
}
