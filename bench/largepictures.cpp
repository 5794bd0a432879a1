// A received puzzle full of large pictures (each a few kilobytes of 1-bit
// PNG that decodes to millions of pixels): read from its file, drawn at the
// screen's resolution, at two zoom steps and exported at 300 dots per inch,
// in one run. "repeated": one picture behind every square and stacked on one
// cell; "distinct": a different one behind every square.

#include "grid/Grid.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include "BenchMain.h"

#include <benchmark/benchmark.h>

namespace {

QByteArray MonoPng(int side, int mark)
{
    QImage img(side, side, QImage::Format_Mono);
    img.fill(1);
    img.setPixel(mark % side, (mark / side) % side, 0);
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "png");
    return out;
}

QByteArray PuzzleFile(int n, bool distinct, int side, int stacked)
{
    qlx::TGrid g(n, n);
    std::vector<qlx::TGridImage> pictures(size_t(n * n));
    const QByteArray shared = MonoPng(side, 0);
    for (int y = 1; y <= n; ++y)
        for (int x = 1; x <= n; ++x) {
            qlx::TGridImage& p = pictures[size_t((y - 1) * n + x - 1)];
            p.SetFilePicture(qlx::TPictureKind::PNG, distinct ? MonoPng(side, y * n + x) : shared);
            p.VisibleInSolution = true;
            g.GetSq(x, y)->SetBackgroundImage(&p);
        }
    for (int i = 0; i < stacked; ++i) {
        auto img = std::make_unique<qlx::TPasteImage>();
        img->SetFilePicture(qlx::TPictureKind::PNG, shared);
        img->ImageX = 1;
        img->ImageY = 1;
        img->ImageW = 2;
        img->ImageH = 2;
        img->Stretch = true;
        img->VisibleInSolution = true;
        g.PasteImages.push_back(std::move(img));
    }
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    g.SaveToStream(buf, true);
    for (int y = 1; y <= n; ++y)
        for (int x = 1; x <= n; ++x)
            g.GetSq(x, y)->SetBackgroundImage(nullptr);
    return out;
}

void OpenDrawExport(benchmark::State& state, bool distinct)
{
    const int n = distinct ? 5 : 8;
    QByteArray file = PuzzleFile(n, distinct, distinct ? 5704 : 4000, distinct ? 0 : 20);
    for (auto _ : state) {
        qlx::TGrid g(n, n);
        QBuffer buf(&file);
        buf.open(QIODevice::ReadOnly);
        g.LoadFromStream(buf, false, false);
        for (const int dpi : {96, 120, 150, 300})
            benchmark::DoNotOptimize(g.GetBitmap(qlx::ExpSolution, dpi).constBits());
    }
    state.SetLabel(QStringLiteral("%1 KB file").arg(file.size() / 1024).toStdString());
}

void BM_RepeatedPicture(benchmark::State& state)
{
    OpenDrawExport(state, false);
}
BENCHMARK(BM_RepeatedPicture)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_DistinctPictures(benchmark::State& state)
{
    OpenDrawExport(state, true);
}
BENCHMARK(BM_DistinctPictures)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return qlx::bench::RunBenchmarks<QGuiApplication>(argc, argv);
}
