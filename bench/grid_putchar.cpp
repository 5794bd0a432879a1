// One-square edits with the start-mark update on typical and large grids.

#include "grid/Grid.h"

#include <QGuiApplication>

#include "BenchMain.h"

#include <benchmark/benchmark.h>

// Times single-square edits, each a PutChar and then UpdateAttribs at that square, on one n by n
// grid that keeps its earlier edits.
static void BM_PutCharAndUpdateAttribs(benchmark::State& state)
{
    const int n = int(state.range(0));
    qlx::TGrid g(n, n);
    const QString letters[] = {QStringLiteral("A"), QStringLiteral(" "), QStringLiteral("B"), QString()};
    int i = 0;
    for (auto _ : state) {
        // 7919 shares no factor with 225 or 2500, so every square is visited before one repeats:
        // at n = 15 the indexes run 0, 44, 88. The 64-bit product cannot overflow as an int would.
        const int index = int((uint64_t(i) * 7919u) % uint64_t(n * n));
        qlx::TSquare* sq = g.Square(index);
        g.PutChar(letters[i & 3], sq);
        g.UpdateAttribs(sq->Pos());
        ++i;
    }
    // One item is one edit with its update.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PutCharAndUpdateAttribs)->Arg(15)->Arg(50);

int main(int argc, char** argv)
{
    return qlx::bench::RunBenchmarks<QGuiApplication>(argc, argv);
}
