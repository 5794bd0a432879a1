// The statistics of a filled 21 × 21 puzzle (slots of 3 to 21 letters, a
// clue on every slot, a third of them formatted): the figures of the
// "General" page, the similar words and the window's refresh, beside the
// floor of reading every slot's word and the plain text of the clues.

#include "fill/PuzzleStats.h"
#include "fill/SimilarWords.h"
#include "fill/ui/StatDi.h"
#include "grid/Clue.h"
#include "grid/Grid.h"
#include "gridio/PlainText.h"

#include <QApplication>

#include "BenchMain.h"
#include "BenchHosts.h"

#include <benchmark/benchmark.h>

using namespace qlx;

namespace {

// One block per row and per column at shifting places: across and down
// slots of every length from 3 to 21.
std::unique_ptr<TGrid> FilledGrid(bench::TQuietGridHost& host)
{
    auto g = std::make_unique<TGrid>(21, 21, &host);
    for (int y = 1; y <= 21; ++y)
        for (int x = 1; x <= 21; ++x) {
            TSquare* sq = g->GetSq(x, y);
            const bool block = y % 3 != 0 && x == 4 + (y * 7) % 15;
            if (block)
                g->PutChar(QStringLiteral(" "), sq);
            else
                g->PutChar(QString(QChar(u'A' + (x * 7 + y * 11) % 26)), sq);
        }
    g->GetNewNumbers();
    int n = 0;
    for (int i = 0; i < g->xmaxymax(); ++i)
        for (bool across : {true, false})
            if (g->Square(i)->HasClueStartDirec(across)) {
                TClue* c = g->Square(i)->GetMakeClue(across);
                ++n;
                if (n % 3 == 0) {
                    c->PlainText = false;
                    c->RTFClue = QStringLiteral("{\\rtf1 Pista {\\b n\\'famero} %1 {\\i de prueba}}").arg(n).toLatin1();
                } else
                    c->TextClue = QStringLiteral("Pista número %1 de prueba").arg(n);
            }
    return g;
}

struct StatFixture {
    bench::TQuietGridHost host;
    std::unique_ptr<TGrid> g = FilledGrid(host);
};

// The floor: each slot's word and the clue lists as plain text.
void BM_SlotWordsAndPlainText(benchmark::State& state)
{
    StatFixture f;
    const TWordSlotIds slotIds = f.g->GetWordSlotList(true);
    for (auto _ : state) {
        int64_t n = 0;
        for (const TWordSlotId* id : slotIds)
            n += f.g->GetWordFromW({id->Sq()->X(), id->Sq()->Y()}, id->Direc(), false).size();
        n += f.g->GetPlainText(TExportWhats{ExpClues}, TPlainTextOpts{}).size();
        benchmark::DoNotOptimize(n);
    }
    state.counters["slot count"] = double(slotIds.size());
}
BENCHMARK(BM_SlotWordsAndPlainText)->Unit(benchmark::kMillisecond);

void BM_GetStatsGeneral(benchmark::State& state)
{
    StatFixture f;
    for (auto _ : state) {
        TPuzzleStats s = GetStats(*f.g, TLetterSortOrder::LetSortAlph);
        benchmark::DoNotOptimize(s.Total);
    }
}
BENCHMARK(BM_GetStatsGeneral)->Unit(benchmark::kMillisecond);

void BM_GetStatsSimilarWords(benchmark::State& state)
{
    StatFixture f;
    size_t groups = 0;
    for (auto _ : state) {
        TPuzzleStats s = GetStats(*f.g, TLetterSortOrder::LetSortAlph);
        groups = CalcSimWords(*f.g, s.Words).size();
        benchmark::DoNotOptimize(groups);
    }
    state.counters["groups"] = double(groups);
}
BENCHMARK(BM_GetStatsSimilarWords)->Unit(benchmark::kMillisecond);

// The offscreen window's refresh on the page on show ("General").
void BM_StatWindowRefresh(benchmark::State& state)
{
    StatFixture f;
    TStatDi d(nullptr, TStatDiServices{});
    d.show();
    d.GetStats(f.g.get(), TStatDi::GeneralPage);
    for (auto _ : state) {
        d.GetStats(f.g.get(), -1);
        QApplication::processEvents();
    }
    d.hide();
}
BENCHMARK(BM_StatWindowRefresh)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return qlx::bench::RunBenchmarks<QApplication>(argc, argv);
}
