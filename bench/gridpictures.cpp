// Grid pictures of a filled 21 x 21 crossword: the bitmap at 300 dots per
// inch with and without antialiasing (the plain one is the floor), and the
// enhanced metafile beside the same drawing into the recording canvas.

#include "grid/Grid.h"
#include "platform/RecordingCanvas.h"

#include <QGuiApplication>

#include "BenchMain.h"

#include <benchmark/benchmark.h>

namespace {

// Both loops run to xmax, so the grid has to be square; the benchmarks here pass 21 x 21.
void Fill(qlx::TGrid& g)
{
    const int n = g.xmax();
    for (int y = 1; y <= n; ++y)
        for (int x = 1; x <= n; ++x) {
            // The coordinates alone decide the content, so each benchmark draws the same picture:
            // (1, 1) gives 10 and gets a letter, (1, 5) gives 22 and gets a blank. The second test
            // adds blanks on the diagonal at 5, 10, 15 and 20.
            qlx::TSquare* sq = g.GetSq(x, y);
            if ((x * 7 + y * 3) % 11 == 0 || (x == y && x % 5 == 0))
                g.PutChar(QStringLiteral(" "), sq);
            else
                g.PutChar(QString(QChar(u'A' + (x * 5 + y * 3) % 26)), sq);
        }
    // Numbering waits until every square has its content, because the blanks decide where words
    // start.
    g.UpdateNumbers();
    g.Look().ThickBorder = true;
    g.Look().Font = qlx::TFont(QStringLiteral("DejaVu Sans"), 10);
    g.SetCellSize(26);
}

void BM_Bitmap300(benchmark::State& state)
{
    qlx::TGrid g(21, 21);
    Fill(g);
    const bool anti = state.range(0) != 0;
    for (auto _ : state) {
        const QImage image = g.GetBitmap(qlx::ExpNumSolution, 300, -1, anti);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel(anti ? "antialiased" : "plain");
}
BENCHMARK(BM_Bitmap300)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_EnhancedMetafile(benchmark::State& state)
{
    qlx::TGrid g(21, 21);
    Fill(g);
    for (auto _ : state) {
        const qlx::TEmfPicture pic = g.GetMetafilePicture(qlx::ExpNumSolution);
        benchmark::DoNotOptimize(pic.Bytes.constData());
    }
}
BENCHMARK(BM_EnhancedMetafile)->Unit(benchmark::kMillisecond);

// The same drawing at 100 units per cell into the recording canvas.
void BM_RecordingCanvas(benchmark::State& state)
{
    qlx::TGrid g(21, 21);
    Fill(g);
    for (auto _ : state) {
        // The size and view flags are read before the drawing changes them and put back after it,
        // so each iteration starts from the 26-unit cells set by Fill. Both size changes fall
        // inside the timed part.
        const int cell = g.Layout().CellSize;
        const bool window = g.Layout().IsWindow, puz = g.ViewState().FPuzView, sol = g.ViewState().SolutionView,
                   edit = g.ViewState().EditView;
        g.Layout().IsWindow = false;
        g.ViewState().FPuzView = false;
        g.ViewState().SolutionView = true;
        g.ViewState().EditView = false;
        g.SetCellSize(100);
        // 21 cells of 100 units take 2100, which leaves 100 to spare each way. A new canvas per
        // iteration keeps the log from growing from one to the next.
        qlx::RecordingCanvas canvas(2200, 2200);
        g.DrawPicture(canvas, qlx::TGrid::TDrawTarget::Bitmap);
        benchmark::DoNotOptimize(canvas.Log().size());
        g.Layout().IsWindow = window;
        g.ViewState().FPuzView = puz;
        g.ViewState().SolutionView = sol;
        g.ViewState().EditView = edit;
        g.SetCellSize(cell);
    }
}
BENCHMARK(BM_RecordingCanvas)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return qlx::bench::RunBenchmarks<QGuiApplication>(argc, argv);
}
