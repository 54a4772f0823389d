#pragma once

#include "db/RequestId.h"
#include "db/SchemaChange.h"
#include "db/SchemaRun.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class Prompter;
class QAction;
class QMenu;
class QMenuBar;
class QProgressDialog;
class QWidget;
class SqlWorkerHost;

// Changes to the schema of the file shown: Create Table, Modify Table, Create Index, Create
// View from the current query, Rename and Drop. Each reads what it needs of the file on the
// worker, asks the user (a dialog, or the prompter), and has the worker run the exact
// statements shown, with a Stop; afterwards schemaChanged tells the window to show the
// file's tables and rows afresh. It owns the Database menu.
class SchemaEditController final : public QObject
{
    Q_OBJECT

public:
    SchemaEditController(SqlWorkerHost* worker, Prompter& prompter, QWidget* window, QObject* parent = nullptr);
    ~SchemaEditController() override;

    // Makes the Database menu (`menuDatabase`) and puts it in the bar before `before`.
    QMenu* createMenu(QMenuBar* bar, QAction* before);
    // The table the grid shows, which the Database menu acts on; empty: none.
    void setCurrentTable(const QString& table);
    // Where Create View from Query takes the current tab's query from.
    void setQuerySource(std::function<QString()> query);

    void createTable();
    void modifyTable(const QString& table);
    void createIndex(const QString& table);
    void createViewFromQuery(const QString& sql);
    // `type`: "table", "view", "index" or "trigger".
    void renameObject(const QString& type, const QString& name);
    void dropObject(const QString& type, const QString& name);

    // Runs a change's statements on the worker; false when another change still runs.
    bool runScript(const SchemaScript& script);
    bool isRunning() const { return m_runningId != 0; }

signals:
    // A change ran: the file's tables and the rows shown are to be read afresh.
    void schemaChanged();
    // What the message line is to say.
    void said(const QString& text, bool isError);

private:
    using Continuation = std::function<void(const SchemaChange::Context&)>;
    // Reads what the change needs, then goes on with it.
    void withContext(const QString& table, Continuation next);
    void onContextRead(ExecutionId id, int code, const QString& message, const SchemaChange::Context& context);
    void onProgress(ExecutionId id, int done, int total);
    void onChanged(ExecutionId id, const SchemaRun::Outcome& outcome);
    void updateActions();
    // The object `name` of the context, for the menu's Rename and Drop: the current table.
    static QString typeOf(const SchemaChange::Context& context, const QString& name);

    SqlWorkerHost* m_worker;
    Prompter& m_prompter;
    QWidget* m_window;
    QString m_currentTable;
    std::function<QString()> m_query;
    QHash<quint64, Continuation> m_waiting;  // by the id of the context read
    ExecutionId m_runningId;
    QStringList m_runningStatements;  // of the change that runs, for its progress
    QPointer<QProgressDialog> m_progress;
    QAction* m_modifyAction = nullptr;
    QAction* m_indexAction = nullptr;
    QAction* m_renameAction = nullptr;
    QAction* m_dropAction = nullptr;
};
