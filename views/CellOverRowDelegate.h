#pragma once

#include <QAbstractItemDelegate>
#include <QPointer>

// Paints a cell through the delegate that its view has for it, as a cell neither selected
// nor focused. A HoverTableView's row draws the selection and the keyboard focus itself,
// under its cells: the cell's own would draw them a second time, over and through its text.
// Without them a cell also keeps its own text colour in a selected row (a dim NULL stays dim).
// A cell at either end of the row keeps its content within the content span, clear of the
// rounded ends of the row's selection; its tooltip is decided on the same room.
class CellOverRowDelegate final : public QAbstractItemDelegate
{
    Q_OBJECT

public:
    explicit CellOverRowDelegate(QObject* parent = nullptr);

    // The delegate that paints the next cells.
    void setCellDelegate(QAbstractItemDelegate* delegate);
    // Where cells may draw, from left to right in the viewport.
    void setContentSpan(int left, int right);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    QStyleOptionViewItem withinSpan(const QStyleOptionViewItem& option) const;

    QPointer<QAbstractItemDelegate> m_cellDelegate;
    int m_spanLeft = 0;
    int m_spanRight = 0;
};
