// Word-boundary marks inside multi-word answers of a grid without bars.

#include "GridFakes.h"

#include "grid/Grid.h"

#include <gtest/gtest.h>

using namespace qlx;
using qlx::test::Paint;

namespace {

// The marks row by row: 'L' a mark on the left edge, 'T' on the top edge,
// 'B' both, '-' none.
std::vector<QString> SepMarks(const TGrid& g)
{
    std::vector<QString> rows;
    for (int y = 1; y <= g.ymax(); ++y) {
        QString row;
        for (int x = 1; x <= g.xmax(); ++x) {
            const TSquare* sq = g.GetSq(x, y);
            const bool l = sq->LeftBarSep(), t = sq->TopBarSep();
            row += l && t ? QLatin1Char('B') : l ? QLatin1Char('L') : t ? QLatin1Char('T') : QLatin1Char('-');
        }
        rows.push_back(row);
    }
    return rows;
}

TClue* ClueAt(TGrid& g, QPoint p, bool across, const char* format, const char* solution = "")
{
    TClue* c = g.SqAt(p)->GetMakeClue(across);
    c->Format = QString::fromUtf8(format);
    c->Solution = QString::fromUtf8(solution);
    return c;
}

struct StraightCase {
    const char* name;
    std::vector<QString> rows;
    bool across;
    const char* format;
    const char* solution;
    std::vector<QString> expected;
};

} // namespace

TEST(BarSeparators, StraightAnswers)
{
    const std::vector<StraightCase> cases = {
        // The hyphen of the format marks nothing; the word break does.
        {"format with hyphen", {"ICECREAMCONE"}, true, "3-5,4", "", {"--------L---"}},
        {"stored solution", {"ICECREAMCONE"}, true, "3,5,4", "ice cream cone", {"---L----L---"}},
        {"down answer", {"C", "A", "T", "D", "O", "G"}, false, "3,3", "", {"-", "-", "-", "T", "-", "-"}},
        {"no word break in the format", {"CATDOG"}, true, "3-3", "", {"------"}},
        {"solution of another length", {"CATDOG"}, true, "3,4", "cat dogs", {"------"}},
        {"solution equal to the word", {"CATDOG"}, true, "3,3", "CATDOG", {"------"}},
    };
    for (const StraightCase& c : cases) {
        SCOPED_TRACE(c.name);
        TGrid g(int(c.rows.size()), int(c.rows[0].size()));
        Paint(g, c.rows);
        ClueAt(g, {1, 1}, c.across, c.format, c.solution);
        g.SetBarSeparators();
        EXPECT_EQ(SepMarks(g), c.expected);
    }
}

TEST(BarSeparators, MultiLetterSquaresCountTheirLetters)
{
    TGrid g(1, 5);
    Paint(g, {".ECAT"});
    g.PutChar(QStringLiteral("TH"), g.GetSq(1, 1));
    ClueAt(g, {1, 1}, true, "3,3");
    g.SetBarSeparators();
    // THE CAT: the break after three letters falls before the third square.
    EXPECT_EQ(SepMarks(g), std::vector<QString>{"--L--"});
}

TEST(BarSeparators, BendMarksOnlyWhereSquaresTouch)
{
    // AB across, turning down at B into C and D.
    TGrid g(3, 2);
    Paint(g, {"AB", "#C", "#D"});
    g.GetSq(2, 1)->SetLinkedDirec(false, true);
    TClue* clue = ClueAt(g, {1, 1}, true, "2,2");
    g.SetBarSeparators();
    EXPECT_EQ(SepMarks(g), (std::vector<QString>{"--", "-T", "--"}));

    clue->Format = QStringLiteral("1,3");
    g.SetBarSeparators();
    EXPECT_EQ(SepMarks(g), (std::vector<QString>{"-L", "--", "--"}));
}

TEST(BarSeparators, LinkedAnswersMarkNothingAcrossTheLink)
{
    TGrid g(3, 2);
    Paint(g, {"AB", "##", "CD"});
    TClue* head = ClueAt(g, {1, 1}, true, "2,2");
    head->Links = std::make_unique<TLink>();
    head->Links->NextPos = {1, 3};
    head->Links->NextDirec = true;
    TClue* tail = ClueAt(g, {1, 3}, true, "1,1");
    tail->Links = std::make_unique<TLink>();
    tail->Links->PreviousPos = {1, 1};
    tail->Links->PreviousDirec = true;
    g.SetBarSeparators();
    // The break between AB and CD lies across the link; the continuation's
    // own format is not used.
    EXPECT_EQ(SepMarks(g), (std::vector<QString>{"--", "--", "--"}));

    head->Format = QStringLiteral("1,3");
    g.SetBarSeparators();
    EXPECT_EQ(SepMarks(g), (std::vector<QString>{"-L", "--", "--"}));
}

TEST(BarSeparators, BarsClearEveryMark)
{
    TGrid g(1, 6);
    Paint(g, {"CATDOG"});
    ClueAt(g, {1, 1}, true, "3,3");
    g.SetBarSeparators();
    ASSERT_TRUE(g.GetSq(4, 1)->LeftBarSep());

    g.GetSq(6, 1)->SetTopBar(true);
    g.SetBarSeparators();
    EXPECT_EQ(SepMarks(g), std::vector<QString>{"------"});
}

TEST(BarSeparators, CorruptChainKeepsTheMarksSetSoFar)
{
    // The down answer is marked first; the across chain then loops on
    // itself, which ends the marking without an error.
    TGrid g(3, 3);
    Paint(g, {"ABC", "D#E", "F#G"});
    ClueAt(g, {1, 1}, false, "1,2");
    TClue* loop = ClueAt(g, {1, 1}, true, "1,2");
    loop->Links = std::make_unique<TLink>();
    loop->Links->NextPos = {1, 1};
    loop->Links->NextDirec = true;
    ClueAt(g, {3, 1}, false, "2,1");
    EXPECT_NO_THROW(g.SetBarSeparators());
    EXPECT_EQ(SepMarks(g), (std::vector<QString>{"---", "T--", "--T"}));
}
