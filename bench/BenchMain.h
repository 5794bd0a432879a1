#pragma once
// The main of a benchmark executable: the application object the measured
// code needs (fonts and widgets want a GUI application; the offscreen
// platform needs no display), then Google Benchmark.

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <benchmark/benchmark.h>

namespace qlx::bench {

// The wall time of one step, in milliseconds: what a setter waits for it.
template <class Step> double WallMs(Step&& step)
{
    QElapsedTimer t;
    t.start();
    step();
    return double(t.nsecsElapsed()) / 1e6;
}

template <class App> int RunBenchmarks(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    App app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The same for code that reads and writes settings: the hives and the
// configuration and data folders go into a temporary folder named in root,
// so a run never touches the user's own.
template <class App> int RunBenchmarksInTempHome(int argc, char** argv, QString& root)
{
    QTemporaryDir dir;
    root = dir.path();
    qputenv("QLX_USER_HIVE", (root + "/user.reg").toUtf8());
    qputenv("QLX_MACHINE_HIVE", (root + "/machine.reg").toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
    return RunBenchmarks<App>(argc, argv);
}

} // namespace qlx::bench
