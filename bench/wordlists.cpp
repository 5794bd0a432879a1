// Word-list reading speed on a 500,000-word list: every word of every length,
// the words of one length and first letter, 100,000 score look-ups; beside
// them `wc -l` over the same words as a text file, the floor of reading them
// at all.

#include "base/Random.h"
#include "wordlists/WordList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <set>

using namespace qlx;

namespace {

constexpr int kWords = 500000;

struct Fixture {
    QTemporaryDir dir;
    QString listPath;
    QString textPath;
    std::vector<QString> words;

    Fixture()
    {
        listPath = QDir(dir.path()).filePath(QStringLiteral("big.lst"));
        textPath = QDir(dir.path()).filePath(QStringLiteral("big.txt"));
        TRandom r(12345);
        std::set<QString> seen;
        const QString letters = QStringLiteral("abcdefghijklmnopqrstuvwxyzáéñ");
        std::vector<TScoredWord> scored;
        scored.reserve(kWords);
        QByteArray text;
        while (int(scored.size()) < kWords) {
            const int len = 3 + int(r.Below(13));
            QString w;
            for (int i = 0; i < len; ++i)
                w += letters[int(r.Below(uint32_t(letters.size())))];
            if (!seen.insert(w).second)
                continue;
            scored.push_back({ w, int(r.Below(101)) });
            words.push_back(w);
            text += w.toUtf8();
            text += '\n';
        }
        TWordList::MakeNew(listPath, QStringLiteral("benchmark"), kCharsetUTF8);
        TWordList l(listPath);
        l.SetEquiv(eqAccents, TPunctOptions{ puncBasic, {} });
        l.WriteWords(scored);
        QFile f(textPath);
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }
};

Fixture& F()
{
    static Fixture f;
    return f;
}

void BM_OpenAndReadEveryWord(benchmark::State& state)
{
    Fixture& f = F();
    for (auto _ : state) {
        TWordList l(f.listPath);
        int64_t n = 0;
        l.ForEachWord([&](const QString& w) { n += w.size(); }, {}, 1, 50, 0);
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * kWords);
}
BENCHMARK(BM_OpenAndReadEveryWord)->Unit(benchmark::kMillisecond);

void BM_ReadOneLengthAndLetter(benchmark::State& state)
{
    Fixture& f = F();
    TWordList l(f.listPath);
    int64_t n = 0;
    for (auto _ : state) {
        l.OpenForRead(false);
        l.GetAllWords([&](const QString&) { ++n; }, 8, QChar(u'm'), NoScore, 0);
        l.CloseForRead(false);
    }
    state.counters["words"] = double(n) / double(state.iterations());
}
BENCHMARK(BM_ReadOneLengthAndLetter)->Unit(benchmark::kMicrosecond);

void BM_Look100000Scores(benchmark::State& state)
{
    Fixture& f = F();
    TWordList l(f.listPath);
    for (auto _ : state) {
        TRandom r(7);
        int64_t sum = 0;
        l.OpenForRead(false);
        for (int i = 0; i < 100000; ++i)
            sum += l.GetWordScore(f.words[r.Below(uint32_t(f.words.size()))]);
        l.CloseForRead(false);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_Look100000Scores)->Unit(benchmark::kMillisecond);

void BM_WcLinesOfTheSameWords(benchmark::State& state)
{
    Fixture& f = F();
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral("wc"), { QStringLiteral("-l"), f.textPath });
        if (!p.waitForFinished(60000)) {
            state.SkipWithError("wc did not run");
            break;
        }
        benchmark::DoNotOptimize(p.readAllStandardOutput());
    }
    state.SetItemsProcessed(state.iterations() * kWords);
}
BENCHMARK(BM_WcLinesOfTheSameWords)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return qlx::bench::RunBenchmarks<QCoreApplication>(argc, argv);
}
