#include "ResultFixture.h"
#include "ResultRows.h"
#include "TestHome.h"

#include "browser/ResultDelegate.h"
#include "browser/ResultTableModel.h"
#include "db/DB.h"
#include "db/RowPage.h"
#include "db/RunOutcome.h"
#include "db/SqlWorker.h"
#include "db/SqlWorkerHost.h"
#include "db/WorkerEvents.h"
#include "views/FilterHeader.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

namespace {

constexpr int kTimeoutMs = 20000;

// gate(x), an SQL function on every connection opened while a test runs: it returns x, and
// when x is the armed value it waits there until the test opens the gate. A statement that
// calls it stands still at a known row, so that reads, stops and other requests can be
// made while it runs, at no mercy of timing.
class Gate
{
public:
    static Gate& instance()
    {
        static Gate gate;
        return gate;
    }

    void install() { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&Gate::registerOn)); }
    void uninstall()
    {
        open();
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&Gate::registerOn));
    }

    void arm(qint64 value)
    {
        const std::lock_guard lock(m_mutex);
        m_armed = value;
        m_entered = false;
        m_open = false;
        m_changed.notify_all();  // a call held at the value armed before goes on
    }

    bool waitUntilEntered()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(kTimeoutMs), [this] { return m_entered; });
    }

    bool entered()
    {
        const std::lock_guard lock(m_mutex);
        return m_entered;
    }

    void open()
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    static int registerOn(sqlite3* connection, const char**, const void*)
    {
        return sqlite3_create_function(connection, "gate", 1, SQLITE_UTF8, nullptr, &Gate::call, nullptr, nullptr);
    }

    static void call(sqlite3_context* context, int, sqlite3_value** values)
    {
        instance().pass(sqlite3_value_int64(values[0]));
        sqlite3_result_value(context, values[0]);
    }

    void pass(qint64 value)
    {
        std::unique_lock lock(m_mutex);
        if (value != m_armed || m_open)
            return;
        m_entered = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this, value] { return m_open || m_armed != value; });
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    qint64 m_armed = -1;
    bool m_entered = false;
    bool m_open = true;
};

// 600 rows in src; `gated` shows them through the gate.
const QString kSchema = QStringLiteral(
    "CREATE TABLE src(x); WITH RECURSIVE c(n) AS (VALUES (1) UNION ALL SELECT n + 1 FROM c WHERE n < 600)"
    "  INSERT INTO src SELECT n FROM c;"
    "CREATE VIEW gated AS SELECT gate(x) AS x FROM src;"
    "CREATE TABLE t(a); INSERT INTO t VALUES (1)");

bool carriesId(const QSignalSpy& spy, quint64 id)
{
    return std::any_of(spy.cbegin(), spy.cend(), [id](const QList<QVariant>& signal) { return signal.at(0).toULongLong() == id; });
}

}  // namespace

// The worker's requests that are no reads of their own (copies, exports, value reads) and
// the work after a console run, against newer reads and stops.
class GatedWorkerTest : public TestHome
{
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        Gate::instance().install();
        file = makeDatabase(pathInHome(QStringLiteral("gated.sqlite3")), kSchema);
        host.emplace();
        ready.emplace(host->events(), &WorkerEvents::sourceReady);
        counted.emplace(host->events(), &WorkerEvents::rowsCounted);
        host->openFile(file);
    }

    void TearDown() override
    {
        Gate::instance().open();
        ready.reset();
        counted.reset();
        host.reset();  // before the gate goes: its connection may still call it
        Gate::instance().uninstall();
        TestHome::TearDown();
    }

    // Shows `gated` and waits until it is counted; returns the read's ticket.
    ReadTicket showGated()
    {
        const auto ticket = host->browse(QStringLiteral("gated"));
        const bool done = QTest::qWaitFor([&] {
            return std::any_of(counted->cbegin(), counted->cend(), [ticket](const QList<QVariant>& signal) {
                return signal.at(0).toULongLong() == ticket && signal.at(2).toBool();
            });
        }, kTimeoutMs);
        EXPECT_TRUE(done);
        return ticket;
    }

    QString file;
    std::optional<SqlWorkerHost> host;
    std::optional<QSignalSpy> ready;
    std::optional<QSignalSpy> counted;
};

TEST_F(GatedWorkerTest, AnExportOrACopyRunsToItsEndWhateverIsReadMeanwhile)
{
    const QString path = pathInHome(QStringLiteral("all.csv"));
    QSignalSpy exported(host->events(), &WorkerEvents::exported);
    QSignalSpy exportFailed(host->events(), &WorkerEvents::exportFailed);
    QSignalSpy copied(host->events(), &WorkerEvents::rowsCopied);
    QSignalSpy copyFailed(host->events(), &WorkerEvents::copyFailed);
    const auto exportAll = [&](ReadTicket ticket) { return host->exportRows(ticket, path, ExportFormat::Kind::Csv, ','); };
    const auto copyAll = [&](ReadTicket ticket) { return host->copyRows(ticket, {0, 600}, {0}, false); };
    for (const auto& request : {std::function<TransferId(ReadTicket)>(exportAll), std::function<TransferId(ReadTicket)>(copyAll)}) {
        const auto ticket = showGated();
        Gate::instance().arm(400);
        const auto id = request(ticket);
        ASSERT_TRUE(Gate::instance().waitUntilEntered());
        // What the window asks for meanwhile: a page, the look for other programs' commits,
        // the names and rows afresh after one, a filter typed.
        host->readPage(ticket, 1);
        host->checkForChanges();
        host->listNames();
        host->reread();
        host->browse(QStringLiteral("gated"), -1, false, {QStringLiteral("=5")});
        Gate::instance().open();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return carriesId(exported, id) || carriesId(exportFailed, id) || carriesId(copied, id) || carriesId(copyFailed, id);
        }, kTimeoutMs));
        EXPECT_FALSE(carriesId(exportFailed, id)) << qPrintable(exportFailed.isEmpty() ? QString() : exportFailed.last().at(2).toString());
        EXPECT_FALSE(carriesId(copyFailed, id)) << qPrintable(copyFailed.isEmpty() ? QString() : copyFailed.last().at(1).toString());
    }
    ASSERT_EQ(exported.size(), 1);
    EXPECT_EQ(exported.first().at(1).toLongLong(), 600);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().count('\n'), 601) << "the header and every row";
    ASSERT_EQ(copied.size(), 1);
    EXPECT_EQ(copied.first().at(3).toLongLong(), 600);
}

TEST_F(GatedWorkerTest, ACopyAnExportOrAValueReadNotStartedWhenStopIsPressedNeverStarts)
{
    QSignalSpy copied(host->events(), &WorkerEvents::rowsCopied);
    QSignalSpy copyFailed(host->events(), &WorkerEvents::copyFailed);
    QSignalSpy valueRead(host->events(), &WorkerEvents::valueRead);
    QSignalSpy exported(host->events(), &WorkerEvents::exported);
    QSignalSpy exportFailed(host->events(), &WorkerEvents::exportFailed);
    const auto ticket = host->browse(QStringLiteral("t"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return carriesId(*ready, ticket); }, kTimeoutMs));

    // A statement holds the worker while the requests queue behind it.
    LogCapture quiet;
    Gate::instance().arm(1);
    host->runConsole(QStringLiteral("CREATE TEMP TABLE held AS SELECT gate(1) AS x"));
    ASSERT_TRUE(Gate::instance().waitUntilEntered());
    const QString path = pathInHome(QStringLiteral("stopped.csv"));
    const auto copy = host->copyRows(ticket, {0, 1}, {0}, false);
    const auto value = host->readValue(ticket, 0, 0);
    const auto exportId = host->exportRows(ticket, path, ExportFormat::Kind::Csv, ',');
    const QString dumpPath = pathInHome(QStringLiteral("stopped.sql"));
    const auto dumpId = host->dumpDatabase(dumpPath);
    host->stop();
    Gate::instance().open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return carriesId(exportFailed, exportId) || carriesId(exported, exportId); }, kTimeoutMs));
    ASSERT_TRUE(carriesId(exportFailed, exportId)) << "the export never started";
    EXPECT_EQ(exportFailed.last().at(1).toInt(), SQLITE_INTERRUPT);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(QDir(homePath()).entryList({QStringLiteral("stopped.csv*")}).isEmpty()) << "nor a temporary file";
    ASSERT_TRUE(QTest::qWaitFor([&] { return carriesId(exportFailed, dumpId) || carriesId(exported, dumpId); }, kTimeoutMs));
    EXPECT_TRUE(carriesId(exportFailed, dumpId)) << "the dump never started";
    EXPECT_FALSE(QFileInfo::exists(dumpPath));
    EXPECT_TRUE(carriesId(copyFailed, copy));
    EXPECT_FALSE(carriesId(copied, copy));
    // The value read is answered, as one that was not read.
    ASSERT_TRUE(carriesId(valueRead, value));
    EXPECT_EQ(valueRead.first().at(1).toInt(), SqlWorker::kValueUnread);

    // The stop is for those asked for before it, not after.
    const auto again = host->copyRows(ticket, {0, 1}, {0}, false);
    const auto valueAgain = host->readValue(ticket, 0, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return carriesId(valueRead, valueAgain); }, kTimeoutMs));
    EXPECT_TRUE(carriesId(copied, again));
    EXPECT_EQ(valueRead.last().at(2).toByteArray(), QByteArray("1"));
}

TEST_F(GatedWorkerTest, StopEndsTheWaitsAfterAConsoleRunAndNoNamesAreListedEmpty)
{
    QSignalSpy ran(host->events(), &WorkerEvents::consoleRan);
    QSignalSpy names(host->events(), &WorkerEvents::namesListed);
    const auto ticket = host->browse(QStringLiteral("t"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return carriesId(*ready, ticket); }, kTimeoutMs));

    // The query needs no lock; what comes after it (its sortability, the names) does, and
    // another program holds the file by then.
    Gate::instance().arm(7);
    const SqlWorkerHost::ConsoleRun run = host->runConsole(QStringLiteral("SELECT gate(7) AS x"));
    ASSERT_TRUE(Gate::instance().waitUntilEntered());
    sqlite3* other = nullptr;
    sqlite3_open(QFile::encodeName(file).constData(), &other);
    const DB::Connection holder(other);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    Gate::instance().open();
    host->stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return carriesId(ran, run.id); }, kTimeoutMs));
    for (const QList<QVariant>& listed : std::as_const(names)) {
        EXPECT_FALSE(listed.at(1).toStringList().isEmpty() && listed.at(2).toStringList().isEmpty())
            << "names that could not be read are not listed as none";
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);

    names.clear();
    const auto id = host->listNames();
    ASSERT_TRUE(QTest::qWaitFor([&] { return carriesId(names, id); }, kTimeoutMs)) << "the connection works after the stop";
    EXPECT_EQ(names.last().at(1).toStringList(), (QStringList{"src", "t"}));
}

// The window: a sort, a filter or a copy stopped before its rows came.
class WindowStopTest : public TestHome, protected ResultFixture
{
protected:
    void SetUp() override
    {
        TestHome::SetUp();
        Gate::instance().install();
        delegate.setTableView(&view);
        openFile(makeDatabase(pathInHome(QStringLiteral("gated.sqlite3")), kSchema));
        popUp.setCurrentText(QStringLiteral("gated"));
        delegate.changeTableAction();
        ASSERT_TRUE(waitUntilIdle(delegate));
        ASSERT_TRUE(countDone());
    }

    void TearDown() override
    {
        Gate::instance().open();
        delegate.finishWorker();  // its connection calls the gate no more
        Gate::instance().uninstall();
        TestHome::TearDown();
    }

    QStringList shownValues()
    {
        QStringList values;
        for (const QStringList& row : allCells(*delegate.model()))
            values.append(row.first());
        return values;
    }

    FilterHeader* header() { return qobject_cast<FilterHeader*>(view.horizontalHeader()); }

    // Starts the action with the gate armed at the value, presses Stop once a statement
    // stands there, and waits until the window has put back what it showed.
    void stopAtGate(qint64 value, const std::function<void()>& action)
    {
        Gate::instance().arm(value);
        action();
        ASSERT_TRUE(Gate::instance().waitUntilEntered());
        delegate.stopAction();
        Gate::instance().open();
        ASSERT_TRUE(waitUntilIdle(delegate));
    }
};

TEST_F(WindowStopTest, AStoppedSortPutsBackTheOrderShownBefore)
{
    const QStringList unsorted = shownValues();
    ASSERT_EQ(unsorted.size(), 600);
    ASSERT_EQ(unsorted.first(), QStringLiteral("1"));

    // SQLite reads every row before the first sorted one: the gate holds it half-way.
    ASSERT_NO_FATAL_FAILURE(stopAtGate(400, [&] { delegate.sortByColumn(0); }));
    ASSERT_TRUE(countDone());
    EXPECT_EQ(message.text(), QStringLiteral("Sorting stopped"));
    EXPECT_EQ(delegate.sortColumn(), -1);
    EXPECT_FALSE(view.horizontalHeader()->isSortIndicatorShown());
    EXPECT_EQ(shownValues(), unsorted);
    EXPECT_EQ(rowCount.text(), QStringLiteral("600 rows"));

    // Sorted down, then stopped on the way back to the table's order: still sorted down.
    delegate.sortByColumn(0);
    delegate.sortByColumn(0);
    ASSERT_TRUE(waitUntilIdle(delegate));
    ASSERT_TRUE(countDone());
    ASSERT_EQ(shownValues().first(), QStringLiteral("600"));
    // Within the first page, which is all the table's order needs.
    ASSERT_NO_FATAL_FAILURE(stopAtGate(100, [&] { delegate.sortByColumn(0); }));
    EXPECT_EQ(message.text(), QStringLiteral("Sorting stopped"));
    EXPECT_EQ(delegate.sortColumn(), 0);
    EXPECT_TRUE(delegate.isSortedDescending());
    EXPECT_EQ(view.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(shownValues().first(), QStringLiteral("600"));

    // Stopped again while the rows before are read back: no rows, and no count claimed.
    ASSERT_TRUE(countDone());
    Gate::instance().arm(100);
    delegate.sortByColumn(0);
    ASSERT_TRUE(Gate::instance().waitUntilEntered());
    delegate.stopAction();
    Gate::instance().open();
    Gate::instance().arm(500);  // beyond the stopped read's first page; the sorted read back reads every row
    ASSERT_TRUE(QTest::qWaitFor([] { return Gate::instance().entered(); }, kTimeoutMs));
    delegate.stopAction();
    Gate::instance().open();
    ASSERT_TRUE(waitUntilIdle(delegate));
    EXPECT_EQ(message.text(), QStringLiteral("Sorting stopped"));
    EXPECT_EQ(rowCount.text(), QString()) << "not \"0 rows\"";
}

TEST_F(WindowStopTest, AStoppedFilterPutsBackThePreviousFilterAndItsMatches)
{
    ASSERT_NE(header(), nullptr);
    view.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return header()->findChildren<QLineEdit*>().size() == 1; }));
    delegate.filterAction({QStringLiteral("=5")});
    ASSERT_TRUE(waitUntilIdle(delegate));
    ASSERT_TRUE(countDone());
    ASSERT_EQ(shownValues(), QStringList{QStringLiteral("5")});

    ASSERT_NO_FATAL_FAILURE(stopAtGate(400, [&] {
        header()->findChildren<QLineEdit*>().first()->setText(QStringLiteral("=6"));
        delegate.filterAction({QStringLiteral("=6")});
    }));
    ASSERT_TRUE(countDone());
    EXPECT_EQ(message.text(), QStringLiteral("Filtering stopped"));
    EXPECT_EQ(shownValues(), QStringList{QStringLiteral("5")}) << "the match of the filter before";
    EXPECT_EQ(rowCount.text(), QStringLiteral("1 row"));
    EXPECT_EQ(header()->filters(), QStringList{QStringLiteral("=5")});
}

TEST_F(WindowStopTest, AStoppedSortOfAQueryPutsBackItsRowsAndItStillSorts)
{
    execute(QStringLiteral("SELECT x FROM gated WHERE x > 590"));
    const QStringList asItCame = shownValues();
    ASSERT_EQ(asItCame.size(), 10);

    ASSERT_NO_FATAL_FAILURE(stopAtGate(400, [&] { delegate.sortByColumn(0); }));
    EXPECT_EQ(message.text(), QStringLiteral("Sorting stopped"));
    EXPECT_EQ(delegate.sortColumn(), -1);
    EXPECT_EQ(shownValues(), asItCame);

    // The query is still there to be sorted.
    delegate.sortByColumn(0);
    delegate.sortByColumn(0);
    ASSERT_TRUE(waitUntilIdle(delegate));
    EXPECT_EQ(shownValues().first(), QStringLiteral("600"));
    EXPECT_TRUE(message.text().startsWith(QStringLiteral("Sorted by x"))) << qPrintable(message.text());
}

TEST_F(WindowStopTest, AStoppedFilterOfAQueryPutsBackItsRowsAndItStillFilters)
{
    view.show();
    execute(QStringLiteral("SELECT x, x AS y FROM gated"));
    ASSERT_TRUE(countDone());
    const QStringList asItCame = shownValues();
    ASSERT_EQ(asItCame.first(), QStringLiteral("1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return header()->findChildren<QLineEdit*>().size() == 2; }));

    // The filtered query reads every row for its first page: the gate holds it half-way.
    ASSERT_NO_FATAL_FAILURE(stopAtGate(400, [&] {
        header()->findChildren<QLineEdit*>().last()->setText(QStringLiteral("=6"));
        delegate.filterAction({QString(), QStringLiteral("=6")});
    }));
    ASSERT_TRUE(countDone());
    EXPECT_EQ(message.text(), QStringLiteral("Filtering stopped"));
    EXPECT_EQ(shownValues(), asItCame);
    EXPECT_EQ(rowCount.text(), QStringLiteral("600 rows"));
    EXPECT_EQ(header()->filters(), (QStringList{QString(), QString()}));

    // The query is still there to be filtered.
    delegate.filterAction({QString(), QStringLiteral("=6")});
    ASSERT_TRUE(waitUntilIdle(delegate));
    ASSERT_TRUE(countDone());
    EXPECT_EQ(shownValues(), QStringList{QStringLiteral("6")});
}

TEST_F(WindowStopTest, StopReachesACopyOnItsWayAndTheClipboardStaysAsItWas)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    Gate::instance().arm(400);
    delegate.selectAllAction();
    delegate.copyAction();
    ASSERT_TRUE(Gate::instance().waitUntilEntered());
    EXPECT_TRUE(delegate.isRunning());
    EXPECT_TRUE(stopButton.isEnabled()) << "a copy on its way can be stopped";
    delegate.stopAction();
    Gate::instance().open();
    ASSERT_TRUE(waitUntilIdle(delegate));
    EXPECT_EQ(message.text(), QStringLiteral("Copy stopped"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    EXPECT_FALSE(stopButton.isEnabled());
}
