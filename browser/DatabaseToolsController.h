#pragma once

#include "db/AttachedFiles.h"
#include "db/DatabaseTools.h"
#include "db/RequestId.h"

#include <optional>

#include <QList>
#include <QObject>

class ConsoleController;
class OpenFileController;
class Prompter;
class QAction;
class QWidget;
struct RunOutcome;

// The Database menu's checks and upkeep of the open file: Integrity Check, Quick Check,
// Foreign Key Check, Optimize, Vacuum, Vacuum Into..., WAL Checkpoint and Database Info.
// Each runs as the console's statements do, on the worker with Stop and the elapsed time,
// and shows its rows in a result grid. The actions are enabled while a file is open and
// nothing runs; those that write are off while the file is open read-only.
// Attach Database... attaches another file to the open one under a schema name the user may
// change (see AttachedFiles); each attachment has a Detach action in the navigation list's
// context menu.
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

    QAction* attachItem() const;
    // Asks for a file and the name to attach it under, and attaches it to the open file.
    void attachAction();
    void detach(const QString& schema);
    // Where the Detach actions go (the navigation list, whose context menu shows them).
    void setDetachView(QWidget* view);
    QList<QAction*> detachActions() const;

signals:
    // A file was attached to or detached from the open file.
    void attachmentsChanged();

private:
    QAction* addAction(DatabaseTools::Tool tool, const char* objectName, const char* textKey);
    void updateActions();
    void updateDetachActions();
    void onConsoleRan(const RunOutcome& outcome, ReadTicket ticket, bool selectionChanged);

    ConsoleController* m_console;
    OpenFileController* m_file;
    Prompter& m_prompter;
    QWidget* m_dialogParent = nullptr;
    QList<QAction*> m_actions;  // children of this controller
    QAction* m_attach;          // child of this controller
    QList<QAction*> m_detachActions;  // children of this controller, shown in m_detachView
    QWidget* m_detachView = nullptr;
    // The attaching or detaching that runs, with the file it is of.
    struct Pending
    {
        QString mainPath;
        AttachedFiles::Attachment attachment;
        bool attaching = true;
    };
    std::optional<Pending> m_pending;
    QString m_detachActionsOf;  // the file whose attachments the Detach actions are
};
