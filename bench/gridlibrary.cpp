// Grid-pattern libraries: loading and listing the sizes of a library of
// 10,000 patterns of 15 x 15, each next to reading the file's bytes in the
// same run. Counters: read_ms (one read of the whole file), ours_ms, and
// ours/read (the goal: at most 5 for loading, 2 for the sizes).

#include "base/Random.h"
#include "newpuzzle/GridLibrary.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "BenchMain.h"

#include <benchmark/benchmark.h>

using namespace qlx;

namespace {

struct Fixture {
    QTemporaryDir dir;
    QString path;

    Fixture()
    {
        path = dir.filePath(QStringLiteral("bench.glb"));
        TGridLibrary lib(path);
        TRandom rng(20261213);
        for (int i = 0; i < 10000; ++i) {
            auto pat = std::make_unique<TGridPattern>();
            pat->W = pat->H = 15;
            pat->Data = QByteArray(225, '\0');
            for (int k = 0; k < 225; ++k)
                if (rng.Below(6) == 0)
                    pat->Data[k] = char(PatKindBlock);
            lib.Patterns.Append(QStringLiteral("%1 palabras, %2 letras").arg(60 + int(rng.Below(30))).arg(i),
                                std::move(pat));
        }
        lib.Patterns.Sort();
        lib.SaveToFile();
    }
};

Fixture& Shared()
{
    static Fixture f;
    return f;
}

double ReadMs(const QString& path)
{
    QElapsedTimer t;
    t.start();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    benchmark::DoNotOptimize(f.readAll());
    return double(t.nsecsElapsed()) / 1e6;
}

// op returns the milliseconds of the measured call alone (a library is
// made before it and freed after it).
template <class Op> void Compare(benchmark::State& state, Op op)
{
    Fixture& f = Shared();
    double read = 0, ours = 0;
    for (auto _ : state) {
        read += ReadMs(f.path);
        ours += op(f.path);
    }
    const double n = double(state.iterations());
    state.counters["read_ms"] = read / n;
    state.counters["ours_ms"] = ours / n;
    state.counters["ours/read"] = ours / read;
}

void BM_LoadFromFile(benchmark::State& state)
{
    Compare(state, [](const QString& path) {
        TGridLibrary lib(path);
        QElapsedTimer t;
        t.start();
        lib.LoadFromFile();
        const double ms = double(t.nsecsElapsed()) / 1e6;
        benchmark::DoNotOptimize(lib.Patterns.Count());
        return ms;
    });
}

void BM_GetSizes(benchmark::State& state)
{
    Compare(state, [](const QString& path) {
        std::vector<TGlbSize> sizes;
        TGridLibrary lib(path);
        QElapsedTimer t;
        t.start();
        lib.GetSizes(sizes);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        benchmark::DoNotOptimize(sizes.size());
        return ms;
    });
}

} // namespace

BENCHMARK(BM_LoadFromFile)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_GetSizes)->Unit(benchmark::kMillisecond)->MinTime(1.0);

int main(int argc, char** argv)
{
    return qlx::bench::RunBenchmarks<QGuiApplication>(argc, argv);
}
