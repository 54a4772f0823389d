#pragma once

#include "browser/ResultDelegate.h"
#include "workspace/SessionStore.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

class HoverTableAppDelegate;
class Prompter;
class QMainWindow;
class ResultTabs;
class SqlConsole;
class SqlTabs;

namespace Ui {
class MainWindow;
}

// The window's workspace, kept across restarts and kills: each file's SQL tabs (SqlTabs),
// the entry selected and the window's size and splitters, written to the session
// (SessionStore) while the user works and brought back at the next start.
class Workspace final : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSessionDelayMs = 300;

    struct Peers
    {
        QMainWindow* window;
        Ui::MainWindow* form;
        ResultDelegate* results;
        HoverTableAppDelegate* navigation;
        Prompter* prompter;
    };
    explicit Workspace(const Peers& peers, QObject* parent = nullptr);
    // Save first (saveNow): the tabs' editors go with the window.
    ~Workspace() override;

    SqlTabs* tabs() const;
    SessionStore* store() const;
    ResultTabs* resultTabs() const;

    // Brings back the window's size and splitters as the last session left them (the tabs
    // come back as the workspace is made).
    void restoreLayout();
    // Selects the entry selected when the last session ended; false when there is none.
    bool restoreSelection();
    // Writes everything now and waits until it is on disk (at quit).
    void saveNow();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onEditorChanged(SqlConsole* editor);
    void orderTabStops();
    void onRunFinished();
    void onFileChanged(const QString& path);
    void saveSession();
    void reportProblems();

    Peers m_peers;
    SessionStore* m_store;  // child
    SqlTabs* m_tabs;        // child
    ResultTabs* m_resultTabs = nullptr;  // child
    bool m_changingFile = false;
    SessionStore::Session m_session;  // as the last session left it
    QString m_selectedFile;
    QHash<QString, QString> m_tableOf;  // the table each file showed last
    QHash<QString, ResultDelegate::Said> m_saidIn;  // what the message line said in each tab not shown
    QString m_messageTab;                           // the tab whose message the line shows
    ResultDelegate::Said m_saidHere;                // what it said when it was shown
    QString m_runTab;                               // the tab the run under way began in
    QTimer m_sessionTimer;
};
