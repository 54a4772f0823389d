#include "browser/CopyController.h"

#include "browser/FailureText.h"
#include "browser/GridSelection.h"
#include "browser/MessageLine.h"
#include "browser/ResultTableModel.h"
#include "db/SqlWorkerHost.h"
#include "db/WorkerEvents.h"
#include "util/Localizer.h"
#include "util/Prompter.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QMimeData>
#include <QTableView>

namespace {

// Copying more rows than this, or about more bytes, asks first: they are read from the file
// and all held at once (as text and as HTML).
constexpr qint64 kRowsCopiedWithoutAsking = 10000;
constexpr qint64 kBytesCopiedWithoutAsking = 64 * 1024 * 1024;

// Pairs of first row and row count for rows given in order.
QList<qint64> rangesOf(const QList<qint64>& rows)
{
    QList<qint64> ranges;
    for (const qint64 row : rows) {
        if (!ranges.isEmpty() && ranges[ranges.size() - 2] + ranges.last() == row)
            ++ranges.last();
        else
            ranges << row << 1;
    }
    return ranges;
}

}  // namespace

CopyController::CopyController(const Peers& peers, QObject* parent) : QObject(parent), m_peers(peers)
{
    connect(m_peers.worker->events(), &WorkerEvents::rowsCopied, this, &CopyController::onRowsCopied);
    connect(m_peers.worker->events(), &WorkerEvents::copyFailed, this, &CopyController::onCopyFailed);
}

CopyController::~CopyController() = default;

QAction* CopyController::addGridAction(QTableView* view, const char* name, const QString& text, const QKeySequence& keys)
{
    auto* action = new QAction(text, view);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The menu tells the keys, whatever the desktop's habit for context menus.
    action->setShortcutVisibleInContextMenu(true);
    view->addAction(action);
    return action;
}

void CopyController::addActionsTo(QTableView* view)
{
    connect(addGridAction(view, "actionCopy", Localizer::text("ActionCopy"), QKeySequence::Copy), &QAction::triggered, this,
            [this] { copyAction(false); });
    connect(addGridAction(view, "actionCopyWithHeaders", Localizer::text("ActionCopyWithHeaders"),
                          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)),
            &QAction::triggered, this, [this] { copyAction(true); });
    connect(addGridAction(view, "actionSelectAll", Localizer::text("ActionSelectAll"), QKeySequence::SelectAll),
            &QAction::triggered, m_peers.selection, &GridSelection::selectAll);
    connect(addGridAction(view, "actionSelectRows", Localizer::text("ActionSelectRows"), QKeySequence(Qt::SHIFT | Qt::Key_Space)),
            &QAction::triggered, m_peers.selection, &GridSelection::selectRows);
    // The view's actions are its context menu.
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void CopyController::setPrompter(Prompter* prompter)
{
    m_prompter = prompter;
}

QWidget* CopyController::window() const
{
    return m_peers.selection->view() ? m_peers.selection->view()->window() : nullptr;
}

void CopyController::copyAction(bool withHeaders)
{
    const ResultTableModel& model = *m_peers.rows;
    if (!m_peers.selection->view() || model.columnCount() == 0)
        return;
    QList<qint64> ranges;
    QList<int> columns;
    qint64 rows = 0;
    if (m_peers.selection->allRowsSelected()) {
        rows = model.totalRows();
        ranges = {0, rows};
        for (int column = 0; column < model.columnCount(); ++column)
            columns.append(column);
    } else {
        QList<qint64> selectedRows;
        m_peers.selection->rowsAndColumns(selectedRows, columns);
        ranges = rangesOf(selectedRows);
        rows = selectedRows.size();
    }
    if (rows == 0)
        return;
    if (!confirmSize(rows, columns))
        return;
    m_copyId = m_peers.worker->copyRows(model.ticket(), ranges, columns, withHeaders);
    m_peers.messages->show(MessageLine::countText(rows, "CopyingOne", "Copying"));
    emit activityChanged();
}

bool CopyController::confirmSize(qint64 rows, const QList<int>& columns)
{
    // Each character is held twice (text and HTML), two bytes each.
    const qint64 bytes = m_peers.rows->estimatedCharacters(rows, columns) * 4;
    if ((rows <= kRowsCopiedWithoutAsking && bytes <= kBytesCopiedWithoutAsking) || !m_prompter)
        return true;
    const QString question = bytes > kBytesCopiedWithoutAsking
                                 ? Localizer::text("CopyManyBytes").arg(QLocale().toString(rows), QLocale().formattedDataSize(bytes))
                                 : Localizer::text("CopyManyRows").arg(QLocale().toString(rows));
    return m_prompter->confirm(window(), question, Localizer::text("CopyManyRowsInfo"), Localizer::text("Copy"),
                               Localizer::text("Cancel"));
}

bool CopyController::isCopying() const
{
    return m_copyId != 0;
}

void CopyController::onRowsCopied(TransferId id, const QString& text, const QString& html, qint64 rows)
{
    if (id != m_copyId)
        return;
    auto* data = new QMimeData;  // the clipboard takes it
    data->setText(text);
    data->setHtml(html);
    QGuiApplication::clipboard()->setMimeData(data);
    m_peers.messages->show(rows == 1 ? Localizer::text("CopiedOne") : Localizer::text("CopiedMany").arg(QLocale().toString(rows)));
    copyEnded();
}

void CopyController::onCopyFailed(TransferId id, const QString& message)
{
    if (id != m_copyId)
        return;
    if (FailureText::isStopMessage(message))
        m_peers.messages->show(Localizer::text("CopyStopped"));
    else
        m_peers.messages->show(Localizer::text("CopyFailed").arg(message), true);
    copyEnded();
}

void CopyController::copyEnded()
{
    m_copyId = {};
    emit activityChanged();
}
