/*
 * Drives the whole MainInterface through its widgets: the list of opened files, the table pop-up,
 * the console text and the result grid. Each test builds the interface with a ScriptedPrompter.
 * The prompter answers open dialogs, confirmations and open-transaction questions from queues, and
 * it records every question asked. start() rebuilds the interface to check what survives a restart
 * in QSettings under "OPENED_FILES". Queries run asynchronously, so each helper that triggers an
 * action, selects a row or runs console text then waits until the result delegate is idle. Only
 * then do the checks read the models, DB's live connection and the captured log.
 */
#include "ResultRows.h"
#include "TestHome.h"

#include "ScriptedPrompter.h"
#include "app/MainInterface.h"
#include "browser/HoverTableAppDelegate.h"
#include "browser/NaviListModel.h"
#include "browser/ResultDelegate.h"
#include "db/DB.h"
#include "db/SqliteStatement.h"
#include "ui_MainWindow.h"
#include "util/Localizer.h"
#include "util/MiscTool.h"
#include "util/SecurityScope.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QHeaderView>
#include <QLineEdit>
#include <QSettings>
#include <QTest>

#include <sqlite3.h>

namespace {

// A file that cannot be opened reads as empty, so comparing a missing file gives a plain mismatch.
QByteArray fileContent(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class BrowserTest : public TestHome
{
protected:
    // The interface is built only after TestHome::SetUp, so it starts inside the prepared test
    // home; the first test shows a fresh start placing the sample copy there.
    void SetUp() override
    {
        TestHome::SetUp();
        start();
    }

    void TearDown() override
    {
        // The interface is destroyed before TestHome::TearDown, so none of its widgets or
        // connections outlive the home they used.
        interface.reset();
        TestHome::TearDown();
    }

    // Starts the interface afresh, as the application does at launch.
    void start()
    {
        // Resetting first destroys the old interface before the new one is built, so two never
        // exist together, and the new one reads the stored list afresh.
        interface.reset();
        interface = std::make_unique<MainInterface>(prompter);
    }

    const Ui::MainWindow& form() const { return interface->mainForm(); }
    QAbstractItemModel* naviModel() const { return form().naviTableView->model(); }
    QAbstractItemModel* resultModel() const { return form().resultTableView->model(); }

    QStringList listedNames() const
    {
        QStringList names;
        for (int row = 0; row < naviModel()->rowCount(); ++row)
            names.append(naviModel()->index(row, 0).data().toString());
        return names;
    }

    static QStringList storedNames()
    {
        QStringList names;
        // An element that is not a map, or a map without "name", adds an empty string, so a
        // malformed stored entry still shows in the comparison.
        for (const QVariant& record : QSettings().value(QStringLiteral("OPENED_FILES")).toList())
            names.append(record.toMap().value(QStringLiteral("name")).toString());
        return names;
    }

    QStringList popUpItems() const
    {
        QStringList items;
        for (int i = 0; i < form().tablesPopUpButton->count(); ++i)
            items.append(form().tablesPopUpButton->itemText(i));
        return items;
    }

    QStringList resultColumns() const
    {
        QStringList columns;
        for (int column = 0; column < resultModel()->columnCount(); ++column)
            columns.append(resultModel()->headerData(column, Qt::Horizontal).toString());
        return columns;
    }

    QString cell(int row, int column) const { return resultModel()->index(row, column).data().toString(); }

    // Adds a file through the open command, answering the dialog with its path, and waits
    // until the file it selects is shown.
    void openFile(const QString& path)
    {
        // The prompter hands queued paths to the open dialog in order; triggering the action with
        // nothing queued counts as cancelling, as a later test relies on.
        prompter.files.append(path);
        form().actionOpen->trigger();
        waitForResults();
    }

    int selectedNaviRow() const
    {
        const QModelIndexList rows = form().naviTableView->selectionModel()->selectedRows();
        // -1 covers both no selected row and several.
        return rows.size() == 1 ? rows.first().row() : -1;
    }

    // Selects an entry and waits until its rows are shown.
    void select(int row)
    {
        form().naviTableView->selectRow(row);
        // Selecting an entry opens its file and loads its first table asynchronously, hence the
        // wait.
        waitForResults();
    }

    void runConsole(const QString& text)
    {
        form().textView->setPlainText(text);
        QTest::mouseClick(form().execButton, Qt::LeftButton);
        waitForResults();
    }

    // An ASSERT in a void helper only leaves the helper. The failure is recorded, but the calling
    // test goes on.
    void waitForResults() { ASSERT_TRUE(waitUntilIdle(*interface->resultDelegate())); }

    QString samplePath() const { return pathInHome(QStringLiteral("Documents/sample.sqlite3")); }

    ScriptedPrompter prompter;
    std::unique_ptr<MainInterface> interface;
};

TEST_F(BrowserTest, FirstStartListsTheSampleAloneAndKeepsItsCopyAfterwards)
{
    EXPECT_EQ(listedNames(), QStringList{QStringLiteral("sample.sqlite3")});
    ASSERT_TRUE(QFileInfo(samplePath()).isFile());
    EXPECT_TRUE(QFileInfo(samplePath()).isWritable());
    EXPECT_TRUE(storedNames().isEmpty()) << "starting stores nothing";

    // The sample copy is changed on purpose here, so the restart below can show that its bytes are
    // left as they are.
    makeDatabase(samplePath(), QStringLiteral("CREATE TABLE mine(a)"));
    const QByteArray changed = fileContent(samplePath());
    start();
    EXPECT_EQ(fileContent(samplePath()), changed) << "the user's copy is never replaced";
}

TEST_F(BrowserTest, OpenedFilesAreListedStoredAndBackAfterARestart)
{
    const QString a = makeDatabase(pathInHome(QStringLiteral("a.sqlite3")), QStringLiteral("CREATE TABLE t(x)"));
    openFile(a);
    EXPECT_EQ(listedNames(), (QStringList{QStringLiteral("sample.sqlite3"), QStringLiteral("a.sqlite3")}));
    EXPECT_EQ(storedNames(), (QStringList{QStringLiteral("sample.sqlite3"), QStringLiteral("a.sqlite3")}));
    EXPECT_EQ(selectedNaviRow(), 1) << "the file added is the file shown";

    start();
    EXPECT_EQ(listedNames(), (QStringList{QStringLiteral("sample.sqlite3"), QStringLiteral("a.sqlite3")}));
    const QVariantMap stored = QSettings().value(QStringLiteral("OPENED_FILES")).toList().value(1).toMap();
    // The stored path is a bookmark, not plain text, and urlForBookmark turns it back into the
    // file's URL.
    EXPECT_EQ(MiscTool::urlForBookmark(stored.value(QStringLiteral("path")).toByteArray()), QUrl::fromLocalFile(a));
}

TEST_F(BrowserTest, AFileWithAListedNameIsRefusedAndCancellingChangesNothing)
{
    const QString a = makeDatabase(pathInHome(QStringLiteral("a.sqlite3")), QStringLiteral("CREATE TABLE t(x)"));
    // otherA and sampleNamed clash with listed entries only by file name; their folders differ.
    const QString otherA = makeDatabase(pathInHome(QStringLiteral("elsewhere/a.sqlite3")), QStringLiteral("CREATE TABLE u(y)"));
    const QString sampleNamed = makeDatabase(pathInHome(QStringLiteral("x/sample.sqlite3")), QString());
    openFile(a);
    const QVariant storedBefore = QSettings().value(QStringLiteral("OPENED_FILES"));
    prompter.asked.clear();

    openFile(otherA);
    openFile(sampleNamed);
    form().actionOpen->trigger();  // the dialog is cancelled

    // Each open shows the dialog, and each clashing name adds an AlreadyOpenedAlert. The cancelled
    // open asks nothing beyond the dialog.
    EXPECT_EQ(prompter.asked, (QStringList{QStringLiteral("<open dialog>"), Localizer::text("AlreadyOpenedAlert"),
                                           QStringLiteral("<open dialog>"), Localizer::text("AlreadyOpenedAlert"),
                                           QStringLiteral("<open dialog>")}));
    EXPECT_EQ(listedNames(), (QStringList{QStringLiteral("sample.sqlite3"), QStringLiteral("a.sqlite3")}));
    EXPECT_EQ(QSettings().value(QStringLiteral("OPENED_FILES")), storedBefore);
}

TEST_F(BrowserTest, OpenSelectsTheFileAndShowsItsFirstTableAndSelectsAListedFileAgain)
{
    const QString shop = makeDatabase(pathInHome(QStringLiteral("shop.sqlite3")),
                                      QStringLiteral("CREATE TABLE items(id INTEGER PRIMARY KEY, name TEXT);"
                                                     "INSERT INTO items(name) VALUES ('tea');"
                                                     "CREATE TABLE orders(z)"));
    // Row 0 is selected first, so the open below must move the selection to the new row 1.
    select(0);
    openFile(shop);

    EXPECT_EQ(selectedNaviRow(), 1);
    EXPECT_EQ(popUpItems(), (QStringList{QStringLiteral("items"), QStringLiteral("orders")}));
    EXPECT_EQ(form().tablesPopUpButton->currentText(), QStringLiteral("items"));
    EXPECT_EQ(resultColumns(), (QStringList{QStringLiteral("id"), QStringLiteral("name")}));
    ASSERT_EQ(resultModel()->rowCount(), 1);
    EXPECT_EQ(cell(0, 1), QStringLiteral("tea"));
    // The live connection now points at the canonical path of shop, so adding a file also switches
    // the database.
    EXPECT_EQ(QString::fromUtf8(sqlite3_db_filename(DB::getDatabase(), "main")), QFileInfo(shop).canonicalFilePath());

    select(0);
    prompter.asked.clear();
    // The same path opened again asks only the dialog, adds no row and reselects the existing
    // entry.
    openFile(shop);
    EXPECT_EQ(prompter.asked, QStringList{QStringLiteral("<open dialog>")}) << "the same file is no name clash";
    EXPECT_EQ(listedNames(), (QStringList{QStringLiteral("sample.sqlite3"), QStringLiteral("shop.sqlite3")}));
    EXPECT_EQ(selectedNaviRow(), 1);
    EXPECT_EQ(popUpItems(), (QStringList{QStringLiteral("items"), QStringLiteral("orders")}));
}

TEST_F(BrowserTest, TheFirstStartAloneSelectsTheSampleAndShowsItsFirstTable)
{
    interface->openFiles({});  // what the application does at start without named files
    waitForResults();
    // Without a remembered list the sample in row 0 is selected, but the console stays empty so
    // its placeholder shows.
    EXPECT_EQ(selectedNaviRow(), 0);
    ASSERT_FALSE(popUpItems().isEmpty());
    EXPECT_EQ(form().tablesPopUpButton->currentText(), popUpItems().first());
    EXPECT_GT(resultModel()->columnCount(), 0);
    EXPECT_FALSE(form().textView->placeholderText().isEmpty()) << "the console says what to do";
    EXPECT_TRUE(form().textView->toPlainText().isEmpty()) << "so that its placeholder shows";
    // Picking a table afterwards fills the console as ever.
    form().tablesPopUpButton->setCurrentIndex(0);
    interface->resultDelegate()->changeTableAction();
    waitForResults();
    EXPECT_TRUE(form().textView->toPlainText().startsWith(QStringLiteral("SELECT * FROM ")));

    // Once a list is remembered the next start comes back to the entry left selected.
    const QString a = makeDatabase(pathInHome(QStringLiteral("a.sqlite3")), QStringLiteral("CREATE TABLE t(x)"));
    // After this open row 1 is selected, and the next start without named files must select it
    // again.
    openFile(a);
    start();
    interface->openFiles({});
    waitForResults();
    EXPECT_EQ(selectedNaviRow(), 1);
    EXPECT_EQ(popUpItems(), QStringList{QStringLiteral("t")});
}

TEST_F(BrowserTest, UnreadableStoredEntriesArePassedOver)
{
    const QString a = makeDatabase(pathInHome(QStringLiteral("a.sqlite3")), QStringLiteral("CREATE TABLE t(x)"));
    // good has both keys. nameless has only a path and noBookmark only a name.
    const QVariantMap good{{QStringLiteral("name"), QStringLiteral("a.sqlite3")},
                           {QStringLiteral("path"), MiscTool::bookmarkForURL(QUrl::fromLocalFile(a))}};
    const QVariantMap nameless{{QStringLiteral("path"), QByteArray("HDBM")}};
    const QVariantMap noBookmark{{QStringLiteral("name"), QStringLiteral("lost.sqlite3")}};
    struct Case
    {
        const char* what;
        QVariant stored;
        QStringList listed;
    };
    // The sample is always listed first. A non-list value adds nothing. In the mixed list the
    // number, the text and the nameless map are skipped, and the repeated good entry is listed
    // once. A name without a bookmark is still listed.
    const Case cases[] = {
        {"a text", QStringLiteral("not a list"), {QStringLiteral("sample.sqlite3")}},
        {"odd elements", QVariantList{42, QStringLiteral("x"), nameless, good, good},
         {QStringLiteral("sample.sqlite3"), QStringLiteral("a.sqlite3")}},
        {"no bookmark", QVariantList{noBookmark}, {QStringLiteral("sample.sqlite3"), QStringLiteral("lost.sqlite3")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QSettings().setValue(QStringLiteral("OPENED_FILES"), c.stored);
        start();
        EXPECT_EQ(listedNames(), c.listed);
        EXPECT_EQ(QSettings().value(QStringLiteral("OPENED_FILES")), c.stored) << "nothing is rewritten at start";
    }
}

TEST_F(BrowserTest, SelectingAnEntryShowsItsTablesAndFirstTableInBold)
{
    const QString path = makeDatabase(pathInHome(QStringLiteral("shop.sqlite3")),
                                      QStringLiteral("CREATE TABLE t1(id INTEGER PRIMARY KEY, name TEXT);"
                                                     "INSERT INTO t1(name) VALUES ('tea'), ('50% off'), ('a%20b');"
                                                     "CREATE TABLE t2(z)"));
    openFile(path);
    select(1);

    EXPECT_EQ(popUpItems(), (QStringList{QStringLiteral("t1"), QStringLiteral("t2")}));
    EXPECT_EQ(form().tablesPopUpButton->currentText(), QStringLiteral("t1"));
    EXPECT_EQ(form().textView->toPlainText(), QStringLiteral("SELECT * FROM t1"));
    EXPECT_EQ(resultColumns(), (QStringList{QStringLiteral("id"), QStringLiteral("name")}));
    ASSERT_EQ(resultModel()->rowCount(), 3);
    EXPECT_EQ(cell(0, 1), QStringLiteral("tea"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("50% off"));
    EXPECT_EQ(cell(2, 1), QStringLiteral("a%20b")) << "a text shows as stored, percent escapes and all";

    // FontRole marks the selected entry bold, and only while it is selected. Clearing the
    // selection drops the bold but keeps the connection.
    EXPECT_TRUE(naviModel()->index(1, 0).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(naviModel()->index(0, 0).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(QString::fromUtf8(sqlite3_db_filename(DB::getDatabase(), "main")), QFileInfo(path).canonicalFilePath());

    form().naviTableView->clearSelection();
    EXPECT_FALSE(naviModel()->index(1, 0).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_NE(DB::getDatabase(), nullptr) << "clearing the selection leaves the connection open";
}

TEST_F(BrowserTest, SwitchingEntriesClosesTheFirstFileBeforeOpeningTheSecond)
{
    const QString first = makeDatabase(pathInHome(QStringLiteral("first.sqlite3")), QStringLiteral("CREATE TABLE f(a)"));
    const QString second = makeDatabase(pathInHome(QStringLiteral("second.sqlite3")), QStringLiteral("CREATE TABLE s(b)"));
    openFile(first);
    openFile(second);
    select(1);
    // BEGIN EXCLUSIVE locks first and leaves an uncommitted row in an open transaction.
    runConsole(QStringLiteral("BEGIN EXCLUSIVE; INSERT INTO f VALUES (1)"));

    select(2);
    EXPECT_EQ(popUpItems(), QStringList{QStringLiteral("s")});
    // One open scope means only the second file's access is held after the switch.
    EXPECT_EQ(SecurityScope::openCount(), 1);
    // Had the first connection stayed open, its exclusive lock would refuse this write.
    makeDatabase(first, QStringLiteral("INSERT INTO f VALUES (2)"));
    select(1);
    EXPECT_EQ(resultModel()->rowCount(), 1) << "the unfinished insert was rolled back, the later one is there";
    EXPECT_EQ(SecurityScope::openCount(), 1);
}

TEST_F(BrowserTest, SelectingAnotherEntryStopsAStatementThatRunsOnTheFirst)
{
    const QString first = makeDatabase(pathInHome(QStringLiteral("first.sqlite3")), QStringLiteral("CREATE TABLE f(a)"));
    const QString second = makeDatabase(pathInHome(QStringLiteral("second.sqlite3")),
                                        QStringLiteral("CREATE TABLE s(b); INSERT INTO s VALUES ('here')"));
    openFile(first);
    openFile(second);
    select(1);
    form().textView->setPlainText(
        QStringLiteral("WITH RECURSIVE c(x) AS (VALUES (1) UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c"));
    LogCapture quiet;
    QTest::mouseClick(form().execButton, Qt::LeftButton);

    // The switch must stop that statement before the second file's rows can load; the row "here"
    // shows they did.
    select(2);
    EXPECT_EQ(popUpItems(), QStringList{QStringLiteral("s")});
    ASSERT_EQ(resultModel()->rowCount(), 1);
    EXPECT_EQ(cell(0, 0), QStringLiteral("here"));
}

TEST_F(BrowserTest, AnEntryWhoseFileIsGoneOpensNothing)
{
    const QString kept = makeDatabase(pathInHome(QStringLiteral("kept.sqlite3")), QStringLiteral("CREATE TABLE k(a)"));
    const QString gone = makeDatabase(pathInHome(QStringLiteral("gone.sqlite3")), QStringLiteral("CREATE TABLE g(a)"));
    openFile(kept);
    openFile(gone);
    select(1);
    // The file is deleted while its entry stays listed, so selecting it again has nothing to open.
    ASSERT_TRUE(QFile::remove(gone));

    LogCapture log;
    select(2);
    // Two lines are expected: the bookmark no longer resolves, then the open fails. Afterwards the
    // pop-up, the grid and the connection are all empty.
    ASSERT_EQ(log.lines().size(), 2);
    EXPECT_TRUE(log.lines()[0].startsWith(QStringLiteral("[MiscTool]->(urlForBookmark):")));
    EXPECT_EQ(log.lines()[1], QStringLiteral("Database open failed."));
    EXPECT_TRUE(popUpItems().isEmpty());
    EXPECT_EQ(resultModel()->columnCount(), 0) << "the rows of the file selected before are gone";
    EXPECT_EQ(DB::getDatabase(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(gone));
}

TEST_F(BrowserTest, ClosingAsksFirstAndThenForgetsTheEntry)
{
    const QString a = makeDatabase(pathInHome(QStringLiteral("a.sqlite3")), QStringLiteral("CREATE TABLE t(x)"));
    openFile(a);
    prompter.asked.clear();

    form().naviTableView->clearSelection();
    // With nothing selected, Close only shows NoSelectAlert. With row 1 selected and a refused
    // confirmation, the entry and the connection stay.
    form().actionClose->trigger();  // nothing selected
    select(1);
    prompter.confirmations = {false};
    form().actionClose->trigger();
    EXPECT_EQ(prompter.asked, (QStringList{Localizer::text("NoSelectAlert"), Localizer::text("CloseConfirm")}));
    EXPECT_EQ(listedNames().size(), 2);
    EXPECT_NE(DB::getDatabase(), nullptr);

    prompter.confirmations = {true};
    form().actionClose->trigger();
    EXPECT_EQ(listedNames(), QStringList{QStringLiteral("sample.sqlite3")});
    EXPECT_EQ(storedNames(), QStringList{QStringLiteral("sample.sqlite3")});
    EXPECT_EQ(DB::getDatabase(), nullptr);
    EXPECT_TRUE(popUpItems().isEmpty());
    EXPECT_TRUE(form().textView->toPlainText().isEmpty());
    EXPECT_EQ(resultModel()->columnCount(), 0);
    EXPECT_TRUE(QFileInfo::exists(a)) << "the file itself stays";
}

TEST_F(BrowserTest, AClosedSampleComesBackFirstAtTheNextStart)
{
    const QString a = makeDatabase(pathInHome(QStringLiteral("a.sqlite3")), QStringLiteral("CREATE TABLE t(x)"));
    openFile(a);
    // Closing the sample leaves a.sqlite3 alone in the stored list, yet the next start lists the
    // sample first again.
    select(0);
    prompter.confirmations = {true};
    form().actionClose->trigger();
    EXPECT_EQ(storedNames(), QStringList{QStringLiteral("a.sqlite3")});

    start();
    EXPECT_EQ(listedNames(), (QStringList{QStringLiteral("sample.sqlite3"), QStringLiteral("a.sqlite3")}));
}

TEST_F(BrowserTest, TheSampleOpensWithItsFirstTableShown)
{
    select(0);
    ASSERT_FALSE(popUpItems().isEmpty());
    // The console text quotes the table name only where DB::quoteIdentifierIfNeeded does.
    EXPECT_EQ(form().textView->toPlainText(),
              QStringLiteral("SELECT * FROM ") + DB::quoteIdentifierIfNeeded(popUpItems().first()));
    EXPECT_GT(resultModel()->columnCount(), 0);
    EXPECT_GT(resultModel()->rowCount(), 0);
}

TEST_F(BrowserTest, TheKeyboardGoesFromTheGridToItsFiltersAndTheValuePanelAndBack)
{
    openFile(makeDatabase(pathInHome(QStringLiteral("k.sqlite3")), QStringLiteral("CREATE TABLE t(a, b); INSERT INTO t VALUES (1, 'x')")));
    select(1);
    interface->mainWindow()->show();
    QApplication::setActiveWindow(interface->mainWindow());
    ASSERT_TRUE(QTest::qWaitForWindowActive(interface->mainWindow()));
    QTableView* grid = form().resultTableView;
    grid->setFocus();
    grid->setCurrentIndex(resultModel()->index(0, 1));

    // Escape is the window's Stop as well: in a filter it gives the keyboard back to the table.
    QTest::keySequence(grid, QKeySequence::Find);
    // Find opens a line edit inside the grid's horizontal header and moves focus to it.
    const auto* filter = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->parentWidget(), grid->horizontalHeader());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), grid);

    // Tab goes round the window; the value panel's buttons are on the way.
    QList<QWidget*> reached;
    // At most 40 Tab presses, stopping once focus is back on the grid, so a focus chain that never
    // returns still ends.
    for (int step = 0; step < 40 && !reached.contains(grid); ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached.append(QApplication::focusWidget());
    }
    QStringList names;
    for (QWidget* widget : reached)
        names.append(widget ? widget->objectName() + QLatin1Char('/') + (widget->parentWidget() ? widget->parentWidget()->objectName() : QString()) : QStringLiteral("none"));
    EXPECT_TRUE(reached.contains(form().valueCopyButton)) << qPrintable(names.join(QLatin1Char(' ')));
    EXPECT_TRUE(reached.contains(form().valueSaveButton));
    EXPECT_TRUE(reached.contains(grid)) << "and back to the table: " << qPrintable(names.join(QLatin1Char(' ')));
}

TEST_F(BrowserTest, TheConsoleRunsWithTheButtonAndTheShortcut)
{
    const QString path = makeDatabase(pathInHome(QStringLiteral("c.sqlite3")),
                                      QStringLiteral("CREATE TABLE \"order\"(a, b); INSERT INTO \"order\" VALUES (1, 'x'), (2, 'y')"));
    openFile(path);
    select(1);
    // "order" is a keyword, so the generated console text quotes it.
    EXPECT_EQ(form().textView->toPlainText(), QStringLiteral("SELECT * FROM \"order\""));
    ASSERT_EQ(resultModel()->rowCount(), 2);

    runConsole(QStringLiteral("select * from \"order\" where a = 2"));
    EXPECT_EQ(resultModel()->rowCount(), 1);
    EXPECT_EQ(form().textView->toPlainText(), QStringLiteral("select * from \"order\" where a = 2"));

    interface->mainWindow()->show();
    QApplication::setActiveWindow(interface->mainWindow());
    form().textView->setFocus();
    form().textView->setPlainText(QStringLiteral("INSERT INTO \"order\" VALUES (3, 'z')"));
    // Ctrl+Return runs the console like the button; the grid then shows three rows.
    QTest::keyClick(form().textView, Qt::Key_Return, Qt::ControlModifier);
    waitForResults();
    EXPECT_EQ(form().textView->toPlainText(), QStringLiteral("INSERT INTO \"order\" VALUES (3, 'z')")) << "the text typed stays";
    EXPECT_EQ(resultModel()->rowCount(), 3);

    // Clear empties the console text.
    QTest::mouseClick(form().clearButton, Qt::LeftButton);
    EXPECT_TRUE(form().textView->toPlainText().isEmpty());
}

TEST_F(BrowserTest, LeavingAFileWithAnOpenTransactionAsksToCommitRollBackOrStay)
{
    const QString first = makeDatabase(pathInHome(QStringLiteral("first.sqlite3")), QStringLiteral("CREATE TABLE f(a)"));
    const QString second = makeDatabase(pathInHome(QStringLiteral("second.sqlite3")), QStringLiteral("CREATE TABLE s(b)"));
    openFile(first);
    openFile(second);
    // Counts rows through its own connection to first, so it sees only committed rows; -1 means
    // the count failed. The raw handles sit in DB::Connection and SqliteStatement objects that
    // live until the lambda returns.
    const auto rowsInFirst = [&] {
        sqlite3* reader = nullptr;
        sqlite3_open(QFile::encodeName(first).constData(), &reader);
        const DB::Connection connection(reader);
        sqlite3_stmt* raw = nullptr;
        sqlite3_prepare_v2(reader, "SELECT count(*) FROM f", -1, &raw, nullptr);
        const SqliteStatement count(raw);
        return sqlite3_step(raw) == SQLITE_ROW ? sqlite3_column_int(raw, 0) : -1;
    };
    using Choice = Prompter::OpenTransactionChoice;
    struct Case
    {
        Choice choice;
        int rowsAfterLeaving;
    };
    // Each round empties f, then opens a transaction with one row. The first answer, Stay, keeps
    // first selected with nothing committed. Selecting again applies the case's choice: RollBack
    // leaves 0 rows, Commit leaves 1.
    for (const Case& c : {Case{Choice::RollBack, 0}, Case{Choice::Commit, 1}}) {
        SCOPED_TRACE(int(c.choice));
        makeDatabase(first, QStringLiteral("DELETE FROM f"));
        select(1);
        runConsole(QStringLiteral("BEGIN; INSERT INTO f VALUES (1)"));
        EXPECT_TRUE(form().messageLabel->text().contains(Localizer::text("TransactionOpen")));

        prompter.asked.clear();
        prompter.transactionChoices = {Choice::Stay, c.choice};
        select(2);
        EXPECT_EQ(prompter.asked, QStringList{QStringLiteral("<open transaction>")});
        // The selection is polled because the return to row 1 after Stay can come later than
        // select() returns.
        EXPECT_TRUE(QTest::qWaitFor([&] { return form().naviTableView->selectionModel()->selectedRows().value(0).row() == 1; }))
            << "stayed";
        EXPECT_EQ(popUpItems(), QStringList{QStringLiteral("f")});
        EXPECT_EQ(rowsInFirst(), 0) << "nothing committed yet";

        select(2);
        EXPECT_EQ(popUpItems(), QStringList{QStringLiteral("s")});
        EXPECT_EQ(rowsInFirst(), c.rowsAfterLeaving);
    }

    // Closing the window asks too.
    select(1);
    runConsole(QStringLiteral("BEGIN; INSERT INTO f VALUES (2)"));
    // The first close gets Stay and is refused; the second gets Commit.
    prompter.transactionChoices = {Choice::Stay, Choice::Commit};
    interface->mainWindow()->show();
    EXPECT_FALSE(interface->mainWindow()->close());
    // The commit runs on the worker; the window closes once it has succeeded.
    EXPECT_FALSE(interface->mainWindow()->close());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !interface->mainWindow()->isVisible(); }));
    // The row committed in the last round plus this one make 2.
    EXPECT_EQ(rowsInFirst(), 2);
}

TEST_F(BrowserTest, ACommitThatFailsKeepsTheFileAndItsTransaction)
{
    // The deferred foreign key lets the bad child row in until commit, where it fails because p
    // has no id 99. foreign_keys is switched on before BEGIN.
    const QString path = makeDatabase(pathInHome(QStringLiteral("keys.sqlite3")),
                                      QStringLiteral("CREATE TABLE p(id INTEGER PRIMARY KEY);"
                                                     "CREATE TABLE c(p REFERENCES p(id) DEFERRABLE INITIALLY DEFERRED)"));
    openFile(path);
    select(1);
    runConsole(QStringLiteral("PRAGMA foreign_keys = ON"));
    runConsole(QStringLiteral("BEGIN; INSERT INTO p VALUES (1); INSERT INTO c VALUES (99)"));
    prompter.transactionChoices = {Prompter::OpenTransactionChoice::Commit};
    interface->mainWindow()->show();
    LogCapture quiet;

    // Close asks once and gets Commit, and the commit's failure comes back asynchronously, hence
    // the wait.
    EXPECT_FALSE(interface->mainWindow()->close());
    waitForResults();
    EXPECT_TRUE(interface->mainWindow()->isVisible()) << "the window stays while the commit failed";
    EXPECT_TRUE(form().messageLabel->text().contains(QStringLiteral("FOREIGN KEY constraint failed")))
        << qPrintable(form().messageLabel->text());
    runConsole(QStringLiteral("SELECT count(*) AS n FROM p"));
    EXPECT_EQ(cell(0, 0), QStringLiteral("1")) << "the transaction is still there";
}

TEST_F(BrowserTest, ClosingTheMainWindowWhileTheLoginWindowShowsKeepsTheFile)
{
    openFile(makeDatabase(pathInHome(QStringLiteral("first.sqlite3")), QStringLiteral("CREATE TABLE f(a)")));
    select(1);
    runConsole(QStringLiteral("BEGIN; INSERT INTO f VALUES (1)"));
    interface->mainWindow()->show();
    interface->loginWindow()->show();
    prompter.asked.clear();

    // With the login window showing, closing the main window leaves the connection and its
    // transaction as they were.
    EXPECT_TRUE(interface->mainWindow()->close());
    EXPECT_TRUE(prompter.asked.isEmpty()) << "the application does not end, so nothing is asked";
    interface->mainWindow()->show();  // as after logging in
    // The uncommitted row is still counted, so the same connection and transaction survived the
    // close.
    runConsole(QStringLiteral("SELECT count(*) AS n FROM f"));
    EXPECT_EQ(resultColumns(), QStringList{QStringLiteral("n")});
    EXPECT_EQ(cell(0, 0), QStringLiteral("1"));
}

TEST_F(BrowserTest, StayingAfterAKeyboardMoveAsksOnce)
{
    openFile(makeDatabase(pathInHome(QStringLiteral("first.sqlite3")), QStringLiteral("CREATE TABLE f(a)")));
    openFile(makeDatabase(pathInHome(QStringLiteral("second.sqlite3")), QStringLiteral("CREATE TABLE s(b)")));
    select(1);
    runConsole(QStringLiteral("BEGIN; INSERT INTO f VALUES (1)"));
    // Ten Stay answers mean any extra question would still be answered, so only the recorded list
    // can show it.
    prompter.transactionChoices = QList<Prompter::OpenTransactionChoice>(10, Prompter::OpenTransactionChoice::Stay);
    prompter.asked.clear();
    interface->mainWindow()->show();
    QApplication::setActiveWindow(interface->mainWindow());
    form().naviTableView->setFocus();

    // Down moves the selection to row 2, and Stay moves it back to row 1. processEvents then
    // flushes any further selection change, so a second question would be recorded.
    QTest::keyClick(form().naviTableView, Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form().naviTableView->selectionModel()->selectedRows().value(0).row() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(prompter.asked, QStringList{QStringLiteral("<open transaction>")});
    EXPECT_EQ(popUpItems(), QStringList{QStringLiteral("f")});
}
