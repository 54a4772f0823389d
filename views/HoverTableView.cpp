#include "views/HoverTableView.h"

#include "views/CellOverRowDelegate.h"
#include "views/FilterHeader.h"
#include "views/PaletteTones.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QHeaderView>
#include <QHoverEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QtMath>

namespace {

// Cells paint over their row, which has already drawn the (alternating) background and
// the selection: the style's panel behind a cell or a selected row stays clear. A cell in
// a selected row keeps the text colour of the row's interior.
void makeCellsDrawOverRow(QPalette& palette, HoverTableRowView::BackgroundStyle interior)
{
    palette.setBrush(QPalette::AlternateBase, Qt::transparent);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setBrush(group, QPalette::Highlight, Qt::transparent);
        if (interior == HoverTableRowView::BackgroundStyle::Light)
            palette.setBrush(group, QPalette::HighlightedText, palette.brush(group, QPalette::Text));
    }
}

}  // namespace

HoverTableView::HoverTableView(QWidget* parent)
    : QTableView(parent), m_cellOverRow(new CellOverRowDelegate(this))
{
    setShowGrid(false);
    // Hover events tell which row the pointer is over and when it leaves the viewport.
    viewport()->setAttribute(Qt::WA_Hover);
    // Tab leaves the view, as it leaves any other widget; Ctrl+Tab moves between cells.
    setTabKeyNavigation(false);
}

HoverTableView::SelectionHighlightStyle HoverTableView::selectionHighlightStyle() const
{
    return m_selectionHighlightStyle;
}

void HoverTableView::setSelectionHighlightStyle(SelectionHighlightStyle style)
{
    if (style == m_selectionHighlightStyle)
        return;
    m_selectionHighlightStyle = style;
    viewport()->update();
}

int HoverTableView::hoveredRow() const
{
    return m_hoveredRow;
}

QColor HoverTableView::baseTint() const
{
    return m_baseTint;
}

void HoverTableView::setBaseTint(const QColor& tint)
{
    m_baseTint = tint;
    applyBaseTint();
}

bool HoverTableView::showsFocus() const
{
    return hasFocus() || viewport()->hasFocus();
}

QAbstractItemDelegate* HoverTableView::itemDelegateForIndex(const QModelIndex& index) const
{
    QAbstractItemDelegate* const delegate = QTableView::itemDelegateForIndex(index);
    if (!m_presentingCells || !delegate)
        return delegate;
    m_cellOverRow->setCellDelegate(delegate);
    return m_cellOverRow;
}

bool HoverTableView::isTakingFocus() const
{
    return m_takingFocus;
}

qreal HoverTableView::yPositionPastLastRow() const
{
    const QHeaderView* rows = verticalHeader();
    return rows->count() > 0 && hasColumns() ? rows->length() - rows->offset() : 0.0;
}

QList<qreal> HoverTableView::gridLinePositions() const
{
    QList<qreal> positions;
    const qreal rowHeight = verticalHeader()->defaultSectionSize();
    if (rowHeight <= 0)
        return positions;
    const qreal bottom = viewport()->height();
    for (qreal y = yPositionPastLastRow() + rowHeight; y < bottom; y += rowHeight)
        positions.append(y);
    return positions;
}

void HoverTableView::drawGridInClipRect(QPainter& painter, const QRectF& clipRect) const
{
    const QRect bounds = viewport()->rect();
    const QPalette palette = viewport()->palette();
    for (const qreal y : gridLinePositions()) {
        const QRectF line(bounds.x(), y, bounds.width(), HoverTableRowView::separatorThickness);
        if (line.intersects(clipRect))
            DrawSeparatorInRect(painter, line, palette);
    }
}

void HoverTableView::paintEvent(QPaintEvent* event)
{
    const QRect dirty = event->rect();
    const QList<HoverTableRowView> rows = rowViewsIn(dirty);
    paintRows(rows, dirty);
    {
        const QScopedValueRollback presentingCells(m_presentingCells, true);
        keepCellsWithinSelectionInterior();
        QTableView::paintEvent(event);
    }
    QPainter painter(viewport());
    for (const HoverTableRowView& row : rows)
        row.drawSeparatorInRect(painter, dirty);
    drawGridInClipRect(painter, dirty);
}

// Under the cells, so that their text is drawn over the selection and the focus outline.
void HoverTableView::paintRows(const QList<HoverTableRowView>& rows, const QRect& dirty)
{
    QPainter painter(viewport());
    for (const HoverTableRowView& row : rows) {
        row.drawBackgroundInRect(painter, dirty);
        if (row.isSelected())
            row.drawSelectionInRect(painter, dirty);
        else
            paintSelectedCellsOfRow(painter, row);
    }
    const QModelIndex current = currentIndex();
    if (!showsFocus() || !current.isValid())
        return;
    if (const std::optional<HoverTableRowView> currentRow = rowViewAt(current.row()))
        currentRow->drawFocusAroundCell(painter, visualRect(current));
}

void HoverTableView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    // Qt has no notion of a live resize: every resize counts as one. These are the parts
    // a resize makes stale (Qt's item views currently repaint the whole viewport anyway).
    const QRect bounds = viewport()->rect();
    for (const HoverTableRowView& row : rowViewsIn(bounds))
        row.repaintAfterResize();
    const qreal pastLastRow = yPositionPastLastRow();
    if (bounds.height() > pastLastRow)
        viewport()->update(QRectF(bounds.x(), pastLastRow, bounds.width(), bounds.height() - pastLastRow)
                               .toAlignedRect());
}

void HoverTableView::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // The rows' bands span the viewport, not the content: moving them sideways is wrong.
    if (dx != 0)
        viewport()->update();
    if (dy != 0 && viewport()->underMouse())
        updateHoveredRowAt(viewport()->mapFromGlobal(QCursor::pos()));
}

bool HoverTableView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::HoverEnter:
        updateHoveredRowAt(static_cast<QHoverEvent*>(event)->position().toPoint());
        // Handled here, so that the viewport does not repaint itself whole as widgets do
        // when the pointer enters or leaves them: only the rows concerned repaint.
        QTableView::viewportEvent(event);
        return true;
    case QEvent::HoverLeave:
        setHoveredRow(-1);
        QTableView::viewportEvent(event);
        return true;
    case QEvent::HoverMove:
        updateHoveredRowAt(static_cast<QHoverEvent*>(event)->position().toPoint());
        break;
    case QEvent::ToolTip:
    case QEvent::QueryWhatsThis:
    case QEvent::WhatsThis: {
        // Whether a cell shows all of its text depends on the room it has when painted.
        const QScopedValueRollback presentingCells(m_presentingCells, true);
        keepCellsWithinSelectionInterior();
        return QTableView::viewportEvent(event);
    }
    default:
        break;
    }
    return QTableView::viewportEvent(event);
}

void HoverTableView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTableView::selectionChanged(selected, deselected);
    // The base repaints the selected cells only; the rounded selection spans the viewport.
    viewport()->update();
}

void HoverTableView::initViewItemOption(QStyleOptionViewItem* option) const
{
    QTableView::initViewItemOption(option);
    makeCellsDrawOverRow(option->palette, HoverTableRowView::interiorBackgroundStyle());
}

void HoverTableView::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyBaseTint();
}

void HoverTableView::focusInEvent(QFocusEvent* event)
{
    const QScopedValueRollback takingFocus(m_takingFocus, true);
    QTableView::focusInEvent(event);
}

void HoverTableView::focusOutEvent(QFocusEvent* event)
{
    QTableView::focusOutEvent(event);
    viewport()->update();  // the focus outline goes
}

void HoverTableView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool tab = key == Qt::Key_Tab || key == Qt::Key_Backtab;
    if (tab && (modifiers & Qt::ControlModifier)) {
        moveToAdjacentCell(key == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier));
        return;
    }
    if ((key == Qt::Key_Menu && modifiers == Qt::NoModifier) || (key == Qt::Key_F10 && modifiers == Qt::ShiftModifier)) {
        openContextMenuAtCurrentCell();
        return;
    }
    if (event->matches(QKeySequence::Find) && focusCurrentColumnFilter())
        return;
    QTableView::keyPressEvent(event);
}

// What Tab does in a view that keeps it: the next cell, on to the next row after the last
// column, and the cell selected as it would be with Tab.
void HoverTableView::moveToAdjacentCell(bool forward)
{
    QKeyEvent plainTab(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                       forward ? Qt::NoModifier : Qt::ShiftModifier);
    setTabKeyNavigation(true);
    QTableView::keyPressEvent(&plainTab);
    setTabKeyNavigation(false);
}

// The menu the right button opens, below the current cell's top-left corner (at the
// viewport's corner when no current cell is in view), as a menu opened from the keyboard.
void HoverTableView::openContextMenuAtCurrentCell()
{
    const QRect cell = visualRect(currentIndex()).intersected(viewport()->rect());
    const QPoint inViewport = cell.isValid() ? cell.topLeft() + QPoint(cell.width() / 4, cell.height() / 2) : QPoint(0, 0);
    const QPoint position = viewport()->mapTo(this, inViewport);
    QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, position, mapToGlobal(position), Qt::NoModifier);
    QCoreApplication::sendEvent(this, &menuEvent);
}

// The current column's filter, or the first visible column's without a current cell.
bool HoverTableView::focusCurrentColumnFilter()
{
    auto* filters = qobject_cast<FilterHeader*>(horizontalHeader());
    if (!filters)
        return false;
    const int column = currentIndex().isValid() ? currentIndex().column() : columnAt(0);
    return filters->focusFilter(column);
}

QModelIndex HoverTableView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    if (m_takingFocus)
        return {};
    return QTableView::moveCursor(cursorAction, modifiers);
}

void HoverTableView::updateGeometries()
{
    QTableView::updateGeometries();
    if (!hasColumns())
        verticalScrollBar()->setRange(0, 0);
}

void HoverTableView::keepCellsWithinSelectionInterior() const
{
    const HoverTableRowView row(QRectF(0, 0, viewport()->width(), verticalHeader()->defaultSectionSize()));
    const QRectF interior = row.selectionInterior();
    m_cellOverRow->setContentSpan(qCeil(interior.left()), qFloor(interior.right()) - 1);
}

bool HoverTableView::hasColumns() const
{
    return horizontalHeader()->count() > 0;
}

QPalette HoverTableView::inheritedPalette() const
{
    return parentWidget() ? parentWidget()->palette() : QApplication::palette(this);
}

// Sets the base only when it differs, so that the palette change it causes ends here.
void HoverTableView::applyBaseTint()
{
    if (!m_baseTint.isValid())
        return;
    const QColor base = PaletteTones::adapted(m_baseTint, inheritedPalette());
    if (palette().color(QPalette::Base) == base)
        return;
    QPalette tinted = palette();
    tinted.setColor(QPalette::Base, base);
    setPalette(tinted);
}

std::optional<HoverTableRowView> HoverTableView::rowViewAt(int row) const
{
    if (row < 0 || row >= verticalHeader()->count() || isRowHidden(row) || !hasColumns())
        return std::nullopt;
    HoverTableRowView rowView(QRectF(0, rowViewportPosition(row), viewport()->width(), rowHeight(row)));
    rowView.setPalette(viewport()->palette());
    rowView.setBackgroundColor(backgroundColorOfRow(row));
    rowView.setSelected(showsRowSelected(row));
    rowView.setSelectionHighlightStyle(m_selectionHighlightStyle);
    rowView.setMouseInside(row == m_hoveredRow);
    // Attached last, so that restoring the row's state above repaints nothing.
    QWidget* const viewport = this->viewport();
    rowView.setRepaintRequest([viewport](const QRectF& rect) { viewport->update(rect.toAlignedRect()); });
    return rowView;
}

bool HoverTableView::showsRowSelected(int row) const
{
    const QItemSelectionModel* const selection = selectionModel();
    if (!selection)
        return false;
    if (selectionBehavior() == SelectRows)
        return selection->rowIntersectsSelection(row, rootIndex());
    return selection->isRowSelected(row, rootIndex());
}

void HoverTableView::paintSelectedCellsOfRow(QPainter& painter, const HoverTableRowView& rowView) const
{
    const QItemSelectionModel* const selection = selectionModel();
    const int row = rowAt(qRound(rowView.bounds().center().y()));
    if (!selection || row < 0 || !selection->rowIntersectsSelection(row, rootIndex()))
        return;
    for (int column = 0; column < horizontalHeader()->count(); ++column) {
        const QModelIndex cell = model()->index(row, column, rootIndex());
        if (!isColumnHidden(column) && selection->isSelected(cell))
            rowView.drawSelectionAroundCell(painter, visualRect(cell));
    }
}

QList<HoverTableRowView> HoverTableView::rowViewsIn(const QRect& rect) const
{
    const QHeaderView* rows = verticalHeader();
    const int first = rows->visualIndexAt(rect.top());
    if (first < 0)
        return {};
    const int lastInRect = rows->visualIndexAt(rect.bottom());
    const int last = lastInRect < 0 ? rows->count() - 1 : lastInRect;
    QList<HoverTableRowView> rowViews;
    for (int visual = first; visual <= last; ++visual) {
        if (const std::optional<HoverTableRowView> rowView = rowViewAt(rows->logicalIndex(visual)))
            rowViews.append(*rowView);
    }
    return rowViews;
}

QColor HoverTableView::backgroundColorOfRow(int row) const
{
    const bool alternate = alternatingRowColors() && verticalHeader()->visualIndex(row) % 2 == 1;
    return viewport()->palette().color(alternate ? QPalette::AlternateBase : viewport()->backgroundRole());
}

void HoverTableView::setHoveredRow(int row)
{
    if (row == m_hoveredRow)
        return;
    // Each row is taken in its state before the change, then told of the change.
    std::optional<HoverTableRowView> exited = rowViewAt(m_hoveredRow);
    std::optional<HoverTableRowView> entered = rowViewAt(row);
    m_hoveredRow = row;
    if (exited)
        exited->setMouseInside(false);
    if (entered)
        entered->setMouseInside(true);
}

void HoverTableView::updateHoveredRowAt(const QPoint& position)
{
    setHoveredRow(rowAt(position.y()));
}
