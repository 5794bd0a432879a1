// A static web page of a 21 x 21 puzzle with its clues, the puzzle picture
// and the solution picture (each at 1x and 2x), set against its floor: the
// same four pictures drawn and written as 24-bit PNG files by Qt.

#include "export/WebExporter.h"
#include "grid/Clue.h"
#include "grid/Grid.h"

#include <QGuiApplication>
#include <QImageWriter>
#include <QTemporaryDir>

#include "BenchMain.h"
#include "CluedPuzzle.h"

#include <benchmark/benchmark.h>

namespace {

struct Puzzle {
    Puzzle()
        : g(21, 21)
    {
        g.Texts().TitleText = QStringLiteral("Crucigrama de prueba");
        clues = qlx::bench::MakeCluedPuzzle(g, QStringLiteral("Pista número %1 con algunas palabras"));
    }
    qlx::TGrid g;
    int clues = 0;
};

const char* const kTemplate = "<html><head><QXSTYLES></head><body><h1><QXTITLE></h1><QXPUZZLE>"
                              "<QXCLUES><QXSOLUTION></body></html>";

void BM_WebPage21(benchmark::State& state)
{
    Puzzle p;
    QTemporaryDir dir;
    const QString tem = dir.filePath(QStringLiteral("t.html"));
    QFile f(tem);
    f.open(QIODevice::WriteOnly);
    f.write(kTemplate);
    f.close();
    qlx::THTMExportOpts o;
    o.DoPuz = o.DoTextClues = o.DoSol = true;
    o.HTMOpts.IncludeFont = o.HTMOpts.SmallSpace = true;
    qlx::TWebExporter ex(nullptr, &p.g, nullptr);
    for (auto _ : state)
        ex.ExportHTMLWithTemplate(tem, dir.filePath(QStringLiteral("page.html")), o, false, false, false, true);
    state.counters["clues"] = p.clues;
}

void BM_FloorPictures24Bit(benchmark::State& state)
{
    Puzzle p;
    QTemporaryDir dir;
    for (auto _ : state) {
        int i = 0;
        for (int pass = 0; pass < 2; ++pass)
            for (int res : {96, 192}) {
                const QImage img = p.g.GetBitmap(qlx::ExpPuzzle, res, -1, true);
                QImageWriter w(dir.filePath(QStringLiteral("p%1.png").arg(i++)), "png");
                w.write(img);
            }
    }
}

} // namespace

BENCHMARK(BM_WebPage21)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorPictures24Bit)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return qlx::bench::RunBenchmarks<QGuiApplication>(argc, argv);
}
