#pragma once

#include <QObject>
#include <QStringList>
#include <QtGlobal>

#include <memory>

class AppDelegate;
class ClusterLimits;
class DatabaseToolsController;
class QApplication;
class HoverTableAppDelegate;
class LoginDelegate;
class Prompter;
class QDialog;
class QMainWindow;
class QPushButton;
class QWidget;
class ResultDelegate;
class StructurePanel;
class SchemaEditController;
class ValueInspector;
class Workspace;

namespace Ui {
class MainWindow;
class LoginWindow;
}

// The application's interface: creates the main window and the login window
// from their forms, creates the four controllers, hands them their widgets
// and connects the commands.
class MainInterface final
{
public:
    // Names the application, registers its compiled-in resources, texts and icon: what every
    // program that shows this interface does first.
    static void prepareApplication(QApplication& application, const QString& applicationName = QStringLiteral("Herondesk"));

    explicit MainInterface(Prompter& prompter);
    ~MainInterface();
    Q_DISABLE_COPY_MOVE(MainInterface)

    // Shows the main window; the login window is put away once the event loop runs.
    void launch();
    // Lists the files (those not listed yet) and selects the last: names given on the
    // command line (`readOnly`: opened read-only). Without any, a first start selects the sample.
    void openFiles(const QStringList& paths, bool readOnly = false);

    QMainWindow* mainWindow() const;
    QWidget* loginWindow() const;
    const Ui::MainWindow& mainForm() const;
    const Ui::LoginWindow& loginForm() const;

    AppDelegate* appDelegate() const;
    HoverTableAppDelegate* naviDelegate() const;
    ResultDelegate* resultDelegate() const;
    LoginDelegate* loginDelegate() const;
    ValueInspector* valueInspector() const;
    Workspace* workspace() const;
    StructurePanel* structurePanel() const;
    SchemaEditController* schemaEdit() const;
    DatabaseToolsController* databaseTools() const;
    ClusterLimits* clusterLimits() const;

private:
    void setStandardIcons();
    void createControllers(Prompter& prompter);
    void connectCommands();
    void addFileCommands();
    // The View menu: the value panel, shown or hidden as it was left.
    void addViewCommands();
    // File › Export: what is shown in each format, and the whole file as SQL.
    void addExportCommands();
    // File › Open Read-Only... and the navigation list's Reopen for Writing.
    void addReadOnlyCommands();
    // The Database menu's checks and upkeep (the menu is made here when no one made it yet).
    void addDatabaseCommands(Prompter& prompter);
    // Bounds the first window by the screen's available area, whatever its scale.
    void fitWindowToScreen();
    // The structure panel, docked above the value panel, shown or hidden as it was left.
    void addStructurePanel();
    // File › Import, and the import of files dropped on the window that are no databases.
    void addImportCommands();
    void openDroppedFiles(const QStringList& paths);
    // File › Connect to dqlite Cluster..., and what a cluster's database cannot do turned off
    // while it is open.
    void addClusterCommands();
    void showClusterDialog();

    std::unique_ptr<QMainWindow> m_mainWindow;
    std::unique_ptr<Ui::MainWindow> m_mainForm;
    // A child of the main window, declared after it so that it is deleted first.
    std::unique_ptr<QDialog> m_loginWindow;
    std::unique_ptr<Ui::LoginWindow> m_loginForm;
    // Owned by the window they serve.
    AppDelegate* m_appDelegate = nullptr;
    HoverTableAppDelegate* m_naviDelegate = nullptr;
    ResultDelegate* m_resultDelegate = nullptr;
    LoginDelegate* m_loginDelegate = nullptr;
    ValueInspector* m_valueInspector = nullptr;
    Workspace* m_workspace = nullptr;
    DatabaseToolsController* m_databaseTools = nullptr;
    QMetaObject::Connection m_valuePanelSaving;
    StructurePanel* m_structurePanel = nullptr;
    QMetaObject::Connection m_structurePanelSaving;
    SchemaEditController* m_schemaEdit = nullptr;
    ClusterLimits* m_clusterLimits = nullptr;
};
