// The review window on the common 21 x 21 puzzle with 140 clues, offscreen.
// "rebuild": the rows laid out by SetGrid against the floor of the same
// clues loaded by ClueToRichEdit into scratch rich-text buffers laid out at
// the clue column's width, alternating in each repetition; the counters
// give both rates in rows per second and "ratio" the window's rate over the
// floor's (target: at least 1/15). "page_down": Page Down with its painting
// against a repaint of the same window, rows included ("ratio", target: at
// most 2).

#include "CluedPuzzle.h"
#include "clues/ui/ReviewDi.h"
#include "grid/ClueRichEdit.h"
#include "grid/Grid.h"
#include "grid/Squares.h"
#include "richtext/RichEdit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QAbstractScrollArea>
#include <QScrollBar>

#include "BenchMain.h"

#include <benchmark/benchmark.h>

using namespace qlx;

namespace {

struct ReviewFixture {
    TGrid grid{21, 21};
    int clues = 0;
    QPointer<TReviewDi> window;

    ReviewFixture()
    {
        clues = bench::MakeCluedPuzzle(grid, QStringLiteral("Pista de prueba número %1, algo larga"), 140);
        window = new TReviewDi;
        window->resize(700, 500);
        window->SetGrid(&grid);
        QElapsedTimer waited;
        waited.start();
        while ((window->RebuildCount() < 1 || window->Updating()) && waited.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    ~ReviewFixture() { delete window.data(); }

    // The floor: every clue into its own buffer, laid out at the column width.
    int LoadFloor(int width)
    {
        int rows = 0;
        for (int i = 0; i < grid.xmaxymax(); ++i)
            for (bool across : {true, false})
                if (TClue* c = grid.Square(i)->Clue(across)) {
                    TRichTextBuffer buf;
                    ClueToRichEdit(*c, buf, grid, nullptr, false);
                    buf.Document()->setTextWidth(width);
                    benchmark::DoNotOptimize(buf.Document()->size());
                    ++rows;
                }
        return rows;
    }
};

void BM_ReviewRebuild(benchmark::State& state)
{
    ReviewFixture f;
    const int width = f.window->RightWidth() > 0 ? f.window->RightWidth() : 300;
    double windowMs = 0;
    double floorMs = 0;
    int64_t windowRows = 0;
    int64_t floorRows = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        f.window->SetGrid(&f.grid);
        windowMs += t.nsecsElapsed() / 1e6;
        windowRows += int64_t(f.window->RowCount());
        t.restart();
        floorRows += f.LoadFloor(width);
        floorMs += t.nsecsElapsed() / 1e6;
    }
    const double windowRate = windowRows / (windowMs / 1e3);
    const double floorRate = floorRows / (floorMs / 1e3);
    state.counters["clues"] = f.clues;
    state.counters["window_rows_per_s"] = windowRate;
    state.counters["floor_rows_per_s"] = floorRate;
    state.counters["ratio"] = windowRate / floorRate;
}
BENCHMARK(BM_ReviewRebuild)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ReviewPageDown(benchmark::State& state)
{
    ReviewFixture f;
    QScrollBar* sb = f.window->Scroller()->verticalScrollBar();
    double pageMs = 0;
    double repaintMs = 0;
    for (auto _ : state) {
        if (sb->value() >= sb->maximum())
            sb->setValue(0);
        QElapsedTimer t;
        t.start();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(f.window, &key);
        f.window->repaint();
        pageMs += t.nsecsElapsed() / 1e6;
        t.restart();
        // The rows are an opaque child: a repaint of the window alone leaves
        // them out, so they are marked for painting as the scroll marks them.
        f.window->Scroller()->viewport()->update();
        f.window->repaint();
        repaintMs += t.nsecsElapsed() / 1e6;
    }
    state.counters["page_ms"] = pageMs / double(state.iterations());
    state.counters["repaint_ms"] = repaintMs / double(state.iterations());
    state.counters["ratio"] = pageMs / repaintMs;
}
BENCHMARK(BM_ReviewPageDown)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char** argv)
{
    return qlx::bench::RunBenchmarks<QApplication>(argc, argv);
}
