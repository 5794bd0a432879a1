// Pattern search over a 2,000,000-word list (QLX_PATTERN_WORDS another
// size), each pattern next to `grep -c` with the equivalent expression over
// the same words as a text file, run in the same process. The list is large
// enough that grep's process start is a small part of its time: the counter
// grep_start_share (grep on an empty file over grep on the words, medians)
// shows it and should stay under 0.1. Counters: ours_ms and grep_ms per
// search, grep/ours (above 1 means the list search is faster) and both
// match counts, which must agree.

#include "base/Random.h"
#include "wordlists/PatternSearch.h"
#include "wordlists/WordList.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

using namespace qlx;

namespace {

struct Fixture {
    QTemporaryDir dir;
    QString listPath;
    QString textPath;
    std::unique_ptr<TWordList> list;
    QString grep;

    Fixture()
    {
        listPath = dir.filePath(QStringLiteral("bench.lst"));
        textPath = dir.filePath(QStringLiteral("bench.txt"));
        // Pronounceable words of 3 to 14 letters from a fixed seed.
        static const char* syllables[]
            = {"A",  "BA", "CA", "DE", "E",  "FI", "GO",  "HU", "I",  "JA",  "KE", "LI", "MO", "NU", "O", "PA",
               "RE", "SI", "TO", "U",  "VA", "ZE", "ING", "ED", "ST", "CAT", "ER", "UN", "RT", "S",  "T", "N"};
        TRandom rng(20240613);
        QSet<QString> seen;
        std::vector<TScoredWord> words;
        bool sized = false;
        const int asked = qEnvironmentVariableIntValue("QLX_PATTERN_WORDS", &sized);
        const size_t count = size_t(sized && asked > 0 ? asked : 2000000);
        words.reserve(count);
        QByteArray text;
        while (words.size() < count) {
            QString w;
            const int target = 3 + int(rng.Below(12));
            while (w.size() < target)
                w += QLatin1String(syllables[rng.Below(std::size(syllables))]);
            w.truncate(target);
            if (seen.contains(w))
                continue;
            seen.insert(w);
            words.push_back({w, int(rng.Below(101))});
            text += w.toLatin1() + '\n';
        }
        TWordList::MakeNew(listPath, QStringLiteral("bench"), kCharsetUTF8);
        list = std::make_unique<TWordList>(listPath);
        list->WriteWords(words);
        QFile f(textPath);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        grep = QStandardPaths::findExecutable(QStringLiteral("grep"));
    }
};

Fixture& Data()
{
    static Fixture f;
    return f;
}

struct Case {
    const char* name;
    const char* pattern; // our pattern language
    const char* grepExpr; // the same words for grep -E over whole lines
};

const Case kCases[] = {
    {"C?T", "C?T", "^C.T$"},
    {"?A?E", "?A?E", "^.A.E$"},
    {"S*ING", "S*ING", "^S.*ING$"},
    {"letter set", "[AEIOU]?[RST]*", "^[AEIOU].[RST].*$"},
    {"regex", "^(RE|UN).*(ED|ER)$", "^(RE|UN).*(ED|ER)$"},
};

int SearchCount(const Case& c)
{
    Fixture& f = Data();
    TWordFinder wf;
    wf.InitFinder(f.list.get(), QString::fromLatin1(c.pattern), QStringLiteral("[AEIOU]"));
    TFoundWords found;
    found.Items.reserve(50000);
    wf.Finder->GetPatternMatches(found, 1, 50, false, 0, {}, false);
    return found.Count();
}

// One run of grep -c over FILE (the words unless named); returns the count
// (-1 when grep failed).
int GrepCount(const Case& c, const QString& file = {})
{
    Fixture& f = Data();
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    p.setProcessEnvironment(env);
    p.start(f.grep,
            {QStringLiteral("-c"), QStringLiteral("-E"), QString::fromLatin1(c.grepExpr),
             file.isEmpty() ? f.textPath : file});
    if (!p.waitForFinished(60000))
        return -1;
    return p.readAllStandardOutput().trimmed().toInt();
}

double MedianMs(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_Pattern(benchmark::State& state)
{
    const Case& c = kCases[state.range(0)];
    Data();
    state.SetLabel(c.name);
    int matches = 0;
    std::vector<double> ours;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        matches = SearchCount(c);
        ours.push_back(double(t.nsecsElapsed()) / 1e6);
        benchmark::DoNotOptimize(matches);
    }
    if (Data().grep.isEmpty()) {
        state.SkipWithError("grep not found");
        return;
    }
    int grepMatches = 0;
    std::vector<double> grepMs, startMs;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer t;
        t.start();
        grepMatches = GrepCount(c);
        grepMs.push_back(double(t.nsecsElapsed()) / 1e6);
        t.start();
        GrepCount(c, QStringLiteral("/dev/null"));
        startMs.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const double o = MedianMs(ours);
    const double g = MedianMs(grepMs);
    state.counters["grep_start_share"] = MedianMs(startMs) / g;
    state.counters["matches"] = matches;
    state.counters["grep_matches"] = grepMatches;
    state.counters["ours_ms"] = o;
    state.counters["grep_ms"] = g;
    state.counters["grep/ours"] = g / o;
    if (matches != grepMatches)
        state.SkipWithError("match counts differ from grep");
}
BENCHMARK(BM_Pattern)->DenseRange(0, int(std::size(kCases)) - 1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    return qlx::bench::RunBenchmarks<QCoreApplication>(argc, argv);
}
