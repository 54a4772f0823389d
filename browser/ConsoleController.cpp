#include "browser/ConsoleController.h"

#include "browser/ConsoleHistory.h"
#include "browser/FailureText.h"
#include "browser/MessageLine.h"
#include "browser/OpenFileController.h"
#include "browser/ParametersDialog.h"
#include "browser/ResultTableModel.h"
#include "browser/TableEditor.h"
#include "browser/TablePicker.h"
#include "db/SqlText.h"
#include "db/SqlWorkerHost.h"
#include "db/WorkerEvents.h"
#include "util/Localizer.h"
#include "views/SqlConsole.h"
#include "views/SqlHighlighter.h"

#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextCursor>
#include <QVariant>

#include <sqlite3.h>

namespace {

QString changesText(qint64 rows, const QString& elapsed)
{
    return rows == 1 ? Localizer::text("RowsChangedOne").arg(elapsed)
                     : Localizer::text("RowsChangedMany").arg(QLocale().toString(rows), elapsed);
}

// "Statement 2: 3 rows changed" for each statement of a run of several that changed rows.
QString statementChangesText(const RunOutcome& outcome)
{
    if (!outcome.severalStatements)
        return {};
    QStringList parts;
    for (auto it = outcome.changesByStatement.begin(); it != outcome.changesByStatement.end(); ++it) {
        const QString rows = it.value() == 1 ? Localizer::text("RowChanged")
                                             : Localizer::text("RowsChanged").arg(QLocale().toString(it.value()));
        parts.append(Localizer::text("StatementChanged").arg(it.key()).arg(rows));
    }
    return MessageLine::joined(parts);
}

}  // namespace

ConsoleController::ConsoleController(const Peers& peers, QObject* parent)
    : QObject(parent), m_peers(peers), m_history(new ConsoleHistory(this))
{
    connect(m_peers.worker->events(), &WorkerEvents::consoleRan, this, &ConsoleController::onConsoleRan);
    connect(m_peers.worker->events(), &WorkerEvents::namesListed, this, &ConsoleController::onNamesListed);
}

ConsoleController::~ConsoleController() = default;

QPlainTextEdit* ConsoleController::textView() const
{
    return m_textView;
}

void ConsoleController::setTextView(QPlainTextEdit* textView)
{
    m_textView = textView;
    if (!m_textView || m_textView->property(kPrepared).toBool())
        return;
    // An editor handed over again (the tab shown again) is ready already.
    m_textView->setProperty(kPrepared, true);
    (new SqlHighlighter(m_textView->document()))->followPaletteOf(m_textView);  // owned by the document
    m_history->attach(m_textView);
}

QPushButton* ConsoleController::execButton() const
{
    return m_execButton;
}

void ConsoleController::setExecButton(QPushButton* button)
{
    m_execButton = button;
}

QPushButton* ConsoleController::clearButton() const
{
    return m_clearButton;
}

void ConsoleController::setClearButton(QPushButton* button)
{
    m_clearButton = button;
}

ConsoleHistory* ConsoleController::history() const
{
    return m_history;
}

const char* const ConsoleController::kPrepared = "herondeskConsolePrepared";
const char* const ConsoleController::kOffered = "herondeskConsoleOffered";

void ConsoleController::execAction()
{
    run(textToRun());
}

void ConsoleController::runCurrentAction()
{
    if (!m_textView)
        return;
    // The cursor's place in the text as it runs: folded lines before it count whole.
    QTextCursor before(m_textView->document());
    before.setPosition(m_textView->textCursor().position(), QTextCursor::KeepAnchor);
    const qsizetype position = SqlConsole::textOf(*m_textView, before).size();
    const QString text = SqlConsole::textOf(*m_textView);
    const SqlText::Span statement = SqlText::statementAt(text, position);
    run(text.mid(statement.begin, statement.end - statement.begin));
}

void ConsoleController::run(const QString& text)
{
    const QStringList parameters = SqlText::parameterNames(text);
    if (parameters.isEmpty() || !m_textView) {
        start(text, {});
        return;
    }
    // Asked without waiting: the run starts when the values are given.
    auto* dialog = new ParametersDialog(parameters, m_textView->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog, text] {
        dialog->rememberValues();
        start(text, dialog->values());
    });
    dialog->open();
}

void ConsoleController::runStatements(const QString& sql)
{
    start(sql, {}, false);
}

void ConsoleController::start(const QString& text, const QVariantHash& parameters, bool remember)
{
    if (isRunning())
        return;
    if (remember)
        m_history->remember(text);
    const SqlWorkerHost::ConsoleRun run = m_peers.worker->runConsole(text, parameters);
    m_runningId = run.id;
    m_queryTicket = run.ticket;
    m_peers.messages->show(QString());
    m_peers.messages->startClock();
    emit started();
    emit activityChanged();
}

void ConsoleController::clearAction()
{
    setText(QString());
}

void ConsoleController::setText(const QString& text)
{
    if (!m_textView)
        return;
    // One step that Undo takes back: the text replaced is not lost.
    QTextCursor cursor(m_textView->document());
    cursor.select(QTextCursor::Document);
    SqlConsole::insertText(*m_textView, cursor, text);
    m_textView->setTextCursor(cursor);
    m_textView->setProperty(kOffered, QVariant());
}

void ConsoleController::offerText(const QString& text)
{
    if (!m_textView)
        return;
    // Nothing of the user's is replaced: only an empty console, or the text that choosing a
    // table puts there (this table's or another's).
    static const QRegularExpression chosenTable(QStringLiteral("^SELECT \\* FROM (\"(?:[^\"]|\"\")*\"|[^\\s\"]+)$"));
    const QVariant offered = m_textView->property(kOffered);
    const QString now = SqlConsole::textOf(*m_textView);
    const bool replaceable = now.isEmpty() || (offered.isValid() && offered.toString() == now) || chosenTable.match(now).hasMatch();
    if (!replaceable)
        return;
    setText(text);
    m_textView->setProperty(kOffered, text);
}

bool ConsoleController::isRunning() const
{
    return m_runningId != 0;
}

bool ConsoleController::lastQuerySortable() const
{
    return m_lastOutcome.sortable;
}

void ConsoleController::onNamesListed(ExecutionId id, const QStringList& tables, const QStringList& views)
{
    // Only the names after the run under way: a file left since has names of its own.
    if (id == m_runningId)
        m_selectionChangedByRun = m_peers.picker->showNames(tables, views);
}

void ConsoleController::onConsoleRan(ExecutionId id, const RunOutcome& outcome)
{
    if (id != m_runningId)
        return;
    m_lastOutcome = outcome;
    m_lastRunMs = m_peers.messages->elapsedMs();
    m_peers.messages->stopClock();
    m_peers.file->setTransactionOpen(outcome.transactionOpen);
    m_undoNote = m_peers.editor->forgetChangesAfter(outcome) ? Localizer::text("UndoEmptied") : QString();
    if (!outcome.showsQuery)
        m_queryTicket = {};
    // The grid takes the query's rows (or shows the table afresh) before the run counts as
    // over, so that nothing seems idle in between.
    emit ran(outcome, m_queryTicket, m_selectionChangedByRun);
    m_selectionChangedByRun = false;
    m_runningId = {};
    showRunOutcome();
    emit activityChanged();
}

void ConsoleController::forgetQueryRows()
{
    m_queryTicket = {};
}

void ConsoleController::onRowsShown(ReadTicket ticket)
{
    if (ticket != 0 && ticket == m_queryTicket)
        showQueryOutcome();
}

void ConsoleController::onRowsCounted(ReadTicket ticket, bool complete)
{
    if (complete && ticket != 0 && ticket == m_queryTicket)
        showQueryOutcome();
}

void ConsoleController::onCountStopped(ReadTicket ticket)
{
    if (ticket != 0 && ticket == m_queryTicket && m_lastOutcome.code == SQLITE_OK)
        m_peers.messages->show(Localizer::text("FirstRowsCountStopped").arg(MessageLine::elapsedText(m_lastRunMs)));
}

void ConsoleController::showRunOutcome()
{
    const RunOutcome& outcome = m_lastOutcome;
    const QString elapsed = MessageLine::elapsedText(m_lastRunMs);
    QString message;
    bool isError = false;
    if (outcome.code == SQLITE_INTERRUPT) {
        message = Localizer::text("StatusStopped").arg(elapsed);
        if (!FailureText::isStopMessage(outcome.message))
            message = MessageLine::joined({message, outcome.message});
    } else if (outcome.code != SQLITE_OK) {
        const QString failure = m_peers.file->failureText(outcome.code, outcome.message);
        message = outcome.severalStatements ? Localizer::text("StatementFailed").arg(outcome.failedStatement).arg(failure) : failure;
        isError = true;
    } else if (outcome.showsQuery) {
        return;  // told when its rows arrive
    } else {
        const QString byStatement = statementChangesText(outcome);
        message = !byStatement.isEmpty() ? MessageLine::joined({byStatement, Localizer::text("RunDone").arg(elapsed)})
                  : outcome.changes > 0  ? changesText(outcome.changes, elapsed)
                                         : Localizer::text("RunDone").arg(elapsed);
    }
    const QString transactionNote = outcome.transactionOpen ? Localizer::text("TransactionOpen") : QString();
    m_peers.messages->show(MessageLine::joined({message, transactionNote, m_undoNote}), isError);
}

void ConsoleController::showQueryOutcome()
{
    // A failure after the query keeps its message; the rows of the query are shown all the same.
    if (m_lastOutcome.code != SQLITE_OK)
        return;
    const ResultTableModel& rows = *m_peers.rows;
    const QString elapsed = MessageLine::elapsedText(m_lastRunMs);
    QString message = rows.isCountComplete() ? MessageLine::rowCountText(rows.totalRows()) + QLatin1Char(' ') + Localizer::text("InTime").arg(elapsed)
                                             : Localizer::text("FirstRowsIn").arg(elapsed);
    // A statement that changes data is not run again to be read: only the rows kept show.
    if (m_lastOutcome.storedRows > rows.totalRows() && rows.isCountComplete())
        message += QLatin1Char(' ') + Localizer::text("StoredRowsCut")
                                          .arg(QLocale().toString(rows.totalRows()), QLocale().toString(m_lastOutcome.storedRows));
    const QString transactionNote = m_lastOutcome.transactionOpen ? Localizer::text("TransactionOpen") : QString();
    m_peers.messages->show(MessageLine::joined({statementChangesText(m_lastOutcome), message, transactionNote, m_undoNote}));
}

QString ConsoleController::textToRun() const
{
    if (!m_textView)
        return {};
    // With text selected, only the selection runs; folded long lines run whole.
    return SqlConsole::textOf(*m_textView, m_textView->textCursor());
}
