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
    int Workers = 0;
};

TRun RunOnce(const QStringList& rows, const TFillWordsFn& words, int cpu)
{
    TAutoFillOptions o;
    o.Silent = true;
    o.CPUOption = cpu;
    // Every helper starts with the search, whatever else the machine runs:
    // the most steps they can add.
    o.HelperStartMs = 0;
    TAutoFill f(nullptr, TFillGridDef::FromRows(rows), words, o);
    f.StartFilling();
    TRun r;
    if (f.NothingToDo != TFail::FOK) {
        r.Fill = QStringLiteral("start");
        return r;
    }
    const bool filled = f.RunSearch();
    r.Nodes = f.Nodes;
    r.Workers = f.LastWorkers;
    if (!filled) {
        r.Fill = QStringLiteral("none");
        return r;
    }
    for (uint8_t c : f.FData->CurrentGrid)
        r.Fill += c == 0 ? QChar(u'#') : c == kOpenCode ? QChar(u'.') : QChar(f.Alph.Char(c));
    return r;
}

struct TGridCase {
    QString Name;
    QStringList Rows;
    int Runs; // runs per number of workers
};

// Grids that take one worker thousands of steps: copies of the 15x15 benchmark grids
// (us15a, the hard one, takes one worker seconds: fewer runs) and the
// American 15x15 "72 palabras, 191 letras" of the grid library with a "Q"
// typed in its first square (no fill from this list: a proof).
std::vector<TGridCase> HardGrids()
{
    std::vector<TGridCase> out;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // Instrumented code searches several times slower: fewer runs.
    const int runs15b = 5, runs15a = 1;
#else
    const int runs15b = 20, runs15a = 3;
#endif
    for (const auto& [name, runs] : {std::pair{"us15b", runs15b}, std::pair{"us15a", runs15a}}) {
        const QStringList rows
            = ReadLines(test::DataFile(QStringLiteral("fill/") + QString::fromLatin1(name) + QStringLiteral(".txt")));
        if (!rows.isEmpty())
            out.push_back({QString::fromLatin1(name), rows, runs});
    }
    QStringList q = ReadLines(test::DataFile(QStringLiteral("fill/american15-72.txt")));
    if (!q.isEmpty()) {
        q[0][0] = u'Q';
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        out.push_back({QStringLiteral("american15 with Q"), q, 5});
#else
        out.push_back({QStringLiteral("american15 with Q"), q, 20});
#endif
    }
    return out;
}

} // namespace

TEST(ParallelFillGrids, EveryWorkerNeverTakesMoreStepsPerWorkerThanOneAndFindsTheSameFill)
{
    const QStringList words = AmericanWords();
    if (words.size() < 50000)
        GTEST_SKIP() << "no American word file";
    const std::vector<TGridCase> grids = HardGrids();
    ASSERT_EQ(grids.size(), 3u) << "the benchmark grids are missing";
    const TFillWordsFn list = LinesFillWords(words);
    for (const TGridCase& g : grids) {
        SCOPED_TRACE(g.Name.toStdString());
        const TRun one = RunOnce(g.Rows, list, 1);
        ASSERT_EQ(one.Workers, 1);
        ASSERT_NE(one.Fill, QStringLiteral("start"));
        // Randomised fills off: every run gives the same first fill, on one,
        // two or every worker, and every worker's share of the steps stays
        // within twice what one worker takes alone.
        for (const int cpu : {1, 2, -1}) {
            for (int k = 0; k < g.Runs; ++k) {
                const TRun r = RunOnce(g.Rows, list, cpu);
                ASSERT_EQ(r.Fill, one.Fill) << "workers " << cpu << ", run " << k;
                if (cpu == 1) {
                    ASSERT_EQ(r.Nodes, one.Nodes) << "run " << k;
                }
                ASSERT_LE(r.Nodes, 2 * one.Nodes * std::max(1, r.Workers))
                    << r.Workers << " workers, run " << k << ": " << r.Nodes << " steps against " << one.Nodes;
            }
        }
    }
}
