// Times the SQL console of the shown main window with one very long line: pasting a single
// line of 90 kB, 1 MB and 10 MB, and typing a character at its end, each until the window
// has painted and handles the next event. The window must answer within 50 ms whatever the
// line's length; the ratio against 90 kB shows whether the cost still grows with it.

#include "BenchTiming.h"
#include "app/MainInterface.h"
#include "ui_MainWindow.h"
#include "util/Prompter.h"
#include "views/SqlConsole.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTextCursor>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Clock = BenchClock;

class QuietPrompter final : public Prompter
{
public:
    std::optional<QString> chooseFile(QWidget*) override { return std::nullopt; }
    void inform(QWidget*, const QString&, const QString&) override {}
    bool confirm(QWidget*, const QString&, const QString&, const QString&, const QString&) override { return false; }
};

// One line of SQL with a token of every kind, repeated to the length asked for.
QString longLine(qsizetype length)
{
    const QString piece = QStringLiteral("(42, 'text', \"name\", 2.5e3, NULL), ");
    QString line = QStringLiteral("INSERT INTO t VALUES ");
    line.reserve(length);
    while (line.size() < length)
        line += piece;
    line.truncate(length);
    return line;
}

// Handles what the last step left to do, then paints the console: the time the window
// could not answer.
void settle(QPlainTextEdit& console)
{
    bool handled = false;
    QMetaObject::invokeMethod(qApp, [&] { handled = true; }, Qt::QueuedConnection);
    while (!handled)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    console.viewport()->repaint();
}

double timed(QPlainTextEdit& console, const std::function<void()>& step)
{
    const Clock::time_point start = Clock::now();
    step();
    settle(console);
    return millisecondsSince(start);
}

// Pasting the line into an empty console, then typing "x" at its end.
void BM_ConsoleLongLine(benchmark::State& state)
{
    QuietPrompter prompter;
    MainInterface window(prompter);
    window.mainWindow()->resize(1100, 700);
    window.mainWindow()->show();
    SqlConsole& console = *window.mainForm().textView;
    console.setFocus();
    const QString line = longLine(state.range(0));
    std::vector<double> pastes;
    std::vector<double> typings;
    for (auto _ : state) {
        console.clear();
        settle(console);
        QGuiApplication::clipboard()->setText(line);
        pastes.push_back(timed(console, [&] { console.paste(); }));
        typings.push_back(timed(console, [&] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            QCoreApplication::sendEvent(&console, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
            QCoreApplication::sendEvent(&console, &release);
        }));
        state.SetIterationTime(std::max(pastes.back(), typings.back()) / 1000.0);
    }
    if (SqlConsole::textOf(console) != line + u'x')
        state.SkipWithError("the console does not hold the line and the typed character");
    state.counters["paste_ms"] = median(pastes);
    state.counters["type_ms"] = median(typings);
    state.counters["paste_ms_max"] = *std::max_element(pastes.begin(), pastes.end());
    state.counters["type_ms_max"] = *std::max_element(typings.begin(), typings.end());
}

}  // namespace

BENCHMARK(BM_ConsoleLongLine)
    ->Arg(90'000)
    ->Arg(1'000'000)
    ->Arg(10'000'000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
