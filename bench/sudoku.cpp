// Sudoku solving and making, timed for the comparison in bench/sudoku.sh.
//
//   bench_sudoku solve FILE   solves every 9 × 9 puzzle of FILE (one a line,
//                             81 characters, '.' or '0' for an empty cell)
//                             with the uniqueness check; prints the time
//   bench_sudoku make N       makes N unique 9 × 9 puzzles as the program's
//                             random sudoku does ("Fácil": givens drawn, then
//                             every one logic can do without removed)
//
// Each prints one line "<what> <count> <milliseconds>" and fails on a puzzle
// without exactly one solution.

#include "base/Random.h"
#include "newpuzzle/Sudoku.h"

#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace qlx;

namespace {

bool LoadLine(TSudokuSolver& s, const QByteArray& line)
{
    if (line.size() < 81)
        return false;
    for (int r = 0; r < 9; ++r) {
        for (int c = 0; c < 9; ++c) {
            const char ch = line[r * 9 + c];
            auto& cell = s.ThisState[size_t(s.Index(c + 1, r + 1))];
            if (ch >= '1' && ch <= '9')
                cell = {1, 1u << (ch - '1'), false};
            else
                cell = {9, s.AllLets, false};
        }
    }
    return true;
}

int Solve(const char* file)
{
    QFile f(QString::fromLocal8Bit(file));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", file);
        return 2;
    }
    std::vector<QByteArray> lines;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.trimmed().size() >= 81)
            lines.push_back(l.trimmed());
    QElapsedTimer t;
    t.start();
    int bad = 0;
    for (const QByteArray& line : lines) {
        TSudokuSolver s(9, 3, 3, GlobalRandom().Next());
        s.CheckUnique = true;
        LoadLine(s, line);
        if (!s.RandomFill() || s.FillCount != 1)
            ++bad;
    }
    const qint64 ms = t.elapsed();
    std::printf("solve %zu %lld\n", lines.size(), static_cast<long long>(ms));
    if (bad) {
        std::fprintf(stderr, "%d puzzles without exactly one solution\n", bad);
        return 1;
    }
    return 0;
}

int Make(int n)
{
    std::vector<std::vector<TSudoku::TStateRec>> made;
    QElapsedTimer t;
    t.start();
    for (int k = 0; k < n; ++k) {
        TSudokuSolver s(9, 3, 3, GlobalRandom().Next());
        s.Methods = 0;
        if (!s.RandomFill())
            return 1;
        s.RandomHintsExisting(TSudOpt::SudNonSymm);
        s.RemoveExtra(TSudOpt::SudNonSymm);
        std::vector<TSudoku::TStateRec> givens(81, TSudoku::TStateRec{9, s.AllLets, false});
        for (size_t i = 0; i < 81; ++i)
            if (s.ThisState[i].Hint)
                givens[i] = {1, s.FillBits()[i], true};
        made.push_back(std::move(givens));
    }
    const qint64 ms = t.elapsed();
    // Outside the timing: every puzzle made has exactly one solution.
    int bad = 0;
    for (const auto& givens : made) {
        TSudokuSolver check(9, 3, 3, 1);
        check.CheckUnique = true;
        check.ThisState = givens;
        if (!check.RandomFill())
            ++bad;
    }
    std::printf("make %d %lld\n", n, static_cast<long long>(ms));
    if (bad) {
        std::fprintf(stderr, "%d puzzles made without exactly one solution\n", bad);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    Randomize();
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "solve" && argc > 2)
        return Solve(argv[2]);
    if (what == "make" && argc > 2)
        return Make(std::atoi(argv[2]));
    std::fprintf(stderr, "usage: %s solve FILE | make N\n", argv[0]);
    return 2;
}
