#pragma once

#include "db/ExportFormat.h"
#include "db/RequestId.h"

#include <QObject>
#include <QPointer>

#include <optional>

class MessageLine;
class Prompter;
class QProgressBar;
class QTableView;
class ResultTableModel;
class SqlWorkerHost;

// Exporting what a result grid shows (every row, as sorted) to a file the user picks, as CSV,
// SQL statements, JSON, JSON Lines, a Markdown table or an Excel workbook, and the whole file
// as SQL: streamed on the worker, its progress on the message line and the bar; Stop cancels
// and leaves no file.
class ExportController final : public QObject
{
    Q_OBJECT

public:
    ExportController(SqlWorkerHost* worker, MessageLine* messages, const ResultTableModel* rows, QObject* parent = nullptr);
    ~ExportController() override;

    // Adds Export as CSV to the view's actions; the view is also the dialog's parent.
    void addActionsTo(QTableView* view);
    void setProgressBar(QProgressBar* bar);
    void setPrompter(Prompter* prompter);

    void exportAction(ExportFormat::Kind kind);
    void exportDatabaseAction();
    bool isExporting() const;

signals:
    void activityChanged();

private:
    std::optional<QString> chooseTarget(ExportFormat::Kind kind, char& separator);
    // Shows the export under way; `rows`: the rows to come, 0 when not known.
    void started(TransferId id, qint64 rows);
    void onProgress(TransferId id, qint64 rows);
    void onEnded(TransferId id, int code, const QString& message, qint64 rows);

    SqlWorkerHost* m_worker;
    MessageLine* m_messages;
    const ResultTableModel* m_rows;
    Prompter* m_prompter = nullptr;
    QPointer<QTableView> m_view;
    QPointer<QProgressBar> m_progressBar;
    TransferId m_exportId;  // the export under way; 0: none
};
