#include "TestSupport.h"

#include "fill/AutoFill.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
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

// Whether fill (the letters RunOnce gives, '#' for a block) fills rows
// from words: every letter the rows give stays, each run of two or more
// squares across and down reads a word of the list, and no word comes
// twice.
::testing::AssertionResult IsFillOf(const QString& fill, const QStringList& rows, const QSet<QString>& words)
{
    const int width = int(rows[0].size());
    if (fill.size() != width * rows.size())
        return ::testing::AssertionFailure() << "not a fill: " << fill.toStdString();
    auto at = [&](int r, int c) {
        return fill[r * width + c].toLower();
    };
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < width; ++c) {
            const QChar given = rows[r][c];
            if ((given == u'#') != (at(r, c) == u'#')
                || (given != u'.' && given != u'#' && at(r, c) != given.toLower()))
                return ::testing::AssertionFailure() << "square " << r << "," << c << " changed";
        }
    }
    QSet<QString> seen;
    // The runs along one line of the grid: (line, step) gives a square.
    auto runs = [&](int lines, int steps, auto square) -> ::testing::AssertionResult {
        for (int l = 0; l < lines; ++l) {
            QString word;
            for (int k = 0; k <= steps; ++k) {
                const QChar ch = k < steps ? square(l, k) : QChar(u'#');
                if (ch != u'#') {
                    word += ch;
                    continue;
                }
                if (word.size() >= 2) {
                    if (!words.contains(word))
                        return ::testing::AssertionFailure() << word.toStdString() << " is no word of the list";
                    if (seen.contains(word))
                        return ::testing::AssertionFailure() << word.toStdString() << " comes twice";
                    seen.insert(word);
                }
                word.clear();
            }
        }
        return ::testing::AssertionSuccess();
    };
    const ::testing::AssertionResult across = runs(int(rows.size()), width, [&](int r, int c) { return at(r, c); });
    if (!across)
        return across;
    return runs(width, int(rows.size()), [&](int c, int r) { return at(r, c); });
}

// The American words, to look a fill's words up.
const QSet<QString>& AmericanWordSet()
{
    static const QSet<QString> words = [] {
        const QStringList list = AmericanWords();
        return QSet<QString>(list.begin(), list.end());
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

// The answer of run r agrees with one worker's: a real fill where one
// worker found a fill (not always the same: worker 0 skips the dead ends
// its helpers proved, and its restarts come at other steps), none where it
// proved that none exists.
::testing::AssertionResult SameAnswer(const TRun& r, const TRun& one, const QStringList& rows)
{
    if (one.Fill == QStringLiteral("none") || r.Fill == QStringLiteral("none"))
        return r.Fill == one.Fill
            ? ::testing::AssertionSuccess()
            : ::testing::AssertionFailure() << r.Fill.toStdString() << " against " << one.Fill.toStdString();
    return IsFillOf(r.Fill, rows, AmericanWordSet());
}

// Randomised fills off: one worker takes the same steps to the same fill
// (or to none) every time, and two or every worker give the same answer.
// How many steps the workers of a run take depends on how the machine
// schedules them; bench/parallel_fill.sh measures that bound.
void CheckAgainstOneWorker(const TGridCase& g, const TFillWordsFn& list)
{
    SCOPED_TRACE(g.Name.toStdString());
    const TRun one = RunOnce(g.Rows, list, 1);
    ASSERT_EQ(one.Workers, 1);
    ASSERT_NE(one.Fill, QStringLiteral("start"));
    ASSERT_EQ(one.MaxWorkerNodes, one.Nodes);
    if (one.Fill != QStringLiteral("none")) {
        ASSERT_TRUE(IsFillOf(one.Fill, g.Rows, AmericanWordSet()));
    }
    for (const auto& [cpu, runs] : {std::pair{1, g.Runs.One}, std::pair{2, g.Runs.Two}, std::pair{-1, g.Runs.All}}) {
        for (int k = 0; k < runs; ++k) {
            const TRun r = RunOnce(g.Rows, list, cpu);
            if (cpu == 1) {
                ASSERT_EQ(r.Fill, one.Fill) << "run " << k;
                ASSERT_EQ(r.Nodes, one.Nodes) << "run " << k;
            } else {
                ASSERT_TRUE(SameAnswer(r, one, g.Rows)) << "workers " << cpu << ", run " << k;
            }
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

TEST(ParallelFillGrids, EveryNumberOfWorkersGivesOneWorkersAnswer)
{
    ForEachShortGrid(CheckAgainstOneWorker);
}

// us15a of the benchmark: a proof that takes one worker some 200,000 steps
// (seconds), once on two and once on every worker.
TEST(ParallelFillGrids, TheLongProofGivesOneWorkersAnswerOnEveryNumberOfWorkers)
{
    const QStringList words = AmericanWords();
    if (words.size() < 50000)
        GTEST_SKIP() << "no American word file";
    const QStringList rows = GridRows("us15a");
    ASSERT_FALSE(rows.isEmpty()) << "the test grid is missing";
    CheckAgainstOneWorker({QStringLiteral("us15a"), rows, {0, 1, 1}}, LinesFillWords(words));
}

TEST(ParallelFillGrids, HelpersJoiningDuringTheSearchGiveTheSameAnswerAndRealFills)
{
    // Worker 0 starts the helpers a few milliseconds into its search, deep
    // in it: its words move from the marks in the lists to its own marks,
    // and the helpers start from a copy taken back to the top. A word
    // marked twice or not at all would show as a word placed twice or as a
    // fill missed; worker 0 then takes in the helpers' dead ends, and one
    // that was not a dead end would hide a fill.
    ForEachShortGrid([](const TGridCase& g, const TFillWordsFn& list) {
        SCOPED_TRACE(g.Name.toStdString());
        const TRun one = RunOnce(g.Rows, list, 1);
        ASSERT_NE(one.Fill, QStringLiteral("start"));
        for (int k = 0; k < g.Runs.Two; ++k) {
            const TRun r = RunOnce(g.Rows, list, -1, 1 + k % 3);
            ASSERT_TRUE(SameAnswer(r, one, g.Rows)) << "run " << k;
        }
    });
}
