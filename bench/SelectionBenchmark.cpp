// Times selecting a navigation entry whose first table holds a million rows,
// until the result table has its rows and has painted once, against
// DB::getRecords of that table alone.

#include "BenchDatabase.h"
#include "app/MainInterface.h"
#include "db/DB.h"
#include "ui_MainWindow.h"
#include "util/Prompter.h"

#include <QMainWindow>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

// Answers the open dialog with the benchmark database; asks nothing else.
class BenchPrompter final : public Prompter
{
public:
    std::optional<QString> chooseFile(QWidget*) override { return benchDatabasePath(); }
    void inform(QWidget*, const QString&, const QString&) override {}
    bool confirm(QWidget*, const QString&, const QString&, const QString&, const QString&) override { return false; }
};

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double timeGetRecords()
{
    openBenchDatabase();
    const auto start = std::chrono::steady_clock::now();
    RowList rows = DB::getRecords(kBenchTable);
    const double seconds = secondsSince(start);
    benchmark::DoNotOptimize(rows.size());
    DB::closeDB();
    return seconds;
}

void BM_SelectEntryOverGetRecords(benchmark::State& state)
{
    BenchPrompter prompter;
    MainInterface interface(prompter);
    interface.mainWindow()->show();
    interface.mainForm().actionOpen->trigger();
    QTableView* navigation = interface.mainForm().naviTableView;
    QTableView* result = interface.mainForm().resultTableView;

    std::vector<double> ratios;
    for (auto _ : state) {
        state.PauseTiming();
        navigation->selectRow(0);  // the small sample, so the big rows are not freed in the timed part
        const double getRecordsSeconds = timeGetRecords();
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        navigation->selectRow(1);
        benchmark::DoNotOptimize(result->grab());
        const double selectSeconds = secondsSince(start);

        if (result->model()->rowCount() != kBenchRowCount)
            state.SkipWithError("the result table does not hold the benchmark rows");
        ratios.push_back(selectSeconds / getRecordsSeconds);
        state.SetIterationTime(selectSeconds);
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio_median"] = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
}

}  // namespace

BENCHMARK(BM_SelectEntryOverGetRecords)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
