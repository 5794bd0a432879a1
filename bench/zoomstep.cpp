// A wheel zoom step on a 50 × 50 puzzle in its window (the grid at its new
// cell size, the cursor, the buttons and the view of the window repainted)
// beside its floor: one full paint of the window at the new size. For
// comparison, the grid drawing alone for the shown part, and for the whole
// grid, which a buffer of the whole grid would cost on every step.

#include "grid/Grid.h"
#include "grid/ui/GridControl.h"
#include "platform/PainterCanvas.h"
#include "shell/CWWin.h"
#include "shell/Main.h"

#include <QApplication>
#include <QImage>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QScrollArea>

#include "BenchMain.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kSide = 50;

struct Window {
    Window()
    {
        main.resize(1200, 900);
        main.show();
        w = new qlx::TCWWin(&main, kSide, kSide);
        main.MdiArea()->addSubWindow(w);
        w->showMaximized();
        qlx::TGrid& g = *w->TheGrid;
        for (int y = 1; y <= kSide; ++y)
            for (int x = 1; x <= kSide; ++x) {
                if ((x * 7 + y * 3) % 11 == 0)
                    g.PutChar(QStringLiteral(" "), g.GetSq(x, y));
                else
                    g.PutChar(QString(QChar(u'A' + (x * 5 + y * 3) % 26)), g.GetSq(x, y));
            }
        g.GetNewNumbers();
        g.Look().PuzSize = 700;
        w->SetZoom(200);
        QApplication::processEvents();
    }
    qlx::TMain main;
    qlx::TCWWin* w = nullptr;
};

// Made once and kept to the end of the process (the application object
// goes first).
Window& TheWindow()
{
    static Window* window = new Window;
    return *window;
}

void BM_WheelZoomStep(benchmark::State& state)
{
    Window& win = TheWindow();
    win.w->SetZoom(200);
    QApplication::processEvents();
    int delta = 120;
    for (auto _ : state) {
        win.w->WheelAccum = QPoint();
        win.w->FormMouseWheel(Qt::ControlModifier, delta);
        QApplication::processEvents();
        delta = -delta; // 200 → 210 → 200
    }
    state.counters["cell"] = win.w->TheGrid->Layout().CellSize;
}
BENCHMARK(BM_WheelZoomStep)->Unit(benchmark::kMillisecond);

// The floor: the window painted once at a cell size of the steps, all of
// the grid it shows drawn again and put on the screen.
void BM_FullRepaintAtNewSize(benchmark::State& state)
{
    Window& win = TheWindow();
    win.w->SetZoom(210);
    QApplication::processEvents();
    for (auto _ : state) {
        win.w->Control->RedrawAll();
        win.w->update();
        QApplication::processEvents();
    }
    state.counters["cell"] = win.w->TheGrid->Layout().CellSize;
    win.w->SetZoom(200);
}
BENCHMARK(BM_FullRepaintAtNewSize)->Unit(benchmark::kMillisecond);

// The shown part of the grid painted once at a cell size of the steps.
void PaintPart(benchmark::State& state, bool whole)
{
    Window& win = TheWindow();
    qlx::TGrid& g = *win.w->TheGrid;
    win.w->SetZoom(210);
    QApplication::processEvents();
    const QRect part = whole ? QRect(0, 0, g.GridPixelWidth(), g.GridPixelHeight()) : win.w->Control->BufferRect();
    QImage image(part.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        qlx::PainterCanvas canvas(&image);
        canvas.SetClipRect(qlx::TRect(0, 0, part.width(), part.height()));
        canvas.SetBrushColor(qlx::clSysWindow);
        canvas.FillRect(qlx::TRect(0, 0, part.width(), part.height()));
        canvas.SetFont(g.Look().Font);
        canvas.SetFontHeight(g.LetterFontHeight(g.Layout().CellSize));
        canvas.SetWindowOrg(part.x(), part.y());
        g.Paint(canvas, false);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["pixels"] = double(part.width()) * part.height();
    win.w->SetZoom(200);
}

void BM_PaintShownPartAtNewSize(benchmark::State& state)
{
    PaintPart(state, false);
}
BENCHMARK(BM_PaintShownPartAtNewSize)->Unit(benchmark::kMillisecond);

void BM_PaintWholeGridAtNewSize(benchmark::State& state)
{
    PaintPart(state, true);
}
BENCHMARK(BM_PaintWholeGridAtNewSize)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return qlx::bench::RunBenchmarks<QApplication>(argc, argv);
}
