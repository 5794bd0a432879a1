// The sudoku solver and generator: fills of every box shape, solution
// counts, the techniques a puzzle needs, the choice of givens, and ending a
// search from another thread.

#include "newpuzzle/Sudoku.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>

using namespace qlx;

namespace {

struct SudShape {
    int size, ax, ay;
};

const SudShape kSudShapes[] = {{4, 2, 2}, {6, 3, 2}, {9, 3, 3}, {16, 4, 4}};

// Every row, column and box of the fill holds each symbol once.
::testing::AssertionResult ValidFill(const TSudokuSolver& s, const std::vector<int>& fill)
{
    const int n = s.Size;
    const auto at = [&](int c, int r) {
        return fill[size_t(c * n + r)];
    };
    for (int a = 0; a < n; ++a) {
        std::set<int> row, col, box;
        const int bx = (a % (n / s.BoxWidth())) * s.BoxWidth();
        const int by = (a / (n / s.BoxWidth())) * s.BoxHeight();
        for (int b = 0; b < n; ++b) {
            if (at(b, a) < 0 || at(a, b) < 0)
                return ::testing::AssertionFailure() << "empty cell in line " << a;
            row.insert(at(b, a));
            col.insert(at(a, b));
            box.insert(at(bx + b % s.BoxWidth(), by + b / s.BoxWidth()));
        }
        if (int(row.size()) != n || int(col.size()) != n || int(box.size()) != n)
            return ::testing::AssertionFailure() << "a symbol twice in line or box " << a;
    }
    return ::testing::AssertionSuccess();
}

// Loads the givens of rows written as text: '.' empty, 'A'... the symbols.
void LoadRows(TSudokuSolver& s, const std::vector<std::string>& rows)
{
    for (int r = 0; r < s.Size; ++r) {
        for (int c = 0; c < s.Size; ++c) {
            const char ch = rows[size_t(r)][size_t(c)];
            s.ThisState[size_t(s.Index(c + 1, r + 1))] = ch == '.' ? TSudoku::TStateRec{s.Size, s.AllLets, false}
                                                                   : TSudoku::TStateRec{1, 1u << (ch - 'A'), false};
        }
    }
}

// The givens of the solver's current puzzle as cell states, the rest empty.
std::vector<TSudoku::TStateRec> Givens(const TSudokuSolver& s)
{
    std::vector<TSudoku::TStateRec> out(s.ThisState.size(), TSudoku::TStateRec{s.Size, s.AllLets, false});
    for (size_t i = 0; i < out.size(); ++i)
        if (s.ThisState[i].Hint)
            out[i] = {1, s.FillBits()[i], true};
    return out;
}

// A puzzle made as the grid makes one: a fill, random givens, the extra
// ones removed, until the hardest enabled technique was needed.
std::vector<TSudoku::TStateRec> MakePuzzle(TSudokuSolver& s, uint8_t methods, TSudOpt opt)
{
    s.Methods = methods;
    EXPECT_TRUE(s.RandomFill());
    for (int tries = 0; tries < 1000; ++tries) {
        s.RandomHintsExisting(opt);
        if (methods == 0)
            return Givens(s);
        EXPECT_TRUE(s.RemoveExtra(opt));
        if ((methods & 1) ? s.SubSets > 0 : s.Sectors > 0)
            return Givens(s);
    }
    ADD_FAILURE() << "no puzzle needed the techniques " << int(methods);
    return Givens(s);
}

} // namespace

TEST(SudokuSolver, EmptyGridsOfEveryBoxShapeFillValidly)
{
    for (const SudShape& shape : kSudShapes) {
        for (uint32_t seed : {1u, 77u, 0xDEADBEEFu}) {
            TSudokuSolver s(shape.size, shape.ax, shape.ay, seed);
            ASSERT_TRUE(s.RandomFill()) << shape.size << " seed " << seed;
            EXPECT_EQ(s.FillCount, 1);
            EXPECT_TRUE(ValidFill(s, s.ThisFill)) << shape.size << " seed " << seed;
            s.SetFill();
            EXPECT_TRUE(ValidFill(s, s.ThisFill));
        }
    }
}

TEST(SudokuSolver, DifferentSeedsGiveDifferentFills)
{
    TSudokuSolver a(9, 3, 3, 1), b(9, 3, 3, 2);
    ASSERT_TRUE(a.RandomFill());
    ASSERT_TRUE(b.RandomFill());
    EXPECT_NE(a.ThisFill, b.ThisFill);
}

TEST(SudokuSolver, CheckUniqueCountsNoneOneOrTwoSolutions)
{
    // No solution: the first row's last two cells both need D.
    TSudokuSolver none(4, 2, 2, 5);
    none.CheckUnique = true;
    LoadRows(none, {"AB..", "....", "..C.", "...C"});
    EXPECT_FALSE(none.RandomFill());
    EXPECT_EQ(none.FillCount, 0);

    // An empty grid has many.
    TSudokuSolver many(4, 2, 2, 5);
    many.CheckUnique = true;
    EXPECT_FALSE(many.RandomFill());
    EXPECT_EQ(many.FillCount, 2);
    EXPECT_TRUE(ValidFill(many, many.ThisFill)); // the first one found

    // A generated puzzle has one.
    for (const SudShape& shape : kSudShapes) {
        TSudokuSolver maker(shape.size, shape.ax, shape.ay, 11);
        const auto puzzle = MakePuzzle(maker, 0, TSudOpt::SudNonSymm);
        TSudokuSolver check(shape.size, shape.ax, shape.ay, 12);
        check.CheckUnique = true;
        check.ThisState = puzzle;
        EXPECT_TRUE(check.RandomFill()) << shape.size;
        EXPECT_EQ(check.FillCount, 1) << shape.size;
        std::vector<int> expected(maker.FillBits().size());
        for (size_t i = 0; i < expected.size(); ++i)
            expected[i] = std::countr_zero(maker.FillBits()[i]);
        EXPECT_EQ(check.ThisFill, expected) << shape.size;
    }
}

TEST(SudokuSolver, EqualLettersInOneLineFail)
{
    struct Case {
        const char* what;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"row", {"A..A", "....", "....", "...."}},
        {"column", {"B...", "....", "B...", "...."}},
        {"box", {"C...", ".C..", "....", "...."}},
    };
    for (const Case& c : cases) {
        TSudokuSolver s(4, 2, 2, 3);
        LoadRows(s, c.rows);
        EXPECT_FALSE(s.RandomFill()) << c.what;
        EXPECT_EQ(s.FillCount, 0) << c.what;
    }
}

TEST(SudokuSolver, CountersTellWhichTechniquesAPuzzleNeeds)
{
    // Solvable by singles alone: nothing else is counted.
    TSudokuSolver maker(9, 3, 3, 21);
    const auto easy = MakePuzzle(maker, 0, TSudOpt::SudNonSymm);
    TSudokuSolver a(9, 3, 3, 1);
    a.CheckUnique = true;
    a.ThisState = easy;
    EXPECT_TRUE(a.RandomFill());
    EXPECT_EQ(a.Branches, 0);
    EXPECT_EQ(a.Sectors, 0);
    EXPECT_EQ(a.SubSets, 0);

    // One that needs locked candidates: sectors, no guessing.
    TSudokuSolver maker2(9, 3, 3, 22);
    const auto medium = MakePuzzle(maker2, 2, TSudOpt::SudNonSymm);
    TSudokuSolver b(9, 3, 3, 1);
    b.CheckUnique = true;
    b.Methods = 2;
    b.ThisState = medium;
    EXPECT_TRUE(b.RandomFill());
    EXPECT_GT(b.Sectors, 0);
    EXPECT_EQ(b.Branches, 0);
    EXPECT_EQ(b.SubSets, 0);
    // Without the technique the same puzzle needs guessing.
    TSudokuSolver c(9, 3, 3, 1);
    c.CheckUnique = true;
    c.Methods = 0;
    c.ThisState = medium;
    EXPECT_TRUE(c.RandomFill());
    EXPECT_GT(c.Branches, 0);

    // One that needs hidden subsets.
    TSudokuSolver maker3(9, 3, 3, 23);
    const auto hard = MakePuzzle(maker3, 3, TSudOpt::SudNonSymm);
    TSudokuSolver d(9, 3, 3, 1);
    d.Methods = 3;
    d.ThisState = hard;
    EXPECT_TRUE(d.TestLogic());
    EXPECT_GT(d.SubSets, 0);
}

TEST(SudokuSolver, RemoveExtraLeavesOnlyNeededGivens)
{
    struct Case {
        SudShape shape;
        uint8_t methods;
        TSudOpt opt;
    };
    const Case cases[] = {
        {{9, 3, 3}, 0, TSudOpt::SudNonSymm}, {{9, 3, 3}, 2, TSudOpt::SudNonSymm}, {{9, 3, 3}, 3, TSudOpt::SudSymm},
        {{6, 3, 2}, 2, TSudOpt::SudNonSymm}, {{4, 2, 2}, 0, TSudOpt::SudSymm},    {{16, 4, 4}, 2, TSudOpt::SudNonSymm},
    };
    for (const Case& c : cases) {
        const std::string where = std::to_string(c.shape.size) + " methods " + std::to_string(c.methods);
        TSudokuSolver s(c.shape.size, c.shape.ax, c.shape.ay, 31);
        s.Methods = c.methods;
        ASSERT_TRUE(s.RandomFill()) << where;
        s.RandomHintsExisting(c.opt);
        const int before = int(std::count_if(s.ThisState.begin(), s.ThisState.end(), [](auto& x) { return x.Hint; }));
        ASSERT_TRUE(s.RemoveExtra(c.opt)) << where;
        const auto givens = Givens(s);
        const int after = int(std::count_if(givens.begin(), givens.end(), [](auto& x) { return x.Hint; }));
        EXPECT_LE(after, before) << where;
        EXPECT_GT(after, 0) << where;
        // The logic solves what is left, and the fill is the drawn solution.
        s.ThisState = givens;
        ASSERT_TRUE(s.TestLogic()) << where;
        s.SetFill();
        for (size_t i = 0; i < givens.size(); ++i)
            ASSERT_EQ(s.ThisFill[i], std::countr_zero(s.FillBits()[i])) << where;
        // Dropping any given (with its partner when symmetric) breaks it.
        for (size_t i = 0; i < givens.size(); ++i) {
            if (!givens[i].Hint)
                continue;
            auto fewer = givens;
            fewer[i] = {s.Size, s.AllLets, false};
            if (c.opt == TSudOpt::SudSymm)
                fewer[fewer.size() - 1 - i] = {s.Size, s.AllLets, false};
            s.ThisState = fewer;
            EXPECT_FALSE(s.TestLogic()) << where << " given " << i;
        }
    }
}

TEST(SudokuSolver, SymmetricGivensComeInPairs)
{
    for (const SudShape& shape : kSudShapes) {
        for (uint32_t seed : {4u, 9u}) {
            TSudokuSolver s(shape.size, shape.ax, shape.ay, seed);
            s.Methods = 2;
            ASSERT_TRUE(s.RandomFill());
            s.RandomHintsExisting(TSudOpt::SudSymm);
            s.SetHints();
            for (size_t i = 0; i < s.AddHints.size(); ++i)
                EXPECT_EQ(s.AddHints[i], s.AddHints[s.AddHints.size() - 1 - i]) << shape.size << " cell " << i;
            s.RemoveExtra(TSudOpt::SudSymm);
            s.SetHints();
            for (size_t i = 0; i < s.AddHints.size(); ++i)
                EXPECT_EQ(s.AddHints[i], s.AddHints[s.AddHints.size() - 1 - i]) << shape.size << " cell " << i;
        }
    }
}

TEST(SudokuSolver, SetFillMarksUnsolvedCells)
{
    TSudokuSolver s(4, 2, 2, 1);
    LoadRows(s, {"AB..", "....", "....", "...."});
    s.SetFill();
    EXPECT_EQ(s.ThisFill[size_t(s.Index(1, 1))], 0);
    EXPECT_EQ(s.ThisFill[size_t(s.Index(2, 1))], 1);
    EXPECT_EQ(s.ThisFill[size_t(s.Index(3, 1))], -1);
    EXPECT_EQ(s.ThisFill[size_t(s.Index(4, 4))], -1);
}

TEST(SudokuSolver, CancelEndsARunningSearch)
{
    // Proving an empty 32 × 32 grid ambiguous takes hundreds of branches
    // (about 0.4 s here); the stop arrives long before the second fill.
    TSudokuSolver s(32, 8, 4, 7);
    s.CheckUnique = true;
    std::atomic<bool> cancel{false};
    s.Cancel = &cancel;
    QElapsedTimer timer;
    timer.start();
    std::thread stopper([&cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        cancel = true;
    });
    const bool filled = s.RandomFill();
    stopper.join();
    EXPECT_LT(s.FillCount, 2);
    // Without the stop the same search ends with two fills.
    TSudokuSolver full(32, 8, 4, 7);
    full.CheckUnique = true;
    EXPECT_FALSE(full.RandomFill());
    EXPECT_EQ(full.FillCount, 2);
    EXPECT_GT(full.Branches, s.Branches);
    (void)filled;

    // A search cancelled before it starts ends at once.
    TSudokuSolver t(32, 8, 4, 7);
    t.Cancel = &cancel;
    EXPECT_FALSE(t.RandomFill());
    EXPECT_EQ(t.FillCount, 0);
}

TEST(SudokuSolver, RejectsBoxesThatDoNotTileTheGrid)
{
    EXPECT_THROW(TSudokuSolver(9, 2, 4, 1), std::invalid_argument);
    EXPECT_THROW(TSudokuSolver(33, 11, 3, 1), std::invalid_argument);
}
