#include "workspace/Workspace.h"

#include "browser/HoverTableAppDelegate.h"
#include "browser/ResultDelegate.h"
#include "ui_MainWindow.h"
#include "views/SqlConsole.h"
#include "workspace/SessionStore.h"
#include "workspace/SqlTabs.h"

#include <QMainWindow>
#include <QSplitter>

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
    connect(m_store, &SessionStore::problemsFound, this, &Workspace::reportProblems, Qt::QueuedConnection);
    connect(m_peers.navigation, &HoverTableAppDelegate::openFileChanged, this,
            [this](const QString&, const QString& path) { onFileChanged(path); });
    for (QAction* action : m_tabs->actions())
        m_peers.window->addAction(action);
    m_session = m_store->load();
    m_tabs->restore(m_session.files, m_session.closedTabs);
    m_tabs->showTabsOf(QString());
    QTimer::singleShot(0, this, &Workspace::reportProblems);
}

Workspace::~Workspace() = default;

SqlTabs* Workspace::tabs() const
{
    return m_tabs;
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
}

void Workspace::onFileChanged(const QString& path)
{
    m_tabs->showTabsOf(path);
    if (!path.isEmpty())
        m_selectedFile = path;
}

void Workspace::saveNow()
{
    m_tabs->saveNow();
    saveSession();
    m_store->waitUntilWritten();
}

void Workspace::saveSession()
{
    m_sessionTimer.stop();
    SessionStore::Session session;
    session.files = m_tabs->fileTabs();
    session.closedTabs = m_tabs->closedTabs();
    session.selectedFile = m_selectedFile;
    session.windowGeometry = m_peers.window->saveGeometry();
    session.windowState = m_peers.window->saveState();
    for (const QSplitter* splitter : m_peers.window->findChildren<QSplitter*>()) {
        if (!splitter->objectName().isEmpty())
            session.splitters.insert(splitter->objectName(), splitter->saveState());
    }
    m_store->save(session);
}

void Workspace::reportProblems()
{
    const QStringList problems = m_store->takeProblems();
    if (!problems.isEmpty())
        m_peers.results->reportFileProblem(problems.join(QLatin1Char(' ')));
}
