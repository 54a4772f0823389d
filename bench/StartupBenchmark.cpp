// Times building the navigation list at start from many remembered entries: 10,000 against
// 100,000 in the same run. Start-up must grow linearly with the entries (the ratio near 10),
// not with their square. Then the whole window with 100,000 remembered entries: how long until
// it is painted, and how much memory the entries cost it, against a window with none.

#include "BenchTiming.h"
#include "app/MainInterface.h"
#include "browser/HoverTableAppDelegate.h"
#include "browser/NaviListModel.h"
#include "ui_MainWindow.h"
#include "util/Prompter.h"

#include <QCoreApplication>
#include <QDir>
#include <QMainWindow>
#include <QSettings>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <malloc.h>
#include <unistd.h>
#include <vector>

namespace {

// Answers nothing: building the list asks no question.
class SilentPrompter final : public Prompter
{
public:
    std::optional<QString> chooseFile(QWidget*) override { return std::nullopt; }
    void inform(QWidget*, const QString&, const QString&) override {}
    bool confirm(QWidget*, const QString&, const QString&, const QString&, const QString&) override { return false; }
};

void storeEntries(int count)
{
    QVariantList records;
    records.reserve(count);
    const QString folder = QDir::tempPath();
    for (int n = 0; n < count; ++n) {
        const QString name = QStringLiteral("file-%1.sqlite3").arg(n);
        records.append(QVariantMap{{QStringLiteral("name"), name},
                                   {QStringLiteral("path"), QByteArray("HDBM\x01") + QDir(folder).filePath(name).toUtf8()}});
    }
    QSettings().setValue(QStringLiteral("OPENED_FILES"), records);
}

double millisecondsToStart(int entries)
{
    storeEntries(entries);
    SilentPrompter prompter;
    const auto start = BenchClock::now();
    HoverTableAppDelegate navigation(prompter);
    const double ms = millisecondsSince(start);
    if (navigation.model()->rowCount() != entries + 1)
        return -1;
    return ms;
}

void BM_StartWithManyEntries(benchmark::State& state)
{
    std::vector<double> small;
    std::vector<double> large;
    for (auto _ : state) {
        small.push_back(millisecondsToStart(10000));
        large.push_back(millisecondsToStart(100000));
        state.SetIterationTime(large.back() / 1000.0);
    }
    QSettings().remove(QStringLiteral("OPENED_FILES"));
    state.counters["ms_10k"] = median(small);
    state.counters["ms_100k"] = median(large);
    state.counters["ratio_100k_10k"] = median(large) / median(small);
}

double residentMegabytes()
{
    malloc_trim(0);
    long pages = 0;
    long resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct WindowStart
{
    double milliseconds = 0;
    double residentMegabytes = 0;
};

// Makes and shows the main window with this many remembered entries and handles events until
// it is painted; the time that took, and the memory held with the window up.
WindowStart startWindow(int entries)
{
    storeEntries(entries);
    SilentPrompter prompter;
    const auto start = BenchClock::now();
    MainInterface window(prompter);
    window.mainWindow()->resize(1100, 700);
    window.mainWindow()->show();
    bool handled = false;
    QMetaObject::invokeMethod(qApp, [&] { handled = true; }, Qt::QueuedConnection);
    while (!handled)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    window.mainForm().naviTableView->viewport()->repaint();
    WindowStart shown;
    shown.milliseconds = millisecondsSince(start);
    shown.residentMegabytes = residentMegabytes();
    if (window.mainForm().naviTableView->model()->rowCount() != entries + 1)
        shown.milliseconds = -1;
    return shown;
}

void BM_WindowWithManyEntries(benchmark::State& state)
{
    constexpr int kEntries = 100000;
    std::vector<double> none;
    std::vector<double> many;
    std::vector<double> growth;
    for (auto _ : state) {
        const WindowStart empty = startWindow(0);
        const WindowStart full = startWindow(kEntries);
        none.push_back(empty.milliseconds);
        many.push_back(full.milliseconds);
        growth.push_back(full.residentMegabytes - empty.residentMegabytes);
        state.SetIterationTime(full.milliseconds / 1000.0);
    }
    QSettings().remove(QStringLiteral("OPENED_FILES"));
    state.counters["ms_none"] = median(none);
    state.counters["ms_100k"] = median(many);
    state.counters["rss_MB_100k_minus_none"] = median(growth);
    state.counters["bytes_per_entry"] = median(growth) * 1024 * 1024 / kEntries;
}

}  // namespace

BENCHMARK(BM_WindowWithManyEntries)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartWithManyEntries)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
