// The vocabulary engine against the cost of simply laying a known answer.
// A linked 15 x 15 layout of 40 words is made once (by the engine, from the
// system's Spanish word file); then, for seeds 1 to 5, the time until the
// engine shows a layout with 36 of those 40 words is set against replaying
// the known layout word by word through InsertWord, both in the same run.
// The figure to watch is the ratio of the medians (goal: at most 100); the
// same ratio in process CPU time is steadier on a loaded machine.

#include "BenchMain.h"
#include "BenchHosts.h"

#include "grid/Grid.h"
#include "newpuzzle/VocabFiller.h"
#include "platform/Synchronize.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

using namespace qlx;

namespace {

// CPU time of the whole process (both threads of a fill) in ms: on a loaded
// machine a steadier figure than the wall clock.
double ProcessCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Runs an engine until a stored fill has `words` words or `limitMs` have
// passed (then cancels; also at a pause); returns the words of the largest
// fill stored, in the order they were laid, and in ms the time the target
// was reached (-1: not reached), as wall time and as process CPU time.
std::vector<TVocabPrevFill::Word> RunUntil(TVocabFiller& f, bench::TQuietFillHost& host, int words, double limitMs,
                                           double* ms, double* cpuMs = nullptr)
{
    std::vector<TVocabPrevFill::Word> best;
    bool done = false;
    QElapsedTimer t;
    if (ms)
        *ms = -1;
    if (cpuMs)
        *cpuMs = -1;
    double cpuStart = 0;
    host.OnHistory = [&] {
        if (done || f.StoredFills().empty())
            return;
        const TVocabPrevFill& last = f.StoredFills().back();
        if (last.NumFills > int(best.size()))
            best = std::vector<TVocabPrevFill::Word>(last.Fills.begin(), last.Fills.begin() + last.NumFills);
        if (last.NumFills < words)
            return;
        done = true;
        if (ms)
            *ms = double(t.nsecsElapsed()) / 1e6;
        if (cpuMs)
            *cpuMs = ProcessCpuMs() - cpuStart;
        f.FillStateChange(fcCancel, false);
    };
    cpuStart = ProcessCpuMs();
    t.start();
    f.Start();
    while (!f.Finished()) {
        CheckSynchronize(1);
        if (!done && (f.EventSuspended() || double(t.elapsed()) > limitMs)) {
            done = true;
            f.FillStateChange(fcCancel, false);
        }
    }
    f.WaitFor();
    host.OnHistory = nullptr;
    return best;
}

struct TLayout {
    QStringList Words;
    std::vector<TVocabPrevFill::Word> Placed; // across first word, grid positions
};

TLayout& Layout()
{
    static TLayout layout = [] {
        TLayout l;
        QFile f(QStringLiteral("/usr/share/dict/spanish"));
        QStringList pool;
        if (f.open(QIODevice::ReadOnly)) {
            const QRegularExpression plain(QStringLiteral("^[a-z]{3,4}$"));
            const QStringList all = QString::fromUtf8(f.readAll()).split(u'\n');
            for (qsizetype i = 0; i < all.size() && pool.size() < 1500; i += 17) {
                if (plain.match(all[i]).hasMatch())
                    pool << all[i];
            }
        }
        TGrid grid(15, 15);
        bench::TQuietFillHost host;
        TVocabFillOptions o;
        o.Strings = pool;
        o.Seed = kFillSeed;
        TVocabFiller filler(&host, &grid, o);
        // A minute at most; the largest layout reached serves when no 40
        // words were laid by then.
        std::vector<TVocabPrevFill::Word> w = RunUntil(filler, host, 40, 60000, nullptr);
        if (w.size() > 40)
            w.resize(40);
        // The first word lies across.
        if (!w.front().Across) {
            for (TVocabPrevFill::Word& x : w) {
                std::swap(x.Col, x.Row);
                x.Across = !x.Across;
            }
        }
        for (const TVocabPrevFill::Word& x : w)
            l.Words << x.Form;
        l.Placed = w;
        return l;
    }();
    return layout;
}

TVocabFillOptions LayoutOptions(uint32_t seed)
{
    TVocabFillOptions o;
    o.Strings = Layout().Words;
    o.Seed = seed;
    return o;
}

struct TTimes {
    double Wall = -1, Cpu = -1; // ms
};

// Lays the known layout word by word; the time of the placements alone.
TTimes ReplayMs()
{
    TGrid grid(15, 15);
    bench::TQuietFillHost host;
    TVocabFiller f(&host, &grid, LayoutOptions(kFillSeed));
    f.Prepare();
    const TLayout& l = Layout();
    std::vector<char16_t*> entries;
    for (const TVocabPrevFill::Word& w : l.Placed) {
        const QString key = w.Form.toUpper();
        TWideAutoWordList* list = f.Words(int(key.size()));
        char16_t* p = nullptr;
        for (int i = 0; i < list->Count() && !p; ++i) {
            if (list->SList->Key(i) == key)
                p = const_cast<char16_t*>(list->SList->Item(i).Comp);
        }
        entries.push_back(p);
    }
    const TVocabPrevFill::Word& first = l.Placed.front();
    QElapsedTimer t;
    const double cpu = ProcessCpuMs();
    t.start();
    for (size_t d = 0; d < l.Placed.size(); ++d) {
        const TVocabPrevFill::Word& w = l.Placed[d];
        if (entries[d])
            f.InsertWord(w.Across, w.Col - first.Col, int(d), entries[d], int(w.Form.size()), w.Row - first.Row);
    }
    return TTimes{double(t.nsecsElapsed()) / 1e6, ProcessCpuMs() - cpu};
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_VocabFill36of40(benchmark::State& state)
{
    const int n = int(Layout().Words.size());
    if (n < 10) {
        state.SkipWithError("no layout (is /usr/share/dict/spanish installed?)");
        return;
    }
    // 36 of 40, or nine tenths of a smaller layout.
    const int target = (n * 9 + 9) / 10;
    std::vector<double> search, replay, searchCpu, replayCpu;
    for (auto _ : state) {
        for (uint32_t seed = 1; seed <= 5; ++seed) {
            TGrid grid(15, 15);
            bench::TQuietFillHost host;
            TVocabFiller f(&host, &grid, LayoutOptions(seed));
            TTimes found;
            RunUntil(f, host, target, 60000, &found.Wall, &found.Cpu);
            if (found.Wall >= 0) {
                search.push_back(found.Wall);
                searchCpu.push_back(found.Cpu);
            }
            const TTimes r = ReplayMs();
            replay.push_back(r.Wall);
            replayCpu.push_back(r.Cpu);
            if (found.Wall >= 0)
                std::printf("seed %u: search %.3f ms, replay %.3f ms, ratio %.1f; CPU: search %.3f ms, replay %.3f ms, "
                            "ratio %.1f\n",
                            seed, found.Wall, r.Wall, r.Wall > 0 ? found.Wall / r.Wall : 0.0, found.Cpu, r.Cpu,
                            r.Cpu > 0 ? found.Cpu / r.Cpu : 0.0);
            else
                std::printf("seed %u: target not reached, replay %.3f ms\n", seed, r.Wall);
        }
    }
    const double sc = Median(searchCpu), rc = Median(replayCpu);
    state.counters["cpu_ratio"] = rc > 0 ? sc / rc : 0;
    std::printf("CPU time: median search %.3f ms, median replay %.3f ms, ratio %.1f\n", sc, rc, rc > 0 ? sc / rc : 0.0);
    const double s = Median(search), r = Median(replay);
    state.counters["search_ms"] = s;
    state.counters["replay_ms"] = r;
    state.counters["ratio"] = r > 0 ? s / r : 0;
    state.counters["found"] = double(search.size());
    state.counters["layout_words"] = n;
    std::printf("layout of %d words, target %d: median search %.3f ms, median replay %.3f ms, ratio %.1f (goal <= "
                "100), %zu of %zu runs reached the target\n",
                n, target, s, r, r > 0 ? s / r : 0.0, search.size(), replay.size());
}
BENCHMARK(BM_VocabFill36of40)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return qlx::bench::RunBenchmarks<QGuiApplication>(argc, argv);
}
