// Records scanned per second by the fill's letter-set matcher on a
// 250,000-word list, for typical patterns, with and without SSE4.2; and the
// background checker's narrowing of a 15x15 grid's slots by their crossings
// with a 400,000-word list: one sweep of the across slots, then one of the
// down slots, from the candidates its start leaves.

#include "BenchMain.h"

#include "base/Random.h"
#include "fill/AutoFill.h"
#include "fill/LetterMatcher.h"
#include "fill/WordSlot.h"

#include <QCoreApplication>
#include <QStringList>

#include <memory>

using namespace qlx;

namespace {

// 250,000 seven-letter records drawn with English-like letter weights.
const TAutoWordList& List()
{
    static const TAutoWordList list = [] {
        const char* freq
            = "EEEEEEEEEEEETTTTTTTTTAAAAAAAAOOOOOOOIIIIIIINNNNNNNSSSSSSRRRRRRHHHHHLLLLDDDDCCCUUUMMFFPPGGWYBVKXJQZ";
        const int n = int(strlen(freq));
        TRandom rng(17);
        std::vector<std::vector<uint8_t>> recs;
        std::vector<uint8_t> scores;
        for (int i = 0; i < 250000; ++i) {
            std::vector<uint8_t> r;
            for (int p = 0; p < 7; ++p)
                r.push_back(uint8_t(freq[rng.Below(uint32_t(n))] - 'A' + 1));
            recs.push_back(r);
            scores.push_back(uint8_t(rng.Below(101)));
        }
        TAutoWordList l;
        l.BuildFromRecords(7, recs, scores);
        return l;
    }();
    return list;
}

TLetPattern Pattern(int kind)
{
    TLetPattern pat{};
    for (int p = 0; p < 7; ++p)
        pat[size_t(p)] = TLetterSet::Codes(26);
    auto code = [](char c) {
        return c - 'A' + 1;
    };
    switch (kind) {
    case 0: // ?A?E??? : two fixed letters
        pat[1] = TLetterSet::Single(code('A'));
        pat[3] = TLetterSet::Single(code('E'));
        break;
    case 1: // S?????? : first letter
        pat[0] = TLetterSet::Single(code('S'));
        break;
    case 2: // vowel sets at 2 and 5
        for (int p : {2, 5}) {
            pat[size_t(p)].Clear();
            for (char c : {'A', 'E', 'I', 'O', 'U'})
                pat[size_t(p)].Add(code(c));
        }
        break;
    default: // ??????T : last letter
        pat[6] = TLetterSet::Single(code('T'));
        break;
    }
    return pat;
}

void BM_MatchWords(benchmark::State& state)
{
    const TAutoWordList& l = List();
    const bool sse = state.range(1) != 0;
    if (sse && !MatcherSseAvailable()) {
        state.SkipWithError("no SSE4.2");
        return;
    }
    SetMatcherSse(sse);
    const TLetPattern pat = Pattern(int(state.range(0)));
    TWordArray w;
    w.BufSize = l.Count;
    int found = 0;
    for (auto _ : state) {
        found = MatchWords(l, w, pat, 0, TMatchMode::Fresh);
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = found;
    state.counters["records/s"] = benchmark::Counter(double(l.Count), benchmark::Counter::kIsIterationInvariantRate);
    SetMatcherSse(MatcherSseAvailable());
}

// 400,000 words of 3 to 15 letters with English-like letter weights, a
// fixed block pattern with some letters typed in, and the checker's start
// from them.
struct TCheckerStart {
    std::unique_ptr<TAutoFill> Fill;
    std::vector<TWordArray> Words;
    int Candidates = 0;
    TCheckerStart()
    {
        const char* freq
            = "EEEEEEEEEEEETTTTTTTTTAAAAAAAAOOOOOOOIIIIIIINNNNNNNSSSSSSRRRRRRHHHHHLLLLDDDDCCCUUUMMFFPPGGWYBVKXJQZ";
        const uint32_t n = uint32_t(strlen(freq));
        TRandom rng(23);
        QStringList words;
        for (int i = 0; i < 400000; ++i) {
            QString w;
            const int len = 3 + int(rng.Below(13));
            for (int p = 0; p < len; ++p)
                w += QChar(freq[rng.Below(n)]);
            words << w;
        }
        // Half the squares of three rows typed in: their slots hold few
        // candidates, which narrow the slots crossing them.
        const QStringList rows
            = {"E.T.#S.R.E#A.N.", "....#.....#....", "...............", "...#....#......", "###....#....###",
               "......#....#...", ".....#.....#...", "R.S.#T.A.N#E.L.", "...#.....#.....", "...#....#......",
               "###....#....###", "......#....#...", "...............", "....#.....#....", "S.E.#D.R.T#O.E."};
        TAutoFillOptions o;
        o.Silent = true;
        o.AllFails = true;
        o.StartThreads = 1;
        Fill = std::make_unique<TAutoFill>(nullptr, TFillGridDef::FromRows(rows), LinesFillWords(words), o);
        Fill->StartFilling();
        for (const TWordSlot& s : Fill->FData->Slots) {
            Words.push_back(s.Words);
            Candidates += s.Words.NumFound;
        }
    }
};

void BM_CheckerNarrowing(benchmark::State& state)
{
    static TCheckerStart start;
    TFillThreadData& d = *start.Fill->FData;
    int narrowed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (size_t i = 0; i < d.Slots.size(); ++i)
            d.Slots[i].Words = start.Words[i];
        state.ResumeTiming();
        narrowed = 0;
        for (const bool across : {true, false}) {
            for (size_t i = 0; i < d.Slots.size(); ++i) {
                if (d.Slots[i].Horiz == across)
                    narrowed += d.NarrowByCrossings(int(i)) != 0;
            }
        }
        benchmark::DoNotOptimize(narrowed);
    }
    state.counters["slots"] = double(d.Slots.size());
    state.counters["narrowed"] = narrowed;
    state.counters["candidates"] = start.Candidates;
}

} // namespace

BENCHMARK(BM_CheckerNarrowing)->Unit(benchmark::kMillisecond);

// range(0): 0 ?A?E???, 1 S??????, 2 vowel sets, 3 ??????T; range(1): SSE on.
BENCHMARK(BM_MatchWords)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return qlx::bench::RunBenchmarks<QCoreApplication>(argc, argv);
}
