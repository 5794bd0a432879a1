// A 500,000-word text file (scores, mixed case, 10 % duplicates) imported
// into a new list and merged into a 500,000-word list, beside
// `LC_ALL=C sort -u` over the same file: the floor of reading, ordering and
// de-duplicating those lines at all. The same for the English lists of the
// fill comparison: the 275,000-word file made into a list, and the
// 64,000-word list merged into that and back, each beside `sort -u`.
// And the two readers of a text list as a whole, each in a process of its
// own, with its CPU time and its peak of resident memory (its time column is
// that CPU time): the batch conversion
// (`qlx -c`) and the drop on the list manager, over an 86,000-word scored
// list, the 275,000 English words and the 500,000-line file.

#include "base/CodePages.h"
#include "base/Random.h"
#include "wordlists/ListManager.h"
#include "wordlists/WordList.h"
#include "wordlists/WordListChange.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "BenchLists.h"
#include "BenchMain.h"
#include "Resident.h"

#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <set>

using namespace qlx;

namespace {

constexpr int kWords = 500000;

struct Fixture {
    QTemporaryDir dir;
    QString textPath, basePath;

    Fixture()
    {
        textPath = QDir(dir.path()).filePath(QStringLiteral("words.txt"));
        basePath = QDir(dir.path()).filePath(QStringLiteral("base.lst"));
        TRandom r(2026);
        // The text: 450,000 distinct words plus 50,000 repeats with other scores.
        std::vector<QString> distinct;
        std::set<QString> seen;
        while (distinct.size() < size_t(kWords * 9 / 10)) {
            QString w = bench::RandomWord(r, true);
            if (seen.insert(w).second)
                distinct.push_back(w);
        }
        QByteArray text;
        for (const QString& w : distinct)
            text += w.toUtf8() + ';' + QByteArray::number(r.Below(101)) + '\n';
        for (int k = 0; k < kWords / 10; ++k)
            text += distinct[r.Below(uint32_t(distinct.size()))].toUtf8() + ';' + QByteArray::number(r.Below(101))
                + '\n';
        QFile f(textPath);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        f.close();
        // The list it is merged into: 500,000 other words (half of them
        // shared with the text).
        std::vector<TScoredWord> base;
        std::set<QString> inBase;
        for (size_t k = 0; k < distinct.size(); k += 2) {
            base.push_back({distinct[k], 40});
            inBase.insert(distinct[k]);
        }
        while (base.size() < size_t(kWords)) {
            QString w = bench::RandomWord(r, true);
            if (!seen.count(w) && inBase.insert(w).second)
                base.push_back({w, 60});
        }
        bench::WriteList(basePath, QStringLiteral("base"), base);
    }
};

Fixture& F()
{
    static Fixture f;
    return f;
}

void BM_ImportTextIntoNewList(benchmark::State& state)
{
    Fixture& f = F();
    const QString out = QDir(f.dir.path()).filePath(QStringLiteral("new.lst"));
    for (auto _ : state) {
        QFile::remove(out);
        MakeListFromTextFiles({f.textPath}, out, kCharsetUTF8, eqAccents, 50, TEncoding::Utf8(), QStringLiteral(";"),
                              QStringLiteral("bench"), 0, puncBasic, QString(), WordImp_Any);
    }
    TWordList l(out);
    state.counters["words"] = double(l.NumWords);
}
BENCHMARK(BM_ImportTextIntoNewList)->Unit(benchmark::kMillisecond);

void BM_MergeTextIntoList(benchmark::State& state)
{
    Fixture& f = F();
    const QString target = QDir(f.dir.path()).filePath(QStringLiteral("target.lst"));
    uint32_t words = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(target);
        QFile::copy(f.basePath, target);
        state.ResumeTiming();
        TWordList l(target);
        TMergeWordRec opts;
        opts.ChangeNew = true;
        l.MergeTextFile({f.textPath}, 50, opts, false, TEncoding::Utf8(), QStringLiteral(";"), false, 0, false,
                        WordImp_Any, QString());
        words = l.NumWords;
    }
    state.counters["words"] = double(words);
}
BENCHMARK(BM_MergeTextIntoList)->Unit(benchmark::kMillisecond);

void BM_SortUniqueSameFile(benchmark::State& state)
{
    Fixture& f = F();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    for (auto _ : state) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("sort"), {QStringLiteral("-u"), f.textPath});
        if (!p.waitForFinished(120000)) {
            state.SkipWithError("sort did not run");
            break;
        }
        benchmark::DoNotOptimize(p.readAllStandardOutput());
    }
}
BENCHMARK(BM_SortUniqueSameFile)->Unit(benchmark::kMillisecond);

// ---- the English lists of the fill comparison (bench/wordlistmerge.sh makes
// them and names their folder in QLX_MERGE_LISTS): the 275,000-word file
// made into a list, and the 64,000-word list merged into that and back.

struct EnglishLists {
    QTemporaryDir dir;
    QString english, american; // the text files
    QString englishList, americanList; // made from them once
    bool ok = false;

    EnglishLists()
    {
        const QString folder = qEnvironmentVariable("QLX_MERGE_LISTS");
        english = QDir(folder).filePath(QStringLiteral("english-words.txt"));
        american = QDir(folder).filePath(QStringLiteral("wamerican.txt"));
        if (folder.isEmpty() || !QFile::exists(english) || !QFile::exists(american))
            return;
        englishList = QDir(dir.path()).filePath(QStringLiteral("english.lst"));
        americanList = QDir(dir.path()).filePath(QStringLiteral("american.lst"));
        MakeFrom(english, englishList);
        MakeFrom(american, americanList);
        ok = true;
    }
    static void MakeFrom(const QString& text, const QString& list)
    {
        QFile::remove(list);
        MakeListFromTextFiles({text}, list, kCharsetUTF8, eqAccents, 50, TEncoding::Utf8(), QStringLiteral(";"),
                              QStringLiteral("bench"), 0, puncBasic, QString(), WordImp_Any);
    }
};

EnglishLists& E()
{
    static EnglishLists e;
    return e;
}

bool EnglishListsReady(benchmark::State& state)
{
    if (E().ok)
        return true;
    state.SkipWithError("the English lists are missing: run bench/wordlistmerge.sh");
    return false;
}

void SortUnique(benchmark::State& state, const QStringList& files)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    for (auto _ : state) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("sort"), QStringList{QStringLiteral("-u")} + files);
        if (!p.waitForFinished(120000)) {
            state.SkipWithError("sort did not run");
            break;
        }
        benchmark::DoNotOptimize(p.readAllStandardOutput());
    }
}

void BM_EnglishWordsToList(benchmark::State& state)
{
    if (!EnglishListsReady(state))
        return;
    const QString out = QDir(E().dir.path()).filePath(QStringLiteral("made.lst"));
    for (auto _ : state)
        EnglishLists::MakeFrom(E().english, out);
    state.counters["words"] = double(TWordList(out).NumWords);
}
BENCHMARK(BM_EnglishWordsToList)->Unit(benchmark::kMillisecond);

void BM_EnglishWordsSortUnique(benchmark::State& state)
{
    if (EnglishListsReady(state))
        SortUnique(state, {E().english});
}
BENCHMARK(BM_EnglishWordsSortUnique)->Unit(benchmark::kMillisecond);

// One list merged into a fresh copy of the other.
void MergeListInto(benchmark::State& state, const QString& targetList, const QString& sourceList)
{
    const QString target = QDir(E().dir.path()).filePath(QStringLiteral("target.lst"));
    uint32_t words = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(target);
        QFile::copy(targetList, target);
        state.ResumeTiming();
        TWordList l(target);
        TWordList source(sourceList);
        TMergeWordRec opts;
        opts.ChangeNew = true;
        l.MergeWordList(source, &opts, false, nullptr, false, true);
        words = l.NumWords;
    }
    state.counters["words"] = double(words);
}

void BM_MergeAmericanIntoEnglish(benchmark::State& state)
{
    if (EnglishListsReady(state))
        MergeListInto(state, E().englishList, E().americanList);
}
BENCHMARK(BM_MergeAmericanIntoEnglish)->Unit(benchmark::kMillisecond);

void BM_MergeEnglishIntoAmerican(benchmark::State& state)
{
    if (EnglishListsReady(state))
        MergeListInto(state, E().americanList, E().englishList);
}
BENCHMARK(BM_MergeEnglishIntoAmerican)->Unit(benchmark::kMillisecond);

void BM_BothListsSortUnique(benchmark::State& state)
{
    if (EnglishListsReady(state))
        SortUnique(state, {E().english, E().american});
}
BENCHMARK(BM_BothListsSortUnique)->Unit(benchmark::kMillisecond);

// ---- the readers of a whole text list.

// 86,000 different random words, each with its score after ";".
const QString& ScoredList86k()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = QDir(dir.path()).filePath(QStringLiteral("scored86k.txt"));
        TRandom r(86);
        QByteArray text;
        for (const TScoredWord& w : bench::RandomScoredWords(r, 86000))
            text += w.Form.toUtf8() + ';' + QByteArray::number(w.Score) + '\n';
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return p;
    }();
    return path;
}

void Convert(const QString& text, const QString& list)
{
    ConvertList(QJsonObject{{QStringLiteral("infile"), text}, {QStringLiteral("outfile"), list}});
}

void Drop(const QString& text, const QString& list)
{
    PlaceDroppedList(text, list, nullptr);
}

// Runs each reading in a new process of this program (main's "--read"):
// its CPU time (user and system) and its peak of resident memory, which it
// leaves beside the list (the kernel's figure for a child would count this
// process's own), are what that reading costs.
void ReadWhole(benchmark::State& state, const QString& text, const char* how)
{
    if (text.isEmpty() || !QFile::exists(text)) {
        state.SkipWithError("the list is missing: run bench/wordlistmerge.sh");
        return;
    }
    QTemporaryDir out;
    const QString list = QDir(out.path()).filePath(QStringLiteral("read.lst"));
    const QByteArray self = QCoreApplication::applicationFilePath().toLocal8Bit();
    const QByteArray textArg = text.toLocal8Bit(), listArg = list.toLocal8Bit();
    double cpuMs = 0, peakMiB = 0;
    int runs = 0;
    for (auto _ : state) {
        QFile::remove(list);
        char* args[] = {const_cast<char*>(self.constData()),
                        const_cast<char*>("--read"),
                        const_cast<char*>(how),
                        const_cast<char*>(textArg.constData()),
                        const_cast<char*>(listArg.constData()),
                        nullptr};
        pid_t child = -1;
        int status = 0;
        rusage used{};
        if (posix_spawn(&child, self.constData(), nullptr, nullptr, args, environ) != 0
            || wait4(child, &status, 0, &used) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the reading failed");
            return;
        }
        const double ms = double(used.ru_utime.tv_sec + used.ru_stime.tv_sec) * 1000.0
            + double(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1000.0;
        state.SetIterationTime(ms / 1000.0);
        cpuMs += ms;
        QFile peak(list + QStringLiteral(".peak"));
        if (peak.open(QIODevice::ReadOnly))
            peakMiB = std::max(peakMiB, peak.readAll().toDouble() / 1024.0);
        ++runs;
    }
    state.counters["cpu_ms"] = runs ? cpuMs / runs : 0;
    state.counters["peak_MiB"] = peakMiB;
    state.counters["words"] = double(TWordList(list).NumWords);
}

QString English275k()
{
    const QString folder = qEnvironmentVariable("QLX_MERGE_LISTS");
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("english-words.txt"));
}

void BM_ConvertList86k(benchmark::State& state)
{
    ReadWhole(state, ScoredList86k(), "convert");
}
BENCHMARK(BM_ConvertList86k)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_ConvertList275k(benchmark::State& state)
{
    ReadWhole(state, English275k(), "convert");
}
BENCHMARK(BM_ConvertList275k)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_ConvertList500k(benchmark::State& state)
{
    ReadWhole(state, F().textPath, "convert");
}
BENCHMARK(BM_ConvertList500k)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_DropList86k(benchmark::State& state)
{
    ReadWhole(state, ScoredList86k(), "drop");
}
BENCHMARK(BM_DropList86k)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_DropList275k(benchmark::State& state)
{
    ReadWhole(state, English275k(), "drop");
}
BENCHMARK(BM_DropList275k)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_DropList500k(benchmark::State& state)
{
    ReadWhole(state, F().textPath, "drop");
}
BENCHMARK(BM_DropList500k)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    // One reading in a process of its own: --read convert|drop <text> <list>.
    if (argc == 5 && std::strcmp(argv[1], "--read") == 0) {
        QCoreApplication app(argc, argv);
        const QString list = QString::fromLocal8Bit(argv[4]);
        try {
            (std::strcmp(argv[2], "drop") == 0 ? Drop : Convert)(QString::fromLocal8Bit(argv[3]), list);
        } catch (...) {
            return 1;
        }
        QFile peak(list + QStringLiteral(".peak"));
        return peak.open(QIODevice::WriteOnly) && peak.write(QByteArray::number(bench::PeakResidentKb())) > 0 ? 0 : 1;
    }
    return qlx::bench::RunBenchmarks<QCoreApplication>(argc, argv);
}
