#include "app/LoginDelegate.h"

#include "app/AppDelegate.h"
#include "db/DB.h"
#include "mapping/AccountSchema.h"
#include "mapping/BLAccount.h"
#include "util/Localizer.h"
#include "util/MiscTool.h"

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
    m_appDelegate = appDelegate;
}

QLineEdit* LoginDelegate::accountTextField() const
{
    return m_accountTextField;
}

void LoginDelegate::setAccountTextField(QLineEdit* field)
{
    m_accountTextField = field;
}

QLineEdit* LoginDelegate::pwdTextField() const
{
    return m_pwdTextField;
}

void LoginDelegate::setPwdTextField(QLineEdit* field)
{
    m_pwdTextField = field;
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
    if (account.isEmpty() || password.isEmpty() || countMatchingAccounts(account, password) != 1) {
        refuse();
        return;
    }
    m_appDelegate->loginWindow()->hide();
    QMainWindow* window = m_appDelegate->window();
    window->show();
    window->raise();
    window->activateWindow();
}

int LoginDelegate::countMatchingAccounts(const QString& account, const QString& password)
{
    // Both texts become SQL literals with their quotes doubled, so nothing
    // typed can change the statement.
    const QString where = QStringLiteral("Account=") + MiscTool::NSString2SQLString(account, true) +
                          QStringLiteral(" AND Pwd=") + MiscTool::NSString2SQLString(password, true);
    // The browser's connection is set aside for the look-up and put back after it.
    DB::Connection browserConnection = DB::takeConnection();
    DB::openDB();
    qsizetype matches = 0;
    {
        BLAccount store;
        const auto found = store.select(where, AccountSchema());
        matches = found ? found->size() : 0;
    }
    DB::closeDB();
    DB::restoreConnection(std::move(browserConnection));
    return int(matches);
}

void LoginDelegate::refuse()
{
    MiscTool::shakeWindow(m_appDelegate ? m_appDelegate->loginWindow() : nullptr);
}
