#include "browser/ResultGridController.h"

#include "browser/FailureText.h"
#include "browser/GridSelection.h"
#include "browser/MessageLine.h"
#include "browser/ResultTableModel.h"
#include "browser/TablePicker.h"
#include "db/RowSource.h"
#include "db/SqlWorkerHost.h"
#include "db/WorkerEvents.h"
#include "util/Localizer.h"
#include "views/CellToolTipDelegate.h"
#include "views/FilterHeader.h"
#include "views/LongTableView.h"

#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTableView>

#include <sqlite3.h>

#include <algorithm>

namespace {

constexpr int kWidestColumn = 320;
// Rows further down may hold longer values than the first page that the width is fitted to.
constexpr int kNarrowestColumn = 88;

}  // namespace

ResultGridController::ResultGridController(const Peers& peers, QObject* parent)
    : QObject(parent), m_peers(peers), m_model(new ResultTableModel(this)), m_selection(new GridSelection(m_model, this))
{
    SqlWorkerHost* worker = m_peers.worker;
    connect(m_model, &ResultTableModel::pageWanted, worker, &SqlWorkerHost::readPage);
    connect(worker->events(), &WorkerEvents::pageRead, m_model, &ResultTableModel::addPage);
    connect(worker->events(), &WorkerEvents::sourceReady, this, &ResultGridController::onSourceReady);
    connect(worker->events(), &WorkerEvents::sourceFailed, this, &ResultGridController::onSourceFailed);
    connect(worker->events(), &WorkerEvents::pageFailed, this, &ResultGridController::onPageFailed);
    connect(worker->events(), &WorkerEvents::rowsCounted, this, &ResultGridController::onRowsCounted);
    connect(worker->events(), &WorkerEvents::countFailed, this, &ResultGridController::onCountFailed);
    connect(worker->events(), &WorkerEvents::pageRead, this, &ResultGridController::onPageRead);
    connect(worker->events(), &WorkerEvents::jumpProgress, this, &ResultGridController::onJumpProgress);
}

ResultGridController::~ResultGridController() = default;

ResultTableModel* ResultGridController::model() const
{
    return m_model;
}

GridSelection* ResultGridController::selection() const
{
    return m_selection;
}

QTableView* ResultGridController::tableView() const
{
    return m_tableView;
}

void ResultGridController::setTableView(QTableView* tableView)
{
    m_tableView = tableView;
    if (!m_tableView)
        return;
    m_tableView->setModel(m_model);
    m_tableView->setItemDelegate(new CellToolTipDelegate(m_tableView));
    // A text field under each column title filters the rows.
    auto* filterHeader = new FilterHeader(m_tableView);
    m_tableView->setHorizontalHeader(filterHeader);
    connect(filterHeader, &FilterHeader::filtersChanged, this, &ResultGridController::filterAction);
    // Columns are fitted to the rows in view (0: the visible ones), however long the table.
    filterHeader->setResizeContentsPrecision(0);
    filterHeader->setSectionsClickable(true);
    connect(filterHeader, &QHeaderView::sectionClicked, this, &ResultGridController::sortByColumn);
    m_tableView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // A click selects a cell, so that what acts on the selection acts on that cell alone;
    // the row header (or Shift+Space) selects whole rows.
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_tableView->verticalHeader()->setVisible(true);
    m_selection->setView(m_tableView);
}

QLabel* ResultGridController::rowCountLabel() const
{
    return m_rowCountLabel;
}

void ResultGridController::setRowCountLabel(QLabel* label)
{
    m_rowCountLabel = label;
}

void ResultGridController::expectRead(ReadTicket ticket, ReadPurpose purpose)
{
    endJump();
    m_read = {ticket, purpose, purpose != ReadPurpose::ReadAgain};
    m_model->expect(ticket);
}

ReadTicket ResultGridController::showTable(const QString& table, const std::optional<Look>& look)
{
    m_showingQuery = false;
    resetSort();
    resetFilters();
    m_lookToShow = look;
    m_rowToReach = 0;
    if (look) {
        // Read once, sorted and filtered as it was: its texts go under the columns once they are there.
        m_sortColumn = look->sortColumn;
        m_sortDescending = look->descending;
        m_filters = look->filters;
    }
    expectRead(m_peers.worker->browse(table, m_sortColumn, m_sortDescending, m_filters), ReadPurpose::Table);
    emit activityChanged();
    return m_read.ticket;
}

ResultGridController::Look ResultGridController::look() const
{
    Look look{m_shownSortColumn, m_shownSortDescending, m_shownFilters, {}, 0};
    if (!m_tableView)
        return look;
    const QHeaderView* header = m_tableView->horizontalHeader();
    for (int column = 0; column < header->count(); ++column)
        look.columnWidths.append(header->sectionSize(column));
    if (const auto* longView = qobject_cast<const LongTableView*>(m_tableView))
        look.topRow = longView->topWholeRow();
    return look;
}

void ResultGridController::showLook(const Look& look)
{
    if (!m_tableView)
        return;
    if (auto* header = qobject_cast<FilterHeader*>(m_tableView->horizontalHeader()))
        header->setFilters(look.filters);
    QHeaderView* header = m_tableView->horizontalHeader();
    if (look.columnWidths.size() == header->count()) {
        for (int column = 0; column < header->count(); ++column)
            header->resizeSection(column, look.columnWidths[column]);
    } else {
        fitColumnsToContents();
    }
    m_rowToReach = look.topRow;
    scrollToRowToReach();
}

void ResultGridController::showNothing()
{
    m_showingQuery = false;
    resetSort();
    resetFilters();
    m_model->expect(m_peers.worker->endRead());
    m_model->clear();
    m_read = {};
    setCounting(false);
    emit activityChanged();
}

bool ResultGridController::showQueryRows(ReadTicket ticket, bool sortable)
{
    // A read asked for after the run replaces what the run would show.
    if (m_model->ticket() >= ticket)
        return false;
    expectRead(ticket, ReadPurpose::Query);
    m_showingQuery = true;
    m_querySortable = sortable;
    resetSort();
    resetFilters();
    return true;
}

ReadTicket ResultGridController::readWithSettings()
{
    return m_showingQuery ? m_peers.worker->readQuery(m_sortColumn, m_sortDescending, m_filters)
                          : m_peers.worker->browse(m_peers.picker->selected(), m_sortColumn, m_sortDescending, m_filters);
}

bool ResultGridController::readRowsAgain(bool rowsKept, bool revealLastRow)
{
    // A query read once and kept cannot be read again; a table needs one chosen.
    if (m_showingQuery ? !m_querySortable : !m_peers.picker->hasSelection())
        return false;
    m_revealLastRow = revealLastRow;
    // In the table's own order, a change that moved no row leaves every row where it was:
    // the rows are read again where they are, without counting them again.
    const bool reread = rowsKept && inOwnOrder() && !m_showingQuery;
    expectRead(reread ? m_peers.worker->reread() : readWithSettings(), ReadPurpose::ReadAgain);
    return true;
}

void ResultGridController::readRowsAgainAfterRun()
{
    if (readRowsAgain())
        m_read.awaited = true;
}

void ResultGridController::endReads(ReadTicket ticket)
{
    m_model->expect(ticket);
    m_read = {};
    setCounting(false);
}

void ResultGridController::clear()
{
    m_model->removeAllColumns();
    if (m_rowCountLabel)
        m_rowCountLabel->clear();
}

void ResultGridController::sortByColumn(int column)
{
    if (m_model->columnCount() == 0 || (m_showingQuery && !m_querySortable)) {
        m_peers.messages->show(Localizer::text("CannotSort"), true);
        return;
    }
    if (column != m_sortColumn) {
        m_sortColumn = column;
        m_sortDescending = false;
    } else if (!m_sortDescending) {
        m_sortDescending = true;
    } else {
        m_sortColumn = -1;
    }
    showSortIndicator();
    expectRead(readWithSettings(), ReadPurpose::Sort);
    // A sort of a long table takes a while: the message line shows for how long.
    m_peers.messages->startClock();
    emit activityChanged();
}

int ResultGridController::sortColumn() const
{
    return m_sortColumn;
}

bool ResultGridController::isSortedDescending() const
{
    return m_sortDescending;
}

void ResultGridController::filterAction(const QStringList& filters)
{
    // A query's result is filtered by running it again inside a filtering query; a result
    // read once and kept cannot be, and shows no filter fields to type into.
    if (m_showingQuery ? !m_querySortable : !m_peers.picker->hasSelection())
        return;
    m_filters = filters;
    expectRead(readWithSettings(), ReadPurpose::Filter);
    emit activityChanged();
}

bool ResultGridController::inOwnOrder() const
{
    return m_sortColumn < 0 && m_filters.join(QString()).trimmed().isEmpty();
}

bool ResultGridController::isReading() const
{
    return m_read.awaited;
}

bool ResultGridController::isCounting() const
{
    return m_counting;
}

bool ResultGridController::isJumping() const
{
    return m_jumping;
}

bool ResultGridController::showsQuery() const
{
    return m_showingQuery;
}

bool ResultGridController::canChangeRows() const
{
    return !m_showingQuery && !m_fileReadOnly && m_peers.picker->hasSelection() && m_model->rowsHaveKeys();
}

void ResultGridController::setFileReadOnly(bool readOnly)
{
    m_fileReadOnly = readOnly;
    m_model->setReadOnly(readOnly);
    emit editabilityChanged();
}

TransferId ResultGridController::readValue(const QModelIndex& index)
{
    if (!index.isValid() || index.model() != m_model)
        return {};
    return m_peers.worker->readValue(m_model->ticket(), m_model->wholeRow(index.row()), index.column());
}

void ResultGridController::onSourceReady(ReadTicket ticket, const QStringList& columns, const RowPage& firstPage, bool complete)
{
    if (ticket != m_model->ticket() || ticket != m_read.ticket)
        return;
    // The rows of the latest read: the order and filters it was asked with are on screen.
    m_shownSortColumn = m_sortColumn;
    m_shownSortDescending = m_sortDescending;
    m_shownFilters = m_filters;
    switch (m_read.purpose) {
    case ReadPurpose::ReadAgain:
    case ReadPurpose::PutBack:
        readAgainDone(ticket, columns, firstPage, complete);
        return;
    case ReadPurpose::Sort: {
        const QString sorted = m_sortColumn < 0 ? Localizer::text("UnsortedIn")
                                                : Localizer::text("SortedIn").arg(columns.value(m_sortColumn));
        m_peers.messages->show(sorted.arg(MessageLine::elapsedText(m_peers.messages->elapsedMs())));
        break;
    }
    case ReadPurpose::Table:
    case ReadPurpose::Query:
    case ReadPurpose::Filter:
        break;
    }
    m_model->showRows(ticket, columns, firstPage, complete);
    m_settledTop = 0;
    setCounting(!complete);
    // A new result starts at its top, with its columns fitted to the rows in view; a
    // filtered or sorted one keeps the widths the user sees while typing.
    if (m_tableView)
        m_tableView->scrollToTop();
    if (m_read.purpose == ReadPurpose::Table && m_lookToShow)
        showLook(*std::exchange(m_lookToShow, std::nullopt));
    else if (m_read.purpose != ReadPurpose::Filter && m_read.purpose != ReadPurpose::Sort)
        fitColumnsToContents();
    showSortIndicator();
    m_read.awaited = false;
    emit rowsShown(ticket);
    emit editabilityChanged();
    showRowCount();
    emit activityChanged();
}

void ResultGridController::readAgainDone(ReadTicket ticket, const QStringList& columns, const RowPage& firstPage, bool complete)
{
    m_model->refreshRows(ticket, columns, firstPage, complete);
    setCounting(!complete);
    if (complete && m_revealLastRow)
        revealLastRow();
    emit editabilityChanged();
    showRowCount();
    emit rowsRefreshed();
    if (m_read.awaited) {  // the rows put back after a stopped sort or filter
        m_read.awaited = false;
        emit activityChanged();
    }
}

void ResultGridController::onSourceFailed(ReadTicket ticket, const QStringList& columns, int code, const QString& message)
{
    if (ticket != m_model->ticket() || ticket != m_read.ticket)
        return;
    // A stopped sort or filter has shown nothing yet: the rows before it are what the user
    // stopped at, never an empty grid that claims "0 rows".
    if (code == SQLITE_INTERRUPT && (m_read.purpose == ReadPurpose::Sort || m_read.purpose == ReadPurpose::Filter)) {
        putBackShownRows(m_read.purpose == ReadPurpose::Sort ? "SortingStopped" : "FilteringStopped");
        return;
    }
    // Rows read again that another program holds back: those shown stay, read before.
    if (!(FailureText::isLocked(code) && m_read.purpose == ReadPurpose::ReadAgain))
        m_model->showNoRows(ticket, columns);
    emit editabilityChanged();
    setCounting(false);
    m_read.awaited = false;
    if (code != SQLITE_INTERRUPT)
        m_peers.messages->show(FailureText::of(code, message), true);
    // Stopped before its first rows came: nothing was counted, so no count is claimed.
    if (code == SQLITE_INTERRUPT && m_rowCountLabel)
        m_rowCountLabel->clear();
    else
        showRowCount();
    emit activityChanged();
}

void ResultGridController::putBackShownRows(const char* stoppedKey)
{
    m_sortColumn = m_shownSortColumn;
    m_sortDescending = m_shownSortDescending;
    m_filters = m_shownFilters;
    showSortIndicator();
    if (auto* header = m_tableView ? qobject_cast<FilterHeader*>(m_tableView->horizontalHeader()) : nullptr)
        header->setFilters(m_filters);
    // The stop is the news; the clock of the stopped read is over.
    m_peers.messages->stopClock();
    m_peers.messages->show(Localizer::text(stoppedKey));
    // Read again under the old settings, keeping the place: the rows on screen stay until then.
    expectRead(readWithSettings(), ReadPurpose::PutBack);
    emit activityChanged();
}

void ResultGridController::onPageFailed(ReadTicket ticket, qint64 page, int code, const QString& message)
{
    // The page a jump waited for failed: stopped, the jump puts back the rows shown before it;
    // dropped or failed otherwise, the jump is over.
    if (m_jumping && ticket == m_model->ticket() && page == m_jumpPage) {
        if (code == SQLITE_INTERRUPT)
            putBackRowsBeforeJump();
        else
            endJump();
    }
    // Dropped unread, or stopped while it was read (Stop was meant for something else): the
    // page is asked for again when its rows are painted.
    if (code == SQLITE_ABORT || code == SQLITE_INTERRUPT) {
        m_model->forgetPage(ticket, page);
        return;
    }
    m_model->markPageFailed(ticket, page);
    if (ticket == m_model->ticket())
        m_peers.messages->show(Localizer::text("PageReadFailed").arg(FailureText::of(code, message)), true);
}

void ResultGridController::onPageRead(ReadTicket ticket, const RowPage& page)
{
    if (ticket != m_model->ticket())
        return;
    if (m_jumping && page.first / RowSource::kPageRows != m_jumpPage)
        return;
    endJump();
    m_settledTop = topRow();
}

void ResultGridController::onJumpProgress(ReadTicket ticket, qint64 row, qint64 reached, qint64 total)
{
    if (ticket != m_model->ticket())
        return;
    if (!m_jumping) {
        m_jumping = true;
        m_topBeforeJump = m_settledTop;
        emit countingChanged();
    }
    m_jumpPage = row / RowSource::kPageRows;
    const qint64 percent = total > 0 ? std::clamp<qint64>(reached * 100 / total, 0, 99) : 0;
    m_jumpText = Localizer::text("ReachingRow").arg(QLocale().toString(row + 1)).arg(percent);
    m_peers.messages->show(m_jumpText);
}

void ResultGridController::endJump()
{
    if (!m_jumping)
        return;
    m_jumping = false;
    m_jumpPage = -1;
    m_peers.messages->withdraw(m_jumpText);
    m_jumpText.clear();
    emit countingChanged();
}

void ResultGridController::putBackRowsBeforeJump()
{
    const qint64 top = m_topBeforeJump;
    endJump();
    m_peers.messages->show(Localizer::text("JumpStopped"));
    if (auto* longView = qobject_cast<LongTableView*>(m_tableView.data()))
        longView->scrollToWholeRow(top);
    else if (m_tableView)
        m_tableView->scrollTo(m_model->index(std::max(0, m_model->modelRow(top)), 0), QAbstractItemView::PositionAtTop);
}

qint64 ResultGridController::topRow() const
{
    if (auto* longView = qobject_cast<LongTableView*>(m_tableView.data()))
        return longView->topWholeRow();
    return 0;
}

void ResultGridController::onRowsCounted(ReadTicket ticket, qint64 rows, bool complete)
{
    m_model->setCountedRows(ticket, rows, complete);
    if (ticket != m_model->ticket())
        return;
    setCounting(!complete);
    emit rowsCounted(ticket, complete);
    if (complete && m_read.purpose == ReadPurpose::ReadAgain && m_revealLastRow)
        revealLastRow();
    scrollToRowToReach();
    showRowCount();
}

void ResultGridController::scrollToRowToReach()
{
    // The row that was at the top, once the rows counted reach it.
    auto* longView = qobject_cast<LongTableView*>(m_tableView.data());
    if (m_rowToReach <= 0 || !longView || m_model->totalRows() <= m_rowToReach)
        return;
    longView->scrollToWholeRow(std::exchange(m_rowToReach, 0));
}

void ResultGridController::onCountFailed(ReadTicket ticket, qint64 rows, int code, const QString& message)
{
    if (ticket != m_model->ticket())
        return;
    m_model->setCountedRows(ticket, rows, false);
    setCounting(false);
    const qint64 counted = m_model->totalRows();
    if (code == SQLITE_INTERRUPT) {
        if (m_rowCountLabel)
            m_rowCountLabel->setText(MessageLine::countText(counted, "RowCountStoppedOne", "RowCountStopped"));
        emit countStopped(ticket);
        return;
    }
    // A read that fails part-way says so: what is shown is not the whole result.
    if (m_rowCountLabel)
        m_rowCountLabel->setText(MessageLine::countText(counted, "RowCountFailedOne", "RowCountFailed").arg(message));
    m_peers.messages->show(MessageLine::countText(counted, "ReadFailedOne", "ReadFailed").arg(message), true);
}

void ResultGridController::resetSort()
{
    m_sortColumn = -1;
    m_sortDescending = false;
    showSortIndicator();
}

void ResultGridController::resetFilters()
{
    m_filters.clear();
    if (auto* header = m_tableView ? qobject_cast<FilterHeader*>(m_tableView->horizontalHeader()) : nullptr) {
        header->clearFilters();
        header->setFiltersEnabled(!m_showingQuery || m_querySortable);
    }
}

void ResultGridController::showSortIndicator()
{
    if (!m_tableView)
        return;
    QHeaderView* header = m_tableView->horizontalHeader();
    header->setSortIndicatorShown(m_sortColumn >= 0);
    header->setSortIndicator(m_sortColumn, m_sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void ResultGridController::showRowCount()
{
    if (!m_rowCountLabel)
        return;
    const qint64 rows = m_model->totalRows();
    m_rowCountLabel->setText(m_model->isCountComplete() ? MessageLine::rowCountText(rows)
                                                        : MessageLine::countText(rows, "RowCountSoFarOne", "RowCountSoFar"));
}

void ResultGridController::setCounting(bool counting)
{
    if (m_counting == counting)
        return;
    m_counting = counting;
    emit countingChanged();
}

void ResultGridController::revealLastRow()
{
    m_revealLastRow = false;
    const qint64 last = m_model->totalRows() - 1;
    if (!m_tableView || last < 0)
        return;
    if (auto* longView = qobject_cast<LongTableView*>(m_tableView.data()))
        longView->scrollToWholeRow(last);
    const int row = m_model->modelRow(last);
    if (row >= 0) {
        m_tableView->setCurrentIndex(m_model->index(row, 0));
        m_tableView->scrollTo(m_model->index(row, 0));
    }
}

void ResultGridController::fitColumnsToContents()
{
    if (!m_tableView)
        return;
    m_tableView->resizeColumnsToContents();
    QHeaderView* header = m_tableView->horizontalHeader();
    for (int column = 0; column < header->count(); ++column)
        header->resizeSection(column, std::clamp(header->sectionSize(column), kNarrowestColumn, kWidestColumn));
}
