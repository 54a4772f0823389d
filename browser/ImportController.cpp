#include "browser/ImportController.h"

#include "browser/ImportDialog.h"
#include "browser/MessageLine.h"
#include "browser/OpenFileController.h"
#include "browser/TablePicker.h"
#include "db/SqlWorkerHost.h"
#include "db/WorkerEvents.h"
#include "transfer/ImportJob.h"
#include "util/Localizer.h"
#include "util/MiscTool.h"
#include "util/Prompter.h"

#include <QAction>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>

#include <algorithm>

#include <sqlite3.h>

namespace {

QString sizeText(qint64 bytes)
{
    return MiscTool::convertBytes(quint64(std::max<qint64>(0, bytes)));
}

}  // namespace

ImportController::ImportController(const Peers& peers, QObject* parent) : QObject(parent), m_peers(peers)
{
    connect(m_peers.worker->events(), &WorkerEvents::taskProgress, this, &ImportController::onProgress);
    connect(m_peers.worker->events(), &WorkerEvents::taskEnded, this, &ImportController::onEnded);
}

ImportController::~ImportController() = default;

void ImportController::setPrompter(Prompter* prompter)
{
    m_prompter = prompter;
}

void ImportController::setWindow(QWidget* window)
{
    m_window = window;
}

void ImportController::setDatabaseMaker(const std::function<bool()>& makeDatabase)
{
    m_makeDatabase = makeDatabase;
}

QMenu* ImportController::makeMenu(QWidget* parent)
{
    auto* menu = new QMenu(Localizer::text("MenuImport"), parent);
    menu->setObjectName(QStringLiteral("menuImport"));
    auto* csv = menu->addAction(Localizer::text("ActionImportCsv"));
    csv->setObjectName(QStringLiteral("actionImportCsv"));
    connect(csv, &QAction::triggered, this, [this] { importAction(false); });
    auto* json = menu->addAction(Localizer::text("ActionImportJson"));
    json->setObjectName(QStringLiteral("actionImportJson"));
    connect(json, &QAction::triggered, this, [this] { importAction(true); });
    return menu;
}

bool ImportController::isImportable(const QString& path)
{
    static const QStringList suffixes = {QStringLiteral("csv"), QStringLiteral("tsv"), QStringLiteral("txt"),
                                         QStringLiteral("json"), QStringLiteral("jsonl")};
    return suffixes.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

bool ImportController::isImporting() const
{
    return m_importId != 0;
}

ImportDialog* ImportController::dialog() const
{
    return m_dialog;
}

void ImportController::importAction(bool json)
{
    if (!m_prompter)
        return;
    if (const std::optional<QString> path = m_prompter->chooseImportFile(m_window, json))
        importFile(*path);
}

void ImportController::importFile(const QString& path)
{
    if (isImporting() || m_dialog) {
        m_peers.messages->show(Localizer::text("ImportBusy"));
        return;
    }
    // Rows need a database: without one open, a new one is made for them first.
    if (m_peers.file->filePath().isEmpty() && (!m_makeDatabase || !m_makeDatabase()))
        return;
    const QString suffix = QFileInfo(path).suffix().toLower();
    const auto format = suffix == QLatin1String("json") || suffix == QLatin1String("jsonl") ? ImportOptions::Format::Json
                                                                                           : ImportOptions::Format::Csv;
    auto* dialog = new ImportDialog(path, format, m_peers.picker->tables(), m_window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog = dialog;
    connect(dialog, &QDialog::accepted, this, [this, dialog] { start(*dialog); });
    dialog->open();
}

void ImportController::start(const ImportDialog& dialog)
{
    const ImportOptions options = dialog.options();
    m_table = options.table;
    m_importId = m_peers.worker->runTask([options](sqlite3* connection, const WorkerTask::Report& report) {
        return ImportJob(options).run(connection, report);
    });
    m_clock.start();
    m_insertsBeganMs = 0;
    m_peers.messages->show(Localizer::text(options.columns.isEmpty() ? "ImportScanning" : "ImportStarting"));
    emit activityChanged();
}

void ImportController::onProgress(ExecutionId id, const WorkerTask::Progress& progress)
{
    if (id != m_importId)
        return;
    const QString done = progress.total > 0 ? Localizer::text("ImportBytesOf").arg(sizeText(progress.done), sizeText(progress.total))
                                            : sizeText(progress.done);
    if (progress.phase == ImportJob::Scanning) {
        m_insertsBeganMs = m_clock.elapsed();
        m_peers.messages->show(Localizer::text("ImportScanningProgress").arg(done));
        return;
    }
    // The rate and the time left are those of the rows going in, measured since they began.
    const qint64 elapsedMs = std::max<qint64>(1, m_clock.elapsed() - m_insertsBeganMs);
    const qint64 rowsPerSecond = progress.count * 1000 / elapsedMs;
    QString left;
    if (progress.total > 0 && progress.done > 0) {
        const qint64 leftMs = (progress.total - progress.done) * elapsedMs / progress.done;
        left = Localizer::text("ImportTimeLeft").arg(MessageLine::elapsedText(leftMs));
    }
    m_peers.messages->show(Localizer::text("ImportProgress")
                               .arg(done, MessageLine::rowCountText(progress.count), QLocale().toString(rowsPerSecond), left));
}

void ImportController::onEnded(ExecutionId id, const WorkerTask::Outcome& outcome)
{
    if (id != m_importId)
        return;
    m_importId = {};
    const QString elapsed = MessageLine::elapsedText(m_clock.elapsed());
    if (outcome.ok()) {
        QStringList said = {Localizer::text("Imported").arg(MessageLine::rowCountText(outcome.count), m_table, elapsed)};
        said += outcome.notes;
        m_peers.messages->show(MessageLine::joined(said));
        emit imported(m_table);
    } else if (outcome.code == SQLITE_INTERRUPT) {
        m_peers.messages->show(Localizer::text("ImportStopped"));
    } else {
        m_peers.messages->show(Localizer::text("ImportFailed").arg(outcome.message), true);
        MiscTool::printMsg("ImportJob", QStringLiteral("run"), outcome.message);
    }
    emit activityChanged();
}
