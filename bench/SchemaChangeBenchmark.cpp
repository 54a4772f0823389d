// Times Modify Table (one column's type changed, so the table is rebuilt) on the million-row
// table with 3 indexes and 2 triggers: the worker running the previewed statements, against
// the sqlite3 shell running the same script on a copy of the same file, in the same run.
// The ratio worker / shell is reported as `ratio` (the aim: at most 1.3).

#include "BenchDatabase.h"
#include "BenchTiming.h"
#include "db/SchemaChange.h"
#include "db/SqlWorkerHost.h"
#include "db/WorkerEvents.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// The million-row records with the indexes and triggers of the measured table; built once.
QString rebuildSource()
{
    const QString path = QCoreApplication::applicationDirPath() + QStringLiteral("/rebuild-1m.sqlite3");
    if (QFile::exists(path))
        return path;
    const QString partial = path + QStringLiteral(".part");
    QFile::remove(partial);
    QFile::copy(ensureBenchDatabase(kBenchRowCount), partial);
    QProcess shell;
    shell.start(QStringLiteral("sqlite3"), {partial});
    shell.write(R"sql(
        CREATE INDEX records_code ON records(code);
        CREATE INDEX records_price ON records(price);
        CREATE INDEX records_note_amount ON records(note, amount);
        CREATE TABLE changes(what, at);
        CREATE TRIGGER records_inserted AFTER INSERT ON records BEGIN INSERT INTO changes VALUES ('insert', new.id); END;
        CREATE TRIGGER records_deleted AFTER DELETE ON records BEGIN INSERT INTO changes VALUES ('delete', old.id); END;
    )sql");
    shell.closeWriteChannel();
    shell.waitForFinished(-1);
    QFile::rename(partial, path);
    return path;
}

// Runs the event loop until the worker reports with `signal`; `take` keeps what it says.
template <typename... Parameters, typename Take>
void waitFor(SqlWorkerHost& host, void (WorkerEvents::*signal)(Parameters...), Take take)
{
    QEventLoop loop;
    const QMetaObject::Connection connection = QObject::connect(host.events(), signal, &loop, [&](Parameters... values) {
        take(values...);
        loop.quit();
    });
    loop.exec();
    QObject::disconnect(connection);
}

void BM_ModifyTableRebuild(benchmark::State& state)
{
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty()) {
        state.SkipWithError("the sqlite3 shell is not installed");
        return;
    }
    const QString source = rebuildSource();
    QTemporaryDir folder;
    const QString workerCopy = folder.filePath(QStringLiteral("worker.sqlite3"));
    const QString shellCopy = folder.filePath(QStringLiteral("shell.sqlite3"));
    const QString scriptPath = folder.filePath(QStringLiteral("script.sql"));
    std::vector<double> ratios;
    std::vector<double> workerTimes;
    std::vector<double> shellTimes;
    for (auto _ : state) {
        QFile::remove(workerCopy);
        QFile::remove(shellCopy);
        QFile::copy(source, workerCopy);
        QFile::copy(source, shellCopy);

        SqlWorkerHost host;
        host.openFile(workerCopy);
        waitFor(host, &WorkerEvents::fileOpened, [](auto...) {});
        host.readSchemaContext(QStringLiteral("records"));
        SchemaChange::Context context;
        waitFor(host, &WorkerEvents::schemaContextRead, [&context](auto, auto, auto, const SchemaChange::Context& read) { context = read; });
        if (!context.design) {
            state.SkipWithError("the table could not be read");
            return;
        }
        TableDesign target = *context.design;
        target.columns[target.indexOf(QStringLiteral("amount"))].type = QStringLiteral("REAL");
        const SchemaChange::Plan plan = SchemaChange::modifyTable(context, target);
        QFile script(scriptPath);
        script.open(QIODevice::WriteOnly);
        script.write(plan.script.text().toUtf8());
        script.close();

        const BenchClock::time_point workerStart = BenchClock::now();
        host.changeSchema(plan.script);
        SchemaRun::Outcome outcome;
        waitFor(host, &WorkerEvents::schemaChanged, [&outcome](auto, const SchemaRun::Outcome& ended) { outcome = ended; });
        const double workerMs = millisecondsSince(workerStart);
        if (!outcome.ok()) {
            state.SkipWithError("the change failed");
            return;
        }
        host.closeFile();
        host.finish();

        QProcess shell;
        shell.setStandardInputFile(scriptPath);
        const BenchClock::time_point shellStart = BenchClock::now();
        shell.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), shellCopy});
        shell.waitForFinished(-1);
        const double shellMs = millisecondsSince(shellStart);

        state.SetIterationTime(workerMs / 1000.0);
        workerTimes.push_back(workerMs);
        shellTimes.push_back(shellMs);
        ratios.push_back(workerMs / shellMs);
    }
    state.counters["worker_ms"] = median(workerTimes);
    state.counters["shell_ms"] = median(shellTimes);
    state.counters["ratio"] = median(ratios);
}

}  // namespace

BENCHMARK(BM_ModifyTableRebuild)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
