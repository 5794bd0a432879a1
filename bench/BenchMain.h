#pragma once
// The main of a benchmark executable: the application object the measured
// code needs (fonts and widgets want a GUI application; the offscreen
// platform needs no display), then Google Benchmark.

#include <QByteArray>
#include <QtGlobal>

#include <benchmark/benchmark.h>

namespace qlx::bench {

template <class App>
int RunBenchmarks(int argc, char** argv)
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

} // namespace qlx::bench
