#pragma once

#include "views/HoverTableRowView.h"

#include <QList>
#include <QTableView>

#include <optional>

class CellOverRowDelegate;

// A table view whose rows light up under the pointer and draw their own background,
// rounded selection and separator (through HoverTableRowView), and which continues the
// separator lines into the empty space below the last row in place of Qt's grid, which
// it switches off. Rows are taken to be of uniform height: the vertical header's default
// section size. Works as a promoted widget in Designer forms in place of QTableView.
//
// The selection is drawn once, by the rows; the cells paint over it as unselected cells
// without the style's focus frame, those at either end clear of its rounded ends. While
// the view has keyboard focus the current cell is outlined in the palette's highlight
// colour within the row's band (for a one-column table, the band's own outline). A view
// that gains focus without a current cell gets none: a first key press goes to the first
// row, and nothing looks selected before it. A model without columns shows as an empty
// table: no rows drawn and nothing to scroll.
//
// Tab and Shift+Tab leave the view for the next or previous widget; Ctrl+Tab and
// Ctrl+Shift+Tab (and the arrows) move between cells. Shift+F10 and the Menu key open the
// context menu at the current cell. With a FilterHeader, Ctrl+F puts the cursor in the
// current column's filter.
class HoverTableView : public QTableView
{
    Q_OBJECT
    Q_PROPERTY(HoverTableRowView::SelectionHighlightStyle selectionHighlightStyle READ
                   selectionHighlightStyle WRITE setSelectionHighlightStyle)
    Q_PROPERTY(QColor baseTint READ baseTint WRITE setBaseTint)

public:
    using SelectionHighlightStyle = HoverTableRowView::SelectionHighlightStyle;

    explicit HoverTableView(QWidget* parent = nullptr);

    SelectionHighlightStyle selectionHighlightStyle() const;
    void setSelectionHighlightStyle(SelectionHighlightStyle style);

    int hoveredRow() const;  // -1 when the pointer is over no row

    // The colour of the rows' background on a light palette, in place of the palette's
    // base; on a dark palette it is carried over (PaletteTones::adapted), and it follows
    // palette changes. An invalid colour (the default) leaves the palette's base.
    QColor baseTint() const;
    void setBaseTint(const QColor& tint);

    // The bottom of the last row in viewport coordinates; 0 without rows.
    qreal yPositionPastLastRow() const;
    // Where drawGridInClipRect draws its lines: one row height past the last row, then
    // one every row height while above the viewport's bottom; none for a row height <= 0.
    QList<qreal> gridLinePositions() const;
    void drawGridInClipRect(QPainter& painter, const QRectF& clipRect) const;

    QAbstractItemDelegate* itemDelegateForIndex(const QModelIndex& index) const override;

protected:
    // True while a focus-in event is handled (see moveCursor).
    bool isTakingFocus() const;
    // A model without columns shows nothing, whatever its rows.
    bool hasColumns() const;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void initViewItemOption(QStyleOptionViewItem* option) const override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Qt asks for the first cell to make it current when the view gains focus without a
    // current cell; while focus is taken there is none to move to.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    // Without columns nothing scrolls, however many rows the model has.
    void updateGeometries() override;

private:
    void moveToAdjacentCell(bool forward);
    void openContextMenuAtCurrentCell();
    bool focusCurrentColumnFilter();

    // Whether the current cell shows the keyboard focus: the view has focus.
    bool showsFocus() const;
    QPalette inheritedPalette() const;
    void applyBaseTint();
    void paintRows(const QList<HoverTableRowView>& rows, const QRect& dirty);
    void keepCellsWithinSelectionInterior() const;

    std::optional<HoverTableRowView> rowViewAt(int row) const;
    // Whether the row draws the selection as its band: any selected cell does when rows are
    // selected whole, every cell has to be when cells are selected one by one.
    bool showsRowSelected(int row) const;
    void paintSelectedCellsOfRow(QPainter& painter, const HoverTableRowView& rowView) const;
    QList<HoverTableRowView> rowViewsIn(const QRect& rect) const;
    QColor backgroundColorOfRow(int row) const;
    void setHoveredRow(int row);
    void updateHoveredRowAt(const QPoint& position);

    SelectionHighlightStyle m_selectionHighlightStyle = SelectionHighlightStyle::Regular;
    int m_hoveredRow = -1;
    QColor m_baseTint;
    bool m_takingFocus = false;
    // While cells are painted or asked for their tooltip: they go through m_cellOverRow.
    bool m_presentingCells = false;
    CellOverRowDelegate* m_cellOverRow = nullptr;
};
