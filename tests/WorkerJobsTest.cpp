#include "TestHome.h"

#include "db/ConsoleRun.h"
#include "db/JobGate.h"
#include "db/RowChange.h"
#include "db/RunOutcome.h"
#include "db/SqlWorkerHost.h"
#include "db/WorkerEvents.h"
#include "db/WorkerFile.h"
#include "db/SqliteConnection.h"
#include "db/DB.h"
#include "db/SqliteStatement.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include <sqlite3.h>

namespace {

using Kind = JobGate::Kind;
using Start = JobGate::Start;

// What a job of each kind meets at the gate after a newer read was announced and a stop came.
TEST(JobGateTest, NewerReadsEndReadsAndAStopEndsWhatWasAskedForBeforeIt)
{
    SqliteConnection connection;
    JobGate gate(connection);
    gate.supersedeReads(5);
    gate.stop(6, 7, 2);

    struct Case
    {
        const char* what;
        Kind kind;
        quint64 id;
        Start expected;
    };
    const Case cases[] = {
        {"an older read's first page", Kind::FirstPage, 4, Start::Superseded},
        {"an older read's count", Kind::Count, 4, Start::Superseded},
        {"a page of a read the stop came after", Kind::Page, 5, Start::Run},
        {"a read stopped before it began", Kind::FirstPage, 6, Start::Stopped},
        {"a page of that read: a stop leaves the rows shown readable", Kind::Page, 6, Start::Run},
        {"a read asked for after the stop", Kind::FirstPage, 7, Start::Run},
        {"statements asked for before the stop", Kind::Statements, 7, Start::Stopped},
        {"statements asked for after the stop", Kind::Statements, 8, Start::Run},
        {"a copy asked for before the stop", Kind::Copy, 2, Start::Stopped},
        {"an export asked for after the stop", Kind::Export, 3, Start::Run},
        {"a value read asked for after the stop, older than the newest read", Kind::Value, 4, Start::Run},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Start start = gate.begin(c.kind, c.id);
        EXPECT_EQ(start, c.expected);
        if (start == Start::Run) {
            EXPECT_FALSE(gate.end());
        }
    }
}

TEST(JobGateTest, AStopReachesTheJobThatRunsAndANewerReadOnlyAnOlderRead)
{
    SqliteConnection connection;
    JobGate gate(connection);

    ASSERT_EQ(gate.begin(Kind::Statements, 1), Start::Run);
    gate.supersedeReads(9);
    EXPECT_FALSE(gate.isInterrupted()) << "statements are no read: a newer read leaves them running";
    gate.stop(0, 1, 0);
    EXPECT_TRUE(gate.isInterrupted());
    EXPECT_TRUE(gate.end());

    ASSERT_EQ(gate.begin(Kind::Page, 9), Start::Run);
    gate.supersedeReads(10);
    EXPECT_TRUE(gate.end()) << "a newer read ends an older one's page";

    gate.shutDown();
    EXPECT_EQ(gate.begin(Kind::Statements, 100), Start::Stopped);
    EXPECT_EQ(gate.begin(Kind::FirstPage, 100), Start::Superseded);
}

class WorkerLogTest : public TestHome
{
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        // `bad` fails at its first row; in `late`, the row that fails comes after the first page.
        path = makeDatabase(pathInHome(QStringLiteral("logs.sqlite3")),
                            QStringLiteral("CREATE VIEW bad AS SELECT abs(-9223372036854775808) AS x;"));
        QSignalSpy opened(host.events(), &WorkerEvents::fileOpened);
        host.openFile(path);
        ASSERT_TRUE(opened.wait(20000));
        ASSERT_EQ(opened.first().at(1).toInt(), SQLITE_OK);
    }

    // The lines logged until the read with `ticket` failed.
    QStringList linesOfFailedRead(const std::function<quint64()>& read)
    {
        LogCapture log;
        QSignalSpy failed(host.events(), &WorkerEvents::sourceFailed);
        const quint64 ticket = read();
        while (failed.isEmpty() || failed.last().at(0).toULongLong() != ticket) {
            if (!failed.wait(20000))
                return {QStringLiteral("no failure")};
        }
        return log.lines();
    }

    QString path;
    SqlWorkerHost host;
};

TEST_F(WorkerLogTest, AFailedReadNamesWhatRan)
{
    // Only the table's own rows are what DB's row query reads; a sorted or filtered read is not.
    struct Case
    {
        const char* what;
        int sortColumn;
        QStringList filters;
        const char* line;
    };
    const Case cases[] = {
        {"the rows as they are", -1, {}, "[DB](getRecordsBySQL):Select Failed."},
        {"sorted", 0, {}, "[DB](browse):Select Failed."},
        {"filtered", -1, {QStringLiteral("1")}, "[DB](browse):Select Failed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList lines =
            linesOfFailedRead([&] { return host.browse(QStringLiteral("bad"), c.sortColumn, false, c.filters); });
        EXPECT_EQ(lines.join(QLatin1Char('\n')).toStdString(), c.line);
    }
}

TEST_F(WorkerLogTest, AQuerySortThatFailsNamesTheSort)
{
    QSignalSpy ready(host.events(), &WorkerEvents::sourceReady);
    const SqlWorkerHost::ConsoleRun run = host.runConsole(QStringLiteral(
        "WITH RECURSIVE c(x) AS (VALUES (1) UNION ALL SELECT x + 1 FROM c WHERE x < 1000) "
        "SELECT x, CASE WHEN x = 1000 THEN abs(-9223372036854775808) ELSE x END AS y FROM c"));
    while (ready.isEmpty() || ready.last().at(0).toULongLong() != run.ticket)
        ASSERT_TRUE(ready.wait(20000)) << "the first page holds rows before the failing one";

    const QStringList lines = linesOfFailedRead([&] { return host.readQuery(1, true); });
    EXPECT_EQ(lines.join(QLatin1Char('\n')).toStdString(), "[DB](readQuery):Select Failed.");
}

TEST_F(WorkerLogTest, AChangeOrACommitThatFailsNamesWhatRan)
{
    makeDatabase(path, QStringLiteral("CREATE TABLE t(a NOT NULL); INSERT INTO t VALUES (1);"
                                      "CREATE TABLE parent(id INTEGER PRIMARY KEY);"
                                      "CREATE TABLE child(p REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)"));
    LogCapture log;
    QSignalSpy applied(host.events(), &WorkerEvents::changeApplied);
    RowChange change;
    change.table = QStringLiteral("t");
    change.keys = {{QVariant(1)}};
    change.columns = {QStringLiteral("a")};
    host.applyChange(change);  // to NULL
    ASSERT_TRUE(applied.wait(20000));
    EXPECT_EQ(log.lines().join(QLatin1Char('\n')).toStdString(), "[RowWriter]->(apply):NOT NULL constraint failed: t.a");

    log.clear();
    QSignalSpy ran(host.events(), &WorkerEvents::consoleRan);
    host.runConsole(QStringLiteral("BEGIN; INSERT INTO child VALUES (5)"));
    ASSERT_TRUE(ran.wait(20000));
    ASSERT_TRUE(ran.first().at(1).value<RunOutcome>().transactionOpen);
    QSignalSpy committed(host.events(), &WorkerEvents::transactionCommitted);
    host.commitTransaction();
    ASSERT_TRUE(committed.wait(20000));
    ASSERT_NE(committed.first().at(1).toInt(), SQLITE_OK) << "the deferred key refuses the commit";
    EXPECT_EQ(log.lines().join(QLatin1Char('\n')).toStdString(),
              "[SqlWorker]->(commitTransaction):FOREIGN KEY constraint failed");
}

TEST_F(WorkerLogTest, ParametersAreBoundByTheirNamesNeverPastedIntoTheText)
{
    QSignalSpy ran(host.events(), &WorkerEvents::consoleRan);
    const QVariantHash values{{QStringLiteral(":text"), QStringLiteral("it's'); DROP TABLE p; --")},
                              {QStringLiteral("?2"), qint64(42)},
                              {QStringLiteral("@n"), QVariant()},
                              {QStringLiteral("$r"), 2.5}};
    host.runConsole(QStringLiteral("CREATE TABLE p(v); INSERT INTO p VALUES (:text), (?), (@n), ($r), (:unnamed)"), values);
    ASSERT_TRUE(ran.wait(20000));
    ASSERT_EQ(ran.first().at(1).value<RunOutcome>().code, SQLITE_OK);

    const DB::Connection reader = [&] {
        sqlite3* raw = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &raw);
        return DB::Connection(raw);
    }();
    const SqliteStatement rows = prepareStatement(reader.get(), QStringLiteral("SELECT typeof(v), quote(v) FROM p ORDER BY rowid"));
    QStringList stored;
    while (sqlite3_step(rows.get()) == SQLITE_ROW)
        stored << columnValue(rows.get(), 0).toString() + QLatin1Char(' ') + columnValue(rows.get(), 1).toString();
    EXPECT_EQ(stored, (QStringList{"text 'it''s''); DROP TABLE p; --'", "integer 42", "null NULL", "real 2.5", "null NULL"}));
}

TEST_F(WorkerLogTest, EachQueryOfARunKeepsItsRowsReadWholeOnlyWhenSomethingWritesAfterIt)
{
    WorkerFile file;
    QString message;
    makeDatabase(path, QStringLiteral("CREATE TABLE t(x); WITH RECURSIVE c(n) AS (VALUES (1) UNION ALL SELECT n + 1 FROM c "
                                      "WHERE n < 300) INSERT INTO t SELECT n FROM c"));
    ASSERT_EQ(file.open(path, message), SQLITE_OK);
    JobGate gate(file.connection());
    ConsoleRun console(file, gate);
    ASSERT_EQ(gate.begin(JobGate::Kind::Statements, 1), JobGate::Start::Run);
    const ConsoleRun::Result run = console.run(QStringLiteral(
        "SELECT 'a' AS a; SELECT x FROM t; UPDATE t SET x = x * 10; SELECT x FROM t; SELECT 'last' AS l"));
    gate.end();

    ASSERT_EQ(run.outcome.code, SQLITE_OK) << qPrintable(run.outcome.message);
    ASSERT_EQ(run.earlier.size(), 3);
    ASSERT_TRUE(run.shown.has_value());
    struct Expected
    {
        int statement;
        bool stored;
        bool browsable;
        QString firstValue;
    };
    const Expected expected[] = {
        {1, true, false, QStringLiteral("a")},
        {2, true, false, QStringLiteral("1")},  // as it was before the update
        {4, false, true, QStringLiteral("10")},  // nothing wrote after it: read again on demand
        {5, false, false, QStringLiteral("last")},
    };
    QList<ConsoleRun::ShownQuery> queries = run.earlier;
    queries.append(*run.shown);
    for (qsizetype n = 0; n < queries.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(queries[n].statement, expected[n].statement);
        EXPECT_EQ(queries[n].stored, expected[n].stored);
        EXPECT_EQ(queries[n].browsable, expected[n].browsable);
        EXPECT_EQ(queries[n].pages.first().cells.value(0), expected[n].firstValue);
    }
    EXPECT_EQ(run.outcome.changesByStatement, (QMap<int, qint64>{{3, 300}}));
    EXPECT_EQ(run.earlier[1].rowsReturned, 300) << "read whole before the update";
}

TEST_F(WorkerLogTest, TheQueriesBeforeTheOneShownAreHandedOverAndShownOnRequest)
{
    QSignalSpy kept(host.events(), &WorkerEvents::resultsKept);
    QSignalSpy ran(host.events(), &WorkerEvents::consoleRan);
    host.runConsole(QStringLiteral("SELECT 1 AS one; SELECT 'two' AS two, 2 AS n; SELECT 3 AS three"));
    ASSERT_TRUE(ran.wait(20000));
    ASSERT_EQ(kept.size(), 1) << "handed over before the run's outcome";
    const QList<QueryResult> results = kept.first().at(1).value<QList<QueryResult>>();
    ASSERT_EQ(results.size(), 3);
    EXPECT_EQ(results[1].statement, 2);
    EXPECT_EQ(results[2].statement, 3);
    EXPECT_EQ(ran.first().at(1).value<RunOutcome>().shownStatement, 3);

    QSignalSpy ready(host.events(), &WorkerEvents::sourceReady);
    const ReadTicket ticket = host.showResult(results[1]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ready.isEmpty() && ready.last().at(0).toULongLong() == ticket; }, 20000));
    EXPECT_EQ(ready.last().at(1).toStringList(), (QStringList{"two", "n"}));
    EXPECT_EQ(ready.last().at(2).value<RowPage>().cells, (QList<QString>{"two", "2"}));
}

}  // namespace
