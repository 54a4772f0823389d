/*
 * Drives the main window and its SQL worker against real SQLite files in the test home, to check
 * what the user sees when another connection holds, reads or replaces the open file, when a commit
 * must wait, when a path or its journal is not a regular file, and when the program quits. The
 * window tests build a MainInterface in SetUp with a scripted prompter and a short busy timeout.
 * They act through the form's widgets and the result delegate, and wait until the delegate is idle
 * before reading the message label, the tables pop-up or the result cells. The worker tests drive
 * SqlWorkerHost directly and watch its WorkerEvents with signal spies. Raw sqlite3 connections
 * play the other program, taking locks with BEGIN EXCLUSIVE or with a read left open inside BEGIN.
 */
#include "ResultRows.h"
#include "ScriptedPrompter.h"
#include "TestHome.h"

#include "app/AppDelegate.h"
#include "app/MainInterface.h"
#include "browser/HoverTableAppDelegate.h"
#include "browser/ResultDelegate.h"
#include "browser/ResultTableModel.h"
#include "browser/TableEditor.h"
#include "db/DB.h"
#include "db/DatabaseFile.h"
#include "db/ForeignKeyCheck.h"
#include "db/RowChange.h"
#include "db/RowWriter.h"
#include "db/SqlWorker.h"
#include "db/SqlWorkerHost.h"
#include "db/WorkerEvents.h"
#include "db/WorkerFile.h"
#include "db/SqliteStatement.h"
#include "ui_MainWindow.h"
#include "util/Localizer.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace {

// Short enough that the tests do not wait long for a file another connection holds, long
// enough for SQLite to notice the lock.
constexpr int kTestBusyTimeoutMs = 300;

// The handle is handed to DB::Connection, which owns it from here on. The return code of
// sqlite3_open is not looked at, so a connection that does not work shows up only when the
// callers' assertions on exec fail.
DB::Connection connectTo(const QString& path)
{
    sqlite3* opened = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &opened);
    sqlite3_busy_timeout(opened, 5000);  // the window may read the file for an instant
    return DB::Connection(opened);
}

// Runs every statement in sql, split at semicolons, with no row callback and no error text. It
// returns only SQLite's result code, so callers compare it with SQLITE_OK or SQLITE_BUSY.
int exec(sqlite3* connection, const char* sql)
{
    return sqlite3_exec(connection, sql, nullptr, nullptr, nullptr);
}

// The text before the first "(" of a message with a %1 in parentheses.
QString prefixOf(const char* key)
{
    // If the text has no "(", section returns the whole text, so such a message is matched in
    // full.
    return Localizer::text(key).section(QLatin1Char('('), 0, 0);
}

}  // namespace

// The open file as other programs see it: held, read, replaced; commits and quitting that
// never leave the window waiting.
class OpenFileTest : public TestHome
{
protected:
    // The interface is built only after the base set-up, and its busy timeout is then cut to
    // kTestBusyTimeoutMs, so a locked file is reported within that time instead of holding the
    // test up.
    void SetUp() override
    {
        TestHome::SetUp();
        interface = std::make_unique<MainInterface>(prompter);
        results().setBusyTimeout(kTestBusyTimeoutMs);
    }

    // The window and its worker are destroyed before the base tear-down runs, which is the reverse
    // of the order in SetUp.
    void TearDown() override
    {
        interface.reset();
        TestHome::TearDown();
    }

    const Ui::MainWindow& form() const { return interface->mainForm(); }
    ResultDelegate& results() const { return *interface->resultDelegate(); }
    QString message() const { return form().messageLabel->text(); }
    // Requests to the worker are answered asynchronously, so the tests check widgets only after
    // this returns true.
    bool idle() { return waitUntilIdle(results()); }

    QStringList popUpItems() const { return itemsOf(*form().tablesPopUpButton); }

    // Reads the text the result view's current model gives for the cell, which is what the user
    // sees after paging, not a stored value.
    QString cell(int row, int column) const
    {
        QAbstractItemModel* model = form().resultTableView->model();
        return model->index(row, column).data().toString();
    }

    // Sets the console text and triggers the same action as running it from the window. The ASSERT
    // only returns from this helper, so the test itself carries on after a failure here.
    void runConsole(const QString& text)
    {
        form().textView->setPlainText(text);
        results().execAction();
        ASSERT_TRUE(idle());
    }

    void open(const QString& path)
    {
        interface->openFiles({path});
        ASSERT_TRUE(idle());
    }

    // Declared before interface, so it is destroyed after the window that was given it. The tests
    // fill its transactionChoices with answers and read informedDetails to see what it was told.
    ScriptedPrompter prompter;
    std::unique_ptr<MainInterface> interface;
};

// The file is held by an exclusive transaction on another connection. Each of four actions must
// end with the locked message and must leave the table names, the row count and the cells already
// shown as they were. After COMMIT, a reload must show table u, which is still picked.
TEST_F(OpenFileTest, AFileHeldByAnotherProgramIsSaidToBeLockedAndWhatIsShownStays)
{
    const QString path = makeDatabase(pathInHome(QStringLiteral("held.db")),
                                      QStringLiteral("CREATE TABLE t(x); INSERT INTO t VALUES (1), (2);"
                                                     "CREATE TABLE u(y); INSERT INTO u VALUES ('u')"));
    open(path);
    ASSERT_EQ(popUpItems(), (QStringList{"t", "u"}));
    ASSERT_EQ(results().model()->totalRows(), 2);
    const QString console = form().textView->toPlainText();

    // The other connection gets a 5000 ms busy timeout, so its BEGIN EXCLUSIVE waits out any short
    // read the window is doing instead of failing at once.
    DB::Connection other = connectTo(path);
    // Not IMMEDIATE, under which reads still work: nobody may even read now.
    ASSERT_EQ(exec(other.get(), "BEGIN EXCLUSIVE"), SQLITE_OK);
    LogCapture quiet;
    const QString locked = prefixOf("FileLocked");

    struct Case
    {
        const char* what;
        std::function<void()> act;
    };
    // Each case pairs a label for the failure trace with an action that needs the locked file: a
    // reload, a console write, a console read, and a cell edit through the editor.
    const Case cases[] = {
        {"F5", [&] { interface->mainWindow()->findChild<QAction*>(QStringLiteral("actionReload"))->trigger(); }},
        {"a console run", [&] { runConsole(QStringLiteral("INSERT INTO t VALUES (3)")); }},
        {"a console query", [&] { runConsole(QStringLiteral("SELECT * FROM u")); }},
        {"a change of a cell", [&] { results().editor()->setValue(QStringLiteral("t"), {1}, QStringLiteral("x"), 5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The label is cleared first, so the wait below sees only the message of this action. It
        // also waits until the delegate is no longer running, so the checks never see a state that
        // an unfinished step could still change.
        form().messageLabel->clear();
        c.act();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !message().isEmpty() && !results().isRunning(); }));
        EXPECT_TRUE(message().contains(locked)) << qPrintable(message());
        EXPECT_EQ(popUpItems(), (QStringList{"t", "u"})) << "never emptied as if there were no tables";
        EXPECT_EQ(results().model()->totalRows(), 2) << "the rows read before stay";
        EXPECT_EQ(cell(1, 0), QStringLiteral("2"));
    }
    EXPECT_EQ(popUpItems(), (QStringList{"t", "u"}));

    // Another table picked: its columns cannot be read, and that is what is said (not a
    // syntax error of a query without columns).
    form().messageLabel->clear();
    // Index 1 of the pop-up is table u, whose columns must be read before anything else, and the
    // held file refuses that read.
    form().tablesPopUpButton->setCurrentIndex(1);
    results().changeTableAction();
    ASSERT_TRUE(idle());
    EXPECT_TRUE(message().startsWith(locked)) << qPrintable(message());

    // Once COMMIT releases the lock, F5 reads the file again with u still picked. The test polls
    // until the single row 'u' shows, because the reload's answers arrive asynchronously.
    ASSERT_EQ(exec(other.get(), "COMMIT"), SQLITE_OK);
    interface->mainWindow()->findChild<QAction*>(QStringLiteral("actionReload"))->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return results().model()->totalRows() == 1 && cell(0, 0) == QStringLiteral("u"); }));
    EXPECT_EQ(console.isEmpty(), false);
}

// Talks to the worker's host without a window. The failure signals carry SQLite's extended result
// code, so the tests mask it with 0xff to get the primary code: SQLITE_BUSY_SNAPSHOT is 517, and
// 517 & 0xff is 5, which is SQLITE_BUSY.
TEST_F(OpenFileTest, AReadOfAHeldFileFailsAsLockedNotAsAnEmptyTable)
{
    // A table read is several statements (columns, kind, key, first page): the first that
    // cannot read ends it, with SQLite's reason, instead of the others going on without columns.
    const QString path = makeDatabase(pathInHome(QStringLiteral("one.db")), QStringLiteral("CREATE TABLE t(x)"));
    SqlWorkerHost host;
    host.setBusyTimeout(kTestBusyTimeoutMs);
    // The spy is made before openFile, so a fileOpened signal sent at once cannot be missed. Its
    // argument 1 is the open's result code.
    QSignalSpy opened(host.events(), &WorkerEvents::fileOpened);
    host.openFile(path);
    ASSERT_TRUE(opened.wait());
    ASSERT_EQ(opened.first().at(1).toInt(), SQLITE_OK);

    DB::Connection other = connectTo(path);
    ASSERT_EQ(exec(other.get(), "BEGIN EXCLUSIVE"), SQLITE_OK);
    // Both spies exist before browse is asked for. ready must stay empty, because a failed read
    // must never also be reported as a source with rows.
    QSignalSpy failed(host.events(), &WorkerEvents::sourceFailed);
    QSignalSpy ready(host.events(), &WorkerEvents::sourceReady);
    host.browse(QStringLiteral("t"));
    ASSERT_TRUE(failed.wait());
    EXPECT_EQ(failed.first().at(2).toInt() & 0xff, SQLITE_BUSY);
    EXPECT_EQ(failed.first().at(3).toString(), QStringLiteral("database is locked"));
    EXPECT_TRUE(ready.isEmpty());

    // The names: failed with the same reason, so that the window can say it.
    QSignalSpy namesFailed(host.events(), &WorkerEvents::namesFailed);
    // The name list is read while the exclusive lock is still held, so it meets the same lock as
    // the table read.
    host.listNames();
    ASSERT_TRUE(namesFailed.wait());
    EXPECT_EQ(namesFailed.first().at(1).toInt() & 0xff, SQLITE_BUSY);
    // Rolling back frees the file before the host and the connection are destroyed at the end of
    // the test.
    exec(other.get(), "ROLLBACK");
}

// The two files become rows 1 and 2 of the file list, in the order they were opened. Selecting the
// other row while the first has an open transaction asks the prompter what to do with it, and the
// scripted answer is Commit.
TEST_F(OpenFileTest, ACommitRunsWhileTheWindowAnswersAndAFailedOneKeepsFileAndTransaction)
{
    const QString first = makeDatabase(pathInHome(QStringLiteral("first.db")), QStringLiteral("CREATE TABLE f(a)"));
    const QString second = makeDatabase(pathInHome(QStringLiteral("second.db")), QStringLiteral("CREATE TABLE s(b)"));
    open(first);
    open(second);
    QTableView* list = form().naviTableView;
    list->selectRow(1);
    ASSERT_TRUE(idle());
    runConsole(QStringLiteral("BEGIN; INSERT INTO f VALUES (1)"));
    ASSERT_TRUE(results().hasOpenTransaction());

    // Another program reads the file: the commit must wait until it is done.
    DB::Connection reader = connectTo(first);
    // The SELECT inside BEGIN keeps a read lock on the file, so the window's commit cannot take
    // the file until the reader ends.
    ASSERT_EQ(exec(reader.get(), "BEGIN; SELECT count(*) FROM f"), SQLITE_OK);
    // A long timeout keeps the commit waiting rather than failing while the test checks that the
    // window still answers.
    results().setBusyTimeout(60000);
    prompter.transactionChoices = {Prompter::OpenTransactionChoice::Commit};
    // Selecting the second file starts the switch, which has to commit first because of the
    // scripted answer.
    list->selectRow(2);
    ASSERT_TRUE(results().isCommitting());
    EXPECT_EQ(message(), Localizer::text("StatusCommitting"));

    bool handled = false;
    // A queued call runs only when the window thread's event loop turns. handled turning true
    // while isCommitting is still true shows that the commit does not block that thread.
    QMetaObject::invokeMethod(interface->mainWindow(), [&] { handled = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(QTest::qWaitFor([&] { return handled; }));
    EXPECT_TRUE(results().isCommitting()) << "the event was handled before the commit ended";
    EXPECT_EQ(popUpItems(), QStringList{"f"}) << "the file stays until the commit is done";

    // Releasing the reader lets the waiting commit finish, and only then does the switch go on to
    // the second file, table s.
    ASSERT_EQ(exec(reader.get(), "COMMIT"), SQLITE_OK);
    ASSERT_TRUE(QTest::qWaitFor([&] { return popUpItems() == QStringList{"s"}; }));
    ASSERT_TRUE(idle());
    EXPECT_FALSE(results().hasOpenTransaction());
    {
        // A separate connection counts the committed rows: 1 means the insert made in the console
        // reached the file.
        DB::Connection check = connectTo(first);
        sqlite3_stmt* raw = nullptr;
        sqlite3_prepare_v2(check.get(), "SELECT count(*) FROM f", -1, &raw, nullptr);
        // count is declared after check, so it is destroyed first, while the connection its
        // statement belongs to is still open.
        const SqliteStatement count(raw);
        ASSERT_EQ(sqlite3_step(raw), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(raw, 0), 1);
    }

    // Held past the wait: the commit fails, and the file and its transaction stay.
    list->selectRow(1);
    // Goes back to the first file and opens a second transaction there, this time with the short
    // busy timeout.
    ASSERT_TRUE(idle());
    runConsole(QStringLiteral("BEGIN; INSERT INTO f VALUES (2)"));
    results().setBusyTimeout(kTestBusyTimeoutMs);
    // The reader holds its read lock longer than kTestBusyTimeoutMs, so this commit gives up.
    ASSERT_EQ(exec(reader.get(), "BEGIN; SELECT count(*) FROM f"), SQLITE_OK);
    prompter.transactionChoices = {Prompter::OpenTransactionChoice::Commit};
    LogCapture quiet;
    list->selectRow(2);
    ASSERT_TRUE(idle());
    // The text of CommitFailed is compared only up to its first % placeholder, so the message
    // matches whatever was put in its place.
    EXPECT_TRUE(message().startsWith(Localizer::text("CommitFailed").section(QLatin1Char('%'), 0, 0))) << qPrintable(message());
    EXPECT_TRUE(message().contains(prefixOf("FileLocked"))) << qPrintable(message());
    EXPECT_TRUE(results().hasOpenTransaction());
    // When the commit fails, the list's selection returns to row 1, the file that still has the
    // open transaction.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->selectionModel()->selectedRows().value(0).row() == 1; }))
        << "the selection goes back to the file";
    EXPECT_EQ(popUpItems(), QStringList{"f"});
    exec(reader.get(), "COMMIT");
    // Row 1 was committed earlier and row 2 is still in the open transaction. The console uses the
    // same connection as that transaction, so it counts 2.
    runConsole(QStringLiteral("SELECT count(*) AS n FROM f"));
    EXPECT_EQ(cell(0, 0), QStringLiteral("2")) << "the transaction is still there";
}

// A named pipe in place of the -journal file and a folder in place of the -wal file must each be
// refused when the file is opened, and the message must name the side file and what it is. The
// pop-up stays empty because no file was opened.
TEST_F(OpenFileTest, AJournalThatIsNoFileIsRefusedBeforeSqliteTouchesIt)
{
    struct Case
    {
        const char* suffix;
        bool pipe;  // else a folder
        const char* named;
    };
    for (const Case& c : {Case{"-journal", true, "a named pipe (FIFO)"}, Case{"-wal", false, "a folder"}}) {
        SCOPED_TRACE(c.suffix);
        const QString path = makeDatabase(pathInHome(QStringLiteral("piped%1.db").arg(QLatin1StringView(c.suffix))),
                                          QStringLiteral("CREATE TABLE t(x)"));
        const QString side = path + QLatin1StringView(c.suffix);
        // mkfifo makes the pipe with owner read and write only; in the other case a directory
        // takes the side file's name.
        ASSERT_TRUE(c.pipe ? mkfifo(QFile::encodeName(side).constData(), 0600) == 0 : QDir().mkdir(side));
        interface->openFiles({path});
        ASSERT_TRUE(idle());  // never caught waiting on the pipe
        EXPECT_TRUE(message().startsWith(Localizer::text("FileNotOpened").section(QLatin1Char('%'), 0, 0)))
            << qPrintable(message());
        EXPECT_TRUE(message().contains(QFileInfo(side).fileName() + QStringLiteral(" is ") + QLatin1StringView(c.named)))
            << qPrintable(message()) << qPrintable(QFileInfo(side).fileName() + QStringLiteral(" is ") + QLatin1StringView(c.named));
        EXPECT_TRUE(popUpItems().isEmpty());
        // Each kind is removed with its own call, because QFile::remove does not remove a
        // directory.
        ASSERT_TRUE(c.pipe ? QFile::remove(side) : QDir().rmdir(side));
    }
}

// DatabaseFile::entryAt must tell a pipe, a symbolic link that points to itself, a folder and a
// missing path apart. Opening each must inform the prompter with the text for that kind, holding
// the path in native separators.
TEST_F(OpenFileTest, APathThatIsNoFileIsNamedAsWhatItIs)
{
    const QString pipe = pathInHome(QStringLiteral("pipe.db"));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString loop = pathInHome(QStringLiteral("loop.db"));
    // Makes a symbolic link named loop whose target is loop itself, so resolving it never ends.
    ASSERT_TRUE(QFile::link(loop, loop));
    const QString folder = pathInHome(QStringLiteral("folder.db"));
    ASSERT_TRUE(QDir().mkdir(folder));
    struct Case
    {
        QString path;
        const char* key;
        DatabaseFile::Entry entry;
    };
    for (const Case& c : {Case{pipe, "PathIsPipe", DatabaseFile::Entry::Pipe},
                          Case{loop, "PathIsSymlinkLoop", DatabaseFile::Entry::SymlinkLoop},
                          Case{folder, "PathIsFolder", DatabaseFile::Entry::Folder},
                          Case{pathInHome(QStringLiteral("none.db")), "NoSuchFile", DatabaseFile::Entry::Nothing}}) {
        SCOPED_TRACE(qPrintable(c.path));
        EXPECT_EQ(DatabaseFile::entryAt(c.path), c.entry);
        // Cleared for each case, so the comparison sees only what this open reported.
        prompter.informedDetails.clear();
        interface->openFiles({c.path});
        EXPECT_EQ(prompter.informedDetails, QStringList{Localizer::text(c.key).arg(QDir::toNativeSeparators(c.path))});
    }
    // check() sorts the pipe and the loop as NotAFile, not Missing, so the file list does not
    // treat them as files that have gone.
    EXPECT_EQ(DatabaseFile::check(loop), DatabaseFile::State::NotAFile) << "there, but not a missing file";
    EXPECT_EQ(DatabaseFile::check(pipe), DatabaseFile::State::NotAFile) << "told without waiting for a writer";
}

// rename puts other.db under shown.db's name while the window's connection stays on the file it
// first opened. checkFileAction must notice that a different file now stands at the path, writes
// must say that the open file has moved, and F5 must open the new file.
TEST_F(OpenFileTest, AFileReplacedWhileShownIsNoticedAndF5OpensTheNewOne)
{
    const QString path = makeDatabase(pathInHome(QStringLiteral("shown.db")), QStringLiteral("CREATE TABLE t(x); INSERT INTO t VALUES (1)"));
    const QString other = makeDatabase(pathInHome(QStringLiteral("other.db")),
                                       QStringLiteral("CREATE TABLE u(y); INSERT INTO u VALUES ('a'), ('b')"));
    open(path);
    ASSERT_EQ(popUpItems(), QStringList{"t"});
    // Before the rename the file at the path is the one that is open, so no message is set.
    results().checkFileAction();
    EXPECT_EQ(message(), QString()) << "the file opened is still there";

    ASSERT_EQ(std::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);  // mv other.db shown.db
    results().checkFileAction();  // as on the timer or when the window is activated
    EXPECT_EQ(message(), Localizer::text("FileReplaced").arg(path));

    // A change goes to the file opened, which is gone from its place: said so, not "read-only".
    LogCapture quiet;
    // The console write and the cell edit go to the file the connection still has open. Both must
    // report FileMovedUnderConnection.
    runConsole(QStringLiteral("INSERT INTO t VALUES (2)"));
    EXPECT_TRUE(message().contains(Localizer::text("FileMovedUnderConnection"))) << qPrintable(message());
    form().messageLabel->clear();
    results().editor()->setValue(QStringLiteral("t"), {1}, QStringLiteral("x"), 5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !message().isEmpty(); }));
    EXPECT_TRUE(message().contains(Localizer::text("FileMovedUnderConnection"))) << qPrintable(message());

    // The reload opens what is now at the path: table u with two rows. After that checkFileAction
    // finds nothing to report.
    interface->mainWindow()->findChild<QAction*>(QStringLiteral("actionReload"))->trigger();
    ASSERT_TRUE(idle());
    EXPECT_EQ(popUpItems(), QStringList{"u"});
    EXPECT_EQ(results().model()->totalRows(), 2);
    results().checkFileAction();
    EXPECT_EQ(message(), QString()) << "the file now open is the one at the path";
}

// Foreign keys are on by default, so deleting the parent row that c refers to is refused with a
// message naming the child column and the parent column. With the setting off, a new interface
// opens the file with foreign_keys at 0.
TEST_F(OpenFileTest, ForeignKeysAreEnforcedUnlessTheSettingSaysOtherwise)
{
    const QString path = makeDatabase(pathInHome(QStringLiteral("keys.db")),
                                      QStringLiteral("CREATE TABLE p(id INTEGER PRIMARY KEY); INSERT INTO p VALUES (1);"
                                                     "CREATE TABLE c(pid REFERENCES p(id)); INSERT INTO c VALUES (1)"));
    open(path);
    runConsole(QStringLiteral("PRAGMA foreign_keys"));
    EXPECT_EQ(cell(0, 0), QStringLiteral("1"));
    LogCapture quiet;
    form().messageLabel->clear();
    results().editor()->deleteRows(QStringLiteral("p"), {{1}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !message().isEmpty(); }));
    EXPECT_TRUE(message().endsWith(QStringLiteral("FOREIGN KEY constraint failed: c.pid → p.id"))) << qPrintable(message());
    runConsole(QStringLiteral("SELECT count(*) FROM p"));
    EXPECT_EQ(cell(0, 0), QStringLiteral("1")) << "nothing deleted";

    QSettings().setValue(QLatin1StringView(WorkerFile::kForeignKeysSetting), false);
    // The new interface is built before the assignment destroys the old one.
    interface = std::make_unique<MainInterface>(prompter);  // as at the next start
    open(path);
    runConsole(QStringLiteral("PRAGMA foreign_keys"));
    EXPECT_EQ(cell(0, 0), QStringLiteral("0"));
}

// Calls RowWriter::apply on a raw connection with foreign_keys ON, once on its own and once inside
// a transaction that is already open. Deleting artist 1, who has two albums, must fail with
// SQLITE_CONSTRAINT and must leave the rows, defer_foreign_keys and the autocommit state as they
// were.
TEST_F(OpenFileTest, TheKeyThatRefusedAChangeIsNamedAndTheChangeTakenBack)
{
    SKIP_WITHOUT_SHARED_TEST_DATA();
    const QString path = copyTestData(QStringLiteral("Chinook_Sqlite.sqlite"), homePath());
    DB::Connection connection = connectTo(path);
    ASSERT_EQ(exec(connection.get(), "PRAGMA foreign_keys = ON"), SQLITE_OK);
    // The count is -1 if the statement gives no row, so a query that fails can never pass for a
    // real count.
    const auto count = [&](const char* sql) {
        sqlite3_stmt* raw = nullptr;
        sqlite3_prepare_v2(connection.get(), sql, -1, &raw, nullptr);
        const SqliteStatement statement(raw);
        return sqlite3_step(raw) == SQLITE_ROW ? sqlite3_column_int(raw, 0) : -1;
    };
    const int albums = count("SELECT count(*) FROM Album WHERE ArtistId = 1");
    ASSERT_EQ(albums, 2);

    for (const bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "inside an open transaction" : "on its own");
        if (inTransaction) {
            ASSERT_EQ(exec(connection.get(), "BEGIN"), SQLITE_OK);
        }
        RowChange change;
        change.kind = RowChange::Kind::DeleteRows;
        change.table = QStringLiteral("Artist");
        change.keys = {{1}};
        // change.keys holds one key, {1}, the ArtistId of the row to delete.
        const ChangeOutcome outcome = RowWriter::apply(connection.get(), change);
        EXPECT_EQ(outcome.code & 0xff, SQLITE_CONSTRAINT);
        EXPECT_EQ(outcome.message, QStringLiteral("FOREIGN KEY constraint failed: Album.ArtistId → Artist.ArtistId"));
        EXPECT_EQ(count("SELECT count(*) FROM Artist WHERE ArtistId = 1"), 1);
        EXPECT_EQ(count("SELECT count(*) FROM Album WHERE ArtistId = 1"), albums);
        // defer_foreign_keys reads 0, so it is off after the failed delete.
        EXPECT_EQ(count("PRAGMA defer_foreign_keys"), 0) << "the setting is as it was";
        EXPECT_EQ(sqlite3_get_autocommit(connection.get()) == 0, inTransaction) << "a transaction open stays open";
    }
    // Ends the transaction opened by the second pass of the loop.
    exec(connection.get(), "ROLLBACK");
}

// Once finish has returned, stop, listNames and closeFile must do nothing, and a second finish
// still returns true.
TEST_F(OpenFileTest, AfterLeavingTheWorkerServesNothingAndAsksAreHarmless)
{
    // The window's controllers may still call on the worker while they are taken down.
    const QString path = makeDatabase(pathInHome(QStringLiteral("left.db")), QStringLiteral("CREATE TABLE t(x)"));
    SqlWorkerHost host;
    QSignalSpy opened(host.events(), &WorkerEvents::fileOpened);
    host.openFile(path);
    ASSERT_TRUE(opened.wait());
    // finish returns true when the worker has ended.
    ASSERT_TRUE(host.finish());
    QSignalSpy listed(host.events(), &WorkerEvents::namesListed);
    host.stop();
    host.listNames();
    host.closeFile();
    EXPECT_TRUE(host.finish());
    // Queued signals are delivered here, so listed being empty means that the worker never sent
    // namesListed.
    QCoreApplication::processEvents();
    EXPECT_TRUE(listed.isEmpty());
    // The file was let go: another program may take it whole.
    DB::Connection other = connectTo(path);
    // Getting an exclusive lock at once shows that the worker's connection no longer holds the
    // file.
    EXPECT_EQ(exec(other.get(), "BEGIN EXCLUSIVE; COMMIT"), SQLITE_OK);
}

// Leaves a transaction open on purpose, then quits in the program's own order. The captured log
// must have no line about a thread, such as a warning that a thread was destroyed while it was
// still running.
TEST_F(OpenFileTest, QuittingWaitsForTheWorkerAndThenTakesTheWindowDown)
{
    // As the program ends: the event loop is over, the worker is finished, then all goes.
    open(makeDatabase(pathInHome(QStringLiteral("end.db")), QStringLiteral("CREATE TABLE t(x); INSERT INTO t VALUES (1)")));
    runConsole(QStringLiteral("BEGIN; INSERT INTO t VALUES (2)"));
    LogCapture log;
    // applicationWillTerminate is called directly here, as it would be when the application is
    // about to quit.
    interface->appDelegate()->applicationWillTerminate();  // as on aboutToQuit
    EXPECT_TRUE(interface->appDelegate()->finishWork());
    interface.reset();
    EXPECT_TRUE(log.lines().filter(QStringLiteral("thread")).isEmpty()) << qPrintable(log.lines().join('\n'));
}

#if defined(__x86_64__)
namespace {

// True when a thread of this process waits in open() (openat, 257 on x86-64): the worker
// opening a pipe that nobody writes to.
bool aThreadWaitsInOpen()
{
    // Works only on Linux. Each entry in /proc/self/task is one thread of this process. Its
    // syscall file begins with the number of the system call the thread is blocked in, and holds
    // other text when the thread is running.
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile syscall(tasks.filePath(task + QStringLiteral("/syscall")));
        // A file that cannot be opened is skipped, so a thread that ends during the scan does not
        // stop it.
        if (syscall.open(QIODevice::ReadOnly) && syscall.readAll().startsWith("257 "))
            return true;
    }
    return false;
}

}  // namespace

// The worker is made to block in open() on a pipe, which a stop cannot reach. finish must give up,
// log that the worker did not end, and let the host be destroyed anyway. Afterwards the test lets
// the blocked thread go.
TEST_F(OpenFileTest, LeavingDoesNotWaitForAWorkerCaughtWhereNoStopReaches)
{
    const QString path = makeDatabase(pathInHome(QStringLiteral("caught.db")), QStringLiteral("CREATE TABLE t(x)"));
    const QString journal = path + QStringLiteral("-journal");
    // The host is on the heap so the test can destroy it in the middle and carry on afterwards.
    auto host = std::make_unique<SqlWorkerHost>();
    QSignalSpy opened(host->events(), &WorkerEvents::fileOpened);
    host->openFile(path);
    ASSERT_TRUE(opened.wait());
    ASSERT_EQ(opened.first().at(1).toInt(), SQLITE_OK);

    // A pipe appears where SQLite looks for a journal left behind: it opens it to read, and
    // waits there for a writer, deaf to interrupts.
    ASSERT_EQ(mkfifo(QFile::encodeName(journal).constData(), 0600), 0);
    // Reading the table makes SQLite look for a journal, which is now the pipe.
    host->browse(QStringLiteral("t"));
    ASSERT_TRUE(QTest::qWaitFor(aThreadWaitsInOpen)) << "the worker is caught in the pipe";

    LogCapture quiet;
    // finish(200) returns false instead of waiting for the blocked worker.
    EXPECT_FALSE(host->finish(200)) << "given up on, not waited for";
    EXPECT_TRUE(quiet.lines().value(0).contains(QStringLiteral("did not end"))) << qPrintable(quiet.lines().join('\n'));
    host.reset();  // and leaving goes on

    // Lets the worker left behind go on and end.
    const int writer = ::open(QFile::encodeName(journal).constData(), O_WRONLY | O_NONBLOCK);
    // A non-blocking open for writing succeeds only when a reader is waiting on the pipe, and it
    // fails otherwise. When it succeeds, it lets the blocked open() in the worker return. The
    // descriptor is then closed right away.
    if (writer >= 0)
        ::close(writer);
    // With the pipe gone, the worker's journal lookup finds no journal once it goes on.
    QFile::remove(journal);
    EXPECT_TRUE(QTest::qWaitFor([] { return !aThreadWaitsInOpen(); }));
}
#endif
