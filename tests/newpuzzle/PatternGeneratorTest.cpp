// The block-pattern generator run headless: the patterns it lays under each
// rule, starting letters, the base patterns of the cryptic style, required
// word lengths, a stop, and the apply as one undo step.

#include "TestSupport.h"

#include "base/Random.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "newpuzzle/PatternGenerator.h"

#include <gtest/gtest.h>

#include <string>

using namespace qlx;

namespace {

// Stands in for the dialog and records what the generator reports. The count lets a test demand
// exactly one report after a run, or none after a stop; the other two fields hold the last report.
struct PatHost : IPatternGeneratorHost {
    int reports = 0;
    bool success = false;
    QString message;
    void GeneratorReport(bool ok, const QString& text) override
    {
        ++reports;
        success = ok;
        message = text;
    }
};

// The grid's rows as text: '#' block, '.' blank, a letter.
std::vector<std::string> PatRows(const TGrid& g)
{
    // Grid squares count from 1 but the strings from 0, so square (x, y) is rows[y - 1][x - 1].
    std::vector<std::string> rows;
    for (int y = 1; y <= g.ymax(); ++y) {
        std::string row;
        for (int x = 1; x <= g.xmax(); ++x) {
            const TSquare* sq = g.GetSq(x, y);
            row += sq->IsBlock() ? '#' : sq->IsBlank() ? '.' : char(sq->WideLetter().unicode());
        }
        rows.push_back(row);
    }
    return rows;
}

int PatBlocks(const TGrid& g)
{
    int n = 0;
    for (int y = 1; y <= g.ymax(); ++y)
        for (int x = 1; x <= g.xmax(); ++x)
            n += g.GetSq(x, y)->IsBlock() ? 1 : 0;
    return n;
}

// The lengths of the words (runs of two or more letter squares) and of the
// one-square runs, across and down.
std::vector<int> PatRuns(const TGrid& g)
{
    std::vector<int> runs;
    // The first pass goes across, with a as the row and b as the column; the second goes down with
    // the two swapped.
    for (int pass = 0; pass < 2; ++pass) {
        const int lines = pass == 0 ? g.ymax() : g.xmax();
        const int len = pass == 0 ? g.xmax() : g.ymax();
        for (int a = 1; a <= lines; ++a) {
            int run = 0;
            // b goes one past the edge, where open is false, so a run that reaches the edge is
            // closed like one that meets a block. The row "..#...." gives 2 and 4.
            for (int b = 1; b <= len + 1; ++b) {
                // b <= len has to be tested first, since it keeps GetSq from being asked for a
                // square outside the grid.
                const bool open = b <= len && !(pass == 0 ? g.GetSq(b, a) : g.GetSq(a, b))->IsBlock();
                if (open) {
                    ++run;
                } else {
                    // Without this test, neighbouring blocks would add runs of length 0 and break
                    // the minimum-length checks.
                    if (run > 0)
                        runs.push_back(run);
                    run = 0;
                }
            }
        }
    }
    return runs;
}

// Compares each square with its half-turn partner: on 15 x 15, (1, 2) goes with (15, 14). Only
// blocks count, so letters may differ.
bool PatHalfTurnSymmetric(const TGrid& g)
{
    for (int y = 1; y <= g.ymax(); ++y)
        for (int x = 1; x <= g.xmax(); ++x)
            if (g.GetSq(x, y)->IsBlock() != g.GetSq(g.xmax() - x + 1, g.ymax() - y + 1)->IsBlock())
                return false;
    return true;
}

// Writes the word across from (x, y) with no check of the edge, so it must fit in the row: "CAT"
// at 6 takes columns 6 to 8.
void PutWord(TGrid& g, int x, int y, const QString& word)
{
    for (int k = 0; k < word.size(); ++k)
        g.PutChar(QString(word[k]), g.GetSq(x + k, y));
}

} // namespace

TEST(PatternGenerator, AmericanFifteenByFifteenKeepsItsRules)
{
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        // The seed is set before each run, so a failing seed printed by the checks can be run
        // again on its own.
        GlobalRandom().SetSeed(seed * 7919u);
        TGrid g(15, 15);
        TPatternGenerator gen;
        gen.Symmetry = TSymmetry::NormSym;
        PatHost host;
        // RunHere does the work on this thread and has reported by the time it returns, so the
        // checks need no waiting.
        gen.RunHere(g, &host);
        ASSERT_EQ(host.reports, 1) << seed;
        ASSERT_TRUE(host.success) << seed << " " << host.message.toStdString();
        EXPECT_TRUE(gen.HasGenerated());
        EXPECT_FALSE(gen.Filling());
        EXPECT_TRUE(PatHalfTurnSymmetric(g)) << seed;
        const int blocks = PatBlocks(g);
        // The block limits are left at their defaults; 22 and 45 are about 10 and 20 percent of
        // the 225 squares.
        EXPECT_GE(blocks, 22) << seed;
        EXPECT_LE(blocks, 45) << seed;
        // Counted for the share check below. With 75 words and a MinLenPercent of 30, 2250 + 50 =
        // 2300, so 23 three-letter words pass and 24 do not.
        int words = 0, three = 0;
        for (int run : PatRuns(g)) {
            EXPECT_GE(run, 3) << seed;
            EXPECT_LE(run, gen.MaxLength) << seed;
            words += run >= 3 ? 1 : 0;
            three += run == 3 ? 1 : 0;
        }
        // The share of minimum-length words, rounded as accepted.
        EXPECT_GE(words * gen.MinLenPercent + 50, three * 100) << seed;
        // The length bars count the same words.
        EXPECT_EQ(gen.Lens()[3], three) << seed;
        EXPECT_TRUE(g.HasChanged());
    }
}

TEST(PatternGenerator, CornerZonesStayOpen)
{
    struct Case {
        bool cryptic;
        int zone; // side of the corner zone kept free of search blocks
    };
    for (const Case c : {Case{false, 3}, Case{true, 1}}) {
        for (uint32_t seed = 1; seed <= 6; ++seed) {
            GlobalRandom().SetSeed(seed);
            TGrid g(15, 15);
            TPatternGenerator gen;
            gen.AllowCorners = false;
            gen.CrypticQuick = c.cryptic;
            // The rule cannot hold on the cryptic base pattern: with a block wherever x and y are
            // both even, every 2 x 2 square contains one of them.
            gen.Min2x2Square = !c.cryptic;
            gen.MaxBlocks = c.cryptic ? 34 : 20;
            PatHost host;
            gen.RunHere(g, &host);
            ASSERT_TRUE(host.success) << seed;
            for (int y = 1; y <= 15; ++y) {
                for (int x = 1; x <= 15; ++x) {
                    // A zone of 3 covers columns and rows 1 to 3 and 13 to 15, so four 3 x 3
                    // corners; a zone of 1 is just the four corner squares.
                    const bool inZone = (x <= c.zone || x > 15 - c.zone) && (y <= c.zone || y > 15 - c.zone);
                    // Squares with both numbers even belong to the base pattern and not to the
                    // search, so they are left out for the cryptic style.
                    if (inZone && !(c.cryptic && x % 2 == 0 && y % 2 == 0)) {
                        EXPECT_FALSE(g.GetSq(x, y)->IsBlock()) << c.cryptic << " " << x << "," << y;
                    }
                }
            }
        }
    }
}

TEST(PatternGenerator, CrypticBasePatternsPutBlocksOnTheirSquares)
{
    struct Case {
        int index;
        int x0, y0;
    };
    // Each index goes with the first square of its base pattern, which then repeats every second
    // row and column.
    for (const Case c : {Case{3, 2, 2}, Case{0, 1, 1}, Case{1, 1, 2}, Case{2, 2, 1}}) {
        GlobalRandom().SetSeed(uint32_t(100 + c.index));
        TGrid g(13, 13);
        TPatternGenerator gen;
        gen.CrypticQuick = true;
        gen.Min2x2Square = false;
        gen.FillBlockIndex = c.index;
        // The limit is a percentage of the squares. On 13 x 13 the base from (1, 1) has 7 x 7 = 49
        // blocks, 29 percent of 169, and the one from (2, 2) has 36, or 21 percent.
        gen.MaxBlocks = c.index == 0 ? 50 : 40;
        gen.MinBlocks = 5;
        // The base pattern from (1, 1) itself puts blocks on the corners, so they must be allowed
        // for index 0.
        gen.AllowCorners = c.index == 0;
        gen.MaxEdgeConsecutive = 10;
        PatHost host;
        gen.RunHere(g, &host);
        // Checked before the success test, because a run that finds nothing must report once as
        // well.
        ASSERT_EQ(host.reports, 1) << c.index;
        if (!host.success)
            continue; // some base patterns leave no room under the limits
        for (int y = c.y0; y <= 13; y += 2)
            for (int x = c.x0; x <= 13; x += 2)
                EXPECT_TRUE(g.GetSq(x, y)->IsBlock()) << c.index << " " << x << "," << y;
    }
    // "Rellenar desde 2,2" always finds one on 15 × 15.
    for (uint32_t seed = 1; seed <= 5; ++seed) {
        GlobalRandom().SetSeed(seed);
        TGrid g(15, 15);
        TPatternGenerator gen;
        gen.CrypticQuick = true;
        gen.Min2x2Square = false;
        // The base pattern alone has 7 x 7 = 49 blocks here; 34 percent of 225 squares is about
        // 76, so it fits with room to spare.
        gen.MaxBlocks = 34;
        PatHost host;
        gen.RunHere(g, &host);
        ASSERT_TRUE(host.success) << seed;
        for (int y = 2; y <= 15; y += 2)
            for (int x = 2; x <= 15; x += 2)
                EXPECT_TRUE(g.GetSq(x, y)->IsBlock()) << x << "," << y;
        EXPECT_TRUE(PatHalfTurnSymmetric(g));
    }
}

TEST(PatternGenerator, LettersGetBlocksAtTheirEndsAndStay)
{
    for (uint32_t seed = 1; seed <= 5; ++seed) {
        GlobalRandom().SetSeed(seed);
        TGrid g(15, 15);
        PutWord(g, 6, 5, QStringLiteral("CAT"));
        TPatternGenerator gen;
        PatHost host;
        gen.RunHere(g, &host);
        ASSERT_TRUE(host.success) << seed;
        const auto rows = PatRows(g);
        EXPECT_EQ(rows[4].substr(5, 3), "CAT");
        // rows[4][4] and rows[4][8] are the squares (5, 5) and (9, 5) on either side of the word;
        // without blocks there the letters would be part of a longer word.
        EXPECT_EQ(rows[4][4], '#');
        EXPECT_EQ(rows[4][8], '#');
    }
}

TEST(PatternGenerator, LettersAgainstTheSymmetryLeaveTheGridAlone)
{
    // In a half turn column 4 goes with 15 - 4 + 1 = 12 and row 1 with row 15, which is why the
    // second word starts at (12, 15).
    TGrid g(15, 15);
    PutWord(g, 1, 1, QStringLiteral("CAT"));
    // (4, 1) must become a block; its half-turn partner holds a letter.
    PutWord(g, 12, 15, QStringLiteral("X"));
    // A block already on the grid shows that a refused run does not clear the old pattern either.
    g.PutChar(QStringLiteral(" "), g.GetSq(8, 8));
    const auto before = PatRows(g);
    TPatternGenerator gen;
    PatHost host;
    gen.RunHere(g, &host);
    EXPECT_EQ(host.reports, 1);
    EXPECT_FALSE(host.success);
    // The starting letters themselves are at fault, so this text differs from the one for a search
    // that finds nothing.
    EXPECT_EQ(host.message, PatternSetupErrorText());
    EXPECT_FALSE(gen.Filling());
    EXPECT_FALSE(gen.HasGenerated());
    EXPECT_EQ(PatRows(g), before);
}

TEST(PatternGenerator, NoPatternUnderImpossibleLimitsLeavesTheGridAlone)
{
    TGrid g(9, 9);
    g.PutChar(QStringLiteral(" "), g.GetSq(5, 5));
    const auto before = PatRows(g);
    TPatternGenerator gen;
    // The limit is a percentage: 40 percent of 81 squares is 32.4.
    gen.MinBlocks = 40; // at least 32 blocks, and never a word of 1 or 2
    gen.MaxBlocks = 45;
    // With these lengths a line of 9 cannot stay open and holds at most one word, since two would
    // need 5 + 1 + 5 = 11 squares.
    gen.MinLen = 5;
    gen.MaxLength = 6;
    PatHost host;
    gen.RunHere(g, &host);
    EXPECT_EQ(host.reports, 1);
    EXPECT_FALSE(host.success);
    EXPECT_EQ(host.message, PatternNotFoundText());
    EXPECT_EQ(PatRows(g), before);
    // The search gave up by itself, so no stop request may be left set.
    EXPECT_EQ(gen.WantQuit(), TPatternGenerator::RunOn);
}

TEST(PatternGenerator, StopAppliesAndReportsNothing)
{
    // The smaller board may be finished by the time Stop is called, while the larger one gives the
    // worker more to do; both must end the same way.
    for (int size : {15, 41}) {
        TGrid g(size, size);
        const auto before = PatRows(g);
        TPatternGenerator gen;
        gen.MaxBlocks = 25;
        PatHost host;
        gen.Start(g, &host);
        // This has to hold even if the worker is already done, since this thread has not yet
        // waited for it or taken its result.
        EXPECT_TRUE(gen.Filling());
        gen.Stop();
        EXPECT_FALSE(gen.Filling());
        // A result that was ready before the stop must be dropped, not delivered late.
        EXPECT_EQ(host.reports, 0) << size;
        EXPECT_FALSE(gen.HasGenerated()) << size;
        EXPECT_EQ(PatRows(g), before) << size;
    }
}

TEST(PatternGenerator, ThreadedRunAppliesThroughTheMainThread)
{
    GlobalRandom().SetSeed(5);
    TGrid g(15, 15);
    TPatternGenerator gen;
    PatHost host;
    gen.Start(g, &host);
    // Start returns while the worker runs, so nothing can be checked before Wait; by its return
    // the pattern is on the grid and the report has been made.
    gen.Wait();
    EXPECT_EQ(host.reports, 1);
    EXPECT_TRUE(host.success);
    EXPECT_TRUE(gen.HasGenerated());
    EXPECT_GT(PatBlocks(g), 0);
}

TEST(PatternGenerator, RequiredFullLengthWordsArePresent)
{
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        GlobalRandom().SetSeed(seed * 31u);
        TGrid g(15, 15);
        TPatternGenerator gen;
        // The list is indexed by word length, so it needs 16 entries for index 15 to exist.
        gen.MinLenCounts.assign(16, 0);
        gen.MinLenCounts[15] = 2;
        gen.MinLenCounts[2] = 5; // below the minimum length: no effect
        PatHost host;
        gen.RunHere(g, &host);
        ASSERT_TRUE(host.success) << seed;
        int fifteens = 0;
        // Runs across and down are counted together, so the two full-length words may lie in
        // either direction.
        for (int run : PatRuns(g)) {
            fifteens += run == 15 ? 1 : 0;
            EXPECT_GE(run, 3);
        }
        EXPECT_GE(fifteens, 2) << seed;
        EXPECT_TRUE(PatHalfTurnSymmetric(g));
    }
}

TEST(PatternGenerator, SmallBoardsKeepEachRule)
{
    struct Case {
        const char* rule;
        int size;
        TSymmetry sym;
        int maxEdge, largestBlock;
        bool min2x2;
    };
    // Each row is named after the rule it is meant to press, and the checks below pick their tests
    // from the limits, not from the name.
    const Case cases[] = {
        {"edge", 11, TSymmetry::NormSym, 1, 2, true},
        {"cluster1", 9, TSymmetry::DualMirrorSym, 3, 1, false},
        {"cluster2", 11, TSymmetry::NoSym, 3, 2, false},
        {"2x2", 9, TSymmetry::MaxSym, 3, 2, true},
    };
    for (const Case& c : cases) {
        for (uint32_t seed = 1; seed <= 6; ++seed) {
            GlobalRandom().SetSeed(seed * 101u);
            TGrid g(c.size, c.size);
            TPatternGenerator gen;
            gen.Symmetry = c.sym;
            gen.MaxEdgeConsecutive = c.maxEdge;
            gen.LargestBlockSquare = c.largestBlock;
            gen.Min2x2Square = c.min2x2;
            PatHost host;
            gen.RunHere(g, &host);
            ASSERT_EQ(host.reports, 1);
            // Some of these tight limits may leave a small board without a pattern. That is no
            // failure here: the rules are checked on the patterns that do come out.
            if (!host.success)
                continue;
            const int n = c.size;
            // block and open are both false outside the grid, so neither is simply the opposite of
            // the other. This lets the checks below look at x + 1 or y - 1 without testing the
            // edges themselves.
            const auto block = [&](int x, int y) {
                return x >= 1 && y >= 1 && x <= n && y <= n && g.GetSq(x, y)->IsBlock();
            };
            const auto open = [&](int x, int y) {
                return x >= 1 && y >= 1 && x <= n && y <= n && !g.GetSq(x, y)->IsBlock();
            };
            const std::string where = std::string(c.rule) + " seed " + std::to_string(seed);
            for (int y = 1; y <= n; ++y) {
                for (int x = 1; x <= n; ++x) {
                    // On the left and right edges a block may not have another directly below it;
                    // the next check does the same along the top and bottom.
                    if (c.maxEdge == 1 && (x == 1 || x == n) && block(x, y)) {
                        EXPECT_FALSE(block(x, y + 1)) << where;
                    }
                    if (c.maxEdge == 1 && (y == 1 || y == n) && block(x, y)) {
                        EXPECT_FALSE(block(x + 1, y)) << where;
                    }
                    // With a largest cluster of 1, blocks may touch in a line but may not fill a 2
                    // x 2 square.
                    if (c.largestBlock == 1) {
                        EXPECT_FALSE(block(x, y) && block(x + 1, y) && block(x, y + 1) && block(x + 1, y + 1)) << where;
                    }
                    // A 2 x 2 cluster is allowed here, but one that is 3 wide and 2 high is not.
                    if (c.largestBlock == 2) {
                        EXPECT_FALSE(block(x, y) && block(x + 1, y) && block(x + 2, y) && block(x, y + 1)
                                     && block(x + 1, y + 1) && block(x + 2, y + 1))
                            << where;
                    }
                    if (c.min2x2 && open(x, y)) {
                        // An open square can be any corner of a 2 x 2 square, so there are four to
                        // try and one is enough. For (1, 1) only the last can hold, as the others
                        // reach outside the grid.
                        const bool inSquare = (open(x - 1, y) && open(x, y - 1) && open(x - 1, y - 1))
                            || (open(x + 1, y) && open(x, y - 1) && open(x + 1, y - 1))
                            || (open(x - 1, y) && open(x, y + 1) && open(x - 1, y + 1))
                            || (open(x + 1, y) && open(x, y + 1) && open(x + 1, y + 1));
                        EXPECT_TRUE(inSquare) << where << " " << x << "," << y;
                    }
                }
            }
            for (int run : PatRuns(g))
                EXPECT_GE(run, 3) << where;
        }
    }
}

TEST(PatternGenerator, ApplyIsOneUndoStep)
{
    GlobalRandom().SetSeed(77);
    TGrid g(15, 15);
    // The two blocks are half-turn partners, so they fit the symmetry and give the undo something
    // to bring back.
    g.PutChar(QStringLiteral(" "), g.GetSq(1, 1));
    g.PutChar(QStringLiteral(" "), g.GetSq(15, 15));
    // Closes the setup as a step of its own, so that undoing the generated pattern stops at these
    // two blocks.
    g.HistList()->SetEndOp(true);
    const auto before = PatRows(g);
    TPatternGenerator gen;
    PatHost host;
    gen.RunHere(g, &host);
    ASSERT_TRUE(host.success);
    const auto generated = PatRows(g);
    // If the run had changed nothing, the comparison after the undo would prove nothing.
    ASSERT_NE(generated, before);
    // The first undo may only show where the last change was.
    g.Undo();
    if (PatRows(g) == generated)
        g.Undo();
    EXPECT_EQ(PatRows(g), before);
}

TEST(GridSymmetry, PartnersUnderAChosenSymmetry)
{
    TGrid g(5, 5);
    // The grid's own symmetry is none, so the partners found below come from the argument alone.
    g.SetSymmetry(TSymmetry::NoSym);
    // Half turn: 5 - 1 + 1 = 5 and 5 - 2 + 1 = 4. The left-right mirror in the next check changes
    // only x.
    EXPECT_EQ(g.SymmetryPartners(QPoint(1, 2), TSymmetry::NormSym), std::vector<QPoint>{QPoint(5, 4)});
    EXPECT_EQ(g.SymmetryPartners(QPoint(1, 2), TSymmetry::LeftRSym), std::vector<QPoint>{QPoint(5, 2)});
    // Turns and mirrors take (1, 2) to eight squares in all, and the square itself is not counted.
    EXPECT_EQ(g.SymmetryPartners(QPoint(1, 2), TSymmetry::MaxSym).size(), 7u);
    // The centre maps onto itself under each turn and mirror, so it has no partner.
    EXPECT_TRUE(g.SymmetryPartners(QPoint(3, 3), TSymmetry::MaxSym).empty());
    EXPECT_TRUE(g.SymmetryPartners(QPoint(1, 2)).empty()); // the grid's own stays NoSym
    TGrid r(3, 5); // 5 wide, 3 high: quarter turns act as a half turn
    // The half turn gives 5 - 1 + 1 = 5 and 3 - 1 + 1 = 3, and the partner is listed once.
    EXPECT_EQ(r.SymmetryPartners(QPoint(1, 1), TSymmetry::DualSym), std::vector<QPoint>{QPoint(5, 3)});
}
