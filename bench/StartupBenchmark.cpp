// Times building the navigation list at start from many remembered entries: 10,000 against
// 100,000 in the same run. Start-up must grow linearly with the entries (the ratio near 10),
// not with their square.

#include "browser/HoverTableAppDelegate.h"
#include "browser/NaviListModel.h"
#include "util/Prompter.h"

#include <QDir>
#include <QSettings>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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
    const auto start = std::chrono::steady_clock::now();
    HoverTableAppDelegate navigation(prompter);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (navigation.model()->rowCount() != entries + 1)
        return -1;
    return ms;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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

}  // namespace

BENCHMARK(BM_StartWithManyEntries)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
