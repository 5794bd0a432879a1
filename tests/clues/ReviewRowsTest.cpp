// The review window's rows as data: order and numbers per numbering method,
// the number column's sample text, answers shown as differing, and the
// column geometry.

#include "tests/grid/GridFakes.h"

#include "clues/ReviewRows.h"
#include "grid/Grid.h"
#include "grid/Squares.h"

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// Makes a numbered grid from strings, one string per grid row. The first string sets the width, so
// the list must not be empty and the strings should be equally long. The numbering method is set
// before UpdateNumbers, so the numbers are worked out with it already in place.
std::unique_ptr<TGrid> ReviewGrid(const std::vector<QString>& rows, TClueNumbering numbering)
{
    // Rows come first and columns second, the reverse of the x,y order used for squares.
    auto g = std::make_unique<TGrid>(int(rows.size()), int(rows[0].size()));
    Paint(*g, rows);
    g->ClueSettings().ClueProps.ClueNumbering = numbering;
    g->UpdateNumbers();
    return g;
}

// "square x,y direction number" per row, passes separated by "|".
QString RowsText(TGrid& g)
{
    // A row without a number ends at its direction letter. "1,2A 5" is the across clue at column
    // 1, row 2 with number 5; an unlabelled one reads "4,1A".
    QStringList passes;
    for (const TReviewPass& pass : ReviewPasses(g)) {
        QStringList rows;
        for (const TReviewRow& r : pass.Rows)
            rows << QStringLiteral("%1,%2%3%4")
                        .arg(r.SqPos.x())
                        .arg(r.SqPos.y())
                        .arg(r.Across ? QStringLiteral("A") : QStringLiteral("D"))
                        .arg(r.Number.isEmpty() ? QString() : QStringLiteral(" ") + r.Number);
        passes << rows.join(QStringLiteral("; "));
    }
    return passes.join(QStringLiteral(" | "));
}

// A 21 x 21 grid of letters with blocks on a regular pattern: over 99
// numbered squares.
std::unique_ptr<TGrid> LargeReviewGrid(TClueNumbering numbering)
{
    std::vector<QString> rows;
    for (int y = 1; y <= 21; ++y) {
        QString row;
        // The remainder puts a block in every fifth square and moves the pattern two columns left
        // on each row: columns 3, 8, 13 and 18 in row 1, then 1, 6, 11, 16 and 21 in row 2. Runs
        // in both directions are therefore at most four letters long, which gives many short
        // answers.
        for (int x = 1; x <= 21; ++x)
            row += (x + 2 * y) % 5 == 0 ? QChar(u'#') : QChar(u'A' + (x * 5 + y * 3) % 26);
        rows.push_back(row);
    }
    return ReviewGrid(rows, numbering);
}

} // namespace

// Square 1,1 starts an across and a down answer and both share number 1. The rest of the top row
// starts only down answers, 2 to 4, and the rest of the first column only across answers, 5 to 7.
TEST(ReviewRows, NormalNumberingListsAcrossThenDownInGridOrder)
{
    auto g = ReviewGrid({"ABCD", "EFGH", "IJKL", "MNOP"}, TClueNumbering::ClNormal);
    EXPECT_EQ(RowsText(*g), QStringLiteral("1,1A 1; 1,2A 5; 1,3A 6; 1,4A 7 | 1,1D 1; 2,1D 2; 3,1D 3; 4,1D 4"));
    const auto passes = ReviewPasses(*g);
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_TRUE(passes[0].Headed);
    EXPECT_TRUE(passes[1].Headed);
}

TEST(ReviewRows, ByPositionShowsTheRowLabelOnce)
{
    // The blocks in columns 3 and 6 cut each row into three two-letter answers, six across in all.
    // The six open columns give one down answer each.
    auto g = ReviewGrid({"AB#CD#EF", "GH#IJ#KL"}, TClueNumbering::ClByPosition);
    const auto passes = ReviewPasses(*g);
    ASSERT_EQ(passes.size(), 2u);
    ASSERT_EQ(passes[0].Rows.size(), 6u);
    // Three across clues in grid row 1: the label on the first only.
    EXPECT_EQ(passes[0].Rows[0].Number, g->SideNumber(false, 1));
    // Without this check the comparison above would also hold if both labels were empty.
    EXPECT_FALSE(passes[0].Rows[0].Number.isEmpty());
    EXPECT_TRUE(passes[0].Rows[1].Number.isEmpty());
    EXPECT_TRUE(passes[0].Rows[2].Number.isEmpty());
    EXPECT_EQ(passes[0].Rows[3].Number, g->SideNumber(false, 2));
    EXPECT_EQ(passes[0].Rows[3].SqPos, QPoint(1, 2));
    // Down by column: one clue per column, each labelled.
    ASSERT_EQ(passes[1].Rows.size(), 6u);
    for (const TReviewRow& r : passes[1].Rows)
        EXPECT_EQ(r.Number, g->SideNumber(true, r.SqPos.x()));
}

TEST(ReviewRows, LetterAndNumberlessNumberingGiveOneUnheadedPass)
{
    // Both directions share the single pass, so its eight rows are the four across and the four
    // down answers.
    for (TClueNumbering n : {TClueNumbering::ClByLetter, TClueNumbering::ClNumberless}) {
        auto g = ReviewGrid({"ABCD", "EFGH", "IJKL", "MNOP"}, n);
        const auto passes = ReviewPasses(*g);
        ASSERT_EQ(passes.size(), 1u) << int(n);
        EXPECT_FALSE(passes[0].Headed);
        EXPECT_EQ(passes[0].Rows.size(), 8u);
        for (const TReviewRow& r : passes[0].Rows)
            EXPECT_FALSE(r.Number.isEmpty());
    }
    // By letter: the answer's first letter, sorted by answer.
    auto g = ReviewGrid({"ABCD", "EFGH", "IJKL", "MNOP"}, TClueNumbering::ClByLetter);
    // The rows are copied out, so they do not depend on the vector the call returned. Sorted, the
    // answers run from ABCD and AEIM to MNOP, hence A first and M last.
    const auto rows = ReviewPasses(*g)[0].Rows;
    EXPECT_EQ(rows.front().Number, QStringLiteral("A"));
    EXPECT_EQ(rows.back().Number, QStringLiteral("M"));
}

// The numbers are random here, so only the split is checked: four answers in each pass, none in
// the pass of the other direction.
TEST(ReviewRows, RandomByDirectionKeepsTheDirections)
{
    auto g = ReviewGrid({"ABCD", "EFGH", "IJKL", "MNOP"}, TClueNumbering::ClRandomByDirec);
    const auto passes = ReviewPasses(*g);
    ASSERT_EQ(passes.size(), 2u);
    for (const TReviewPass& p : passes) {
        EXPECT_EQ(p.Rows.size(), 4u);
        for (const TReviewRow& r : p.Rows)
            EXPECT_EQ(r.Across, p.Across);
    }
}

TEST(ReviewRows, DirectionWithoutCluesHasNoHeading)
{
    // One across word, no down slot of two letters.
    auto g = ReviewGrid({"ABCD", "####"}, TClueNumbering::ClNormal);
    const auto passes = ReviewPasses(*g);
    // The down pass stays in the result though it is empty; Headed is what tells the window to
    // leave its heading out.
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_TRUE(passes[0].Headed);
    EXPECT_FALSE(passes[1].Headed);
    EXPECT_TRUE(passes[1].Rows.empty());
}

TEST(ReviewRows, NumberSamples)
{
    struct Case {
        TClueNumbering numbering;
        bool large;
        bool roman;
        QString alphabet;
        const char* sample;
    };
    // The sample is a text to measure, not a number in use: the small grid's highest normal number
    // is 7, yet "10." is expected. With an alphabet, eight clues fit in 26 letters and give "Z.",
    // but not in three letters, so two are needed; the large grid outgrows 26 letters as well.
    const Case cases[] = {
        {TClueNumbering::ClNormal, false, false, {}, "10."},
        {TClueNumbering::ClNormal, true, false, {}, "100."},
        {TClueNumbering::ClByLetter, true, false, {}, "100."},
        {TClueNumbering::ClByPosition, false, true, {}, "XVII."},
        {TClueNumbering::ClByPosition, false, false, {}, "10."},
        {TClueNumbering::ClNumberless, false, false, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), "Z."},
        {TClueNumbering::ClRandomByDirec, false, false, QStringLiteral("ABC"), "AA."},
        {TClueNumbering::ClNumberless, true, false, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), "AA."},
    };
    for (const Case& c : cases) {
        auto g = c.large ? LargeReviewGrid(c.numbering) : ReviewGrid({"ABCD", "EFGH", "IJKL", "MNOP"}, c.numbering);
        // Both settings change after the grid was numbered and no renumbering follows, so the
        // sample has to come from the settings as they stand at the call.
        if (c.roman)
            g->Look().RowNumbering = TSideNumbering::SnRoman;
        if (!c.alphabet.isEmpty())
            g->Kind().AlphabetW = c.alphabet;
        EXPECT_EQ(ReviewNumberSample(*g), QLatin1String(c.sample)) << int(c.numbering) << " " << c.large;
    }
}

TEST(ReviewRows, AnswersShownAsDiffering)
{
    struct Case {
        const char* answer;
        const char* grid;
        bool differs;
    };
    // Letter case, spaces and hyphens make no difference, and a question mark in the answer
    // accepts the grid's letter, here X. A different letter or a missing one does differ.
    const Case cases[] = {
        {"MUD BATH", "MUDBATH", false}, {"mud-bath", "MUDBATH", false}, {"MUDBATH", "MUDBATH", false},
        {"MUDPATH", "MUDBATH", true},   {"MUD BAT?", "MUDBATX", false}, {"MUDBAT", "MUDBATH", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReviewAnswerDiffers(QString::fromUtf8(c.answer), QString::fromUtf8(c.grid)), c.differs) << c.answer;
}

TEST(ReviewRows, CompleteWordsHaveNoUnknownLetter)
{
    // The dot leaves square 3,1 empty. That spoils the first across answer and the down answer
    // starting there, while EFGH and the down answer AE are complete.
    auto g = ReviewGrid({"AB.D", "EFGH"}, TClueNumbering::ClNormal);
    EXPECT_FALSE(ReviewWordComplete(*g, {1, 1}, true));
    EXPECT_TRUE(ReviewWordComplete(*g, {1, 2}, true));
    EXPECT_FALSE(ReviewWordComplete(*g, {3, 1}, false));
    EXPECT_TRUE(ReviewWordComplete(*g, {1, 1}, false));
}

TEST(ReviewRows, ColumnGeometryAt40And80Percent)
{
    struct Case {
        int percent;
        int right, answerLeft, answerWidth;
    };
    // Width 561 with a 20 px scroll bar: the scroll-bar bound decides.
    const Case cases[] = {{40, 224, 244, 293}, {80, 449, 469, 68}, {55, 309, 329, 208}};
    for (const Case& c : cases) {
        const TReviewColumns col = ReviewColumnGeometry(561, c.percent, 20);
        EXPECT_EQ(col.Right, c.right) << c.percent;
        EXPECT_EQ(col.AnswerLeft, c.answerLeft) << c.percent;
        EXPECT_EQ(col.AnswerWidth, c.answerWidth) << c.percent;
    }
    // Without a scroll bar the proportion decides: 1000 - 400 - 73.
    EXPECT_EQ(ReviewColumnGeometry(1000, 40, 0).AnswerWidth, 527);
    // A narrow window leaves the answer no width.
    EXPECT_LE(ReviewColumnGeometry(30, 80, 17).AnswerWidth, 0);
}

// The line count is text width over column width, rounded up: 101 in 100 takes two lines. It is
// never below one here, neither for an empty text nor for a width of zero or less, which a narrow
// window can produce.
TEST(ReviewRows, AnswerLines)
{
    struct Case {
        int text, width, lines;
    };
    const Case cases[] = {{100, 100, 1}, {101, 100, 2}, {250, 100, 3}, {100, 0, 1}, {100, -40, 1}, {0, 50, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(ReviewAnswerLines(c.text, c.width), c.lines) << c.text << "/" << c.width;
}
