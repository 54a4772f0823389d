#include "views/LongTableView.h"

#include "views/RowWindowModel.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <algorithm>
#include <limits>

LongTableView::LongTableView(QWidget* parent)
    : HoverTableView(parent), m_wholeListBar(new QScrollBar(Qt::Vertical, this)), m_cornerSpacer(new QWidget(this))
{
    m_wholeListBar->setObjectName(QStringLiteral("wholeTableScrollBar"));
    m_wholeListBar->hide();
    // Keeps the horizontal bar out of the corner below the whole-list bar, as Qt does for its own.
    addScrollBarWidget(m_cornerSpacer, isRightToLeft() ? Qt::AlignLeft : Qt::AlignRight);
    m_cornerSpacer->hide();
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &LongTableView::followNativeScrolling);
    connect(m_wholeListBar, &QScrollBar::valueChanged, this, &LongTableView::scrollToWholeListBarValue);
}

void LongTableView::setModel(QAbstractItemModel* model)
{
    for (const QMetaObject::Connection& connection : std::as_const(m_windowModelConnections))
        disconnect(connection);
    m_windowModelConnections.clear();
    HoverTableView::setModel(model);
    m_windowModel = qobject_cast<RowWindowModel*>(model);
    useWholeListScrolling(m_windowModel != nullptr);
    if (m_windowModel)
        connectWindowModel();
    updateGeometries();
}

qint64 LongTableView::topWholeRow() const
{
    if (!m_windowModel)
        return rowAt(0);
    return m_windowModel->rowCount() > 0 ? m_windowModel->wholeRow(verticalScrollBar()->value()) : -1;
}

void LongTableView::scrollToWholeRow(qint64 row)
{
    if (!m_windowModel) {
        if (model())
            scrollTo(model()->index(static_cast<int>(row), 0, rootIndex()), PositionAtTop);
        return;
    }
    // The hidden scroll bar must span the window's current rows before it is set.
    executeDelayedItemsLayout();
    row = std::clamp<qint64>(row, 0, lastTopWholeRow());
    const qint64 start = m_windowModel->windowStart();
    if (row < start || row + rowsThatFit() > start + m_windowModel->rowCount())
        m_windowModel->setWindowStart(row - centredTopInWindow());
    verticalScrollBar()->setValue(static_cast<int>(row - m_windowModel->windowStart()));
}

void LongTableView::setFooter(QWidget* footer)
{
    if (m_footer)
        m_footer->removeEventFilter(this);
    m_footer = footer;
    if (footer) {
        footer->setParent(this);
        footer->installEventFilter(this);
    }
    updateGeometries();
}

QWidget* LongTableView::footer() const
{
    return m_footer;
}

bool LongTableView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_footer && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        updateGeometries();
    return HoverTableView::eventFilter(watched, event);
}

void LongTableView::updateGeometries()
{
    HoverTableView::updateGeometries();
    if (m_windowModel) {
        updateWholeListBar();
        reserveRoomForWholeListBar();
        layOutWholeListBar();
    }
    layOutFooter();
}

QModelIndex LongTableView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    if (m_windowModel && !isTakingFocus()) {
        if ((modifiers & Qt::ControlModifier) && (cursorAction == MoveHome || cursorAction == MoveEnd))
            return moveToEndOfList(cursorAction == MoveHome ? Qt::TopEdge : Qt::BottomEdge);
        // Without a current index the base goes to the first row, as in any table.
        if (!currentIndex().isValid())
            m_windowModel->setWindowStart(0);
        else
            recentreWindowOnCurrentIfNearEdge();
    }
    return HoverTableView::moveCursor(cursorAction, modifiers);
}

// The first cell of the list or its last one, as QTableView goes to with Ctrl+Home and
// Ctrl+End. The current index may leave the window on the way, so the base cannot be asked.
QModelIndex LongTableView::moveToEndOfList(Qt::Edge edge)
{
    const bool top = edge == Qt::TopEdge;
    m_windowModel->setWindowStart(top ? 0 : m_windowModel->totalRows());
    const QHeaderView* const columns = horizontalHeader();
    const int step = top ? 1 : -1;
    int visualColumn = top ? 0 : columns->count() - 1;
    while (visualColumn >= 0 && visualColumn < columns->count() && isColumnHidden(columns->logicalIndex(visualColumn)))
        visualColumn += step;
    const int row = top ? 0 : m_windowModel->rowCount(rootIndex()) - 1;
    return m_windowModel->index(row, columns->logicalIndex(visualColumn), rootIndex());
}

void LongTableView::connectWindowModel()
{
    m_windowModelConnections = {
        connect(m_windowModel, &RowWindowModel::windowMoved, this, &LongTableView::followWindowMove),
        connect(m_windowModel, &RowWindowModel::totalRowsChanged, this, &LongTableView::updateGeometries),
        connect(m_windowModel, &QAbstractItemModel::modelReset, this, &LongTableView::updateGeometries),
        // The base then shows an empty model without going through setModel.
        connect(m_windowModel, &QObject::destroyed, this, [this] { useWholeListScrolling(false); }),
    };
}

// Swaps the native vertical scrolling for scrolling over the whole list, or back.
void LongTableView::useWholeListScrolling(bool use)
{
    if (use && !m_nativeScrollingSaved) {
        m_savedVerticalPolicy = verticalScrollBarPolicy();
        m_savedVerticalScrollMode = verticalScrollMode();
        m_nativeScrollingSaved = true;
        setVerticalScrollMode(ScrollPerItem);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else if (!use && m_nativeScrollingSaved) {
        m_nativeScrollingSaved = false;
        setVerticalScrollMode(m_savedVerticalScrollMode);
        setVerticalScrollBarPolicy(m_savedVerticalPolicy);
    }
    if (!use) {
        m_wholeListBar->hide();
        m_cornerSpacer->hide();
    }
}

int LongTableView::rowsThatFit() const
{
    const int rowHeight = verticalHeader()->defaultSectionSize();
    return rowHeight > 0 ? std::max(1, viewport()->height() / rowHeight) : 1;
}

qint64 LongTableView::lastTopWholeRow() const
{
    return std::max<qint64>(0, m_windowModel->totalRows() - rowsThatFit());
}

// Where the top of the viewport goes in a window moved around it: the screenful in the middle.
qint64 LongTableView::centredTopInWindow() const
{
    return std::max<qint64>(0, (m_windowModel->windowCapacity() - rowsThatFit()) / 2);
}

// Scaled only past what an int can count, so that a unit is one row for any realistic list.
void LongTableView::updateWholeListBar()
{
    const qint64 lastTop = lastTopWholeRow();
    m_rowsPerBarUnit = lastTop / std::numeric_limits<int>::max() + 1;
    {
        const QScopedValueRollback adjusting(m_adjusting, true);
        m_wholeListBar->setRange(0, static_cast<int>(lastTop / m_rowsPerBarUnit));
        m_wholeListBar->setPageStep(static_cast<int>(std::max<qint64>(1, rowsThatFit() / m_rowsPerBarUnit)));
    }
    syncWholeListBarValue();
    const bool scrolls = lastTop > 0 && hasColumns();
    m_wholeListBar->setVisible(scrolls);
    m_cornerSpacer->setFixedWidth(m_wholeListBar->sizeHint().width());
    m_cornerSpacer->setVisible(scrolls);
}

void LongTableView::syncWholeListBarValue()
{
    const QScopedValueRollback adjusting(m_adjusting, true);
    m_wholeListBar->setValue(static_cast<int>(std::max<qint64>(0, topWholeRow()) / m_rowsPerBarUnit));
}

// QTableView sets the margins for its headers on every layout, leaving the far side at 0.
void LongTableView::reserveRoomForWholeListBar()
{
    const int room = m_wholeListBar->isHidden() ? 0 : m_wholeListBar->sizeHint().width();
    QMargins margins = viewportMargins();
    const int& farSide = isRightToLeft() ? margins.left() : margins.right();
    if (farSide == room)
        return;
    if (isRightToLeft())
        margins.setLeft(room);
    else
        margins.setRight(room);
    setViewportMargins(margins);
}

// Beside the viewport and the horizontal header, above the horizontal scroll bar: where
// QAbstractScrollArea puts the native bar, inside the frame.
void LongTableView::layOutWholeListBar()
{
    const QRect viewportArea = viewport()->geometry();
    const QMargins margins = viewportMargins();
    const int width = m_wholeListBar->sizeHint().width();
    const int left = isRightToLeft() ? viewportArea.left() - width : viewportArea.right() + 1;
    const int top = viewportArea.top() - margins.top();
    const int bottom = viewportArea.bottom() + margins.bottom();
    m_wholeListBar->setGeometry(left, top, width, bottom - top + 1);
}

// QTableView leaves the margin under the rows at 0 on every layout: the footer takes it back.
void LongTableView::layOutFooter()
{
    if (!m_footer)
        return;
    const int height = m_footer->isHidden() ? 0 : m_footer->sizeHint().height();
    QMargins margins = viewportMargins();
    if (margins.bottom() != height) {
        margins.setBottom(height);
        setViewportMargins(margins);
    }
    if (height == 0)
        return;
    const QRect viewportArea = viewport()->geometry();
    const int left = isRightToLeft() ? viewportArea.left() : viewportArea.left() - margins.left();
    const int right = isRightToLeft() ? viewportArea.right() + margins.right() : viewportArea.right();
    m_footer->setGeometry(left, viewportArea.bottom() + 1, right - left + 1, height);
}

void LongTableView::followNativeScrolling()
{
    if (!m_windowModel || m_adjusting)
        return;
    syncWholeListBarValue();
    // Moving the window shifts the current index and the selection, which Qt may be busy
    // setting (a key press scrolls to its new current index from within): the window moves
    // once that is done. The margin leaves room to scroll on until then.
    if (!m_recentrePending && isViewNearWindowEdge()) {
        m_recentrePending = true;
        QMetaObject::invokeMethod(this, &LongTableView::recentreWindowIfNearEdge, Qt::QueuedConnection);
    }
}

bool LongTableView::isNearWindowEdge(int firstRow, int lastRow) const
{
    const int margin = m_windowModel->windowCapacity() / 4;
    const qint64 start = m_windowModel->windowStart();
    const int rows = m_windowModel->rowCount();
    const bool nearTop = firstRow < margin && start > 0;
    const bool nearBottom = lastRow >= rows - margin && start + rows < m_windowModel->totalRows();
    return nearTop || nearBottom;
}

bool LongTableView::isViewNearWindowEdge() const
{
    const int top = verticalScrollBar()->value();
    return isNearWindowEdge(top, top + rowsThatFit() - 1);
}

// followWindowMove keeps the same row of the whole list at the top.
void LongTableView::recentreWindowIfNearEdge()
{
    m_recentrePending = false;
    if (m_windowModel && isViewNearWindowEdge())
        m_windowModel->setWindowStart(topWholeRow() - centredTopInWindow());
}

// Keys move the current index within the window; it needs rows on either side to move to.
void LongTableView::recentreWindowOnCurrentIfNearEdge()
{
    const QModelIndex current = currentIndex();
    if (current.isValid() && isNearWindowEdge(current.row(), current.row()))
        m_windowModel->setWindowStart(m_windowModel->wholeRow(current.row()) - m_windowModel->windowCapacity() / 2);
}

void LongTableView::scrollToWholeListBarValue(int value)
{
    if (!m_windowModel || m_adjusting)
        return;
    // The last unit of a scaled bar may stand for fewer rows: its end is the list's end.
    scrollToWholeRow(value >= m_wholeListBar->maximum() ? lastTopWholeRow() : value * m_rowsPerBarUnit);
}

void LongTableView::followWindowMove(qint64, qint64 delta)
{
    {
        const QScopedValueRollback adjusting(m_adjusting, true);
        QScrollBar* const native = verticalScrollBar();
        native->setValue(static_cast<int>(
            std::clamp<qint64>(native->value() - delta, native->minimum(), native->maximum())));
        shiftSelectionBy(-delta);
    }
    syncWholeListBarValue();
}

// Keeps the selection and the current index on the same rows of the whole list; rows
// that left the window drop out.
void LongTableView::shiftSelectionBy(qint64 rows)
{
    QItemSelectionModel* const selection = selectionModel();
    if (!selection || (!selection->hasSelection() && !selection->currentIndex().isValid()))
        return;
    const qint64 lastRow = model()->rowCount(rootIndex()) - 1;
    QItemSelection shifted;
    for (const QItemSelectionRange& range : selection->selection()) {
        const qint64 top = std::max<qint64>(range.top() + rows, 0);
        const qint64 bottom = std::min<qint64>(range.bottom() + rows, lastRow);
        if (top <= bottom)
            shifted.select(model()->index(static_cast<int>(top), range.left(), rootIndex()),
                           model()->index(static_cast<int>(bottom), range.right(), rootIndex()));
    }
    // The current index moves in the model only: the view must not scroll to it.
    const bool autoScrolls = hasAutoScroll();
    setAutoScroll(false);
    selection->setCurrentIndex(shiftedIndex(selection->currentIndex(), rows), QItemSelectionModel::NoUpdate);
    selection->select(shifted, QItemSelectionModel::ClearAndSelect);
    setAutoScroll(autoScrolls);
}

QModelIndex LongTableView::shiftedIndex(const QModelIndex& index, qint64 rows) const
{
    if (!index.isValid())
        return {};
    const qint64 row = index.row() + rows;
    if (row < 0 || row >= model()->rowCount(index.parent()))
        return {};
    return model()->index(static_cast<int>(row), index.column(), index.parent());
}
