#pragma once

#include <QObject>
#include <QPointer>

class AppDelegate;
class QLineEdit;

// The login window's controller: checks a typed account name and password
// against the application's own account database. A good login hides the
// login window and brings the main window to the front; any other outcome
// shakes the login window.
class LoginDelegate final : public QObject
{
    Q_OBJECT

public:
    explicit LoginDelegate(QObject* parent = nullptr);

    AppDelegate* appDelegate() const;
    void setAppDelegate(AppDelegate* appDelegate);
    QLineEdit* accountTextField() const;
    void setAccountTextField(QLineEdit* field);
    QLineEdit* pwdTextField() const;
    void setPwdTextField(QLineEdit* field);

    void initLocalizable();
    void userAction();
    void loginAction();

private:
    static int countMatchingAccounts(const QString& account, const QString& password);
    void refuse();

    QPointer<AppDelegate> m_appDelegate;
    QPointer<QLineEdit> m_accountTextField;
    QPointer<QLineEdit> m_pwdTextField;
};
