// Far jumps into sorted and filtered rows: the rows of every page are exactly those of
// SQLite's own ORDER BY (NULLs, mixed types, equal REAL and INTEGER values, DESC, a NOCASE
// column, a filter, a WITHOUT ROWID table), a page read after the rows' places are noted
// never sorts again, and a far page asked for before that waits for the noting and comes,
// or fails when Stop ends the noting, and the window then shows the rows it showed before.

#include "ResultFixture.h"
#include "TestHome.h"

#include "browser/ResultGridController.h"

#include "db/DB.h"
#include "db/OrderedSource.h"
#include "db/SqlWorkerHost.h"
#include "db/TableInfo.h"
#include "db/TableRead.h"
#include "db/WorkerEvents.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <memory>

namespace {

constexpr int kPage = RowSource::kPageRows;

// t(n, v, w): n tells the rows apart; v mixes NULLs, duplicates, integers, equal reals,
// texts and BLOBs; w is a NOCASE text whose values differ in case only.
const char* const kMixedRows = "CREATE TABLE t(n TEXT, v, w TEXT COLLATE NOCASE);"
                               "WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < 1499)"
                               " INSERT INTO t(rowid, n, v, w) SELECT %1, i,"
                               " CASE i % 8 WHEN 0 THEN NULL WHEN 1 THEN i % 40 WHEN 2 THEN (i % 40) * 1.0"
                               " WHEN 3 THEN 'x' || (i % 30) WHEN 4 THEN CAST(i % 20 AS BLOB) WHEN 5 THEN (i % 40) + 0.5"
                               " WHEN 6 THEN -i ELSE upper('x' || (i % 30)) END,"
                               " CASE i % 2 WHEN 0 THEN char(65 + i % 26) ELSE char(97 + i % 26) END || (i % 3) FROM s;";

struct OrderCase
{
    const char* name;
    const char* rowids;  // the rowid of row i
    const char* extra;   // more SQL after the rows are made
    int sortColumn;      // -1: the rowid order
    bool descending;
    QStringList filters;
    const char* expected;  // the SQL that gives n of every row, in SQLite's order
};

const OrderCase kOrderCases[] = {
    {"MixedTypesAscending", "i * 3 + 1", "", 1, false, {}, "SELECT n FROM t ORDER BY v, rowid"},
    {"MixedTypesDescending", "i * 3 + 1", "", 1, true, {}, "SELECT n FROM t ORDER BY v DESC, rowid"},
    {"NocaseColumn", "1500 - i", "", 2, false, {}, "SELECT n FROM t ORDER BY w, rowid"},
    {"RowidsBeyond32Bits", "(i - 700) * 17179869184", "", 1, false, {}, "SELECT n FROM t ORDER BY v, rowid"},
    {"IndexedColumn", "i * 3 + 1", "CREATE INDEX tv ON t(v);", 1, true, {}, "SELECT n FROM t ORDER BY v DESC, rowid"},
    {"FilteredInRowidOrder", "1500 - i", "", -1, false, {QString(), QStringLiteral(">10")},
     "SELECT n FROM t WHERE v > 10 ORDER BY rowid"},
    {"FilteredAndSorted", "i * 3 + 1", "", 2, true, {QString(), QStringLiteral(">-100")},
     "SELECT n FROM t WHERE v > -100 ORDER BY w DESC, rowid"},
    {"WithoutRowid", "i", "CREATE TABLE u(n TEXT PRIMARY KEY, v, w TEXT COLLATE NOCASE) WITHOUT ROWID;"
                          "INSERT INTO u SELECT n, v, w FROM t; DROP TABLE t; ALTER TABLE u RENAME TO t;",
     1, false, {}, "SELECT n FROM t ORDER BY v, n"},
};

void PrintTo(const OrderCase& orderCase, std::ostream* out)
{
    *out << orderCase.name;
}

using Connection = std::unique_ptr<sqlite3, int (*)(sqlite3*)>;

Connection memoryDatabase(const QString& sql)
{
    sqlite3* opened = nullptr;
    sqlite3_open(":memory:", &opened);
    Connection connection(opened, &sqlite3_close);
    EXPECT_EQ(sqlite3_exec(opened, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(opened);
    return connection;
}

QStringList firstColumn(sqlite3* connection, const QString& sql)
{
    QStringList rows;
    sqlite3_exec(
        connection, sql.toUtf8().constData(),
        [](void* out, int, char** values, char**) {
            static_cast<QStringList*>(out)->append(QString::fromUtf8(values[0]));
            return 0;
        },
        &rows, nullptr);
    return rows;
}

QStringList firstCells(const RowPage& rows)
{
    QStringList cells;
    for (qsizetype row = 0; row < rows.rowCount(); ++row)
        cells.append(rows.cell(row, 0));
    return cells;
}

// Counts the rows and goes on until their places are noted; returns the count.
qint64 countAndNote(RowSource& source)
{
    qint64 total = -1;
    RowSource::CountProgress progress;
    do {
        progress = source.countMore(100);
        EXPECT_TRUE(progress.outcome.ok()) << progress.outcome.message.toStdString();
        if (progress.complete && total < 0)
            total = progress.counted;
    } while ((!progress.complete || progress.notingKeys) && progress.outcome.ok());
    return total;
}

std::unique_ptr<RowSource> sortedSource(sqlite3* connection, int sortColumn, bool descending, const QStringList& filters = {})
{
    const QStringList columns = TableInfo::columns(connection, QStringLiteral("t")).value();
    return TableRead::sourceFor(connection, QStringLiteral("t"), columns, sortColumn, descending, filters);
}

class SortedPagesTest : public testing::TestWithParam<OrderCase>
{
};

TEST_P(SortedPagesTest, EveryPageHoldsTheRowsOfSQLitesOwnOrder)
{
    const OrderCase& c = GetParam();
    const Connection connection =
        memoryDatabase(QString::fromLatin1(kMixedRows).arg(QString::fromLatin1(c.rowids)) + QString::fromLatin1(c.extra));
    const QStringList all = firstColumn(connection.get(), QString::fromLatin1(c.expected));
    ASSERT_GT(all.size(), 3 * kPage);
    const std::unique_ptr<RowSource> source = sortedSource(connection.get(), c.sortColumn, c.descending, c.filters);
    ASSERT_TRUE(source);
    // The first page as the window asks for it first; then the count; then every page from
    // the last back to the first, as a jump to the end and scrolling back up read them.
    RowPage first;
    ASSERT_TRUE(source->readPage(0, first).ok());
    EXPECT_EQ(firstCells(first), all.mid(0, kPage));
    // The whole value of the last row, as the value panel reads it after Ctrl+End, before
    // the rows are noted that far.
    QStringList last;
    ASSERT_TRUE(source
                    ->readWholeRows(all.size() - 1, 1,
                                    [&](sqlite3_stmt* statement) {
                                        last.append(QString::fromUtf8(
                                            reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
                                    })
                    .ok());
    EXPECT_EQ(last, QStringList{all.last()});
    EXPECT_EQ(countAndNote(*source), all.size());
    QStringList backwards;
    for (qint64 page = (all.size() - 1) / kPage; page >= 0; --page) {
        RowPage rows;
        const RowSource::Outcome outcome = source->readPage(page, rows);
        ASSERT_TRUE(outcome.ok()) << outcome.message.toStdString();
        ASSERT_EQ(rows.first, page * kPage);
        backwards = firstCells(rows) + backwards;
    }
    EXPECT_EQ(backwards, all);
    // Whole rows (a copy) of a stretch across pages are the same rows.
    QStringList whole;
    ASSERT_TRUE(source
                    ->readWholeRows(kPage - 10, kPage + 20,
                                    [&](sqlite3_stmt* statement) {
                                        whole.append(QString::fromUtf8(
                                            reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
                                    })
                    .ok());
    EXPECT_EQ(whole, all.mid(kPage - 10, kPage + 20));
}

INSTANTIATE_TEST_SUITE_P(Orders, SortedPagesTest, testing::ValuesIn(kOrderCases),
                         [](const testing::TestParamInfo<OrderCase>& info) { return info.param.name; });

// The virtual machine steps SQLite takes while `read` runs.
qint64 stepsOf(sqlite3* connection, const std::function<void()>& read)
{
    qint64 steps = 0;
    sqlite3_progress_handler(
        connection, 1,
        [](void* counter) {
            ++*static_cast<qint64*>(counter);
            return 0;
        },
        &steps);
    read();
    sqlite3_progress_handler(connection, 0, nullptr, nullptr);
    return steps;
}

TEST(SortedJump, APageAnywhereAfterTheNotingIsReadWithoutSortingAgain)
{
    constexpr qint64 kRows = 100000;
    const Connection connection = memoryDatabase(
        QStringLiteral("CREATE TABLE t(n TEXT, v REAL, w TEXT);"
                       "WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < %1)"
                       " INSERT INTO t SELECT i, (i * 7919) % 100003, 'w' || i FROM s;")
            .arg(kRows - 1));
    const QStringList all = firstColumn(connection.get(), QStringLiteral("SELECT n FROM t ORDER BY v, rowid"));
    ASSERT_EQ(all.size(), kRows);
    const std::unique_ptr<RowSource> source = sortedSource(connection.get(), 1, false);
    RowPage first;
    ASSERT_TRUE(source->readPage(0, first).ok());
    countAndNote(*source);
    // The last page, the one before it, one near the start and the middle one: each is a few
    // look-ups, however far it is and whichever was read before it; sorting or stepping
    // through the table would take several steps for each of its rows.
    const qint64 lastPage = (kRows - 1) / kPage;
    for (const qint64 page : {lastPage, lastPage - 1, qint64(1), lastPage / 2}) {
        SCOPED_TRACE(page);
        RowPage rows;
        const qint64 steps = stepsOf(connection.get(), [&] { EXPECT_TRUE(source->readPage(page, rows).ok()); });
        EXPECT_LT(steps, kRows);
        EXPECT_EQ(firstCells(rows), all.mid(page * kPage, kPage));
    }
}

TEST(SortedJump, RowidsThatFitIn32BitsTakeFourBytesARow)
{
    const Connection connection = memoryDatabase(QString::fromLatin1(kMixedRows).arg(QStringLiteral("i + 1")));
    const QStringList columns = TableInfo::columns(connection.get(), QStringLiteral("t")).value();
    OrderedSource source(connection.get(), QStringLiteral("t"), columns, QStringLiteral("rowid"), QStringLiteral("\"v\""), {});
    ASSERT_EQ(countAndNote(source), 1500);
    EXPECT_LE(source.notedBytes(), 4 * 1500);
}

// The worker, with another connection holding the file until the requests are queued, so
// that they reach the worker in the order they were made.
class SortedJumpWorkerTest : public TestHome
{
protected:
    static constexpr qint64 kRows = 40000;

    void SetUp() override
    {
        TestHome::SetUp();
        path = makeDatabase(pathInHome(QStringLiteral("jump.sqlite3")),
                            QStringLiteral("CREATE TABLE t(n TEXT, v INTEGER);"
                                           "WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < %1)"
                                           " INSERT INTO t SELECT i, (i * 7919) % 40009 FROM s;")
                                .arg(kRows - 1));
        host.setBusyTimeout(120000);
        QSignalSpy opened(host.events(), &WorkerEvents::fileOpened);
        host.openFile(path);
        ASSERT_TRUE(opened.wait(20000));
        ASSERT_EQ(opened.first().at(1).toInt(), SQLITE_OK);
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
        holder.reset(other);
        lastPage = (kRows - 1) / kPage;
        expectedLastPage = firstColumn(other, QStringLiteral("SELECT n FROM t ORDER BY v DESC, rowid LIMIT %1 OFFSET %2")
                                                  .arg(kPage)
                                                  .arg(lastPage * kPage));
    }

    void hold() { ASSERT_EQ(sqlite3_exec(holder.get(), "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK); }
    void letGo() { ASSERT_EQ(sqlite3_exec(holder.get(), "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK); }

    // Waits for the report of the page on `spy` (pageRead or pageFailed), whose page is
    // told by `pageOf`; false when none comes.
    static bool waitForPage(QSignalSpy& spy, qint64 page, const std::function<qint64(const QList<QVariant>&)>& pageOf)
    {
        const auto arrived = [&] {
            return std::any_of(spy.begin(), spy.end(), [&](const QList<QVariant>& report) { return pageOf(report) == page; });
        };
        while (!arrived()) {
            if (!spy.wait(30000))
                return false;
        }
        return true;
    }

    static qint64 readPageOf(const QList<QVariant>& report) { return report.at(1).value<RowPage>().first / kPage; }
    static qint64 failedPageOf(const QList<QVariant>& report) { return report.at(1).toLongLong(); }

    QString path;
    SqlWorkerHost host;
    Connection holder{nullptr, &sqlite3_close};
    qint64 lastPage = 0;
    QStringList expectedLastPage;
};

TEST_F(SortedJumpWorkerTest, AFarPageAskedForBeforeTheNotingWaitsForItAndComes)
{
    QSignalSpy progress(host.events(), &WorkerEvents::jumpProgress);
    QSignalSpy read(host.events(), &WorkerEvents::pageRead);
    QSignalSpy valueRead(host.events(), &WorkerEvents::valueRead);
    hold();
    const ReadTicket ticket = host.browse(QStringLiteral("t"), 1, true);
    host.readPage(ticket, lastPage);
    // The value panel asks for the current cell, the last row's, too: it waits with the page
    // instead of stepping to it at once, and the window hears how far the noting has come.
    const TransferId value = host.readValue(ticket, kRows - 1, 0);
    letGo();
    ASSERT_TRUE(waitForPage(read, lastPage, readPageOf));
    while (valueRead.isEmpty())
        ASSERT_TRUE(valueRead.wait(30000));
    EXPECT_EQ(valueRead.first().at(0).value<TransferId>(), value);
    EXPECT_EQ(QString::fromUtf8(valueRead.first().at(2).toByteArray()), expectedLastPage.last());
    ASSERT_FALSE(progress.isEmpty()) << "the page waited, and the window heard how far the noting had come";
    const QList<QVariant> first = progress.first();
    EXPECT_EQ(first.at(0).value<ReadTicket>(), ticket);
    EXPECT_EQ(first.at(1).toLongLong(), lastPage * kPage);
    EXPECT_LT(first.at(2).toLongLong(), kRows);
    EXPECT_EQ(first.at(3).toLongLong(), kRows);
    const auto page = std::find_if(read.begin(), read.end(), [&](const QList<QVariant>& report) { return readPageOf(report) == lastPage; });
    EXPECT_EQ(firstCells(page->at(1).value<RowPage>()), expectedLastPage);
}

TEST_F(SortedJumpWorkerTest, StopWhileAFarPageWaitsEndsTheWaitAndTheNotingAndALaterJumpStillComes)
{
    QSignalSpy ready(host.events(), &WorkerEvents::sourceReady);
    QSignalSpy read(host.events(), &WorkerEvents::pageRead);
    QSignalSpy failed(host.events(), &WorkerEvents::pageFailed);
    QSignalSpy ran(host.events(), &WorkerEvents::consoleRan);
    hold();
    const ReadTicket ticket = host.browse(QStringLiteral("t"), 1, true);
    host.readPage(ticket, lastPage);
    // A statement that runs until stopped, and shows no rows of its own, keeps the worker
    // from noting until the Stop comes.
    host.runConsole(QStringLiteral("CREATE TEMP TABLE endless AS WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c) "
                                   "SELECT count(*) FROM c"));
    letGo();
    ASSERT_TRUE(ready.wait(30000));
    host.stop();
    ASSERT_TRUE(ran.wait(30000));
    ASSERT_TRUE(waitForPage(failed, lastPage, failedPageOf));
    const auto failure = std::find_if(failed.begin(), failed.end(), [&](const QList<QVariant>& report) { return failedPageOf(report) == lastPage; });
    EXPECT_EQ(failure->at(2).toInt(), SQLITE_INTERRUPT);
    EXPECT_FALSE(std::any_of(read.begin(), read.end(), [&](const QList<QVariant>& report) { return readPageOf(report) == lastPage; }));
    // Asked for again, the page is read: the read steps on to it itself.
    read.clear();
    host.readPage(ticket, lastPage);
    ASSERT_TRUE(waitForPage(read, lastPage, readPageOf));
    const auto page = std::find_if(read.begin(), read.end(), [&](const QList<QVariant>& report) { return readPageOf(report) == lastPage; });
    EXPECT_EQ(firstCells(page->at(1).value<RowPage>()), expectedLastPage);
}

// The window while a jump waits: what the worker reports of it is posted here as the worker
// posts it, so that the jump waits as long as the test wants.
class SortedJumpWindowTest : public TestHome, protected ResultFixture
{
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        const QString path = makeDatabase(pathInHome(QStringLiteral("window.sqlite3")),
                                          QStringLiteral("CREATE TABLE t(n TEXT, v INTEGER);"
                                                         "WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < 39999)"
                                                         " INSERT INTO t SELECT i, (i * 7919) % 40009 FROM s;"));
        delegate.setTableView(&view);
        view.resize(600, 400);
        view.show();
        openFile(path);
        ASSERT_TRUE(settled());
        delegate.grid()->sortByColumn(1);
        ASSERT_TRUE(settled());
        events = delegate.findChild<SqlWorkerHost*>()->events();
    }

    bool rowsArrivedAt(qint64 top)
    {
        view.scrollToWholeRow(top);
        return QTest::qWaitFor([&] {
            const int row = delegate.model()->modelRow(top);
            return row >= 0 && !delegate.model()->index(row, 0).data(ResultTableModel::PendingRole).toBool();
        });
    }

    WorkerEvents* events = nullptr;
};

TEST_F(SortedJumpWindowTest, AWaitingJumpSaysHowFarItHasComeAndStopPutsBackTheRowsShownBefore)
{
    ASSERT_TRUE(rowsArrivedAt(5000));
    const ReadTicket ticket = delegate.model()->ticket();
    const qint64 target = 39000;
    emit events->jumpProgress(ticket, target, 16000, 40000);
    EXPECT_TRUE(delegate.grid()->isJumping());
    EXPECT_EQ(message.text(), QStringLiteral("Reaching row %1… 40%").arg(QLocale().toString(target + 1)));
    EXPECT_TRUE(stopButton.isEnabled());
    // The jump moved the view on; rows elsewhere that come meanwhile do not end it.
    ASSERT_TRUE(rowsArrivedAt(30000));
    EXPECT_TRUE(delegate.grid()->isJumping());
    emit events->pageFailed(ticket, target / kPage, SQLITE_INTERRUPT, QString());
    EXPECT_FALSE(delegate.grid()->isJumping());
    EXPECT_EQ(view.topWholeRow(), 5000);
    EXPECT_EQ(message.text(), QStringLiteral("Jump stopped: the rows shown before it are back"));
    EXPECT_FALSE(stopButton.isEnabled());
}

TEST_F(SortedJumpWindowTest, AJumpIsOverWhenItsRowsCome)
{
    const ReadTicket ticket = delegate.model()->ticket();
    emit events->jumpProgress(ticket, 20000, 100, 40000);
    EXPECT_EQ(message.text(), QStringLiteral("Reaching row %1… 0%").arg(QLocale().toString(20001)));
    ASSERT_TRUE(rowsArrivedAt(20000));
    EXPECT_FALSE(delegate.grid()->isJumping());
    EXPECT_TRUE(message.text().isEmpty()) << message.text().toStdString();
    EXPECT_FALSE(stopButton.isEnabled());
}

}  // namespace
