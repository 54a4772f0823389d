#include "browser/ResultDelegate.h"

#include "browser/ConsoleController.h"
#include "browser/CopyController.h"
#include "browser/ExportController.h"
#include "browser/GridSelection.h"
#include "browser/ImportController.h"
#include "browser/MessageLine.h"
#include "browser/ResultGridController.h"
#include "browser/ResultTableModel.h"
#include "browser/RowEditController.h"
#include "browser/SchemaViewController.h"
#include "browser/TableEditor.h"
#include "browser/TablePicker.h"
#include "db/AttachedFiles.h"
#include "db/DB.h"
#include "db/RunOutcome.h"
#include "db/SqlWorkerHost.h"
#include "db/WorkerEvents.h"

#include <QPushButton>

#include <sqlite3.h>

#include <utility>

ResultDelegate::ResultDelegate(QObject* parent)
    : QObject(parent), m_worker(new SqlWorkerHost(this)), m_messages(new MessageLine(this)), m_picker(new TablePicker(this)),
      m_editor(new TableEditor(m_worker, this)), m_file(new OpenFileController(m_worker, m_messages, this)),
      m_grid(new ResultGridController({m_worker, m_messages, m_picker}, this)),
      m_console(new ConsoleController({m_worker, m_messages, m_picker, m_file, m_editor, m_grid->model()}, this)),
      m_copier(new CopyController({m_worker, m_messages, m_grid->model(), m_grid->selection()}, this)),
      m_exporter(new ExportController(m_worker, m_messages, m_grid->model(), this)),
      m_rowEditor(new RowEditController({m_worker, m_editor, m_grid, m_picker, m_messages, m_file}, this)),
      m_schema(new SchemaViewController(m_worker, m_grid->model(), this))
{
    connectFile();
    connectGrid();
    connect(m_console, &ConsoleController::ran, this, &ResultDelegate::onConsoleRan);
    connect(m_console, &ConsoleController::started, this, [this] {
        m_runRowsShown = true;
        emit runStarted();
    });
    connect(m_console, &ConsoleController::activityChanged, this, &ResultDelegate::onActivityChanged);
    connect(m_copier, &CopyController::activityChanged, this, &ResultDelegate::onActivityChanged);
    connect(m_exporter, &ExportController::activityChanged, this, &ResultDelegate::onActivityChanged);
    connect(m_worker->events(), &WorkerEvents::valueRead, this, &ResultDelegate::valueRead);
    connect(m_worker->events(), &WorkerEvents::resultsKept, this, [this](ExecutionId, const QList<QueryResult>& results) {
        emit resultsKept(results);
    });

    // An imported table is shown once the file's names are listed again.
    m_importer = new ImportController({m_worker, m_messages, m_file, m_picker}, this);
    connect(m_importer, &ImportController::activityChanged, this, &ResultDelegate::onActivityChanged);
    connect(m_importer, &ImportController::imported, this, [this](const QString& table) {
        m_importedTable = table;
        m_file->reloadAction();
    });
}

ImportController* ResultDelegate::importer() const
{
    return m_importer;
}

ResultDelegate::~ResultDelegate() = default;

void ResultDelegate::connectFile()
{
    connect(m_file, &OpenFileController::opening, m_editor, &TableEditor::forgetChanges);
    connect(m_file, &OpenFileController::tablesListed, this, &ResultDelegate::showTables);
    connect(m_file, &OpenFileController::namesListedAgain, this, &ResultDelegate::onNamesListedAgain);
    connect(m_file, &OpenFileController::openFailed, this, &ResultDelegate::clearAll);
    connect(m_file, &OpenFileController::letGo, this, &ResultDelegate::onFileLetGo);
    connect(m_file, &OpenFileController::readsEnded, m_grid, &ResultGridController::endReads);
    connect(m_file, &OpenFileController::fileFailed, this, &ResultDelegate::fileFailed);
    connect(m_file, &OpenFileController::transactionSettled, this, &ResultDelegate::transactionSettled);
    connect(m_file, &OpenFileController::activityChanged, this, &ResultDelegate::onActivityChanged);
}

void ResultDelegate::connectGrid()
{
    connect(m_grid, &ResultGridController::rowsShown, m_console, &ConsoleController::onRowsShown);
    connect(m_grid, &ResultGridController::rowsCounted, m_console, &ConsoleController::onRowsCounted);
    connect(m_grid, &ResultGridController::countStopped, m_console, &ConsoleController::onCountStopped);
    connect(m_grid, &ResultGridController::rowsRefreshed, this, &ResultDelegate::rowsRefreshed);
    connect(m_grid, &ResultGridController::activityChanged, this, &ResultDelegate::onActivityChanged);
    connect(m_grid, &ResultGridController::countingChanged, this, &ResultDelegate::updateStopButton);
}

void ResultDelegate::setWidgets(const Widgets& widgets)
{
    setTextView(widgets.textView);
    setTableView(widgets.tableView);
    setTablesPopUpButton(widgets.tablesPopUpButton);
    setExecButton(widgets.execButton);
    setClearButton(widgets.clearButton);
    setStopButton(widgets.stopButton);
    setMessageLabel(widgets.messageLabel);
    setRowCountLabel(widgets.rowCountLabel);
    setSchemaTextView(widgets.schemaTextView);
    setExportProgressBar(widgets.exportProgressBar);
}

QPlainTextEdit* ResultDelegate::textView() const
{
    return m_console->textView();
}

void ResultDelegate::setTextView(QPlainTextEdit* textView)
{
    m_console->setTextView(textView);
}

QTableView* ResultDelegate::tableView() const
{
    return m_grid->tableView();
}

void ResultDelegate::setTableView(QTableView* tableView)
{
    m_grid->setTableView(tableView);
    if (!tableView)
        return;
    // The context menu: copying and exporting first, then the changes to rows.
    m_copier->addActionsTo(tableView);
    m_exporter->addActionsTo(tableView);
    m_rowEditor->addActionsTo(tableView);
}

QComboBox* ResultDelegate::tablesPopUpButton() const
{
    return m_picker->popUp();
}

void ResultDelegate::setTablesPopUpButton(QComboBox* popUp)
{
    m_picker->setPopUp(popUp);
}

QPushButton* ResultDelegate::execButton() const
{
    return m_console->execButton();
}

void ResultDelegate::setExecButton(QPushButton* button)
{
    m_console->setExecButton(button);
}

QPushButton* ResultDelegate::clearButton() const
{
    return m_console->clearButton();
}

void ResultDelegate::setClearButton(QPushButton* button)
{
    m_console->setClearButton(button);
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
    return m_messages->label();
}

void ResultDelegate::setMessageLabel(QLabel* label)
{
    m_messages->setLabel(label);
}

QPlainTextEdit* ResultDelegate::schemaTextView() const
{
    return m_schema->textView();
}

void ResultDelegate::setSchemaTextView(QPlainTextEdit* textView)
{
    m_schema->setTextView(textView);
}

void ResultDelegate::setExportProgressBar(QProgressBar* bar)
{
    m_exporter->setProgressBar(bar);
}

QLabel* ResultDelegate::rowCountLabel() const
{
    return m_grid->rowCountLabel();
}

void ResultDelegate::setRowCountLabel(QLabel* label)
{
    m_grid->setRowCountLabel(label);
}

void ResultDelegate::setPrompter(Prompter* prompter)
{
    m_importer->setPrompter(prompter);
    m_copier->setPrompter(prompter);
    m_exporter->setPrompter(prompter);
    m_rowEditor->setPrompter(prompter);
}

ResultTableModel* ResultDelegate::model() const
{
    return m_grid->model();
}

ConsoleHistory* ResultDelegate::history() const
{
    return m_console->history();
}

TableEditor* ResultDelegate::editor() const
{
    return m_editor;
}

RowEditController* ResultDelegate::rowEditor() const
{
    return m_rowEditor;
}

OpenFileController* ResultDelegate::openFileController() const
{
    return m_file;
}

ConsoleController* ResultDelegate::console() const
{
    return m_console;
}

ResultGridController* ResultDelegate::grid() const
{
    return m_grid;
}

bool ResultDelegate::isRunning() const
{
    return m_file->isRunning() || m_console->isRunning() || m_grid->isReading() || m_exporter->isExporting() ||
           m_copier->isCopying() || m_importer->isImporting();
}

bool ResultDelegate::isCounting() const
{
    return m_grid->isCounting() || m_grid->isJumping();
}

void ResultDelegate::openFile(const QString& path)
{
    m_file->openFile(path);
    m_grid->setFileReadOnly(m_file->isReadOnly());
}

void ResultDelegate::closeFile()
{
    rememberShownTable();
    m_shownTable.clear();
    m_file->closeFile();
}

void ResultDelegate::setTableLooks(const TableLooks& looks)
{
    m_looks = looks;
}

void ResultDelegate::rememberShownTable()
{
    if (m_shownTable.isEmpty() || m_grid->showsQuery() || filePath().isEmpty() || !m_looks.remember)
        return;
    m_looks.remember(filePath(), m_shownTable, m_grid->look());
}

ResultDelegate::Said ResultDelegate::said() const
{
    return m_messages->clockRunning() ? Said{} : Said{m_messages->text(), m_messages->isError()};
}

void ResultDelegate::sayAgain(const Said& said)
{
    if (!m_messages->clockRunning())
        m_messages->show(said.text, said.isError);
}

void ResultDelegate::preferTable(const QString& table)
{
    m_preferredTable = table;
}

void ResultDelegate::reloadAction()
{
    m_file->reloadAction();
}

void ResultDelegate::checkFileAction()
{
    m_file->checkFileAction();
}

QString ResultDelegate::filePath() const
{
    return m_file->filePath();
}

bool ResultDelegate::hasOpenTransaction() const
{
    return m_file->hasOpenTransaction();
}

bool ResultDelegate::isCommitting() const
{
    return m_file->isCommitting();
}

ResultDelegate::Settling ResultDelegate::settleOpenTransaction(Prompter& prompter, QWidget* parent)
{
    return m_file->settleOpenTransaction(prompter, parent);
}

void ResultDelegate::reportFileProblem(const QString& text)
{
    m_messages->show(text, true);
}

void ResultDelegate::setBusyTimeout(int milliseconds)
{
    m_worker->setBusyTimeout(milliseconds);
}

bool ResultDelegate::finishWorker()
{
    m_file->stopWatching();
    return m_worker->finish();
}

void ResultDelegate::onFileLetGo(ReadTicket lastTicket)
{
    // Results of the file's reads that are still on their way are not shown.
    m_grid->endReads(lastTicket);
    m_editor->forgetChanges();
    clearAll();
}

void ResultDelegate::onNamesListedAgain(const QStringList& tables, const QStringList& views)
{
    // The table shown is gone or renamed: the first one shows; otherwise the rows shown are
    // read again where they are. A query's result is not run again.
    if (!m_importedTable.isEmpty() && tables.contains(m_importedTable)) {
        m_picker->clear();
        m_picker->showNames(tables, views, std::exchange(m_importedTable, QString()));
        showChosenTable();
        return;
    }
    if (m_picker->showNames(tables, views))
        showChosenTable();
    else if (!m_grid->showsQuery() && m_picker->hasSelection())
        m_grid->readRowsAgain();
}

void ResultDelegate::showTables(const QStringList& tables, const QStringList& views)
{
    if (tables.isEmpty() && views.isEmpty()) {
        clearAll();
        return;
    }
    m_picker->showNames(tables, views, std::exchange(m_preferredTable, QString()));
    changeTableAction();
}

bool ResultDelegate::showTableNames(const QStringList& tables, const QStringList& views)
{
    return m_picker->showNames(tables, views);
}

void ResultDelegate::changeTableAction()
{
    // What the line said of the table shown before ("3 rows copied") is not true of this one.
    m_messages->clear();
    showChosenTable();
}

void ResultDelegate::leaveConsoleEmptyOnce()
{
    m_leaveConsoleOnce = true;
}

void ResultDelegate::showChosenTable()
{
    if (m_picker->hasSelection() && !std::exchange(m_leaveConsoleOnce, false)) {
        // A table of an attached file is named with its schema: "sales"."orders".
        const QString table = m_picker->selected();
        const QString quoted = AttachedFiles::quotedName(filePath(), table);
        m_console->offerText(QStringLiteral("SELECT * FROM ") +
                             (quoted == DB::quoteIdentifier(table) ? DB::quoteIdentifierIfNeeded(table) : quoted));
    }
    updateTableView();
}

void ResultDelegate::updateTableView()
{
    if (!m_picker->hasSelection()) {
        m_grid->showNothing();
        return;
    }
    const QString table = m_picker->selected();
    rememberShownTable();
    const std::optional<ResultGridController::Look> look =
        m_looks.recall && !filePath().isEmpty() ? m_looks.recall(filePath(), table) : std::nullopt;
    m_shownTable = table;
    m_schema->showSchemaOf(m_grid->showTable(table, look), table);
    emit tableShown(table);
}

void ResultDelegate::clearAll()
{
    m_console->offerText(QString());
    m_schema->clear();
    m_picker->clear();
    m_grid->clear();
    m_messages->clear();
}

void ResultDelegate::execAction()
{
    m_console->execAction();
}

void ResultDelegate::showKeptResult(const QueryResult& result)
{
    m_messages->clear();
    const ReadTicket ticket = m_worker->showResult(result);
    m_grid->showQueryRows(ticket, !result.stored);
}

void ResultDelegate::runCurrentAction()
{
    m_console->runCurrentAction();
}

void ResultDelegate::clearAction()
{
    m_console->clearAction();
}

void ResultDelegate::stopAction()
{
    m_worker->stop();
}

void ResultDelegate::setRunRowsShown(bool shown)
{
    m_runRowsShown = shown;
}

void ResultDelegate::onConsoleRan(const RunOutcome& outcome, ReadTicket ticket, bool selectionChanged)
{
    if (outcome.showsQuery && !m_runRowsShown) {
        // Kept for the tab the run began in (resultsKept); the worker read them in place of
        // the rows on screen, which are to be shown again.
        m_console->forgetQueryRows();
        emit runRowsSetAside();
        return;
    }
    if (outcome.showsQuery) {
        if (!m_grid->showQueryRows(ticket, outcome.sortable))
            m_console->forgetQueryRows();
        return;
    }
    // A table that is gone from the pop-up is not shown either. Otherwise the text typed
    // stays: the rows of the table shown are read again where they are, with their sort and
    // filters, and after a query's rows the chosen table is shown afresh.
    if (selectionChanged)
        showChosenTable();
    else if (outcome.code == SQLITE_OK && m_grid->showsQuery())
        updateTableView();
    else if (outcome.code == SQLITE_OK)
        m_grid->readRowsAgainAfterRun();
}

void ResultDelegate::sortByColumn(int column)
{
    m_grid->sortByColumn(column);
}

int ResultDelegate::sortColumn() const
{
    return m_grid->sortColumn();
}

bool ResultDelegate::isSortedDescending() const
{
    return m_grid->isSortedDescending();
}

void ResultDelegate::filterAction(const QStringList& filters)
{
    m_grid->filterAction(filters);
}

void ResultDelegate::copyAction(bool withHeaders)
{
    m_copier->copyAction(withHeaders);
}

void ResultDelegate::selectAllAction()
{
    m_grid->selection()->selectAll();
}

void ResultDelegate::selectRowsAction()
{
    m_grid->selection()->selectRows();
}

void ResultDelegate::exportAction(bool sql)
{
    m_exporter->exportAction(sql ? ExportFormat::Kind::Sql : ExportFormat::Kind::Csv);
}

void ResultDelegate::exportAction(ExportFormat::Kind kind)
{
    m_exporter->exportAction(kind);
}

void ResultDelegate::exportDatabaseAction()
{
    m_exporter->exportDatabaseAction();
}

bool ResultDelegate::isExporting() const
{
    return m_exporter->isExporting();
}

TransferId ResultDelegate::readValue(const QModelIndex& index)
{
    return m_grid->readValue(index);
}

void ResultDelegate::setNullAction()
{
    m_rowEditor->setNullAction();
}

void ResultDelegate::insertRowAction()
{
    m_rowEditor->insertRowAction();
}

void ResultDelegate::deleteRowsAction()
{
    m_rowEditor->deleteRowsAction();
}

void ResultDelegate::undoAction()
{
    m_rowEditor->undoAction();
}

void ResultDelegate::onActivityChanged()
{
    updateStopButton();
    if (isRunning())
        return;
    // A count of seconds says nothing once the wait is over.
    m_messages->stopClock();
    emit runFinished();
}

void ResultDelegate::updateStopButton()
{
    if (m_stopButton)
        m_stopButton->setEnabled(isRunning() || isCounting());
}

SqlWorkerHost* ResultDelegate::worker() const
{
    return m_worker;
}
