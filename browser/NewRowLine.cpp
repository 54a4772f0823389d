#include "browser/NewRowLine.h"

#include "browser/NewRowModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

NewRowLine::NewRowLine(QTableView* grid, NewRowModel* model, QWidget* parent) : QTableView(parent), m_grid(grid)
{
    setObjectName(QStringLiteral("newRowLine"));
    setModel(model);
    horizontalHeader()->hide();
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                    QAbstractItemView::SelectedClicked);
    setTabKeyNavigation(true);
    setWordWrap(false);
    setFrameShape(QFrame::NoFrame);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* gridHeader = grid->horizontalHeader();
    connect(gridHeader, &QHeaderView::sectionResized, this, [this](int column, int, int width) { setColumnWidth(column, width); });
    // Scrolled sideways together, whichever scrolls: setting the same value again does nothing.
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, horizontalScrollBar(), &QScrollBar::setValue);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, grid->horizontalScrollBar(), &QScrollBar::setValue);
    connect(grid->verticalHeader(), &QHeaderView::geometriesChanged, this, &NewRowLine::followGrid);
    connect(model, &QAbstractItemModel::modelReset, this, &NewRowLine::followGrid);
    connect(qApp, &QApplication::focusChanged, this, &NewRowLine::onFocusChanged);
}

NewRowLine::~NewRowLine() = default;

void NewRowLine::editColumn(int column)
{
    const QModelIndex index = model()->index(0, column);
    if (!index.isValid())
        return;
    setFocus(Qt::OtherFocusReason);
    setCurrentIndex(index);
    scrollTo(index);
    if (index.flags() & Qt::ItemIsEditable)
        edit(index);
}

QSize NewRowLine::sizeHint() const
{
    const int rowHeight = m_grid ? m_grid->verticalHeader()->defaultSectionSize() : verticalHeader()->defaultSectionSize();
    // A line above it parts it from the rows.
    return {QTableView::sizeHint().width(), rowHeight + 2 * frameWidth() + 1};
}

QSize NewRowLine::minimumSizeHint() const
{
    return {0, sizeHint().height()};
}

bool NewRowLine::isLineKey(const QKeyEvent* event) const
{
    if (state() == EditingState || event->modifiers() & ~Qt::KeypadModifier)
        return false;
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape;
}

bool NewRowLine::event(QEvent* event)
{
    // The window's own Escape (Stop) and Enter would take these keys before the line sees them.
    if (event->type() == QEvent::ShortcutOverride && isLineKey(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    return QTableView::event(event);
}

void NewRowLine::keyPressEvent(QKeyEvent* event)
{
    if (!isLineKey(event)) {
        QTableView::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Escape)
        emit dropped();
    else
        emit submitted();
}

void NewRowLine::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    QTableView::closeEditor(editor, hint);
    // Enter in an editor: its text has been taken, and the row is done.
    if (hint == QAbstractItemDelegate::SubmitModelCache)
        emit submitted();
}

void NewRowLine::followGrid()
{
    if (!m_grid)
        return;
    setFont(m_grid->font());
    setHorizontalScrollMode(m_grid->horizontalScrollMode());
    verticalHeader()->setFixedWidth(m_grid->verticalHeader()->isVisible() ? m_grid->verticalHeader()->width() : 0);
    verticalHeader()->setDefaultSectionSize(m_grid->verticalHeader()->defaultSectionSize());
    for (int column = 0; column < model()->columnCount(); ++column)
        setColumnWidth(column, m_grid->columnWidth(column));
    horizontalScrollBar()->setRange(m_grid->horizontalScrollBar()->minimum(), m_grid->horizontalScrollBar()->maximum());
    horizontalScrollBar()->setValue(m_grid->horizontalScrollBar()->value());
}

void NewRowLine::onFocusChanged(QWidget* old, QWidget* now)
{
    // A menu or dialog over the window, or another window, is no leaving of the line.
    if (!old || !now || isHidden() || now->window() != window() || now->windowType() == Qt::Popup)
        return;
    if ((old == this || isAncestorOf(old)) && now != this && !isAncestorOf(now))
        emit left();
}
