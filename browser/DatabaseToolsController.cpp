#include "browser/DatabaseToolsController.h"

#include "browser/ConsoleController.h"
#include "browser/OpenFileController.h"
#include "util/Localizer.h"
#include "util/Prompter.h"

#include <QAction>

DatabaseToolsController::DatabaseToolsController(ConsoleController* console, OpenFileController* file,
                                                 Prompter& prompter, QObject* parent)
    : QObject(parent), m_console(console), m_file(file), m_prompter(prompter)
{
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
        if (action && action->data().toInt() == int(tool))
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
    for (QAction* action : std::as_const(m_actions)) {
        if (!action)
            continue;
        const auto tool = DatabaseTools::Tool(action->data().toInt());
        action->setEnabled(open && !(DatabaseTools::writesToFile(tool) && m_file->isReadOnly()));
    }
}
