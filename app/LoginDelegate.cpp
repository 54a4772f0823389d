#include "app/LoginDelegate.h"

#include "app/AppDelegate.h"
#include "mapping/BLAccount.h"
#include "util/Localizer.h"
#include "util/MiscTool.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>

LoginDelegate::LoginDelegate(QObject* parent)
    : QObject(parent)
{
}

AppDelegate* LoginDelegate::appDelegate() const
{
    return m_appDelegate;
}

void LoginDelegate::setAppDelegate(AppDelegate* appDelegate)
{
    if (QWidget* window = loginWindow())
        window->removeEventFilter(this);
    m_appDelegate = appDelegate;
    if (QWidget* window = loginWindow())
        window->installEventFilter(this);
}

QLineEdit* LoginDelegate::accountTextField() const
{
    return m_accountTextField;
}

void LoginDelegate::setAccountTextField(QLineEdit* field)
{
    m_accountTextField = field;
    clearMessageWhenEdited(field);
}

QLineEdit* LoginDelegate::pwdTextField() const
{
    return m_pwdTextField;
}

void LoginDelegate::setPwdTextField(QLineEdit* field)
{
    m_pwdTextField = field;
    clearMessageWhenEdited(field);
}

QLabel* LoginDelegate::messageLabel() const
{
    return m_messageLabel;
}

void LoginDelegate::setMessageLabel(QLabel* label)
{
    m_messageLabel = label;
    clearMessage();
}

void LoginDelegate::initLocalizable()
{
    m_accountTextField->setPlaceholderText(Localizer::text("User"));
    m_pwdTextField->setPlaceholderText(Localizer::text("Password"));
}

void LoginDelegate::userAction()
{
    m_pwdTextField->setFocus();
}

void LoginDelegate::loginAction()
{
    const QString account = m_accountTextField->text();
    const QString password = m_pwdTextField->text();
    if (account.isEmpty() || password.isEmpty()) {
        refuse("LoginIncomplete");
        return;
    }
    if (BLAccount::countMatchingAccounts(account, password) != 1) {
        refuse("LoginRefused");
        return;
    }
    m_appDelegate->loginWindow()->hide();
    QMainWindow* window = m_appDelegate->window();
    window->show();
    window->raise();
    window->activateWindow();
}

bool LoginDelegate::eventFilter(QObject* watched, QEvent* event)
{
    // The window system's own show events, as after a restore from the task
    // bar, are no new opening.
    if (watched == loginWindow() && event->type() == QEvent::Show && !event->spontaneous())
        startAfresh();
    return QObject::eventFilter(watched, event);
}

QWidget* LoginDelegate::loginWindow() const
{
    return m_appDelegate ? m_appDelegate->loginWindow() : nullptr;
}

void LoginDelegate::clearMessageWhenEdited(QLineEdit* field)
{
    if (field)
        connect(field, &QLineEdit::textEdited, this, &LoginDelegate::clearMessage, Qt::UniqueConnection);
}

void LoginDelegate::startAfresh()
{
    if (m_pwdTextField)
        m_pwdTextField->clear();
    clearMessage();
    // A dialog is centred over its parent when it opens unless it has been
    // moved since; a shake moves it, so the mark is taken off and every
    // opening is centred afresh.
    loginWindow()->setAttribute(Qt::WA_Moved, false);
}

void LoginDelegate::refuse(const char* reasonKey)
{
    if (m_messageLabel)
        m_messageLabel->setText(Localizer::text(reasonKey));
    MiscTool::shakeWindow(loginWindow());
}

void LoginDelegate::clearMessage()
{
    if (m_messageLabel)
        m_messageLabel->clear();
}
