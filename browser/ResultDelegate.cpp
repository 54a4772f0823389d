#include "browser/ResultDelegate.h"

#include "browser/ResultTableModel.h"
#include "db/DB.h"
#include "db/SqlWorkerHost.h"
#include "util/Localizer.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include <sqlite3.h>

#include <algorithm>

namespace {

constexpr int kRowsMeasuredForWidth = 200;
constexpr int kWidestColumn = 320;
// Rows further down may hold longer values than the first page that the width is fitted to.
constexpr int kNarrowestColumn = 88;
constexpr int kElapsedRefreshMs = 100;

// Only these exact prefixes mark a query; any other text is run as statements.
bool isQuery(const QString& text)
{
    return text.startsWith(QLatin1StringView("SELECT")) || text.startsWith(QLatin1StringView("select"));
}

QString elapsedText(qint64 milliseconds)
{
    if (milliseconds < 1000)
        return QStringLiteral("%1 ms").arg(milliseconds);
    return QStringLiteral("%1 s").arg(QLocale().toString(double(milliseconds) / 1000.0, 'f', 1));
}

QString rowsText(qint64 rows)
{
    return rows == 1 ? Localizer::text("RowCountOne") : Localizer::text("RowCountMany").arg(QLocale().toString(rows));
}

}  // namespace

ResultDelegate::ResultDelegate(QObject* parent)
    : QObject(parent), m_model(new ResultTableModel(this)), m_worker(new SqlWorkerHost(this))
{
    m_elapsedTicker.setInterval(kElapsedRefreshMs);
    connect(&m_elapsedTicker, &QTimer::timeout, this, &ResultDelegate::showElapsed);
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
    connect(m_worker, &SqlWorkerHost::executed, this, &ResultDelegate::onExecuted);
}

QPlainTextEdit* ResultDelegate::textView() const
{
    return m_textView;
}

void ResultDelegate::setTextView(QPlainTextEdit* textView)
{
    m_textView = textView;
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
    // Fitting the columns looks at a bounded number of rows, however long the table.
    m_tableView->horizontalHeader()->setResizeContentsPrecision(kRowsMeasuredForWidth);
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

QLabel* ResultDelegate::statusLabel() const
{
    return m_statusLabel;
}

void ResultDelegate::setStatusLabel(QLabel* label)
{
    m_statusLabel = label;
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

bool ResultDelegate::isRunning() const
{
    return m_runningRead != 0 || m_runningStatement != 0;
}

bool ResultDelegate::isCounting() const
{
    return m_counting;
}

void ResultDelegate::openFile(const QString& path)
{
    m_worker->openFile(path);
}

void ResultDelegate::closeFile()
{
    // Results of the file's reads that are still on their way are not shown.
    m_model->expect(m_worker->closeFile());
    m_runningRead = 0;
    m_counting = false;
    endRun(SQLITE_OK);
}

void ResultDelegate::changeTableAction()
{
    if (hasSelectedTable())
        setConsoleText(QStringLiteral("SELECT * FROM ") + DB::quoteIdentifierIfNeeded(selectedTable()));
    updateTableView();
}

void ResultDelegate::execAction()
{
    const QString text = consoleText();
    if (isQuery(text)) {
        m_runningRead = m_worker->query(text, m_model->columns());
        m_model->expect(m_runningRead);
    } else {
        m_runningStatement = m_worker->execute(text);
    }
    beginRun();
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
    if (m_tablesPopUpButton)
        m_tablesPopUpButton->clear();
    m_model->removeAllColumns();
    setStatus(QString());
    if (m_rowCountLabel)
        m_rowCountLabel->clear();
}

void ResultDelegate::updateTableView()
{
    if (!hasSelectedTable()) {
        m_model->expect(m_worker->endRead());
        m_model->clear();
        m_runningRead = 0;
        m_counting = false;
        endRun(SQLITE_OK);
        return;
    }
    m_runningRead = m_worker->browse(selectedTable());
    m_model->expect(m_runningRead);
    beginRun();
}

void ResultDelegate::onSourceReady(quint64 ticket, const QStringList& columns, const RowPage& firstPage, bool complete)
{
    if (ticket != m_model->ticket())
        return;
    m_model->showRows(ticket, columns, firstPage, complete);
    setCounting(!complete);
    fitColumnsToContents();
    if (ticket == m_runningRead) {
        m_runningRead = 0;
        endRun(SQLITE_OK);
    }
    showRowCount();
}

void ResultDelegate::onSourceFailed(quint64 ticket, const QStringList& columns, int code, const QString& message)
{
    if (ticket != m_model->ticket())
        return;
    m_model->showNoRows(ticket, columns);
    setCounting(false);
    if (ticket == m_runningRead) {
        m_runningRead = 0;
        endRun(code);
    }
    if (code != SQLITE_INTERRUPT)
        setStatus(message, true);
    showRowCount();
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
        setStatus(Localizer::text("PageReadFailed").arg(message), true);
}

void ResultDelegate::onRowsCounted(quint64 ticket, qint64 rows, bool complete)
{
    m_model->setCountedRows(ticket, rows, complete);
    if (ticket != m_model->ticket())
        return;
    setCounting(!complete);
    showRowCount();
}

void ResultDelegate::onCountFailed(quint64 ticket, qint64 rows, int code, const QString& message)
{
    if (ticket != m_model->ticket())
        return;
    m_model->setCountedRows(ticket, rows, false);
    setCounting(false);
    if (!m_rowCountLabel)
        return;
    const QString counted = QLocale().toString(m_model->totalRows());
    m_rowCountLabel->setText(code == SQLITE_INTERRUPT ? Localizer::text("RowCountStopped").arg(counted)
                                                      : Localizer::text("RowCountFailed").arg(counted, message));
}

void ResultDelegate::onExecuted(quint64 id, int code, const QString& message)
{
    if (id != m_runningStatement)
        return;
    m_runningStatement = 0;
    // A stop says more than "interrupted" when it also took back what the statements began.
    const bool plainStop = message == QString::fromUtf8(sqlite3_errstr(SQLITE_INTERRUPT));
    endRun(code, plainStop ? QString() : message);
    if (code == SQLITE_OK)
        changeTableAction();
    else if (code != SQLITE_INTERRUPT)
        setStatus(message, true);
}

void ResultDelegate::beginRun()
{
    m_runClock.start();
    m_elapsedTicker.start();
    setStatus(QString());
    updateStopButton();
}

void ResultDelegate::endRun(int code, const QString& stopDetail)
{
    if (isRunning())
        return;
    m_elapsedTicker.stop();
    updateStopButton();
    if (code == SQLITE_INTERRUPT && m_runClock.isValid()) {
        const QString stopped = Localizer::text("StatusStopped").arg(elapsedText(m_runClock.elapsed()));
        setStatus(stopDetail.isEmpty() ? stopped : stopped + QStringLiteral(" — ") + stopDetail);
    }
    else
        setStatus(QString());
    m_runClock.invalidate();
    emit runFinished();
}

void ResultDelegate::showElapsed()
{
    if (isRunning() && m_runClock.isValid())
        setStatus(Localizer::text("StatusRunning").arg(elapsedText(m_runClock.elapsed())));
}

void ResultDelegate::showRowCount()
{
    if (!m_rowCountLabel)
        return;
    const qint64 rows = m_model->totalRows();
    m_rowCountLabel->setText(m_model->isCountComplete() ? rowsText(rows)
                                                        : Localizer::text("RowCountSoFar").arg(QLocale().toString(rows)));
}

void ResultDelegate::setStatus(const QString& text, bool isError)
{
    if (!m_statusLabel)
        return;
    m_statusLabel->setText(text);
    m_statusLabel->setStyleSheet(isError ? QStringLiteral("color: #C0392B;") : QString());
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
    return m_tablesPopUpButton && m_tablesPopUpButton->currentIndex() >= 0;
}

QString ResultDelegate::selectedTable() const
{
    return hasSelectedTable() ? m_tablesPopUpButton->currentText() : QString();
}

QString ResultDelegate::consoleText() const
{
    return m_textView ? m_textView->toPlainText() : QString();
}

void ResultDelegate::setConsoleText(const QString& text)
{
    if (m_textView)
        m_textView->setPlainText(text);
}
