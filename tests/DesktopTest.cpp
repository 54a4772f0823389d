#include "ResultRows.h"
#include "ScriptedPrompter.h"
#include "TestHome.h"

#include "app/MainInterface.h"
#include "browser/AboutBox.h"
#include "browser/HoverTableAppDelegate.h"
#include "browser/NaviListModel.h"
#include "browser/ResultDelegate.h"
#include "browser/ResultTableModel.h"
#include "db/DB.h"
#include "db/SqlWorkerHost.h"
#include "db/WorkerEvents.h"
#include "ui_MainWindow.h"
#include "util/Localizer.h"
#include "util/SecurityScope.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMainWindow>
#include <QMimeData>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QUrl>

#include <sqlite3.h>
#include <unistd.h>

namespace {

QString makeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return path;
}

DB::Connection connectTo(const QString& path)
{
    sqlite3* opened = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &opened);
    // Another program that waits a moment, as programs do: the window's own look at the file
    // may hold it for an instant just as this one writes.
    sqlite3_busy_timeout(opened, 5000);
    return DB::Connection(opened);
}

}  // namespace

// The application as a good citizen of the desktop: files from the command line and from
// drops, entries that say what is wrong with their files, the keyboard, and other programs
// that hold or change the open file.
class DesktopTest : public TestHome
{
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        interface = std::make_unique<MainInterface>(prompter);
    }

    void TearDown() override
    {
        interface.reset();
        TestHome::TearDown();
    }

    const Ui::MainWindow& form() const { return interface->mainForm(); }
    NaviListModel& navi() const { return *interface->naviDelegate()->model(); }
    ResultDelegate& results() const { return *interface->resultDelegate(); }
    QAbstractItemModel* resultModel() const { return form().resultTableView->model(); }

    QStringList listedNames() const
    {
        QStringList names;
        for (const NaviItem& item : navi().items())
            names.append(item.name);
        return names;
    }

    int selectedRow() const
    {
        const QModelIndexList rows = form().naviTableView->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    }

    bool idle() { return waitUntilIdle(results()); }

    QString message() const { return form().messageLabel->text(); }

    ScriptedPrompter prompter;
    std::unique_ptr<MainInterface> interface;
};

TEST_F(DesktopTest, FilesFromTheCommandLineAreListedOnceAndTheLastIsSelected)
{
    const QString shop = makeDatabase(pathInHome(QStringLiteral("shop.db")), QStringLiteral("CREATE TABLE item(x)"));
    const QString farm = makeDatabase(pathInHome(QStringLiteral("farm.sqlite")), QStringLiteral("CREATE TABLE cow(x)"));
    const QString missing = pathInHome(QStringLiteral("missing.sqlite3"));
    const QString sameName = makeDatabase(pathInHome(QStringLiteral("other/shop.db")), QStringLiteral("CREATE TABLE y(x)"));

    const QString text = makeFile(pathInHome(QStringLiteral("notes.db")), "no database, only some words to read");

    interface->openFiles({shop, missing, text, farm, homePath(), sameName});
    ASSERT_TRUE(idle());
    EXPECT_EQ(listedNames(), (QStringList{"sample.sqlite3", "shop.db", "notes.db", "farm.sqlite"}));
    EXPECT_EQ(navi().stateOf(2), DatabaseFile::State::NotADatabase) << "listed, and its icon says what it is";
    EXPECT_EQ(selectedRow(), 3);
    EXPECT_EQ(form().tablesPopUpButton->currentText(), QStringLiteral("cow"));
    EXPECT_EQ(interface->mainWindow()->windowTitle(), Localizer::text("AppTitleWithFile").arg("farm.sqlite"));
    EXPECT_FALSE(QFileInfo::exists(missing)) << "nothing is created for a name that is not a file";
    // One message names every file that was not opened, and why.
    ASSERT_EQ(prompter.asked, QStringList{Localizer::text("FilesNotOpened")});

    // A file listed already is found, not added again, and selected.
    prompter.asked.clear();
    interface->openFiles({QDir(homePath()).filePath(QStringLiteral("./shop.db"))});
    ASSERT_TRUE(idle());
    EXPECT_EQ(listedNames().size(), 4);
    EXPECT_EQ(selectedRow(), 1);
    EXPECT_EQ(form().tablesPopUpButton->currentText(), QStringLiteral("item"));
    EXPECT_TRUE(prompter.asked.isEmpty());
    EXPECT_EQ(QSettings().value(QStringLiteral("OPENED_FILES")).toList().size(), 4);
}

TEST_F(DesktopTest, FilesDroppedOnTheWindowAreOpened)
{
    const QString shop = makeDatabase(pathInHome(QStringLiteral("shop.db")), QStringLiteral("CREATE TABLE item(x)"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(shop), QUrl(QStringLiteral("https://example.com/x.db"))});
    QWidget* target = form().resultTableView->viewport();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    ASSERT_TRUE(idle());
    EXPECT_EQ(listedNames(), (QStringList{"sample.sqlite3", "shop.db"}));
    EXPECT_EQ(form().tablesPopUpButton->currentText(), QStringLiteral("item"));
}

TEST_F(DesktopTest, EntriesSayWhatIsWrongWithTheirFilesAndSelectingOneSaysItInTheWindow)
{
    struct Case
    {
        QString name;
        QString path;
        DatabaseFile::State state;
    };
    const QString good = makeDatabase(pathInHome(QStringLiteral("good.db")), QStringLiteral("CREATE TABLE t(x)"));
    const Case cases[] = {
        {QStringLiteral("good.db"), good, DatabaseFile::State::Database},
        {QStringLiteral("notes.db"), makeFile(pathInHome(QStringLiteral("notes.db")), "just some text, long enough to have a header"),
         DatabaseFile::State::NotADatabase},
        {QStringLiteral("gone.db"), makeDatabase(pathInHome(QStringLiteral("gone.db")), QStringLiteral("CREATE TABLE t(x)")),
         DatabaseFile::State::Missing},
        {QStringLiteral("empty.db"), makeFile(pathInHome(QStringLiteral("empty.db")), QByteArray()), DatabaseFile::State::Database},
    };
    // Listed together, so that only the last is opened (and looked at) before one goes.
    QStringList paths;
    for (const Case& c : cases)
        paths.append(c.path);
    interface->openFiles(paths);
    ASSERT_TRUE(idle());
    ASSERT_TRUE(QFile::remove(cases[2].path));
    prompter.asked.clear();
    const auto picture = [](const QModelIndex& entry) {
        return entry.data(Qt::DecorationRole).value<QIcon>().pixmap(32, 32).toImage();
    };
    const QImage goodPicture = picture(navi().index(1, 0));
    for (int n = 0; n < int(std::size(cases)); ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(qPrintable(c.name));
        const int row = n + 1;
        const QModelIndex entry = navi().index(row, 0);
        EXPECT_EQ(navi().stateOf(row), c.state);
        EXPECT_TRUE(entry.data(Qt::ToolTipRole).toString().startsWith(QFileInfo(c.path).absoluteFilePath()));
        const bool looksGood = picture(entry) == goodPicture;
        EXPECT_EQ(looksGood, c.state == DatabaseFile::State::Database);

        LogCapture quiet;
        form().naviTableView->selectRow(row);
        ASSERT_TRUE(idle());
        if (c.state == DatabaseFile::State::Database) {
            EXPECT_EQ(message(), QString());
            EXPECT_EQ(interface->mainWindow()->windowTitle(), Localizer::text("AppTitleWithFile").arg(c.name));
        } else {
            // Said in the window, not in a dialog; nothing of the file before stays on screen.
            EXPECT_EQ(message(), QDir::toNativeSeparators(c.path) + QStringLiteral(": ") + NaviListModel::problemText(c.state));
            EXPECT_TRUE(prompter.asked.isEmpty());
            EXPECT_EQ(resultModel()->columnCount(), 0);
            EXPECT_EQ(interface->mainWindow()->windowTitle(), Localizer::text("AppTitle"));
            EXPECT_EQ(quiet.lines().last(), QStringLiteral("Database open failed."));
        }
    }
}

TEST_F(DesktopTest, NewDatabaseMakesAnEmptyDatabaseListsAndSelectsIt)
{
    const QString path = pathInHome(QStringLiteral("fresh.sqlite3"));
    prompter.newDatabaseFiles = {path};
    form().menuFile->actions();  // the command lives in the File menu
    QAction* command = interface->mainWindow()->findChild<QAction*>(QStringLiteral("actionNewDatabase"));
    ASSERT_NE(command, nullptr);
    command->trigger();
    ASSERT_TRUE(idle());
    EXPECT_EQ(listedNames().last(), QStringLiteral("fresh.sqlite3"));
    EXPECT_EQ(selectedRow(), 1);
    EXPECT_EQ(DatabaseFile::check(path), DatabaseFile::State::Database);
    EXPECT_GT(QFileInfo(path).size(), 0) << "a real database file with its header, not an empty file";
    EXPECT_EQ(message(), QString());

    // A file that is there already is never replaced.
    const QString taken = makeFile(pathInHome(QStringLiteral("taken.db")), "keep me");
    prompter.newDatabaseFiles = {taken};
    command->trigger();
    EXPECT_EQ(prompter.asked.last(), Localizer::text("NewDatabaseFailed"));
    QFile kept(taken);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep me"));
    EXPECT_EQ(listedNames().size(), 2);
}

TEST_F(DesktopTest, TheKeyboardLeavesTheListWithTabAndClosesWithCtrlW)
{
    const QString shop = makeDatabase(pathInHome(QStringLiteral("shop.db")), QStringLiteral("CREATE TABLE item(x)"));
    interface->openFiles({shop});
    ASSERT_TRUE(idle());
    interface->mainWindow()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(interface->mainWindow()));
    QWidget* list = form().naviTableView;
    list->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }));

    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_FALSE(list->hasFocus());
    EXPECT_EQ(selectedRow(), 1) << "Tab does not open another entry";
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Backtab);
    EXPECT_FALSE(list->hasFocus());
    EXPECT_EQ(selectedRow(), 1);

    list->setFocus();
    prompter.confirmations = {true};
    QTest::keyClick(list, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(prompter.asked.last(), Localizer::text("CloseConfirm"));
    EXPECT_EQ(listedNames(), QStringList{"sample.sqlite3"});
    EXPECT_EQ(interface->mainWindow()->windowTitle(), Localizer::text("AppTitle"));
    // Closing ends the file's access as leaving it for another entry does.
    EXPECT_EQ(SecurityScope::openCount(), 0);
    EXPECT_EQ(DB::getDatabase(), nullptr);
}

TEST_F(DesktopTest, TheNavigationDrivesAResultControllerWithoutWidgets)
{
    ResultDelegate bare;
    QTableView list;
    HoverTableAppDelegate navigation(prompter);
    navigation.setResultDelegate(&bare);
    navigation.setTableView(&list);
    list.selectRow(0);  // the sample
    ASSERT_TRUE(waitUntilIdle(bare));
    EXPECT_GT(bare.model()->columnCount(), 0) << "its first table is shown all the same";
    navigation.closeDB();
    EXPECT_EQ(bare.model()->columnCount(), 0);
    EXPECT_EQ(bare.filePath(), QString());
}

TEST_F(DesktopTest, AFileLockedForAMomentIsWaitedForAndOneLockedForLongSaysSo)
{
    const QString path = makeDatabase(pathInHome(QStringLiteral("shared.db")),
                                      QStringLiteral("CREATE TABLE t(x); INSERT INTO t VALUES (1)"));
    DB::Connection other = connectTo(path);
    // Another program writes: nobody may read until it commits.
    ASSERT_EQ(sqlite3_exec(other.get(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    interface->openFiles({path});
    // The window answers meanwhile; the open has not failed at once.
    const QString lockedPrefix = Localizer::text("FileLockedAtOpen").section(QLatin1Char('('), 0, 0);
    EXPECT_FALSE(QTest::qWaitFor([&] { return message().startsWith(lockedPrefix); }, 300));
    ASSERT_EQ(sqlite3_exec(other.get(), "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    ASSERT_TRUE(idle());
    EXPECT_EQ(form().tablesPopUpButton->currentText(), QStringLiteral("t"));
    EXPECT_EQ(message(), QString());

    // Held past the wait: the message says another program has the file.
    ASSERT_EQ(sqlite3_exec(other.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    LogCapture quiet;
    form().textView->setPlainText(QStringLiteral("INSERT INTO t VALUES (2)"));
    results().execAction();
    ASSERT_TRUE(idle());
    EXPECT_TRUE(message().startsWith(Localizer::text("FileLocked").arg(QString()).section(QLatin1Char('('), 0, 0)))
        << qPrintable(message());
    sqlite3_exec(other.get(), "ROLLBACK", nullptr, nullptr, nullptr);

    // Opened while held past the wait: it says so, and F5 tries again once the file is free.
    form().naviTableView->selectRow(0);
    ASSERT_TRUE(idle());
    ASSERT_EQ(sqlite3_exec(other.get(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    form().naviTableView->selectRow(1);
    ASSERT_TRUE(idle());
    EXPECT_EQ(message(), Localizer::text("FileLockedAtOpen").arg(QStringLiteral("database is locked")));
    EXPECT_TRUE(form().tablesPopUpButton->currentText().isEmpty());
    ASSERT_EQ(sqlite3_exec(other.get(), "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    interface->mainWindow()->findChild<QAction*>(QStringLiteral("actionReload"))->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return form().tablesPopUpButton->currentText() == QStringLiteral("t"); }));
    ASSERT_TRUE(idle());
    EXPECT_EQ(results().model()->totalRows(), 1);
    EXPECT_EQ(message(), QString()) << "the file is no longer held";
}

TEST_F(DesktopTest, AFileLockedAtOpenIsTriedAgainByItselfUntilTheLockGoes)
{
    const QString path = makeDatabase(pathInHome(QStringLiteral("shared.db")),
                                      QStringLiteral("CREATE TABLE t(x); INSERT INTO t VALUES (1)"));
    DB::Connection other = connectTo(path);
    ASSERT_EQ(sqlite3_exec(other.get(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    results().setBusyTimeout(200);
    LogCapture quiet;
    interface->openFiles({path});
    ASSERT_TRUE(QTest::qWaitFor([&] { return message().startsWith(Localizer::text("FileLockedAtOpen").section(QLatin1Char('('), 0, 0)); }));
    const QString lockedText = message();
    // A try while it stays held says nothing new.
    QSignalSpy failedTries(results().findChild<SqlWorkerHost*>()->events(), &WorkerEvents::namesFailed);
    ASSERT_TRUE(failedTries.wait(10000));
    EXPECT_EQ(message(), lockedText);
    EXPECT_TRUE(form().tablesPopUpButton->currentText().isEmpty());

    ASSERT_EQ(sqlite3_exec(other.get(), "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form().tablesPopUpButton->currentText() == QStringLiteral("t"); }, 10000))
        << "no F5 needed";
    ASSERT_TRUE(idle());
    EXPECT_EQ(results().model()->totalRows(), 1);
    EXPECT_EQ(message(), QString());

    // F5 while it is held says so in red; the F5 that succeeds takes that back.
    QAction* reload = interface->mainWindow()->findChild<QAction*>(QStringLiteral("actionReload"));
    ASSERT_EQ(sqlite3_exec(other.get(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    reload->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !message().isEmpty(); }));
    ASSERT_EQ(sqlite3_exec(other.get(), "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    QSignalSpy listed(results().findChild<SqlWorkerHost*>()->events(), &WorkerEvents::namesListed);
    reload->trigger();
    ASSERT_TRUE(listed.wait(10000));
    EXPECT_EQ(message(), QString()) << qPrintable(message());
}

TEST_F(DesktopTest, AChangeByAnotherProgramIsShownAndADeletedFileIsReported)
{
    const QString path = makeDatabase(pathInHome(QStringLiteral("shared.db")),
                                      QStringLiteral("CREATE TABLE t(x); INSERT INTO t VALUES (1)"));
    interface->openFiles({path});
    ASSERT_TRUE(idle());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !results().isCounting(); }));
    ASSERT_EQ(results().model()->totalRows(), 1);

    // Looking finds nothing new while nobody else wrote.
    results().checkFileAction();
    EXPECT_EQ(message(), QString());

    {
        DB::Connection other = connectTo(path);
        sqlite3_exec(other.get(), "INSERT INTO t VALUES (2); CREATE TABLE u(y)", nullptr, nullptr, nullptr);
    }
    // Coming back to the window looks at the file.
    QMainWindow* window = interface->mainWindow();
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_TRUE(QTest::qWaitFor([&] { return results().model()->totalRows() == 2; }));
    EXPECT_EQ(message(), Localizer::text("FileChangedOutside"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return form().tablesPopUpButton->findText(QStringLiteral("u")) >= 0; }));
    EXPECT_EQ(form().tablesPopUpButton->currentText(), QStringLiteral("t"));

    // F5 shows the file afresh whether or not anything changed.
    {
        DB::Connection other = connectTo(path);
        sqlite3_exec(other.get(), "INSERT INTO t VALUES (3)", nullptr, nullptr, nullptr);
    }
    interface->mainWindow()->findChild<QAction*>(QStringLiteral("actionReload"))->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return results().model()->totalRows() == 3; }));

    ASSERT_TRUE(QFile::remove(path));
    results().checkFileAction();  // as on the timer
    EXPECT_EQ(message(), Localizer::text("FileGone").arg(path));
    EXPECT_EQ(navi().stateOf(1), DatabaseFile::State::Missing);
}

TEST_F(DesktopTest, TheAboutBoxNamesTheVersionsInUse)
{
    const QString text = AboutBox::text();
    EXPECT_TRUE(text.contains(QStringLiteral(HERONDESK_TEST_VERSION)));
    EXPECT_TRUE(text.contains(QString::fromUtf8(sqlite3_libversion())));
    EXPECT_TRUE(text.contains(QString::fromLatin1(qVersion())));
    EXPECT_TRUE(text.contains(QStringLiteral("MIT License")));
    EXPECT_NE(interface->mainWindow()->findChild<QAction*>(QStringLiteral("actionAbout")), nullptr);
}

TEST_F(DesktopTest, TheValuePanelEmptiesWhenTheRowsItShowedAreGone)
{
    const QString path = makeDatabase(pathInHome(QStringLiteral("v.db")), QStringLiteral("CREATE TABLE t(x); INSERT INTO t VALUES ('hello')"));
    interface->openFiles({path});
    ASSERT_TRUE(idle());
    form().resultTableView->setCurrentIndex(resultModel()->index(0, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form().valueTextView->toPlainText() == QStringLiteral("hello"); }));

    form().textView->setPlainText(QStringLiteral("SELECT x FROM t WHERE 0"));
    results().execAction();
    ASSERT_TRUE(idle());
    EXPECT_EQ(resultModel()->rowCount(), 0);
    EXPECT_EQ(form().valueTextView->toPlainText(), QString());
}
