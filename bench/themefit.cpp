// Theme-word fitting on the shipped 15 x 15 patterns: seeded sets of 4 and
// 8 dictionary words whose lengths are those of randomly chosen across slots
// (across slots never cross, so a fit exists), fitted as the n-th fit for
// n = 1 and 5. Each fit is set against a floor timed in the same run on the
// same pattern: applying the pattern and drawing its preview, what a click
// on a pattern in the new-puzzle wizard costs without theme words.
// Twenty word sets a pattern. Counters: floor_ms and fit_ms (medians),
// fit/floor (the median of the per-set ratios; goal at most 1 for 4 words, 2 for 8), at_limit (calls
// that ran into the 1.5 s limit; goal 0), found (calls that found their fit).

#include "base/Random.h"
#include "grid/Grid.h"
#include "newpuzzle/GridLibrary.h"
#include "newpuzzle/ShippedLibraries.h"
#include "newpuzzle/ThemeFiller.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QTextStream>

#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>

using namespace qlx;

namespace {

// Word sets drawn for each pattern.
constexpr int kSetsPerPattern = 20;

class TBenchFitHost : public IThemeFitHost {
public:
    TBenchFitHost() { m_clock.start(); }
    int64_t NowMs() override { return m_clock.elapsed(); }
    void ProcessPendingMessages() override { }
    bool CancelRequested() override { return false; }
    bool NoOrphaning() const override { return m_noOrphaning; }
    void SetNoOrphaning(bool on) override { m_noOrphaning = on; }
    bool GridShown(const TGrid&) const override { return false; }

private:
    QElapsedTimer m_clock;
    bool m_noOrphaning = false;
};

struct TThemeBench {
    QTemporaryDir dir;
    std::vector<std::unique_ptr<TGridLibrary>> libs;
    std::map<int, QStringList> byLength;

    TThemeBench()
    {
        for (const QString& name : {QStringLiteral("Standard"), QStringLiteral("American")}) {
            const QString path = dir.filePath(name + QStringLiteral(".glb"));
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(ShippedLibraryBytes(name)) < 0)
                continue;
            f.close();
            auto lib = std::make_unique<TGridLibrary>(path);
            lib->LoadFromFile(QPoint(15, 15));
            libs.push_back(std::move(lib));
        }
        QFile words(QStringLiteral("/usr/share/dict/american-english"));
        if (words.open(QIODevice::ReadOnly)) {
            QTextStream in(&words);
            while (!in.atEnd()) {
                const QString w = in.readLine().trimmed();
                const bool plain
                    = !w.isEmpty() && std::all_of(w.begin(), w.end(), [](QChar c) { return c >= u'a' && c <= u'z'; });
                if (plain && w.size() >= 2 && w.size() <= 15)
                    byLength[int(w.size())].append(w);
            }
        }
    }
};

TThemeBench& Shared()
{
    static TThemeBench b;
    return b;
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

template <class Op> double TimedMs(Op op)
{
    std::vector<double> runs;
    for (int r = 0; r < 3; ++r) {
        QElapsedTimer t;
        t.start();
        op();
        runs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return Median(runs);
}

// Words for count random across slots of the pattern now in grid: one
// word of each slot's length, all different; empty when the list lacks one.
QStringList WordsForSlots(const TGrid& grid, TRandom& rng, int count, const std::map<int, QStringList>& byLength)
{
    std::vector<int> lengths;
    for (int ix = 0; ix < grid.xmaxymax(); ++ix)
        if (grid.Square(ix)->HasStart(true))
            lengths.push_back(grid.GetSlotLen(grid.Square(ix)->Pos(), true));
    if (int(lengths.size()) < count)
        return {};
    for (size_t i = lengths.size(); i-- > 1;)
        std::swap(lengths[i], lengths[rng.Below(uint32_t(i + 1))]);
    QStringList words;
    for (int k = 0; k < count; ++k) {
        const auto it = byLength.find(lengths[size_t(k)]);
        if (it == byLength.end())
            return {};
        QString w;
        for (int tries = 0; tries < 20 && (w.isEmpty() || words.contains(w)); ++tries)
            w = it->second[qsizetype(rng.Below(uint32_t(it->second.size())))];
        if (words.contains(w))
            return {};
        words.append(w);
    }
    return words;
}

void BM_FitWords(benchmark::State& state)
{
    const int count = int(state.range(0));
    const int n = int(state.range(1));
    TThemeBench& b = Shared();
    TBenchFitHost host;
    std::vector<double> floors, fits, ratios;
    int atLimit = 0, found = 0, calls = 0;
    for (auto _ : state) {
        TRandom rng(20261215u + uint32_t(count * 10 + n));
        for (const auto& lib : b.libs) {
            for (int ix = 0; ix < lib->Patterns.Count() * kSetsPerPattern; ++ix) {
                TGrid grid(15, 15);
                const int pat = ix / kSetsPerPattern;
                lib->UseItem(grid, pat, false);
                const QStringList words = WordsForSlots(grid, rng, count, b.byLength);
                if (words.isEmpty())
                    continue;
                const double floor = TimedMs([&] {
                    lib->UseItem(grid, pat, false);
                    benchmark::DoNotOptimize(grid.GetPreviewBitmap(220));
                });
                const int64_t seed = rng.Next();
                TThemeFiller filler(&host);
                bool ok = false;
                std::vector<double> runs;
                for (int r = 0; r < 3; ++r) {
                    lib->UseItem(grid, pat, false);
                    QElapsedTimer t;
                    t.start();
                    ok = filler.FitWords(grid, words, seed, n, 1);
                    runs.push_back(double(t.nsecsElapsed()) / 1e6);
                }
                const double fit = Median(runs);
                ++calls;
                found += ok ? 1 : 0;
                atLimit += filler.TimedOut ? 1 : 0;
                floors.push_back(floor);
                fits.push_back(fit);
                ratios.push_back(fit / floor);
            }
        }
    }
    state.counters["sets"] = double(calls);
    state.counters["floor_ms"] = Median(floors);
    state.counters["fit_ms"] = Median(fits);
    state.counters["fit/floor"] = Median(ratios);
    state.counters["max_fit_ms"] = fits.empty() ? 0 : *std::max_element(fits.begin(), fits.end());
    state.counters["at_limit"] = double(atLimit);
    state.counters["found"] = double(found);
}
BENCHMARK(BM_FitWords)
    ->Args({4, 1})
    ->Args({4, 5})
    ->Args({8, 1})
    ->Args({8, 5})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return qlx::bench::RunBenchmarks<QGuiApplication>(argc, argv);
}
