// Times the application's window on tables of 10 thousand, 1 million and 10 million rows:
// selecting the entry until the first rows are painted, jumping to the last row until it
// is painted, the memory held after visiting the start, middle and end of a table, and how
// promptly the window answers while a statement runs and how soon Stop ends it; and jumps in
// the 10-million-row table sorted by an unindexed column. Sizes are
// timed side by side in each round, so every ratio compares runs under the same load.

#include "BenchTiming.h"
#include "BenchDatabase.h"
#include "app/MainInterface.h"
#include "browser/HoverTableAppDelegate.h"
#include "browser/NaviListModel.h"
#include "browser/ResultDelegate.h"
#include "browser/ResultTableModel.h"
#include "db/DB.h"
#include "db/SqliteStatement.h"
#include "ui_MainWindow.h"
#include "util/Prompter.h"
#include "views/FilterHeader.h"
#include "views/LongTableView.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <vector>

namespace {

using Clock = BenchClock;

constexpr int kSizes[] = {kSmallRowCount, kBenchRowCount, kHugeRowCount};

double residentMegabytes()
{
    long pages = 0;
    long resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Answers the open dialog with the benchmark files in turn; asks nothing else.
class BenchPrompter final : public Prompter
{
public:
    std::vector<QString> files;
    std::optional<QString> chooseFile(QWidget*) override
    {
        if (files.empty())
            return std::nullopt;
        QString file = files.front();
        files.erase(files.begin());
        return file;
    }
    void inform(QWidget*, const QString&, const QString&) override {}
    std::optional<ExportTarget> exportTarget;
    std::optional<ExportTarget> chooseExportFile(QWidget*, bool) override { return exportTarget; }
    bool confirm(QWidget*, const QString&, const QString&, const QString&, const QString&) override { return false; }
};

// The main window with the sample and the three benchmark files listed after it.
class Browser
{
public:
    Browser()
    {
        for (const int rows : kSizes)
            m_prompter.files.push_back(ensureBenchDatabase(rows));
        m_interface = std::make_unique<MainInterface>(m_prompter);
        m_interface->mainWindow()->resize(1100, 700);
        m_interface->mainWindow()->show();
        for (size_t file = 0; file < std::size(kSizes); ++file)
            form().actionOpen->trigger();
    }

    const Ui::MainWindow& form() const { return m_interface->mainForm(); }
    MainInterface& interface() const { return *m_interface; }
    BenchPrompter& prompter() { return m_prompter; }
    ResultDelegate& results() const { return *m_interface->resultDelegate(); }
    ResultTableModel& model() const { return *results().model(); }
    LongTableView& view() const { return *form().resultTableView; }

    // Processes events as they come until the condition holds.
    static bool spinUntil(const std::function<bool()>& condition)
    {
        QTimer wakeUp;  // the condition may turn without an event of its own
        wakeUp.start(5);
        const Clock::time_point start = Clock::now();
        while (!condition()) {
            if (millisecondsSince(start) > 120'000)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
        return true;
    }

    void selectEntry(int row) const { form().naviTableView->selectRow(row); }
    static int rowOf(int size) { return int(std::find(std::begin(kSizes), std::end(kSizes), size) - kSizes) + 1; }

    // Selects the file's entry and waits until its first rows are painted; milliseconds.
    double showFirstRows(int size) const
    {
        selectEntry(0);  // the sample: whatever the big file showed goes first
        spinUntil([&] { return !results().isRunning(); });
        const Clock::time_point start = Clock::now();
        selectEntry(rowOf(size));
        spinUntil([&] { return !results().isRunning() && visibleRowsArrived(); });
        view().viewport()->repaint();
        return millisecondsSince(start);
    }

    bool visibleRowsArrived() const
    {
        const int top = view().rowAt(0);
        if (top < 0 || model().columnCount() == 0)
            return false;
        const int bottom = view().rowAt(view().viewport()->height() - 1);
        for (int row = top; row <= (bottom < 0 ? model().rowCount() - 1 : bottom); ++row) {
            if (model().index(row, 0).data(ResultTableModel::PendingRole).toBool())
                return false;
        }
        return true;
    }

    void waitForCount() const { spinUntil([&] { return !results().isRunning() && !results().isCounting(); }); }

    // Ctrl+End until the last row is painted; milliseconds.
    double jumpToLastRow() const
    {
        QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::ControlModifier);
        QCoreApplication::sendEvent(&view(), &home);
        spinUntil([&] { return visibleRowsArrived(); });
        const Clock::time_point start = Clock::now();
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::sendEvent(&view(), &end);
        spinUntil([&] { return visibleRowsArrived(); });
        view().viewport()->repaint();
        return millisecondsSince(start);
    }

    void visitMiddle() const
    {
        QScrollBar* bar = view().findChild<QScrollBar*>(QStringLiteral("wholeTableScrollBar"));
        bar->setValue(bar->maximum() / 2);
        spinUntil([&] { return visibleRowsArrived(); });
        view().viewport()->repaint();
    }

private:
    BenchPrompter m_prompter;
    std::unique_ptr<MainInterface> m_interface;
};

// Times one step on each table size in every round and reports the medians and the ratio
// of the largest table's time to the smallest's.
void timeEachSize(benchmark::State& state, const std::function<double(const Browser&, int)>& timedStep)
{
    Browser browser;
    std::map<int, std::vector<double>> times;
    std::vector<double> ratios;
    for (auto _ : state) {
        for (const int size : kSizes)
            times[size].push_back(timedStep(browser, size));
        ratios.push_back(times[kHugeRowCount].back() / times[kSmallRowCount].back());
        state.SetIterationTime(times[kHugeRowCount].back() / 1000.0);
    }
    state.counters["ms_10k"] = median(times[kSmallRowCount]);
    state.counters["ms_1m"] = median(times[kBenchRowCount]);
    state.counters["ms_10m"] = median(times[kHugeRowCount]);
    state.counters["ratio_10m_10k"] = median(ratios);
}

void BM_FirstRowsPainted(benchmark::State& state)
{
    timeEachSize(state, [](const Browser& browser, int size) { return browser.showFirstRows(size); });
}

void BM_JumpToLastRowPainted(benchmark::State& state)
{
    timeEachSize(state, [](const Browser& browser, int size) {
        browser.showFirstRows(size);
        browser.waitForCount();
        return browser.jumpToLastRow();
    });
}

// Selecting the 10-million-row table until its final count shows, against the time to its
// first rows plus the sqlite3 shell's count(*) of the same table, side by side in each round.
void BM_FinalCountShown(benchmark::State& state)
{
    Browser browser;
    const QString file = ensureBenchDatabase(kHugeRowCount);
    std::vector<double> counts;
    std::vector<double> targets;
    std::vector<double> ratios;
    for (auto _ : state) {
        browser.selectEntry(0);
        Browser::spinUntil([&] { return !browser.results().isRunning(); });
        const Clock::time_point start = Clock::now();
        browser.selectEntry(Browser::rowOf(kHugeRowCount));
        Browser::spinUntil([&] { return !browser.results().isRunning() && browser.visibleRowsArrived(); });
        const double firstRows = millisecondsSince(start);
        Browser::spinUntil([&] { return browser.model().isCountComplete() && browser.model().totalRows() == kHugeRowCount; });
        counts.push_back(millisecondsSince(start));

        QProcess shell;
        const Clock::time_point shellStart = Clock::now();
        shell.start(QStringLiteral("sqlite3"), {file, QStringLiteral("SELECT count(*) FROM ") + kBenchTable});
        shell.waitForFinished(-1);
        const double shellCount = millisecondsSince(shellStart);
        targets.push_back(firstRows + shellCount);
        ratios.push_back(counts.back() / targets.back());
        state.SetIterationTime(counts.back() / 1000.0);
    }
    state.counters["ms_count_shown"] = median(counts);
    state.counters["ms_first_rows_plus_shell"] = median(targets);
    state.counters["ratio"] = median(ratios);
}
BENCHMARK(BM_FinalCountShown)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// Resident memory after visiting the start, the middle and the end of each table in turn.
void BM_MemoryAfterVisits(benchmark::State& state)
{
    Browser browser;
    std::map<int, double> resident;
    for (auto _ : state) {
        for (const int size : kSizes) {
            browser.showFirstRows(size);
            browser.waitForCount();
            browser.visitMiddle();
            browser.jumpToLastRow();
            malloc_trim(0);
            resident[size] = residentMegabytes();
        }
        state.SetIterationTime(1);
    }
    state.counters["rss_MB_10k"] = resident[kSmallRowCount];
    state.counters["rss_MB_1m"] = resident[kBenchRowCount];
    state.counters["rss_MB_10m"] = resident[kHugeRowCount];
    state.counters["rss_MB_10m_minus_10k"] = resident[kHugeRowCount] - resident[kSmallRowCount];
}

// Posts an event to the window every 20 ms while the condition holds, and notes how long
// each waited to be handled.
void timeEventsWhile(std::vector<double>& latencies, const std::function<bool()>& condition)
{
    do {
        const Clock::time_point posted = Clock::now();
        bool handled = false;
        QMetaObject::invokeMethod(
            qApp, [&] { latencies.push_back(millisecondsSince(posted)); handled = true; }, Qt::QueuedConnection);
        Browser::spinUntil([&] { return handled; });
        QTimer pause;
        pause.setSingleShot(true);
        pause.start(20);
        Browser::spinUntil([&] { return !pause.isActive(); });
    } while (condition());
}

void reportEventLatencies(benchmark::State& state, const std::vector<double>& latencies)
{
    state.counters["event_ms_median"] = median(latencies);
    state.counters["event_ms_max"] = latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end());
}

// While a statement that never ends runs, events posted to the window every 20 ms are timed
// from posting to handling; then Stop is timed until the window hears the statement ended.
void BM_WindowWhileAStatementRuns(benchmark::State& state)
{
    Browser browser;
    browser.showFirstRows(kBenchRowCount);
    std::vector<double> latencies;
    std::vector<double> stops;
    for (auto _ : state) {
        browser.form().textView->setPlainText(QStringLiteral(
            "WITH RECURSIVE c(x) AS (VALUES (1) UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c"));
        browser.results().execAction();
        const Clock::time_point runStart = Clock::now();
        timeEventsWhile(latencies, [&] { return millisecondsSince(runStart) < 2000; });
        if (!browser.results().isRunning())
            state.SkipWithError("the statement ended by itself");
        const Clock::time_point stopAt = Clock::now();
        browser.results().stopAction();
        Browser::spinUntil([&] { return !browser.results().isRunning(); });
        stops.push_back(millisecondsSince(stopAt));
        state.SetIterationTime(stops.back() / 1000.0);
        browser.waitForCount();  // the table shown afresh after the stop is not timed
    }
    reportEventLatencies(state, latencies);
    state.counters["stop_ms_median"] = median(stops);
    state.counters["stop_ms_max"] = stops.empty() ? 0 : *std::max_element(stops.begin(), stops.end());
}

}  // namespace

BENCHMARK(BM_FirstRowsPainted)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();
BENCHMARK(BM_JumpToLastRowPainted)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();
BENCHMARK(BM_MemoryAfterVisits)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_WindowWhileAStatementRuns)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

namespace {

// The time SQLite alone takes to return the first row of the sort, on a connection of its own.
double firstSortedRowBySqlite()
{
    sqlite3* raw = nullptr;
    sqlite3_open_v2(QFile::encodeName(benchDatabasePath(kHugeRowCount)).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const DB::Connection connection(raw);
    const Clock::time_point start = Clock::now();
    const SqliteStatement statement =
        prepareStatement(raw, QStringLiteral("SELECT * FROM records ORDER BY price, id"));
    sqlite3_step(statement.get());
    return millisecondsSince(start);
}

// Clicking the header of an unindexed column of the 10-million-row table until the first
// sorted rows are painted, against SQLite returning the first row of the same sort.
void BM_SortFirstRows(benchmark::State& state)
{
    Browser browser;
    browser.showFirstRows(kHugeRowCount);
    browser.waitForCount();
    const int price = 2;
    std::vector<double> window;
    std::vector<double> sqlite;
    std::vector<double> ratios;
    for (auto _ : state) {
        sqlite.push_back(firstSortedRowBySqlite());
        const Clock::time_point start = Clock::now();
        browser.results().sortByColumn(price);  // ascending
        Browser::spinUntil([&] { return !browser.results().isRunning() && browser.visibleRowsArrived(); });
        browser.view().viewport()->repaint();
        window.push_back(millisecondsSince(start));
        ratios.push_back(window.back() / sqlite.back());
        state.SetIterationTime(window.back() / 1000.0);
        // Back to the table's own order (descending, then none), untimed.
        browser.results().sortByColumn(price);
        Browser::spinUntil([&] { return !browser.results().isRunning(); });
        browser.results().sortByColumn(price);
        Browser::spinUntil([&] { return !browser.results().isRunning(); });
    }
    state.counters["window_ms"] = median(window);
    state.counters["sqlite_ms"] = median(sqlite);
    state.counters["ratio"] = median(ratios);
}

}  // namespace

BENCHMARK(BM_SortFirstRows)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

namespace {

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

// Exporting the million-row table to CSV from the window, against the sqlite3 shell's CSV
// output of the same table, in each round; and how far the process's peak memory rises
// above what it held before the export.
void BM_ExportCsv(benchmark::State& state)
{
    Browser browser;
    browser.showFirstRows(kBenchRowCount);
    browser.waitForCount();
    const QString target = QDir::temp().filePath(QStringLiteral("herondesk-bench-export.csv"));
    const QString shellTarget = QDir::temp().filePath(QStringLiteral("herondesk-bench-shell.csv"));
    std::vector<double> window;
    std::vector<double> shell;
    std::vector<double> ratios;
    double peakRise = 0;
    for (auto _ : state) {
        const Clock::time_point shellStart = Clock::now();
        QProcess process;
        process.setStandardOutputFile(shellTarget);
        process.start(QStringLiteral("sqlite3"), {QStringLiteral("-csv"), QStringLiteral("-header"),
                                                  benchDatabasePath(kBenchRowCount), QStringLiteral("SELECT * FROM records")});
        process.waitForFinished(-1);
        shell.push_back(millisecondsSince(shellStart));

        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
        const double before = statusMegabytes("VmRSS:");
        browser.prompter().exportTarget = Prompter::ExportTarget{target, ','};
        const Clock::time_point start = Clock::now();
        browser.results().exportAction(false);
        Browser::spinUntil([&] { return !browser.results().isExporting(); });
        window.push_back(millisecondsSince(start));
        peakRise = std::max(peakRise, statusMegabytes("VmHWM:") - before);
        ratios.push_back(window.back() / shell.back());
        state.SetIterationTime(window.back() / 1000.0);
        if (QFileInfo(target).size() < QFileInfo(shellTarget).size() / 2)
            state.SkipWithError("the export is far smaller than the shell's");
    }
    QFile::remove(target);
    QFile::remove(shellTarget);
    state.counters["window_ms"] = median(window);
    state.counters["shell_ms"] = median(shell);
    state.counters["ratio"] = median(ratios);
    state.counters["peak_rise_MB"] = peakRise;
}

}  // namespace

BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

namespace {

// Typing a filter into the 10-million-row table, letter by letter, while events posted to
// the window every 20 ms are timed from posting to handling, until the filtered rows and
// their count are in.
void BM_WindowWhileFiltering(benchmark::State& state)
{
    Browser browser;
    browser.showFirstRows(kHugeRowCount);
    browser.waitForCount();
    auto* header = qobject_cast<FilterHeader*>(browser.view().horizontalHeader());
    QLineEdit* note = header ? header->findChildren<QLineEdit*>().value(3) : nullptr;
    if (!note) {
        state.SkipWithError("no filter field");
        return;
    }
    std::vector<double> latencies;
    for (auto _ : state) {
        note->clear();
        const Clock::time_point start = Clock::now();
        const QString typed = QStringLiteral("zz");  // matches no row: SQLite reads the whole table
        for (const QChar letter : typed) {
            note->insert(letter);
            emit note->textEdited(note->text());
        }
        timeEventsWhile(latencies, [&] {
            return millisecondsSince(start) < 500 || browser.results().isRunning() || browser.results().isCounting();
        });
        state.SetIterationTime(millisecondsSince(start) / 1000.0);
    }
    reportEventLatencies(state, latencies);
}

}  // namespace

BENCHMARK(BM_WindowWhileFiltering)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

namespace {

// What a peer that pages by OFFSET takes for the last page of the same sort: SQLite alone,
// on a connection of its own.
double lastSortedPageBySqlite()
{
    sqlite3* raw = nullptr;
    sqlite3_open_v2(QFile::encodeName(benchDatabasePath(kHugeRowCount)).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    const DB::Connection connection(raw);
    const Clock::time_point start = Clock::now();
    const SqliteStatement statement = prepareStatement(
        raw, QStringLiteral("SELECT * FROM records ORDER BY price, id LIMIT 256 OFFSET %1").arg(kHugeRowCount - 256));
    while (sqlite3_step(statement.get()) == SQLITE_ROW) {
    }
    return millisecondsSince(start);
}

// A key pressed in the table until the rows it shows are painted; milliseconds.
double pressUntilPainted(const Browser& browser, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    const Clock::time_point start = Clock::now();
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(&browser.view(), &press);
    Browser::spinUntil([&] { return browser.visibleRowsArrived(); });
    browser.view().viewport()->repaint();
    return millisecondsSince(start);
}

// Sorting the 10-million-row table by an unindexed column in the window, then, once the
// count is shown, the first Ctrl+End until the last rows are painted, against the OFFSET-paging peer's last page of
// the same sort, side by side in each round; then the later jumps: Ctrl+Home, Ctrl+End, Page
// Up from the end and the middle of the table, and the memory held after them.
void BM_SortedJumps(benchmark::State& state)
{
    Browser browser;
    browser.showFirstRows(kHugeRowCount);
    browser.waitForCount();
    const int price = 2;
    std::vector<double> firstJumps;
    std::vector<double> peer;
    std::vector<double> ratios;
    std::vector<double> laterJumps;
    std::vector<double> sorts;
    double resident = 0;
    for (auto _ : state) {
        peer.push_back(lastSortedPageBySqlite());
        const Clock::time_point sortStart = Clock::now();
        browser.results().sortByColumn(price);  // ascending
        Browser::spinUntil([&] { return !browser.results().isRunning() && browser.visibleRowsArrived(); });
        sorts.push_back(millisecondsSince(sortStart));
        // Ctrl+End reaches the last row once the count has made the table that long.
        Browser::spinUntil([&] { return browser.model().isCountComplete() && browser.model().totalRows() == kHugeRowCount; });
        firstJumps.push_back(pressUntilPainted(browser, Qt::Key_End, Qt::ControlModifier));
        ratios.push_back(firstJumps.back() / peer.back());
        state.SetIterationTime(firstJumps.back() / 1000.0);
        laterJumps.push_back(pressUntilPainted(browser, Qt::Key_Home, Qt::ControlModifier));
        laterJumps.push_back(pressUntilPainted(browser, Qt::Key_End, Qt::ControlModifier));
        laterJumps.push_back(pressUntilPainted(browser, Qt::Key_PageUp, Qt::NoModifier));
        const Clock::time_point middle = Clock::now();
        browser.visitMiddle();
        laterJumps.push_back(millisecondsSince(middle));
        malloc_trim(0);
        resident = residentMegabytes();
        // Back to the table's own order (descending, then none), untimed.
        browser.results().sortByColumn(price);
        Browser::spinUntil([&] { return !browser.results().isRunning(); });
        browser.results().sortByColumn(price);
        Browser::spinUntil([&] { return !browser.results().isRunning(); });
    }
    state.counters["sort_first_rows_ms"] = median(sorts);
    state.counters["first_jump_ms"] = median(firstJumps);
    state.counters["peer_offset_ms"] = median(peer);
    state.counters["ratio"] = median(ratios);
    state.counters["later_jump_ms_median"] = median(laterJumps);
    state.counters["later_jump_ms_max"] = laterJumps.empty() ? 0 : *std::max_element(laterJumps.begin(), laterJumps.end());
    state.counters["rss_MB"] = resident;
}

}  // namespace

BENCHMARK(BM_SortedJumps)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();

namespace {

// Runs the text in the console and waits until its rows are on screen.
void runUntilShown(const Browser& browser, const QString& text)
{
    browser.form().textView->setPlainText(text);
    browser.results().execAction();
    Browser::spinUntil([&] { return !browser.results().isRunning() && browser.visibleRowsArrived(); });
}

// The memory held with one result tab of a query over the 10-million-row table, against
// twenty such tabs from one script, each of them visited: the rows of the tabs not shown are
// not kept.
void BM_ResultTabsMemory(benchmark::State& state)
{
    constexpr int kTabs = 20;
    Browser browser;
    browser.showFirstRows(kHugeRowCount);
    browser.waitForCount();
    QTabWidget& tabs = *browser.form().resultTabs;
    std::vector<double> growth;
    for (auto _ : state) {
        runUntilShown(browser, QStringLiteral("SELECT * FROM records"));
        malloc_trim(0);
        const double one = residentMegabytes();
        runUntilShown(browser, QStringLiteral("SELECT * FROM records;\n").repeated(kTabs));
        for (int tab = 1; tab < tabs.count(); ++tab) {
            tabs.setCurrentIndex(tab);
            Browser::spinUntil([&] { return !browser.results().isRunning() && browser.visibleRowsArrived(); });
        }
        malloc_trim(0);
        growth.push_back(residentMegabytes() - one);
        state.SetIterationTime(growth.back() / 1000.0);
    }
    state.counters["tabs"] = tabs.count() - 1;
    state.counters["rss_MB_20_tabs_minus_one"] = median(growth);
}

}  // namespace

BENCHMARK(BM_ResultTabsMemory)->Unit(benchmark::kMillisecond)->Iterations(2)->UseManualTime();

namespace {

// The 10-million-row table's first rows, its file opened read-only and opened as ever, in
// turns under the same load.
void BM_FirstRowsReadOnly(benchmark::State& state)
{
    Browser browser;
    NaviListModel& entries = *browser.interface().naviDelegate()->model();
    const int row = Browser::rowOf(kHugeRowCount);
    std::vector<double> normal;
    std::vector<double> readOnly;
    for (auto _ : state) {
        entries.setReadOnly(row, false);
        normal.push_back(browser.showFirstRows(kHugeRowCount));
        entries.setReadOnly(row, true);
        readOnly.push_back(browser.showFirstRows(kHugeRowCount));
        state.SetIterationTime(readOnly.back() / 1000.0);
    }
    entries.setReadOnly(row, false);
    state.counters["first_rows_ms_median"] = median(normal);
    state.counters["first_rows_read_only_ms_median"] = median(readOnly);
    state.counters["read_only_ratio"] = median(readOnly) / median(normal);
}

}  // namespace

BENCHMARK(BM_FirstRowsReadOnly)->Unit(benchmark::kMillisecond)->Iterations(7)->UseManualTime();
