#include "BenchDatabase.h"
#include "db/DB.h"
#include "app/MainInterface.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The interface benchmarks copy the sample and store settings: keep them away from the real home.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path()));
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");

    QApplication app(argc, argv);
    MainInterface::prepareApplication(app, QStringLiteral("HerondeskBench"));

    ::benchmark::Initialize(&argc, argv);
    openBenchDatabase();  // builds the table before anything is timed
    DB::closeDB();
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    DB::closeDB();
    return 0;
}
