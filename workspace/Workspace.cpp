#include "workspace/Workspace.h"

#include "db/AttachedFiles.h"

#include "browser/HoverTableAppDelegate.h"
#include "browser/ResultDelegate.h"
#include "ui_MainWindow.h"
#include "views/SqlConsole.h"
#include "workspace/ResultSplit.h"
#include "workspace/ResultTabs.h"
#include "workspace/SessionStore.h"
#include "workspace/SqlTabs.h"

#include <QEvent>
#include <QMainWindow>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>

Workspace::Workspace(const Peers& peers, QObject* parent)
    : QObject(parent), m_peers(peers), m_store(new SessionStore(QString(), this)),
      m_tabs(new SqlTabs(*m_store, peers.form->sqlTabs, peers.form->textView, *peers.prompter, this))
{
    m_sessionTimer.setSingleShot(true);
    m_sessionTimer.setInterval(kSessionDelayMs);
    connect(&m_sessionTimer, &QTimer::timeout, this, &Workspace::saveSession);
    connect(m_tabs, &SqlTabs::sessionChanged, this, [this] {
        if (!m_sessionTimer.isActive())
            m_sessionTimer.start();
    });
    connect(m_tabs, &SqlTabs::currentEditorChanged, this, &Workspace::onEditorChanged);
    m_resultTabs = new ResultTabs(peers.form->resultTabs, peers.form->resultTableView, peers.form->resultSplitPane,
                                  peers.results, peers.form->tablesPopUpButton, this);
    connect(m_resultTabs, &ResultTabs::gridMoved, this, &Workspace::orderTabStops);
    connect(m_peers.results, &ResultDelegate::runStarted, this, [this] { m_runTab = m_tabs->currentTabId(); });
    connect(m_peers.results, &ResultDelegate::runFinished, this, &Workspace::onRunFinished);
    connect(m_store, &SessionStore::problemsFound, this, &Workspace::reportProblems, Qt::QueuedConnection);
    connect(m_peers.navigation, &HoverTableAppDelegate::openFileChanged, this,
            [this](const QString&, const QString& path) { onFileChanged(path); });
    for (QAction* action : m_tabs->actions())
        m_peers.window->addAction(action);
    // The layout is kept as the user changes it, and once more as the window closes.
    m_peers.window->installEventFilter(this);
    for (QSplitter* splitter : m_peers.window->findChildren<QSplitter*>())
        connect(splitter, &QSplitter::splitterMoved, this, [this] { m_sessionTimer.start(); });
    m_peers.results->setTableLooks(
        {[this](const QString& file, const QString& table, const ResultGridController::Look& look) {
             m_store->rememberTableLook(file, table, look);
         },
         [this](const QString& file, const QString& table) { return m_store->tableLook(file, table); }});
    connect(m_peers.results, &ResultDelegate::tableShown, this, [this](const QString& table) {
        if (!m_tabs->currentFile().isEmpty())
            m_tableOf.insert(m_tabs->currentFile(), table);
        m_sessionTimer.start();
    });
    m_session = m_store->load();
    // The files attached to the open files come back with them.
    for (const auto& [file, attachments] : std::as_const(m_session.attachments))
        AttachedFiles::set(file, attachments);
    for (const FileTabs& file : std::as_const(m_session.files))
        m_tableOf.insert(file.file, file.table);
    m_tabs->restore(m_session.files, m_session.closedTabs);
    m_tabs->showTabsOf(QString());
    QTimer::singleShot(0, this, &Workspace::reportProblems);
}

Workspace::~Workspace() = default;

SqlTabs* Workspace::tabs() const
{
    return m_tabs;
}

ResultTabs* Workspace::resultTabs() const
{
    return m_resultTabs;
}

SessionStore* Workspace::store() const
{
    return m_store;
}

void Workspace::restoreLayout()
{
    const SessionStore::Session& session = m_session;
    if (!session.windowGeometry.isEmpty())
        m_peers.window->restoreGeometry(session.windowGeometry);
    if (!session.windowState.isEmpty())
        m_peers.window->restoreState(session.windowState);
    for (auto it = session.splitters.begin(); it != session.splitters.end(); ++it) {
        if (auto* splitter = m_peers.window->findChild<QSplitter*>(it.key()))
            splitter->restoreState(it.value());
    }
}

bool Workspace::restoreSelection()
{
    return !m_session.selectedFile.isEmpty() && m_peers.navigation->selectFile(m_session.selectedFile);
}

void Workspace::onEditorChanged(SqlConsole* editor)
{
    // The form's name stands for the current tab's editor.
    m_peers.form->textView = editor;
    m_peers.results->setTextView(editor);
    orderTabStops();
    // Each tab has its own message line: what was said in the tab left stays with it.
    // (Opening another file speaks of that file: the line is left to it.)
    const QString tab = m_tabs->currentTabId();
    if (!m_changingFile && !m_messageTab.isEmpty() && m_messageTab != tab) {
        m_saidIn.insert(m_messageTab, m_peers.results->said());
        m_saidHere = m_saidIn.take(tab);
        m_peers.results->sayAgain(m_saidHere);
    }
    m_messageTab = tab;
    // A run's rows go to the tab it began in.
    if (!m_runTab.isEmpty())
        m_peers.results->setRunRowsShown(m_runTab == tab);
    // A file shown anew shows its table: the tab's query results wait until one is picked.
    if (m_resultTabs)
        m_resultTabs->showPagesOf(m_tabs->currentTabId(), !m_changingFile);
}

void Workspace::onFileChanged(const QString& path)
{
    // What is shown beside the result tabs is of the file left.
    if (m_resultTabs->split()->file() != path)
        m_resultTabs->split()->close();
    // Its table comes back as it was left.
    m_peers.results->preferTable(m_tableOf.value(path));
    m_changingFile = true;
    m_tabs->showTabsOf(path);
    m_changingFile = false;
    if (!path.isEmpty())
        m_selectedFile = path;
}

void Workspace::saveNow()
{
    m_peers.results->rememberShownTable();
    m_tabs->saveNow();
    saveSession();
    m_store->waitUntilWritten();
}

void Workspace::saveSession()
{
    m_sessionTimer.stop();
    SessionStore::Session session;
    session.files = m_tabs->fileTabs();
    for (FileTabs& file : session.files)
        file.table = m_tableOf.value(file.file);
    session.closedTabs = m_tabs->closedTabs();
    session.selectedFile = m_selectedFile;
    session.attachments = AttachedFiles::all();
    // A window never shown has no layout of the user's: the one kept stays.
    if (!m_peers.window->isVisible()) {
        session.windowGeometry = m_session.windowGeometry;
        session.windowState = m_session.windowState;
        session.splitters = m_session.splitters;
        m_store->save(session);
        return;
    }
    session.windowGeometry = m_peers.window->saveGeometry();
    session.windowState = m_peers.window->saveState();
    for (const QSplitter* splitter : m_peers.window->findChildren<QSplitter*>()) {
        if (!splitter->objectName().isEmpty())
            session.splitters.insert(splitter->objectName(), splitter->saveState());
    }
    m_session.windowGeometry = session.windowGeometry;
    m_session.windowState = session.windowState;
    m_session.splitters = session.splitters;
    m_store->save(session);
}

void Workspace::onRunFinished()
{
    if (m_runTab.isEmpty() || m_peers.results->isRunning())
        return;
    // What the run said belongs to its tab; the tab shown says again what it said.
    if (m_runTab != m_tabs->currentTabId()) {
        m_saidIn.insert(m_runTab, m_peers.results->said());
        m_peers.results->sayAgain(m_saidHere);
    }
    m_runTab.clear();
}

void Workspace::orderTabStops()
{
    // The editor and the grid move between pages: the order of Tab is set again each time.
    const Ui::MainWindow& form = *m_peers.form;
    // The structure panel's tree, docked above the value panel, comes between the grid and it.
    QWidget* const structureTree = m_peers.window->findChild<QWidget*>(QStringLiteral("schemaTree"));
    QList<QWidget*> order{form.naviTableView, form.tablesPopUpButton, form.sqlTabs->tabBar(), form.textView,
                          form.clearButton, form.execButton, form.stopButton, form.resultTabs->tabBar(),
                          form.resultTableView, structureTree, form.valueTextView, form.valuePreviousButton,
                          form.valueNextButton, form.valueCopyButton, form.valueSaveButton};
    order.removeAll(nullptr);
    for (qsizetype index = 0; index + 1 < order.size(); ++index)
        QWidget::setTabOrder(order[index], order[index + 1]);
}

bool Workspace::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_peers.window) {
        if (event->type() == QEvent::Close)
            saveSession();
        else if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
            m_sessionTimer.start();
    }
    return QObject::eventFilter(watched, event);
}

void Workspace::reportProblems()
{
    const QStringList problems = m_store->takeProblems();
    if (!problems.isEmpty())
        m_peers.results->reportFileProblem(problems.join(QLatin1Char(' ')));
}
