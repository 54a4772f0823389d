#include "views/CellOverRowDelegate.h"

#include <QStyle>

#include <algorithm>

CellOverRowDelegate::CellOverRowDelegate(QObject* parent) : QAbstractItemDelegate(parent)
{
}

void CellOverRowDelegate::setCellDelegate(QAbstractItemDelegate* delegate)
{
    m_cellDelegate = delegate;
}

void CellOverRowDelegate::setContentSpan(int left, int right)
{
    m_spanLeft = left;
    m_spanRight = right;
}

void CellOverRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!m_cellDelegate)
        return;
    QStyleOptionViewItem cell = withinSpan(option);
    cell.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    if (cell.rect.isValid())
        m_cellDelegate->paint(painter, cell, index);
}

QSize CellOverRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return m_cellDelegate ? m_cellDelegate->sizeHint(option, index) : QSize();
}

bool CellOverRowDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                    const QModelIndex& index)
{
    return m_cellDelegate && m_cellDelegate->helpEvent(event, view, withinSpan(option), index);
}

QStyleOptionViewItem CellOverRowDelegate::withinSpan(const QStyleOptionViewItem& option) const
{
    QStyleOptionViewItem cell = option;
    cell.rect.setLeft(std::max(cell.rect.left(), m_spanLeft));
    cell.rect.setRight(std::min(cell.rect.right(), m_spanRight));
    return cell;
}
