// The SQL worker serving a database of a real dqlite cluster as it serves a file: the names,
// the rows in pages with their count, sorted and filtered, the console with Stop, copies,
// exports and changes of cells, and the requests that only a file's connection can serve.
#include "DqliteCluster.h"
#include "TestHome.h"

#include "cluster/ClusterAddress.h"
#include "cluster/ClusterClient.h"
#include "db/ConsoleRun.h"
#include "db/RemoteDatabase.h"
#include "db/RowChange.h"
#include "db/SqlWorker.h"
#include "db/SqlWorkerHost.h"
#include "db/SqliteStatement.h"
#include "db/WorkerEvents.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {
constexpr qint64 kRows = 3000;
constexpr int kPage = 256;
constexpr int kWaitMs = 30000;

// Waits for the report that carries `id` in its first argument; its arguments, or empty.
template <typename Id>
QList<QVariant> waitFor(QSignalSpy& spy, Id id)
{
    for (;;) {
        for (const QList<QVariant>& report : std::as_const(spy)) {
            if (report.value(0).value<Id>() == id)
                return report;
        }
        if (!spy.wait(kWaitMs))
            return {};
    }
}

class RemoteWorkerTest : public TestHome
{
protected:
    static void SetUpTestSuite()
    {
        QString whyNot = DqliteCluster::unavailableReason();
        if (!whyNot.isEmpty())
            return;
        s_cluster = new DqliteCluster;
        if (!s_cluster->start(whyNot)) {
            s_startFailure = whyNot;
            return;
        }
        QString address = ClusterAddress{s_cluster->addresses(), QStringLiteral("shop")}.url();
        std::unique_ptr<RemoteDatabase> database = RemoteDatabase::open(address, whyNot);
        qint64 changed = 0;
        const QString statements[] = {
            QStringLiteral("CREATE TABLE item(name TEXT, price REAL, code TEXT, picture BLOB)"),
            QStringLiteral("INSERT INTO item(rowid, name, price, code, picture) WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL "
                           "SELECT x + 1 FROM n WHERE x < %1) SELECT x * 2, 'item ' || x, x / 4.0, "
                           "CASE x % 3 WHEN 0 THEN 'Ärger' WHEN 1 THEN 'plain' END, zeroblob(x % 7) FROM n")
                .arg(kRows),
            QStringLiteral("CREATE VIEW cheap AS SELECT name, price FROM item WHERE price < 10"),
        };
        if (!database || !database->connect().ok())
            s_startFailure = QStringLiteral("the cluster did not take the connection: ") + whyNot;
        for (const QString& sql : statements) {
            if (s_startFailure.isEmpty() && !database->exec(sql, {}, changed).ok())
                s_startFailure = QStringLiteral("the fixture could not be made: ") + sql;
        }
    }

    static void TearDownTestSuite()
    {
        delete s_cluster;
        s_cluster = nullptr;
    }

    void SetUp() override
    {
        TestHome::SetUp();
        const QString whyNot = DqliteCluster::unavailableReason();
        if (!whyNot.isEmpty())
            GTEST_SKIP() << whyNot.toStdString();
        ASSERT_TRUE(s_startFailure.isEmpty()) << s_startFailure.toStdString();
        m_host = std::make_unique<SqlWorkerHost>();
        QSignalSpy opened(m_host->events(), &WorkerEvents::fileOpened);
        const ExecutionId id = m_host->openFile(address());
        const QList<QVariant> report = waitFor(opened, id);
        ASSERT_FALSE(report.isEmpty());
        ASSERT_EQ(report[1].toInt(), SQLITE_OK) << report[2].toString().toStdString();
        m_tables = report[3].toStringList();
        m_views = report[4].toStringList();
    }

    static QString address() { return ClusterAddress{s_cluster->addresses(), QStringLiteral("shop")}.url(); }

    // The first page of a read and its complete count.
    struct Shown
    {
        ReadTicket ticket;
        QStringList columns;
        RowPage firstPage;
        qint64 count = -1;
    };
    Shown browse(const QString& table, int sortColumn = -1, bool descending = false, const QStringList& filters = {})
    {
        QSignalSpy ready(m_host->events(), &WorkerEvents::sourceReady);
        QSignalSpy failed(m_host->events(), &WorkerEvents::sourceFailed);
        QSignalSpy counted(m_host->events(), &WorkerEvents::rowsCounted);
        Shown shown;
        shown.ticket = m_host->browse(table, sortColumn, descending, filters);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !ready.isEmpty() || !failed.isEmpty(); }, kWaitMs));
        if (ready.isEmpty()) {
            ADD_FAILURE() << (failed.isEmpty() ? "no answer" : failed.first().value(3).toString().toStdString());
            return shown;
        }
        shown.columns = ready.first().value(1).toStringList();
        shown.firstPage = ready.first().value(2).value<RowPage>();
        const bool complete = ready.first().value(3).toBool();
        if (complete) {
            shown.count = shown.firstPage.rowCount();
            return shown;
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return !counted.isEmpty() && counted.last().value(2).toBool(); }, kWaitMs));
        if (!counted.isEmpty())
            shown.count = counted.last().value(1).toLongLong();
        return shown;
    }

    RowPage page(ReadTicket ticket, qint64 number)
    {
        QSignalSpy read(m_host->events(), &WorkerEvents::pageRead);
        QSignalSpy failed(m_host->events(), &WorkerEvents::pageFailed);
        m_host->readPage(ticket, number);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !read.isEmpty() || !failed.isEmpty(); }, kWaitMs));
        if (!failed.isEmpty())
            ADD_FAILURE() << failed.first().value(3).toString().toStdString();
        return read.isEmpty() ? RowPage() : read.first().value(1).value<RowPage>();
    }

    RunOutcome run(const QString& sql, QList<QueryResult>* kept = nullptr)
    {
        QSignalSpy ran(m_host->events(), &WorkerEvents::consoleRan);
        QSignalSpy results(m_host->events(), &WorkerEvents::resultsKept);
        const SqlWorkerHost::ConsoleRun started = m_host->runConsole(sql);
        const QList<QVariant> report = waitFor(ran, started.id);
        EXPECT_FALSE(report.isEmpty());
        if (kept && !results.isEmpty())
            *kept = results.last().value(1).value<QList<QueryResult>>();
        return report.isEmpty() ? RunOutcome() : report[1].value<RunOutcome>();
    }

    QString shell(const QString& sql) const { return s_cluster->shell(QStringLiteral("shop"), sql + u'\n'); }

    static DqliteCluster* s_cluster;
    static QString s_startFailure;
    std::unique_ptr<SqlWorkerHost> m_host;
    QStringList m_tables;
    QStringList m_views;
};

DqliteCluster* RemoteWorkerTest::s_cluster = nullptr;
QString RemoteWorkerTest::s_startFailure;

TEST_F(RemoteWorkerTest, TablesAndViewsAreListedAndRowsComeInPagesWithTheirCount)
{
    EXPECT_TRUE(m_tables.contains(QStringLiteral("item")));
    EXPECT_EQ(m_views, QStringList{QStringLiteral("cheap")});

    const Shown shown = browse(QStringLiteral("item"));
    EXPECT_EQ(shown.columns, QStringList({"name", "price", "code", "picture"}));
    ASSERT_EQ(shown.firstPage.rowCount(), kPage);
    EXPECT_EQ(shown.firstPage.cell(0, 0), QStringLiteral("item 1"));
    EXPECT_EQ(shown.firstPage.cell(0, 1), QStringLiteral("0.25"));
    EXPECT_EQ(shown.firstPage.type(0, 3), SQLITE_BLOB);
    EXPECT_EQ(shown.firstPage.cell(0, 3), QStringLiteral("1")) << "a BLOB's cell holds its size";
    EXPECT_EQ(shown.firstPage.keyOf(0), QVariantList{QVariant(qint64(2))}) << "rows carry their rowid, to be changed";
    EXPECT_EQ(shown.count, kRows);

    const qint64 lastPage = (kRows - 1) / kPage;
    const RowPage last = page(shown.ticket, lastPage);
    ASSERT_EQ(last.rowCount(), kRows - lastPage * kPage);
    EXPECT_EQ(last.cell(last.rowCount() - 1, 0), QStringLiteral("item %1").arg(kRows));
    const RowPage middle = page(shown.ticket, 5);
    EXPECT_EQ(middle.cell(0, 0), QStringLiteral("item %1").arg(5 * kPage + 1));

    const Shown view = browse(QStringLiteral("cheap"));
    EXPECT_EQ(view.count, 39);
    EXPECT_EQ(view.firstPage.keyCount, 0) << "a view's rows have no key";
}

TEST_F(RemoteWorkerTest, SortedAndFilteredReadsAreTheServersOwn)
{
    const Shown sorted = browse(QStringLiteral("item"), 1, true);
    EXPECT_EQ(sorted.firstPage.cell(0, 0), QStringLiteral("item %1").arg(kRows));
    EXPECT_EQ(sorted.count, kRows);
    const RowPage second = page(sorted.ticket, 1);
    EXPECT_EQ(second.cell(0, 0), QStringLiteral("item %1").arg(kRows - kPage));

    struct Case
    {
        const char* what;
        QStringList filters;
        qint64 rows;
    };
    const Case cases[] = {
        {"a text found in any case of its ASCII letters", {"", "", "PLAIN"}, kRows / 3},
        {"a comparison", {"", "<= 2.5"}, 10},
        {"NULL", {"", "", "NULL"}, kRows / 3},
        {"texts of two columns together", {"item 1", "", "plain"}, 373},
        {"a pattern's own characters are taken as they are", {"%"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(browse(QStringLiteral("item"), -1, false, c.filters).count, c.rows);
    }
}

TEST_F(RemoteWorkerTest, TheConsoleRunsStatementsAndStopEndsALongOne)
{
    QList<QueryResult> kept;
    const RunOutcome outcome = run(QStringLiteral("SELECT name, price FROM item WHERE rowid <= 600; SELECT count(*) FROM item"), &kept);
    ASSERT_EQ(outcome.code, SQLITE_OK) << outcome.message.toStdString();
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[0].rowsReturned, 300);
    EXPECT_EQ(kept[0].pages.size(), 2) << "kept rows come in pages as the grid shows them";
    EXPECT_EQ(kept[1].pages.first().cell(0, 0), QString::number(kRows));

    QSignalSpy ran(m_host->events(), &WorkerEvents::consoleRan);
    // Rows without end, each a few milliseconds of the server's work: the server hears a stop
    // between the parts of rows it sends (a single step that never ends, it cannot hear).
    const SqlWorkerHost::ConsoleRun endless = m_host->runConsole(QStringLiteral(
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT x, printf('%.1000c', 'x'), "
        "(SELECT count(*) FROM (WITH RECURSIVE m(y) AS (SELECT 1 UNION ALL SELECT y + 1 FROM m WHERE y < 5000) "
        "SELECT y FROM m)) FROM n; SELECT 'not reached'"));
    // The rows come on until the stop.
    EXPECT_FALSE(ran.wait(300));
    m_host->stop();
    const QList<QVariant> stopped = waitFor(ran, endless.id);
    ASSERT_FALSE(stopped.isEmpty());
    EXPECT_EQ(stopped[1].value<RunOutcome>().code, SQLITE_INTERRUPT);

    EXPECT_EQ(run(QStringLiteral("SELECT 1")).code, SQLITE_OK) << "the connection works on after a stop";

    // The names are listed again after a statement that changes the schema, and only then.
    QSignalSpy listed(m_host->events(), &WorkerEvents::namesListed);
    ASSERT_EQ(run(QStringLiteral("SELECT count(*) FROM item")).code, SQLITE_OK);
    EXPECT_TRUE(listed.isEmpty());
    ASSERT_EQ(run(QStringLiteral("CREATE TABLE IF NOT EXISTS basket(x)")).code, SQLITE_OK);
    ASSERT_EQ(listed.size(), 1);
    EXPECT_TRUE(listed.first().value(1).toStringList().contains(QStringLiteral("basket")));
    ASSERT_EQ(run(QStringLiteral("DROP TABLE basket")).code, SQLITE_OK);
    ASSERT_EQ(listed.size(), 2);
    EXPECT_FALSE(listed.last().value(1).toStringList().contains(QStringLiteral("basket")));
}

// A last query that only reads is shown as a table's rows are: its first page at once, the
// rest read again a page at a time, counted, and sorted and filtered on the server.
TEST_F(RemoteWorkerTest, AQueryThatOnlyReadsIsPagedSortedAndFiltered)
{
    QSignalSpy ready(m_host->events(), &WorkerEvents::sourceReady);
    QSignalSpy counted(m_host->events(), &WorkerEvents::rowsCounted);
    const RunOutcome outcome = run(QStringLiteral("SELECT name, price, name FROM item"));
    ASSERT_EQ(outcome.code, SQLITE_OK) << outcome.message.toStdString();
    EXPECT_TRUE(outcome.sortable);
    EXPECT_EQ(outcome.storedRows, -1) << "its rows are not kept";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ready.isEmpty(); }, kWaitMs));
    const ReadTicket ticket = ready.first().value(0).value<ReadTicket>();
    EXPECT_EQ(ready.first().value(2).value<RowPage>().rowCount(), kPage);
    EXPECT_FALSE(ready.first().value(3).toBool());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !counted.isEmpty() && counted.last().value(2).toBool(); }, kWaitMs));
    EXPECT_EQ(counted.last().value(1).toLongLong(), kRows);
    EXPECT_EQ(page(ticket, 3).cell(0, 0), QStringLiteral("item %1").arg(3 * kPage + 1));

    ready.clear();
    counted.clear();
    // Two columns of one name are told apart by their place.
    m_host->readQuery(1, true, {QString(), QString(), QStringLiteral("item 29")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ready.isEmpty(); }, kWaitMs));
    const RowPage sorted = ready.first().value(2).value<RowPage>();
    ASSERT_GT(sorted.rowCount(), 0);
    EXPECT_EQ(sorted.cell(0, 0), QStringLiteral("item 2999"));
    EXPECT_EQ(sorted.rowCount(), 111) << "item 29, 290-299, 2900-2999";

    // A query that writes is run once and its rows kept.
    QList<QueryResult> kept;
    const RunOutcome written = run(QStringLiteral("UPDATE item SET code = code WHERE rowid = 1 RETURNING rowid"), &kept);
    EXPECT_EQ(written.code, SQLITE_OK) << written.message.toStdString();
    EXPECT_FALSE(written.sortable);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(kept[0].stored);
}

TEST_F(RemoteWorkerTest, ACellChangedAndRowsDeletedAreSeenThroughTheDqliteShell)
{
    QSignalSpy applied(m_host->events(), &WorkerEvents::changeApplied);
    RowChange set;
    set.kind = RowChange::Kind::SetValue;
    set.table = QStringLiteral("item");
    set.keys = {{qint64(5000)}, {qint64(5002)}};
    set.columns = {QStringLiteral("name"), QStringLiteral("price")};
    set.values = {QStringLiteral("changed 'by' the window"), 99.5};
    ExecutionId id = m_host->applyChange(set);
    QList<QVariant> report = waitFor(applied, id);
    ASSERT_FALSE(report.isEmpty());
    ChangeOutcome outcome = report[1].value<ChangeOutcome>();
    ASSERT_TRUE(outcome.ok()) << outcome.message.toStdString();
    EXPECT_EQ(outcome.rows, 2);
    EXPECT_FALSE(outcome.undoable);
    const QString shown = shell(QStringLiteral("SELECT name, typeof(price), price FROM item WHERE rowid IN (5000, 5002) ORDER BY rowid"));
    EXPECT_TRUE(shown.contains(QStringLiteral("changed 'by' the window"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("real"))) << shown.toStdString();

    // A row of its own, so that the other tests find every row they expect.
    shell(QStringLiteral("INSERT INTO item(rowid, name) VALUES (99999, 'doomed')"));
    RowChange remove;
    remove.kind = RowChange::Kind::DeleteRows;
    remove.table = QStringLiteral("item");
    remove.keys = {{qint64(99999)}};
    id = m_host->applyChange(remove);
    report = waitFor(applied, id);
    ASSERT_FALSE(report.isEmpty());
    EXPECT_EQ(report[1].value<ChangeOutcome>().rows, 1);
    EXPECT_TRUE(shell(QStringLiteral("SELECT count(*) FROM item WHERE rowid = 99999")).contains(u'0'));

    // A row gone since is said, and changes nothing.
    set.keys = {{qint64(99999)}};
    set.columns = {QStringLiteral("name")};
    set.values = {QStringLiteral("ghost")};
    id = m_host->applyChange(set);
    report = waitFor(applied, id);
    ASSERT_FALSE(report.isEmpty());
    EXPECT_FALSE(report[1].value<ChangeOutcome>().ok());
    EXPECT_FALSE(shell(QStringLiteral("SELECT count(*) FROM item WHERE name = 'ghost'")).contains(u'1'));
}

// What a value's type and bytes are to SQLite: "typeof hex bits", as the shell is asked below.
// hex() of a REAL is that of its text, which rounds to 15 digits ("0.3" for 0.1 + 0.2, "0.0"
// for -0.0); the 17 digits of printf tell every double apart.
QString typeAndHex(const QVariant& value)
{
    sqlite3* connection = nullptr;
    sqlite3_open(":memory:", &connection);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(connection, "SELECT typeof(?1) || ' ' || hex(?1) || ' ' || printf('%.17g', ?1)", -1, &statement,
                       nullptr);
    bindValue(statement, 1, value);
    sqlite3_step(statement);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    sqlite3_close(connection);
    return text;
}

// Values set through the grid arrive on the cluster as they were given, type and bytes, in a
// table and a column of odd names; one the protocol would cut is refused and changes nothing.
TEST_F(RemoteWorkerTest, ValuesSetComeBackByteForByteThroughTheDqliteShell)
{
    const QString table = QStringLiteral("odd \"name\" %41");
    ASSERT_EQ(run(QStringLiteral("CREATE TABLE IF NOT EXISTS \"odd \"\"name\"\" %41\"(\"va lue\"); DELETE FROM \"odd \"\"name\"\" %41\"; "
                                 "INSERT INTO \"odd \"\"name\"\" %41\"(rowid, \"va lue\") VALUES (1, 0), (2, 0), (3, 0), (4, 0), "
                                 "(5, 0), (6, 0), (7, 0), (8, 0)")).code, SQLITE_OK);
    const QVariantList values = {0.1 + 0.2, 1e308 * 10, -0.0, QByteArray("\0\xff\x01blob", 8), QStringLiteral("%41"),
                                 QStringLiteral("ünï 😀 code"), qint64(-9223372036854775807LL - 1), QVariant()};
    QSignalSpy applied(m_host->events(), &WorkerEvents::changeApplied);
    RowChange set;
    set.kind = RowChange::Kind::SetValue;
    set.table = table;
    for (qsizetype row = 0; row < values.size(); ++row) {
        set.keys.append(QVariantList{qint64(row + 1)});
        set.columns.append(QStringLiteral("va lue"));
    }
    set.values = values;
    const QList<QVariant> report = waitFor(applied, m_host->applyChange(set));
    ASSERT_FALSE(report.isEmpty());
    ASSERT_TRUE(report[1].value<ChangeOutcome>().ok()) << report[1].value<ChangeOutcome>().message.toStdString();
    const QString everyValue = QStringLiteral("SELECT typeof(\"va lue\") || ' ' || hex(\"va lue\") || ' ' || printf('%.17g', \"va lue\") FROM \"odd \"\"name\"\" %41\" ORDER BY rowid");
    const QString shown = shell(everyValue);
    for (const QVariant& value : values) {
        SCOPED_TRACE(value.toString().toStdString());
        EXPECT_TRUE(shown.contains(typeAndHex(value))) << shown.toStdString();
    }

    // Refused whole: the other cell of the change keeps its value too.
    set.keys = {{qint64(1)}, {qint64(2)}};
    set.columns = {QStringLiteral("va lue"), QStringLiteral("va lue")};
    set.values = {QStringLiteral("fine"), QString::fromUtf8("cut\0here", 8)};
    const QList<QVariant> refused = waitFor(applied, m_host->applyChange(set));
    ASSERT_FALSE(refused.isEmpty());
    EXPECT_FALSE(refused[1].value<ChangeOutcome>().ok());
    EXPECT_EQ(shell(everyValue), shown);
}

// A transaction the console leaves open is said, as for a file, so that it is committed
// rather than lost with the connection.
TEST_F(RemoteWorkerTest, ATransactionLeftOpenIsSaidAndCommitted)
{
    const RunOutcome outcome = run(QStringLiteral("BEGIN; UPDATE item SET name = 'inside' WHERE rowid = 8"));
    ASSERT_EQ(outcome.code, SQLITE_OK) << outcome.message.toStdString();
    EXPECT_TRUE(outcome.transactionOpen);
    EXPECT_EQ(outcome.changes, 1);
    EXPECT_FALSE(shell(QStringLiteral("SELECT name FROM item WHERE rowid = 8")).contains(QStringLiteral("inside")));

    QSignalSpy committed(m_host->events(), &WorkerEvents::transactionCommitted);
    const QList<QVariant> report = waitFor(committed, m_host->commitTransaction());
    ASSERT_FALSE(report.isEmpty());
    EXPECT_EQ(report[1].toInt(), SQLITE_OK) << report[2].toString().toStdString();
    EXPECT_TRUE(shell(QStringLiteral("SELECT name FROM item WHERE rowid = 8")).contains(QStringLiteral("inside")));
    EXPECT_FALSE(run(QStringLiteral("SELECT 1")).transactionOpen);
}

// A stop that ends statements which began a transaction takes their work back, as in a file:
// nothing is left open holding the cluster's database.
TEST_F(RemoteWorkerTest, AStopTakesBackTheTransactionTheStatementsBegan)
{
    QSignalSpy ran(m_host->events(), &WorkerEvents::consoleRan);
    const SqlWorkerHost::ConsoleRun started = m_host->runConsole(QStringLiteral(
        "BEGIN; UPDATE item SET name = 'half done' WHERE rowid = 16; "
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT x, printf('%.1000c', 'x'), "
        "(SELECT count(*) FROM (WITH RECURSIVE m(y) AS (SELECT 1 UNION ALL SELECT y + 1 FROM m WHERE y < 5000) "
        "SELECT y FROM m)) FROM n; SELECT 'not reached'"));
    EXPECT_FALSE(ran.wait(300));  // the rows come on until the stop
    m_host->stop();
    const QList<QVariant> report = waitFor(ran, started.id);
    ASSERT_FALSE(report.isEmpty());
    const RunOutcome outcome = report[1].value<RunOutcome>();
    EXPECT_EQ(outcome.code, SQLITE_INTERRUPT);
    EXPECT_FALSE(outcome.transactionOpen);
    EXPECT_EQ(outcome.message, ConsoleRun::stoppedAndRolledBack());
    EXPECT_FALSE(shell(QStringLiteral("SELECT name FROM item WHERE rowid = 16")).contains(QStringLiteral("half done")));
    // Another client can write: no transaction holds the database.
    EXPECT_FALSE(shell(QStringLiteral("UPDATE item SET code = code WHERE rowid = 16")).contains(QStringLiteral("Error")));
}

TEST_F(RemoteWorkerTest, CopiesAndExportsCarryWholeValues)
{
    const Shown shown = browse(QStringLiteral("item"));
    QSignalSpy copied(m_host->events(), &WorkerEvents::rowsCopied);
    const TransferId copy = m_host->copyRows(shown.ticket, {0, 2}, {0, 1, 2}, false);
    const QList<QVariant> report = waitFor(copied, copy);
    ASSERT_FALSE(report.isEmpty());
    EXPECT_EQ(report[1].toString(), QStringLiteral("item 1\t0.25\tplain\nitem 2\t0.5\t\n"));

    const QString path = pathInHome(QStringLiteral("items.csv"));
    QSignalSpy exported(m_host->events(), &WorkerEvents::exported);
    const TransferId exporting = m_host->exportRows(shown.ticket, path, ExportFormat::Kind::Csv, ',');
    const QList<QVariant> done = waitFor(exported, exporting);
    ASSERT_FALSE(done.isEmpty());
    EXPECT_EQ(done[1].toLongLong(), shown.count);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("\nitem 3,0.75,Ärger,")) << text.left(200).toStdString();
    EXPECT_EQ(text.count('\n'), shown.count + 1) << "a line of names, then every row";
}

TEST_F(RemoteWorkerTest, WhatOnlyAFileOffersIsRefusedSayingSo)
{
    QSignalSpy structure(m_host->events(), &WorkerEvents::structureRead);
    const ExecutionId read = m_host->readStructure();
    const QList<QVariant> report = waitFor(structure, read);
    ASSERT_FALSE(report.isEmpty());
    EXPECT_NE(report[1].toInt(), SQLITE_OK);
    EXPECT_TRUE(report[2].toString().contains(QStringLiteral("dqlite cluster"))) << report[2].toString().toStdString();

    QSignalSpy applied(m_host->events(), &WorkerEvents::changeApplied);
    RowChange insert;
    insert.kind = RowChange::Kind::InsertRow;
    insert.table = QStringLiteral("item");
    insert.columns = {QStringLiteral("name")};
    insert.values = {QStringLiteral("new")};
    const QList<QVariant> refused = waitFor(applied, m_host->applyChange(insert));
    ASSERT_FALSE(refused.isEmpty());
    EXPECT_FALSE(refused[1].value<ChangeOutcome>().ok());
    EXPECT_FALSE(shell(QStringLiteral("SELECT count(*) FROM item WHERE name = 'new'")).contains(u'1'));
}

// The leader's process killed while its rows are shown: the next page comes from the new
// leader, and the window hears that the leader changed.
TEST(RemoteWorkerLeader, TheNextPageComesFromTheNewLeaderAndItIsSaid)
{
    QString whyNot = DqliteCluster::unavailableReason();
    if (!whyNot.isEmpty())
        GTEST_SKIP() << whyNot.toStdString();
    DqliteCluster cluster;
    ASSERT_TRUE(cluster.start(whyNot)) << whyNot.toStdString();
    ClusterClient client({cluster.addresses(), QStringLiteral("votes"), {}, 15000});
    ASSERT_TRUE(client.connect().ok());
    ClusterNode::ExecResult made;
    ASSERT_TRUE(client.exec(QStringLiteral("CREATE TABLE vote(who TEXT)"), {}, made).ok());
    ASSERT_TRUE(client.exec(QStringLiteral("INSERT INTO vote WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                                           "FROM n WHERE x < 1000) SELECT 'voter ' || x FROM n"), {}, made).ok());

    SqlWorkerHost host;
    QSignalSpy opened(host.events(), &WorkerEvents::fileOpened);
    const ExecutionId open = host.openFile(ClusterAddress{cluster.addresses(), QStringLiteral("votes")}.url());
    const QList<QVariant> report = waitFor(opened, open);
    ASSERT_FALSE(report.isEmpty());
    ASSERT_EQ(report[1].toInt(), SQLITE_OK) << report[2].toString().toStdString();
    QSignalSpy ready(host.events(), &WorkerEvents::sourceReady);
    const ReadTicket ticket = host.browse(QStringLiteral("vote"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ready.isEmpty(); }, kWaitMs));

    // The client above and the worker found the same leader: there is one.
    const int leader = cluster.nodeAt(client.leaderAddress());
    ASSERT_GE(leader, 0);
    cluster.kill(leader);
    QSignalSpy read(host.events(), &WorkerEvents::pageRead);
    QSignalSpy failed(host.events(), &WorkerEvents::pageFailed);
    QSignalSpy noticed(host.events(), &WorkerEvents::remoteNotice);
    host.readPage(ticket, 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !read.isEmpty() || !failed.isEmpty(); }, kWaitMs));
    ASSERT_TRUE(failed.isEmpty()) << failed.first().value(3).toString().toStdString();
    EXPECT_EQ(read.first().value(1).value<RowPage>().cell(0, 0), QStringLiteral("voter %1").arg(2 * kPage + 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !noticed.isEmpty(); }, kWaitMs));
    EXPECT_TRUE(noticed.first().value(0).toString().contains(QStringLiteral("leader"))) << noticed.first().value(0).toString().toStdString();
}

TEST(RemoteWorkerOpen, AnAddressNoServerAnswersFailsWithAMessage)
{
    SqlWorkerHost host;
    QSignalSpy opened(host.events(), &WorkerEvents::fileOpened);
    const ExecutionId id = host.openFile(QStringLiteral("dqlite://127.0.0.1:1/x"));
    // Stop ends the search for a leader that never answers.
    host.stop();
    const QList<QVariant> report = waitFor(opened, id);
    ASSERT_FALSE(report.isEmpty());
    EXPECT_NE(report[1].toInt(), SQLITE_OK);

    const ExecutionId wrong = host.openFile(QStringLiteral("dqlite://no-port/x"));
    const QList<QVariant> refused = waitFor(opened, wrong);
    ASSERT_FALSE(refused.isEmpty());
    EXPECT_EQ(refused[1].toInt(), SQLITE_CANTOPEN);
    EXPECT_FALSE(refused[2].toString().isEmpty());
}
}  // namespace
