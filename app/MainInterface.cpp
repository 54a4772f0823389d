#include "app/MainInterface.h"

#include "app/AppDelegate.h"
#include "app/LoginDelegate.h"
#include "app/MainWindowEvents.h"
#include "browser/AboutBox.h"
#include "browser/DatabaseToolsController.h"
#include "browser/HoverTableAppDelegate.h"
#include "browser/ImportController.h"
#include "browser/ResultDelegate.h"
#include "browser/ResultTableModel.h"
#include "browser/ValueInspector.h"
#include "schema/StructurePanel.h"
#include "ui_LoginWindow.h"
#include "ui_MainWindow.h"
#include "db/DatabaseFile.h"
#include "util/Localizer.h"
#include "util/ResourceBundle.h"
#include "workspace/SqlTabs.h"
#include "workspace/Workspace.h"
#include "db/SqlText.h"
#include "schema/SchemaEditController.h"
#include "app/ClusterLimits.h"
#include "browser/ClusterDialog.h"
#include "db/RemoteDatabase.h"

#include <QAction>
#include <QDockWidget>
#include <QApplication>
#include <QDialog>
#include <QIcon>
#include <QItemSelectionModel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QTimer>
#include <QTreeView>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace {

const QString kValuePanelVisibleKey = QStringLiteral("VALUE_PANEL_VISIBLE");
const QString kStructurePanelVisibleKey = QStringLiteral("STRUCTURE_PANEL_VISIBLE");
// The most of the available screen the first window takes.
constexpr qreal kScreenShare = 0.92;

}  // namespace

void MainInterface::prepareApplication(QApplication& application, const QString& applicationName)
{
    QApplication::setOrganizationName(QStringLiteral("Herondesk"));
    QApplication::setApplicationName(applicationName);
    ResourceBundle::registerCompiledResources();
    Localizer::install(application);
    QApplication::setWindowIcon(QIcon(ResourceBundle::pathForResource(QStringLiteral("herondesk"), QStringLiteral("png"))));
}

MainInterface::MainInterface(Prompter& prompter)
    : m_mainWindow(std::make_unique<QMainWindow>()),
      m_mainForm(std::make_unique<Ui::MainWindow>()),
      m_loginWindow(std::make_unique<QDialog>(m_mainWindow.get())),
      m_loginForm(std::make_unique<Ui::LoginWindow>())
{
    m_mainForm->setupUi(m_mainWindow.get());
    m_loginForm->setupUi(m_loginWindow.get());
    m_mainForm->mainSplitter->setSizes({240, 860});
    m_mainForm->sqlSplitter->setSizes({140, 500});
    m_mainWindow->resizeDocks({m_mainForm->valueDock}, {280}, Qt::Horizontal);
    fitWindowToScreen();
    // An action that sits in no menu needs a place in the window for its shortcut to work.
    m_mainWindow->addAction(m_mainForm->actionRun);
    m_mainWindow->addAction(m_mainForm->actionStop);
    setStandardIcons();
    createControllers(prompter);
    connectCommands();
    addFileCommands();
    addViewCommands();
    addExportCommands();
    addStructurePanel();
    addImportCommands();
    addReadOnlyCommands();
    addDatabaseCommands(prompter);
    addClusterCommands();
    m_workspace->restoreLayout();
}

MainInterface::~MainInterface()
{
    // Written while the tabs' editors are still there.
    m_workspace->saveNow();
    // Taking the window down hides the panel too; that is not the user's choice to remember.
    QObject::disconnect(m_valuePanelSaving);
    QObject::disconnect(m_structurePanelSaving);
}

void MainInterface::setStandardIcons()
{
    const QStyle* style = m_mainWindow->style();
    m_mainForm->actionOpen->setIcon(style->standardIcon(QStyle::SP_DialogOpenButton));
    m_mainForm->actionClose->setIcon(style->standardIcon(QStyle::SP_DialogCloseButton));
    m_mainForm->execButton->setIcon(style->standardIcon(QStyle::SP_MediaPlay));
    m_mainForm->stopButton->setIcon(style->standardIcon(QStyle::SP_MediaStop));
}

void MainInterface::createControllers(Prompter& prompter)
{
    m_resultDelegate = new ResultDelegate(m_mainWindow.get());
    m_mainForm->textView->setFoldLabel(Localizer::text("FoldedLine"));
    ResultDelegate::Widgets widgets;
    widgets.textView = m_mainForm->textView;
    widgets.tableView = m_mainForm->resultTableView;
    widgets.tablesPopUpButton = m_mainForm->tablesPopUpButton;
    widgets.execButton = m_mainForm->execButton;
    widgets.clearButton = m_mainForm->clearButton;
    widgets.stopButton = m_mainForm->stopButton;
    widgets.messageLabel = m_mainForm->messageLabel;
    widgets.rowCountLabel = m_mainForm->rowCountLabel;
    widgets.schemaTextView = m_mainForm->schemaTextView;
    widgets.exportProgressBar = m_mainForm->exportProgressBar;
    m_resultDelegate->setWidgets(widgets);
    m_resultDelegate->setPrompter(&prompter);

    // The value panel follows the result table's current cell.
    const Ui::MainWindow& form = *m_mainForm;
    m_valueInspector = new ValueInspector(*m_resultDelegate, prompter, m_mainWindow.get());
    m_valueInspector->setWidgets(form.valueStack, form.valueTextView, form.valueImageLabel, form.valuePageLabel,
                                 form.valuePreviousButton, form.valueNextButton, form.valueCopyButton, form.valueSaveButton);
    QObject::connect(form.resultTableView->selectionModel(), &QItemSelectionModel::currentChanged, m_valueInspector,
                     [inspector = m_valueInspector](const QModelIndex& current) { inspector->showCell(current); });
    // Rows read afresh may hold another value; rows replaced by others leave no cell current.
    const auto showCurrent = [inspector = m_valueInspector, view = form.resultTableView] {
        inspector->showCell(view->currentIndex());
    };
    QObject::connect(m_resultDelegate, &ResultDelegate::rowsRefreshed, m_valueInspector, showCurrent);
    QObject::connect(m_resultDelegate->model(), &QAbstractItemModel::modelReset, m_valueInspector, showCurrent);
    // A hidden panel reads nothing; shown again, it shows the current cell.
    QObject::connect(form.valueDock, &QDockWidget::visibilityChanged, m_valueInspector,
                     [inspector = m_valueInspector, showCurrent](bool visible) {
                         inspector->setPanelVisible(visible);
                         if (visible)
                             showCurrent();
                     });

    m_naviDelegate = new HoverTableAppDelegate(prompter, m_mainWindow.get());
    m_naviDelegate->setResultDelegate(m_resultDelegate);
    m_naviDelegate->setOpenItem(m_mainForm->actionOpen);
    m_naviDelegate->setCloseItem(m_mainForm->actionClose);
    m_naviDelegate->setTableView(m_mainForm->naviTableView);

    m_appDelegate = new AppDelegate(m_mainWindow.get());
    m_appDelegate->setOpenItem(m_mainForm->actionOpen);
    m_appDelegate->setCloseItem(m_mainForm->actionClose);
    m_appDelegate->setTabView(m_mainForm->tabView);
    m_appDelegate->setSqlTabViewItem(m_mainForm->sqlTab);
    m_appDelegate->setWindow(m_mainWindow.get());
    m_appDelegate->setLoginWindow(m_loginWindow.get());
    m_appDelegate->setResultDelegate(m_resultDelegate);
    m_appDelegate->setNaviDelegate(m_naviDelegate);
    m_appDelegate->setPrompter(&prompter);

    m_workspace = new Workspace({m_mainWindow.get(), m_mainForm.get(), m_resultDelegate, m_naviDelegate, &prompter},
                                m_mainWindow.get());

    m_loginDelegate = new LoginDelegate(m_loginWindow.get());
    m_loginDelegate->setAppDelegate(m_appDelegate);
    m_loginDelegate->setAccountTextField(m_loginForm->accountTextField);
    m_loginDelegate->setPwdTextField(m_loginForm->pwdTextField);
    m_loginDelegate->setMessageLabel(m_loginForm->loginMessageLabel);
    m_loginDelegate->initLocalizable();

    // Changes to the schema act on the table shown, on the same worker; the window then
    // shows the file's tables and rows afresh, as after DDL typed in the console.
    m_schemaEdit = new SchemaEditController(m_resultDelegate->worker(), prompter, m_mainWindow.get(), m_mainWindow.get());
    QObject::connect(m_resultDelegate, &ResultDelegate::tableShown, m_schemaEdit, &SchemaEditController::setCurrentTable);
    QObject::connect(m_schemaEdit, &SchemaEditController::schemaChanged, m_resultDelegate, &ResultDelegate::reloadAction);
    QObject::connect(m_schemaEdit, &SchemaEditController::said, m_resultDelegate,
                     [this](const QString& text, bool isError) { m_resultDelegate->sayAgain({text, isError}); });
    m_schemaEdit->setQuerySource([this] {
        const QPlainTextEdit* editor = m_resultDelegate->textView();
        if (!editor)
            return QString();
        const QTextCursor cursor = editor->textCursor();
        if (cursor.hasSelection())
            return cursor.selectedText().replace(QChar::ParagraphSeparator, u'\n');
        const QString text = editor->toPlainText();
        const SqlText::Span span = SqlText::statementAt(text, cursor.position());
        return text.mid(span.begin, span.end - span.begin);
    });
}

void MainInterface::connectCommands()
{
    const Ui::MainWindow& form = *m_mainForm;
    QObject::connect(form.actionOpen, &QAction::triggered, m_naviDelegate, &HoverTableAppDelegate::openAction);
    QObject::connect(form.actionClose, &QAction::triggered, m_naviDelegate, &HoverTableAppDelegate::closeAction);
    QObject::connect(form.actionQuit, &QAction::triggered, m_appDelegate, &AppDelegate::quitAction, Qt::QueuedConnection);
    QObject::connect(form.actionLogIn, &QAction::triggered, m_appDelegate, &AppDelegate::showLoginWindow);
    QObject::connect(form.actionEmail, &QAction::triggered, m_appDelegate, &AppDelegate::emailAction);
    QObject::connect(form.actionTwitter, &QAction::triggered, m_appDelegate, &AppDelegate::twitterAction);
    QObject::connect(form.actionFacebook, &QAction::triggered, m_appDelegate, &AppDelegate::facebookAction);
    QObject::connect(form.actionGooglePlus, &QAction::triggered, m_appDelegate, &AppDelegate::googlePlusAction);
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, m_appDelegate, &AppDelegate::applicationWillTerminate);

    QObject::connect(form.actionRun, &QAction::triggered, m_naviDelegate, &HoverTableAppDelegate::execAction);
    QObject::connect(form.execButton, &QPushButton::clicked, m_naviDelegate, &HoverTableAppDelegate::execAction);
    QObject::connect(form.stopButton, &QPushButton::clicked, m_resultDelegate, &ResultDelegate::stopAction);
    QObject::connect(form.actionStop, &QAction::triggered, m_resultDelegate, &ResultDelegate::stopAction);
    QObject::connect(form.actionExportCsv, &QAction::triggered, m_resultDelegate, [this] { m_resultDelegate->exportAction(false); });
    QObject::connect(form.actionExportSql, &QAction::triggered, m_resultDelegate, [this] { m_resultDelegate->exportAction(true); });
    QObject::connect(form.clearButton, &QPushButton::clicked, m_naviDelegate, &HoverTableAppDelegate::clearAction);
    QObject::connect(form.tablesPopUpButton, &QComboBox::activated, m_resultDelegate,
                     &ResultDelegate::changeTableAction);

    const Ui::LoginWindow& login = *m_loginForm;
    QObject::connect(login.accountTextField, &QLineEdit::returnPressed, m_loginDelegate, &LoginDelegate::userAction);
    QObject::connect(login.pwdTextField, &QLineEdit::returnPressed, m_loginDelegate, &LoginDelegate::loginAction);
    QObject::connect(login.loginButton, &QPushButton::clicked, m_loginDelegate, &LoginDelegate::loginAction);
}

void MainInterface::addFileCommands()
{
    const Ui::MainWindow& form = *m_mainForm;
    // Ctrl+W closes the selected entry, F5 shows the file afresh.
    form.actionClose->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_W)});
    auto* newDatabase = new QAction(Localizer::text("ActionNewDatabase"), m_mainWindow.get());
    newDatabase->setObjectName(QStringLiteral("actionNewDatabase"));
    newDatabase->setShortcut(QKeySequence::New);
    form.menuFile->insertAction(form.actionOpen, newDatabase);
    QObject::connect(newDatabase, &QAction::triggered, m_naviDelegate, &HoverTableAppDelegate::newDatabaseAction);
    auto* reload = new QAction(Localizer::text("ActionReload"), m_mainWindow.get());
    reload->setObjectName(QStringLiteral("actionReload"));
    reload->setShortcut(QKeySequence(Qt::Key_F5));
    form.menuFile->insertAction(form.actionClose, reload);
    QObject::connect(reload, &QAction::triggered, m_resultDelegate, &ResultDelegate::reloadAction);
    auto* about = new QAction(Localizer::text("ActionAbout"), m_mainWindow.get());
    about->setObjectName(QStringLiteral("actionAbout"));
    about->setMenuRole(QAction::AboutRole);
    form.menuHelp->addAction(about);
    QObject::connect(about, &QAction::triggered, m_mainWindow.get(), [this] { AboutBox::show(m_mainWindow.get()); });

    // The title names the open file.
    QObject::connect(m_naviDelegate, &HoverTableAppDelegate::openFileChanged, m_mainWindow.get(),
                     [window = m_mainWindow.get()](const QString& name) {
                         window->setWindowTitle(name.isEmpty() ? Localizer::text("AppTitle")
                                                               : Localizer::text("AppTitleWithFile").arg(name));
                     });
    m_mainWindow->setWindowTitle(Localizer::text("AppTitle"));

    // Files dropped on the window are opened; coming back to the window looks for changes
    // that other programs made to the open file meanwhile.
    auto* events = new MainWindowEvents(m_mainWindow.get());
    QObject::connect(events, &MainWindowEvents::filesDropped, m_naviDelegate, [this](const QStringList& paths) { openDroppedFiles(paths); });
    QObject::connect(events, &MainWindowEvents::activated, m_resultDelegate, &ResultDelegate::checkFileAction);
}

void MainInterface::openFiles(const QStringList& paths, bool readOnly)
{
    if (!paths.isEmpty() && readOnly)
        m_naviDelegate->openFilesReadOnly(paths);
    else if (!paths.isEmpty())
        m_naviDelegate->openFiles(paths);
    else if (m_naviDelegate->isFirstStart())
        m_naviDelegate->selectSampleOnFirstStart();
    else
        m_workspace->restoreSelection();
}

void MainInterface::fitWindowToScreen()
{
    const QScreen* screen = m_mainWindow->screen();
    if (!screen)
        return;
    // The form's size is meant for a large screen; on a small one, or at a large scale, the
    // window keeps a margin for its frame and the desktop's panels, and is centred.
    const QRect available = screen->availableGeometry();
    const QSize room = available.size() * kScreenShare;
    const QSize fitted = m_mainWindow->size().boundedTo(room).expandedTo(m_mainWindow->minimumSizeHint());
    m_mainWindow->resize(fitted);
    m_mainWindow->move(available.center() - QPoint(fitted.width() / 2, fitted.height() / 2));
}

void MainInterface::addViewCommands()
{
    const Ui::MainWindow& form = *m_mainForm;
    auto* viewMenu = new QMenu(Localizer::text("MenuView"), form.menuBar);
    viewMenu->setObjectName(QStringLiteral("menuView"));
    form.menuBar->insertMenu(form.menuHelp->menuAction(), viewMenu);
    auto* sqlMenu = new QMenu(Localizer::text("MenuSql"), form.menuBar);
    sqlMenu->setObjectName(QStringLiteral("menuSql"));
    form.menuBar->insertMenu(viewMenu->menuAction(), sqlMenu);
    auto* runCurrent = new QAction(Localizer::text("ActionRunCurrent"), m_mainWindow.get());
    runCurrent->setObjectName(QStringLiteral("actionRunCurrent"));
    runCurrent->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Return));
    m_mainWindow->addAction(runCurrent);
    QObject::connect(runCurrent, &QAction::triggered, m_resultDelegate, &ResultDelegate::runCurrentAction);
    sqlMenu->addAction(form.actionRun);
    sqlMenu->addAction(runCurrent);
    sqlMenu->addSeparator();
    sqlMenu->addActions(m_workspace->tabs()->actions());
    QAction* valuePanel = form.valueDock->toggleViewAction();
    valuePanel->setText(Localizer::text("ActionValuePanel"));
    viewMenu->addAction(valuePanel);

    // The value panel comes back as the user left it, whether by this command or its close button.
    if (!QSettings().value(kValuePanelVisibleKey, true).toBool()) {
        form.valueDock->hide();
        valuePanel->setChecked(false);
        m_valueInspector->setPanelVisible(false);
    }
    m_valuePanelSaving = QObject::connect(valuePanel, &QAction::toggled, m_mainWindow.get(),
                                          [](bool visible) { QSettings().setValue(kValuePanelVisibleKey, visible); });

    // The Database menu, before the View menu.
    m_schemaEdit->createMenu(form.menuBar, viewMenu->menuAction());
}

SchemaEditController* MainInterface::schemaEdit() const
{
    return m_schemaEdit;
}

void MainInterface::addExportCommands()
{
    const Ui::MainWindow& form = *m_mainForm;
    auto* exportMenu = new QMenu(Localizer::text("MenuExport"), form.menuFile);
    exportMenu->setObjectName(QStringLiteral("menuExport"));
    form.menuFile->insertMenu(form.actionExportCsv, exportMenu);
    form.menuFile->removeAction(form.actionExportCsv);
    form.menuFile->removeAction(form.actionExportSql);
    form.actionExportCsv->setText(Localizer::text("ExportMenuCsv"));
    form.actionExportSql->setText(Localizer::text("ExportMenuSql"));
    exportMenu->addAction(form.actionExportCsv);
    exportMenu->addAction(form.actionExportSql);
    const auto addFormat = [&](const char* name, const char* text, ExportFormat::Kind kind) {
        QAction* action = exportMenu->addAction(Localizer::text(text));
        action->setObjectName(QLatin1StringView(name));
        QObject::connect(action, &QAction::triggered, m_resultDelegate, [this, kind] { m_resultDelegate->exportAction(kind); });
    };
    addFormat("actionExportJson", "ExportMenuJson", ExportFormat::Kind::Json);
    addFormat("actionExportJsonLines", "ExportMenuJsonLines", ExportFormat::Kind::JsonLines);
    addFormat("actionExportMarkdown", "ExportMenuMarkdown", ExportFormat::Kind::Markdown);
    addFormat("actionExportXlsx", "ExportMenuXlsx", ExportFormat::Kind::Xlsx);
    exportMenu->addSeparator();
    QAction* database = exportMenu->addAction(Localizer::text("ExportMenuDatabaseSql"));
    database->setObjectName(QStringLiteral("actionExportDatabaseSql"));
    QObject::connect(database, &QAction::triggered, m_resultDelegate, &ResultDelegate::exportDatabaseAction);
}

void MainInterface::launch()
{
    m_mainWindow->show();
    QTimer::singleShot(0, m_appDelegate, &AppDelegate::applicationDidFinishLaunching);
}

QMainWindow* MainInterface::mainWindow() const
{
    return m_mainWindow.get();
}

QWidget* MainInterface::loginWindow() const
{
    return m_loginWindow.get();
}

const Ui::MainWindow& MainInterface::mainForm() const
{
    return *m_mainForm;
}

const Ui::LoginWindow& MainInterface::loginForm() const
{
    return *m_loginForm;
}

AppDelegate* MainInterface::appDelegate() const
{
    return m_appDelegate;
}

HoverTableAppDelegate* MainInterface::naviDelegate() const
{
    return m_naviDelegate;
}

ResultDelegate* MainInterface::resultDelegate() const
{
    return m_resultDelegate;
}

Workspace* MainInterface::workspace() const
{
    return m_workspace;
}

ValueInspector* MainInterface::valueInspector() const
{
    return m_valueInspector;
}

LoginDelegate* MainInterface::loginDelegate() const
{
    return m_loginDelegate;
}

StructurePanel* MainInterface::structurePanel() const
{
    return m_structurePanel;
}

void MainInterface::addStructurePanel()
{
    const Ui::MainWindow& form = *m_mainForm;
    m_structurePanel = new StructurePanel(m_resultDelegate->worker(), m_mainWindow.get(), form.valueDock, m_mainWindow.get());
    StructurePanel* panel = m_structurePanel;
    m_mainWindow->resizeDocks({panel->dock(), form.valueDock}, {320, 280}, Qt::Vertical);
    // Wide enough for a column's type and marks beside its name.
    m_mainWindow->resizeDocks({panel->dock()}, {310}, Qt::Horizontal);
    const OpenFileController* file = m_resultDelegate->openFileController();
    QObject::connect(file, &OpenFileController::opening, panel, &StructurePanel::fileOpening);
    QObject::connect(file, &OpenFileController::letGo, panel, &StructurePanel::clear);
    // Browsing from the panel is picking the name in the pop-up: the grid, the result tabs
    // and the console follow as they follow a pick.
    QObject::connect(panel, &StructurePanel::browseRequested, m_mainWindow.get(), [popUp = form.tablesPopUpButton,
                                                                                   form = m_mainForm.get()](const QString& name) {
        const int found = popUp->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (found < 0)
            return;
        form->tabView->setCurrentWidget(form->sqlTab);
        popUp->setCurrentIndex(found);
        emit popUp->activated(found);
    });

    // The panel's commands that change the schema are the Database menu's, on the node chosen.
    QObject::connect(panel, &StructurePanel::createTableRequested, m_schemaEdit, &SchemaEditController::createTable);
    QObject::connect(panel, &StructurePanel::modifyTableRequested, m_schemaEdit, &SchemaEditController::modifyTable);
    QObject::connect(panel, &StructurePanel::createIndexRequested, m_schemaEdit, &SchemaEditController::createIndex);
    QObject::connect(panel, &StructurePanel::renameRequested, m_schemaEdit, &SchemaEditController::renameObject);
    QObject::connect(panel, &StructurePanel::dropRequested, m_schemaEdit, &SchemaEditController::dropObject);

    // Tab reaches the tree after the grid, before the value panel below it.
    QWidget::setTabOrder(form.resultTableView, panel->tree());
    QAction* toggle = panel->toggleAction();
    toggle->setObjectName(QStringLiteral("actionStructurePanel"));
    toggle->setText(Localizer::text("ActionStructurePanel"));
    if (auto* viewMenu = m_mainWindow->findChild<QMenu*>(QStringLiteral("menuView")))
        viewMenu->addAction(toggle);
    if (!QSettings().value(kStructurePanelVisibleKey, true).toBool()) {
        panel->dock()->hide();
        toggle->setChecked(false);
    }
    m_structurePanelSaving = QObject::connect(toggle, &QAction::toggled, m_mainWindow.get(),
                                              [](bool visible) { QSettings().setValue(kStructurePanelVisibleKey, visible); });
}

void MainInterface::addImportCommands()
{
    const Ui::MainWindow& form = *m_mainForm;
    ImportController* importer = m_resultDelegate->importer();
    importer->setWindow(m_mainWindow.get());
    // Rows imported while no file is selected go into a new database, made first.
    importer->setDatabaseMaker([this] {
        m_naviDelegate->newDatabaseAction();
        return !m_resultDelegate->filePath().isEmpty();
    });
    // File › Import comes just before File › Export.
    const auto* exportMenu = form.menuFile->findChild<QMenu*>(QStringLiteral("menuExport"));
    form.menuFile->insertMenu(exportMenu ? exportMenu->menuAction() : form.actionQuit, importer->makeMenu(m_mainWindow.get()));
}

void MainInterface::openDroppedFiles(const QStringList& paths)
{
    // A text or JSON file that is no database is imported (the first of them: one import
    // at a time); the others are opened.
    QStringList databases;
    QStringList imported;
    for (const QString& path : paths) {
        if (ImportController::isImportable(path) && DatabaseFile::check(path) != DatabaseFile::State::Database)
            imported.append(path);
        else
            databases.append(path);
    }
    if (!databases.isEmpty())
        m_naviDelegate->openFiles(databases);
    // A cluster's database takes no import: its tables are made by statements sent to it.
    if (!imported.isEmpty() && m_clusterLimits && m_clusterLimits->isRemote())
        m_resultDelegate->reportFileProblem(Localizer::text("ClusterNoImport"));
    else if (!imported.isEmpty())
        m_resultDelegate->importer()->importFile(imported.first());
}

void MainInterface::addReadOnlyCommands()
{
    const Ui::MainWindow& form = *m_mainForm;
    auto* openReadOnly = new QAction(Localizer::text("ActionOpenReadOnly"), m_mainWindow.get());
    openReadOnly->setObjectName(QStringLiteral("actionOpenReadOnly"));
    const QList<QAction*> fileActions = form.menuFile->actions();
    const qsizetype afterOpen = fileActions.indexOf(form.actionOpen) + 1;
    form.menuFile->insertAction(afterOpen < fileActions.size() ? fileActions.at(afterOpen) : nullptr, openReadOnly);
    QObject::connect(openReadOnly, &QAction::triggered, m_naviDelegate, &HoverTableAppDelegate::openReadOnlyAction);
}

void MainInterface::addDatabaseCommands(Prompter& prompter)
{
    const Ui::MainWindow& form = *m_mainForm;
    m_databaseTools = new DatabaseToolsController(m_resultDelegate->console(), m_resultDelegate->openFileController(),
                                                  prompter, m_mainWindow.get());
    m_databaseTools->setDialogParent(m_mainWindow.get());
    auto* menu = form.menuBar->findChild<QMenu*>(QStringLiteral("menuDatabase"));
    if (!menu) {
        menu = new QMenu(Localizer::text("MenuDatabase"), form.menuBar);
        menu->setObjectName(QStringLiteral("menuDatabase"));
        const auto* viewMenu = form.menuBar->findChild<QMenu*>(QStringLiteral("menuView"));
        form.menuBar->insertMenu(viewMenu ? viewMenu->menuAction() : form.menuHelp->menuAction(), menu);
    }
    if (!menu->isEmpty())
        menu->addSeparator();
    // The tools are in the structure panel's context menu too, under the menu's title.
    QMenu* panelTools = nullptr;
    if (m_structurePanel) {
        m_structurePanel->contextMenu()->addSeparator();
        panelTools = m_structurePanel->contextMenu()->addMenu(menu->title());
        panelTools->setObjectName(QStringLiteral("structureToolsMenu"));
    }
    for (QAction* action : m_databaseTools->actions()) {
        for (QMenu* holder : {menu, panelTools}) {
            if (holder && action)
                holder->addAction(action);
            else if (holder)
                holder->addSeparator();
        }
    }
    // Each attachment's Detach is in the navigation list's context menu; attachments are part
    // of the session.
    m_databaseTools->setDetachView(form.naviTableView);
    QObject::connect(m_databaseTools, &DatabaseToolsController::attachmentsChanged, m_workspace, &Workspace::saveNow);
}

DatabaseToolsController* MainInterface::databaseTools() const
{
    return m_databaseTools;
}

void MainInterface::addClusterCommands()
{
    const Ui::MainWindow& form = *m_mainForm;
    // File › Connect to dqlite Cluster..., after the commands that open files.
    auto* connectCluster = new QAction(Localizer::text("ActionConnectCluster"), m_mainWindow.get());
    connectCluster->setObjectName(QStringLiteral("actionConnectCluster"));
    const QList<QAction*> fileActions = form.menuFile->actions();
    const auto* openReadOnly = m_mainWindow->findChild<QAction*>(QStringLiteral("actionOpenReadOnly"));
    const qsizetype afterOpen = std::max(fileActions.indexOf(form.actionOpen), fileActions.indexOf(openReadOnly)) + 1;
    form.menuFile->insertAction(afterOpen < fileActions.size() ? fileActions.at(afterOpen) : nullptr, connectCluster);
    QObject::connect(connectCluster, &QAction::triggered, m_mainWindow.get(), [this] { showClusterDialog(); });

    // What a cluster's database cannot do is off while it is the one open.
    m_clusterLimits = new ClusterLimits(m_mainWindow.get());
    const auto limit = [this](const char* name, const char* reasonKey) {
        m_clusterLimits->limit(m_mainWindow->findChild<QAction*>(QLatin1StringView(name)), reasonKey);
    };
    for (const char* name : {"actionAttach", "actionReopenForWriting", "actionImportCsv", "actionImportJson",
                             "actionExportDatabaseSql", "actionVacuumInto", "actionWalCheckpoint"})
        limit(name, "ClusterNeedsFile");
    for (const char* name : {"actionCreateTable", "actionModifyTable", "actionCreateIndex", "actionCreateView",
                             "actionRenameObject", "actionDropObject"})
        limit(name, "ClusterNoSchemaTools");
    if (m_structurePanel)
        m_clusterLimits->setStructureDock(m_structurePanel->dock());
    // The reasons show as tooltips where the commands are.
    for (QMenu* menu : m_mainWindow->findChildren<QMenu*>())
        menu->setToolTipsVisible(true);
    QObject::connect(m_naviDelegate, &HoverTableAppDelegate::openFileChanged, m_clusterLimits,
                     [limits = m_clusterLimits](const QString&, const QString& path) {
                         limits->setRemote(RemoteDatabase::isRemoteAddress(path));
                     });
}

void MainInterface::showClusterDialog()
{
    auto* dialog = new ClusterDialog(m_mainWindow.get());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::accepted, m_naviDelegate,
                     [navigation = m_naviDelegate, dialog] { navigation->openAddress(dialog->address()); });
    dialog->open();
}

ClusterLimits* MainInterface::clusterLimits() const
{
    return m_clusterLimits;
}
