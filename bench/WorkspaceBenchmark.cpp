// Times the workspace: starting with a session of 20 tabs of 100 KB and 200 remembered tables
// until the window is painted with the current tab's text, against starting with no session
// at all, in the same run; and typing into a tab of 1 MB while its text is saved in the
// background: the longest the window was busy at a time (a stall the user would see).

#include "BenchTiming.h"
#include "app/MainInterface.h"
#include "ui_MainWindow.h"
#include "util/Prompter.h"
#include "views/SqlConsole.h"
#include "workspace/SessionStore.h"
#include "workspace/SqlTabs.h"
#include "workspace/Workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QMainWindow>
#include <QSettings>
#include <QStandardPaths>
#include <QKeyEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

class QuietPrompter final : public Prompter
{
public:
    std::optional<QString> chooseFile(QWidget*) override { return std::nullopt; }
    void inform(QWidget*, const QString&, const QString&) override {}
    bool confirm(QWidget*, const QString&, const QString&, const QString&, const QString&) override { return false; }
};

QString workspaceFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("workspace"));
}

QString tabText(int tab, qsizetype length)
{
    const QString line = QStringLiteral("SELECT name, count(*) FROM t%1 WHERE x > 5 GROUP BY name; -- a comment\n").arg(tab);
    QString text;
    text.reserve(length);
    while (text.size() < length)
        text += line;
    text.truncate(length);
    return text;
}

// A session of `tabs` tabs of `length` characters with no file, and `tables` tables looked at.
void writeSession(int tabs, qsizetype length, int tables)
{
    SessionStore store;
    SessionStore::Session session;
    FileTabs files;
    for (int tab = 0; tab < tabs; ++tab) {
        TabState state;
        state.id = store.newTabId();
        state.title = QStringLiteral("SQL %1").arg(tab + 1);
        store.saveTabText(state.id, tabText(tab, length));
        files.tabs.append(state);
    }
    files.current = tabs - 1;
    session.files.append(files);
    store.save(session);
    for (int table = 0; table < tables; ++table) {
        SessionStore::TableLook look;
        look.columnWidths = {80, 120, 200, 90};
        look.sortColumn = 1;
        look.filters = {QString(), QStringLiteral("> 5")};
        store.rememberTableLook(QStringLiteral("/data/file%1.sqlite3").arg(table % 7), QStringLiteral("table %1").arg(table), look);
    }
    store.waitUntilWritten();
}

// Handles what is queued, then paints: the time the window could not answer.
void settle(QWidget& widget)
{
    bool handled = false;
    QMetaObject::invokeMethod(qApp, [&] { handled = true; }, Qt::QueuedConnection);
    while (!handled)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    widget.repaint();
}

// The window thread's own processor time: on a busy machine the wall clock also counts
// the time other programs ran, this does not.
double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

struct Start
{
    double shownMs = -1;  // until the window is painted with the current tab's first lines
    double shownCpuMs = -1;
    double wholeTextMs = -1;  // until the current tab holds its whole text
};

Start startWindow(qsizetype expectedText)
{
    QuietPrompter prompter;
    Start times;
    const auto start = BenchClock::now();
    const double cpuStart = threadMilliseconds();
    MainInterface window(prompter);
    window.mainWindow()->resize(1100, 700);
    window.mainWindow()->show();
    window.openFiles({});
    settle(*window.mainForm().textView->viewport());
    times.shownMs = millisecondsSince(start);
    times.shownCpuMs = threadMilliseconds() - cpuStart;
    SqlConsole& editor = *window.mainForm().textView;
    while (editor.isLoading())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    times.wholeTextMs = millisecondsSince(start);
    // Not counted when the tab shown is not the one left current, or its text is not whole.
    if (SqlConsole::textOf(editor).size() != expectedText)
        return {};
    return times;
}

void BM_RestoreSession(benchmark::State& state)
{
    constexpr int kTabs = 20;
    constexpr qsizetype kTabLength = 100 * 1024;
    std::vector<double> none;
    std::vector<double> restored;
    std::vector<double> ratios;
    std::vector<double> cpuRatios;
    std::vector<double> whole;
    // Not a first start: that would show the sample instead of the tabs left.
    QSettings().setValue(QStringLiteral("OPENED_FILES"), QVariantList());
    for (auto _ : state) {
        QDir(workspaceFolder()).removeRecursively();
        const Start bare = startWindow(0);
        QDir(workspaceFolder()).removeRecursively();
        writeSession(kTabs, kTabLength, 200);
        const Start full = startWindow(kTabLength);
        none.push_back(bare.shownMs);
        restored.push_back(full.shownMs);
        whole.push_back(full.wholeTextMs);
        ratios.push_back(full.shownMs / bare.shownMs);
        cpuRatios.push_back(full.shownCpuMs / bare.shownCpuMs);
        state.SetIterationTime(full.shownMs / 1000.0);
    }
    QDir(workspaceFolder()).removeRecursively();
    QSettings().remove(QStringLiteral("OPENED_FILES"));
    state.counters["ms_no_session"] = median(none);
    state.counters["ms_20_tabs"] = median(restored);
    state.counters["ms_whole_text"] = median(whole);
    state.counters["ratio"] = median(ratios);
    state.counters["cpu_ratio"] = median(cpuRatios);
}

// Types a character every 20 ms for three seconds into a tab of 1 MB; between them the window
// handles its events (the saves among them). The longest stretch the window was busy.
void BM_TypingWhileSaving(benchmark::State& state)
{
    QDir(workspaceFolder()).removeRecursively();
    writeSession(1, 1024 * 1024, 0);
    QuietPrompter prompter;
    MainInterface window(prompter);
    window.mainWindow()->resize(1100, 700);
    window.mainWindow()->show();
    SqlConsole* editor = window.mainForm().textView;
    editor->setFocus();
    editor->moveCursor(QTextCursor::End);
    settle(*editor->viewport());
    std::vector<double> busiest;
    for (auto _ : state) {
        double longest = 0;
        const auto end = BenchClock::now() + std::chrono::seconds(3);
        while (BenchClock::now() < end) {
            auto busy = BenchClock::now();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            QCoreApplication::sendEvent(editor, &press);
            QCoreApplication::sendEvent(editor, &release);
            longest = std::max(longest, millisecondsSince(busy));
            const auto next = BenchClock::now() + std::chrono::milliseconds(20);
            while (BenchClock::now() < next) {
                busy = BenchClock::now();
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                longest = std::max(longest, millisecondsSince(busy));
            }
        }
        busiest.push_back(longest);
        state.SetIterationTime(longest / 1000.0);
    }
    window.workspace()->saveNow();
    state.counters["busy_ms_max"] = *std::max_element(busiest.begin(), busiest.end());
}

}  // namespace

BENCHMARK(BM_RestoreSession)->Unit(benchmark::kMillisecond)->Iterations(9)->UseManualTime();
BENCHMARK(BM_TypingWhileSaving)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
