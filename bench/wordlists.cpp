// Word-list reading speed on a 500,000-word list: every word of every length,
// the words of one length and first letter, 100,000 score look-ups; beside
// them `wc -l` over the same words as a text file, the floor of reading them
// at all. BM_ListAgainstWc takes turns between the list and a line count of
// the text file done in this process the way `wc -l` does it (the file read
// in 128 KiB blocks, the line ends counted), so both meet the same load and
// neither pays a process start; it compares their CPU times, medians of the
// runs. `wc -l` itself, run as a child, stands beside them for reference
// with its start-up (an empty file) shown apart; its figures are not
// divided by one another, since both are a few milliseconds of process
// start.

#include "base/Random.h"
#include "fill/AutoFill.h"
#include "fill/FillTasks.h"
#include "wordlists/WideStrListLen.h"
#include "wordlists/WordList.h"
#include "wordlists/WordListList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>

#include "BenchLists.h"
#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <ctime>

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
        const std::vector<TScoredWord> scored = bench::RandomScoredWords(r, kWords);
        QByteArray text;
        for (const TScoredWord& w : scored) {
            words.push_back(w.Form);
            text += w.Form.toUtf8();
            text += '\n';
        }
        bench::WriteList(listPath, QStringLiteral("benchmark"), scored);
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

// A fill's start taking its words from a word-list file as the program does
// (the source over the user's lists), every length from 3 to 15 asked on
// the given number of threads as the start asks them. QLX_BENCH_LIST names
// another list file to read (a list of the program's format); the default
// is the 500,000-word list above.
void BM_FillWordsFromList(benchmark::State& state)
{
    const QString path
        = qEnvironmentVariableIsSet("QLX_BENCH_LIST") ? qEnvironmentVariable("QLX_BENCH_LIST") : F().listPath;
    TWordList l(path);
    TWordListList lists;
    lists.push_back(&l);
    const TFillWordsFn source = ListFillWords(lists, 0);
    // The longest lengths first, as the start orders them.
    std::vector<int> lens;
    for (int len = 15; len >= 3; --len)
        lens.push_back(len);
    const size_t threads = size_t(state.range(0));
    int64_t words = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<TWideStrListLen>> got(lens.size());
        RunTasks(lens.size(), threads, [&](size_t k) {
            TRandom rng(1);
            got[k] = source(lens[k], rng);
        });
        words = 0;
        for (const auto& w : got)
            words += w->FCount;
    }
    state.counters["words"] = double(words);
}
BENCHMARK(BM_FillWordsFromList)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WcLinesOfTheSameWords(benchmark::State& state)
{
    Fixture& f = F();
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral("wc"), {QStringLiteral("-l"), f.textPath});
        if (!p.waitForFinished(60000)) {
            state.SkipWithError("wc did not run");
            break;
        }
        benchmark::DoNotOptimize(p.readAllStandardOutput());
    }
    state.SetItemsProcessed(state.iterations() * kWords);
}
BENCHMARK(BM_WcLinesOfTheSameWords)->Unit(benchmark::kMillisecond);

// A puzzle's answers scored in a list, as the word-score editor does: each
// round 200 new answers in capitals (as many as a 21 x 21 grid has), a tenth
// of them absent from the list, looked up with equivalent matching and
// exactly in the list's spelling; beside them the same look-ups in a QHash of
// the list (by written form, and by letter key computed per query), in the
// same run. The counters give the time per word divided by the hash's.
void BM_PuzzleAnswerScores(benchmark::State& state)
{
    Fixture& f = F();
    TWordList l(f.listPath);
    QHash<QString, int> byForm, byKey;
    for (const QString& w : f.words) {
        const int sc = l.GetWordScore(w);
        byForm.insert(w, sc);
        byKey.insert(l.UnPunctEquiv(w), sc);
    }
    TRandom r(99);
    double equivNs = 0, exactNs = 0, hashEquivNs = 0, hashExactNs = 0;
    int64_t lookups = 0;
    const auto now = [] {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return double(t.tv_sec) * 1e9 + double(t.tv_nsec);
    };
    for (auto _ : state) {
        std::vector<QString> exact, capitals;
        for (int i = 0; i < 200; ++i) {
            QString w = f.words[r.Below(uint32_t(f.words.size()))];
            if (i % 10 == 0)
                w += u'q'; // absent (a longer word of the same start)
            exact.push_back(w);
            capitals.push_back(w.toUpper());
        }
        int64_t sum = 0;
        QString form;
        double t0 = now();
        l.OpenForRead(false);
        for (const QString& w : capitals)
            sum += l.GetWordScore(w, true, form);
        double t1 = now();
        for (const QString& w : exact)
            sum += l.GetWordScore(w);
        l.CloseForRead(false);
        double t2 = now();
        for (const QString& w : capitals)
            sum += byKey.value(l.UnPunctEquiv(w), -1);
        double t3 = now();
        for (const QString& w : exact)
            sum += byForm.value(w, -1);
        double t4 = now();
        equivNs += t1 - t0;
        exactNs += t2 - t1;
        hashEquivNs += t3 - t2;
        hashExactNs += t4 - t3;
        lookups += 200;
        benchmark::DoNotOptimize(sum);
    }
    state.counters["equiv_ns_per_word"] = equivNs / double(lookups);
    state.counters["exact_ns_per_word"] = exactNs / double(lookups);
    state.counters["equiv_over_hash"] = hashEquivNs > 0 ? equivNs / hashEquivNs : 0;
    state.counters["exact_over_hash"] = hashExactNs > 0 ? exactNs / hashExactNs : 0;
}
BENCHMARK(BM_PuzzleAnswerScores)->Unit(benchmark::kMillisecond)->Iterations(50);

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double ChildrenCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    auto ms = [](const timeval& t) {
        return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
    };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

// `wc -l file` with its output thrown away; false when it did not run.
bool SpawnWc(const QString& file)
{
    const QByteArray path = file.toLocal8Bit();
    char arg0[] = "wc", arg1[] = "-l";
    char* argv[] = {arg0, arg1, const_cast<char*>(path.constData()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "wc", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    return rc == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The lines of a file counted as `wc -l` counts them: read in blocks, the
// line ends counted.
int64_t CountLines(const QString& file)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    if (fd < 0)
        return -1;
    static std::vector<char> block(128 * 1024);
    int64_t lines = 0;
    for (;;) {
        const ssize_t n = ::read(fd, block.data(), block.size());
        if (n <= 0)
            break;
        const char* p = block.data();
        const char* end = p + n;
        while ((p = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)))) != nullptr) {
            ++lines;
            ++p;
        }
    }
    ::close(fd);
    return lines;
}

void BM_ListAgainstWc(benchmark::State& state)
{
    Fixture& f = F();
    std::vector<double> list, count, wc, empty;
    for (auto _ : state) {
        const double t0 = ThreadCpuMs();
        {
            TWordList l(f.listPath);
            int64_t n = 0;
            l.ForEachWord([&](const QString& w) { n += w.size(); }, {}, 1, 50, 0);
            benchmark::DoNotOptimize(n);
        }
        list.push_back(ThreadCpuMs() - t0);
        const double c0 = ThreadCpuMs();
        const int64_t lines = CountLines(f.textPath);
        count.push_back(ThreadCpuMs() - c0);
        if (lines != kWords) {
            state.SkipWithError("the line count differs from the words");
            break;
        }
        // Spawned without copying this process (posix_spawn shares the
        // memory until exec), so wc's CPU time is its own work only.
        const double w0 = ChildrenCpuMs();
        if (!SpawnWc(f.textPath)) {
            state.SkipWithError("wc did not run");
            break;
        }
        wc.push_back(ChildrenCpuMs() - w0);
        const double e0 = ChildrenCpuMs();
        if (!SpawnWc(QStringLiteral("/dev/null"))) {
            state.SkipWithError("wc did not run");
            break;
        }
        empty.push_back(ChildrenCpuMs() - e0);
    }
    const double l = Median(list), c = Median(count);
    state.counters["list_cpu_ms"] = l;
    state.counters["line_count_cpu_ms"] = c;
    state.counters["ratio"] = c > 0 ? l / c : 0;
    state.counters["wc_cpu_ms"] = Median(wc);
    state.counters["wc_empty_cpu_ms"] = Median(empty);
}
BENCHMARK(BM_ListAgainstWc)->Unit(benchmark::kMillisecond)->Iterations(21);

} // namespace

int main(int argc, char** argv)
{
    return qlx::bench::RunBenchmarks<QCoreApplication>(argc, argv);
}
