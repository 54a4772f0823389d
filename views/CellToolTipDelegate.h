#pragma once

#include <QStyledItemDelegate>

// Draws cells as QStyledItemDelegate does, and shows a cell's tooltip (its full text) only
// when the cell shows less than that: the text is elided to fit, or more follows its first
// line. A tooltip over every cell would only repeat what is on screen.
class CellToolTipDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit CellToolTipDelegate(QObject* parent = nullptr);

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // True when the cell's shown text is not all of its tooltip, or does not fit its width.
    bool showsLessThanItsToolTip(const QStyleOptionViewItem& option, const QModelIndex& index) const;
};
