/*
 * Drives the login dialog of a launched MainInterface through its widgets and checks what each
 * attempt leaves behind. The checks cover which windows are visible, whether the window shakes,
 * the message label, and the state of DB's shared connection and the account database file. The
 * fixture launches the interface with a ScriptedPrompter, processes events so launching finishes,
 * and then shows the login window. Each test types into the form and clicks or presses keys.
 * Several tests first open a browsed database through the Open action, so they can check that a
 * login neither replaces nor closes that connection and leaves a running statement alone.
 */
#include "ResultRows.h"
#include "TestHome.h"

#include "ScriptedPrompter.h"
#include "app/AppDelegate.h"
#include "app/MainInterface.h"
#include "browser/ResultDelegate.h"
#include "browser/ResultTableModel.h"
#include "db/DB.h"
#include "ui_LoginWindow.h"
#include "ui_MainWindow.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVariantAnimation>

#include <sqlite3.h>

#include <functional>

class LoginTest : public TestHome
{
protected:
    // The login window is shown only after processEvents has let launching finish, because the
    // first test shows that finishing the launch hides the login window.
    void SetUp() override
    {
        TestHome::SetUp();
        interface = std::make_unique<MainInterface>(prompter);
        interface->launch();
        QCoreApplication::processEvents();
        interface->appDelegate()->showLoginWindow();
    }

    // The interface is destroyed before TestHome's own teardown runs, so its windows and what it
    // holds are gone by then.
    void TearDown() override
    {
        interface.reset();
        TestHome::TearDown();
    }

    // Both fields are set directly and the button is clicked, so no key events or focus changes
    // are involved; each call is one attempt.
    void logIn(const QString& account, const QString& password)
    {
        interface->loginForm().accountTextField->setText(account);
        interface->loginForm().pwdTextField->setText(password);
        QTest::mouseClick(interface->loginForm().loginButton, Qt::LeftButton);
    }

    // Lists a new database with a table `notes`, selects it and waits until it is shown.
    void browseNewDatabase(const QString& name)
    {
        // The table is created through DB's shared connection. The path is then queued on the
        // prompter for the Open action to pick up, and row 1 of the navigation view is selected.
        // The wait lets the result delegate finish before the test goes on.
        const QString path = pathInHome(name);
        ASSERT_EQ(DB::openDB(path), SQLITE_OK);
        ASSERT_EQ(DB::exec(QStringLiteral("CREATE TABLE notes(a)")), SQLITE_OK);
        prompter.files.append(path);
        interface->mainForm().actionOpen->trigger();
        interface->mainForm().naviTableView->selectRow(1);
        ASSERT_TRUE(waitUntilIdle(*interface->resultDelegate()));
    }

    // A refused attempt is detected by a QVariantAnimation named frame under the login window;
    // this helper only looks it up. A test that expects no shake relies on none having been
    // created earlier in the same test.
    bool shaken() const { return interface->loginWindow()->findChild<QVariantAnimation*>(QStringLiteral("frame")); }
    QString message() const { return interface->loginForm().loginMessageLabel->text(); }

    ScriptedPrompter prompter;
    std::unique_ptr<MainInterface> interface;
};

// This test builds its own interface and shows the login window before launch, so what is checked
// is that launching itself hides the login window and shows the main window.
TEST_F(LoginTest, TheLoginWindowIsPutAwayOnceLaunchingHasFinished)
{
    std::unique_ptr<MainInterface> fresh = std::make_unique<MainInterface>(prompter);
    fresh->loginWindow()->show();
    fresh->launch();
    QCoreApplication::processEvents();
    EXPECT_FALSE(fresh->loginWindow()->isVisible());
    EXPECT_TRUE(fresh->mainWindow()->isVisible());
}

// Each pair leaves one field empty. The absent account database file proves that the refusal
// happens before any database is opened or created.
TEST_F(LoginTest, AnEmptyFieldIsRefusedWithoutTouchingTheDatabase)
{
    for (const auto& [account, password] : {std::pair{QString(), QStringLiteral("wisp")},
                                            std::pair{QStringLiteral("root"), QString()}}) {
        logIn(account, password);
        EXPECT_TRUE(shaken());
        EXPECT_TRUE(interface->loginWindow()->isVisible());
    }
    EXPECT_FALSE(QFileInfo::exists(DB::dbFilePath()));
}

// The main window is hidden first, so its becoming visible can only come from the login.
// Afterwards DB's connection is null again, yet the account database file exists, so the login
// created the file and closed its connection.
TEST_F(LoginTest, TheRootAccountLogsInAndBringsTheMainWindowForward)
{
    interface->mainWindow()->hide();
    logIn(QStringLiteral("root"), QStringLiteral("wisp"));
    EXPECT_FALSE(shaken());
    EXPECT_FALSE(interface->loginWindow()->isVisible());
    EXPECT_TRUE(interface->mainWindow()->isVisible());
    EXPECT_EQ(DB::getDatabase(), nullptr) << "the account database is closed again";
    EXPECT_TRUE(QFileInfo(DB::dbFilePath()).isFile());
}

// The attempts cover a password that differs only in case, leading and trailing spaces in the
// name, quote and comment characters in either field, and an unknown name; none may match. After
// each refusal the typed texts stay as they were and no connection remains open.
TEST_F(LoginTest, WrongOrCraftedCredentialsAreRefusedAndTheTextsStay)
{
    const std::pair<const char*, const char*> attempts[] = {
        {"root", "Wisp"},
        {" root", "wisp"},
        {"root ", "wisp"},
        {"root'--", "anything"},
        {"' OR '1'='1", "' OR '1'='1"},
        {"root", "' OR ''='"},
        {"nobody", "wisp"},
    };
    for (const auto& [account, password] : attempts) {
        SCOPED_TRACE(account);
        logIn(QString::fromUtf8(account), QString::fromUtf8(password));
        EXPECT_TRUE(shaken());
        EXPECT_TRUE(interface->loginWindow()->isVisible());
        EXPECT_EQ(interface->loginForm().accountTextField->text(), QString::fromUtf8(account));
        EXPECT_EQ(interface->loginForm().pwdTextField->text(), QString::fromUtf8(password));
        EXPECT_EQ(DB::getDatabase(), nullptr);
    }
}

// Builds the account table itself, with one row whose name and password hold single quotes,
// doubled inside the SQL literals. The connection is closed again so that the login opens the file
// on its own. A successful login shows that the quotes reach the look-up unaltered.
TEST_F(LoginTest, AnAccountWhoseNameHoldsAQuoteCanLogIn)
{
    ASSERT_EQ(DB::openDB(), SQLITE_OK);
    ASSERT_EQ(DB::exec(QStringLiteral("CREATE TABLE Account(ID INTEGER PRIMARY KEY,CompanyID INTEGER,ParentID INTEGER,"
                                      "AccountGroupID INTEGER,IsEnabled INTEGER,Account TEXT,Pwd TEXT,SurName TEXT,"
                                      "GivenName TEXT,Gender INTEGER,Tel TEXT,Mobile TEXT,Email TEXT,MSN TEXT,QQ TEXT,"
                                      "Memo TEXT,CreateTime TEXT,CreateAccountID INTEGER,UpdateTime TEXT,"
                                      "UpdateAccountID INTEGER,LastLoginTime TEXT);"
                                      "INSERT INTO Account(Account, Pwd) VALUES ('o''brien', 'it''s me')")),
              SQLITE_OK);
    ASSERT_EQ(DB::closeDB(), SQLITE_OK);

    logIn(QStringLiteral("o'brien"), QStringLiteral("it's me"));
    EXPECT_FALSE(shaken());
    EXPECT_FALSE(interface->loginWindow()->isVisible());
}

// A good login followed by a refused one must leave the browsed database as DB's connection. The
// insert then runs against notes and the result view reports one row. sqlite3_db_filename reports
// the full path, so it is compared with the canonical path of the browsed file.
TEST_F(LoginTest, TheBrowsersDatabaseIsStillOpenAfterALogin)
{
    const QString path = pathInHome(QStringLiteral("mine.sqlite3"));
    browseNewDatabase(QStringLiteral("mine.sqlite3"));

    logIn(QStringLiteral("root"), QStringLiteral("wisp"));
    logIn(QStringLiteral("root"), QStringLiteral("wrong"));

    interface->mainForm().textView->setPlainText(QStringLiteral("INSERT INTO notes VALUES ('after login')"));
    QTest::mouseClick(interface->mainForm().execButton, Qt::LeftButton);
    ASSERT_TRUE(waitUntilIdle(*interface->resultDelegate()));
    EXPECT_EQ(interface->mainForm().resultTableView->model()->rowCount(), 1);
    EXPECT_EQ(QString::fromUtf8(sqlite3_db_filename(DB::getDatabase(), "main")), QFileInfo(path).canonicalFilePath());
}

// Notes, for every line logged while it is installed, which file DB's connection holds then.
class ConnectionWatch
{
public:
    // The handler is installed in the constructor and the previous one is restored in the
    // destructor, so the capture lasts for one block. s_seen is static because a QtMessageHandler
    // is a plain function pointer with no object to hold state, which is why each construction
    // clears it.
    ConnectionWatch() : m_previous(qInstallMessageHandler(&ConnectionWatch::handler)) { s_seen.clear(); }
    ~ConnectionWatch() { qInstallMessageHandler(m_previous); }
    ConnectionWatch(const ConnectionWatch&) = delete;
    ConnectionWatch& operator=(const ConnectionWatch&) = delete;

    static QStringList seen() { return s_seen; }

private:
    // The message text is ignored. Only DB's connection at the moment of logging counts, recorded
    // as its main file name, or none when no connection is open.
    static void handler(QtMsgType, const QMessageLogContext&, const QString&)
    {
        sqlite3* connection = DB::getDatabase();
        s_seen.append(connection ? QString::fromUtf8(sqlite3_db_filename(connection, "main")) : QStringLiteral("none"));
    }
    static inline QStringList s_seen;
    QtMessageHandler m_previous;
};

// The broken account table makes the look-up log mid-way. The watch then proves that at every
// logged line DB's connection was still the browser's, so the look-up used a connection of its
// own. Afterwards the very same sqlite3 pointer is still current.
TEST_F(LoginTest, TheLookUpRunsOnAConnectionOfItsOwnAndNeverReplacesTheBrowsers)
{
    const QString path = pathInHome(QStringLiteral("mine.sqlite3"));
    browseNewDatabase(QStringLiteral("mine.sqlite3"));
    sqlite3* browsers = DB::getDatabase();
    // An account table without the indexed columns: making its index fails, and that failure
    // is logged in the middle of the look-up.
    makeDatabase(DB::dbFilePath(), QStringLiteral("CREATE TABLE Account(ID INTEGER PRIMARY KEY)"));

    {
        // The watch covers the login alone; leaving the block restores the previous handler before
        // the later expectations run.
        const ConnectionWatch watch;
        logIn(QStringLiteral("root"), QStringLiteral("wisp"));
        ASSERT_FALSE(ConnectionWatch::seen().isEmpty()) << "the broken account table is reported";
        for (const QString& file : ConnectionWatch::seen())
            EXPECT_EQ(file.toStdString(), QFileInfo(path).canonicalFilePath().toStdString())
                << "DB's connection stays the browser's all along";
    }
    EXPECT_TRUE(shaken()) << "an account table that cannot be read lets nobody in";
    EXPECT_EQ(DB::getDatabase(), browsers);
    EXPECT_EQ(QString::fromUtf8(sqlite3_db_filename(DB::getDatabase(), "main")), QFileInfo(path).canonicalFilePath());
}

// The window is made active so that setFocus takes effect. Return in the account field may only
// move focus: no shake occurs and no account database file appears.
TEST_F(LoginTest, ReturnInTheAccountFieldMovesOnToThePassword)
{
    QApplication::setActiveWindow(interface->loginWindow());
    interface->loginForm().accountTextField->setFocus();
    interface->loginForm().accountTextField->setText(QStringLiteral("root"));
    QTest::keyClick(interface->loginForm().accountTextField, Qt::Key_Return);
    EXPECT_TRUE(interface->loginForm().pwdTextField->hasFocus());
    EXPECT_FALSE(shaken());
    EXPECT_FALSE(QFileInfo::exists(DB::dbFilePath()));
}

// Besides parent and modality, this checks that reopening recentres the dialog. The shake is
// allowed to stop first, since a running animation would still move the window. The main window is
// then shifted by an arbitrary offset, and the dialog's centre must land within two pixels of the
// main window's centre.
TEST_F(LoginTest, TheLoginWindowIsAModalDialogCentredOverTheMainWindow)
{
    auto* dialog = qobject_cast<QDialog*>(interface->loginWindow());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), interface->mainWindow());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);

    // A shake moves the window; the next opening is centred over wherever the main window is then.
    logIn(QStringLiteral("root"), QStringLiteral("wrong"));
    const auto* shake = interface->loginWindow()->findChild<QVariantAnimation*>(QStringLiteral("frame"));
    ASSERT_NE(shake, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([shake] { return shake->state() == QAbstractAnimation::Stopped; }, 5000));
    dialog->hide();
    interface->mainWindow()->move(interface->mainWindow()->pos() + QPoint(37, 23));
    interface->appDelegate()->showLoginWindow();
    const QPoint offset = dialog->geometry().center() - interface->mainWindow()->geometry().center();
    EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << "," << offset.y();
}

// Each way starts from a freshly shown window with both fields filled in. Closing must neither log
// in, which would show the main window, nor look anything up, which would create the account
// database file.
TEST_F(LoginTest, EscapeAndCancelCloseTheWindowWithoutLoggingIn)
{
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Escape", [this] { QTest::keyClick(interface->loginForm().pwdTextField, Qt::Key_Escape); }},
        {"Cancel", [this] { QTest::mouseClick(interface->loginForm().cancelButton, Qt::LeftButton); }},
    };
    interface->mainWindow()->hide();
    for (const auto& [name, close] : ways) {
        SCOPED_TRACE(name);
        interface->appDelegate()->showLoginWindow();
        interface->loginForm().accountTextField->setText(QStringLiteral("root"));
        interface->loginForm().pwdTextField->setText(QStringLiteral("wisp"));
        close();
        EXPECT_FALSE(interface->loginWindow()->isVisible());
        EXPECT_FALSE(interface->mainWindow()->isVisible()) << "a login would have brought the main window forward";
        EXPECT_FALSE(QFileInfo::exists(DB::dbFilePath())) << "no account was looked up";
        EXPECT_FALSE(shaken());
    }
}

// The member pointer names the field to type into after the refusal; typing one character there
// must clear the message. Both wrong-credential cases give the same message, and empty fields give
// another.
TEST_F(LoginTest, ARefusalSaysWhyUnderTheFieldsUntilTheUserTypesAgain)
{
    struct Attempt
    {
        const char* account;
        const char* password;
        const char* message;
        QLineEdit* Ui::LoginWindow::*typedInto;
    };
    const Attempt attempts[] = {
        {"root", "Wisp", "The account name or password is wrong.", &Ui::LoginWindow::pwdTextField},
        {"nobody", "wisp", "The account name or password is wrong.", &Ui::LoginWindow::accountTextField},
        {"", "wisp", "Enter an account name and a password.", &Ui::LoginWindow::accountTextField},
        {"root", "", "Enter an account name and a password.", &Ui::LoginWindow::pwdTextField},
    };
    const Ui::LoginWindow& form = interface->loginForm();
    EXPECT_TRUE(message().isEmpty());
    for (const Attempt& attempt : attempts) {
        SCOPED_TRACE(testing::Message() << attempt.account << "/" << attempt.password);
        logIn(QString::fromUtf8(attempt.account), QString::fromUtf8(attempt.password));
        EXPECT_TRUE(shaken());
        EXPECT_EQ(message(), QString::fromUtf8(attempt.message));
        // isVisibleTo checks the label relative to its dialog, independent of whether the dialog
        // itself is on screen.
        EXPECT_TRUE(form.loginMessageLabel->isVisibleTo(interface->loginWindow()));

        QTest::keyClicks(form.*attempt.typedInto, QStringLiteral("x"));
        EXPECT_TRUE(message().isEmpty());
    }
}

// The window is reopened three ways: after a refusal closed with Escape, after a good login, and
// after hiding with text typed. Each time the password is empty. After the Escape case the account
// name is also kept and the refusal message is cleared.
TEST_F(LoginTest, ThePasswordFieldIsEmptyWheneverTheWindowOpens)
{
    const Ui::LoginWindow& form = interface->loginForm();
    const auto closeAndReopen = [this] {
        interface->loginWindow()->hide();
        interface->appDelegate()->showLoginWindow();
    };

    logIn(QStringLiteral("root"), QStringLiteral("wrong"));
    ASSERT_FALSE(message().isEmpty());
    QTest::keyClick(form.pwdTextField, Qt::Key_Escape);
    interface->appDelegate()->showLoginWindow();
    EXPECT_TRUE(form.pwdTextField->text().isEmpty()) << "after a refusal and Escape";
    EXPECT_EQ(form.accountTextField->text(), QStringLiteral("root")) << "the name is kept";
    EXPECT_TRUE(message().isEmpty()) << "the old refusal is gone";

    logIn(QStringLiteral("root"), QStringLiteral("wisp"));
    ASSERT_FALSE(interface->loginWindow()->isVisible());
    interface->appDelegate()->showLoginWindow();
    EXPECT_TRUE(form.pwdTextField->text().isEmpty()) << "after a good login";

    form.pwdTextField->setText(QStringLiteral("typed, then closed"));
    closeAndReopen();
    EXPECT_TRUE(form.pwdTextField->text().isEmpty()) << "after closing the window";
}

TEST_F(LoginTest, ReturnInThePasswordFieldLogsIn)
{
    interface->mainWindow()->hide();
    interface->loginForm().accountTextField->setText(QStringLiteral("root"));
    interface->loginForm().pwdTextField->setText(QStringLiteral("wisp"));
    QTest::keyClick(interface->loginForm().pwdTextField, Qt::Key_Return);
    EXPECT_FALSE(interface->loginWindow()->isVisible());
    EXPECT_TRUE(interface->mainWindow()->isVisible());
    EXPECT_FALSE(shaken());
}

// The login window is hidden first so that the main window is the last one to close. Its close is
// posted with a zero-delay timer so that it happens inside QApplication::exec, whose loop then
// ends on lastWindowClosed. The connection opened on x.sqlite3 must be closed by the time exec
// returns.
TEST_F(LoginTest, ClosingTheMainWindowEndsTheApplicationAndClosesTheDatabase)
{
    interface->loginWindow()->hide();
    ASSERT_EQ(DB::openDB(pathInHome(QStringLiteral("x.sqlite3"))), SQLITE_OK);
    QSignalSpy lastWindowClosed(qApp, &QGuiApplication::lastWindowClosed);
    QTimer::singleShot(0, interface->mainWindow(), [this] { interface->mainWindow()->close(); });
    // Only a stuck loop reaches this; the timer goes with the test, so that it never
    // quits a loop of a later one.
    QObject stuckLoopGuard;
    QTimer::singleShot(10000, &stuckLoopGuard, &QCoreApplication::quit);

    QApplication::exec();
    EXPECT_EQ(lastWindowClosed.count(), 1);
    EXPECT_EQ(DB::getDatabase(), nullptr) << "ending the application closes the connection";
    interface->appDelegate()->applicationWillTerminate();  // with nothing open it does nothing
}

// A transaction is opened, and then an insert followed by an endless recursive count runs on the
// worker's connection. Once the journal shows the insert has run, a login must succeed while the
// statement keeps running. Stopping it and selecting afterwards must still see the inserted row,
// so the worker's connection and its open transaction survived the login.
TEST_F(LoginTest, ALoginWhileAStatementRunsLeavesTheStatementItsConnection)
{
    const QString path = pathInHome(QStringLiteral("busy.sqlite3"));
    browseNewDatabase(QStringLiteral("busy.sqlite3"));
    ResultDelegate& results = *interface->resultDelegate();

    // A transaction is open on the worker's connection; then a statement that never ends.
    interface->mainForm().textView->setPlainText(QStringLiteral("BEGIN"));
    results.execAction();
    ASSERT_TRUE(waitUntilIdle(results));
    interface->mainForm().textView->setPlainText(QStringLiteral(
        "INSERT INTO notes VALUES ('in the transaction');"
        "WITH RECURSIVE c(x) AS (VALUES (1) UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c"));
    results.execAction();
    // The insert has run once its journal is there. (Probing with a write of another
    // connection would take the write lock now and then, and an insert that meets it inside
    // the open transaction fails at once instead of waiting.)
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(path + QStringLiteral("-journal")); }, 20000));

    logIn(QStringLiteral("root"), QStringLiteral("wisp"));
    EXPECT_FALSE(interface->loginWindow()->isVisible()) << "the login went through";
    EXPECT_TRUE(results.isRunning());

    LogCapture quiet;
    results.stopAction();
    ASSERT_TRUE(waitUntilIdle(results));
    interface->mainForm().textView->setPlainText(QStringLiteral("SELECT * FROM notes"));
    results.execAction();
    ASSERT_TRUE(waitUntilIdle(results));
    EXPECT_EQ(allCells(*results.model()), QList<QStringList>{{QStringLiteral("in the transaction")}});
}
