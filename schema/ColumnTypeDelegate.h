#pragma once

#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>

// Edits a column's declared type with a combo box that offers the usual types (a STRICT
// table's allowed ones when it is STRICT) and takes any other text typed.
class ColumnTypeDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using TypeList = std::function<QStringList()>;
    explicit ColumnTypeDelegate(TypeList types, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    TypeList m_types;
};
