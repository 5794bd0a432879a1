// The style check, regions, pattern symmetry, the finishing check and the
// character-set check of 8-bit exports.

#include "GridFakes.h"

#include "TestSupport.h"

#include "base/Exceptions.h"
#include "grid/Grid.h"

#include <gtest/gtest.h>

#include <set>

using namespace qlx;
using qlx::test::FakeGridHost;
using qlx::test::FakeView;
using qlx::test::MsgBoxes;
using qlx::test::Paint;

namespace {

using I = TStyleCheckItem;

// The outer vector gives the height and the first row gives the width, so rows must not be empty.
// The grid receives raw pointers to host and view, which is why callers declare both before the
// grid: they are then destroyed after it.
std::unique_ptr<TGrid> MakeGrid(FakeGridHost& host, FakeView& view, const std::vector<QString>& rows)
{
    auto g = std::make_unique<TGrid>(int(rows.size()), int(rows[0].size()), &host, &view);
    Paint(*g, rows);
    return g;
}

// The coloured squares as "x,y" texts.
std::set<QString> Coloured(const TGrid& g)
{
    // A sorted set makes the comparison independent of scan order, and positions are 1-based like
    // the grid's own coordinates. A square counts as coloured when its status colour is anything
    // but clNone.
    std::set<QString> out;
    for (int y = 1; y <= g.ymax(); ++y)
        for (int x = 1; x <= g.xmax(); ++x)
            if (g.GetSq(x, y)->StatusColor() != clNone)
                out.insert(QStringLiteral("%1,%2").arg(x).arg(y));
    return out;
}

} // namespace

TEST(StyleCheck, TheFourRulesOnSmallGrids)
{
    struct Case {
        const char* name;
        std::vector<QString> rows;
        TStyleCheck style;
        std::set<QString> coloured;
    };
    // Unchecked letters: B, G down and D, E across.
    const std::vector<QString> unchecked{"ABC", "D#E", "FGH"};
    // Two unchecked letters side by side: B C and H I.
    const std::vector<QString> pairs{"ABCD", "E##F", "GHIJ"};
    // A 2 × 2 island in which every across and down slot has exactly two letters. All letters are
    // checked, so only the two-letter rule can colour them, and the US, UK and two-letter presets
    // each do.
    const std::vector<QString> twoLetters{"AB#", "CD#", "###"};
    const Case cases[] = {
        {"US unchecked", unchecked, TStyleCheck::Check_US, {"2,1", "1,2", "3,2", "2,3"}},
        {"UK single unchecked", unchecked, TStyleCheck::Check_UK, {}},
        {"two-letter rule only", unchecked, TStyleCheck::Check_2, {}},
        {"none", unchecked, TStyleCheck::Check_none, {}},
        {"US pairs", pairs, TStyleCheck::Check_US, {"2,1", "3,1", "1,2", "4,2", "2,3", "3,3"}},
        {"UK pairs", pairs, TStyleCheck::Check_UK, {"2,1", "3,1", "2,3", "3,3"}},
        {"US two letters", twoLetters, TStyleCheck::Check_US, {"1,1", "2,1", "1,2", "2,2"}},
        {"UK two letters", twoLetters, TStyleCheck::Check_UK, {"1,1", "2,1", "1,2", "2,2"}},
        {"two letters", twoLetters, TStyleCheck::Check_2, {"1,1", "2,1", "1,2", "2,2"}},
    };
    for (const Case& c : cases) {
        FakeGridHost host;
        FakeView view;
        auto g = MakeGrid(host, view, c.rows);
        g->Fill().StyleCheck = c.style;
        // The preset is set together with the rule set it expands to. The later test that empties
        // StyleCheckSet while keeping the preset shows that the colours follow the set.
        g->Fill().StyleCheckSet = DefaultStyleCheckSet(c.style);
        g->CheckStatusColors();
        EXPECT_EQ(Coloured(*g), c.coloured) << c.name;
        // The status message must appear exactly when something is coloured, so a check without
        // findings leaves it empty.
        EXPECT_EQ(host.status.isEmpty(), c.coloured.empty()) << c.name;
    }
}

TEST(StyleCheck, IsolatedRegionsColourAllButTheLargest)
{
    struct Case {
        QString row;
        int barAt; // column with a left bar, 0 for none
        // Region number that GetRegions returns: regions count from 1 in reading order, the
        // largest is the main one, and 0 means the grid has a single region and nothing can be
        // isolated.
        int main;
        std::set<QString> coloured;
    };
    // In AB#CDE the regions are AB (1, two squares) and CDE (2, three squares), so 2 is returned
    // and columns 1 and 2 are coloured. On a tie the earlier region stays the main one.
    const Case cases[] = {
        {"AB#CDE", 0, 2, {"1,1", "2,1"}},
        {"ABC#DEF", 0, 1, {"5,1", "6,1", "7,1"}}, // equal sizes: the second is coloured
        {"ABCDEF", 4, 1, {"4,1", "5,1", "6,1"}}, // a bar separates too
        {"ABCDE", 0, 0, {}}, // one region
    };
    for (const Case& c : cases) {
        FakeGridHost host;
        FakeView view;
        auto g = MakeGrid(host, view, {c.row});
        // The bar sits on the left edge of its column, so a bar at 4 cuts ABCDEF between C and D
        // into two regions of three.
        if (c.barAt)
            g->GetSq(c.barAt, 1)->SetLeftBar(true);
        g->Fill().StyleCheck = TStyleCheck::Check_Custom;
        g->Fill().StyleCheckSet = TStyleCheckSet{I::CkIsolated};
        std::vector<int> regions;
        EXPECT_EQ(g->GetRegions(regions), c.main) << c.row.toStdString();
        g->CheckStatusColors();
        EXPECT_EQ(Coloured(*g), c.coloured) << c.row.toStdString();
    }
}

TEST(StyleCheck, RegionsOfALargeOpenGridNeedNoDeepRecursion)
{
    TGrid g(50, 50);
    std::vector<int> regions;
    // All 2500 squares form one region, so the result is 0, yet the vector is still filled: the
    // first and last squares both carry region number 1.
    EXPECT_EQ(g.GetRegions(regions), 0);
    EXPECT_EQ(regions.front(), 1);
    EXPECT_EQ(regions.back(), 1);
}

TEST(StyleCheck, RedrawsOnlySquaresWhoseColourChangedAndClearsItsMessage)
{
    FakeGridHost host;
    FakeView view;
    auto g = MakeGrid(host, view, {"ABC", "D#E", "FGH"});
    g->Fill().StyleCheck = TStyleCheck::Check_US;
    g->Fill().StyleCheckSet = DefaultStyleCheckSet(TStyleCheck::Check_US);
    g->CheckStatusColors();
    // Of nine squares only the four unchecked ones go from no colour to a colour, so only those
    // are redrawn. The second run finds the same colours and must redraw nothing.
    EXPECT_EQ(view.redrawn.size(), 4u);
    EXPECT_EQ(host.status, QStringLiteral("Violaciones resaltadas de estilo de grilla (Opción menú grilla)"));
    view.redrawn.clear();
    g->CheckStatusColors();
    EXPECT_TRUE(view.redrawn.empty());
    // With no rules left the same four squares lose their colour. Removing a colour is a change
    // too, so four redraws follow and the status message goes.
    g->Fill().StyleCheckSet = {};
    g->CheckStatusColors();
    EXPECT_EQ(view.redrawn.size(), 4u);
    EXPECT_TRUE(host.status.isEmpty());
    // Nothing while a fill runs.
    g->Fill().StyleCheckSet = DefaultStyleCheckSet(TStyleCheck::Check_US);
    // The colours were cleared just above and the rules are back in place, so an empty result here
    // can only mean that the running fill kept the check from colouring.
    g->Fill().FillerState = TFillState::Filling;
    g->CheckStatusColors();
    EXPECT_TRUE(Coloured(*g).empty());
}

TEST(StyleCheck, CountsOfShortSlots)
{
    TGrid g(3, 3);
    Paint(g, {"ABC", "D#E", "FGH"});
    EXPECT_EQ(g.NumOneLetSlots(1), 4);
    // The argument is an exact length, not a maximum. ABC, FGH, ADF and CEH have three letters
    // each, which gives 4 × 3 = 12; counting the four one-letter slots as well would give 16.
    EXPECT_EQ(g.NumOneLetSlots(3), 12); // square and direction pairs
    EXPECT_TRUE(g.HasNonInterlocking());
    TGrid open(2, 2);
    EXPECT_FALSE(open.HasNonInterlocking());
}

TEST(Symmetry, HasBlockSymOnThePatternsCases)
{
    using S = TSymmetry;
    struct Case {
        const char* name;
        std::vector<QString> rows;
        TSymmetrySet expected;
    };
    const TSymmetrySet all{S::NoSym, S::NormSym, S::DualSym, S::LeftRSym, S::TopBSym, S::DualMirrorSym, S::MaxSym};
    // Blocks stand in columns 1 and 4 of the top row and 15 and 12 of the bottom row. A half turn
    // sends (x, y) to (16 - x, 16 - y), so (4, 1) lands on (12, 15), but a left-right mirror would
    // need a block at (12, 1).
    std::vector<QString> halfTurn(15, QString(15, QLatin1Char('.')));
    halfTurn[0][0] = QLatin1Char('#');
    halfTurn[0][3] = QLatin1Char('#');
    halfTurn[14][14] = QLatin1Char('#');
    halfTurn[14][11] = QLatin1Char('#');
    const Case cases[] = {
        {"empty", {".....", ".....", ".....", ".....", "....."}, all},
        {"15x15 half turn only", halfTurn, {S::NoSym, S::NormSym}},
        {"left-right mirror", {"#...#", ".....", ".....", ".....", "....."}, {S::NoSym, S::LeftRSym}},
        {"quarter turns", {"#...#", ".....", ".....", ".....", "#...#"}, all},
        // Not square: a quarter-turn image outside the grid reads as a
        // letter square.
        {"not square", {"...#", "#..."}, {S::NoSym, S::NormSym}},
    };
    for (const Case& c : cases) {
        TGrid g(int(c.rows.size()), int(c.rows[0].size()));
        Paint(g, c.rows);
        // Comparing the whole set catches a symmetry reported wrongly as well as one that is
        // missed.
        EXPECT_EQ(g.HasBlockSym().Bits(), c.expected.Bits()) << c.name;
    }
}

namespace {

// A 3 × 3 open grid: 1 across/down, 2 and 3 down, 4 and 5 across.
std::unique_ptr<TGrid> OpenGrid(FakeGridHost& host)
{
    auto g = std::make_unique<TGrid>(3, 3, &host);
    Paint(*g, {"CAT", "ARE", "TEN"});
    g->UpdateNumbers();
    return g;
}

void WriteClue(TGrid& g, int x, int y, bool across, const QString& text)
{
    g.GetSq(x, y)->GetMakeClue(across)->TextClue = text;
}

// Links 1 down and 3 down into one answer with the given number text.
void LinkOneAndThreeDown(TGrid& g, const QString& numberText)
{
    // Both ends of the link are written: the head names the next slot and the next slot names the
    // head. The number text sits on the head only, and the chain holds the numbers 1 and 3.
    TClue* head = g.GetSq(1, 1)->GetMakeClue(false);
    head->TextClue = QStringLiteral("Linked");
    head->Links = std::make_unique<TLink>();
    head->Links->NextPos = {3, 1};
    head->Links->NextDirec = false;
    head->Links->NumberText = numberText;
    TClue* next = g.GetSq(3, 1)->GetMakeClue(false);
    next->Links = std::make_unique<TLink>();
    next->Links->PreviousPos = {1, 1};
    next->Links->PreviousDirec = false;
}

} // namespace

TEST(CheckDoneOK, UnwrittenCluesCancelMovesToTheFirstUnwrittenSlot)
{
    FakeGridHost host;
    auto g = OpenGrid(host);
    WriteClue(*g, 1, 1, true, QStringLiteral("Pet"));
    WriteClue(*g, 1, 1, false, QStringLiteral("Feline"));
    // The cursor starts far from the expected square, so arriving at (2, 1) proves the move. Both
    // clues of number 1 are written, which makes 2 down the first slot without a clue.
    g->SetCursorPos({3, 3});
    MsgBoxes().Queue(IDOK);
    EXPECT_NO_THROW(g->CheckDoneOK(false));
    MsgBoxes().Queue(IDCANCEL);
    EXPECT_THROW(g->CheckDoneOK(false), EAbort);
    EXPECT_EQ(g->CursorPos(), QPoint(2, 1));
    EXPECT_FALSE(g->CurDirec());
    EXPECT_EQ(MsgBoxes().Asked().back().caption, QStringLiteral("¿Terminó?"));
}

TEST(CheckDoneOK, LinkedNumberTextsMatchTheirChain)
{
    struct Case {
        QString numberText;
        bool warns;
    };
    // Each number in the text has to belong to the chain 1, 3. The 2 and the 5 do not, and 13 is
    // read as one number, thirteen, rather than as 1 and 3.
    const Case cases[] = {
        {"1/3", false}, // the default text
        {"1/3 down", false}, // other words, the same numbers
        {"1, 3", false},     {"1", false}, // fewer numbers than slots
        {"1/2", true},       {"1/3/5", true}, {"13", true},
    };
    for (const Case& c : cases) {
        FakeGridHost host;
        auto g = OpenGrid(host);
        // All six slots get a clue first, so the question about unwritten clues cannot come up and
        // be mistaken for the link warning.
        for (int x = 1; x <= 3; ++x)
            WriteClue(*g, x, 1, false, QStringLiteral("clue"));
        for (int y = 1; y <= 3; ++y)
            WriteClue(*g, 1, y, true, QStringLiteral("clue"));
        LinkOneAndThreeDown(*g, c.numberText);
        g->SetCursorPos({3, 3});
        MsgBoxes().Clear();
        // Cancel is queued for the quiet cases too, so a box that should not appear would stop the
        // check instead of passing unnoticed.
        MsgBoxes().Queue(IDCANCEL);
        if (c.warns) {
            EXPECT_THROW(g->CheckDoneOK(false), EAbort) << c.numberText.toStdString();
            EXPECT_EQ(g->CursorPos(), QPoint(1, 1));
            EXPECT_FALSE(g->CurDirec());
        } else {
            EXPECT_NO_THROW(g->CheckDoneOK(false)) << c.numberText.toStdString();
            EXPECT_TRUE(MsgBoxes().Asked().empty()) << c.numberText.toStdString();
        }
    }
}

TEST(CharsetCheck, CyrillicClueTakesCharset204AndTheGridKeepsItsSet)
{
    FakeGridHost host;
    auto g = OpenGrid(host);
    // Both fonts start from character set 0, so the change to 204 is visible in the clue font, and
    // the grid font keeps 0 because its letters are plain Latin.
    g->ClueSettings().ClueFont.SetCharset(0);
    g->Look().Font.SetCharset(0);
    WriteClue(*g, 1, 1, true, QStringLiteral("Кошка"));
    EXPECT_TRUE(g->CheckCharsetCompatible());
    EXPECT_EQ(g->ClueSettings().ClueFont.Charset(), 204);
    EXPECT_EQ(g->Look().Font.Charset(), 0);

    // A grid letter that no single-byte set holds together with the others.
    g->PutChar(QStringLiteral("Ж"), g->GetSq(2, 2));
    g->PutChar(QStringLiteral("Ω"), g->GetSq(3, 3));
    EXPECT_FALSE(g->CheckCharsetCompatible());
}

TEST(CheckDoneOK, InconsistentClueSquaresAskAndCancelStopsTheSave)
{
    TGrid g(12, 2);
    for (int y = 1; y <= 12; ++y)
        g.PutChar(QStringLiteral("A"), g.GetSq(2, y));
    // The clue square stands beside the filled column 2. Its RDown arrow goes one square right and
    // then down, which leads to the twelve-letter slot starting at (2, 1).
    TClueSquare* q = g.MakeClueSquare(g.GetSq(1, 1));
    // Two clues, one arrow: the second clue leads nowhere.
    q->SetClueLines({QStringLiteral("One"), QStringLiteral("-"), QStringLiteral("Two")});
    q->SetDirecs(DirSet{TDirecClue::RDown});
    g.GetNewNumbers();
    MsgBoxes().Queue(IDOK);
    EXPECT_NO_THROW(g.CheckDoneOK(false));
    EXPECT_TRUE(MsgBoxes().Asked().back().text.startsWith(QStringLiteral("Algunas pistas en los cuadros")));
    EXPECT_FALSE(q->Selected()); // the selection is cleared afterwards
    // Cancel: the user goes back to mend the squares; the box said why, so
    // the command ends silently rather than as an error.
    MsgBoxes().Queue(IDCANCEL);
    EXPECT_THROW(g.CheckDoneOK(false), EAbort);
}

TEST(Notepad, OnlyADifferentTextMarksThePuzzleChanged)
{
    TGrid g(3, 3);
    // The flag is cleared before each step, so what is tested afterwards was set by UpdateNotepad
    // alone.
    g.SetHasChanged(false);
    g.UpdateNotepad(QString());
    EXPECT_FALSE(g.HasChanged()) << "no notes stay no notes";
    g.UpdateNotepad(QStringLiteral("{\\rtf1 a\\par}"));
    EXPECT_TRUE(g.HasChanged());
    g.SetHasChanged(false);
    g.UpdateNotepad(QStringLiteral("{\\rtf1 a\\par}"));
    EXPECT_FALSE(g.HasChanged()) << "the same notes again";
    EXPECT_EQ(g.Texts().NotepadText, QStringLiteral("{\\rtf1 a\\par}"));
}
