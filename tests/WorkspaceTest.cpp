#include "ResultRows.h"
#include "ScriptedPrompter.h"
#include "TestHome.h"

#include "app/MainInterface.h"
#include "db/DB.h"
#include "db/SqliteStatement.h"
#include "browser/ResultDelegate.h"
#include "browser/ResultTableModel.h"
#include "ui_MainWindow.h"
#include "util/Localizer.h"
#include "views/FilterHeader.h"
#include "views/LongTableView.h"
#include "views/SqlConsole.h"
#include "workspace/ResultSplit.h"
#include "workspace/ResultTabs.h"
#include "workspace/SessionStore.h"
#include "workspace/SqlTabs.h"
#include "workspace/Workspace.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QTabBar>
#include <QToolButton>
#include <QTabWidget>
#include <QTableView>
#include <QDeadlineTimer>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QHeaderView>

#include <tuple>

#include <sqlite3.h>

namespace {

const char* const kChildVariable = "HERONDESK_TYPING_CHILD";

// What the child types: two tabs of one file, the second renamed, a folded long line in the
// first, the cursor left inside the second.
const QString kLongLine = QString(30000, QLatin1Char('x'));
QString firstTabText()
{
    return QStringLiteral("SELECT 'äöü 😀', \"a;b\"\n-- second line\n") + kLongLine + QStringLiteral("\nSELECT 3;");
}
const QString kSecondTabText = QStringLiteral("UPDATE t SET x = 1\n\tWHERE y = 'ünï';");
constexpr int kSecondTabCursor = 12;

// Waits until the tabs' files hold these texts, whatever their names.
bool tabFilesHold(const QString& folder, const QStringList& texts)
{
    return QTest::qWaitFor([&] {
        QStringList found;
        for (const QString& name : QDir(folder + QStringLiteral("/tabs")).entryList(QDir::Files)) {
            QFile file(folder + QStringLiteral("/tabs/") + name);
            if (file.open(QIODevice::ReadOnly))
                found.append(QString::fromUtf8(file.readAll()));
        }
        return std::all_of(texts.begin(), texts.end(), [&](const QString& text) { return found.contains(text); });
    }, 20000);
}

class WorkspaceTest : public TestHome
{
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        a = makeDatabase(pathInHome(QStringLiteral("a.sqlite3")), QStringLiteral("CREATE TABLE t(x); CREATE TABLE u(y)"));
        b = makeDatabase(pathInHome(QStringLiteral("b.sqlite3")), QStringLiteral("CREATE TABLE v(z)"));
        start();
    }

    void TearDown() override
    {
        interface.reset();
        TestHome::TearDown();
    }

    void start()
    {
        interface.reset();
        interface = std::make_unique<MainInterface>(prompter);
    }

    void open(const QString& path)
    {
        prompter.files.append(path);
        form().actionOpen->trigger();
        ASSERT_TRUE(waitUntilIdle(*interface->resultDelegate()));
    }

    const Ui::MainWindow& form() const { return interface->mainForm(); }
    SqlTabs& tabs() const { return *interface->workspace()->tabs(); }
    QTabWidget& tabWidget() const { return *form().sqlTabs; }
    QString currentText() const { return SqlConsole::textOf(*form().textView); }

    QStringList titles() const
    {
        QStringList titles;
        for (int index = 0; index < tabWidget().count(); ++index)
            titles.append(tabWidget().tabText(index));
        return titles;
    }

    void type(const QString& text)
    {
        form().textView->setFocus();
        QTest::keyClicks(form().textView, text);
    }

    QAction* action(const char* name) const
    {
        return interface->mainWindow()->findChild<QAction*>(QString::fromLatin1(name));
    }

    QString a;
    QString b;
    ScriptedPrompter prompter;
    std::unique_ptr<MainInterface> interface;
};

// Run as a child process by the test below, in its home: types into two tabs of a file,
// then waits to be killed.
TEST(WorkspaceChild, TypesIntoTabsAndWaitsToBeKilled)
{
    if (qEnvironmentVariableIsEmpty(kChildVariable))
        GTEST_SKIP() << "run by TabsComeBackExactlyAfterTheProgramIsKilled";
    ScriptedPrompter prompter;
    MainInterface interface(prompter);
    const Ui::MainWindow& form = interface.mainForm();
    interface.openFiles({qEnvironmentVariable(kChildVariable)});
    ASSERT_TRUE(waitUntilIdle(*interface.resultDelegate()));
    const auto paste = [&](const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        form.textView->setFocus();
        QTest::keyClick(form.textView, Qt::Key_V, Qt::ControlModifier);  // a paste folds long lines
    };
    form.textView->selectAll();
    paste(firstTabText());
    interface.mainWindow()->findChild<QAction*>(QStringLiteral("actionNewTab"))->trigger();
    prompter.texts.append(QStringLiteral("Fix ünï"));
    interface.workspace()->tabs()->renameTab(1);
    paste(kSecondTabText);
    QTextCursor cursor = form.textView->textCursor();
    cursor.setPosition(kSecondTabCursor);
    form.textView->setTextCursor(cursor);
    QEventLoop().exec();  // until killed
}

TEST_F(WorkspaceTest, TabsComeBackExactlyAfterTheProgramIsKilled)
{
    const QString folder = interface->workspace()->store()->folder();
    interface.reset();  // the child takes the session
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kChildVariable), a);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=WorkspaceChild.*")});
    ASSERT_TRUE(child.waitForStarted());
    const bool saved = tabFilesHold(folder, {firstTabText(), kSecondTabText});
    // The cursor is kept with the session, a moment after the text.
    const bool cursorKept = QTest::qWaitFor([&] {
        QFile session(folder + QStringLiteral("/session.json"));
        return session.open(QIODevice::ReadOnly) && session.readAll().contains("\"cursor\":12");
    }, 20000);
    child.kill();  // SIGKILL: nothing is written on the way out
    child.waitForFinished();
    ASSERT_TRUE(saved) << qPrintable(QString::fromUtf8(child.readAllStandardOutput().right(2000)));
    EXPECT_TRUE(cursorKept);

    start();
    interface->openFiles({});  // the entry left selected, and its tabs
    ASSERT_TRUE(waitUntilIdle(*interface->resultDelegate()));
    ASSERT_EQ(titles(), (QStringList{QStringLiteral("SQL 1"), QStringLiteral("Fix ünï")}));
    EXPECT_EQ(tabWidget().currentIndex(), 1);
    EXPECT_EQ(currentText(), kSecondTabText);
    EXPECT_EQ(form().textView->textCursor().position(), kSecondTabCursor);
    tabWidget().setCurrentIndex(0);
    EXPECT_EQ(currentText(), firstTabText()) << "the long line comes back whole";
    EXPECT_LT(form().textView->document()->characterCount(), 1000) << "and folded again";
}

TEST_F(WorkspaceTest, EachFileHasItsOwnTabsAsTheyWereLeft)
{
    open(a);
    type(QStringLiteral(" -- mine"));
    const QString aFirst = currentText();
    action("actionNewTab")->trigger();
    type(QStringLiteral("SELECT 2"));
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("SQL 1"), QStringLiteral("SQL 2")}));

    open(b);
    EXPECT_EQ(titles(), QStringList{QStringLiteral("SQL 1")});
    EXPECT_EQ(currentText(), QStringLiteral("SELECT * FROM v"));

    open(a);
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("SQL 1"), QStringLiteral("SQL 2")}));
    EXPECT_EQ(tabWidget().currentIndex(), 1);
    EXPECT_EQ(currentText(), QStringLiteral("SELECT 2"));
    action("actionPreviousTab")->trigger();
    EXPECT_EQ(currentText(), aFirst);
    EXPECT_EQ(interface->mainWindow()->findChildren<QPlainTextEdit*>(QStringLiteral("textView")).size(), 1)
        << "only the current tab's editor goes by the form's name";
}

TEST_F(WorkspaceTest, CtrlPageDownSwitchesSqlTabsFromTheTableWhereCtrlTabMovesBetweenCells)
{
    open(a);
    action("actionNewTab")->trigger();
    interface->mainWindow()->show();
    QApplication::setActiveWindow(interface->mainWindow());
    ASSERT_TRUE(QTest::qWaitForWindowActive(interface->mainWindow()));
    QTableView* grid = form().resultTableView;
    grid->setFocus();
    ASSERT_EQ(tabWidget().currentIndex(), 1);
    QTest::keyClick(grid, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(tabWidget().currentIndex(), 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(tabWidget().currentIndex(), 1);
}

TEST_F(WorkspaceTest, ChoosingATableOrClosingTheFileNeverReplacesWhatWasTyped)
{
    open(a);
    EXPECT_EQ(currentText(), QStringLiteral("SELECT * FROM t"));
    form().tablesPopUpButton->setCurrentIndex(1);
    interface->resultDelegate()->changeTableAction();
    EXPECT_EQ(currentText(), QStringLiteral("SELECT * FROM u")) << "what a choice put there follows the choice";

    type(QStringLiteral(" WHERE y > 1"));
    form().tablesPopUpButton->setCurrentIndex(0);
    interface->resultDelegate()->changeTableAction();
    EXPECT_EQ(currentText(), QStringLiteral("SELECT * FROM u WHERE y > 1"));

    form().clearButton->click();
    EXPECT_EQ(currentText(), QString());
    form().textView->undo();
    EXPECT_EQ(currentText(), QStringLiteral("SELECT * FROM u WHERE y > 1")) << "Clear is undone";
}

TEST_F(WorkspaceTest, ClosedTabsComeBackAndTheLastTabLeavesAnEmptyOne)
{
    open(a);
    type(QStringLiteral(" -- one"));
    action("actionNewTab")->trigger();
    type(QStringLiteral("two"));
    action("actionCloseTab")->trigger();
    EXPECT_EQ(titles(), QStringList{QStringLiteral("SQL 1")});
    action("actionCloseTab")->trigger();
    EXPECT_EQ(titles(), QStringList{QStringLiteral("SQL 1")}) << "a file always has a tab";
    EXPECT_EQ(currentText(), QString());

    action("actionReopenTab")->trigger();
    EXPECT_EQ(currentText(), QStringLiteral("SELECT * FROM t -- one"));
    action("actionReopenTab")->trigger();
    EXPECT_EQ(currentText(), QStringLiteral("two"));
    EXPECT_EQ(titles().size(), 3);

    // The current tab's close button closes it.
    auto* closeButton = tabWidget().findChild<QToolButton*>(QStringLiteral("sqlTabCloseButton"));
    ASSERT_NE(closeButton, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return tabWidget().tabBar()->tabButton(tabWidget().currentIndex(), QTabBar::RightSide) == closeButton;
    }, 5000));
    closeButton->click();
    EXPECT_EQ(titles().size(), 2);
    action("actionReopenTab")->trigger();

    // Closed tabs are kept across a restart too.
    action("actionCloseTab")->trigger();
    start();
    interface->openFiles({});
    ASSERT_TRUE(waitUntilIdle(*interface->resultDelegate()));
    action("actionReopenTab")->trigger();
    EXPECT_EQ(currentText(), QStringLiteral("two"));
}

TEST_F(WorkspaceTest, ASqlFileOpensIntoATabThatBearsItsNameAndOnlySaveWritesIt)
{
    const QString script = pathInHome(QStringLiteral("report.sql"));
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("SELECT 'ü';\n");
    }
    open(a);
    prompter.sqlFiles.append(script);
    action("actionOpenSql")->trigger();
    EXPECT_EQ(titles().last(), QStringLiteral("report.sql"));
    EXPECT_EQ(currentText(), QStringLiteral("SELECT 'ü';\n"));

    form().textView->moveCursor(QTextCursor::End);
    type(QStringLiteral("SELECT 2;"));
    EXPECT_EQ(titles().last(), Localizer::text("SqlTabChanged").arg(QStringLiteral("report.sql")));
    const QString folder = interface->workspace()->store()->folder();
    ASSERT_TRUE(tabFilesHold(folder, {QStringLiteral("SELECT 'ü';\nSELECT 2;")}));
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("SELECT 'ü';\n")) << "the autosave never writes into the user's file";
    file.close();

    action("actionSaveSql")->trigger();
    EXPECT_EQ(titles().last(), QStringLiteral("report.sql"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), QStringLiteral("SELECT 'ü';\nSELECT 2;"));
}

TEST_F(WorkspaceTest, TheTabsOfNoFileComeBackToo)
{
    type(QStringLiteral("-- before any file"));
    start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return currentText() == QStringLiteral("-- before any file"); }, 5000));
}

// A tab of megabytes comes back by parts, its first lines at once: until the whole text is
// in, nothing of it is written back (a partial text would replace the whole on disk), the
// console's text (what Run takes) is the whole text, and the cursor and the view are put
// back where they were once the text is in.
TEST_F(WorkspaceTest, ALongTabComesBackByPartsAndIsNeverSavedCut)
{
    QString text;
    for (int line = 0; text.size() < 4 * 1024 * 1024; ++line)
        text += QStringLiteral("-- line %1 of a long script\n").arg(line);
    open(a);
    SqlConsole& editor = *form().textView;
    QTextCursor cursor(editor.document());
    cursor.select(QTextCursor::Document);  // in place of the statement offered for the table
    SqlConsole::insertText(editor, cursor, text);
    const int far = int(text.size()) - 10;
    cursor.setPosition(far);
    editor.setTextCursor(cursor);
    editor.verticalScrollBar()->setValue(120'000);
    interface->workspace()->saveNow();
    const QString folder = interface->workspace()->store()->folder();
    ASSERT_TRUE(tabFilesHold(folder, {text}));

    start();
    interface->openFiles({});  // the entry left selected, and its tabs
    // One turn of the event loop at a time, so as to stop while the text comes in.
    const QDeadlineTimer deadline(20000);
    while (!form().textView->isLoading() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    ASSERT_TRUE(form().textView->isLoading());
    EXPECT_EQ(currentText(), text);
    interface->workspace()->saveNow();
    EXPECT_TRUE(tabFilesHold(folder, {text}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form().textView->isLoading(); }, 30000));
    EXPECT_EQ(SqlConsole::textOf(*form().textView), text);
    EXPECT_EQ(form().textView->textCursor().position(), far);
    EXPECT_EQ(form().textView->verticalScrollBar()->value(), 120'000);
}

TEST_F(WorkspaceTest, TheHistoryRecallsIntoTheCurrentTabAndGivesBackItsOwnDraft)
{
    open(a);
    form().textView->setPlainText(QStringLiteral("SELECT 41"));
    interface->resultDelegate()->execAction();
    ASSERT_TRUE(waitUntilIdle(*interface->resultDelegate()));
    form().textView->setPlainText(QStringLiteral("draft of the first tab"));
    QTest::keyClick(form().textView, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(currentText(), QStringLiteral("SELECT 41"));

    action("actionNewTab")->trigger();
    type(QStringLiteral("draft of the second"));
    QTest::keyClick(form().textView, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(currentText(), QStringLiteral("SELECT 41"));
    QTest::keyClick(form().textView, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(currentText(), QStringLiteral("draft of the second"));
}

TEST_F(WorkspaceTest, ATableComesBackSortedFilteredAndScrolledAsItWasLeftAlsoAfterARestart)
{
    const QString c = makeDatabase(pathInHome(QStringLiteral("c.sqlite3")),
                                   QStringLiteral("CREATE TABLE first(a); CREATE TABLE many(n, m);"
                                                  "WITH RECURSIVE k(n) AS (VALUES (1) UNION ALL SELECT n + 1 FROM k WHERE n < 3000) "
                                                  "INSERT INTO many SELECT n, n % 7 FROM k"));
    open(c);
    ResultDelegate& results = *interface->resultDelegate();
    const auto choose = [&](const QString& table) {
        form().tablesPopUpButton->setCurrentText(table);
        results.changeTableAction();
        ASSERT_TRUE(waitUntilIdle(results));
    };
    const auto lookOf = [&] {
        auto* header = qobject_cast<FilterHeader*>(form().resultTableView->horizontalHeader());
        const ResultDelegate& shown = *interface->resultDelegate();  // the window's after a restart too
        return std::make_tuple(shown.sortColumn(), shown.isSortedDescending(), header->filters(),
                               header->sectionSize(1), qobject_cast<LongTableView*>(form().resultTableView)->topWholeRow());
    };
    choose(QStringLiteral("many"));
    results.sortByColumn(0);
    ASSERT_TRUE(waitUntilIdle(results));
    results.sortByColumn(0);  // descending
    ASSERT_TRUE(waitUntilIdle(results));
    results.filterAction({QString(), QStringLiteral("3")});
    ASSERT_TRUE(waitUntilIdle(results));
    form().resultTableView->horizontalHeader()->resizeSection(1, 137);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !results.isCounting(); }, 20000));
    qobject_cast<LongTableView*>(form().resultTableView)->scrollToWholeRow(200);
    const auto left = lookOf();
    ASSERT_EQ(std::get<0>(left), 0);
    ASSERT_EQ(std::get<4>(left), 200);

    choose(QStringLiteral("first"));
    choose(QStringLiteral("many"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return lookOf() == left; }, 20000))
        << std::get<0>(lookOf()) << " " << std::get<3>(lookOf()) << " " << std::get<4>(lookOf());

    start();
    interface->openFiles({});
    ASSERT_TRUE(waitUntilIdle(*interface->resultDelegate()));
    EXPECT_EQ(form().tablesPopUpButton->currentText(), QStringLiteral("many")) << "the table the file showed";
    EXPECT_TRUE(QTest::qWaitFor([&] { return lookOf() == left; }, 20000))
        << std::get<0>(lookOf()) << " " << std::get<3>(lookOf()) << " " << std::get<4>(lookOf());
}

TEST_F(WorkspaceTest, EachTabHasItsOwnMessageLine)
{
    open(a);
    form().textView->setPlainText(QStringLiteral("SELECT * FROM nowhere"));
    LogCapture quiet;
    form().execButton->click();
    ASSERT_TRUE(waitUntilIdle(*interface->resultDelegate()));
    const QString failure = form().messageLabel->text();
    ASSERT_TRUE(failure.contains(QStringLiteral("no such table"))) << qPrintable(failure);
    action("actionNewTab")->trigger();
    EXPECT_EQ(form().messageLabel->text(), QString());
    action("actionPreviousTab")->trigger();
    EXPECT_EQ(form().messageLabel->text(), failure);
}

TEST_F(WorkspaceTest, ADamagedSessionIsPutAsideAndTheProgramStartsAllTheSame)
{
    const QString folder = interface->workspace()->store()->folder();
    interface.reset();
    QFile session(folder + QStringLiteral("/session.json"));
    ASSERT_TRUE(session.open(QIODevice::WriteOnly));
    session.write("{\"files\": [{\"file\": \"x\", \"tabs\": [");  // cut off by a crash of another kind
    session.close();

    start();
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/session.json.damaged")));
    EXPECT_EQ(titles(), QStringList{QStringLiteral("SQL 1")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form().messageLabel->text().isEmpty(); }, 5000));
    EXPECT_TRUE(form().messageLabel->text().contains(QStringLiteral("session.json.damaged")));
}

TEST_F(WorkspaceTest, AFolderThatCannotBeWrittenIsSaidOnceAndTheTabsWorkAllTheSame)
{
    const QString folder = interface->workspace()->store()->folder();
    interface.reset();
    QDir(folder).removeRecursively();
    QFile blocker(folder);  // a file where the folder would be
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form().messageLabel->text().isEmpty(); }, 5000));
    EXPECT_TRUE(form().messageLabel->text().contains(Localizer::text("FolderNotWritable"))) << qPrintable(form().messageLabel->text());
    type(QStringLiteral("SELECT 1"));
    action("actionNewTab")->trigger();
    EXPECT_EQ(titles().size(), 2);
    interface->workspace()->saveNow();
}

TEST_F(WorkspaceTest, ASecondProcessKeepsASessionOfItsOwn)
{
    const QString folder = interface->workspace()->store()->folder();
    SessionStore second(folder);
    EXPECT_EQ(second.sessionNumber(), 2);
    EXPECT_NE(second.folder(), folder);
    EXPECT_FALSE(second.takeProblems().isEmpty()) << "it says so";
}

}  // namespace

namespace {

class ConsoleRunChoiceTest : public WorkspaceTest
{
protected:
    // The dialog asking for the parameters, once it shows.
    QDialog* parametersDialog() const
    {
        QDialog* dialog = nullptr;
        const bool shown = QTest::qWaitFor([&] {
            dialog = interface->mainWindow()->findChild<QDialog*>(QStringLiteral("parametersDialog"));
            return dialog && dialog->isVisible();
        }, 5000);
        return shown ? dialog : nullptr;
    }

    QString scalarOf(const QString& path, const QString& sql) const
    {
        sqlite3* raw = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &raw);
        const DB::Connection connection(raw);
        const SqliteStatement statement = prepareStatement(raw, sql);
        return statement && sqlite3_step(statement.get()) == SQLITE_ROW ? columnValue(statement.get(), 0).toString() : QString();
    }
};

TEST_F(ConsoleRunChoiceTest, EachQueryOfAScriptShowsInAResultTabOfItsOwnAndPinnedOnesStay)
{
    open(a);
    QTabWidget& results = *form().resultTabs;
    const auto resultTitles = [&] {
        QStringList titles;
        for (int index = 0; index < results.count(); ++index)
            titles.append(results.tabText(index));
        return titles;
    };
    const auto headers = [&] {
        QStringList names;
        for (int column = 0; column < form().resultTableView->model()->columnCount(); ++column)
            names.append(form().resultTableView->model()->headerData(column, Qt::Horizontal).toString());
        return names;
    };
    form().textView->setPlainText(QStringLiteral("INSERT INTO t VALUES (1), (2); SELECT x AS before FROM t;\n"
                                                 "UPDATE t SET x = x * 10; SELECT 'a' AS one, 'b' AS two"));
    form().execButton->click();
    ASSERT_TRUE(waitUntilIdle(*interface->resultDelegate()));
    EXPECT_EQ(resultTitles(), (QStringList{"t", "2: SELECT x AS before FROM t", "4: SELECT 'a' AS one, 'b' AS two"}));
    EXPECT_EQ(results.currentIndex(), 2);
    EXPECT_EQ(headers(), (QStringList{"one", "two"}));
    EXPECT_EQ(interface->mainWindow()->findChildren<QTableView*>(QStringLiteral("resultTableView")).size(), 1);

    results.setCurrentIndex(1);
    ASSERT_TRUE(waitUntilIdle(*interface->resultDelegate()));
    EXPECT_EQ(headers(), QStringList{"before"});
    EXPECT_EQ(form().resultTableView->model()->index(1, 0).data().toString(), QStringLiteral("2")) << "as it was before the update";
    EXPECT_EQ(form().resultTableView->parentWidget(), results.widget(1)) << "the grid is on the page shown";

    interface->workspace()->resultTabs()->setPinned(1, true);
    form().textView->setPlainText(QStringLiteral("SELECT count(*) AS n FROM t"));
    form().execButton->click();
    ASSERT_TRUE(waitUntilIdle(*interface->resultDelegate()));
    EXPECT_EQ(resultTitles(), (QStringList{"t", Localizer::text("ResultPinned").arg("2: SELECT x AS before FROM t"),
                                           "1: SELECT count(*) AS n FROM t"}));
    results.setCurrentIndex(0);
    ASSERT_TRUE(waitUntilIdle(*interface->resultDelegate()));
    EXPECT_EQ(headers(), QStringList{"x"}) << "the table's own page shows the table";

    // Another SQL tab has results of its own.
    action("actionNewTab")->trigger();
    EXPECT_EQ(resultTitles(), QStringList{"t"});
    action("actionPreviousTab")->trigger();
    EXPECT_EQ(resultTitles().size(), 3);
}

TEST_F(ConsoleRunChoiceTest, TwoResultsShowSideBySideEachBrowsable)
{
    open(a);
    form().textView->setPlainText(QStringLiteral(
        "WITH RECURSIVE c(n) AS (VALUES (1) UNION ALL SELECT n + 1 FROM c WHERE n < 5000) SELECT n AS left_n FROM c;\n"
        "SELECT 'right' AS right_side"));
    form().execButton->click();
    ASSERT_TRUE(waitUntilIdle(*interface->resultDelegate()));
    ResultTabs& results = *interface->workspace()->resultTabs();
    results.showBeside(1);
    LongTableView* beside = results.split()->view();
    ASSERT_TRUE(results.split()->isShown());
    ASSERT_TRUE(QTest::qWaitFor([&] { return beside->model()->columnCount() == 1; }, 20000));
    EXPECT_EQ(beside->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("left_n"));
    EXPECT_EQ(form().resultTableView->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("right_side"))
        << "the current result stays where it was";
    // Browsable on its own connection: its far rows are read and its count comes.
    auto* rows = qobject_cast<ResultTableModel*>(beside->model());
    ASSERT_NE(rows, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows->isCountComplete() && rows->totalRows() == 5000; }, 20000));
    beside->scrollToWholeRow(4990);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const int row = rows->modelRow(4990);
        return row >= 0 && rows->index(row, 0).data().toString() == QStringLiteral("4991");
    }, 20000));

    results.split()->close();
    EXPECT_FALSE(results.split()->isShown());
}

TEST_F(ConsoleRunChoiceTest, ARunBelongsToTheTabItBeganInWhicheverTabIsShownWhenItEnds)
{
    open(a);
    form().textView->setPlainText(QStringLiteral("SELECT 42 AS answer"));
    form().execButton->click();
    action("actionNewTab")->trigger();  // before the run's outcome is handled
    ASSERT_TRUE(waitUntilIdle(*interface->resultDelegate()));
    const auto header = [&] { return form().resultTableView->model()->headerData(0, Qt::Horizontal).toString(); };
    EXPECT_EQ(form().resultTabs->count(), 1) << "the new tab has only its table's page";
    EXPECT_TRUE(QTest::qWaitFor([&] { return header() == QStringLiteral("x"); }, 20000)) << "and shows the table";
    EXPECT_FALSE(form().messageLabel->text().contains(QStringLiteral("1 row")));

    action("actionPreviousTab")->trigger();
    EXPECT_EQ(form().resultTabs->count(), 2);
    EXPECT_EQ(form().resultTabs->currentIndex(), 1);
    ASSERT_TRUE(waitUntilIdle(*interface->resultDelegate()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return header() == QStringLiteral("answer"); }, 20000));
}

TEST_F(ConsoleRunChoiceTest, TheStatementUnderTheCursorRunsAlone)
{
    open(a);
    form().textView->setPlainText(QStringLiteral("INSERT INTO t VALUES (1);\nINSERT INTO t VALUES (2);\nINSERT INTO t VALUES (3);"));
    QTextCursor cursor = form().textView->textCursor();
    cursor.setPosition(30);  // in the second statement
    form().textView->setTextCursor(cursor);
    interface->mainWindow()->findChild<QAction*>(QStringLiteral("actionRunCurrent"))->trigger();
    ASSERT_TRUE(waitUntilIdle(*interface->resultDelegate()));
    EXPECT_EQ(scalarOf(a, QStringLiteral("SELECT group_concat(x) FROM t")), QStringLiteral("2"));
}

TEST_F(ConsoleRunChoiceTest, ParametersAreAskedForBoundAndRememberedForTheNextRun)
{
    open(a);
    form().textView->setPlainText(QStringLiteral("INSERT INTO t VALUES (:text), (@number), ($none), (?4)"));
    form().execButton->click();
    QDialog* dialog = parametersDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChildren<QLineEdit*>().size(), 4);
    dialog->findChild<QLineEdit*>(QStringLiteral(":text"))->setText(QStringLiteral("it's 007"));
    dialog->findChild<QLineEdit*>(QStringLiteral("@number"))->setText(QStringLiteral("42"));
    dialog->findChild<QCheckBox*>(QStringLiteral("$none NULL"))->setChecked(true);
    dialog->findChild<QLineEdit*>(QStringLiteral("?4"))->setText(QStringLiteral("2.5"));
    dialog->accept();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !interface->resultDelegate()->isRunning(); }, 20000));
    ASSERT_TRUE(waitUntilIdle(*interface->resultDelegate()));
    EXPECT_EQ(scalarOf(a, QStringLiteral("SELECT group_concat(typeof(x) || ':' || quote(x), ' ') FROM t")),
              QStringLiteral("text:'it''s 007' integer:42 null:NULL real:2.5"));

    // Asked again, with the values given last time; cancelled, nothing runs.
    form().execButton->click();
    dialog = parametersDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral(":text"))->text(), QStringLiteral("it's 007"));
    EXPECT_TRUE(dialog->findChild<QCheckBox*>(QStringLiteral("$none NULL"))->isChecked());
    dialog->reject();
    EXPECT_EQ(scalarOf(a, QStringLiteral("SELECT count(*) FROM t")), QStringLiteral("4"));
}

}  // namespace
