#include "browser/DatabaseToolsController.h"

#include "browser/ConsoleController.h"
#include "browser/OpenFileController.h"
#include "util/Localizer.h"
#include "util/Prompter.h"

#include "db/RunOutcome.h"

#include <QAction>
#include <QFileInfo>
#include <QWidget>

#include <sqlite3.h>

DatabaseToolsController::DatabaseToolsController(ConsoleController* console, OpenFileController* file,
                                                 Prompter& prompter, QObject* parent)
    : QObject(parent), m_console(console), m_file(file), m_prompter(prompter),
      m_attach(new QAction(Localizer::text("ActionAttach"), this))
{
    m_attach->setObjectName(QStringLiteral("actionAttach"));
    connect(m_attach, &QAction::triggered, this, &DatabaseToolsController::attachAction);
    connect(m_console, &ConsoleController::ran, this, &DatabaseToolsController::onConsoleRan);
    using Tool = DatabaseTools::Tool;
    addAction(Tool::IntegrityCheck, "actionIntegrityCheck", "ActionIntegrityCheck");
    addAction(Tool::QuickCheck, "actionQuickCheck", "ActionQuickCheck");
    addAction(Tool::ForeignKeyCheck, "actionForeignKeyCheck", "ActionForeignKeyCheck");
    m_actions.append(nullptr);
    addAction(Tool::Optimize, "actionOptimize", "ActionOptimize");
    addAction(Tool::Vacuum, "actionVacuum", "ActionVacuum");
    addAction(Tool::VacuumInto, "actionVacuumInto", "ActionVacuumInto");
    addAction(Tool::WalCheckpoint, "actionWalCheckpoint", "ActionWalCheckpoint");
    m_actions.append(nullptr);
    addAction(Tool::Info, "actionDatabaseInfo", "ActionDatabaseInfo");
    m_actions.append(nullptr);
    m_actions.append(m_attach);
    connect(m_file, &OpenFileController::activityChanged, this, &DatabaseToolsController::updateActions);
    connect(m_console, &ConsoleController::activityChanged, this, &DatabaseToolsController::updateActions);
    updateActions();
}

DatabaseToolsController::~DatabaseToolsController() = default;

const QList<QAction*>& DatabaseToolsController::actions() const
{
    return m_actions;
}

QAction* DatabaseToolsController::action(DatabaseTools::Tool tool) const
{
    for (QAction* action : m_actions) {
        if (action && action != m_attach && action->data().toInt() == int(tool))
            return action;
    }
    return nullptr;
}

void DatabaseToolsController::setDialogParent(QWidget* parent)
{
    m_dialogParent = parent;
}

QAction* DatabaseToolsController::addAction(DatabaseTools::Tool tool, const char* objectName, const char* textKey)
{
    auto* action = new QAction(Localizer::text(textKey), this);
    action->setObjectName(QLatin1StringView(objectName));
    action->setData(int(tool));
    connect(action, &QAction::triggered, this, [this, tool] { runTool(tool); });
    m_actions.append(action);
    return action;
}

void DatabaseToolsController::runTool(DatabaseTools::Tool tool)
{
    const QString path = m_file->filePath();
    if (path.isEmpty() || m_console->isRunning() || m_file->isRunning())
        return;
    if (DatabaseTools::writesToFile(tool) && m_file->isReadOnly())
        return;
    QString target;
    if (tool == DatabaseTools::Tool::VacuumInto) {
        const std::optional<QString> chosen = m_prompter.chooseNewDatabaseFile(m_dialogParent);
        if (!chosen)
            return;
        target = *chosen;
    }
    m_console->runStatements(DatabaseTools::statementFor(tool, path, target));
}

void DatabaseToolsController::updateActions()
{
    const bool open = !m_file->filePath().isEmpty() && !m_file->isRunning() && !m_console->isRunning();
    m_attach->setEnabled(open);
    for (QAction* action : std::as_const(m_detachActions))
        action->setEnabled(open);
    if (m_detachActionsOf != m_file->filePath())
        updateDetachActions();
    for (QAction* action : std::as_const(m_actions)) {
        if (!action || action == m_attach)
            continue;
        const auto tool = DatabaseTools::Tool(action->data().toInt());
        action->setEnabled(open && !(DatabaseTools::writesToFile(tool) && m_file->isReadOnly()));
    }
}

QAction* DatabaseToolsController::attachItem() const
{
    return m_attach;
}

void DatabaseToolsController::attachAction()
{
    const QString mainPath = m_file->filePath();
    if (mainPath.isEmpty() || m_console->isRunning() || m_file->isRunning())
        return;
    const std::optional<QString> chosen = m_prompter.chooseFile(m_dialogParent);
    if (!chosen)
        return;
    QStringList taken;
    for (const AttachedFiles::Attachment& attachment : AttachedFiles::of(mainPath))
        taken.append(attachment.schema);
    const std::optional<QString> schema =
        m_prompter.askText(m_dialogParent, Localizer::text("AttachTitle"), Localizer::text("AttachSchemaLabel"),
                           AttachedFiles::schemaNameFor(*chosen, taken));
    if (!schema || schema->trimmed().isEmpty())
        return;
    const AttachedFiles::Attachment attachment{schema->trimmed(), QFileInfo(*chosen).absoluteFilePath()};
    m_pending = Pending{mainPath, attachment, true};
    m_console->runStatements(AttachedFiles::attachStatement(attachment, m_file->isReadOnly()));
}

void DatabaseToolsController::detach(const QString& schema)
{
    const QString mainPath = m_file->filePath();
    if (mainPath.isEmpty() || m_console->isRunning() || m_file->isRunning())
        return;
    m_pending = Pending{mainPath, {schema, QString()}, false};
    m_console->runStatements(AttachedFiles::detachStatement(schema));
}

void DatabaseToolsController::onConsoleRan(const RunOutcome& outcome, ReadTicket, bool)
{
    const std::optional<Pending> pending = std::exchange(m_pending, std::nullopt);
    if (!pending || outcome.code != SQLITE_OK)
        return;
    if (pending->attaching)
        AttachedFiles::add(pending->mainPath, pending->attachment);
    else
        AttachedFiles::remove(pending->mainPath, pending->attachment.schema);
    updateDetachActions();
    // The pop-up lists the attached file's tables and views (or no longer does).
    m_file->reloadAction();
    emit attachmentsChanged();
}

void DatabaseToolsController::setDetachView(QWidget* view)
{
    m_detachView = view;
    updateDetachActions();
}

QList<QAction*> DatabaseToolsController::detachActions() const
{
    return m_detachActions;
}

void DatabaseToolsController::updateDetachActions()
{
    qDeleteAll(m_detachActions);  // a deleted action leaves the widgets it was added to
    m_detachActions.clear();
    m_detachActionsOf = m_file->filePath();
    for (const AttachedFiles::Attachment& attachment : AttachedFiles::of(m_detachActionsOf)) {
        auto* action = new QAction(Localizer::text("ActionDetach").arg(attachment.schema), this);
        action->setObjectName(QStringLiteral("actionDetach"));
        action->setData(attachment.schema);
        action->setToolTip(attachment.path);
        connect(action, &QAction::triggered, this, [this, schema = attachment.schema] { detach(schema); });
        m_detachActions.append(action);
        if (m_detachView)
            m_detachView->addAction(action);
    }
}
