/*
 * Checks the paged result table: the result delegate and its ResultTableModel, fed page by page by
 * a SqlWorkerHost, must show for a table or view the same rows, in the same order and as the same
 * text, that DB::getRecords gives for it. PagedRowsTest points the fixture's delegate at one file
 * and shows a table the way picking it in the pop-up does. SqlWorkerTest drives the host alone and
 * watches each WorkerEvents signal with a spy. The cases cover rowid gaps and column names that
 * hide the rowid, WITHOUT ROWID keys, views, virtual tables, long and mixed values, a damaged
 * page, Stop, commits by other connections, uncommitted console changes, and pages larger than the
 * cache's bound.
 */
#include "ResultFixture.h"
#include "ResultRows.h"
#include "TestHome.h"

#include "browser/ResultDelegate.h"
#include "browser/ResultTableModel.h"
#include "db/DB.h"
#include "db/RowSource.h"
#include "db/SqlWorkerHost.h"
#include "db/WorkerEvents.h"
#include "db/SqliteStatement.h"
#include "views/LongTableView.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>

#include <sqlite3.h>

#include <atomic>

namespace {

using Rows = QList<QStringList>;

// No busy timeout is set, so this connection gets SQLITE_BUSY at once when the file is locked. The
// tests that probe for locks rely on that.
DB::Connection openConnection(const QString& path)
{
    sqlite3* connection = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &connection);
    return DB::Connection(connection);
}

// Returns only the result code of running every statement in sql.
int execOn(sqlite3* connection, const QString& sql)
{
    return sqlite3_exec(connection, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
}

// The rows of a table or view as DB::getRecords gives them, as a cell shows each value.
// A row map cannot tell NULL or a BLOB from other values, so their types (and a BLOB's
// size) are asked of SQLite beside it, in the same order.
Rows expectedRows(const QString& path, const QString& table)
{
    // DB::getColumns and DB::getRecords work on the connection that DB::openDB opens and
    // DB::getDatabase returns. It is closed at the end, so the next call can open another path.
    DB::openDB(path);
    const QStringList columns = DB::getColumns(table);
    QStringList typeOfEach;
    for (const QString& column : columns)
        typeOfEach.append(QStringLiteral("typeof(%1), length(%1)").arg(DB::quoteIdentifier(column)));
    const SqliteStatement types = prepareStatement(
        DB::getDatabase(), QStringLiteral("SELECT ") + typeOfEach.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                               DB::quoteIdentifier(table));
    Rows rows;
    for (const RowMap& record : DB::getRecords(table)) {
        // Steps once per record, so row n of the typeof statement is read together with record n.
        sqlite3_step(types.get());
        QStringList cells;
        for (int column = 0; column < columns.size(); ++column) {
            const QByteArray type(reinterpret_cast<const char*>(sqlite3_column_text(types.get(), 2 * column)));
            const QString value = record.value(columns[column]);
            // A NULL and a BLOB go through cellText with their SQLite type, and a BLOB is given
            // its byte length from length(). Every other value goes through shownText, as a cell
            // would show it.
            if (type == "null")
                cells.append(ResultTableModel::cellText(QString(), SQLITE_NULL));
            else if (type == "blob")
                cells.append(ResultTableModel::cellText(QString::number(sqlite3_column_int64(types.get(), 2 * column + 1)), SQLITE_BLOB));
            else
                cells.append(ResultTableModel::shownText(value));
        }
        rows.append(cells);
    }
    DB::closeDB();
    return rows;
}

// Lists the file's tables and views in the order they were created (the rowid of sqlite_schema),
// leaving out SQLite's own sqlite_ objects.
QStringList tablesAndViews(const QString& path)
{
    const DB::Connection connection = openConnection(path);
    QStringList names;
    // The escape makes the underscore literal. Without it, _ matches any single character, and a
    // name such as sqliteXdata would be left out as well.
    const SqliteStatement statement = prepareStatement(
        connection.get(), QStringLiteral("SELECT name FROM sqlite_schema WHERE type IN ('table', 'view') "
                                         "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"));
    // If the statement could not be prepared, the loop never runs and the list stays empty, which
    // the caller's assertion reports.
    while (statement && sqlite3_step(statement.get()) == SQLITE_ROW)
        names.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0))));
    return names;
}

}  // namespace

// The result table of a delegate whose worker is connected to one file.
class PagedRowsTest : public TestHome, protected ResultFixture
{
protected:
    // Only starts opening the file. show waits for the answers.
    void use(const QString& file)
    {
        path = file;
        delegate.openFile(path);
    }

    // Every test uses the same file name in the home, so each test builds one file. On failure the
    // ASSERT returns before use, and the delegate is never pointed at the file.
    void makeFile(const QString& sql)
    {
        const QString file = pathInHome(QStringLiteral("paged.sqlite3"));
        const DB::Connection connection = openConnection(file);
        ASSERT_EQ(execOn(connection.get(), sql), SQLITE_OK) << qPrintable(sql);
        use(file);
    }

    // Shows a table as picking it in the pop-up does, and waits for its count.
    void show(const QString& table)
    {
        // The pop-up holds only this table, so the change action picks it. The helper waits until
        // the delegate is idle and then asserts that the row count has finished.
        popUp.clear();
        popUp.addItem(table);
        delegate.changeTableAction();
        ASSERT_TRUE(waitUntilIdle(delegate));
        ASSERT_TRUE(countDone());
    }

    ResultTableModel& model() { return *delegate.model(); }

    QString path;
};

// Runs once for each sample database named in the instantiation below.
class RealDatabasePagesTest : public PagedRowsTest, public testing::WithParamInterface<const char*>
{
};

// Every table and view of a real database must show exactly the rows of getRecords, with a count
// that has finished.
TEST_P(RealDatabasePagesTest, EveryTableAndViewShowsTheRowsOfGetRecords)
{
    SKIP_WITHOUT_SHARED_TEST_DATA();
    // An empty path means the copy failed, and the next line stops the test.
    const QString copy = copyTestData(QString::fromUtf8(GetParam()), homePath());
    ASSERT_FALSE(copy.isEmpty()) << "test data missing: " << GetParam();
    use(copy);
    const QStringList names = tablesAndViews(copy);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(qPrintable(name));
        show(name);
        const Rows expected = expectedRows(copy, name);
        EXPECT_EQ(model().totalRows(), expected.size());
        EXPECT_TRUE(model().isCountComplete());
        EXPECT_EQ(allCells(model()), expected);
    }
}

INSTANTIATE_TEST_SUITE_P(SharedTestData, RealDatabasePagesTest,
                         testing::Values("Chinook_Sqlite.sqlite", "Northwind_small.sqlite"));

// gaps has rowids from -1201 to 1202 in steps of 3, 802 rows, negative ones included. keyed has
// 900 rows ordered by a key that is descending and case-blind. shadowed and hidden have columns
// whose names hide the rowid's aliases, only partly in shadowed and all three in hidden. joined is
// a view, docs is an FTS5 virtual table, and mixed holds NULL, a BLOB, an empty string, a real,
// the largest 64-bit integer and a 5000-character text.
TEST_F(PagedRowsTest, KeysViewsAndOddRowidsPageInTheOrderOfGetRecords)
{
    // Several pages each, so that pages are found by the keys the count noted.
    makeFile(QStringLiteral(
        "CREATE TABLE gaps(v TEXT);"
        "WITH RECURSIVE c(x) AS (VALUES (-1201) UNION ALL SELECT x + 3 FROM c WHERE x < 1200)"
        "  INSERT INTO gaps(rowid, v) SELECT x, 'r' || x FROM c;"
        "CREATE TABLE keyed(name TEXT, n INTEGER, note, PRIMARY KEY (n DESC, name COLLATE NOCASE)) WITHOUT ROWID;"
        "WITH RECURSIVE c(x) AS (VALUES (0) UNION ALL SELECT x + 1 FROM c WHERE x < 899)"
        "  INSERT INTO keyed SELECT char(65 + x % 26) || lower(char(65 + x % 7)) || x, x % 40, x FROM c;"
        "CREATE TABLE shadowed(rowid TEXT, oid TEXT, x);"
        "WITH RECURSIVE c(x) AS (VALUES (0) UNION ALL SELECT x + 1 FROM c WHERE x < 599)"
        "  INSERT INTO shadowed SELECT 'a' || x, 'b' || x, x FROM c;"
        "CREATE TABLE hidden(rowid, _rowid_, oid);"
        "WITH RECURSIVE c(x) AS (VALUES (0) UNION ALL SELECT x + 1 FROM c WHERE x < 599)"
        "  INSERT INTO hidden SELECT x, -x, x * 2 FROM c;"
        "CREATE VIEW joined AS SELECT g.v, k.name FROM gaps AS g JOIN keyed AS k ON k.note = g.rowid + 1201;"
        "CREATE VIRTUAL TABLE docs USING fts5(body);"
        "WITH RECURSIVE c(x) AS (VALUES (0) UNION ALL SELECT x + 1 FROM c WHERE x < 599)"
        "  INSERT INTO docs SELECT 'word ' || x FROM c;"
        "CREATE TABLE mixed(a, b BLOB);"
        "INSERT INTO mixed VALUES (NULL, x'00ff'), ('', 'Gr%C3%BC%C3%9Fe'), (1.5, 'line one' || char(10) || 'line two'),"
        "  (9223372036854775807, printf('%.5000c', 'w'))"));
    // The table shown last is mixed, which the check after the loop reads.
    for (const QString table : {"gaps", "keyed", "shadowed", "hidden", "joined", "docs", "mixed"}) {
        SCOPED_TRACE(qPrintable(table));
        show(table);
        const Rows expected = expectedRows(path, table);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(model().totalRows(), expected.size());
        EXPECT_EQ(allCells(model()), expected);
    }
    // Row 3, column 1 of mixed is the 5000-character text of w's, cut to kCellPrefix characters.
    EXPECT_EQ(allCells(model()).at(3).at(1).size(), RowSource::kCellPrefix) << "a long value shows its prefix";
}

// The console runs on the worker's connection, so an insert inside an open transaction shows in
// the table and in a query, and ROLLBACK takes it away again.
TEST_F(PagedRowsTest, AnUncommittedConsoleChangeIsInEveryRead)
{
    makeFile(QStringLiteral("CREATE TABLE t(a); INSERT INTO t VALUES (1), (2)"));
    show(QStringLiteral("t"));

    execute(QStringLiteral("BEGIN; INSERT INTO t VALUES (3)"));
    EXPECT_EQ(allCells(model()), (Rows{{"1"}, {"2"}, {"3"}})) << "the table shown afresh";
    execute(QStringLiteral("SELECT * FROM t WHERE a > 1"));
    EXPECT_EQ(allCells(model()), (Rows{{"2"}, {"3"}})) << "a query";
    execute(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(allCells(model()), (Rows{{"1"}, {"2"}}));
}

// The worker alone, driven through its host as the window's thread does.
class SqlWorkerTest : public TestHome
{
protected:
    // EXPECT, unlike ASSERT, lets a failure still return the path. openFile is not waited for
    // here.
    QString makeFile(const QString& sql)
    {
        const QString file = pathInHome(QStringLiteral("worker.sqlite3"));
        const DB::Connection connection = openConnection(file);
        EXPECT_EQ(execOn(connection.get(), sql), SQLITE_OK) << qPrintable(sql);
        host.openFile(file);
        return file;
    }

    SqlWorkerHost host;
    // Members are built in the order they are declared, so the host exists before these spies
    // listen to its events. Each spy records from the start of the test.
    QSignalSpy ready{host.events(), &WorkerEvents::sourceReady};
    QSignalSpy counted{host.events(), &WorkerEvents::rowsCounted};
    QSignalSpy countFailed{host.events(), &WorkerEvents::countFailed};
    QSignalSpy pageRead{host.events(), &WorkerEvents::pageRead};
    QSignalSpy pageFailed{host.events(), &WorkerEvents::pageFailed};
    QSignalSpy ran{host.events(), &WorkerEvents::consoleRan};

    // Argument 1 of consoleRan is a RunOutcome, and its code is SQLite's result code for the run.
    static int codeOf(const QList<QVariant>& consoleRan) { return consoleRan.at(1).value<RunOutcome>().code; }
};

// A damaged page in the middle of the table must end the count with SQLITE_CORRUPT after the rows
// before it, and must never be taken for the end of the table. Exactly one page read must fail
// because of it.
TEST_F(SqlWorkerTest, ADamagedPageIsAnErrorAndNeverTheEndOfTheTable)
{
    const QString file = makeFile(QStringLiteral(
        "PRAGMA page_size = 1024; CREATE TABLE t(v TEXT);"
        "WITH RECURSIVE c(x) AS (VALUES (1) UNION ALL SELECT x + 1 FROM c WHERE x < 6000)"
        "  INSERT INTO t SELECT printf('%.40c', 'v') || x FROM c;"
        "CREATE VIEW everything AS SELECT * FROM t"));
    // With 1024-byte pages and 6000 rows of about 44 bytes each, t spans well over 150 leaf pages.
    int damaged = 0;
    {
        const DB::Connection connection = openConnection(file);
        // dbstat gives the page number of the 151st leaf of t, counted in tree order.
        const SqliteStatement leaf = prepareStatement(
            connection.get(), QStringLiteral("SELECT pageno FROM dbstat WHERE name = 't' AND pagetype = 'leaf' "
                                             "ORDER BY path LIMIT 1 OFFSET 150"));
        ASSERT_EQ(sqlite3_step(leaf.get()), SQLITE_ROW);
        damaged = sqlite3_column_int(leaf.get(), 0);
    }
    QFile bytes(file);
    ASSERT_TRUE(bytes.open(QIODevice::ReadWrite));
    // Pages are numbered from 1, so page p begins at byte (p - 1) * 1024. Page 200, for example,
    // begins at byte 203776. The whole page is then overwritten.
    bytes.seek(qint64(damaged - 1) * 1024);
    bytes.write(QByteArray(1024, '\xEE'));
    bytes.close();

    for (const QString& name : {QStringLiteral("t"), QStringLiteral("everything")}) {
        SCOPED_TRACE(qPrintable(name));
        counted.clear();
        countFailed.clear();
        const auto ticket = host.browse(name);
        // countFailed carries the ticket, the rows reached, and the extended code masked to the
        // primary one.
        ASSERT_TRUE(countFailed.wait(20000));
        EXPECT_EQ(countFailed.last().at(0).toULongLong(), ticket);
        EXPECT_EQ(countFailed.last().at(2).toInt() & 0xFF, SQLITE_CORRUPT);
        // reached is the number of rows counted before the damage.
        const qint64 reached = countFailed.last().at(1).toLongLong();
        EXPECT_GT(reached, RowSource::kPageRows) << "rows before the damage count";
        for (const QList<QVariant>& progress : counted)
            EXPECT_FALSE(progress.at(2).toBool()) << "never reported as complete";

        // Every page up to there is read, or fails because of the damage it holds (after
        // handing over the rows before the damage).
        const qint64 pages = (reached + RowSource::kPageRows - 1) / RowSource::kPageRows;
        // pages is reached divided by kPageRows rounded up, so that a last partial page counts.
        // For example, 250 rows at 100 a page give (250 + 99) / 100 = 3.
        qint64 rowsRead = 0;
        int failedPages = 0;
        for (qint64 page = 0; page < pages; ++page) {
            pageRead.clear();
            pageFailed.clear();
            host.readPage(ticket, page);
            const auto rowsOfPage = [&] { return pageRead.isEmpty() ? 0 : pageRead.first().at(1).value<RowPage>().rowCount(); };
            // A page ends either full or with pageFailed. A failing page may first send the rows
            // that lie before the damage, and those are added to rowsRead.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !pageFailed.isEmpty() || rowsOfPage() == RowSource::kPageRows; }, 20000));
            rowsRead += rowsOfPage();
            if (pageFailed.isEmpty())
                continue;
            ++failedPages;
            EXPECT_EQ(pageFailed.first().at(2).toInt() & 0xFF, SQLITE_CORRUPT) << qPrintable(pageFailed.first().at(3).toString());
        }
        // Only the page holding the damage fails. rowsRead falls short of reached by less than one
        // page.
        EXPECT_EQ(failedPages, 1);
        EXPECT_GE(rowsRead, reached - RowSource::kPageRows);
    }
}

// Stop must interrupt a console statement that never ends, and then a background count that never
// ends. The connection must still work afterwards.
TEST_F(SqlWorkerTest, StopEndsAnEndlessStatementAndAnEndlessCount)
{
    makeFile(QStringLiteral("CREATE TABLE t(a); INSERT INTO t VALUES (1)"));
    const QString endless = QStringLiteral("WITH RECURSIVE c(x) AS (VALUES (1) UNION ALL SELECT x + 1 FROM c) ");

    LogCapture quiet;
    // runConsole returns an id, which consoleRan carries, and a ticket, which the count and page
    // signals carry.
    const auto id = host.runConsole(endless + QStringLiteral("SELECT count(*) FROM c")).id;
    QTest::qWait(0);  // a chance for the statement to start; Stop must work either way
    host.stop();
    ASSERT_TRUE(ran.wait(20000));
    EXPECT_EQ(ran.last().at(0).toULongLong(), id);
    EXPECT_EQ(codeOf(ran.last()), SQLITE_INTERRUPT);

    // Results of the stopped run may still come in: only this run's count matters.
    const auto ticket = host.runConsole(QStringLiteral("SELECT x FROM (") + endless + QStringLiteral("SELECT x FROM c)")).ticket;
    // The spies may still hold signals from the stopped run, so only signals with this run's
    // ticket are looked at.
    const auto forThisRun = [ticket](const QSignalSpy& spy) {
        return std::any_of(spy.cbegin(), spy.cend(), [ticket](const QList<QVariant>& signal) { return signal.at(0).toULongLong() == ticket; });
    };
    // A rowsCounted signal with this ticket shows that the count is running before it is stopped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return forThisRun(counted); }, 20000)) << "the count goes on in the background";
    host.stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return forThisRun(countFailed); }, 20000));
    EXPECT_EQ(countFailed.last().at(2).toInt(), SQLITE_INTERRUPT);

    // browse must give the first page of t, holding its one row, so the connection still works
    // after both stops.
    ready.clear();
    host.browse(QStringLiteral("t"));
    ASSERT_TRUE(ready.wait(20000)) << "the connection works after a stop";
    EXPECT_EQ(ready.last().at(2).value<RowPage>().cells, QList<QString>{QStringLiteral("1")});
}

// While a table or a view is shown and a page has been read, another connection must be able to
// commit.
TEST_F(SqlWorkerTest, AnotherProgramCanCommitWhileATableIsShown)
{
    const QString file = makeFile(QStringLiteral(
        "CREATE TABLE t(a); WITH RECURSIVE c(x) AS (VALUES (1) UNION ALL SELECT x + 1 FROM c WHERE x < 2000)"
        "  INSERT INTO t SELECT x FROM c; CREATE VIEW v AS SELECT * FROM t"));
    // The other connection has no busy timeout, so the insert below is retried by polling for up
    // to 5000 ms.
    const DB::Connection other = openConnection(file);
    for (const QString& name : {QStringLiteral("t"), QStringLiteral("v")}) {
        SCOPED_TRACE(qPrintable(name));
        counted.clear();
        pageRead.clear();
        const auto ticket = host.browse(name);
        // argument 2 of rowsCounted is true once the count is complete.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !counted.isEmpty() && counted.last().at(2).toBool(); }, 20000));
        host.readPage(ticket, 3);
        ASSERT_TRUE(pageRead.wait(20000));
        // Without a busy timeout the commit fails at once while any reader holds the file.
        EXPECT_TRUE(QTest::qWaitFor([&] { return execOn(other.get(), QStringLiteral("INSERT INTO t VALUES (0)")) == SQLITE_OK; },
                                    5000));
    }
}

// After another connection deletes rows, reading a further page must emit fileChanged. Before the
// delete, no fileChanged must come.
TEST_F(SqlWorkerTest, APageReadAfterAnotherProgramsCommitSaysTheFileChanged)
{
    const QString file = makeFile(QStringLiteral(
        "CREATE TABLE t(a); WITH RECURSIVE c(x) AS (VALUES (1) UNION ALL SELECT x + 1 FROM c WHERE x < 2000)"
        "  INSERT INTO t SELECT x FROM c"));
    QSignalSpy changed(host.events(), &WorkerEvents::fileChanged);
    const auto ticket = host.browse(QStringLiteral("t"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !counted.isEmpty() && counted.last().at(2).toBool(); }, 20000));
    host.readPage(ticket, 3);
    ASSERT_TRUE(pageRead.wait(20000));
    EXPECT_TRUE(changed.isEmpty()) << "nothing changed yet";
    // The keys the count noted are out of date once rows are deleted: the window must read afresh.
    const DB::Connection other = openConnection(file);
    // Deleting rows 300 to 400 moves every row after them, so page 2 no longer holds what the
    // count noted.
    ASSERT_EQ(execOn(other.get(), QStringLiteral("DELETE FROM t WHERE a BETWEEN 300 AND 400")), SQLITE_OK);
    host.readPage(ticket, 2);
    EXPECT_TRUE(changed.wait(20000));
}

namespace {

// tally(x): returns x and counts its calls, on every connection opened while it is installed.
std::atomic<int> tallied{0};

// The worker's thread calls this, so the counter is atomic. The result is the argument itself.
void tallyCall(sqlite3_context* context, int, sqlite3_value** values)
{
    ++tallied;
    sqlite3_result_value(context, values[0]);
}

// Has the signature of an auto extension. SQLite calls it with each connection opened while it is
// installed, and it adds tally as a one-argument UTF-8 function.
int registerTally(sqlite3* connection, const char**, const void*)
{
    return sqlite3_create_function(connection, "tally", 1, SQLITE_UTF8, nullptr, &tallyCall, nullptr, nullptr);
}

}  // namespace

// A console query over 1000 rows must run only once to give both its first page and its count, so
// tally is called 1000 times. A schema change, unlike a query, must list the names again.
TEST_F(SqlWorkerTest, AConsoleQueryRunsOnceToBeShownAndCounted)
{
    // Installed before makeFile, so the worker's connection, opened there, already has tally.
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&registerTally));
    makeFile(QStringLiteral("CREATE TABLE src(x); WITH RECURSIVE c(n) AS (VALUES (1) UNION ALL SELECT n + 1 FROM c "
                            "WHERE n < 1000) INSERT INTO src SELECT n FROM c"));
    QSignalSpy names(host.events(), &WorkerEvents::namesListed);
    tallied = 0;
    // The tally is zeroed first, so only the calls of this run are counted.
    const SqlWorkerHost::ConsoleRun run = host.runConsole(QStringLiteral("SELECT tally(x) AS x FROM src"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return !counted.isEmpty() && counted.last().at(0).toULongLong() == run.ticket && counted.last().at(2).toBool();
    }, 20000));
    EXPECT_EQ(counted.last().at(1).toLongLong(), 1000);
    // The first page and the count are one run of the statement: each row's value once.
    EXPECT_EQ(tallied.load(), 1000);
    // A query changes no schema: the names are not read again.
    EXPECT_TRUE(names.isEmpty());
    // A temporary table changes the schema, so the names are listed again.
    host.runConsole(QStringLiteral("CREATE TEMP TABLE scratch(y)"));
    EXPECT_TRUE(names.wait(20000)) << "a new table is listed";
    host.endRead();  // its statements go before the function does
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&registerTally));
}

// With room for only 1000 of 100000 rows, the model shows a window onto the table. Ctrl+End must
// land on whole row 99999, whose value is 100000, once its page has been read.
TEST_F(PagedRowsTest, TheLastRowOfATableLongerThanTheWindowIsOneKeyAway)
{
    makeFile(QStringLiteral("CREATE TABLE t(a);"
                            "WITH RECURSIVE c(x) AS (VALUES (1) UNION ALL SELECT x + 1 FROM c WHERE x < 100000)"
                            "  INSERT INTO t SELECT x FROM c"));
    delegate.setTableView(&view);
    // The model holds 1000 rows at a time, so its rows differ from the table's rows and wholeRow
    // maps one to the other.
    model().setWindowCapacity(1000);
    view.resize(300, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    show(QStringLiteral("t"));
    ASSERT_EQ(model().totalRows(), 100000);

    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    // The click gives the view a current row, so Ctrl+End moves from there.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.visualRect(model().index(2, 0)).center());
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    const QModelIndex current = view.currentIndex();
    ASSERT_TRUE(current.isValid());
    // Whole rows are counted from 0, so the last of 100000 rows is 99999.
    EXPECT_EQ(model().wholeRow(current.row()), 99999);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !current.data(ResultTableModel::PendingRole).toBool(); }, 20000));
    EXPECT_EQ(current.data().toString(), QStringLiteral("100000"));
}

// The value is 100000 pairs of 'a' and an emoji. kCellPrefix / 2 pairs make kCellPrefix
// characters, so the cut counts characters, not bytes and not UTF-16 units, since each emoji is
// two units of QString.
TEST_F(PagedRowsTest, AHugeValueShowsItsFirstCharactersInTablesAndQueries)
{
    // 'a' and an emoji take five bytes: a cut by bytes would fall inside the emoji.
    makeFile(QStringLiteral("CREATE TABLE t(v); INSERT INTO t VALUES (replace(printf('%.100000c', 'x'), 'x', 'a😀'))"));
    // expected is the cell text both the table and the query must show.
    QString expected;
    for (int pair = 0; pair < RowSource::kCellPrefix / 2; ++pair)
        expected += QStringLiteral("a😀");

    show(QStringLiteral("t"));
    EXPECT_EQ(allCells(model()), Rows{{expected}}) << "a table";
    execute(QStringLiteral("SELECT v FROM t"));
    EXPECT_EQ(allCells(model()), Rows{{expected}}) << "a query";
}

// 1000 rows are counted, and then another connection deletes rowids above 700. Row 650 must still
// show 651, and row 800 must show empty. Neither may fail.
TEST_F(PagedRowsTest, RowsGoneSinceTheyWereCountedShowEmptyAndNothingBreaks)
{
    makeFile(QStringLiteral("CREATE TABLE t(a); WITH RECURSIVE c(x) AS (VALUES (1) UNION ALL SELECT x + 1 FROM c "
                            "WHERE x < 1000) INSERT INTO t SELECT x FROM c"));
    show(QStringLiteral("t"));
    ASSERT_EQ(model().totalRows(), 1000);
    const DB::Connection other = openConnection(path);
    sqlite3_busy_timeout(other.get(), 20000);  // pages of the rows shown may be read meanwhile
    ASSERT_EQ(execOn(other.get(), QStringLiteral("DELETE FROM t WHERE rowid > 700")), SQLITE_OK);

    // Rows are counted from 0 and hold rowid row + 1, so row 650 is rowid 651, which is still
    // there, and row 800 is rowid 801, which is deleted.
    for (const int row : {650, 800}) {  // a page cut short, and a page with no row left
        SCOPED_TRACE(row);
        const QModelIndex index = model().index(row, 0);
        model().data(index);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !index.data(ResultTableModel::PendingRole).toBool(); }, 20000));
        EXPECT_EQ(index.data().toString(), row < 700 ? QString::number(row + 1) : QString());
    }
}

// A view whose recursion never ends and whose condition never holds keeps its read going. After
// closeFile and clearAll, nothing that comes in about that read may fill the model or leave a
// count running.
TEST_F(PagedRowsTest, ClosingTheFileWhileItsRowsAreReadShowsNoneOfThemAfterwards)
{
    // A view whose first row never comes: its read runs, holding the file, until stopped.
    makeFile(QStringLiteral("CREATE TABLE t(a, b); INSERT INTO t VALUES (1, 1);"
                            "CREATE VIEW slow AS WITH RECURSIVE c(x) AS (VALUES (1) UNION ALL SELECT x + 1 FROM c) "
                            "SELECT t.a, t.b FROM c, t WHERE c.x < 0"));
    // Picking the view starts the read without waiting, so the test goes on while it runs.
    popUp.addItem(QStringLiteral("slow"));
    delegate.changeTableAction();
    // The read is under way once it holds the file against a writer.
    const DB::Connection probe = openConnection(path);
    // The probe has no busy timeout, so BEGIN EXCLUSIVE fails with SQLITE_BUSY at once while the
    // worker's read holds the file. The ROLLBACK frees the lock again when it was taken.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const bool refused = execOn(probe.get(), QStringLiteral("BEGIN EXCLUSIVE")) == SQLITE_BUSY;
        execOn(probe.get(), QStringLiteral("ROLLBACK"));
        return refused;
    }, 20000));
    // The file is closed, and everything shown is cleared, while the read is still going on.
    delegate.closeFile();
    delegate.clearAll();
    // Whatever the worker sends about the closed file comes before the answer to a later
    // request: running an empty console, which fails as no file is open.
    console.clear();
    LogCapture quiet;
    delegate.execAction();
    ASSERT_TRUE(waitUntilIdle(delegate));
    // The model has no columns and no count runs, so nothing from the closed file arrived after
    // clearAll.
    EXPECT_TRUE(model().columns().isEmpty());
    EXPECT_FALSE(delegate.isCounting());
}

// Rows from two pages that are on screen at once must stay loaded through repaints. No page may be
// asked for again, even though the two pages together are larger than the cache's byte bound.
TEST_F(PagedRowsTest, RowsOnScreenStayWhenTheirPagesTakeMoreThanTheCacheBound)
{
    // Fourteen columns of 4096 characters: two pages are more than the cache's byte bound.
    QStringList columns;
    // Each row holds 14 × 4096 = 57344 characters.
    QStringList values;
    for (int column = 0; column < 14; ++column) {
        columns.append(QStringLiteral("c%1").arg(column));
        values.append(QStringLiteral("printf('%.4096c', 'x')"));
    }
    makeFile(QStringLiteral("CREATE TABLE t(%1); WITH RECURSIVE n(x) AS (VALUES (1) UNION ALL SELECT x + 1 FROM n "
                            "WHERE x < 600) INSERT INTO t SELECT %2 FROM n")
                 .arg(columns.join(QLatin1Char(',')), values.join(QLatin1Char(','))));
    delegate.setTableView(&view);
    view.resize(600, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    show(QStringLiteral("t"));
    // Scrolls so that whole row 250 is in view, which puts rows of the first two pages on screen.
    view.scrollToWholeRow(250);  // rows of the first two pages on screen
    // modelRow maps a whole row to the model's window, where PendingRole says whether its page has
    // still to arrive.
    const auto pending = [&](qint64 row) {
        return model().index(model().modelRow(row), 0).data(ResultTableModel::PendingRole).toBool();
    };
    view.viewport()->repaint();
    // Each repaint asks for the cells on screen, which asks for their pages. The test polls until
    // rows 250 and 260 have both arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { view.viewport()->repaint(); return !pending(250) && !pending(260); }, 20000));

    QSignalSpy wanted(&model(), &ResultTableModel::pageWanted);
    // Every repaint must find both rows loaded, so no pageWanted is sent.
    for (int repaint = 0; repaint < 5; ++repaint) {
        view.viewport()->repaint();
        QCoreApplication::processEvents();
        EXPECT_FALSE(pending(250) || pending(260));
    }
    EXPECT_TRUE(wanted.isEmpty()) << "pages on screen were read again";
}

// A stopped console run must roll back the transaction its own BEGIN opened, so that neither a
// lock nor the first insert is left behind.
TEST_F(SqlWorkerTest, StoppedStatementsTakeBackTheTransactionTheyBegan)
{
    const QString file = makeFile(QStringLiteral("CREATE TABLE t(a)"));
    const QString endless = QStringLiteral("WITH RECURSIVE c(x) AS (VALUES (1) UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c;");
    const DB::Connection probe = openConnection(file);
    // The probe has no busy timeout, so BEGIN IMMEDIATE fails with SQLITE_BUSY at once while the
    // worker's transaction holds a write lock.
    const auto writeRefused = [&] {
        const bool refused = execOn(probe.get(), QStringLiteral("BEGIN IMMEDIATE")) == SQLITE_BUSY;
        execOn(probe.get(), QStringLiteral("ROLLBACK"));
        return refused;
    };
    LogCapture quiet;
    // The first insert takes the write lock, and the endless count then keeps the transaction
    // open.
    host.runConsole(QStringLiteral("BEGIN; INSERT INTO t VALUES (1);") + endless + QStringLiteral("INSERT INTO t VALUES (2); COMMIT"));
    ASSERT_TRUE(QTest::qWaitFor(writeRefused, 20000)) << "the endless statement runs inside the transaction";
    host.stop();
    ASSERT_TRUE(ran.wait(20000));
    // The consoleRan for the stopped run carries SQLITE_INTERRUPT.
    EXPECT_EQ(codeOf(ran.last()), SQLITE_INTERRUPT);
    // The write lock is free after the stop, so the transaction was ended.
    EXPECT_FALSE(writeRefused()) << "no transaction is left open";

    // The stopped run shows the rows its query gave before the stop (none); then this one's.
    const auto ticket = host.runConsole(QStringLiteral("SELECT count(*) FROM t")).ticket;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ready.isEmpty() && ready.last().at(0).toULongLong() == ticket; }, 20000));
    // A count of 0 shows that the first insert was taken back together with the transaction.
    EXPECT_EQ(ready.last().at(2).value<RowPage>().cells, QList<QString>{QStringLiteral("0")});
}
