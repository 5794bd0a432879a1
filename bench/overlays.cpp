// The overlays of a grid picture on the 30 × 30 arrow-word grid: a full
// paint and one cursor step (the repaint of the two cells the cursor leaves
// and enters) beside the same paint without overlays (lines, squares and
// cursor only: the floor); and the cubic rescale of a one-megapixel picture
// beside Qt's smooth (bilinear) scaling.

#include "grid/Grid.h"
#include "platform/BitmapProcs.h"
#include "platform/PainterCanvas.h"

#include <QGuiApplication>
#include <QImage>

#include "ArrowWordsGrid.h"
#include "BenchMain.h"

#include <benchmark/benchmark.h>

using namespace qlx;

namespace {

struct Target {
    Target()
    {
        g = bench::ArrowWords();
        // A word turning in a few squares, and the checker's findings are not
        // needed: the arrows, bend marks and pictures are the overlays here.
        for (int y = 3; y <= 30; y += 6)
            g->GetSq(3, y)->SetLinkedDirec(false, true);
        g->Look().Font = TFont(QStringLiteral("DejaVu Sans"), 10);
        g->SetCellSizeForScreen(30);
        image = QImage(g->GridPixelWidth(), g->GridPixelHeight(), QImage::Format_RGB32);
    }
    void Paint(TCanvas& c, bool overlays)
    {
        c.SetFont(g->Look().Font);
        c.SetFontHeight(g->LetterFontHeight(g->Layout().CellSize));
        c.SetBkMode(TRANSPARENT);
        c.SetTextAlign(TA_CENTER | TA_TOP);
        if (overlays) {
            g->Paint(c, true);
            return;
        }
        g->SetDrawOrigin(c);
        g->Draw(&c, [&](const TRect& r) { c.FillRect(r); });
        g->DrawSquares(c);
        g->DrawCur(c, true, false);
    }
    // The cursor moves one square: both cells are painted again through a
    // clip, as the control repaints them.
    void Step(bool overlays, int i)
    {
        const int n = g->xmax(), cs = g->Layout().CellSize, off = g->DrawOriginOffset();
        const QPoint from(2 + i % (n - 2), 2 + (i / (n - 2)) % (n - 2));
        for (const QPoint p : {from, from + QPoint(1, 0)}) {
            PainterCanvas c(&image);
            const TRect cell(off + (p.x() - 1) * cs - 2, off + (p.y() - 1) * cs - 2, off + p.x() * cs + 2,
                             off + p.y() * cs + 2);
            c.SetClipRect(cell);
            c.SetBrushColor(0xFFFFFF);
            c.FillRect(cell);
            Paint(c, overlays);
        }
    }
    std::unique_ptr<TGrid> g;
    QImage image;
};

void BM_ArrowWordsFullPaint(benchmark::State& state)
{
    Target t;
    const bool overlays = state.range(0) != 0;
    for (auto _ : state) {
        t.image.fill(Qt::white);
        PainterCanvas c(&t.image);
        t.Paint(c, overlays);
    }
    state.SetLabel(overlays ? "with overlays" : "floor: no overlays");
}

void BM_ArrowWordsCursorStep(benchmark::State& state)
{
    Target t;
    t.image.fill(Qt::white);
    const bool overlays = state.range(0) != 0;
    int i = 0;
    for (auto _ : state)
        t.Step(overlays, i++);
    state.SetLabel(overlays ? "with overlays" : "floor: no overlays");
}

QImage Photo()
{
    return QImage::fromData(bench::Picture(3), "PNG").convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Shrinking to a block of cells (240 px) and enlarging (1400 px).
void BM_RescaleCubic(benchmark::State& state)
{
    const QImage photo = Photo();
    const int size = int(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(ScaleBitmapWIC(photo, size, size).constBits());
    state.SetLabel("Catmull-Rom");
}

void BM_RescaleQtSmooth(benchmark::State& state)
{
    const QImage photo = Photo();
    const int size = int(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(photo.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).constBits());
    state.SetLabel("Qt smooth");
}

} // namespace

BENCHMARK(BM_ArrowWordsFullPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArrowWordsCursorStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RescaleCubic)->Arg(240)->Arg(1400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RescaleQtSmooth)->Arg(240)->Arg(1400)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return bench::RunBenchmarks<QGuiApplication>(argc, argv);
}
