#pragma once

#include "db/DatabaseTools.h"

#include <QList>
#include <QObject>

class ConsoleController;
class OpenFileController;
class Prompter;
class QAction;
class QWidget;

// The Database menu's checks and upkeep of the open file: Integrity Check, Quick Check,
// Foreign Key Check, Optimize, Vacuum, Vacuum Into..., WAL Checkpoint and Database Info.
// Each runs as the console's statements do, on the worker with Stop and the elapsed time,
// and shows its rows in a result grid. The actions are enabled while a file is open and
// nothing runs; those that write are off while the file is open read-only.
class DatabaseToolsController final : public QObject
{
    Q_OBJECT

public:
    DatabaseToolsController(ConsoleController* console, OpenFileController* file, Prompter& prompter,
                            QObject* parent = nullptr);
    ~DatabaseToolsController() override;

    // In the order of the menu; a null entry stands for a separator.
    const QList<QAction*>& actions() const;
    QAction* action(DatabaseTools::Tool tool) const;
    // Runs the tool on the open file (Vacuum Into asks where its copy goes).
    void runTool(DatabaseTools::Tool tool);
    void setDialogParent(QWidget* parent);

private:
    QAction* addAction(DatabaseTools::Tool tool, const char* objectName, const char* textKey);
    void updateActions();

    ConsoleController* m_console;
    OpenFileController* m_file;
    Prompter& m_prompter;
    QWidget* m_dialogParent = nullptr;
    QList<QAction*> m_actions;  // children of this controller
};
