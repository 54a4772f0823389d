#include "browser/ExportController.h"

#include "browser/CopyController.h"
#include "browser/MessageLine.h"
#include "browser/ResultTableModel.h"
#include "db/SqlWorkerHost.h"
#include "db/WorkerEvents.h"
#include "util/Localizer.h"
#include "util/Prompter.h"

#include <QAction>
#include <QLocale>
#include <QProgressBar>
#include <QTableView>

#include <sqlite3.h>

#include <climits>

ExportController::ExportController(SqlWorkerHost* worker, MessageLine* messages, const ResultTableModel* rows, QObject* parent)
    : QObject(parent), m_worker(worker), m_messages(messages), m_rows(rows)
{
    connect(m_worker->events(), &WorkerEvents::exportProgress, this, &ExportController::onProgress);
    connect(m_worker->events(), &WorkerEvents::exported, this, [this](TransferId id, qint64 rows) { onEnded(id, SQLITE_OK, QString(), rows); });
    connect(m_worker->events(), &WorkerEvents::exportFailed, this,
            [this](TransferId id, int code, const QString& message) { onEnded(id, code, message, 0); });
}

ExportController::~ExportController() = default;

void ExportController::addActionsTo(QTableView* view)
{
    m_view = view;
    connect(CopyController::addGridAction(view, "actionExportShown", Localizer::text("ActionExportCsv"), QKeySequence()),
            &QAction::triggered, this, [this] { exportAction(ExportFormat::Kind::Csv); });
}

void ExportController::setProgressBar(QProgressBar* bar)
{
    m_progressBar = bar;
    if (m_progressBar)
        m_progressBar->hide();
}

void ExportController::setPrompter(Prompter* prompter)
{
    m_prompter = prompter;
}

void ExportController::exportAction(ExportFormat::Kind kind)
{
    if (!m_prompter || m_rows->columnCount() == 0 || isExporting())
        return;
    char separator = ',';
    const std::optional<QString> path = chooseTarget(kind, separator);
    if (!path)
        return;
    started(m_worker->exportRows(m_rows->ticket(), *path, kind, separator), m_rows->isCountComplete() ? m_rows->totalRows() : 0);
}

void ExportController::exportDatabaseAction()
{
    if (!m_prompter || isExporting())
        return;
    const std::optional<QString> path = m_prompter->chooseExportPath(m_view ? m_view->window() : nullptr, Localizer::text("ExportSql"));
    if (!path)
        return;
    started(m_worker->dumpDatabase(*path), 0);
}

std::optional<QString> ExportController::chooseTarget(ExportFormat::Kind kind, char& separator)
{
    QWidget* parent = m_view ? m_view->window() : nullptr;
    const char* filter = nullptr;
    switch (kind) {
    case ExportFormat::Kind::Csv:
    case ExportFormat::Kind::Sql: {
        const std::optional<Prompter::ExportTarget> target = m_prompter->chooseExportFile(parent, kind == ExportFormat::Kind::Sql);
        if (!target)
            return std::nullopt;
        separator = target->separator;
        return target->path;
    }
    case ExportFormat::Kind::Json:
        filter = "ExportJsonFilter";
        break;
    case ExportFormat::Kind::JsonLines:
        filter = "ExportJsonLinesFilter";
        break;
    case ExportFormat::Kind::Markdown:
        filter = "ExportMarkdownFilter";
        break;
    case ExportFormat::Kind::Xlsx:
        filter = "ExportXlsxFilter";
        break;
    }
    return m_prompter->chooseExportPath(parent, Localizer::text(filter));
}

void ExportController::started(TransferId id, qint64 rows)
{
    m_exportId = id;
    if (m_progressBar) {
        // A busy bar until the count is known.
        m_progressBar->setRange(0, int(std::min<qint64>(rows, INT_MAX)));
        m_progressBar->setValue(0);
        m_progressBar->show();
    }
    m_messages->show(Localizer::text("Exporting").arg(0));
    emit activityChanged();
}

bool ExportController::isExporting() const
{
    return m_exportId != 0;
}

void ExportController::onProgress(TransferId id, qint64 rows)
{
    if (id != m_exportId)
        return;
    if (m_progressBar && m_progressBar->maximum() > 0)
        m_progressBar->setValue(int(std::min<qint64>(rows, m_progressBar->maximum())));
    m_messages->show(MessageLine::countText(rows, "ExportingOne", "Exporting"));
}

void ExportController::onEnded(TransferId id, int code, const QString& message, qint64 rows)
{
    if (id != m_exportId)
        return;
    m_exportId = {};
    if (m_progressBar)
        m_progressBar->hide();
    if (code == SQLITE_OK)
        m_messages->show(MessageLine::countText(rows, "ExportedOne", "Exported"));
    else if (code == SQLITE_INTERRUPT)
        m_messages->show(Localizer::text("ExportStopped"));
    else
        m_messages->show(Localizer::text("ExportFailed").arg(message), true);
    emit activityChanged();
}
