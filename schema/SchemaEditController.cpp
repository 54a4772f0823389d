#include "schema/SchemaEditController.h"

#include "db/SqlWorkerHost.h"
#include "db/WorkerEvents.h"
#include "schema/IndexDialog.h"
#include "schema/TableDesignDialog.h"
#include "util/Localizer.h"
#include "util/Prompter.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>

#include <sqlite3.h>

SchemaEditController::SchemaEditController(SqlWorkerHost* worker, Prompter& prompter, QWidget* window, QObject* parent)
    : QObject(parent), m_worker(worker), m_prompter(prompter), m_window(window)
{
    connect(m_worker->events(), &WorkerEvents::schemaContextRead, this, &SchemaEditController::onContextRead);
    connect(m_worker->events(), &WorkerEvents::schemaProgress, this, &SchemaEditController::onProgress);
    connect(m_worker->events(), &WorkerEvents::schemaChanged, this, &SchemaEditController::onChanged);
}

SchemaEditController::~SchemaEditController() = default;

QMenu* SchemaEditController::createMenu(QMenuBar* bar, QAction* before)
{
    auto* menu = new QMenu(Localizer::text("MenuDatabase"), bar);
    menu->setObjectName(QStringLiteral("menuDatabase"));
    bar->insertMenu(before, menu);
    auto add = [this, menu](const char* name, const char* textKey, auto slot) {
        QAction* action = menu->addAction(Localizer::text(textKey));
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add("actionCreateTable", "ActionCreateTable", [this] { createTable(); });
    m_modifyAction = add("actionModifyTable", "ActionModifyTable", [this] { modifyTable(m_currentTable); });
    m_indexAction = add("actionCreateIndex", "ActionCreateIndex", [this] { createIndex(m_currentTable); });
    add("actionCreateView", "ActionCreateView", [this] { createViewFromQuery(m_query ? m_query() : QString()); });
    menu->addSeparator();
    m_renameAction = add("actionRenameObject", "ActionRenameObject", [this] { renameObject(QString(), m_currentTable); });
    m_dropAction = add("actionDropObject", "ActionDropObject", [this] { dropObject(QString(), m_currentTable); });
    updateActions();
    return menu;
}

void SchemaEditController::setCurrentTable(const QString& table)
{
    m_currentTable = table;
    updateActions();
}

void SchemaEditController::setQuerySource(std::function<QString()> query)
{
    m_query = std::move(query);
}

void SchemaEditController::updateActions()
{
    for (QAction* action : {m_modifyAction, m_indexAction, m_renameAction, m_dropAction}) {
        if (action)
            action->setEnabled(!m_currentTable.isEmpty());
    }
}

void SchemaEditController::withContext(const QString& table, Continuation next)
{
    m_waiting.insert(m_worker->readSchemaContext(table), std::move(next));
}

void SchemaEditController::onContextRead(ExecutionId id, int code, const QString& message, const SchemaChange::Context& context)
{
    const Continuation next = m_waiting.take(id);
    if (!next)
        return;
    if (code != SQLITE_OK) {
        emit said(message, true);
        return;
    }
    next(context);
}

QString SchemaEditController::typeOf(const SchemaChange::Context& context, const QString& name)
{
    const SchemaObject* object = context.object(name);
    return object ? object->type : QString();
}

void SchemaEditController::createTable()
{
    withContext(QString(), [this](const SchemaChange::Context& context) {
        auto* dialog = new TableDesignDialog(context, m_window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &QDialog::accepted, this, [this, dialog] { runScript(dialog->plan().script); });
        dialog->open();
    });
}

void SchemaEditController::modifyTable(const QString& table)
{
    if (table.isEmpty())
        return;
    withContext(table, [this](const SchemaChange::Context& context) {
        auto* dialog = new TableDesignDialog(context, m_window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &QDialog::accepted, this, [this, dialog] { runScript(dialog->plan().script); });
        dialog->open();
    });
}

void SchemaEditController::createIndex(const QString& table)
{
    if (table.isEmpty())
        return;
    withContext(table, [this](const SchemaChange::Context& context) {
        auto* dialog = new IndexDialog(context, m_window);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        connect(dialog, &QDialog::accepted, this, [this, dialog] { runScript(dialog->plan().script); });
        dialog->open();
    });
}

void SchemaEditController::createViewFromQuery(const QString& sql)
{
    if (sql.trimmed().isEmpty()) {
        emit said(Localizer::text("ViewNeedsQuery"), true);
        return;
    }
    withContext(QString(), [this, sql](const SchemaChange::Context& context) {
        const std::optional<QString> name =
            m_prompter.askText(m_window, Localizer::text("CreateViewTitle"), Localizer::text("CreateViewLabel"), QString());
        if (!name)
            return;
        const SchemaChange::Plan plan = SchemaChange::createView(name->trimmed(), sql, context);
        if (!plan.ok()) {
            emit said(plan.refusal, true);
            return;
        }
        runScript(plan.script);
    });
}

void SchemaEditController::renameObject(const QString& type, const QString& name)
{
    if (name.isEmpty())
        return;
    withContext(QString(), [this, type, name](const SchemaChange::Context& context) {
        const QString kind = type.isEmpty() ? typeOf(context, name) : type;
        const std::optional<QString> newName =
            m_prompter.askText(m_window, Localizer::text("RenameTitle"), Localizer::text("RenameLabel").arg(kind, name), name);
        if (!newName)
            return;
        const SchemaChange::Plan plan = SchemaChange::rename(context, kind, name, newName->trimmed());
        if (!plan.ok()) {
            emit said(plan.refusal, true);
            return;
        }
        if (!plan.dependents.isEmpty()) {
            QStringList names;
            for (const SchemaDependent& dependent : plan.dependents)
                names.append(dependent.type + u' ' + dependent.name);
            if (!m_prompter.confirm(m_window, Localizer::text("RenameBreaksDependents").arg(names.join(QStringLiteral(", "))),
                                    plan.script.text(), Localizer::text("RenameAnyway"), Localizer::text("Cancel")))
                return;
        }
        runScript(plan.script);
    });
}

void SchemaEditController::dropObject(const QString& type, const QString& name)
{
    if (name.isEmpty())
        return;
    withContext(name, [this, type, name](const SchemaChange::Context& context) {
        const QString kind = type.isEmpty() ? typeOf(context, name) : type;
        const SchemaChange::Plan plan = SchemaChange::drop(context, kind, name);
        if (!plan.ok()) {
            emit said(plan.refusal, true);
            return;
        }
        QStringList names;
        for (const SchemaDependent& dependent : plan.dependents)
            names.append(dependent.type + u' ' + dependent.name);
        const QString question = names.isEmpty() ? Localizer::text("DropQuestion").arg(kind, name)
                                                 : Localizer::text("DropQuestionWithDependents").arg(kind, name, names.join(QStringLiteral(", ")));
        if (m_prompter.confirm(m_window, question, plan.script.text(), Localizer::text("Drop"), Localizer::text("Cancel")))
            runScript(plan.script);
    });
}

bool SchemaEditController::runScript(const SchemaScript& script)
{
    if (script.isEmpty())
        return false;
    if (m_runningId != 0) {
        emit said(Localizer::text("SchemaChangeStillRunning"), true);
        return false;
    }
    m_runningId = m_worker->changeSchema(script);
    m_runningStatements = script.statements();
    emit said(Localizer::text("SchemaChangeRunning"), false);
    // Stop on the progress rolls the change back: the file stays as it was.
    m_progress = new QProgressDialog(Localizer::text("SchemaChangeRunning"), Localizer::text("Stop"), 0, 0, m_window);
    m_progress->setObjectName(QStringLiteral("schemaProgress"));
    m_progress->setWindowModality(Qt::WindowModal);
    m_progress->setMinimumDuration(500);
    connect(m_progress, &QProgressDialog::canceled, m_worker, &SqlWorkerHost::stop);
    return true;
}

void SchemaEditController::onProgress(ExecutionId id, int done, int total)
{
    if (id != m_runningId || !m_progress)
        return;
    // The step under way by its first line: a copy of many rows is the long one.
    const QString statement = m_runningStatements.value(done).section(u'\n', 0, 0);
    m_progress->setLabelText(Localizer::text("SchemaChangeStep").arg(done + 1).arg(total).arg(statement.left(80)));
    m_progress->setMaximum(total);
    m_progress->setValue(done);
}

void SchemaEditController::onChanged(ExecutionId id, const SchemaRun::Outcome& outcome)
{
    if (id != m_runningId)
        return;
    m_runningId = {};
    if (m_progress) {
        m_progress->disconnect(this);
        disconnect(m_progress, &QProgressDialog::canceled, m_worker, &SqlWorkerHost::stop);
        m_progress->deleteLater();
    }
    if (outcome.ok()) {
        emit said(Localizer::text("SchemaChanged"), false);
    } else if (outcome.code == SQLITE_INTERRUPT) {
        emit said(Localizer::text("SchemaChangeStopped"), true);
    } else {
        const QString text = Localizer::text("SchemaChangeFailed").arg(outcome.message);
        emit said(text, true);
        m_prompter.inform(m_window, text, outcome.statement);
    }
    emit schemaChanged();
}
