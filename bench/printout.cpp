// A printout to PDF: a 21 x 21 puzzle with 160 clues and their answers, set
// against its floor, one drawing of the grid plus the same clue text as one
// text document printed to a PDF writer; and the same puzzle fitted onto one
// page in four text columns, set against its ordinary layout.

#include "print/Printout.h"
#include "grid/Clue.h"
#include "grid/Grid.h"
#include "platform/PainterCanvas.h"

#include <QGuiApplication>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextDocument>

#include "BenchMain.h"
#include "CluedPuzzle.h"

#include <benchmark/benchmark.h>

namespace {

// Blocks on a regular pattern, letters elsewhere, a clue of a few words on
// every slot (160 of them).
struct Puzzle {
    Puzzle()
        : g(21, 21)
    {
        g.ClueSettings().ClueProps.AcrossText = QStringLiteral("Horizontales");
        g.ClueSettings().ClueProps.DownText = QStringLiteral("Verticales");
        clues = qlx::bench::MakeCluedPuzzle(g, QStringLiteral("Pista número %1 con algunas palabras de más"), 160,
                                            [this](const QString& clue, qlx::TSquare* sq, bool across) {
                                                text += clue + QStringLiteral("    ")
                                                    + g.GetRebusWordFrom(sq->Pos(), across, true) + QLatin1Char('\n');
                                            });
    }
    qlx::TGrid g;
    QString text;
    int clues = 0;
};

void BM_PrintoutPdf(benchmark::State& state)
{
    Puzzle p;
    QTemporaryDir dir;
    qlx::TPrintOptions o;
    o.PrintPuz = o.Clues = o.WithAnswers = true;
    for (auto _ : state) {
        qlx::TPrintout out;
        out.Opts = &o;
        out.WritePDF(p.g, dir.filePath(QStringLiteral("bench.pdf")));
    }
    state.counters["clues"] = p.clues;
}

// Four columns fitted onto one page: each fitting pass lays the clue text out
// again, so this is the layout's worst case next to BM_PrintoutPdf.
void BM_ColumnsOnepagePdf(benchmark::State& state)
{
    Puzzle p;
    QTemporaryDir dir;
    qlx::TPrintOptions o;
    o.PrintPuz = o.Clues = o.WithAnswers = true;
    o.ColNum = 4;
    o.Onepage = true;
    for (auto _ : state) {
        qlx::TPrintout out;
        out.Opts = &o;
        out.WritePDF(p.g, dir.filePath(QStringLiteral("columns.pdf")));
    }
    state.counters["clues"] = p.clues;
}

void BM_FloorGridAndDocument(benchmark::State& state)
{
    Puzzle p;
    QTemporaryDir dir;
    for (auto _ : state) {
        {
            QPdfWriter pdf(dir.filePath(QStringLiteral("grid.pdf")));
            pdf.setResolution(1440);
            qlx::PainterCanvas c(&pdf);
            c.SetMapMode(qlx::MM_HIMETRIC);
            c.SetWindowOrg(-2400, 2500);
            p.g.Layout().PrintSgn = -1;
            p.g.Layout().NoClip = true;
            p.g.SetCellSize(700);
            c.SetFont(p.g.Look().Font);
            c.SetFontHeight(p.g.LetterFontHeight(700));
            p.g.Draw(&c, [&](const qlx::TRect& r) { c.FillRect(r); });
            p.g.DrawSquares(c);
        }
        QPdfWriter pdf(dir.filePath(QStringLiteral("clues.pdf")));
        pdf.setResolution(1440);
        QTextDocument doc;
        doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        doc.setPlainText(p.text);
        doc.print(&pdf);
    }
    state.counters["clues"] = p.clues;
}

} // namespace

BENCHMARK(BM_PrintoutPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColumnsOnepagePdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorGridAndDocument)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return qlx::bench::RunBenchmarks<QGuiApplication>(argc, argv);
}
