// The word-search engine on a 15 x 15 grid, eight directions.
// 1. The time until a layout of 20 words shows (the word limit: the engine
//    then pauses), with the accidental-word check against a 2,000-entry
//    black list and without it, seeds 1 to 15; the figure is the ratio of
//    the medians (goal: at most 1.5), of the wall-clock time and of the
//    process's CPU time (both threads; on a loaded machine the steadier).
// 2. Attempts per second from a source of 250,000 words against one of
//    1,000 words (goal: the ratio at least 0.5): the candidate window keeps
//    a large source cheap.
// Words come from the system's Spanish word file; the large source adds
// made-up words of its letters.

#include "BenchMain.h"
#include "BenchHosts.h"

#include "base/Random.h"
#include "grid/Grid.h"
#include "newpuzzle/WordSearchFiller.h"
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

const QString kAlphabet = QStringLiteral("ABCDEFGHIJKLMNÑOPQRSTUVWXYZ");

struct TWords {
    QStringList Pool; // 5 to 9 letters, plain
    QStringList Black; // 3 to 6 letters, none of the pool
};

const TWords& Words()
{
    static const TWords w = [] {
        TWords r;
        QFile f(QStringLiteral("/usr/share/dict/spanish"));
        if (!f.open(QIODevice::ReadOnly))
            return r;
        const QStringList all = QString::fromUtf8(f.readAll()).split(u'\n');
        const QRegularExpression pool(QStringLiteral("^[a-zñ]{5,9}$"));
        const QRegularExpression black(QStringLiteral("^[a-zñ]{3,6}$"));
        for (qsizetype i = 0; i < all.size(); i += 7) {
            if (r.Pool.size() < 1000 && pool.match(all[i]).hasMatch())
                r.Pool << all[i];
        }
        for (qsizetype i = 3; i < all.size() && r.Black.size() < 2000; i += 11) {
            if (black.match(all[i]).hasMatch() && !r.Pool.contains(all[i]))
                r.Black << all[i];
        }
        return r;
    }();
    return w;
}

double ProcessCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Runs the engine until it pauses on a layout of every allowed word or
// limitMs pass; returns the time to the pause in ms (-1: not reached) and
// sets cpuMs to the CPU time spent meanwhile.
double RunToPause(TWordSearchFiller& f, bench::TQuietFillHost& host, double limitMs, double& cpuMs)
{
    double ms = -1;
    QElapsedTimer t;
    const double cpu0 = ProcessCpuMs();
    t.start();
    f.Start();
    bool sent = false;
    while (!f.Finished()) {
        CheckSynchronize(1);
        if (!sent && f.EventSuspended()) {
            ms = double(t.nsecsElapsed()) / 1e6;
            cpuMs = ProcessCpuMs() - cpu0;
            sent = true;
            f.FillStateChange(fcCancel, false);
        } else if (!sent && double(t.elapsed()) > limitMs) {
            sent = true;
            f.FillStateChange(fcCancel, false);
        }
    }
    f.WaitFor();
    (void)host;
    return ms;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void Configure(TWordSearchFiller& f)
{
    f.bDiagonal = true;
    f.bBackward = true;
    f.WordLimit = 20;
    f.CheckSubStringDuplicates = false;
}

void BM_WordSearch20WordsBlackListCost(benchmark::State& state)
{
    if (Words().Pool.size() < 100) {
        state.SkipWithError("no words (is /usr/share/dict/spanish installed?)");
        return;
    }
    const QStringList source = Words().Pool.mid(0, 60);
    std::vector<double> with, without, cpuWith, cpuWithout;
    int64_t attemptsWith = 0, attemptsWithout = 0;
    for (auto _ : state) {
        for (uint32_t seed = 1; seed <= 15; ++seed) {
            for (const bool check : {false, true}) {
                TGrid grid(15, 15);
                grid.Kind().AlphabetW = kAlphabet;
                bench::TQuietFillHost host;
                TWordSearchOptions o;
                o.Strings = source;
                o.Seed = seed;
                TWordSearchFiller f(&host, &grid, o);
                Configure(f);
                if (check) {
                    f.CheckAccidentBlacklist = true;
                    f.SetBlackList(Words().Black);
                }
                double cpuMs = 0;
                const double ms = RunToPause(f, host, 60000, cpuMs);
                if (ms >= 0) {
                    (check ? with : without).push_back(ms);
                    (check ? cpuWith : cpuWithout).push_back(cpuMs);
                }
                (check ? attemptsWith : attemptsWithout) += f.Attempts.load();
            }
        }
    }
    const double a = Median(with), b = Median(without);
    const double ca = Median(cpuWith), cb = Median(cpuWithout);
    state.counters["with_ms"] = a;
    state.counters["without_ms"] = b;
    state.counters["ratio"] = b > 0 ? a / b : 0;
    state.counters["cpu_ratio"] = cb > 0 ? ca / cb : 0;
    std::printf("20-word layout: median %.2f ms with the black-list check, %.2f ms without, ratio %.2f (goal <= "
                "1.5); %zu and %zu runs reached it, after %lld and %lld attempts in all\n",
                a, b, b > 0 ? a / b : 0.0, with.size(), without.size(), static_cast<long long>(attemptsWith),
                static_cast<long long>(attemptsWithout));
    std::printf("20-word layout, CPU time: median %.2f ms with the check, %.2f ms without, ratio %.2f (goal <= 1.5)\n",
                ca, cb, cb > 0 ? ca / cb : 0.0);
}
BENCHMARK(BM_WordSearch20WordsBlackListCost)->Iterations(1)->Unit(benchmark::kMillisecond);

// The 1,000 words, then every word of the word file of 4 to 12 letters,
// then pairs of its short words joined, up to n: words with the letters of
// the language, as a large word list holds them.
QStringList LargeSource(int n)
{
    QStringList words = Words().Pool;
    QFile f(QStringLiteral("/usr/share/dict/spanish"));
    if (!f.open(QIODevice::ReadOnly))
        return words;
    const QStringList all = QString::fromUtf8(f.readAll()).split(u'\n');
    const QRegularExpression plain(QStringLiteral("^[a-zñ]{4,12}$"));
    const QRegularExpression shortWord(QStringLiteral("^[a-zñ]{3,5}$"));
    QStringList shorts;
    for (const QString& w : all) {
        if (plain.match(w).hasMatch() && words.size() < n)
            words << w;
        if (shortWord.match(w).hasMatch())
            shorts << w;
    }
    TRandom rng(12345);
    while (words.size() < n && !shorts.isEmpty())
        words << shorts[int(rng.Below(uint32_t(shorts.size())))] + shorts[int(rng.Below(uint32_t(shorts.size())))];
    return words.mid(0, n);
}

// Attempts per second over runMs of a running engine (its words loaded
// before the clock starts).
double AttemptsPerSecond(const QStringList& source, double runMs)
{
    TGrid grid(15, 15);
    bench::TQuietFillHost host;
    TWordSearchOptions o;
    o.Strings = source;
    o.Seed = 7;
    TWordSearchFiller f(&host, &grid, o);
    Configure(f);
    f.WordLimit = 1000; // never complete: the engine keeps trying
    QElapsedTimer t;
    t.start();
    f.Start();
    bool sent = false;
    int64_t attempts = 0;
    double seconds = 0;
    while (!f.Finished()) {
        CheckSynchronize(1);
        if (!sent && (double(t.elapsed()) > runMs || f.EventSuspended())) {
            attempts = f.Attempts.load();
            seconds = double(t.nsecsElapsed()) / 1e9;
            sent = true;
            f.FillStateChange(fcCancel, false);
        }
    }
    f.WaitFor();
    return seconds > 0 ? double(attempts) / seconds : 0;
}

void BM_WordSearchAttemptsLargeSource(benchmark::State& state)
{
    if (Words().Pool.size() < 1000) {
        state.SkipWithError("no words (is /usr/share/dict/spanish installed?)");
        return;
    }
    const QStringList small = Words().Pool.mid(0, 1000);
    const QStringList large = LargeSource(250000);
    std::vector<double> s, l;
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i) {
            s.push_back(AttemptsPerSecond(small, 2000));
            l.push_back(AttemptsPerSecond(large, 2000));
        }
    }
    const double a = Median(l), b = Median(s);
    state.counters["large_per_s"] = a;
    state.counters["small_per_s"] = b;
    state.counters["ratio"] = b > 0 ? a / b : 0;
    std::printf("attempts per second: median %.0f from 250,000 words, %.0f from 1,000, ratio %.2f (goal >= 0.5)\n", a,
                b, b > 0 ? a / b : 0.0);
}
BENCHMARK(BM_WordSearchAttemptsLargeSource)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return qlx::bench::RunBenchmarks<QGuiApplication>(argc, argv);
}
