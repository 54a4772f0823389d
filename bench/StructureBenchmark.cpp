// Times the structure panel on a file of 5,000 tables of 20 columns each, against the sqlite3
// shell reading the same catalog (sqlite_schema joined with pragma_table_xinfo for every
// table) in the same run. The panel is timed from the request until the tree shows the new
// schema and has painted: on opening the file (a connection of its own, as the shell has) and
// on a refresh of the open file (F5, a statement that changed the schema). Meanwhile a timer
// of the window ticks every 5 ms: the longest gap between two ticks is how long the window
// could not answer. The ratio to the shell is reported (of the middle runs, and of the fastest
// runs of each); it should stay at or below 1.5.

#include "BenchTiming.h"
#include "db/DB.h"
#include "db/SqlWorkerHost.h"
#include "schema/SchemaTreeModel.h"
#include "schema/StructurePanel.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <vector>

#include <sqlite3.h>

namespace {

using Clock = BenchClock;

constexpr int kTables = 5000;
constexpr int kColumns = 20;
constexpr int kTickMs = 5;

const char* const kShellQuery =
    "SELECT m.name, p.* FROM sqlite_schema AS m, pragma_table_xinfo(m.name) AS p WHERE m.type = 'table'";

QString structurePath()
{
    return QFileInfo(QString::fromUtf8(HERONDESK_BENCH_DB)).absolutePath() +
           QStringLiteral("/structure-%1x%2.sqlite3").arg(kTables).arg(kColumns);
}

// Each table: an integer key, a NOT NULL text, a foreign key to the table before, and
// columns of the usual types.
QString tableStatement(int table)
{
    static const char* const types[] = {"INTEGER", "TEXT", "REAL", "BLOB", "NUMERIC", "VARCHAR(40)"};
    QString sql = QStringLiteral("CREATE TABLE t%1(c01 INTEGER PRIMARY KEY, c02 TEXT NOT NULL, c03 INTEGER REFERENCES t%2(c01)")
                      .arg(table, 5, 10, QLatin1Char('0'))
                      .arg(std::max(table - 1, 1), 5, 10, QLatin1Char('0'));
    for (int column = 4; column <= kColumns; ++column)
        sql += QStringLiteral(", c%1 %2").arg(column, 2, 10, QLatin1Char('0')).arg(QLatin1StringView(types[column % 6]));
    return sql + QStringLiteral(");");
}

QString ensureStructureDatabase()
{
    const QString path = structurePath();
    if (QFileInfo::exists(path))
        return path;
    const QString building = path + QStringLiteral(".part");
    QFile::remove(building);
    {
        sqlite3* opened = nullptr;
        sqlite3_open(QFile::encodeName(building).constData(), &opened);
        const DB::Connection connection(opened);  // closed on every path, a failed open's too
        QString sql = QStringLiteral("BEGIN;");
        for (int table = 1; table <= kTables; ++table)
            sql += tableStatement(table);
        sql += QStringLiteral("COMMIT;");
        char* error = nullptr;
        if (sqlite3_exec(connection.get(), sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
            qWarning("The structure benchmark's file was not made: %s", error);
            sqlite3_free(error);
            return {};
        }
    }
    QFile::rename(building, path);
    return path;
}

// The shell, started afresh, reading every table's columns; its rows go nowhere.
double shellMilliseconds(const QString& shell, const QString& path)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    const Clock::time_point start = Clock::now();
    process.start(shell, {path, QString::fromLatin1(kShellQuery)});
    process.waitForFinished(-1);
    return millisecondsSince(start);
}

// Runs the window's events until `done`; the longest gap between the window's ticks meanwhile.
double spinTicking(const std::function<bool()>& done)
{
    QTimer ticks;
    ticks.setInterval(kTickMs);
    Clock::time_point last = Clock::now();
    double longest = 0;
    QObject::connect(&ticks, &QTimer::timeout, &ticks, [&] {
        longest = std::max(longest, millisecondsSince(last));
        last = Clock::now();
    });
    ticks.start();
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return std::max(longest, millisecondsSince(last));
}

struct Panel
{
    QMainWindow window;
    SqlWorkerHost worker;
    StructurePanel panel{&worker, &window};
    int shown = 0;

    Panel()
    {
        window.resize(1100, 700);
        window.setCentralWidget(new QWidget(&window));
        window.show();
        QObject::connect(&panel, &StructurePanel::structureShown, &window, [this] { ++shown; });
    }

    // Until the tree shows one more schema, painted; returns the longest stall of the window.
    double waitForTree()
    {
        const int before = shown;
        const double stall = spinTicking([&] { return shown > before; });
        panel.tree()->viewport()->repaint();
        return stall;
    }
};

void report(benchmark::State& state, const std::vector<double>& ours, const std::vector<double>& shell,
            const std::vector<double>& stalls)
{
    state.counters["panel_ms_median"] = median(ours);
    state.counters["shell_ms_median"] = median(shell);
    state.counters["ratio_to_shell"] = median(shell) > 0 ? median(ours) / median(shell) : 0;
    // On a machine busy with other work the fastest runs of each say more than the middle ones.
    const double bestOurs = ours.empty() ? 0 : *std::min_element(ours.begin(), ours.end());
    const double bestShell = shell.empty() ? 0 : *std::min_element(shell.begin(), shell.end());
    state.counters["ratio_best_to_best"] = bestShell > 0 ? bestOurs / bestShell : 0;
    state.counters["window_stall_ms_max"] = stalls.empty() ? 0 : *std::max_element(stalls.begin(), stalls.end());
}

// Opening the file: connecting, listing its names, reading its schema, showing the tree.
void BM_StructureOpenFile(benchmark::State& state)
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty()) {
        state.SkipWithError("no sqlite3 shell on the PATH");
        return;
    }
    const QString path = ensureStructureDatabase();
    if (path.isEmpty()) {
        state.SkipWithError("the file of 5,000 tables could not be made");
        return;
    }
    Panel panel;
    std::vector<double> ours, theShell, stalls;
    for (auto _ : state) {
        theShell.push_back(shellMilliseconds(shell, path));
        const Clock::time_point start = Clock::now();
        panel.panel.fileOpening();  // as the window does
        panel.worker.openFile(path);
        stalls.push_back(panel.waitForTree());
        ours.push_back(millisecondsSince(start));
        state.SetIterationTime(ours.back() / 1000.0);
    }
    if (panel.panel.model()->snapshot().tables.size() != kTables)
        state.SkipWithError("the tree does not show every table");
    report(state, ours, theShell, stalls);
}

// The open file's schema read again and the tree shown afresh, with a table open.
void BM_StructureRefresh(benchmark::State& state)
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty()) {
        state.SkipWithError("no sqlite3 shell on the PATH");
        return;
    }
    const QString path = ensureStructureDatabase();
    if (path.isEmpty()) {
        state.SkipWithError("the file of 5,000 tables could not be made");
        return;
    }
    Panel panel;
    panel.worker.openFile(path);
    panel.waitForTree();
    SchemaTreeModel* model = panel.panel.model();
    panel.panel.tree()->expand(model->indexOfPath({QStringLiteral("table"), QStringLiteral("t02500")}));
    std::vector<double> ours, theShell, stalls;
    for (auto _ : state) {
        theShell.push_back(shellMilliseconds(shell, path));
        const Clock::time_point start = Clock::now();
        panel.panel.refresh();
        stalls.push_back(panel.waitForTree());
        ours.push_back(millisecondsSince(start));
        state.SetIterationTime(ours.back() / 1000.0);
    }
    report(state, ours, theShell, stalls);
}

}  // namespace

BENCHMARK(BM_StructureOpenFile)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_StructureRefresh)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
