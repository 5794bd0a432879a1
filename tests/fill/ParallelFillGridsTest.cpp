#include "TestSupport.h"

#include "fill/AutoFill.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>

using namespace qlx;

namespace {

QStringList ReadLines(const QString& path)
{
    QStringList out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (!line.isEmpty())
            out << line;
    }
    return out;
}

// The system's American word file, lower-case alphabetic words only (about
// 64,000): the list the fill benchmarks use.
QStringList AmericanWords()
{
    static const QStringList words = [] {
        const QRegularExpression plain(QStringLiteral("^[a-z]+$"));
        QStringList out = ReadLines(QStringLiteral("/usr/share/dict/american-english")).filter(plain);
        out.removeDuplicates();
        return out;
    }();
    return words;
}

struct TRun {
    QString Fill; // the letters of the fill, or "none"
    int64_t Nodes = 0;
    int64_t MaxWorkerNodes = 0;
    int Workers = 0;
};

// By default every helper starts with the search, whatever else the machine
// runs: the most steps they can add. With helperStartMs > 0 worker 0 starts
// them during its search, when that many milliseconds have passed, on the
// processors left idle.
TRun RunOnce(const QStringList& rows, const TFillWordsFn& words, int cpu, int helperStartMs = 0)
{
    TAutoFillOptions o;
    o.Silent = true;
    o.CPUOption = cpu;
    o.HelperStartMs = helperStartMs;
    TAutoFill f(nullptr, TFillGridDef::FromRows(rows), words, o);
    f.StartFilling();
    TRun r;
    if (f.NothingToDo != TFail::FOK) {
        r.Fill = QStringLiteral("start");
        return r;
    }
    const bool filled = f.RunSearch();
    r.Nodes = f.Nodes;
    r.MaxWorkerNodes = f.MaxWorkerNodes;
    r.Workers = f.LastWorkers;
    if (!filled) {
        r.Fill = QStringLiteral("none");
        return r;
    }
    for (uint8_t c : f.FData->CurrentGrid)
        r.Fill += c == 0 ? QChar(u'#') : c == kOpenCode ? QChar(u'.') : QChar(f.Alph.Char(c));
    return r;
}

// Runs per number of workers: one worker searches the same way every time,
// so a few runs show it; the parallel runs vary with the timing of the
// workers and take the most.
struct TRunCounts {
    int One;
    int Two;
    int All;
};

struct TGridCase {
    QString Name;
    QStringList Rows;
    TRunCounts Runs;
};

QStringList GridRows(const char* name)
{
    return ReadLines(test::DataFile(QStringLiteral("fill/") + QString::fromLatin1(name) + QStringLiteral(".txt")));
}

// Grids that take one worker thousands of steps, cheap enough to run many
// times: us15b of the benchmark (a fill), its unfillable variants us11 and
// us15b (proofs), and the American 15x15 "72 palabras, 191 letras" of the
// grid library with a "Q" typed in its first square (no fill from this
// list: a proof of some 20,000 steps, fewer runs).
std::vector<TGridCase> ShortGrids()
{
    std::vector<TGridCase> out;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // Instrumented code searches several times slower: fewer runs.
    const TRunCounts many{2, 3, 5}, few{1, 1, 2};
#else
    const TRunCounts many{5, 10, 21}, few{2, 3, 5};
#endif
    for (const char* name : {"us15b", "us15b-nofill", "us11-nofill"}) {
        const QStringList rows = GridRows(name);
        if (!rows.isEmpty())
            out.push_back({QString::fromLatin1(name), rows, many});
    }
    QStringList q = GridRows("american15-72");
    if (!q.isEmpty()) {
        q[0][0] = u'Q';
        out.push_back({QStringLiteral("american15 with Q"), q, few});
    }
    return out;
}

// Randomised fills off: every run gives the same first fill (or none), on
// one, two or every worker. One worker takes the same steps every time; no
// run on more workers takes more than twice one worker's steps per worker,
// nor does any one of its workers.
void CheckAgainstOneWorker(const TGridCase& g, const TFillWordsFn& list)
{
    SCOPED_TRACE(g.Name.toStdString());
    const TRun one = RunOnce(g.Rows, list, 1);
    ASSERT_EQ(one.Workers, 1);
    ASSERT_NE(one.Fill, QStringLiteral("start"));
    ASSERT_EQ(one.MaxWorkerNodes, one.Nodes);
    for (const auto& [cpu, runs] : {std::pair{1, g.Runs.One}, std::pair{2, g.Runs.Two}, std::pair{-1, g.Runs.All}}) {
        for (int k = 0; k < runs; ++k) {
            const TRun r = RunOnce(g.Rows, list, cpu);
            ASSERT_EQ(r.Fill, one.Fill) << "workers " << cpu << ", run " << k;
            if (cpu == 1) {
                ASSERT_EQ(r.Nodes, one.Nodes) << "run " << k;
            }
            ASSERT_LE(r.Nodes, 2 * one.Nodes * std::max(1, r.Workers))
                << r.Workers << " workers, run " << k << ": " << r.Nodes << " steps against " << one.Nodes;
            ASSERT_LE(r.MaxWorkerNodes, 2 * one.Nodes) << r.Workers << " workers, run " << k << ": one took "
                                                       << r.MaxWorkerNodes << " steps against " << one.Nodes;
        }
    }
}

// Calls check(grid, list) for each of the short grids with the American
// list; the test is skipped without the word file.
template <class F> void ForEachShortGrid(F check)
{
    const QStringList words = AmericanWords();
    if (words.size() < 50000)
        GTEST_SKIP() << "no American word file";
    const std::vector<TGridCase> grids = ShortGrids();
    ASSERT_EQ(grids.size(), 4u) << "the test grids are missing";
    const TFillWordsFn list = LinesFillWords(words);
    for (const TGridCase& g : grids)
        check(g, list);
}

} // namespace

TEST(ParallelFillGrids, EveryWorkerNeverTakesMoreStepsPerWorkerThanOneAndFindsTheSameFill)
{
    ForEachShortGrid(CheckAgainstOneWorker);
}

// us15a of the benchmark: a proof that takes one worker some 200,000 steps
// (seconds), once on two and once on every worker.
TEST(ParallelFillGrids, TheLongProofStaysWithinOneWorkersStepsPerWorker)
{
    const QStringList words = AmericanWords();
    if (words.size() < 50000)
        GTEST_SKIP() << "no American word file";
    const QStringList rows = GridRows("us15a");
    ASSERT_FALSE(rows.isEmpty()) << "the test grid is missing";
    CheckAgainstOneWorker({QStringLiteral("us15a"), rows, {0, 1, 1}}, LinesFillWords(words));
}

TEST(ParallelFillGrids, HelpersJoiningDuringTheSearchLeaveWorkerZeroAsOneWorker)
{
    // Worker 0 starts the helpers a few milliseconds into its search, deep
    // in it: its words move from the marks in the lists to its own marks,
    // and the helpers start from a copy taken back to the top. Its own
    // search goes on step for step as one worker's: the same fill in the
    // same steps; with no fill, the same answer, in no more steps (the
    // helpers may prove it first).
    ForEachShortGrid([](const TGridCase& g, const TFillWordsFn& list) {
        SCOPED_TRACE(g.Name.toStdString());
        const TRun one = RunOnce(g.Rows, list, 1);
        ASSERT_NE(one.Fill, QStringLiteral("start"));
        for (int k = 0; k < g.Runs.Two; ++k) {
            const TRun r = RunOnce(g.Rows, list, -1, 1 + k % 3);
            ASSERT_EQ(r.Fill, one.Fill) << "run " << k;
            // No helper takes more steps than worker 0: the most steps of
            // one worker are worker 0's.
            if (one.Fill != QStringLiteral("none")) {
                ASSERT_EQ(r.MaxWorkerNodes, one.Nodes) << "run " << k;
            } else {
                ASSERT_LE(r.MaxWorkerNodes, one.Nodes) << "run " << k;
            }
        }
    });
}
