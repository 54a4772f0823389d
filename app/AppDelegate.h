#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class Prompter;
class QAction;
class HoverTableAppDelegate;
class ResultDelegate;
class QMainWindow;
class QTabWidget;
class QWidget;

// The application's own delegate: hides the login window once launching has
// finished, closes the database connection when the application ends, and
// opens the contact links.
class AppDelegate final : public QObject
{
    Q_OBJECT

public:
    explicit AppDelegate(QObject* parent = nullptr);

    QAction* openItem() const;
    void setOpenItem(QAction* item);
    QAction* closeItem() const;
    void setCloseItem(QAction* item);
    QTabWidget* tabView() const;
    void setTabView(QTabWidget* tabView);
    QWidget* sqlTabViewItem() const;
    void setSqlTabViewItem(QWidget* tab);
    QMainWindow* window() const;
    void setWindow(QMainWindow* window);
    QWidget* loginWindow() const;
    void setLoginWindow(QWidget* loginWindow);

    // Asks about a transaction the console left open before the window closes or the
    // application quits.
    void setResultDelegate(ResultDelegate* resultDelegate);
    // Lets the open file go when the application ends.
    void setNaviDelegate(HoverTableAppDelegate* naviDelegate);
    void setPrompter(Prompter* prompter);
    void quitAction();
    bool eventFilter(QObject* watched, QEvent* event) override;

    void applicationDidFinishLaunching();
    void applicationWillTerminate();
    // After the event loop: waits a bounded time for the SQL worker; false when it is caught
    // where nothing stops it, and the process should end without waiting for it.
    bool finishWork();
    void showLoginWindow();

    void emailAction();
    void twitterAction();
    void facebookAction();
    void googlePlusAction();

private:
    QPointer<QAction> m_openItem;
    QPointer<QAction> m_closeItem;
    QPointer<QTabWidget> m_tabView;
    QPointer<QWidget> m_sqlTabViewItem;
    QPointer<QMainWindow> m_window;
    QPointer<QWidget> m_loginWindow;
    QPointer<ResultDelegate> m_resultDelegate;
    QPointer<HoverTableAppDelegate> m_naviDelegate;
    Prompter* m_prompter = nullptr;

    bool m_endingAfterCommit = false;

    // True when the application may end now: no transaction is open, or the user said to
    // roll it back. When it is to be committed, the commit runs and `endLater` ends the
    // application once it has succeeded.
    bool mayEnd(const std::function<void()>& endLater);
};
