#pragma once

#include "browser/TableEditor.h"
#include "db/DatabaseFile.h"
#include "db/RunOutcome.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

class ConsoleHistory;
class QAction;
class QKeySequence;
class Prompter;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class ResultTableModel;
struct RowPage;
class SqlWorkerHost;

// Drives the part of the main window that shows the connected database: the table
// pop-up, the SQL console and the result table, whose model it owns. Every read and every
// console statement runs on the SQL worker, which has a connection of its own to the file;
// the window's thread only sends requests and shows what comes back, so it never waits.
// It does not choose files: the navigation controller asks it to open one (the worker lists
// its tables, and the first is shown) or tells it that the file went away. Every widget is
// optional; without them the operations still run and the model still fills.
class ResultDelegate final : public QObject
{
    Q_OBJECT

public:
    explicit ResultDelegate(QObject* parent = nullptr);
    ~ResultDelegate() override;

    QPlainTextEdit* textView() const;
    // The console: its text is highlighted as SQL, and Ctrl+Up / Ctrl+Down bring back the
    // texts run before.
    void setTextView(QPlainTextEdit* textView);
    QTableView* tableView() const;
    void setTableView(QTableView* tableView);  // gives the view this controller's model
    QComboBox* tablesPopUpButton() const;
    void setTablesPopUpButton(QComboBox* popUp);
    QPushButton* execButton() const;
    void setExecButton(QPushButton* button);
    QPushButton* clearButton() const;
    void setClearButton(QPushButton* button);
    QPushButton* stopButton() const;
    void setStopButton(QPushButton* button);
    // The message line under the console: what runs and for how long, how the last run ended
    // (rows, changes, time, SQLite's message for a failure), and reads that failed.
    QLabel* messageLabel() const;
    void setMessageLabel(QLabel* label);
    // The Schema tab's text: the statements that made the table shown, its indexes and triggers.
    QPlainTextEdit* schemaTextView() const;
    void setSchemaTextView(QPlainTextEdit* textView);
    void setExportProgressBar(QProgressBar* bar);
    QLabel* rowCountLabel() const;
    void setRowCountLabel(QLabel* label);

    ResultTableModel* model() const;
    ConsoleHistory* history() const;
    // True while a console statement, the first rows of a read, an export, a copy, the file's
    // opening or a commit are on their way.
    bool isRunning() const;
    // True while the rows shown are being counted in the background.
    bool isCounting() const;

    // The worker connects to the file, lists its tables and views, and the first of them is
    // shown (showTables). A file that cannot be opened, is not a database or stays locked
    // says so on the message line, and fileFailed tells.
    void openFile(const QString& path);
    // The connection went away: whatever runs on the file stops, a transaction left open is
    // rolled back, and the console, the pop-up, the rows and the schema are emptied.
    void closeFile();
    // Lists these tables, then these views, in the pop-up and shows the first one.
    void showTables(const QStringList& tables, const QStringList& views);
    // Says on the message line what is wrong with the file chosen (it is not opened).
    void reportFileProblem(const QString& text);
    // Shows the file's tables and the rows shown afresh, keeping the place, sort and filters:
    // after a change by another program, or when asked (F5). A file that another one has
    // replaced since it was opened is opened anew.
    void reloadAction();
    // Looks whether another program changed the file, replaced it with another or took it
    // away, and if so shows the file afresh or says what happened. Cheap: called when the
    // window is activated and on a timer.
    void checkFileAction();
    // How long each read or statement waits for a file another program holds (5 s unless set).
    void setBusyTimeout(int milliseconds);
    // Stops what runs on the file and waits a bounded time for the worker to end; false when
    // it is caught where no stop reaches (the process should then end without waiting).
    // Nothing may be asked of this controller afterwards.
    bool finishWorker();
    QString filePath() const;  // the file open, or on its way; empty when none

    // True when the console's last run left a transaction open.
    bool hasOpenTransaction() const;
    // True while a commit asked for by settleOpenTransaction runs.
    bool isCommitting() const;
    enum class Settling {
        Settled,     // nothing is open, or it is to be rolled back when the file is let go
        Stay,        // the user stays with the file
        Committing,  // the commit runs; transactionSettled tells how it ended
    };
    // Before the file is let go: with a transaction open, asks whether to commit it, roll
    // it back or stay. A commit runs on the worker while the window goes on ("Committing…"
    // on the message line); a commit that fails says why and keeps the file and its transaction.
    Settling settleOpenTransaction(Prompter& prompter, QWidget* parent);

    // Lists the tables in the pop-up, then the views after a separator. The selected name
    // stays selected when it is listed again; otherwise the first is. Returns whether the
    // selected name changed.
    bool showTableNames(const QStringList& tables, const QStringList& views);

    // Puts "SELECT * FROM <selected table>" into the console and shows that table.
    void changeTableAction();
    // Runs the console text (only the selection when text is selected), statement by
    // statement until one fails. The last statement that returns rows shows them under its
    // own columns; a text without one is executed and the selected table is shown afresh.
    void execAction();
    void clearAction();
    // Stops the statement, read, copy or export that runs, those asked for and not started,
    // and the count of rows under way. A stopped sort or filter puts back the rows shown
    // before, with their order and filters.
    void stopAction();
    // Empties the console, the pop-up and the result table's columns.
    void clearAll();
    // Shows the selected table's columns and rows afresh.
    void updateTableView();
    // Copies the selected cells to the clipboard, with their whole values, as tab-separated
    // text and as an HTML table; with the column names first when asked. Rows whose pages
    // are not at hand are read on the worker; many rows are copied only once confirmed.
    void copyAction(bool withHeaders = false);
    // Selects every row of what is shown, not only those the view holds at the moment.
    void selectAllAction();
    // Widens the selection to the whole rows of the selected cells and of the current one.
    void selectRowsAction();
    // Writes every row of what is shown (as sorted) to a file the user picks: CSV, or SQL
    // statements. Streamed on the worker with its progress on the message line; Stop cancels
    // and leaves no file.
    void exportAction(bool sql);
    bool isExporting() const;
    // Asks for the whole value of a cell of what is shown; valueRead answers with the id.
    quint64 readValue(const QModelIndex& index);
    void setPrompter(Prompter* prompter);

    // Changes to the rows of the table shown (not of a query's result or a view), made on the
    // worker and read back at once; each can be undone, the latest first. A cell is edited
    // in place (double-click or F2; Enter writes it). A failure leaves the rows as stored
    // and says why on the message line.
    void setNullAction();  // the selected cells become NULL
    void insertRowAction();  // a row of the table's default values
    void deleteRowsAction();  // the selected rows, once confirmed
    void undoAction();
    TableEditor* editor() const;

    // Sorts what is shown by a column: ascending, then descending, then back to its own
    // order, each time the column's header is clicked. SQLite sorts, on the worker.
    void sortByColumn(int column);
    int sortColumn() const;  // -1: not sorted
    // Narrows the table or view shown to the rows that the texts typed under its columns
    // describe (see RowFilter); SQLite filters, on the worker, and the row count follows.
    void filterAction(const QStringList& filters);
    bool isSortedDescending() const;

signals:
    // A console statement or read has finished, however it ended.
    void runFinished();
    void valueRead(quint64 id, int type, const QByteArray& bytes);
    // The rows shown were read afresh after a change: values shown elsewhere may be old.
    void rowsRefreshed();
    // The file could not be opened, or is gone since: the navigation marks its entry.
    void fileFailed(const QString& path);
    // The commit that settleOpenTransaction began has ended: committed, or not (the
    // transaction and the file stay).
    void transactionSettled(bool committed);

private:
    void connectWorker();
    void onSourceReady(quint64 ticket, const QStringList& columns, const RowPage& firstPage, bool complete);
    void onSourceFailed(quint64 ticket, const QStringList& columns, int code, const QString& message);
    void onPageFailed(quint64 ticket, qint64 page, int code, const QString& message);
    void onRowsCounted(quint64 ticket, qint64 rows, bool complete);
    void onCountFailed(quint64 ticket, qint64 rows, int code, const QString& message);
    void onConsoleRan(quint64 id, const RunOutcome& outcome);
    void onNamesListed(quint64 id, const QStringList& tables, const QStringList& views);
    void onSchemaRead(quint64 ticket, const QStringList& statements);
    void onRowsCopied(quint64 id, const QString& text, const QString& html, qint64 rows);
    // An action of the result table, in its context menu, its shortcut for the table alone.
    QAction* addTableAction(const char* name, const QString& text, const QKeySequence& keys);
    void addCopyActions();
    void addEditActions();
    void updateEditActions();
    void onCellEdited(qint64 row, int column, const QString& text);
    void onChangeEnded(TableEditor::Action action, const QString& table, const ChangeOutcome& outcome);
    void onFileOpened(quint64 id, int code, const QString& message, const QStringList& tables, const QStringList& views);
    void onFileChanged(quint64 id);
    void onNamesFailed(quint64 id, int code, const QString& message);
    void onTransactionCommitted(quint64 id, int code, const QString& message);
    // A file other than the one opened is at its path now (moved or copied over it).
    bool fileReplaced() const;
    // SQLite's message for a failure, with what it means for the user where that is not plain.
    static QString failureText(int code, const QString& message);
    // The same for a failure on the open file, which may have been moved or replaced since.
    QString fileFailureText(int code, const QString& message) const;
    // Reads the rows shown afresh, keeping the place in them; `rowsKept` when the change
    // moved no row.
    void refreshShownRows(bool rowsKept = false);
    void revealLastRow();
    // The rows of the whole list that are selected, in order, and the columns.
    void selectedRowsAndColumns(QList<qint64>& rows, QList<int>& columns) const;
    bool canChangeRows() const;
    void onExportProgress(quint64 id, qint64 rows);
    void onExportEnded(quint64 id, int code, const QString& message, qint64 rows);

    void showRunOutcome();
    void showQueryOutcome();
    // Once nothing is on its way any more: stops the clock, and tells runFinished.
    void finishRun();
    void showElapsed();
    void showRowCount();
    void setMessage(const QString& text, bool isError = false);
    void setCounting(bool counting);
    void resetSort();
    void resetFilters();
    void showSortIndicator();
    // After a sort or filter was stopped before its rows came: the order and filters of the
    // rows shown come back, and those rows are read again; the message line says `stoppedKey`.
    void putBackShownRows(const char* stoppedKey);
    void onCopyEnded(quint64 id);
    void updateStopButton();

    void fitColumnsToContents();
    bool hasSelectedTable() const;
    QString selectedTable() const;  // empty when there is none
    QString textToRun() const;
    void setConsoleText(const QString& text);

    QPointer<QPlainTextEdit> m_textView;
    QPointer<QTableView> m_tableView;
    QPointer<QComboBox> m_tablesPopUpButton;
    QPointer<QPushButton> m_execButton;
    QPointer<QPushButton> m_clearButton;
    QPointer<QPushButton> m_stopButton;
    QPointer<QLabel> m_messageLabel;
    QPointer<QLabel> m_rowCountLabel;
    QPointer<QPlainTextEdit> m_schemaTextView;
    ResultTableModel* m_model;  // child of this controller
    SqlWorkerHost* m_worker;    // child of this controller
    ConsoleHistory* m_history;  // child of this controller
    TableEditor* m_editor;      // child of this controller
    QList<QPointer<QAction>> m_editActions;  // owned by the table view

    quint64 m_runningRead = 0;       // the read whose first rows are awaited; 0: none
    quint64 m_runningStatement = 0;  // the console run under way; 0: none
    quint64 m_consoleTicket = 0;     // the read of the query the last console run shows
    bool m_selectionChangedByRun = false;  // a run dropped or renamed the table shown
    bool m_transactionOpen = false;
    bool m_showingQuery = false;  // a console query is shown, not a table
    int m_sortColumn = -1;
    bool m_sortDescending = false;
    quint64 m_sortTicket = 0;  // the sorted read on its way
    QStringList m_filters;
    quint64 m_filterTicket = 0;  // the filtered read on its way
    // The order and filters of the rows on screen, which a stopped sort or filter goes back to.
    int m_shownSortColumn = -1;
    bool m_shownSortDescending = false;
    QStringList m_shownFilters;
    quint64 m_refreshTicket = 0;  // the rows shown, read afresh after a change
    quint64 m_openId = 0;         // the file's opening on its way; 0: none
    quint64 m_namesId = 0;        // the names listed afresh on their way; 0: none
    QString m_filePath;
    bool m_fileGoneReported = false;
    bool m_fileReplacedReported = false;
    DatabaseFile::Identity m_fileIdentity;  // of the file opened
    quint64 m_commitId = 0;  // the commit on its way; 0: none
    QString m_selectedName;  // the table or view shown, also without a pop-up
    bool m_revealLastRow = false;  // after a row was added: show it once the rows are counted
    bool m_allRowsSelected = false;
    bool m_selectingAll = false;
    quint64 m_copyId = 0;
    bool m_copying = false;  // the copy m_copyId is on its way
    Prompter* m_prompter = nullptr;
    quint64 m_exportId = 0;  // the export under way; 0: none
    QPointer<QProgressBar> m_exportProgressBar;
    RunOutcome m_lastOutcome;
    QString m_undoNote;  // after the last run: the changes that could be undone were forgotten
    qint64 m_lastRunMs = 0;
    bool m_counting = false;
    QElapsedTimer m_runClock;
    QTimer m_elapsedTicker;
    QTimer m_fileCheckTimer;
    bool m_showsElapsed = false;  // the message line counts the time of what runs
};
