#pragma once

#include <QObject>
#include <QPointer>

class AppDelegate;
class QLabel;
class QLineEdit;

// The login window's controller: checks a typed account name and password
// against the application's own account database. A good login hides the
// login window and brings the main window to the front; any other outcome
// says why under the fields and shakes the login window. Each opening of
// the login window starts afresh: no password, no message, centred over the
// main window.
class LoginDelegate final : public QObject
{
    Q_OBJECT

public:
    explicit LoginDelegate(QObject* parent = nullptr);

    AppDelegate* appDelegate() const;
    // The login window is reached through the application delegate, which must hold it already.
    void setAppDelegate(AppDelegate* appDelegate);
    QLineEdit* accountTextField() const;
    void setAccountTextField(QLineEdit* field);
    QLineEdit* pwdTextField() const;
    void setPwdTextField(QLineEdit* field);
    QLabel* messageLabel() const;
    void setMessageLabel(QLabel* label);

    void initLocalizable();
    void userAction();
    void loginAction();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* loginWindow() const;
    void clearMessageWhenEdited(QLineEdit* field);
    void startAfresh();
    void refuse(const char* reasonKey);
    void clearMessage();

    QPointer<AppDelegate> m_appDelegate;
    QPointer<QLineEdit> m_accountTextField;
    QPointer<QLineEdit> m_pwdTextField;
    QPointer<QLabel> m_messageLabel;
};
