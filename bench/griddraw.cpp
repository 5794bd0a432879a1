// Painting a filled crossword on a QImage, as the screen's back buffer is
// painted: the whole grid, and one square's repaint through a clip of one
// cell (what the model's immediate redraw after an edit costs). The full
// paint runs with the kept fonts and shaped text and without them (the
// last argument), so both figures come from the same run.

#include "grid/Grid.h"
#include "platform/PainterCanvas.h"

#include <QGuiApplication>
#include <QBuffer>
#include <QImage>

#include "BenchMain.h"

#include <benchmark/benchmark.h>

namespace {

// A symmetric block pattern with letters, numbers, a few bars and voids.
void Fill(qlx::TGrid& g)
{
    const int n = g.xmax();
    int number = 0;
    for (int y = 1; y <= n; ++y)
        for (int x = 1; x <= n; ++x) {
            qlx::TSquare* sq = g.GetSq(x, y);
            if ((x * 7 + y * 3) % 11 == 0 || (x == y && x % 5 == 0))
                g.PutChar(QStringLiteral(" "), sq);
            else
                g.PutChar(QString(QChar(u'A' + (x * 5 + y * 3) % 26)), sq);
        }
    for (int y = 1; y <= n; ++y)
        for (int x = 1; x <= n; ++x) {
            qlx::TSquare* sq = g.GetSq(x, y);
            if (sq->HasAStart())
                sq->SetTopLeftNumber(QString::number(++number));
        }
    g.GetSq(n / 2, n / 2)->SetLeftBar(true);
    g.GetSq(n / 2, n / 2 + 1)->SetTopBar(true);
    g.GetSq(n, 1)->SetBlockType(qlx::TBlock::Void);
    g.Look().ThickBorder = true;
    g.Look().Font = qlx::TFont(QStringLiteral("DejaVu Sans"), 10);
}

struct Target {
    Target(int n, int cell)
        : g(n, n)
    {
        Fill(g);
        g.SetCellSize(cell);
        image = QImage(g.GridPixelWidth(), g.GridPixelHeight(), QImage::Format_RGB32);
    }
    void Prepare(qlx::TCanvas& c) const
    {
        c.SetFont(g.Look().Font);
        c.SetFontHeight(g.LetterFontHeight(g.Layout().CellSize));
    }
    qlx::TGrid g;
    QImage image;
};

// Switches the text cache for one benchmark and back on at its end.
class TextCacheSwitch {
public:
    explicit TextCacheSwitch(bool on) { qlx::PainterCanvas::SetTextCacheEnabled(on); }
    ~TextCacheSwitch() { qlx::PainterCanvas::SetTextCacheEnabled(true); }
    TextCacheSwitch(const TextCacheSwitch&) = delete;
    TextCacheSwitch& operator=(const TextCacheSwitch&) = delete;
};

void BM_FullPaint(benchmark::State& state)
{
    const bool cache = state.range(2) != 0;
    const TextCacheSwitch sw(cache);
    Target t(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        // Clearing the picture is the harness's, not the grid's: on the
        // largest pictures it would hide the paint behind memory traffic.
        state.PauseTiming();
        t.image.fill(Qt::white);
        state.ResumeTiming();
        qlx::PainterCanvas c(&t.image);
        t.Prepare(c);
        t.g.Paint(c, true);
    }
    state.SetItemsProcessed(state.iterations() * t.g.xmaxymax());
    state.SetLabel(cache ? "cache on" : "cache off");
}

// The 30 x 30 grid with and without five 1-megapixel pictures on cells: the
// pictures must cost little once their shown copies are made.
void BM_FullPaintPictures(benchmark::State& state)
{
    Target t(30, 30);
    if (state.range(0) != 0) {
        QImage photo(1000, 1000, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y)
            for (int x = 0; x < photo.width(); ++x)
                photo.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
        QByteArray png;
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        photo.save(&buf, "PNG");
        qlx::TGridImage picture;
        picture.SetFilePicture(qlx::TPictureKind::PNG, png);
        for (int i = 0; i < 5; ++i)
            t.g.GetSq(3 + i * 5, 4 + i * 4)->SetBackgroundImage(&picture);
    }
    for (auto _ : state) {
        t.image.fill(Qt::white);
        qlx::PainterCanvas c(&t.image);
        t.Prepare(c);
        t.g.Paint(c, true);
    }
    state.SetLabel(state.range(0) != 0 ? "five pictures" : "no pictures");
}

void BM_OneCellRepaint(benchmark::State& state)
{
    Target t(int(state.range(0)), int(state.range(1)));
    t.image.fill(Qt::white);
    const int cs = t.g.Layout().CellSize, off = t.g.DrawOriginOffset();
    const int n = t.g.xmax();
    int i = 0;
    for (auto _ : state) {
        const int x = 1 + (i * 7) % n, y = 1 + (i * 3) % n;
        ++i;
        qlx::PainterCanvas c(&t.image);
        const qlx::TRect cell(off + (x - 1) * cs, off + (y - 1) * cs, off + x * cs, off + y * cs);
        c.SetClipRect(cell);
        c.SetBrushColor(0xFFFFFF);
        c.FillRect(cell);
        t.Prepare(c);
        t.g.Paint(c, true);
    }
}

// The first paint at a size not painted before (a zoom to a new size): the
// fonts, shaped text and text pictures are all made during the paint.
void BM_FirstPaintAtNewSize(benchmark::State& state)
{
    Target t(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        state.PauseTiming();
        qlx::PainterCanvas::DropTextCache();
        t.image.fill(Qt::white);
        state.ResumeTiming();
        qlx::PainterCanvas c(&t.image);
        t.Prepare(c);
        t.g.Paint(c, true);
    }
}

void Sizes(benchmark::internal::Benchmark* b)
{
    for (int n : {15, 25})
        for (int cell : {30, 60})
            b->Args({n, cell});
}

// Each size with the cache off, then on.
void SizesWithCache(benchmark::internal::Benchmark* b)
{
    for (int n : {15, 25, 50})
        for (int cell : {30, 60})
            for (int cache : {0, 1})
                b->Args({n, cell, cache});
}

} // namespace

BENCHMARK(BM_FullPaint)->Apply(SizesWithCache)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstPaintAtNewSize)->Args({50, 30})->Args({50, 60})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OneCellRepaint)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullPaintPictures)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return qlx::bench::RunBenchmarks<QGuiApplication>(argc, argv);
}
