// Times DB::getRecords of a table of a million rows against the floor: the
// same SELECT * stepped with every column converted to QString and dropped.
// Also reports how much heap the held result takes.

#include "BenchDatabase.h"
#include "db/DB.h"
#include "db/SqliteStatement.h"


#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

qsizetype readFloor()
{
    SqliteStatement statement = prepareStatement(DB::getDatabase(), QStringLiteral("SELECT * FROM ") + kBenchTable);
    qsizetype rows = 0;
    const int columns = sqlite3_column_count(statement.get());
    while (sqlite3_step(statement.get()) == SQLITE_ROW) {
        for (int column = 0; column < columns; ++column) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), column));
            QString value = QString::fromUtf8(text, sqlite3_column_bytes(statement.get(), column));
            benchmark::DoNotOptimize(value);
        }
        ++rows;
    }
    return rows;
}

// Bytes handed out by malloc, the large blocks it maps on its own included.
size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

double seconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

void BM_Floor(benchmark::State& state)
{
    openBenchDatabase();
    for (auto _ : state)
        benchmark::DoNotOptimize(readFloor());
    state.SetItemsProcessed(state.iterations() * kBenchRowCount);
}

void BM_GetRecords(benchmark::State& state)
{
    openBenchDatabase();
    for (auto _ : state) {
        RowList rows = DB::getRecords(kBenchTable);
        benchmark::DoNotOptimize(rows.size());
        state.PauseTiming();
        rows = {};  // freeing the result is not part of reading it
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kBenchRowCount);
}

// Runs floor and getRecords back to back in each round, so both see the same
// machine load, and reports the median ratio and the heap the result holds.
void BM_GetRecordsOverFloor(benchmark::State& state)
{
    openBenchDatabase();
    std::vector<double> ratios;
    double heldMegabytes = 0;
    for (auto _ : state) {
        const auto floorStart = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(readFloor());
        const auto floorTime = std::chrono::steady_clock::now() - floorStart;

        malloc_trim(0);
        const size_t heapBefore = heapInUse();
        const auto recordsStart = std::chrono::steady_clock::now();
        RowList rows = DB::getRecords(kBenchTable);
        const auto recordsTime = std::chrono::steady_clock::now() - recordsStart;
        heldMegabytes = double(heapInUse() - heapBefore) / (1024.0 * 1024.0);
        if (rows.size() != kBenchRowCount)
            state.SkipWithError("getRecords returned the wrong number of rows");

        ratios.push_back(seconds(recordsTime) / seconds(floorTime));
        state.SetIterationTime(seconds(recordsTime));
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio_median"] = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
    state.counters["held_MB"] = heldMegabytes;
}

}  // namespace

BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GetRecords)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_GetRecordsOverFloor)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();

