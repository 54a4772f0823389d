#pragma once

#include "workspace/TabState.h"

#include <QFont>
#include <QHash>
#include <QSize>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>

class Prompter;
class QAction;
class QKeySequence;
class QPlainTextEdit;
class QTabWidget;
class QToolButton;
class QWidget;
class SessionStore;
class SqlConsole;

// The SQL tabs of each file: every file has tabs of its own, each with its own editor, and
// switching files switches to that file's tabs as they were left. Every tab's text is kept
// on disk within a second of a change (SessionStore), so that a kill loses at most the last
// second of typing; the last closed tabs can be opened again.
class SqlTabs final : public QObject
{
    Q_OBJECT

public:
    static constexpr int kSaveDelayMs = 500;  // after the first change not yet saved
    static constexpr int kKeptClosedTabs = 20;

    // `firstEditor` is the form's own editor, on the tab widget's first page: it becomes the
    // first tab's, and new tabs' editors are made like it.
    SqlTabs(SessionStore& store, QTabWidget* tabs, SqlConsole* firstEditor, Prompter& prompter, QObject* parent = nullptr);
    ~SqlTabs() override;

    // New Tab (Ctrl+T), Close Tab (Ctrl+F4), Reopen Closed Tab (Ctrl+Shift+T), Next and
    // Previous Tab (Ctrl+Tab, Ctrl+PgDown; Ctrl+Shift+Tab, Ctrl+PgUp); owned by the tab widget.
    QList<QAction*> actions() const;
    SqlConsole* currentEditor() const;
    QString currentTabId() const;
    QString currentFile() const;

    // The tabs each file had, and the tabs closed last, as the session kept them; the tabs
    // shown are those of the file shown next.
    void restore(const QList<FileTabs>& files, const QList<TabState>& closedTabs);
    // The tabs as they are now, for the session.
    QList<FileTabs> fileTabs() const;
    QList<TabState> closedTabs() const;

    // Shows the tabs of this file (an empty path: of no file); a file without tabs gets one.
    void showTabsOf(const QString& file);
    void newTab();
    void closeTab(int index);
    void reopenTab();
    void nextTab();
    void previousTab();
    void renameTab(int index);
    // Opens a .sql file into a new tab; writes the current tab to its file, or to one asked for.
    // A tab tied to a file bears its name, marked while the text differs from the file.
    void openSqlFile();
    void saveSql();
    void saveSqlAs();
    // Writes every changed text now.
    void saveNow();

signals:
    // The editor of the current tab changed: Run, Clear and the history act on this one.
    void currentEditorChanged(SqlConsole* editor);
    // Something the session keeps changed (tabs, titles, cursors).
    void sessionChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Tab
    {
        TabState state;
        QPointer<QWidget> page;
        QPointer<SqlConsole> editor;
        bool loaded = false;  // its text was read from the session
        bool changed = false;  // its text changed since it was last handed to the store
        bool loading = false;  // its text is coming in from the session
    };
    using TabList = QList<std::shared_ptr<Tab>>;

    std::shared_ptr<Tab> makeTab(const TabState& state);
    void showTab(const std::shared_ptr<Tab>& tab, int index);
    void ensureEditor(Tab& tab);
    static qsizetype firstPartOf(const QString& text, const TabState& state, const QPlainTextEdit& editor);
    void ensureLoaded(Tab& tab);
    void onTextLoaded(Tab& tab);
    void noteCursor(Tab& tab);
    void onCurrentChanged(int index);
    void placeCloseButton(int index);
    void onTextChanged(Tab& tab);
    std::shared_ptr<Tab> tabAt(int index) const;
    QString nextTitle() const;
    SqlConsole* makeEditor(QWidget* page) const;
    void shelve(const std::shared_ptr<Tab>& tab);
    // A closed tab that is no longer kept: its text goes too.
    void forget(const std::shared_ptr<Tab>& tab);
    void updateTitle(const Tab& tab);
    bool writeSqlFile(Tab& tab, const QString& path);
    void addAction(const QString& name, const QString& textKey, const QList<QKeySequence>& keys,
                   const std::function<void()>& run);

    SessionStore& m_store;
    QPointer<QTabWidget> m_tabs;
    QPointer<SqlConsole> m_firstEditor;  // the form's; the model for the others
    Prompter& m_prompter;
    QWidget* m_shelf;  // holds the pages of other files' tabs; child of the tab widget
    QToolButton* m_closeButton;  // on the current tab; child of the tab widget
    QHash<QString, TabList> m_files;
    QHash<QString, int> m_currentOf;  // the current tab of each file not shown
    QString m_file;                   // whose tabs are shown
    TabList m_closed;                 // the newest last
    QList<QAction*> m_actions;
    QTimer m_saveTimer;
    bool m_switching = false;
    bool m_firstEditorTaken = false;
    bool m_loadingLater = true;  // the window is being made
    struct EditorLook  // the form's editor's, for the editors made like it
    {
        QSize minimumSize;
        bool tabChangesFocus = true;
        QString placeholder;
        QFont font;
    } m_editorLook;
};
