// Clue lists as RTF and HTML for 21 x 21 and 50 x 50 puzzles, set against
// their floor: escaping the same clue texts for RTF, and converting the
// same RTF to HTML, one call per clue.

#include "richtext/RTFToHTML.h"
#include "richtext/RTFUtils.h"
#include "grid/Clue.h"
#include "grid/Grid.h"
#include "gridio/ClueLists.h"

#include <QGuiApplication>

#include "BenchMain.h"

#include <benchmark/benchmark.h>

namespace {

// Blocks on a regular pattern, letters elsewhere, a clue on every slot.
struct Puzzle {
    explicit Puzzle(int n)
        : g(n, n)
    {
        g.ClueSettings().ClueFont = qlx::TFont(QStringLiteral("DejaVu Sans"), 10);
        g.ClueSettings().ClueFont.SetCharset(0);
        g.ClueSettings().ClueProps.AcrossText = QStringLiteral("Horizontales");
        g.ClueSettings().ClueProps.DownText = QStringLiteral("Verticales");
        g.ClueSettings().ClueProps.PrintFormat = 1;
        for (int y = 1; y <= n; ++y)
            for (int x = 1; x <= n; ++x) {
                qlx::TSquare* sq = g.GetSq(x, y);
                if ((x % 4 == 0 && y % 2 == 0) || (y % 4 == 0 && x % 2 == 0) || (x % 6 == 3 && y % 6 == 3))
                    g.PutChar(QStringLiteral(" "), sq);
                else
                    g.PutChar(QString(QChar(u'A' + (x * 5 + y * 3) % 26)), sq);
            }
        g.GetNewNumbers();
        int k = 0;
        for (int i = 0; i < g.xmaxymax(); ++i)
            for (bool across : {true, false})
                if (g.Square(i)->HasClueStartDirec(across)) {
                    const QString clue = QStringLiteral("Pista número %1, con acentos: año, pingüino {x}").arg(++k);
                    g.Square(i)->GetMakeClue(across)->TextClue = clue;
                    texts << clue;
                }
        start = g.GetRTFClueStart(fonIndex);
    }
    qlx::TGrid g;
    QStringList texts;
    QString start;
    int fonIndex = 0;
};

void BM_ListRTF(benchmark::State& state)
{
    Puzzle p(int(state.range(0)));
    qlx::TFormattedOpts o;
    o.FonIndex = p.fonIndex;
    for (auto _ : state)
        benchmark::DoNotOptimize(p.g.GetFormattedClues(qlx::ExpClues, o));
    state.counters["clues"] = double(p.texts.size());
}

void BM_ListHTML(benchmark::State& state)
{
    Puzzle p(int(state.range(0)));
    qlx::TFormattedOpts o;
    o.AFormat = qlx::TRichFormat::HTML;
    for (auto _ : state)
        benchmark::DoNotOptimize(p.g.GetFormattedClues(qlx::ExpClues, o));
}

// Floor of the RTF list: escaping the clue texts.
void BM_FloorEscape(benchmark::State& state)
{
    Puzzle p(int(state.range(0)));
    for (auto _ : state)
        for (const QString& t : std::as_const(p.texts))
            benchmark::DoNotOptimize(qlx::RTFEscapeText(t, 1252, false));
}

// Floor of the HTML list: the escaped texts converted to HTML.
void BM_FloorRTFToHTML(benchmark::State& state)
{
    Puzzle p(int(state.range(0)));
    QStringList escaped;
    for (const QString& t : std::as_const(p.texts))
        escaped << qlx::RTFEscapeText(t, 1252, false);
    for (auto _ : state)
        for (const QString& t : std::as_const(escaped))
            benchmark::DoNotOptimize(qlx::RTFToHTML(t, p.start, true));
}

BENCHMARK(BM_ListRTF)->Arg(21)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorEscape)->Arg(21)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListHTML)->Arg(21)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorRTFToHTML)->Arg(21)->Arg(50)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return qlx::bench::RunBenchmarks<QGuiApplication>(argc, argv);
}
