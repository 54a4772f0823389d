#pragma once

#include "db/RequestId.h"
#include "db/WorkerTask.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class ImportDialog;
class MessageLine;
class OpenFileController;
class Prompter;
class QAction;
class QMenu;
class QWidget;
class SqlWorkerHost;
class TablePicker;

// Importing rows from CSV, TSV and JSON files: File › Import (`actionImportCsv`, and JSON),
// and files dropped on the window that are no databases. The file goes to the import dialog
// (ImportDialog); accepted, the rows go in on the worker, all or nothing (ImportJob), the
// progress on the message line (bytes, rows, rate, time left); Stop rolls it all back.
class ImportController final : public QObject
{
    Q_OBJECT

public:
    struct Peers
    {
        SqlWorkerHost* worker;
        MessageLine* messages;
        OpenFileController* file;
        TablePicker* picker;
    };

    ImportController(const Peers& peers, QObject* parent = nullptr);
    ~ImportController() override;

    void setPrompter(Prompter* prompter);
    // The window the dialogs belong to.
    void setWindow(QWidget* window);
    // Makes a new database for an import when none is open; true when one is now opening.
    void setDatabaseMaker(const std::function<bool()>& makeDatabase);
    // The Import submenu, with its actions, for the File menu.
    QMenu* makeMenu(QWidget* parent);

    // Asks for a file of the kind, then how to import it.
    void importAction(bool json);
    // Opens the import dialog for the file (JSON by its name, delimited text otherwise).
    void importFile(const QString& path);
    // A file whose name says it holds rows to import (.csv, .tsv, .txt, .json, .jsonl).
    static bool isImportable(const QString& path);
    bool isImporting() const;
    // The dialog shown, if any.
    ImportDialog* dialog() const;

signals:
    void activityChanged();
    // The rows are in this table, committed.
    void imported(const QString& table);

private:
    void start(const ImportDialog& dialog);
    void onProgress(ExecutionId id, const WorkerTask::Progress& progress);
    void onEnded(ExecutionId id, const WorkerTask::Outcome& outcome);

    Peers m_peers;
    Prompter* m_prompter = nullptr;
    QPointer<QWidget> m_window;
    QPointer<ImportDialog> m_dialog;
    std::function<bool()> m_makeDatabase;
    ExecutionId m_importId;  // the import under way; 0: none
    QString m_table;
    QElapsedTimer m_clock;
    qint64 m_insertsBeganMs = 0;  // on m_clock: when the pass for the types, if any, was last heard of
};
