// Times the first page and the last page of a table of 1 million rows on a local
// three-node dqlite cluster, read as the result table reads it (connecting included), next
// to dqlite's own shell reading the same first page (SELECT ... LIMIT 256), started afresh
// each time as a user would run it. Skipped where go-dqlite is not installed.

#include "BenchTiming.h"
#include "DqliteCluster.h"

#include "cluster/ClusterAddress.h"
#include "db/RemoteDatabase.h"
#include "db/RemoteTableSource.h"
#include "db/SqlWorkerHost.h"
#include "db/WorkerEvents.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace {

constexpr qint64 kClusterRows = 1'000'000;
const QString kDatabase = QStringLiteral("bench");

// One cluster for every run of the benchmark, filled once; its nodes go with the program.
struct BenchCluster
{
    DqliteCluster cluster;
    QString whyNot;
    bool ready = false;

    BenchCluster()
    {
        if (!cluster.start(whyNot))
            return;
        auto database = RemoteDatabase::open(ClusterAddress{cluster.addresses(), kDatabase}.url(), whyNot);
        qint64 changed = 0;
        ready = database && database->connect().ok()
                && database->exec(QStringLiteral("CREATE TABLE big(id INTEGER PRIMARY KEY, name TEXT, "
                                                 "price REAL, note TEXT)"), {}, changed).ok()
                && database->exec(QStringLiteral("INSERT INTO big(name, price, note) WITH RECURSIVE "
                                                 "n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < %1) "
                                                 "SELECT 'name ' || x, x / 7.0, hex(randomblob(16)) FROM n")
                                      .arg(kClusterRows), {}, changed).ok();
        if (!ready && whyNot.isEmpty())
            whyNot = QStringLiteral("the benchmark table could not be made on the cluster");
    }
};

BenchCluster& benchCluster()
{
    static BenchCluster shared;
    return shared;
}

double shellFirstPage(const DqliteCluster& cluster)
{
    const BenchClock::time_point start = BenchClock::now();
    const QString output = cluster.shell(kDatabase, QStringLiteral("SELECT * FROM big LIMIT 256\n"));
    const double ms = millisecondsSince(start);
    return output.contains(QStringLiteral("name 256")) ? ms : -1;
}

// The medians of the runs, and the first and the last page each as a ratio of the shell's first page.
void reportAgainstShell(benchmark::State& state, const std::vector<double>& shells, const std::vector<double>& firsts,
                        const std::vector<double>& lasts)
{
    state.counters["shell_first_ms"] = median(shells);
    state.counters["first_ms"] = median(firsts);
    state.counters["last_ms"] = median(lasts);
    state.counters["first_vs_shell"] = median(firsts) / median(shells);
    state.counters["last_vs_shell"] = median(lasts) / median(shells);
}

void BM_ClusterFirstAndLastPage(benchmark::State& state)
{
    BenchCluster& shared = benchCluster();
    if (!shared.ready) {
        state.SkipWithError(shared.whyNot.toStdString().c_str());
        return;
    }
    const QString address = ClusterAddress{shared.cluster.addresses(), kDatabase}.url();
    std::vector<double> firsts, lasts, shells;
    for (auto _ : state) {
        const double shell = shellFirstPage(shared.cluster);
        const BenchClock::time_point start = BenchClock::now();
        QString whyNot;
        auto database = RemoteDatabase::open(address, whyNot);
        RemoteTableSource source(*database, QStringLiteral("big"), {"id", "name", "price", "note"});
        RowPage rows;
        const bool firstRead = database->connect().ok() && source.readPage(0, rows).ok() && rows.rowCount() == 256;
        const double first = millisecondsSince(start);
        const BenchClock::time_point jump = BenchClock::now();
        qint64 total = 0;
        const bool lastRead = source.count(total).ok()
                              && source.readPage((total - 1) / RemoteTableSource::kPageRows, rows).ok()
                              && rows.rowCount() > 0 && rows.cell(rows.rowCount() - 1, 0) == QString::number(total);
        const double last = millisecondsSince(jump);
        if (shell < 0 || !firstRead || !lastRead) {
            state.SkipWithError("a page was not read whole");
            return;
        }
        shells.push_back(shell);
        firsts.push_back(first);
        lasts.push_back(last);
        state.SetIterationTime(std::max(first, last) / 1000.0);
    }
    reportAgainstShell(state, shells, firsts, lasts);
}

// Runs the event loop until `done` holds, or a minute has passed; whether it holds.
bool runUntil(const std::function<bool()>& done)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(1);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

// The same through the SQL worker, as the window asks for them: the address opened and the
// table browsed until its first page is there; then, once counted, its last page.
void BM_ClusterWorkerFirstAndLastPage(benchmark::State& state)
{
    BenchCluster& shared = benchCluster();
    if (!shared.ready) {
        state.SkipWithError(shared.whyNot.toStdString().c_str());
        return;
    }
    const QString address = ClusterAddress{shared.cluster.addresses(), kDatabase}.url();
    std::vector<double> firsts, lasts, shells;
    for (auto _ : state) {
        const double shell = shellFirstPage(shared.cluster);
        SqlWorkerHost host;
        bool opened = false;
        int firstRows = -1;
        qint64 counted = -1;
        QString lastCell;
        QObject::connect(host.events(), &WorkerEvents::fileOpened, [&](ExecutionId, int code) { opened = code == 0; });
        QObject::connect(host.events(), &WorkerEvents::sourceReady,
                         [&](ReadTicket, const QStringList&, const RowPage& page) { firstRows = int(page.rowCount()); });
        QObject::connect(host.events(), &WorkerEvents::rowsCounted, [&](ReadTicket, qint64 rows, bool complete) {
            if (complete)
                counted = rows;
        });
        QObject::connect(host.events(), &WorkerEvents::pageRead, [&](ReadTicket, const RowPage& page) {
            if (page.rowCount() > 0)
                lastCell = page.cell(page.rowCount() - 1, 0);
        });
        const BenchClock::time_point start = BenchClock::now();
        host.openFile(address);
        const ReadTicket ticket = host.browse(QStringLiteral("big"));
        const bool firstRead = runUntil([&] { return firstRows >= 0; }) && firstRows == 256 && opened;
        const double first = millisecondsSince(start);
        const bool countedAll = runUntil([&] { return counted >= 0; });
        const BenchClock::time_point jump = BenchClock::now();
        host.readPage(ticket, (counted - 1) / RemoteTableSource::kPageRows);
        const bool lastRead = countedAll && runUntil([&] { return !lastCell.isEmpty(); })
                              && lastCell == QString::number(counted);
        const double last = millisecondsSince(jump);
        if (shell < 0 || !firstRead || !lastRead) {
            state.SkipWithError("a page was not read whole");
            return;
        }
        shells.push_back(shell);
        firsts.push_back(first);
        lasts.push_back(last);
        state.SetIterationTime(std::max(first, last) / 1000.0);
    }
    reportAgainstShell(state, shells, firsts, lasts);
}

}  // namespace

BENCHMARK(BM_ClusterWorkerFirstAndLastPage)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClusterFirstAndLastPage)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
