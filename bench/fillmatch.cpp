// Records scanned per second by the fill's letter-set matcher on a
// 250,000-word list, for typical patterns, with and without SSE4.2.

#include "BenchMain.h"

#include "base/Random.h"
#include "fill/LetterMatcher.h"

#include <QCoreApplication>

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

} // namespace

// range(0): 0 ?A?E???, 1 S??????, 2 vowel sets, 3 ??????T; range(1): SSE on.
BENCHMARK(BM_MatchWords)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return qlx::bench::RunBenchmarks<QCoreApplication>(argc, argv);
}
