#include "browser/ResultDelegate.h"

#include "browser/ConsoleHistory.h"
#include "browser/ResultTableModel.h"
#include "db/DB.h"
#include "db/RowWriter.h"
#include "db/SqlWorkerHost.h"
#include "db/TypedValue.h"
#include "util/Localizer.h"
#include "util/Prompter.h"
#include "views/CellToolTipDelegate.h"
#include "views/FilterHeader.h"
#include "views/LongTableView.h"
#include "views/PaletteTones.h"
#include "views/SqlConsole.h"
#include "views/SqlHighlighter.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QTextCursor>

#include <sqlite3.h>

#include <algorithm>
#include <climits>

namespace {

constexpr int kWidestColumn = 320;
// Rows further down may hold longer values than the first page that the width is fitted to.
constexpr int kNarrowestColumn = 88;
constexpr int kElapsedRefreshMs = 100;
// How often the open file is looked at for changes by other programs (also when the window
// is activated).
constexpr int kFileCheckMs = 5000;
// Copying more rows than this asks first: they are read from the file and all held at once.
constexpr qint64 kRowsCopiedWithoutAsking = 10000;
// Deleted rows are held whole so that Undo can put them back: so many at most.
constexpr qint64 kMostRowsDeletedAtOnce = 10000;

QString elapsedText(qint64 milliseconds)
{
    if (milliseconds < 1000)
        return QStringLiteral("%1 ms").arg(milliseconds);
    return QStringLiteral("%1 s").arg(QLocale().toString(double(milliseconds) / 1000.0, 'f', 1));
}

QString changesText(qint64 rows, const QString& elapsed)
{
    return rows == 1 ? Localizer::text("RowsChangedOne").arg(elapsed)
                     : Localizer::text("RowsChangedMany").arg(QLocale().toString(rows), elapsed);
}

QString rowsText(qint64 rows)
{
    return rows == 1 ? Localizer::text("RowCountOne") : Localizer::text("RowCountMany").arg(QLocale().toString(rows));
}

}  // namespace

ResultDelegate::ResultDelegate(QObject* parent)
    : QObject(parent), m_model(new ResultTableModel(this)), m_worker(new SqlWorkerHost(this)),
      m_history(new ConsoleHistory(this)), m_editor(new TableEditor(m_worker, this))
{
    m_elapsedTicker.setInterval(kElapsedRefreshMs);
    connect(&m_elapsedTicker, &QTimer::timeout, this, &ResultDelegate::showElapsed);
    m_fileCheckTimer.setInterval(kFileCheckMs);
    connect(&m_fileCheckTimer, &QTimer::timeout, this, &ResultDelegate::checkFileAction);
    connectWorker();
}

ResultDelegate::~ResultDelegate() = default;

void ResultDelegate::connectWorker()
{
    connect(m_model, &ResultTableModel::pageWanted, m_worker, &SqlWorkerHost::readPage);
    connect(m_worker, &SqlWorkerHost::sourceReady, this, &ResultDelegate::onSourceReady);
    connect(m_worker, &SqlWorkerHost::sourceFailed, this, &ResultDelegate::onSourceFailed);
    connect(m_worker, &SqlWorkerHost::pageRead, m_model, &ResultTableModel::addPage);
    connect(m_worker, &SqlWorkerHost::pageFailed, this, &ResultDelegate::onPageFailed);
    connect(m_worker, &SqlWorkerHost::rowsCounted, this, &ResultDelegate::onRowsCounted);
    connect(m_worker, &SqlWorkerHost::countFailed, this, &ResultDelegate::onCountFailed);
    connect(m_worker, &SqlWorkerHost::namesListed, this, &ResultDelegate::onNamesListed);
    connect(m_worker, &SqlWorkerHost::consoleRan, this, &ResultDelegate::onConsoleRan);
    connect(m_worker, &SqlWorkerHost::schemaRead, this, &ResultDelegate::onSchemaRead);
    connect(m_worker, &SqlWorkerHost::rowsCopied, this, &ResultDelegate::onRowsCopied);
    connect(m_worker, &SqlWorkerHost::exportProgress, this, &ResultDelegate::onExportProgress);
    connect(m_worker, &SqlWorkerHost::valueRead, this, &ResultDelegate::valueRead);
    connect(m_worker, &SqlWorkerHost::exported, this,
            [this](quint64 id, qint64 rows) { onExportEnded(id, SQLITE_OK, QString(), rows); });
    connect(m_worker, &SqlWorkerHost::exportFailed, this,
            [this](quint64 id, int code, const QString& message) { onExportEnded(id, code, message, 0); });
    connect(m_worker, &SqlWorkerHost::fileOpened, this, &ResultDelegate::onFileOpened);
    connect(m_worker, &SqlWorkerHost::fileChanged, this, &ResultDelegate::onFileChanged);
    connect(m_worker, &SqlWorkerHost::namesFailed, this, &ResultDelegate::onNamesFailed);
    connect(m_worker, &SqlWorkerHost::transactionCommitted, this, &ResultDelegate::onTransactionCommitted);
    connect(m_model, &ResultTableModel::cellEdited, this, &ResultDelegate::onCellEdited);
    connect(m_editor, &TableEditor::changeEnded, this, &ResultDelegate::onChangeEnded);
    connect(m_worker, &SqlWorkerHost::copyFailed, this, [this](quint64 id, const QString& message) {
        if (id != m_copyId)
            return;
        if (message == QString::fromUtf8(sqlite3_errstr(SQLITE_INTERRUPT)))
            setMessage(Localizer::text("CopyStopped"));
        else
            setMessage(Localizer::text("CopyFailed").arg(message), true);
        onCopyEnded(id);
    });
}

QPlainTextEdit* ResultDelegate::textView() const
{
    return m_textView;
}

void ResultDelegate::setTextView(QPlainTextEdit* textView)
{
    m_textView = textView;
    if (!m_textView)
        return;
    (new SqlHighlighter(m_textView->document()))->followPaletteOf(m_textView);  // owned by the document
    m_history->attach(m_textView);
}

QTableView* ResultDelegate::tableView() const
{
    return m_tableView;
}

void ResultDelegate::setTableView(QTableView* tableView)
{
    m_tableView = tableView;
    if (!m_tableView)
        return;
    m_tableView->setModel(m_model);
    m_tableView->setItemDelegate(new CellToolTipDelegate(m_tableView));
    // A text field under each column title filters the rows.
    auto* filterHeader = new FilterHeader(m_tableView);
    m_tableView->setHorizontalHeader(filterHeader);
    connect(filterHeader, &FilterHeader::filtersChanged, this, &ResultDelegate::filterAction);
    // Columns are fitted to the rows in view (0: the visible ones), however long the table.
    QHeaderView* header = m_tableView->horizontalHeader();
    header->setResizeContentsPrecision(0);
    header->setSectionsClickable(true);
    connect(header, &QHeaderView::sectionClicked, this, &ResultDelegate::sortByColumn);
    m_tableView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // A click selects a cell, so that what acts on the selection acts on that cell alone;
    // the row header (or Shift+Space) selects whole rows.
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_tableView->verticalHeader()->setVisible(true);
    connect(m_tableView, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (m_model->rowsHaveKeys() && !(m_model->flags(index) & Qt::ItemIsEditable) && !m_model->data(index, ResultTableModel::PendingRole).toBool())
            setMessage(Localizer::text("CellNotEditable"));
    });
    addCopyActions();
    addEditActions();
}

QComboBox* ResultDelegate::tablesPopUpButton() const
{
    return m_tablesPopUpButton;
}

void ResultDelegate::setTablesPopUpButton(QComboBox* popUp)
{
    m_tablesPopUpButton = popUp;
}

QPushButton* ResultDelegate::execButton() const
{
    return m_execButton;
}

void ResultDelegate::setExecButton(QPushButton* button)
{
    m_execButton = button;
}

QPushButton* ResultDelegate::clearButton() const
{
    return m_clearButton;
}

void ResultDelegate::setClearButton(QPushButton* button)
{
    m_clearButton = button;
}

QPushButton* ResultDelegate::stopButton() const
{
    return m_stopButton;
}

void ResultDelegate::setStopButton(QPushButton* button)
{
    m_stopButton = button;
    updateStopButton();
}

QLabel* ResultDelegate::messageLabel() const
{
    return m_messageLabel;
}

void ResultDelegate::setMessageLabel(QLabel* label)
{
    m_messageLabel = label;
}

QPlainTextEdit* ResultDelegate::schemaTextView() const
{
    return m_schemaTextView;
}

void ResultDelegate::setSchemaTextView(QPlainTextEdit* textView)
{
    m_schemaTextView = textView;
    if (!m_schemaTextView)
        return;
    m_schemaTextView->setReadOnly(true);
    (new SqlHighlighter(m_schemaTextView->document()))->followPaletteOf(m_schemaTextView);  // owned by the document
}

QLabel* ResultDelegate::rowCountLabel() const
{
    return m_rowCountLabel;
}

void ResultDelegate::setRowCountLabel(QLabel* label)
{
    m_rowCountLabel = label;
}

ResultTableModel* ResultDelegate::model() const
{
    return m_model;
}

ConsoleHistory* ResultDelegate::history() const
{
    return m_history;
}

bool ResultDelegate::isRunning() const
{
    return m_runningRead != 0 || m_runningStatement != 0 || m_exportId != 0 || m_openId != 0 || m_copying || m_commitId != 0;
}

quint64 ResultDelegate::readValue(const QModelIndex& index)
{
    if (!index.isValid() || index.model() != m_model)
        return 0;
    return m_worker->readValue(m_model->ticket(), m_model->wholeRow(index.row()), index.column());
}

bool ResultDelegate::isExporting() const
{
    return m_exportId != 0;
}

void ResultDelegate::setExportProgressBar(QProgressBar* bar)
{
    m_exportProgressBar = bar;
    if (m_exportProgressBar)
        m_exportProgressBar->hide();
}

void ResultDelegate::exportAction(bool sql)
{
    if (!m_prompter || m_model->columnCount() == 0 || isExporting())
        return;
    const std::optional<Prompter::ExportTarget> target =
        m_prompter->chooseExportFile(m_tableView ? m_tableView->window() : nullptr, sql);
    if (!target)
        return;
    m_exportId = m_worker->exportRows(m_model->ticket(), target->path, sql, target->separator);
    if (m_exportProgressBar) {
        // A busy bar until the count is known.
        m_exportProgressBar->setRange(0, m_model->isCountComplete() ? int(std::min<qint64>(m_model->totalRows(), INT_MAX)) : 0);
        m_exportProgressBar->setValue(0);
        m_exportProgressBar->show();
    }
    setMessage(Localizer::text("Exporting").arg(0));
    updateStopButton();
}

void ResultDelegate::onExportProgress(quint64 id, qint64 rows)
{
    if (id != m_exportId)
        return;
    if (m_exportProgressBar && m_exportProgressBar->maximum() > 0)
        m_exportProgressBar->setValue(int(std::min<qint64>(rows, m_exportProgressBar->maximum())));
    setMessage(Localizer::text("Exporting").arg(QLocale().toString(rows)));
}

void ResultDelegate::onExportEnded(quint64 id, int code, const QString& message, qint64 rows)
{
    if (id != m_exportId)
        return;
    m_exportId = 0;
    if (m_exportProgressBar)
        m_exportProgressBar->hide();
    if (code == SQLITE_OK)
        setMessage(Localizer::text("Exported").arg(QLocale().toString(rows)));
    else if (code == SQLITE_INTERRUPT)
        setMessage(Localizer::text("ExportStopped"));
    else
        setMessage(Localizer::text("ExportFailed").arg(message), true);
    finishRun();
}

bool ResultDelegate::isCounting() const
{
    return m_counting;
}

void ResultDelegate::openFile(const QString& path)
{
    m_editor->forgetChanges();
    m_filePath = path;
    m_fileGoneReported = false;
    m_fileReplacedReported = false;
    m_transactionOpen = false;  // a connection left before is closed with what it held
    m_fileIdentity = DatabaseFile::identityOf(path);
    m_openId = m_worker->openFile(path);
    m_fileCheckTimer.start();
    setMessage(QString());
    m_runClock.start();
    m_elapsedTicker.start();
    updateStopButton();
}

QString ResultDelegate::filePath() const
{
    return m_filePath;
}

void ResultDelegate::onFileOpened(quint64 id, int code, const QString& message, const QStringList& tables,
                                  const QStringList& views)
{
    if (id != m_openId)
        return;
    m_openId = 0;
    if (code == SQLITE_OK) {
        setMessage(QString());
        showTables(tables, views);
    } else {
        clearAll();
        // Held by another program: the connection is there, and F5 lists the tables again.
        const bool locked = (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
        if (locked)
            setMessage(Localizer::text("FileLockedAtOpen").arg(message), true);
        else if (code != SQLITE_INTERRUPT)
            setMessage(Localizer::text("FileNotOpened").arg(failureText(code, message)), true);
        emit fileFailed(m_filePath);
    }
    finishRun();
}

void ResultDelegate::showTables(const QStringList& tables, const QStringList& views)
{
    if (tables.isEmpty() && views.isEmpty()) {
        clearAll();
        return;
    }
    showTableNames(tables, views);
    changeTableAction();
}

void ResultDelegate::reportFileProblem(const QString& text)
{
    setMessage(text, true);
}

void ResultDelegate::reloadAction()
{
    if (m_filePath.isEmpty() || m_openId != 0)
        return;
    // The connection still reads the file that was there: the new one needs one of its own.
    if (fileReplaced() && DatabaseFile::check(m_filePath) == DatabaseFile::State::Database) {
        m_model->expect(m_worker->endRead());
        openFile(m_filePath);
        return;
    }
    m_namesId = m_worker->listNames();
}

void ResultDelegate::setBusyTimeout(int milliseconds)
{
    m_worker->setBusyTimeout(milliseconds);
}

bool ResultDelegate::finishWorker()
{
    m_fileCheckTimer.stop();
    return m_worker->finish();
}

bool ResultDelegate::fileReplaced() const
{
    const DatabaseFile::Identity now = DatabaseFile::identityOf(m_filePath);
    return m_fileIdentity.valid && now.valid && now != m_fileIdentity;
}

void ResultDelegate::checkFileAction()
{
    if (m_filePath.isEmpty() || m_openId != 0)
        return;
    if (fileReplaced()) {
        // Its changes are those of another file: the one shown is no longer at the path.
        if (!m_fileReplacedReported) {
            m_fileReplacedReported = true;
            setMessage(Localizer::text("FileReplaced").arg(m_filePath), true);
        }
        return;
    }
    if (!QFileInfo::exists(m_filePath)) {
        // The connection still reads the file it opened; the user must know it is gone.
        if (!m_fileGoneReported) {
            m_fileGoneReported = true;
            setMessage(Localizer::text("FileGone").arg(m_filePath), true);
            emit fileFailed(m_filePath);
        }
        return;
    }
    m_worker->checkForChanges();
}

void ResultDelegate::onFileChanged(quint64)
{
    reloadAction();
    setMessage(Localizer::text("FileChangedOutside"));
}

QString ResultDelegate::failureText(int code, const QString& message)
{
    // SQLite calls a file that was moved or replaced under its connection read-only: it is not.
    if (code == SQLITE_READONLY_DBMOVED)
        return Localizer::text("FileMovedUnderConnection");
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Localizer::text("FileLocked").arg(message);
    case SQLITE_NOTADB:
        return Localizer::text("NotADatabase");
    case SQLITE_READONLY:
        return Localizer::text("FileReadOnly").arg(message);
    default:
        return message;
    }
}

QString ResultDelegate::fileFailureText(int code, const QString& message) const
{
    // Without its extended code, a write refused because the file opened is no longer at its
    // place looks like one refused by a read-only file: the path tells them apart.
    const bool moved = (code & 0xff) == SQLITE_READONLY && !m_filePath.isEmpty() &&
                       (fileReplaced() || DatabaseFile::entryAt(m_filePath) == DatabaseFile::Entry::Nothing);
    return failureText(moved ? SQLITE_READONLY_DBMOVED : code, message);
}

bool ResultDelegate::hasOpenTransaction() const
{
    return m_transactionOpen;
}

bool ResultDelegate::isCommitting() const
{
    return m_commitId != 0;
}

ResultDelegate::Settling ResultDelegate::settleOpenTransaction(Prompter& prompter, QWidget* parent)
{
    if (isCommitting())
        return Settling::Committing;  // asked already: its end is awaited
    if (!m_transactionOpen)
        return Settling::Settled;
    switch (prompter.askAboutOpenTransaction(parent)) {
    case Prompter::OpenTransactionChoice::Stay:
        return Settling::Stay;
    case Prompter::OpenTransactionChoice::RollBack:
        return Settling::Settled;  // letting the file go rolls it back
    case Prompter::OpenTransactionChoice::Commit:
        break;
    }
    // Another program reading the file makes a commit wait for it: the window goes on meanwhile.
    m_commitId = m_worker->commitTransaction();
    setMessage(Localizer::text("StatusCommitting"));
    return Settling::Committing;
}

void ResultDelegate::onTransactionCommitted(quint64 id, int code, const QString& message)
{
    if (id != m_commitId)
        return;
    m_commitId = 0;
    const bool committed = code == SQLITE_OK;
    if (committed) {
        m_transactionOpen = false;
        setMessage(QString());
    } else {
        setMessage(Localizer::text("CommitFailed").arg(failureText(code, message)), true);
    }
    finishRun();
    emit transactionSettled(committed);
}

void ResultDelegate::closeFile()
{
    // Results of the file's reads that are still on their way are not shown.
    m_model->expect(m_worker->closeFile());
    m_editor->forgetChanges();
    m_fileCheckTimer.stop();
    m_filePath.clear();
    m_transactionOpen = false;
    m_runningRead = 0;
    m_runningStatement = 0;
    m_openId = 0;
    m_namesId = 0;
    m_fileIdentity = {};
    if (m_commitId != 0) {
        // Let go while committing: the commit ran ahead of the close, and the close rolls back what it left.
        m_commitId = 0;
        emit transactionSettled(false);
    }
    m_counting = false;
    clearAll();
    finishRun();
}

bool ResultDelegate::showTableNames(const QStringList& tables, const QStringList& views)
{
    const QString selected = selectedTable();
    const QStringList names = tables + views;
    m_selectedName = names.contains(selected) ? selected : names.value(0);
    if (m_tablesPopUpButton) {
        const QSignalBlocker quiet(m_tablesPopUpButton);
        m_tablesPopUpButton->clear();
        m_tablesPopUpButton->addItems(tables);
        if (!views.isEmpty()) {
            if (!tables.isEmpty())
                m_tablesPopUpButton->insertSeparator(m_tablesPopUpButton->count());
            m_tablesPopUpButton->addItems(views);
        }
        m_tablesPopUpButton->setCurrentIndex(
            m_selectedName.isEmpty() ? -1 : m_tablesPopUpButton->findText(m_selectedName, Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    return selectedTable() != selected;
}

void ResultDelegate::onSchemaRead(quint64 ticket, const QStringList& statements)
{
    // The schema of the table whose rows are shown or on their way, and of no other.
    if (m_schemaTextView && ticket == m_model->ticket())
        m_schemaTextView->setPlainText(statements.join(QStringLiteral("\n\n")));
}

void ResultDelegate::onNamesFailed(quint64 id, int code, const QString& message)
{
    if (id != m_namesId)
        return;
    m_namesId = 0;
    // Held by another program, say: the tables and rows shown stay, and the user learns why
    // they were not shown afresh.
    setMessage(failureText(code, message), true);
}

void ResultDelegate::onNamesListed(quint64 id, const QStringList& tables, const QStringList& views)
{
    // Only the names after the run under way: a file left since has names of its own.
    if (id == m_runningStatement)
        m_selectionChangedByRun = showTableNames(tables, views);
    if (id != m_namesId)
        return;
    m_namesId = 0;
    // The table shown is gone or renamed: the first one shows; otherwise the rows shown are
    // read afresh where they are. A query's result is not run again.
    if (showTableNames(tables, views))
        changeTableAction();
    else if (!m_showingQuery && hasSelectedTable())
        refreshShownRows();
}

void ResultDelegate::changeTableAction()
{
    if (hasSelectedTable())
        setConsoleText(QStringLiteral("SELECT * FROM ") + DB::quoteIdentifierIfNeeded(selectedTable()));
    updateTableView();
}

void ResultDelegate::execAction()
{
    const QString text = textToRun();
    m_history->remember(text);
    const SqlWorkerHost::ConsoleRun run = m_worker->runConsole(text);
    m_runningStatement = run.id;
    m_consoleTicket = run.ticket;
    m_runClock.start();
    m_elapsedTicker.start();
    setMessage(QString());
    updateStopButton();
}

void ResultDelegate::clearAction()
{
    setConsoleText(QString());
}

void ResultDelegate::stopAction()
{
    m_worker->stop();
}

void ResultDelegate::clearAll()
{
    setConsoleText(QString());
    if (m_schemaTextView)
        m_schemaTextView->clear();
    if (m_tablesPopUpButton)
        m_tablesPopUpButton->clear();
    m_selectedName.clear();
    m_model->removeAllColumns();
    setMessage(QString());
    if (m_rowCountLabel)
        m_rowCountLabel->clear();
}

void ResultDelegate::filterAction(const QStringList& filters)
{
    // Filters narrow a table or view; a query's result is narrowed by editing the query.
    if (m_showingQuery || !hasSelectedTable())
        return;
    m_filters = filters;
    m_runningRead = m_worker->browse(selectedTable(), m_sortColumn, m_sortDescending, m_filters);
    m_model->expect(m_runningRead);
    m_filterTicket = m_runningRead;
    updateStopButton();
}

void ResultDelegate::updateTableView()
{
    m_showingQuery = false;
    resetSort();
    resetFilters();
    if (!hasSelectedTable()) {
        m_model->expect(m_worker->endRead());
        m_model->clear();
        m_runningRead = 0;
        m_counting = false;
        finishRun();
        return;
    }
    m_runningRead = m_worker->browse(selectedTable());
    m_model->expect(m_runningRead);
    m_worker->readSchema(m_runningRead, selectedTable());
    updateStopButton();
}

void ResultDelegate::sortByColumn(int column)
{
    if (m_model->columnCount() == 0 || (m_showingQuery && !m_lastOutcome.sortable)) {
        setMessage(Localizer::text("CannotSort"), true);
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
    m_sortTicket = m_showingQuery ? m_worker->sortQuery(m_sortColumn, m_sortDescending)
                                  : m_worker->browse(selectedTable(), m_sortColumn, m_sortDescending, m_filters);
    m_runningRead = m_sortTicket;
    m_model->expect(m_sortTicket);
    // A sort of a long table takes a while: the message line shows for how long.
    m_runClock.start();
    m_elapsedTicker.start();
    updateStopButton();
}

QAction* ResultDelegate::addTableAction(const char* name, const QString& text, const QKeySequence& keys)
{
    auto* action = new QAction(text, m_tableView);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(keys);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_tableView->addAction(action);
    return action;
}

void ResultDelegate::addCopyActions()
{
    connect(addTableAction("actionCopy", Localizer::text("ActionCopy"), QKeySequence::Copy), &QAction::triggered, this,
            [this] { copyAction(false); });
    connect(addTableAction("actionCopyWithHeaders", Localizer::text("ActionCopyWithHeaders"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)),
            &QAction::triggered, this, [this] { copyAction(true); });
    connect(addTableAction("actionSelectAll", Localizer::text("ActionSelectAll"), QKeySequence::SelectAll), &QAction::triggered, this,
            &ResultDelegate::selectAllAction);
    connect(addTableAction("actionSelectRows", Localizer::text("ActionSelectRows"), QKeySequence(Qt::SHIFT | Qt::Key_Space)),
            &QAction::triggered, this, &ResultDelegate::selectRowsAction);
    connect(addTableAction("actionExportShown", Localizer::text("ActionExportCsv"), QKeySequence()), &QAction::triggered, this,
            [this] { exportAction(false); });
    // The view's actions are its context menu.
    m_tableView->setContextMenuPolicy(Qt::ActionsContextMenu);
    // Any other change of the selection ends "every row".
    connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_selectingAll)
            m_allRowsSelected = false;
    });
}

void ResultDelegate::addEditActions()
{
    const auto add = [this](const char* name, const QString& text, const QKeySequence& keys) {
        QAction* action = addTableAction(name, text, keys);
        m_editActions.append(action);
        return action;
    };
    auto* separator = new QAction(m_tableView);
    separator->setSeparator(true);
    m_tableView->addAction(separator);
    connect(add("actionSetNull", Localizer::text("ActionSetNull"), QKeySequence()), &QAction::triggered, this,
            &ResultDelegate::setNullAction);
    connect(add("actionInsertRow", Localizer::text("ActionInsertRow"), QKeySequence()), &QAction::triggered, this,
            &ResultDelegate::insertRowAction);
    connect(add("actionDeleteRows", Localizer::text("ActionDeleteRows"), QKeySequence()), &QAction::triggered, this,
            &ResultDelegate::deleteRowsAction);
    // Ctrl+Z in the table: in the console it undoes typing, as ever.
    QAction* undo = add("actionUndoChange", Localizer::text("ActionUndoChange"), QKeySequence::Undo);
    m_editActions.removeOne(undo);  // a change to another table can be undone from anywhere
    connect(undo, &QAction::triggered, this, &ResultDelegate::undoAction);
    updateEditActions();
}

void ResultDelegate::updateEditActions()
{
    const bool changeable = canChangeRows();
    for (const QPointer<QAction>& action : std::as_const(m_editActions)) {
        if (action)
            action->setEnabled(changeable);
    }
}

bool ResultDelegate::canChangeRows() const
{
    return !m_showingQuery && hasSelectedTable() && m_model->rowsHaveKeys();
}

TableEditor* ResultDelegate::editor() const
{
    return m_editor;
}

void ResultDelegate::onCellEdited(qint64 row, int column, const QString& text)
{
    const QVariantList key = m_model->keyOf(row);
    if (!canChangeRows() || key.isEmpty() || column >= m_model->columns().size())
        return;
    m_editor->setValue(selectedTable(), key, m_model->columns()[column], TypedValue::fromText(text));
}

void ResultDelegate::setNullAction()
{
    if (!canChangeRows()) {
        setMessage(Localizer::text("ReadOnlyRows"), true);
        return;
    }
    if (!m_tableView || !m_tableView->selectionModel())
        return;
    // The selected cells, not their rows: one change, which one Undo takes back.
    QList<QVariantList> keys;
    QStringList columns;
    for (const QModelIndex& index : m_tableView->selectionModel()->selectedIndexes()) {
        const QVariantList key = m_model->keyOf(m_model->wholeRow(index.row()));
        if (key.isEmpty()) {
            setMessage(Localizer::text("RowsNotReadYet"), true);
            return;
        }
        if (m_model->data(index, ResultTableModel::TypeRole).toInt() == SQLITE_NULL)
            continue;
        keys.append(key);
        columns.append(m_model->columns().value(index.column()));
    }
    if (!keys.isEmpty())
        m_editor->setNull(selectedTable(), keys, columns);
}

void ResultDelegate::insertRowAction()
{
    if (!canChangeRows()) {
        setMessage(Localizer::text("ReadOnlyRows"), true);
        return;
    }
    m_editor->insertRow(selectedTable());
}

void ResultDelegate::deleteRowsAction()
{
    if (!canChangeRows()) {
        setMessage(Localizer::text("ReadOnlyRows"), true);
        return;
    }
    QList<qint64> rows;
    QList<int> columns;
    selectedRowsAndColumns(rows, columns);
    const qint64 count = m_allRowsSelected ? m_model->totalRows() : rows.size();
    if (count == 0)
        return;
    if (count > kMostRowsDeletedAtOnce) {
        setMessage(Localizer::text("TooManyRowsToDelete").arg(QLocale().toString(kMostRowsDeletedAtOnce)), true);
        return;
    }
    if (m_allRowsSelected) {
        rows.clear();
        for (qint64 row = 0; row < count; ++row)
            rows.append(row);
    }
    QList<QVariantList> keys;
    for (const qint64 row : std::as_const(rows)) {
        keys.append(m_model->keyOf(row));
        if (keys.last().isEmpty()) {
            setMessage(Localizer::text("RowsNotReadYet"), true);
            return;
        }
    }
    const QString table = selectedTable();
    const QString question = count == 1 ? Localizer::text("DeleteRowQuestion").arg(table)
                                        : Localizer::text("DeleteRowsQuestion").arg(QLocale().toString(count), table);
    if (m_prompter && !m_prompter->confirm(m_tableView ? m_tableView->window() : nullptr, question,
                                           Localizer::text("DeleteRowsInfo"), Localizer::text("Delete"),
                                           Localizer::text("Cancel")))
        return;
    m_editor->deleteRows(table, keys);
}

void ResultDelegate::undoAction()
{
    if (!m_editor->canUndo()) {
        setMessage(Localizer::text("NothingToUndo"));
        return;
    }
    m_editor->undo();
}

void ResultDelegate::onChangeEnded(TableEditor::Action action, const QString& table, const ChangeOutcome& outcome)
{
    if (outcome.changedSince) {
        setMessage(Localizer::text("UndoRowChangedSince"), true);
        return;
    }
    if (!outcome.ok()) {
        const char* key = action == TableEditor::Action::Undo ? "UndoFailed" : "ChangeFailed";
        setMessage(Localizer::text(key).arg(fileFailureText(outcome.code, outcome.message)), true);
        return;
    }
    QString text;
    switch (action) {
    case TableEditor::Action::SetValue:
        text = Localizer::text("ValueChanged");
        break;
    case TableEditor::Action::SetNull:
        text = outcome.rows == 1 ? Localizer::text("ValueSetNull")
                                 : Localizer::text("ValuesSetNull").arg(QLocale().toString(outcome.rows));
        break;
    case TableEditor::Action::InsertRow:
        text = Localizer::text("RowInserted");
        m_revealLastRow = m_sortColumn < 0 && m_filters.join(QString()).trimmed().isEmpty();
        break;
    case TableEditor::Action::DeleteRows:
        text = outcome.rows == 1 ? Localizer::text("RowsDeletedOne")
                                 : Localizer::text("RowsDeletedMany").arg(QLocale().toString(outcome.rows));
        if (m_tableView)
            m_tableView->clearSelection();
        m_allRowsSelected = false;
        break;
    case TableEditor::Action::Undo:
        text = Localizer::text("ChangeUndone");
        break;
    }
    if (outcome.undoTooLarge)
        text = Localizer::text("UndoTooLarge").arg(QLocale().toString(RowWriter::kMostBytesHeld / (1024 * 1024)));
    // Rows changed by triggers, cascades or REPLACE are not the change's own: Undo leaves them.
    if (outcome.sideEffects)
        text += QLatin1Char(' ') + Localizer::text("SideEffectsNotUndone");
    setMessage(text);
    if (!m_showingQuery && table == selectedTable())
        refreshShownRows(outcome.rowsKept);
}

void ResultDelegate::refreshShownRows(bool rowsKept)
{
    // In the table's own order, a change that moved no row leaves every row where it was:
    // the rows are read again where they are, without counting them again.
    const bool inKeyOrder = m_sortColumn < 0 && m_filters.join(QString()).trimmed().isEmpty();
    m_refreshTicket = rowsKept && inKeyOrder ? m_worker->reread()
                                             : m_worker->browse(selectedTable(), m_sortColumn, m_sortDescending, m_filters);
    m_model->expect(m_refreshTicket);
}

void ResultDelegate::revealLastRow()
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

void ResultDelegate::setPrompter(Prompter* prompter)
{
    m_prompter = prompter;
}

void ResultDelegate::selectAllAction()
{
    if (!m_tableView)
        return;
    m_selectingAll = true;
    m_tableView->selectAll();
    m_selectingAll = false;
    m_allRowsSelected = m_model->rowCount() > 0;
}

void ResultDelegate::selectRowsAction()
{
    if (!m_tableView || !m_tableView->selectionModel())
        return;
    QItemSelectionModel* const selection = m_tableView->selectionModel();
    QModelIndexList cells = selection->selectedIndexes();
    if (m_tableView->currentIndex().isValid())
        cells.append(m_tableView->currentIndex());
    QList<int> rows;
    for (const QModelIndex& index : std::as_const(cells))
        rows.append(index.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // One range a row: ranges that overlap would list their cells twice.
    QItemSelection whole;
    for (const int row : std::as_const(rows))
        whole.select(m_model->index(row, 0), m_model->index(row, m_model->columnCount() - 1));
    selection->select(whole, QItemSelectionModel::ClearAndSelect);
}

void ResultDelegate::copyAction(bool withHeaders)
{
    if (!m_tableView || !m_tableView->selectionModel() || m_model->columnCount() == 0)
        return;
    QList<qint64> ranges;  // pairs of first row and row count
    QList<int> columns;
    qint64 rows = 0;
    if (m_allRowsSelected) {
        rows = m_model->totalRows();
        ranges = {0, rows};
        for (int column = 0; column < m_model->columnCount(); ++column)
            columns.append(column);
    } else {
        QList<qint64> selectedRows;
        selectedRowsAndColumns(selectedRows, columns);
        for (const qint64 row : selectedRows) {
            if (!ranges.isEmpty() && ranges[ranges.size() - 2] + ranges.last() == row)
                ++ranges.last();
            else
                ranges << row << 1;
        }
        rows = selectedRows.size();
    }
    if (rows == 0)
        return;
    if (rows > kRowsCopiedWithoutAsking && m_prompter &&
        !m_prompter->confirm(m_tableView->window(), Localizer::text("CopyManyRows").arg(QLocale().toString(rows)),
                             Localizer::text("CopyManyRowsInfo"), Localizer::text("Copy"), Localizer::text("Cancel")))
        return;
    m_copyId = m_worker->copyRows(m_model->ticket(), ranges, columns, withHeaders);
    m_copying = true;
    setMessage(Localizer::text("Copying").arg(QLocale().toString(rows)));
    updateStopButton();
}

void ResultDelegate::onCopyEnded(quint64 id)
{
    if (id != m_copyId || !m_copying)
        return;
    m_copying = false;
    finishRun();
}

void ResultDelegate::selectedRowsAndColumns(QList<qint64>& rows, QList<int>& columns) const
{
    rows.clear();
    columns.clear();
    if (!m_tableView || !m_tableView->selectionModel())
        return;
    for (const QModelIndex& index : m_tableView->selectionModel()->selectedIndexes()) {
        rows.append(m_model->wholeRow(index.row()));
        columns.append(index.column());
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::sort(columns.begin(), columns.end());
    columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
}

void ResultDelegate::onRowsCopied(quint64 id, const QString& text, const QString& html, qint64 rows)
{
    if (id != m_copyId)
        return;
    auto* data = new QMimeData;  // the clipboard takes it
    data->setText(text);
    data->setHtml(html);
    QGuiApplication::clipboard()->setMimeData(data);
    setMessage(rows == 1 ? Localizer::text("CopiedOne") : Localizer::text("CopiedMany").arg(QLocale().toString(rows)));
    onCopyEnded(id);
}

int ResultDelegate::sortColumn() const
{
    return m_sortColumn;
}

bool ResultDelegate::isSortedDescending() const
{
    return m_sortDescending;
}

void ResultDelegate::resetSort()
{
    m_sortColumn = -1;
    m_sortDescending = false;
    m_sortTicket = 0;
    showSortIndicator();
}

void ResultDelegate::resetFilters()
{
    m_filters.clear();
    m_filterTicket = 0;
    if (auto* header = m_tableView ? qobject_cast<FilterHeader*>(m_tableView->horizontalHeader()) : nullptr) {
        header->clearFilters();
        header->setFiltersEnabled(!m_showingQuery);
    }
}

void ResultDelegate::showSortIndicator()
{
    if (!m_tableView)
        return;
    QHeaderView* header = m_tableView->horizontalHeader();
    header->setSortIndicatorShown(m_sortColumn >= 0);
    header->setSortIndicator(m_sortColumn, m_sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void ResultDelegate::onSourceReady(quint64 ticket, const QStringList& columns, const RowPage& firstPage, bool complete)
{
    if (ticket != m_model->ticket())
        return;
    // The rows of the latest read: the order and filters it was asked with are on screen.
    m_shownSortColumn = m_sortColumn;
    m_shownSortDescending = m_sortDescending;
    m_shownFilters = m_filters;
    if (ticket == m_refreshTicket) {
        m_model->refreshRows(ticket, columns, firstPage, complete);
        setCounting(!complete);
        if (complete && m_revealLastRow)
            revealLastRow();
        updateEditActions();
        showRowCount();
        emit rowsRefreshed();
        if (ticket == m_runningRead) {  // the rows put back after a stopped sort or filter
            m_runningRead = 0;
            finishRun();
        }
        return;
    }
    if (ticket == m_sortTicket) {
        const QString sorted = m_sortColumn < 0 ? Localizer::text("UnsortedIn")
                                                : Localizer::text("SortedIn").arg(columns.value(m_sortColumn));
        setMessage(sorted.arg(elapsedText(m_runClock.isValid() ? m_runClock.elapsed() : 0)));
    }
    m_model->showRows(ticket, columns, firstPage, complete);
    setCounting(!complete);
    // A new result starts at its top, with its columns fitted to the rows in view; a
    // filtered or sorted one keeps the widths the user sees while typing.
    if (m_tableView)
        m_tableView->scrollToTop();
    if (ticket != m_filterTicket && ticket != m_sortTicket)
        fitColumnsToContents();
    showSortIndicator();
    if (ticket == m_runningRead)
        m_runningRead = 0;
    if (ticket == m_consoleTicket)
        showQueryOutcome();
    updateEditActions();
    showRowCount();
    finishRun();
}

void ResultDelegate::onSourceFailed(quint64 ticket, const QStringList& columns, int code, const QString& message)
{
    if (ticket != m_model->ticket())
        return;
    // A stopped sort or filter has shown nothing yet: the rows before it are what the user
    // stopped at, never an empty grid that claims "0 rows".
    if (code == SQLITE_INTERRUPT && (ticket == m_sortTicket || ticket == m_filterTicket)) {
        putBackShownRows(ticket == m_sortTicket ? "SortingStopped" : "FilteringStopped");
        return;
    }
    // Rows read afresh that another program holds back: those shown stay, read before.
    const bool locked = (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
    if (!(locked && ticket == m_refreshTicket))
        m_model->showNoRows(ticket, columns);
    updateEditActions();
    setCounting(false);
    if (ticket == m_runningRead)
        m_runningRead = 0;
    if (code != SQLITE_INTERRUPT)
        setMessage(failureText(code, message), true);
    // Stopped before its first rows came: nothing was counted, so no count is claimed.
    if (code == SQLITE_INTERRUPT && m_rowCountLabel)
        m_rowCountLabel->clear();
    else
        showRowCount();
    finishRun();
}

void ResultDelegate::putBackShownRows(const char* stoppedKey)
{
    m_sortColumn = m_shownSortColumn;
    m_sortDescending = m_shownSortDescending;
    m_filters = m_shownFilters;
    m_sortTicket = 0;
    m_filterTicket = 0;
    showSortIndicator();
    if (auto* header = m_tableView ? qobject_cast<FilterHeader*>(m_tableView->horizontalHeader()) : nullptr)
        header->setFilters(m_filters);
    // The stop is the news; the clock of the stopped read is over.
    m_elapsedTicker.stop();
    m_runClock.invalidate();
    setMessage(Localizer::text(stoppedKey));
    // Read again under the old settings, keeping the place: the rows on screen stay until then.
    m_refreshTicket = m_showingQuery ? m_worker->sortQuery(m_sortColumn, m_sortDescending)
                                     : m_worker->browse(selectedTable(), m_sortColumn, m_sortDescending, m_filters);
    m_runningRead = m_refreshTicket;
    m_model->expect(m_refreshTicket);
    updateStopButton();
}

void ResultDelegate::onPageFailed(quint64 ticket, qint64 page, int code, const QString& message)
{
    // Dropped unread, or stopped while it was read (Stop was meant for something else): the
    // page is asked for again when its rows are painted.
    if (code == SQLITE_ABORT || code == SQLITE_INTERRUPT) {
        m_model->forgetPage(ticket, page);
        return;
    }
    m_model->markPageFailed(ticket, page);
    if (ticket == m_model->ticket())
        setMessage(Localizer::text("PageReadFailed").arg(failureText(code, message)), true);
}

void ResultDelegate::onRowsCounted(quint64 ticket, qint64 rows, bool complete)
{
    m_model->setCountedRows(ticket, rows, complete);
    if (ticket != m_model->ticket())
        return;
    setCounting(!complete);
    if (complete && ticket == m_consoleTicket)
        showQueryOutcome();
    if (complete && ticket == m_refreshTicket && m_revealLastRow)
        revealLastRow();
    showRowCount();
}

void ResultDelegate::onCountFailed(quint64 ticket, qint64 rows, int code, const QString& message)
{
    if (ticket != m_model->ticket())
        return;
    m_model->setCountedRows(ticket, rows, false);
    setCounting(false);
    const QString counted = QLocale().toString(m_model->totalRows());
    if (code == SQLITE_INTERRUPT) {
        if (m_rowCountLabel)
            m_rowCountLabel->setText(Localizer::text("RowCountStopped").arg(counted));
        if (ticket == m_consoleTicket && m_lastOutcome.code == SQLITE_OK)
            setMessage(Localizer::text("FirstRowsCountStopped").arg(elapsedText(m_lastRunMs)));
        return;
    }
    // A read that fails part-way says so: what is shown is not the whole result.
    if (m_rowCountLabel)
        m_rowCountLabel->setText(Localizer::text("RowCountFailed").arg(counted, message));
    setMessage(Localizer::text("ReadFailed").arg(counted, message), true);
}

void ResultDelegate::onConsoleRan(quint64 id, const RunOutcome& outcome)
{
    if (id != m_runningStatement)
        return;
    m_runningStatement = 0;
    m_lastOutcome = outcome;
    m_transactionOpen = outcome.transactionOpen;
    m_undoNote = m_editor->forgetChangesAfter(outcome) ? QLatin1Char(' ') + Localizer::text("UndoEmptied") : QString();
    m_lastRunMs = m_runClock.isValid() ? m_runClock.elapsed() : 0;
    m_elapsedTicker.stop();
    // Its rows come next, under this ticket, unless a read asked for since replaces them.
    if (outcome.showsQuery && m_model->ticket() < m_consoleTicket) {
        m_runningRead = m_consoleTicket;
        m_model->expect(m_consoleTicket);
        m_showingQuery = true;
        resetSort();
        resetFilters();
    } else {
        m_consoleTicket = 0;
    }
    // A table that is gone from the pop-up is not shown either.
    if ((outcome.code == SQLITE_OK && !outcome.showsQuery) || (m_selectionChangedByRun && !outcome.showsQuery))
        changeTableAction();
    m_selectionChangedByRun = false;
    showRunOutcome();
    finishRun();
}

void ResultDelegate::showRunOutcome()
{
    const RunOutcome& outcome = m_lastOutcome;
    const QString elapsed = elapsedText(m_lastRunMs);
    QString message;
    bool isError = false;
    if (outcome.code == SQLITE_INTERRUPT) {
        message = Localizer::text("StatusStopped").arg(elapsed);
        if (outcome.message != QString::fromUtf8(sqlite3_errstr(SQLITE_INTERRUPT)))
            message += QStringLiteral(" — ") + outcome.message;
    } else if (outcome.code != SQLITE_OK) {
        message = outcome.severalStatements
                      ? Localizer::text("StatementFailed").arg(outcome.failedStatement).arg(failureText(outcome.code, outcome.message))
                      : failureText(outcome.code, outcome.message);
        isError = true;
    } else if (outcome.showsQuery) {
        return;  // told when its rows arrive
    } else {
        message = outcome.changes > 0 ? changesText(outcome.changes, elapsed) : Localizer::text("RunDone").arg(elapsed);
    }
    if (outcome.transactionOpen)
        message += QLatin1Char(' ') + Localizer::text("TransactionOpen");
    setMessage(message + m_undoNote, isError);
}

void ResultDelegate::showQueryOutcome()
{
    // A failure after the query keeps its message; the rows of the query are shown all the same.
    if (m_lastOutcome.code != SQLITE_OK)
        return;
    const QString elapsed = elapsedText(m_lastRunMs);
    QString message = m_model->isCountComplete() ? rowsText(m_model->totalRows()) + QLatin1Char(' ') + Localizer::text("InTime").arg(elapsed)
                                                 : Localizer::text("FirstRowsIn").arg(elapsed);
    // A statement that changes data is not run again to be read: only the rows kept show.
    if (m_lastOutcome.storedRows > m_model->totalRows() && m_model->isCountComplete())
        message += QLatin1Char(' ') + Localizer::text("StoredRowsCut")
                                          .arg(QLocale().toString(m_model->totalRows()), QLocale().toString(m_lastOutcome.storedRows));
    if (m_lastOutcome.transactionOpen)
        message += QLatin1Char(' ') + Localizer::text("TransactionOpen");
    setMessage(message + m_undoNote);
}

void ResultDelegate::finishRun()
{
    if (isRunning())
        return;
    // A count of seconds says nothing once the wait is over.
    if (m_showsElapsed)
        setMessage(QString());
    m_elapsedTicker.stop();
    m_runClock.invalidate();
    updateStopButton();
    emit runFinished();
}

void ResultDelegate::showElapsed()
{
    if (!isRunning() || !m_runClock.isValid())
        return;
    // Opening takes long only when another program holds the file: the wait shows.
    const char* key = m_openId != 0 ? "StatusOpening" : "StatusRunning";
    setMessage(Localizer::text(key).arg(elapsedText(m_runClock.elapsed())));
    m_showsElapsed = true;
}

void ResultDelegate::showRowCount()
{
    if (!m_rowCountLabel)
        return;
    const qint64 rows = m_model->totalRows();
    m_rowCountLabel->setText(m_model->isCountComplete() ? rowsText(rows)
                                                        : Localizer::text("RowCountSoFar").arg(QLocale().toString(rows)));
}

void ResultDelegate::setMessage(const QString& text, bool isError)
{
    m_showsElapsed = false;
    if (!m_messageLabel)
        return;
    m_messageLabel->setText(text);
    m_messageLabel->setToolTip(text);  // the whole text, should the line be too short for it
    m_messageLabel->setStyleSheet(isError ? QStringLiteral("color: %1;").arg(PaletteTones::errorText(m_messageLabel->palette()).name())
                                          : QString());
}

void ResultDelegate::setCounting(bool counting)
{
    m_counting = counting;
    updateStopButton();
}

void ResultDelegate::updateStopButton()
{
    if (m_stopButton)
        m_stopButton->setEnabled(isRunning() || isCounting());
}

void ResultDelegate::fitColumnsToContents()
{
    if (!m_tableView)
        return;
    m_tableView->resizeColumnsToContents();
    QHeaderView* header = m_tableView->horizontalHeader();
    for (int column = 0; column < header->count(); ++column)
        header->resizeSection(column, std::clamp(header->sectionSize(column), kNarrowestColumn, kWidestColumn));
}

bool ResultDelegate::hasSelectedTable() const
{
    return !selectedTable().isEmpty();
}

QString ResultDelegate::selectedTable() const
{
    if (!m_tablesPopUpButton)
        return m_selectedName;
    return m_tablesPopUpButton->currentIndex() >= 0 ? m_tablesPopUpButton->currentText() : QString();
}

QString ResultDelegate::textToRun() const
{
    if (!m_textView)
        return {};
    // With text selected, only the selection runs; folded long lines run whole.
    return SqlConsole::textOf(*m_textView, m_textView->textCursor());
}

void ResultDelegate::setConsoleText(const QString& text)
{
    if (m_textView)
        m_textView->setPlainText(text);
}
