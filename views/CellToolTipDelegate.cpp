#include "views/CellToolTipDelegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QApplication>
#include <QToolTip>

CellToolTipDelegate::CellToolTipDelegate(QObject* parent) : QStyledItemDelegate(parent)
{
}

bool CellToolTipDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                    const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    if (!showsLessThanItsToolTip(option, index)) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), index.data(Qt::ToolTipRole).toString(), view, option.rect);
    return true;
}

bool CellToolTipDelegate::showsLessThanItsToolTip(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString toolTip = index.data(Qt::ToolTipRole).toString();
    if (toolTip.isEmpty())
        return false;
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    if (cell.text != toolTip)
        return true;
    // The room the style leaves for the text: any icon taken off, and the margin that it
    // keeps on either side of the text within that (the focus frame's, plus one).
    const QWidget* widget = cell.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, widget);
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    return cell.fontMetrics.horizontalAdvance(cell.text) > textRect.width() - 2 * margin;
}

