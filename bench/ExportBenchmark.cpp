// Times exports of the million-row table from the window, each against the sqlite3 shell
// writing the same rows in the same run: JSON against `.mode json`, the Excel workbook (which
// the shell cannot write; against `.mode json` too, for scale), and the whole file as SQL
// against `.dump`. Reports the window's and the shell's times, their ratio, and how far the
// process's peak memory rises above what it held before the export.

#include "BenchDatabase.h"
#include "BenchTiming.h"
#include "app/MainInterface.h"
#include "browser/ResultDelegate.h"
#include "browser/ResultTableModel.h"
#include "ui_MainWindow.h"
#include "util/Prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QProcess>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = BenchClock;

// Opens the million-row file and answers every export dialog with one path.
class ExportPrompter final : public Prompter
{
public:
    std::optional<QString> file;
    std::optional<QString> exportPath;
    std::optional<QString> chooseFile(QWidget*) override { return std::exchange(file, std::nullopt); }
    void inform(QWidget*, const QString&, const QString&) override {}
    bool confirm(QWidget*, const QString&, const QString&, const QString&, const QString&) override { return false; }
    std::optional<QString> chooseExportPath(QWidget*, const QString&) override { return exportPath; }
};

double statusMegabytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::stod(line.substr(std::strlen(field))) / 1024.0;
    }
    return 0;
}

bool spinUntil(const std::function<bool()>& condition)
{
    QTimer wakeUp;
    wakeUp.start(5);
    const Clock::time_point start = Clock::now();
    while (!condition()) {
        if (millisecondsSince(start) > 600'000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The window showing the million-row table, its rows counted.
class ExportWindow
{
public:
    ExportWindow()
    {
        m_prompter.file = ensureBenchDatabase(kBenchRowCount);
        m_interface = std::make_unique<MainInterface>(m_prompter);
        m_interface->mainWindow()->resize(1100, 700);
        m_interface->mainWindow()->show();
        m_interface->mainForm().actionOpen->trigger();
        spinUntil([&] { return results().model()->columnCount() > 0 && !results().isRunning() && !results().isCounting(); });
    }

    ResultDelegate& results() const { return *m_interface->resultDelegate(); }
    ExportPrompter& prompter() { return m_prompter; }

private:
    ExportPrompter m_prompter;
    std::unique_ptr<MainInterface> m_interface;
};

// Each round: the shell's command, then the window's export started by `start`.
void timeAgainstShell(benchmark::State& state, const QStringList& shellArguments, const char* suffix,
                      const std::function<void(ResultDelegate&)>& start)
{
    ExportWindow window;
    const QString target = QDir::temp().filePath(QStringLiteral("herondesk-bench-export.") + QLatin1StringView(suffix));
    const QString shellTarget = QDir::temp().filePath(QStringLiteral("herondesk-bench-shell.out"));
    std::vector<double> ours;
    std::vector<double> shell;
    std::vector<double> ratios;
    double peakRise = 0;
    for (auto _ : state) {
        const Clock::time_point shellStart = Clock::now();
        QProcess process;
        process.setStandardOutputFile(shellTarget);
        process.start(QStringLiteral("sqlite3"), QStringList{benchDatabasePath(kBenchRowCount)} + shellArguments);
        process.waitForFinished(-1);
        shell.push_back(millisecondsSince(shellStart));

        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
        const double before = statusMegabytes("VmRSS:");
        window.prompter().exportPath = target;
        const Clock::time_point begun = Clock::now();
        start(window.results());
        spinUntil([&] { return !window.results().isExporting(); });
        ours.push_back(millisecondsSince(begun));
        peakRise = std::max(peakRise, statusMegabytes("VmHWM:") - before);
        ratios.push_back(ours.back() / shell.back());
        state.SetIterationTime(ours.back() / 1000.0);
        if (QFileInfo(target).size() < 1'000'000)
            state.SkipWithError("the export is missing or far too small");
    }
    state.counters["window_ms"] = median(ours);
    state.counters["shell_ms"] = median(shell);
    state.counters["ratio"] = median(ratios);
    state.counters["peak_rise_MB"] = peakRise;
    state.counters["file_MB"] = double(QFileInfo(target).size()) / (1024.0 * 1024.0);
    QFile::remove(target);
    QFile::remove(shellTarget);
}

const QStringList kShellJson = {QStringLiteral("-json"), QStringLiteral("SELECT * FROM records")};

void BM_ExportJson(benchmark::State& state)
{
    timeAgainstShell(state, kShellJson, "json", [](ResultDelegate& results) { results.exportAction(ExportFormat::Kind::Json); });
}

void BM_ExportXlsx(benchmark::State& state)
{
    timeAgainstShell(state, kShellJson, "xlsx", [](ResultDelegate& results) { results.exportAction(ExportFormat::Kind::Xlsx); });
}

void BM_ExportDatabaseSql(benchmark::State& state)
{
    timeAgainstShell(state, {QStringLiteral(".dump")}, "sql", [](ResultDelegate& results) { results.exportDatabaseAction(); });
}

}  // namespace

BENCHMARK(BM_ExportJson)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_ExportXlsx)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();
BENCHMARK(BM_ExportDatabaseSql)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
