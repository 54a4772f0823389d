#pragma once

#include "views/HoverTableRowView.h"

#include <QList>
#include <QTableView>

#include <optional>

// A table view whose rows light up under the pointer and draw their own background,
// rounded selection and separator (through HoverTableRowView), and which continues the
// separator lines into the empty space below the last row in place of Qt's grid, which
// it switches off. Rows are taken to be of uniform height: the vertical header's default
// section size. Works as a promoted widget in Designer forms in place of QTableView.
class HoverTableView : public QTableView
{
    Q_OBJECT
    Q_PROPERTY(HoverTableRowView::SelectionHighlightStyle selectionHighlightStyle READ
                   selectionHighlightStyle WRITE setSelectionHighlightStyle)

public:
    using SelectionHighlightStyle = HoverTableRowView::SelectionHighlightStyle;

    explicit HoverTableView(QWidget* parent = nullptr);

    SelectionHighlightStyle selectionHighlightStyle() const;
    void setSelectionHighlightStyle(SelectionHighlightStyle style);

    int hoveredRow() const;  // -1 when the pointer is over no row

    // The bottom of the last row in viewport coordinates; 0 without rows.
    qreal yPositionPastLastRow() const;
    // Where drawGridInClipRect draws its lines: one row height past the last row, then
    // one every row height while above the viewport's bottom; none for a row height <= 0.
    QList<qreal> gridLinePositions() const;
    void drawGridInClipRect(QPainter& painter, const QRectF& clipRect) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void initViewItemOption(QStyleOptionViewItem* option) const override;

private:
    std::optional<HoverTableRowView> rowViewAt(int row) const;
    QList<HoverTableRowView> rowViewsIn(const QRect& rect) const;
    QColor backgroundColorOfRow(int row) const;
    void setHoveredRow(int row);
    void updateHoveredRowAt(const QPoint& position);

    SelectionHighlightStyle m_selectionHighlightStyle = SelectionHighlightStyle::Regular;
    int m_hoveredRow = -1;
};
