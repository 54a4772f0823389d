// Times the import of a generated CSV file (integers, reals, quoted texts with commas and
// line breaks, codes with leading zeros) into a new table, against the sqlite3 shell's
// `.import --csv` of the same file into a table of the same column types, in one run. The
// file is made once in the benchmarks' folder: 8 million rows (about 1 GB) unless
// HERONDESK_IMPORT_BENCH_ROWS asks for fewer. Ours runs as the window runs it, on the SQL
// worker: the counters give the longest the window's thread waited for an event meanwhile,
// and the process's peak resident memory.

#include "BenchDatabase.h"
#include "db/SqlWorkerHost.h"
#include "db/WorkerEvents.h"
#include "transfer/ImportJob.h"
#include "transfer/TypePass.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <sys/resource.h>

#include <cstdio>
#include <random>

namespace {

constexpr qint64 kDefaultRows = 8'000'000;
const QString kColumnsSql = QStringLiteral("id INTEGER, quantity INTEGER, price REAL, code TEXT, name TEXT, note TEXT");

qint64 benchRows()
{
    bool ok = false;
    const qint64 rows = qEnvironmentVariable("HERONDESK_IMPORT_BENCH_ROWS").toLongLong(&ok);
    return ok && rows > 0 ? rows : kDefaultRows;
}

QString benchFolder()
{
    return QFileInfo(benchDatabasePath()).absolutePath();
}

// The file of that many rows, made unless it is there already.
QString ensureCsv(qint64 rows)
{
    const QString path = benchFolder() + QStringLiteral("/import-%1.csv").arg(rows);
    if (QFileInfo::exists(path))
        return path;
    const QString partial = path + QStringLiteral(".part");
    std::FILE* file = std::fopen(QFile::encodeName(partial).constData(), "wb");
    if (!file)
        return {};
    std::setvbuf(file, nullptr, _IOFBF, 1 << 20);
    std::fputs("id,quantity,price,code,name,note\n", file);
    std::mt19937_64 random(42);
    for (qint64 row = 1; row <= rows; ++row) {
        const auto value = random();
        std::fprintf(file, "%lld,%llu,%.6f,%08llu,\"Customer %llu, branch %llu\",\"%s order %llu%s\"\n",
                     static_cast<long long>(row), static_cast<unsigned long long>(value % 1000000),
                     double(value % 10000000) / 1000.0, static_cast<unsigned long long>(value % 100000000),
                     static_cast<unsigned long long>(value % 50000), static_cast<unsigned long long>(value % 97),
                     row % 5 == 0 ? "Second line follows\nfor this" : "Delivered with care to the front desk",
                     static_cast<unsigned long long>(value % 1000), row % 7 == 0 ? " said \"\"urgent\"\"" : "");
    }
    std::fclose(file);
    QFile::rename(partial, path);
    return path;
}

QString freshDatabase(const QString& name)
{
    const QString path = benchFolder() + QLatin1Char('/') + name;
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
    sqlite3* connection = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &connection);
    sqlite3_close(connection);
    return path;
}

double peakResidentMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Ours, as the window runs it: on the worker, while the window's thread handles a timer.
// `typesKnown`: the dialog's own pass has found the types, so the file is read once.
void BM_ImportCsv(benchmark::State& state)
{
    const QString csv = ensureCsv(benchRows());
    const bool typesKnown = state.range(0) != 0;
    qint64 longestGapMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString database = freshDatabase(QStringLiteral("import-ours.sqlite3"));
        SqlWorkerHost host;
        QEventLoop opening;
        QObject::connect(host.events(), &WorkerEvents::fileOpened, &opening, &QEventLoop::quit);
        host.openFile(database);
        opening.exec();
        ImportOptions options;
        options.path = csv;
        options.table = QStringLiteral("imported");
        if (typesKnown) {
            options.columns = QStringList({"id", "quantity", "price", "code", "name", "note"});
            using Type = ImportOptions::ColumnType;
            options.types = {Type::Integer, Type::Integer, Type::Real, Type::Text, Type::Text, Type::Text};
        }
        QEventLoop importing;
        WorkerTask::Outcome outcome;
        QObject::connect(host.events(), &WorkerEvents::taskEnded, &importing, [&](ExecutionId, const WorkerTask::Outcome& ended) {
            outcome = ended;
            importing.quit();
        });
        QElapsedTimer sinceTick;
        QTimer ticker;
        ticker.setInterval(10);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longestGapMs = std::max(longestGapMs, sinceTick.restart());
        });
        state.ResumeTiming();
        sinceTick.start();
        ticker.start();
        host.runTask([options](sqlite3* connection, const WorkerTask::Report& report) {
            return ImportJob(options).run(connection, report);
        });
        importing.exec();
        ticker.stop();
        state.PauseTiming();
        if (!outcome.ok())
            state.SkipWithError(outcome.message.toUtf8().constData());
        state.counters["rows"] = double(outcome.count);
        host.closeFile();
        state.ResumeTiming();
    }
    state.counters["longestEventGapMs"] = double(longestGapMs);
    state.counters["peakRssMB"] = peakResidentMb();
    state.counters["fileMB"] = double(QFileInfo(csv).size()) / 1e6;
}
BENCHMARK(BM_ImportCsv)->Arg(0)->Arg(1)->ArgNames({"typesKnown"})->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The pass over the whole file alone: the reading and the types, without SQLite.
void BM_ImportTypePass(benchmark::State& state)
{
    ImportOptions options;
    options.path = ensureCsv(benchRows());
    for (auto _ : state) {
        const TypePass::Result pass = TypePass::run(options, 0, -1);
        if (!pass.ok())
            state.SkipWithError(pass.error.toUtf8().constData());
        state.counters["rows"] = double(pass.rows);
    }
}
BENCHMARK(BM_ImportTypePass)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// The sqlite3 shell's own import of the same file into a table of the same column types.
void BM_ShellImportCsv(benchmark::State& state)
{
    const QString csv = ensureCsv(benchRows());
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty()) {
        state.SkipWithError("no sqlite3 shell");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const QString database = freshDatabase(QStringLiteral("import-shell.sqlite3"));
        state.ResumeTiming();
        QProcess process;
        process.start(shell, {database, QStringLiteral("CREATE TABLE imported (%1)").arg(kColumnsSql),
                              QStringLiteral(".import --csv --skip 1 '%1' imported").arg(csv)});
        process.waitForFinished(-1);
        if (process.exitCode() != 0)
            state.SkipWithError(process.readAllStandardError().constData());
    }
    state.counters["fileMB"] = double(QFileInfo(csv).size()) / 1e6;
}
BENCHMARK(BM_ShellImportCsv)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
