// Letter maps: building the fold map of a word list and keying a word list's
// worth of words with it. items_per_second of BM_KeyWords is words per second.

#include "base/LetterMaps.h"
#include "base/Random.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// 500,000 words of 3 to 15 letters, some accented, some with separators.
const std::vector<QString>& Words()
{
    static const std::vector<QString> words = [] {
        const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzéñüçàö -'");
        qlx::TRandom r(12345);
        std::vector<QString> out;
        out.reserve(500000);
        for (int i = 0; i < 500000; ++i) {
            const int len = 3 + int(r.Below(13));
            QString w(len, Qt::Uninitialized);
            for (int k = 0; k < len; ++k)
                w[k] = letters[int(r.Below(uint32_t(letters.size())))];
            out.push_back(w);
        }
        return out;
    }();
    return words;
}

void BM_BuildFoldMap(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(qlx::MakeWideFoldMap(true));
}
BENCHMARK(BM_BuildFoldMap)->Unit(benchmark::kMillisecond);

void BM_KeyWords(benchmark::State& state)
{
    const auto& words = Words();
    const qlx::TWideLetterMap map = qlx::MakeWideFoldMap(true);
    QString key;
    for (auto _ : state) {
        for (const QString& w : words) {
            map.KeyInto(w, key);
            benchmark::DoNotOptimize(key.constData());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(words.size()));
}
BENCHMARK(BM_KeyWords)->Unit(benchmark::kMillisecond);

void BM_BuildMapAndKeyWords(benchmark::State& state)
{
    const auto& words = Words();
    for (auto _ : state) {
        const qlx::TWideLetterMap map = qlx::MakeWideFoldMap(true);
        for (const QString& w : words)
            benchmark::DoNotOptimize(map.Key(w));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(words.size()));
}
BENCHMARK(BM_BuildMapAndKeyWords)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
