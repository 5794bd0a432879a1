// A keystroke on a 25 × 25 grid up to the redrawn square: the model's rules
// (the letter, the start marks, the cursor advance and the renumbering) and
// the widget's back-buffer paint of every square they ask to redraw.

#include "grid/Grid.h"
#include "grid/History.h"
#include "grid/ui/GridControl.h"

#include <QApplication>

#include "BenchMain.h"

#include <benchmark/benchmark.h>

namespace {

void SetUpGrid(qlx::TGrid& g)
{
    // A blocked pattern with symmetry, so the renumbering has work to do.
    g.SetSymmetry(qlx::TSymmetry::NormSym);
    for (int y = 1; y <= g.ymax(); ++y)
        for (int x = 1; x <= g.xmax(); ++x)
            if ((x * 7 + y * 3) % 11 == 0)
                g.SymmetryProc(g.GetSq(x, y), &qlx::TGrid::PutBlock);
    g.UpdateNumbers();
    g.HistList()->Clear();
}

// Each iteration types one letter on a letter square, the squares spread
// over the 25 x 25 grid; only the keystroke is timed.
void TypeAcrossTheGrid(benchmark::State& state, qlx::TGrid& g)
{
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    int i = 0;
    for (auto _ : state) {
        // A letter square to type on, spread over the grid.
        state.PauseTiming();
        int index = int((uint64_t(i) * 7919u) % 625u);
        while (!g.Square(index)->IsLet())
            index = (index + 1) % 625;
        g.SetCursorPos(g.Square(index)->Pos());
        state.ResumeTiming();
        QChar key = letters[i % 26];
        g.GridKeyPress(key);
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_KeystrokeToRedrawnSquare(benchmark::State& state)
{
    qlx::TGrid g(25, 25);
    SetUpGrid(g);
    qlx::TGridControl control(&g);
    g.SetCellSizeForScreen(int(state.range(0)));
    control.show();
    QApplication::processEvents();
    TypeAcrossTheGrid(state, g);
}
BENCHMARK(BM_KeystrokeToRedrawnSquare)->Arg(20)->Arg(40)->Unit(benchmark::kMicrosecond);

// The model alone: the same keystroke with no widget attached.
void BM_KeystrokeModelOnly(benchmark::State& state)
{
    qlx::TGrid g(25, 25);
    SetUpGrid(g);
    TypeAcrossTheGrid(state, g);
}
BENCHMARK(BM_KeystrokeModelOnly)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return qlx::bench::RunBenchmarks<QApplication>(argc, argv);
}
