// The change timer's tick: the style check with all four rules over a
// blocked 21 × 21 and 50 × 50 grid, beside its floor, one walk of every
// word slot of the same grid.

#include "grid/Grid.h"

#include <QGuiApplication>

#include "BenchMain.h"

#include <benchmark/benchmark.h>

namespace {

using qlx::TStyleCheckItem;

std::unique_ptr<qlx::TGrid> MakeGrid(int size)
{
    auto g = std::make_unique<qlx::TGrid>(size, size);
    g->SetSymmetry(qlx::TSymmetry::NormSym);
    for (int y = 1; y <= size; ++y)
        for (int x = 1; x <= size; ++x)
            if ((x * 7 + y * 3) % 11 == 0)
                g->SymmetryProc(g->GetSq(x, y), &qlx::TGrid::PutBlock);
    for (int i = 0; i < g->xmaxymax(); ++i)
        if (g->Square(i)->IsLet() && i % 3 == 0)
            g->Square(i)->SetLetterText(QStringLiteral("E"));
    g->Fill().StyleCheck = qlx::TStyleCheck::Check_Custom;
    g->Fill().StyleCheckSet = qlx::TStyleCheckSet{TStyleCheckItem::CkUnchecked, TStyleCheckItem::CkConsecutiveUnchecked,
                                                  TStyleCheckItem::CkTwoLet, TStyleCheckItem::CkIsolated};
    return g;
}

void BM_StyleCheckTick(benchmark::State& state)
{
    auto g = MakeGrid(int(state.range(0)));
    for (auto _ : state) {
        g->CheckStatusColors();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_StyleCheckTick)->Arg(21)->Arg(50)->Unit(benchmark::kMicrosecond);

// The floor: every slot start of both directions walked once, as any check
// of every slot must.
void BM_WalkAllSlots(benchmark::State& state)
{
    auto g = MakeGrid(int(state.range(0)));
    for (auto _ : state) {
        int squares = 0;
        for (int i = 0; i < g->xmaxymax(); ++i) {
            const qlx::TSquare* sq = g->Square(i);
            for (bool across : {false, true})
                if (sq->HasStart(across))
                    squares += g->GetSlotLen(sq->Pos(), across);
        }
        benchmark::DoNotOptimize(squares);
    }
}
BENCHMARK(BM_WalkAllSlots)->Arg(21)->Arg(50)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return qlx::bench::RunBenchmarks<QGuiApplication>(argc, argv);
}
