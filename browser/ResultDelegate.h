#pragma once

#include "browser/OpenFileController.h"
#include "browser/ResultGridController.h"
#include "db/ExportFormat.h"
#include "db/QueryResult.h"
#include "db/RequestId.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class ConsoleController;
class ConsoleHistory;
class CopyController;
class ExportController;
class ImportController;
class MessageLine;
class Prompter;
class QComboBox;
class QLabel;
class QModelIndex;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableView;
class ResultGridController;
class ResultTableModel;
class RowEditController;
class SchemaViewController;
class SqlWorkerHost;
class TableEditor;
class TablePicker;
struct RunOutcome;

// The part of the main window that shows the open database: the table pop-up, the SQL
// console, the result table and the Schema tab. It holds the SQL worker, which has a
// connection of its own to the file, and hands each job to a controller of its own: the
// file (OpenFileController), the console (ConsoleController), the result grid
// (ResultGridController, with CopyController, ExportController and RowEditController) and
// the schema (SchemaViewController); what one job's outcome means for another is wired
// here. The window's thread only sends requests and shows what comes back, so it never
// waits. Every widget is optional; without them the operations still run and the model
// still fills.
class ResultDelegate final : public QObject
{
    Q_OBJECT

public:
    using Settling = OpenFileController::Settling;

    // The widgets of the browser, handed over in one call.
    struct Widgets
    {
        QPlainTextEdit* textView = nullptr;
        QTableView* tableView = nullptr;
        QComboBox* tablesPopUpButton = nullptr;
        QPushButton* execButton = nullptr;
        QPushButton* clearButton = nullptr;
        QPushButton* stopButton = nullptr;
        QLabel* messageLabel = nullptr;
        QLabel* rowCountLabel = nullptr;
        QPlainTextEdit* schemaTextView = nullptr;
        QProgressBar* exportProgressBar = nullptr;
    };

    explicit ResultDelegate(QObject* parent = nullptr);
    ~ResultDelegate() override;

    void setWidgets(const Widgets& widgets);
    QPlainTextEdit* textView() const;
    // The console: its text is highlighted as SQL, and Ctrl+Up / Ctrl+Down bring back the
    // texts run before.
    void setTextView(QPlainTextEdit* textView);
    QTableView* tableView() const;
    void setTableView(QTableView* tableView);  // gives the view the grid's model and actions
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
    void setPrompter(Prompter* prompter);

    ResultTableModel* model() const;
    ConsoleHistory* history() const;
    TableEditor* editor() const;
    RowEditController* rowEditor() const;
    OpenFileController* openFileController() const;
    ConsoleController* console() const;
    ResultGridController* grid() const;
    ImportController* importer() const;
    // True while a console statement, the first rows of a read, an export, a copy, the file's
    // opening or a commit are on their way.
    bool isRunning() const;
    // True while the rows shown are being counted in the background, or a jump into them
    // waits for their places to be noted: Stop ends either.
    bool isCounting() const;

    // The file: see OpenFileController.
    void openFile(const QString& path);
    void closeFile();
    void reloadAction();
    void checkFileAction();
    QString filePath() const;
    bool hasOpenTransaction() const;
    bool isCommitting() const;
    Settling settleOpenTransaction(Prompter& prompter, QWidget* parent);
    // Says on the message line what is wrong with the file chosen (it is not opened).
    void reportFileProblem(const QString& text);
    // How long each read or statement waits for a file another program holds (5 s unless set).
    void setBusyTimeout(int milliseconds);
    // Stops what runs on the file and waits a bounded time for the worker to end; false when
    // it is caught where no stop reaches (the process should then end without waiting).
    // Nothing may be asked of this controller afterwards.
    bool finishWorker();

    // Lists these tables, then these views, in the pop-up and shows the first one.
    void showTables(const QStringList& tables, const QStringList& views);
    // Lists the tables in the pop-up, then the views; see TablePicker::showNames.
    bool showTableNames(const QStringList& tables, const QStringList& views);
    // Puts "SELECT * FROM <selected table>" into the console and shows that table; the
    // message line, which spoke of the table shown before, is emptied.
    void changeTableAction();
    // The next table shown leaves the console as it is (empty at a first start, where its
    // placeholder says what to do).
    void leaveConsoleEmptyOnce();
    // Shows the selected table's columns and rows afresh, in its own order, unfiltered.
    void updateTableView();
    // Empties the console, the pop-up, the schema and the result table's columns.
    void clearAll();

    // The console: see ConsoleController.
    void execAction();
    void runCurrentAction();

    // Where how tables were looked at is kept: the table left is remembered, and shown
    // again as it was.
    struct TableLooks
    {
        std::function<void(const QString& file, const QString& table, const ResultGridController::Look& look)> remember;
        std::function<std::optional<ResultGridController::Look>(const QString& file, const QString& table)> recall;
    };
    void setTableLooks(const TableLooks& looks);
    // Remembers how the table shown is looked at (before the window goes).
    void rememberShownTable();
    // The table the next listing of a file's tables chooses, if it has it.
    void preferTable(const QString& table);

    // What the message line says, to be said again (each SQL tab has its own); a line that
    // shows the time of what runs is left as it is.
    struct Said
    {
        QString text;
        bool isError = false;
    };
    Said said() const;
    void sayAgain(const Said& said);
    // Whether the grid takes the rows of the run under way when it ends (not when the run
    // began in a SQL tab that is no longer shown); true again at every run.
    void setRunRowsShown(bool shown);
    // Shows again the rows of a query a run kept (resultsKept).
    void showKeptResult(const QueryResult& result);
    void clearAction();
    // Stops the statement, read, copy or export that runs, those asked for and not started,
    // and the count of rows under way. A stopped sort or filter puts back the rows shown
    // before, with their order and filters.
    void stopAction();

    // The result grid: see ResultGridController, CopyController, ExportController.
    void sortByColumn(int column);
    int sortColumn() const;  // -1: not sorted
    bool isSortedDescending() const;
    void filterAction(const QStringList& filters);
    void copyAction(bool withHeaders = false);
    void selectAllAction();
    void selectRowsAction();
    void exportAction(bool sql);
    void exportAction(ExportFormat::Kind kind);
    // The whole file as SQL, as the sqlite3 shell's .dump writes it.
    void exportDatabaseAction();
    bool isExporting() const;
    // Asks for the whole value of a cell of what is shown; valueRead answers with the id.
    TransferId readValue(const QModelIndex& index);

    // Changes to the rows of the table shown: see RowEditController.
    void setNullAction();
    void insertRowAction();
    void deleteRowsAction();
    void undoAction();

    // The worker that holds the file shown, for the panels and controllers beside this one
    // (the structure panel, schema changes).
    SqlWorkerHost* worker() const;

signals:
    // A console statement or read has finished, however it ended, and nothing else runs.
    void runFinished();
    void valueRead(TransferId id, int type, const QByteArray& bytes);
    // The rows shown were read afresh after a change: values shown elsewhere may be old.
    void rowsRefreshed();
    // The file could not be opened, or is gone since: the navigation marks its entry.
    void fileFailed(const QString& path);
    // The commit that settleOpenTransaction began has ended: committed, or not (the
    // transaction and the file stay).
    void transactionSettled(bool committed);
    // A run's queries, in order, the one the run shows last; before the run's outcome.
    void resultsKept(const QList<QueryResult>& results);
    // A console run began.
    void runStarted();
    // A run ended whose rows were not shown (setRunRowsShown): the rows on screen are to be read again.
    void runRowsSetAside();
    // A table's rows are being shown (chosen, or shown again).
    void tableShown(const QString& table);

private:
    void connectFile();
    void connectGrid();
    void onNamesListedAgain(const QStringList& tables, const QStringList& views);
    // Puts "SELECT * FROM <selected table>" into the console and shows that table; what the
    // message line says stays (a run's outcome, say).
    void showChosenTable();
    void onFileLetGo(ReadTicket lastTicket);
    void onConsoleRan(const RunOutcome& outcome, ReadTicket ticket, bool selectionChanged);
    void onActivityChanged();
    void updateStopButton();

    TableLooks m_looks;
    QString m_shownTable;      // the table whose rows the grid was last asked to show
    QString m_preferredTable;  // for the next listing of tables
    bool m_runRowsShown = true;
    SqlWorkerHost* m_worker;  // children of this controller, the worker first
    MessageLine* m_messages;
    TablePicker* m_picker;
    TableEditor* m_editor;
    OpenFileController* m_file;
    ResultGridController* m_grid;
    ConsoleController* m_console;
    CopyController* m_copier;
    ExportController* m_exporter;
    RowEditController* m_rowEditor;
    SchemaViewController* m_schema;
    QPointer<QPushButton> m_stopButton;
    bool m_leaveConsoleOnce = false;  // the next table shown does not fill the console
    ImportController* m_importer;
    QString m_importedTable;  // shown once the names are listed again after its import
};
