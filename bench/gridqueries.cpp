// The grid's small questions on 21 × 21 and 100 × 100 crosswords: slot
// counts by length, the word-length summary and the web puzzle's progress
// string, beside one walk over every square of every slot (the floor: each
// of them must at least look at the slots once).

#include "base/Random.h"
#include "grid/Grid.h"

#include <QGuiApplication>

#include "BenchMain.h"

#include <benchmark/benchmark.h>

using namespace qlx;

namespace {

// Blocks on about one square in six, letters in most of the others and a
// rebus now and then: slots of every length from 2 up.
std::unique_ptr<TGrid> Crossword(int n)
{
    auto g = std::make_unique<TGrid>(n, n);
    TRandom r{uint32_t(n) * 7919u};
    for (int y = 1; y <= n; ++y)
        for (int x = 1; x <= n; ++x) {
            TSquare* sq = g->GetSq(x, y);
            const uint32_t k = r.Below(60);
            if (k < 10)
                g->PutChar(QStringLiteral(" "), sq);
            else if (k == 10)
                sq->SetLetterText(QStringLiteral("TH"));
            else if (k < 50)
                sq->SetLetterText(QString(QChar(u'A' + char16_t(k % 26))));
        }
    g->GetNewNumbers();
    return g;
}

TGrid& Grid(int n)
{
    static std::unique_ptr<TGrid> small = Crossword(21);
    static std::unique_ptr<TGrid> large = Crossword(100);
    return n == 21 ? *small : *large;
}

// The floor: from every slot start, step over the slot's squares.
void BM_WalkAllSlots(benchmark::State& state)
{
    TGrid& g = Grid(int(state.range(0)));
    for (auto _ : state) {
        int64_t squares = 0;
        for (int x = 1; x <= g.xmax(); ++x)
            for (int y = 1; y <= g.ymax(); ++y) {
                const TSquare* sq = g.GetSq(x, y);
                for (bool across : {true, false}) {
                    if (!sq->HasStart(across))
                        continue;
                    const QPoint step = across ? QPoint(1, 0) : QPoint(0, 1);
                    for (QPoint p(x, y); g.IsInGrid(p) && g.SqAt(p)->IsLet(); p += step)
                        ++squares;
                }
            }
        benchmark::DoNotOptimize(squares);
    }
}
BENCHMARK(BM_WalkAllSlots)->Arg(21)->Arg(100);

void BM_GetSlotLens(benchmark::State& state)
{
    TGrid& g = Grid(int(state.range(0)));
    for (auto _ : state) {
        std::vector<int> lens = g.GetSlotLens();
        benchmark::DoNotOptimize(lens.data());
    }
}
BENCHMARK(BM_GetSlotLens)->Arg(21)->Arg(100);

void BM_WordLengthsStr(benchmark::State& state)
{
    TGrid& g = Grid(int(state.range(0)));
    QString s;
    for (auto _ : state) {
        s = g.WordLengthsStr(0);
        benchmark::DoNotOptimize(s.data());
    }
    state.SetLabel(s.left(40).toStdString());
}
BENCHMARK(BM_WordLengthsStr)->Arg(21)->Arg(100);

void BM_GetJavaProgressString(benchmark::State& state)
{
    TGrid& g = Grid(int(state.range(0)));
    for (auto _ : state) {
        QString s = g.GetJavaProgressString();
        benchmark::DoNotOptimize(s.data());
    }
}
BENCHMARK(BM_GetJavaProgressString)->Arg(21)->Arg(100);

} // namespace

int main(int argc, char** argv)
{
    return qlx::bench::RunBenchmarks<QGuiApplication>(argc, argv);
}
