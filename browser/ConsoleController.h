#pragma once

#include "db/RequestId.h"

#include "db/RunOutcome.h"

#include <QObject>
#include <QPointer>
#include <QVariantHash>

class ConsoleHistory;
class MessageLine;
class OpenFileController;
class QPlainTextEdit;
class QPushButton;
class ResultTableModel;
class SqlWorkerHost;
class TableEditor;
class TablePicker;

// The SQL console: its text (highlighted as SQL, with the texts run before one key away),
// Run and Clear, the run on the worker, and what the message line says of it. The rows a
// query returns are shown by the result grid; the console says how many came and how fast.
class ConsoleController final : public QObject
{
    Q_OBJECT

public:
    struct Peers
    {
        SqlWorkerHost* worker;
        MessageLine* messages;
        TablePicker* picker;
        OpenFileController* file;
        TableEditor* editor;
        const ResultTableModel* rows;  // the grid's rows, whose count a query's outcome tells
    };
    explicit ConsoleController(const Peers& peers, QObject* parent = nullptr);
    ~ConsoleController() override;

    QPlainTextEdit* textView() const;
    void setTextView(QPlainTextEdit* textView);
    QPushButton* execButton() const;
    void setExecButton(QPushButton* button);
    QPushButton* clearButton() const;
    void setClearButton(QPushButton* button);
    ConsoleHistory* history() const;

    // Runs the text (only the selection when text is selected), statement by statement until
    // one fails.
    void execAction();
    // Runs only the statement the cursor is in (the one before, in the blanks between two).
    void runCurrentAction();
    // Runs statements that are not the console's text (a database tool's) as Run does: on the
    // worker, with Stop and the elapsed time, their rows in a result tab. The console's text
    // and its history stay as they are.
    void runStatements(const QString& sql);
    void clearAction();
    // Replaces the text, in one step that Undo takes back.
    void setText(const QString& text);
    // Puts the text in place of what the console holds when that is nothing or what choosing
    // a table puts there: what the user typed (a statement run included) is never replaced.
    void offerText(const QString& text);
    bool isRunning() const;
    // Whether the last run's query may be sorted (a query read once and kept may not).
    bool lastQuerySortable() const;

    // The grid tells what became of the rows of a query the console ran.
    void onRowsShown(ReadTicket ticket);
    void onRowsCounted(ReadTicket ticket, bool complete);
    void onCountStopped(ReadTicket ticket);
    // The grid did not take the query's rows: a read asked for since replaced them.
    void forgetQueryRows();

signals:
    // The statements ran: `ticket` carries the rows of the query they show, if any;
    // `selectionChanged`: they dropped or renamed the table shown.
    void ran(const RunOutcome& outcome, ReadTicket ticket, bool selectionChanged);
    void started();
    void activityChanged();

private:
    void onConsoleRan(ExecutionId id, const RunOutcome& outcome);
    void onNamesListed(ExecutionId id, const QStringList& tables, const QStringList& views);
    void showRunOutcome();
    void showQueryOutcome();
    QString textToRun() const;
    // Asks for the values of the text's parameters, if it has any, then starts the run.
    void run(const QString& text);
    void start(const QString& text, const QVariantHash& parameters, bool remember = true);

    static const char* const kPrepared;  // an editor's property: highlighted, its history attached
    static const char* const kOffered;   // an editor's property: the text the last offer put there

    Peers m_peers;
    ConsoleHistory* m_history;  // child of this controller
    QPointer<QPlainTextEdit> m_textView;
    QPointer<QPushButton> m_execButton;
    QPointer<QPushButton> m_clearButton;
    ExecutionId m_runningId;    // the run under way; 0: none
    ReadTicket m_queryTicket;  // the read of the query the last run shows; 0: none
    bool m_selectionChangedByRun = false;
    RunOutcome m_lastOutcome;
    qint64 m_lastRunMs = 0;
    QString m_undoNote;  // after the last run: the changes that could be undone were forgotten
};
