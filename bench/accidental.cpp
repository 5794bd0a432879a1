// Accidental words on full 21 × 21 and 50 × 50 grids of random letters with
// a 500,000-word list, beside building the per-length candidate lists alone
// (the floor of any search that asks the list for every run length), and
// the statistics window's accidental page refreshed again with the same
// list, score and black list (its lists kept).

#include "base/Random.h"
#include "fill/ui/StatDi.h"
#include "grid/Grid.h"
#include "wordlists/WideAutoWordList.h"
#include "wordlists/WordList.h"
#include "wordlists/WordListList.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>

#include "BenchLists.h"
#include "BenchMain.h"
#include "BenchHosts.h"

#include <benchmark/benchmark.h>

using namespace qlx;

namespace {

constexpr int kWords = 500000;

// The same list as the word-list reading benchmark: 500,000 distinct words
// of 3 to 15 letters.
struct Fixture {
    QTemporaryDir dir;
    TWordListNameList lists;
    TWordList* list = nullptr;

    Fixture()
    {
        const QString path = QDir(dir.path()).filePath(QStringLiteral("big.lst"));
        TRandom r(12345);
        auto l = bench::WriteList(path, QStringLiteral("benchmark"), bench::RandomScoredWords(r, kWords));
        list = l.get();
        lists.Add(QStringLiteral("Big"), std::move(l));
    }
};

Fixture& F()
{
    static Fixture f;
    return f;
}

std::unique_ptr<TGrid> FullGrid(int n, bench::TQuietGridHost& host)
{
    auto g = std::make_unique<TGrid>(n, n, &host);
    TRandom r{uint32_t(n)};
    for (int y = 1; y <= n; ++y)
        for (int x = 1; x <= n; ++x)
            g->GetSq(x, y)->SetLetterText(
                bench::ListLetters()[int(r.Below(uint32_t(bench::ListLetters().size())))].toUpper());
    return g;
}

void BM_CalcAccidental(benchmark::State& state)
{
    Fixture& f = F();
    bench::TQuietGridHost host;
    host.lists = &f.lists;
    const int n = int(state.range(0));
    auto g = FullGrid(n, host);
    std::vector<TGrid::TAccidentalWord> words;
    for (auto _ : state) {
        g->CalcAccidental(false, QStringLiteral("Big"), &words, 100);
        benchmark::DoNotOptimize(words.data());
    }
    state.counters["found"] = double(words.size());
}
BENCHMARK(BM_CalcAccidental)->Arg(21)->Arg(50)->Unit(benchmark::kMillisecond);

// The floor: one candidate list for every run length the grid holds.
void BM_CandidateListsOnly(benchmark::State& state)
{
    Fixture& f = F();
    const int n = int(state.range(0));
    for (auto _ : state) {
        f.list->OpenForRead();
        int64_t count = 0;
        for (int len = 2; len <= n; ++len)
            count += TWideAutoWordList::Create(len, f.list, -100, false, true)->Count();
        f.list->CloseForRead();
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_CandidateListsOnly)->Arg(21)->Arg(50)->Unit(benchmark::kMillisecond);

// The window on the accidental page, refreshed after the first search (as
// after each edit of the grid).
void BM_AccidentalPageRefresh(benchmark::State& state)
{
    Fixture& f = F();
    bench::TQuietGridHost host;
    host.lists = &f.lists;
    const int n = int(state.range(0));
    auto g = FullGrid(n, host);
    TStatDi d(nullptr, TStatDiServices{});
    d.show();
    d.CheckList->setChecked(true);
    d.AccidentalList->setCurrentText(QStringLiteral("Big"));
    d.MaxScore->setValue(100);
    d.GetStats(g.get(), TStatDi::AccidentalPageNo);
    QApplication::processEvents();
    for (auto _ : state) {
        d.GetStats(g.get(), -1);
        QApplication::processEvents();
    }
    state.counters["found"] = double(d.AccidentalWords->count());
    d.hide();
}
BENCHMARK(BM_AccidentalPageRefresh)->Arg(21)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return qlx::bench::RunBenchmarks<QApplication>(argc, argv);
}
