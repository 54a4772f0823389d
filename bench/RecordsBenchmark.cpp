// Times DB::getRecords of a table of a million rows against the floor: the
// same SELECT * stepped with every column converted to QString and dropped.
// Also reports how much heap the held result takes.

#include "db/DB.h"
#include "db/SqliteStatement.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRowCount = 1'000'000;
const QString kTable = QStringLiteral("records");

QString benchDatabasePath()
{
    return QString::fromUtf8(HERONDESK_BENCH_DB);
}

QString longText(QRandomGenerator& random)
{
    static const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzäöüßéèçñøåłžš ");
    const int length = 40 + int(random.bounded(21));
    QString text;
    text.reserve(length);
    for (int i = 0; i < length; ++i)
        text.append(letters.at(int(random.bounded(letters.size()))));
    return text;
}

int countRows()
{
    SqliteStatement statement = prepareStatement(DB::getDatabase(), QStringLiteral("SELECT count(*) FROM records"));
    return statement && sqlite3_step(statement.get()) == SQLITE_ROW ? sqlite3_column_int(statement.get(), 0) : 0;
}

// Builds the table once; later runs reuse the file.
void openBenchDatabase()
{
    const QString path = benchDatabasePath();
    if (DB::openDB(path) == SQLITE_OK && countRows() == kRowCount)
        return;
    DB::closeDB();
    QFile::remove(path);
    DB::openDB(path);
    DB::exec(QStringLiteral("CREATE TABLE records(id INTEGER PRIMARY KEY, code TEXT, price REAL, note TEXT, amount INTEGER)"));
    DB::exec(QStringLiteral("BEGIN"));
    SqliteStatement insert =
        prepareStatement(DB::getDatabase(), QStringLiteral("INSERT INTO records VALUES (?1, ?2, ?3, ?4, ?5)"));
    QRandomGenerator random(20261212);
    for (int id = 1; id <= kRowCount; ++id) {
        const QByteArray code = QStringLiteral("C-%1").arg(random.bounded(100000)).toUtf8();
        const QByteArray note = longText(random).toUtf8();
        sqlite3_bind_int(insert.get(), 1, id);
        sqlite3_bind_text(insert.get(), 2, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(insert.get(), 3, random.bounded(10000.0));
        sqlite3_bind_text(insert.get(), 4, note.constData(), int(note.size()), SQLITE_TRANSIENT);
        if (id % 7 == 0)
            sqlite3_bind_null(insert.get(), 5);
        else
            sqlite3_bind_int(insert.get(), 5, int(random.bounded(1000)));
        sqlite3_step(insert.get());
        sqlite3_reset(insert.get());
    }
    insert.reset();
    DB::exec(QStringLiteral("COMMIT"));
}

qsizetype readFloor()
{
    SqliteStatement statement = prepareStatement(DB::getDatabase(), QStringLiteral("SELECT * FROM records"));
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
    for (auto _ : state)
        benchmark::DoNotOptimize(readFloor());
    state.SetItemsProcessed(state.iterations() * kRowCount);
}

void BM_GetRecords(benchmark::State& state)
{
    for (auto _ : state) {
        RowList rows = DB::getRecords(kTable);
        benchmark::DoNotOptimize(rows.size());
        state.PauseTiming();
        rows = {};  // freeing the result is not part of reading it
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRowCount);
}

// Runs floor and getRecords back to back in each round, so both see the same
// machine load, and reports the median ratio and the heap the result holds.
void BM_GetRecordsOverFloor(benchmark::State& state)
{
    std::vector<double> ratios;
    double heldMegabytes = 0;
    for (auto _ : state) {
        const auto floorStart = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(readFloor());
        const auto floorTime = std::chrono::steady_clock::now() - floorStart;

        malloc_trim(0);
        const size_t heapBefore = heapInUse();
        const auto recordsStart = std::chrono::steady_clock::now();
        RowList rows = DB::getRecords(kTable);
        const auto recordsTime = std::chrono::steady_clock::now() - recordsStart;
        heldMegabytes = double(heapInUse() - heapBefore) / (1024.0 * 1024.0);
        if (rows.size() != kRowCount)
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

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    openBenchDatabase();
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    DB::closeDB();
    return 0;
}
