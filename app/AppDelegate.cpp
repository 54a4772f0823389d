#include "app/AppDelegate.h"

#include "browser/HoverTableAppDelegate.h"
#include "browser/ResultDelegate.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QDesktopServices>
#include <QMainWindow>
#include <QTabWidget>
#include <QUrl>

namespace {

const QUrl kEmailLink(QStringLiteral("mailto:hello@herondesk.app"));
const QUrl kTwitterLink(QStringLiteral("https://twitter.com/herondesk"));
const QUrl kFacebookLink(QStringLiteral("https://www.facebook.com/herondesk"));
const QUrl kGooglePlusLink(QStringLiteral("https://plus.google.com/+herondesk"));

}  // namespace

AppDelegate::AppDelegate(QObject* parent)
    : QObject(parent)
{
}

QAction* AppDelegate::openItem() const
{
    return m_openItem;
}

void AppDelegate::setOpenItem(QAction* item)
{
    m_openItem = item;
}

QAction* AppDelegate::closeItem() const
{
    return m_closeItem;
}

void AppDelegate::setCloseItem(QAction* item)
{
    m_closeItem = item;
}

QTabWidget* AppDelegate::tabView() const
{
    return m_tabView;
}

void AppDelegate::setTabView(QTabWidget* tabView)
{
    m_tabView = tabView;
}

QWidget* AppDelegate::sqlTabViewItem() const
{
    return m_sqlTabViewItem;
}

void AppDelegate::setSqlTabViewItem(QWidget* tab)
{
    m_sqlTabViewItem = tab;
}

QMainWindow* AppDelegate::window() const
{
    return m_window;
}

void AppDelegate::setWindow(QMainWindow* window)
{
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
}

void AppDelegate::setResultDelegate(ResultDelegate* resultDelegate)
{
    m_resultDelegate = resultDelegate;
}

void AppDelegate::setNaviDelegate(HoverTableAppDelegate* naviDelegate)
{
    m_naviDelegate = naviDelegate;
}

void AppDelegate::setPrompter(Prompter* prompter)
{
    m_prompter = prompter;
}

void AppDelegate::quitAction()
{
    if (mayEnd([] { QCoreApplication::quit(); }))
        QCoreApplication::quit();
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event)
{
    // With the login window on screen, closing the main window does not end the application.
    const bool ending = !(m_loginWindow && m_loginWindow->isVisible());
    if (watched == m_window && event->type() == QEvent::Close && ending &&
        !mayEnd([window = m_window] { if (window) window->close(); })) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool AppDelegate::mayEnd(const std::function<void()>& endLater)
{
    if (!m_resultDelegate || !m_prompter)
        return true;
    if (!m_resultDelegate->hasOpenTransaction() && !m_resultDelegate->isCommitting())
        return true;
    switch (m_resultDelegate->settleOpenTransaction(*m_prompter, m_window)) {
    case ResultDelegate::Settling::Settled:
        return true;
    case ResultDelegate::Settling::Stay:
        return false;
    case ResultDelegate::Settling::Committing:
        break;
    }
    // The window goes on while the commit runs; the application ends once it has succeeded.
    if (!m_endingAfterCommit) {
        m_endingAfterCommit = true;
        connect(
            m_resultDelegate, &ResultDelegate::transactionSettled, this,
            [this, endLater](bool committed) {
                m_endingAfterCommit = false;
                if (committed)
                    endLater();
            },
            Qt::SingleShotConnection);
    }
    return false;
}

bool AppDelegate::finishWork()
{
    return !m_resultDelegate || m_resultDelegate->finishWorker();
}

QWidget* AppDelegate::loginWindow() const
{
    return m_loginWindow;
}

void AppDelegate::setLoginWindow(QWidget* loginWindow)
{
    m_loginWindow = loginWindow;
}

void AppDelegate::applicationDidFinishLaunching()
{
    if (m_loginWindow)
        m_loginWindow->hide();
}

void AppDelegate::applicationWillTerminate()
{
    if (m_naviDelegate)
        m_naviDelegate->closeDB();
}

void AppDelegate::showLoginWindow()
{
    if (!m_loginWindow)
        return;
    m_loginWindow->show();
    m_loginWindow->raise();
    m_loginWindow->activateWindow();
}

void AppDelegate::emailAction()
{
    QDesktopServices::openUrl(kEmailLink);
}

void AppDelegate::twitterAction()
{
    QDesktopServices::openUrl(kTwitterLink);
}

void AppDelegate::facebookAction()
{
    QDesktopServices::openUrl(kFacebookLink);
}

void AppDelegate::googlePlusAction()
{
    QDesktopServices::openUrl(kGooglePlusLink);
}
