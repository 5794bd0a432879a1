// Arrows of clue squares: which arrows still lead to a fitting word, at
// every edge and with one- and two-letter minimum words; the diagonal
// candidates; and that drawing never prunes what the file keeps.

#include "grid/Grid.h"
#include "platform/RecordingCanvas.h"
#include "tests/grid/GridFakes.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace qlx {
namespace {

using D = TDirecClue;
using G = TDiagClue;

struct ArrowCase {
    const char* name;
    std::vector<QString> rows;
    int minLen;
    QPoint clue;
    D arrow;
    bool valid;
};

class ArrowValidity : public ::testing::TestWithParam<ArrowCase> { };

TEST_P(ArrowValidity, FollowsTheWordRules)
{
    const ArrowCase& c = GetParam();
    TGrid g(int(c.rows.size()), int(c.rows[0].size()));
    g.SetOneLetterWords(c.minLen == 1);
    ASSERT_EQ(g.Fill().MinWdLen, c.minLen);
    test::Paint(g, c.rows);
    ASSERT_TRUE(g.GetSq(c.clue.x(), c.clue.y())->IsClueSquare());
    EXPECT_EQ(g.ArrowValid(c.clue, c.arrow), c.valid) << c.name;
}

// Columns and rows are 1-based; '*' is the clue square under test.
INSTANTIATE_TEST_SUITE_P(
    Edges, ArrowValidity,
    ::testing::Values(
        // A clue square in the top-left corner of letters.
        ArrowCase{"row 1 has no up arrows", {"*...", "....", "...."}, 2, {1, 1}, D::URight, false},
        ArrowCase{"row 1 ULeft", {"*...", "....", "...."}, 2, {1, 1}, D::ULeft, false},
        ArrowCase{"row 1 UClue", {"*...", "....", "...."}, 2, {1, 1}, D::UClue, false},
        ArrowCase{"RClue to an across start", {"*...", "....", "...."}, 2, {1, 1}, D::RClue, true},
        ArrowCase{"RDown to a down start", {"*...", "....", "...."}, 2, {1, 1}, D::RDown, true},
        ArrowCase{"RUp needs a word ending beside", {"*...", "....", "...."}, 2, {1, 1}, D::RUp, false},
        ArrowCase{"DClue to a down start", {"*...", "....", "...."}, 2, {1, 1}, D::DClue, true},
        ArrowCase{"DRight to an across start", {"*...", "....", "...."}, 2, {1, 1}, D::DRight, true},
        ArrowCase{"DLeft needs a word ending", {"*...", "....", "...."}, 2, {1, 1}, D::DLeft, false},
        ArrowCase{"column 1 LClue", {"*...", "....", "...."}, 2, {1, 1}, D::LClue, false},
        ArrowCase{"column 1 LUp", {"*...", "....", "...."}, 2, {1, 1}, D::LUp, false},
        ArrowCase{"column 1 LDown", {"*...", "....", "...."}, 2, {1, 1}, D::LDown, false},
        // The last column: no right arrows; ULeft from row 2 on without a
        // word test, DLeft still needs the word below to start further left.
        ArrowCase{"last column RClue", {"....", "...*", "...."}, 2, {4, 2}, D::RClue, false},
        ArrowCase{"last column RUp", {"....", "...*", "...."}, 2, {4, 2}, D::RUp, false},
        ArrowCase{"last column RDown", {"....", "...*", "...."}, 2, {4, 2}, D::RDown, false},
        ArrowCase{"last column ULeft over a block", {"...#", "...*", "...."}, 2, {4, 2}, D::ULeft, true},
        ArrowCase{"last column DLeft", {"....", "...*", "...."}, 2, {4, 2}, D::DLeft, true},
        ArrowCase{"last column DLeft without a word", {"....", "...*", "..#."}, 2, {4, 2}, D::DLeft, false},
        // The last row: LUp from column 2 on without a word test, RUp still
        // needs its down word.
        ArrowCase{"last row LUp", {"....", "....", "#*.."}, 2, {2, 3}, D::LUp, true},
        ArrowCase{"last row RUp", {"....", "....", ".*.."}, 2, {2, 3}, D::RUp, true},
        ArrowCase{"last row RUp without a word", {"..#.", "..#.", ".*.."}, 2, {2, 3}, D::RUp, false},
        ArrowCase{"last row DClue", {"....", "....", ".*.."}, 2, {2, 3}, D::DClue, false},
        // UClue: a down word of MinWdLen letters ending directly above.
        ArrowCase{"UClue two letters", {"....", "....", ".*.."}, 2, {2, 3}, D::UClue, true},
        ArrowCase{"UClue one letter, minimum 2", {".#..", "....", ".*.."}, 2, {2, 3}, D::UClue, false},
        ArrowCase{"UClue one letter, minimum 1", {".#..", "....", ".*.."}, 1, {2, 3}, D::UClue, true},
        ArrowCase{"UClue in row 2, minimum 1", {"....", ".*..", "...."}, 1, {2, 2}, D::UClue, true},
        ArrowCase{"UClue in row 2, minimum 2", {"....", ".*..", "...."}, 2, {2, 2}, D::UClue, false},
        // DClue: a down slot directly below, at least MinWdLen rows left.
        ArrowCase{"DClue one row left, minimum 2", {"....", ".*..", "...."}, 2, {2, 2}, D::DClue, false},
        ArrowCase{"DClue one row left, minimum 1", {"....", ".*..", "...."}, 1, {2, 2}, D::DClue, true},
        // LClue: an across word of MinWdLen letters ending directly left.
        ArrowCase{"LClue two letters", {"..*.", "....", "...."}, 2, {3, 1}, D::LClue, true},
        ArrowCase{"LClue one letter, minimum 2", {"#.*.", "....", "...."}, 2, {3, 1}, D::LClue, false},
        ArrowCase{"LClue one letter, minimum 1", {"#.*.", "....", "...."}, 1, {3, 1}, D::LClue, true},
        ArrowCase{"LDown to a down start", {"..*.", "....", "...."}, 2, {3, 1}, D::LDown, true},
        ArrowCase{"URight to an across start", {"#...", ".*..", "...."}, 2, {2, 2}, D::URight, true},
        ArrowCase{"URight over a started word", {"#...", "*...", "...."}, 2, {1, 2}, D::URight, false},
        ArrowCase{"URight in the word's first square", {"....", "*...", "...."}, 2, {1, 2}, D::URight, true}),
    [](const ::testing::TestParamInfo<ArrowCase>& info) { return std::to_string(info.index); });

TEST(DiagArrows, TopLeftOffersOnlyTheFirstTwoCandidates)
{
    TGrid g(3, 3);
    test::Paint(g, {"*#.", "#AB", ".CD"});
    const TArrowList list = g.GetDiagArrowList({1, 1});
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].D, G::DiagDownRight);
    EXPECT_EQ(list[0].Word, "AB");
    EXPECT_EQ(list[1].D, G::DiagRightDown);
    EXPECT_EQ(list[1].Word, "AC");
    EXPECT_FALSE(list[0].OtherArrow);
}

TEST(DiagArrows, BlanksShowAsQuestionMarksInUpperCase)
{
    TGrid g(3, 3);
    test::Paint(g, {"*#.", "#a.", ".c."});
    const TArrowList list = g.GetDiagArrowList({1, 1});
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0].Word, "A?");
}

TEST(DiagArrows, UpwardCandidatesNeedWordsEndingBesideTheSquare)
{
    // Clue square at (2,3): above-left (1,2) ends a down word of two; the
    // across word there needs a column beyond the minimum length; (3,2)
    // ends no down word.
    TGrid g(3, 3);
    test::Paint(g, {".#.", ".#.", "#*."});
    const TDiagSet found = g.DiagArrowCandidates({2, 3});
    EXPECT_TRUE(found.Has(G::DiagLeftUp));
    EXPECT_FALSE(found.Has(G::DiagUpLeft));
    EXPECT_FALSE(found.Has(G::DiagRightUp));
    EXPECT_FALSE(found.Has(G::DiagDownRight));
    g.SetOneLetterWords(true);
    EXPECT_TRUE(g.DiagArrowCandidates({2, 3}).Has(G::DiagUpLeft));
}

// A stale arrow: a clue square whose RClue target became a block.
std::unique_ptr<TGrid> StaleArrowGrid()
{
    auto g = std::make_unique<TGrid>(3, 4);
    test::Paint(*g, {"*...", "....", "...."});
    g->PutChar(QStringLiteral(" "), g->GetSq(2, 1));
    static_cast<TClueSquare*>(g->GetSq(1, 1))->SetDirecs(DirSet{D::RClue, D::DClue});
    return g;
}

TEST(ArrowPruning, DrawingSkipsStaleArrowsWithoutChangingTheSquare)
{
    auto g = StaleArrowGrid();
    g->SetCellSize(30);
    RecordingCanvas c;
    g->DrawClueSquareArrows(&c, nullptr, nullptr);
    const auto* cs = static_cast<const TClueSquare*>(g->GetSq(1, 1));
    EXPECT_TRUE(cs->Direcs().Has(D::RClue)); // still there for undo
    // Only the DClue head is drawn.
    EXPECT_EQ(c.Lines("Polygon").size(), 1);
}

TEST(ArrowPruning, ValidArrowsAreTheSetsLessTheStaleOnes)
{
    auto g = StaleArrowGrid();
    auto* cs = static_cast<TClueSquare*>(g->GetSq(1, 1));
    DirSet direcs;
    TDiagSet diags;
    g->ValidArrows(*cs, direcs, diags);
    EXPECT_EQ(direcs, DirSet{D::DClue});
    // A diagonal set without its flag is kept as it is; with the flag it is
    // reduced to the candidates, and the flag goes with the last one.
    cs->SetDiagDirecs(TDiagSet{G::DiagDownRight});
    g->ValidArrows(*cs, direcs, diags);
    EXPECT_EQ(diags, TDiagSet{G::DiagDownRight});
    cs->SetDirecs(DirSet{D::DClue, D::DiagArrows});
    g->ValidArrows(*cs, direcs, diags);
    EXPECT_EQ(direcs, DirSet{D::DClue});
    EXPECT_TRUE(diags.Empty());
}

TEST(ArrowPruning, UndoingTheEditBringsTheArrowBack)
{
    auto g = StaleArrowGrid();
    g->SetCellSize(30);
    RecordingCanvas c;
    g->DrawClueSquareArrows(&c, nullptr, nullptr);
    g->Undo();
    ASSERT_TRUE(g->GetSq(2, 1)->IsLet());
    EXPECT_TRUE(g->ArrowValid({1, 1}, D::RClue));
    c.ClearLog();
    g->DrawClueSquareArrows(&c, nullptr, nullptr);
    EXPECT_EQ(c.Lines("Polygon").size(), 2);
}

TEST(ArrowPruning, ABlockThatTookAnArrowAwayGivesItBackOnUndo)
{
    TGrid g(3, 4);
    test::Paint(g, {"*...", "....", "...."});
    auto* cs = static_cast<TClueSquare*>(g.GetSq(1, 1));
    cs->SetDirecs(DirSet{D::RClue, D::DClue});
    g.PutChar(QStringLiteral(" "), g.GetSq(2, 1));
    ASSERT_FALSE(g.GetSq(2, 1)->IsLet());
    EXPECT_EQ(cs->Direcs(), DirSet{D::DClue}); // the block ends the word's arrow
    // The first undo may only show where the edit took place.
    for (int i = 0; i < 2 && !g.GetSq(2, 1)->IsLet(); ++i)
        g.Undo();
    ASSERT_TRUE(g.GetSq(2, 1)->IsLet());
    EXPECT_EQ(cs->Direcs(), (DirSet{D::RClue, D::DClue}));
}

} // namespace
} // namespace qlx
