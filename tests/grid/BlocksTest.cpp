// Blocks, bars, voids, clue squares and symmetry; deletion commands, the
// transposition and square insertion.

#include "EditFakes.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>

using namespace qlx;
using namespace qlx::test;

namespace {

// Orders points by column, then row, so two groups of squares can be compared whatever order they
// were gathered in.
std::vector<QPoint> Sorted(std::vector<QPoint> v)
{
    std::sort(v.begin(), v.end(), [](QPoint a, QPoint b) { return std::pair(a.x(), a.y()) < std::pair(b.x(), b.y()); });
    return v;
}

} // namespace

// The partners are compared as an ordered list, not as a set, so a change in the order in which
// SymmetryPartners produces them fails here too.
TEST(Symmetry, PartnerCellsPerSetting)
{
    struct Case {
        TSymmetry sym;
        int w, h;
        QPoint cell;
        std::vector<QPoint> partners; // in the fixed order
    };
    // On 15x15 the half turn sends (x, y) to (16-x, 16-y): (1,1) gives (15,15), while (8,8) lands
    // on itself and so has no partner. For (2,5) under MaxSym the order is half turn, two quarter
    // turns, left-right mirror, top-bottom mirror, then the two diagonals. (3,3) lies on a
    // diagonal, so its images coincide in pairs and only three partners remain; duplicates are not
    // listed.
    const Case cases[] = {
        {TSymmetry::NoSym, 15, 15, {1, 1}, {}},
        {TSymmetry::NormSym, 15, 15, {1, 1}, {{15, 15}}},
        {TSymmetry::NormSym, 15, 15, {8, 8}, {}},
        {TSymmetry::MaxSym, 15, 15, {2, 5}, {{14, 11}, {11, 2}, {5, 14}, {14, 5}, {2, 11}, {11, 14}, {5, 2}}},
        {TSymmetry::MaxSym, 15, 15, {3, 3}, {{13, 13}, {13, 3}, {3, 13}}},
        {TSymmetry::DualSym, 10, 10, {2, 1}, {{9, 10}, {10, 2}, {1, 9}}},
        {TSymmetry::LeftRSym, 9, 4, {3, 4}, {{7, 4}}},
        {TSymmetry::TopBSym, 9, 4, {3, 1}, {{3, 4}}},
        {TSymmetry::DualMirrorSym, 9, 4, {2, 1}, {{8, 4}, {8, 1}, {2, 4}}},
        // Not square: the quarter turns and diagonals fall away.
        {TSymmetry::DualSym, 15, 10, {1, 1}, {{15, 10}}},
        {TSymmetry::MaxSym, 15, 10, {2, 3}, {{14, 8}, {14, 3}, {2, 8}}},
    };
    for (const Case& c : cases) {
        // The grid takes rows before columns, so the height goes first although the case table
        // lists the width first.
        TGrid g(c.h, c.w);
        g.SetSymmetry(c.sym);
        EXPECT_EQ(g.SymmetryPartners(c.cell), c.partners) << int(c.sym) << " " << c.w << "x" << c.h;
    }
}

// Covers a symmetry that needs a square grid on one of 10 columns by 6 rows, both when it is set
// normally and when it is already stored in the rules.
TEST(Symmetry, MaxSymOnAStoredNonSquareGridNeverWritesOutside)
{
    EditGrid e(6, 10);
    e->SetSymmetry(TSymmetry::DualSym);
    EXPECT_EQ(e->EditRules().Sym, TSymmetry::NormSym);
    // Writing the rule directly bypasses SetSymmetry, which would have reduced the value as it did
    // with DualSym above. The later calls therefore have to work from the effective symmetry, not
    // the stored one.
    e->EditRules().Sym = TSymmetry::MaxSym; // as a file or a resize may leave it
    EXPECT_EQ(e->EffectiveSymmetry(), TSymmetry::DualMirrorSym);
    // Four squares are handled: (1,2) itself and its images (10,2), (1,5) and (10,5).
    EXPECT_EQ(e->SymmetryProc(e->GetSq(1, 2), &TGrid::PutBlock), 4);
    EXPECT_EQ(
        e.Rows(),
        (std::vector<QString>{"..........", "#........#", "..........", "..........", "#........#", ".........."}));
    // The edge square is checked for a block here and for bars below, because a partner worked out
    // for a square grid could fall outside these 6 rows.
    EXPECT_TRUE(e->EdgeSq()->IsBlank());
    e->EditRules().Sym = TSymmetry::DualSym;
    // Only the half turn applies here. The top edge of (3,2) becomes the bottom edge of (8,5),
    // which is stored as the top bar of (8,6).
    e->ChangeBarWithSymmetry(e->GetSq(3, 2), true);
    EXPECT_TRUE(e->GetSq(3, 2)->TopBar());
    EXPECT_TRUE(e->GetSq(8, 6)->TopBar());
    EXPECT_FALSE(e->EdgeSq()->LeftBar());
    EXPECT_FALSE(e->EdgeSq()->TopBar());
}

TEST(Symmetry, BarPartners)
{
    {
        TGrid g(10, 10);
        g.SetSymmetry(TSymmetry::DualSym);
        // A bar is stored only as the left or top edge of a square, so a turned edge often belongs
        // to the neighbour. The half turn gives the bottom of (8,9), kept as the top of (8,10);
        // one quarter turn gives the right of (9,3), kept as the left of (10,3); the other gives
        // the left of (2,8) directly.
        g.ChangeBarWithSymmetry(g.GetSq(3, 2), true);
        EXPECT_TRUE(g.GetSq(3, 2)->TopBar());
        EXPECT_TRUE(g.GetSq(8, 10)->TopBar());
        EXPECT_TRUE(g.GetSq(10, 3)->LeftBar());
        EXPECT_TRUE(g.GetSq(2, 8)->LeftBar());
        // Counting over the whole grid shows that no bar was set beyond the four expected ones.
        int bars = 0;
        for (int i = 0; i < g.xmaxymax(); ++i)
            bars += g.Square(i)->TopBar() + g.Square(i)->LeftBar();
        EXPECT_EQ(bars, 4);
    }
    {
        TGrid g(5, 9);
        g.SetSymmetry(TSymmetry::LeftRSym);
        // The mirror image of the left edge of (3,4) is the right edge of (7,4), stored as the
        // left bar of (8,4).
        g.ChangeBarWithSymmetry(g.GetSq(3, 4), false);
        EXPECT_TRUE(g.GetSq(3, 4)->LeftBar());
        EXPECT_TRUE(g.GetSq(8, 4)->LeftBar());
    }
    {
        // On the centre line the edge is its own image: toggled once.
        TGrid g(5, 10);
        g.SetSymmetry(TSymmetry::LeftRSym);
        // With 10 columns the mirror line runs between columns 5 and 6, and the left edge of
        // column 6 mirrors to the right edge of column 5, the same line. Toggling it for the
        // partner as well would take the bar away again.
        g.ChangeBarWithSymmetry(g.GetSq(6, 4), false);
        EXPECT_TRUE(g.GetSq(6, 4)->LeftBar());
        // Positions start at 0 and an empty history stands at -1, so 0 means exactly one entry.
        EXPECT_EQ(g.HistList()->HistPos(), 0);
    }
}

TEST(Symmetry, SpaceBarBlockUnderEverySymmetryIsOneUndo)
{
    const TSymmetry syms[] = {TSymmetry::NoSym,   TSymmetry::NormSym,       TSymmetry::DualSym, TSymmetry::LeftRSym,
                              TSymmetry::TopBSym, TSymmetry::DualMirrorSym, TSymmetry::MaxSym};
    for (TSymmetry sym : syms) {
        EditGrid e(9, 9);
        e->SetSymmetry(sym);
        e.Type(QStringLiteral("AB")); // a separate, earlier operation
        e->SetCursorPos({2, 3});
        ASSERT_TRUE(e.Key(VK_SPACE));
        // SymmetryPartners leaves out the square asked about, so the cursor square is added by
        // hand.
        std::vector<QPoint> expected = e->SymmetryPartners({2, 3});
        expected.push_back({2, 3});
        std::vector<QPoint> got;
        for (int i = 0; i < e->xmaxymax(); ++i)
            if (e->Square(i)->IsBlock())
                got.push_back(e->Square(i)->Pos());
        EXPECT_EQ(Sorted(got), Sorted(expected)) << int(sym);
        EXPECT_EQ(e->CursorPos(), QPoint(3, 3)); // advanced
        // A single undo must remove the block and its partners together but stop before the
        // typing, which the check on the letter B confirms.
        e.UndoOp();
        for (int i = 0; i < e->xmaxymax(); ++i)
            EXPECT_FALSE(e->Square(i)->IsBlock()) << int(sym);
        EXPECT_EQ(e->GetSq(2, 1)->LetterText(), QStringLiteral("B")) << int(sym);
    }
}

// A locked partner is skipped without holding back the square under the cursor. A lock on the
// cursor square, the pattern or the whole grid refuses the key itself.
TEST(Symmetry, LockedPartnersAndLocksRefuseSilently)
{
    EditGrid e(5, 5);
    e->SetSymmetry(TSymmetry::NormSym);
    e->GetSq(5, 5)->SetLocked(true);
    e->SetCursorPos({1, 1});
    EXPECT_TRUE(e.Key(VK_SPACE));
    EXPECT_TRUE(e->GetSq(1, 1)->IsBlock());
    EXPECT_FALSE(e->GetSq(5, 5)->IsBlock());

    // Locked cursor square, locked grid, locked pattern: nothing, key not
    // consumed, no message.
    const int boxes = int(MsgBoxes().Asked().size());
    e->SetCursorPos({5, 5});
    EXPECT_FALSE(e.Key(VK_SPACE));
    EXPECT_FALSE(e.Key(VK_BACK));
    EXPECT_FALSE(e.Key(VK_DELETE));
    e->SetCursorPos({2, 2});
    e->EditRules().LockedGridPattern = true;
    EXPECT_FALSE(e.Key(VK_SPACE));
    e->EditRules().LockedGridPattern = false;
    e->EditRules().LockedGrid = true;
    EXPECT_FALSE(e.Key(VK_SPACE));
    EXPECT_FALSE(e.Key(VK_LEFT, Alt()));
    e.Type(QStringLiteral("x"));
    EXPECT_TRUE(e->GetSq(2, 2)->IsBlank());
    EXPECT_EQ(e.Rows()[1], QStringLiteral("....."));
    // The number of message boxes is unchanged since before the refused keys, which shows that
    // none of them raised a message.
    EXPECT_EQ(int(MsgBoxes().Asked().size()), boxes);
}

TEST(Symmetry, ClueSquaresAndVoidsWithSymmetry)
{
    EditGrid e(5, 5);
    e->SetSymmetry(TSymmetry::NormSym);
    e->SetCursorPos({1, 2});
    // Ctrl+Space makes a clue square where plain Space makes a block. The half turn pairs (1,2)
    // with (5,4); Rows() counts from 0, so these are entries 1 and 3.
    EXPECT_TRUE(e.Key(VK_SPACE, Ctrl()));
    EXPECT_EQ(e.Rows()[1], QStringLiteral("*...."));
    EXPECT_EQ(e.Rows()[3], QStringLiteral("....*"));
    e.UndoOp();
    EXPECT_EQ(e.Rows()[1], QStringLiteral("....."));
    EXPECT_EQ(e.Rows()[3], QStringLiteral("....."));

    // The clue-first setting swaps the two actions.
    e->SetDefClueBlock(true);
    e->SetCursorPos({1, 1});
    e.Key(VK_SPACE);
    EXPECT_TRUE(e->GetSq(1, 1)->IsClueSquare());
    EXPECT_TRUE(e->GetSq(5, 5)->IsClueSquare());

    // Ctrl+Delete voids the cursor square and its partner (a clue square
    // becomes a plain void), and one Undo brings both back.
    e->SetCursorPos({1, 1});
    // Closes the operation that made the clue squares, so that the undo after the deletion stops
    // at them instead of running on to blank letters.
    e->HistList()->SetEndOp(true);
    EXPECT_TRUE(e.Key(VK_DELETE, Ctrl()));
    EXPECT_EQ(e->GetSq(1, 1)->BlockType(), TBlock::Void);
    EXPECT_EQ(e->GetSq(5, 5)->BlockType(), TBlock::Void);
    EXPECT_FALSE(e->Look().DontDrawLines);
    EXPECT_EQ(e->GridSlotStatus(), nullptr);
    e.UndoOp();
    EXPECT_TRUE(e->GetSq(1, 1)->IsClueSquare());
    EXPECT_TRUE(e->GetSq(5, 5)->IsClueSquare());

    // Backspace on a block makes it and its partners blank letter squares.
    e->SetDefClueBlock(false);
    e->SetCursorPos({2, 3});
    e.Key(VK_SPACE);
    // Space moved the cursor on, so it has to be put back on the new block before Backspace.
    e->SetCursorPos({2, 3});
    EXPECT_TRUE(e.Key(VK_BACK));
    EXPECT_TRUE(e->GetSq(2, 3)->IsBlank());
    EXPECT_TRUE(e->GetSq(4, 3)->IsBlank());
    // Backspace also steps the cursor back one square, from column 2 to column 1.
    EXPECT_EQ(e->CursorPos(), QPoint(1, 3));
}

TEST(Bars, AltArrowsToggleInnerEdgesOnly)
{
    EditGrid e(4, 4);
    e->SetCursorPos({2, 1});
    EXPECT_TRUE(e.Key(VK_LEFT, Alt()));
    EXPECT_TRUE(e->GetSq(2, 1)->LeftBar());
    EXPECT_TRUE(e->Input().AltKeyUsed);
    // After an Alt+arrow the key press that follows must not reach the grid as a letter: it is set
    // to zero and the square stays blank.
    QChar swallowed = QLatin1Char('a');
    e->GridKeyPress(swallowed);
    EXPECT_EQ(swallowed, QChar(0));
    EXPECT_TRUE(e->GetSq(2, 1)->IsBlank());

    // The right edge of (2,1) is stored as the left bar of (3,1), and its bottom edge as the top
    // bar of (2,2). The cursor stays on (2,1) throughout.
    EXPECT_TRUE(e.Key(VK_RIGHT, Alt()));
    EXPECT_TRUE(e->GetSq(3, 1)->LeftBar());
    EXPECT_TRUE(e.Key(VK_DOWN, Alt()));
    EXPECT_TRUE(e->GetSq(2, 2)->TopBar());
    const int entries = e->HistList()->HistPos();
    // A selection is set up first to show that even a key that changes no bar clears it and closes
    // the current operation.
    e->GetSq(3, 3)->SetSelected(true);
    e->Input().SomeSel = true;
    EXPECT_TRUE(e.Key(VK_UP, Alt())); // row 1: the border never gets a bar
    EXPECT_EQ(e->HistList()->HistPos(), entries);
    EXPECT_TRUE(e->HistList()->EndOp());
    EXPECT_FALSE(e->Input().SomeSel);
    EXPECT_FALSE(e->GetSq(3, 3)->Selected());

    // A bar change pauses the checker and is undone.
    const int pauses = e.checker.pauses;
    e->SetCursorPos({4, 4});
    e.Key(VK_UP, Alt());
    EXPECT_TRUE(e->GetSq(4, 4)->TopBar());
    EXPECT_GT(e.checker.pauses, pauses);
    // The bar between rows 3 and 4 cuts the down slot of column 4 from four squares to three.
    EXPECT_EQ(e->GetSlotLen({4, 1}, false), 3);
    e.UndoOp();
    EXPECT_FALSE(e->GetSq(4, 4)->TopBar());

    e->EditRules().LockedBars = true;
    e.Key(VK_UP, Alt());
    EXPECT_FALSE(e->GetSq(4, 4)->TopBar());
}

TEST(Bars, DrawRectanglesFollowBarsAndVoids)
{
    EditGrid e(3, 3);
    const int c = EditGrid::Cell;
    e->ChangeLeftBar(false, e->GetSq(2, 2), nullptr);
    // Integer division makes 3 / 2 equal to 1. With the bar the left square ends at c - 1 and this
    // one starts at c + 1; without it the left square reaches c and the start stays the same.
    EXPECT_EQ(e->GetSq(2, 2)->DrawRect().left(), c + 3 / 2);
    // QRect::right() is the last pixel inside the rectangle, so 1 is added to get the edge beyond
    // it.
    EXPECT_EQ(e->GetSq(1, 2)->DrawRect().right() + 1, c - 3 / 2);
    // The same call toggles, so this second one removes the bar.
    e->ChangeLeftBar(false, e->GetSq(2, 2), nullptr);
    EXPECT_EQ(e->GetSq(2, 2)->DrawRect().left(), c + 1);
    EXPECT_EQ(e->GetSq(1, 2)->DrawRect().right() + 1, c);
    // A void in column 1 reaches over the border.
    e->RemoveSquare(e->GetSq(1, 1));
    EXPECT_EQ(e->GetSq(1, 1)->DrawRect().left(), -2);
    EXPECT_EQ(e->GetSq(1, 1)->DrawRect().top(), -2);
    EXPECT_EQ(e->GetSq(1, 1)->DrawRect().right() + 1, c);
    // Refused on a void, a locked square or with a locked pattern.
    const int entries = e->HistList()->HistPos();
    e->RemoveSquare(e->GetSq(1, 1));
    e->GetSq(2, 1)->SetLocked(true);
    e->RemoveSquare(e->GetSq(2, 1));
    e->EditRules().LockedGridPattern = true;
    e->RemoveSquare(e->GetSq(3, 1));
    EXPECT_EQ(e->HistList()->HistPos(), entries);
    EXPECT_EQ(e.Rows()[0], QStringLiteral("~.."));
}

TEST(DeleteWord, KeepsLettersThatCompleteACrossingWord)
{
    EditGrid e(3, 4, {"CARE", "#.O#", "#.W#"});
    e->SetCursorPos({2, 1});
    e->DeleteWord(false);
    // C, R and E cross nothing; A crosses a word with blanks; R completes ROW.
    EXPECT_EQ(e.Rows()[0], QStringLiteral("..R."));
    // The cursor goes from the middle of the word to its first square.
    EXPECT_EQ(e->CursorPos(), QPoint(1, 1));
    ASSERT_NE(e->ChangeTimer(), nullptr);
    EXPECT_TRUE(e->ChangeTimer()->isActive());
    e.UndoOp();
    EXPECT_EQ(e.Rows()[0], QStringLiteral("CARE"));
}

TEST(DeleteWord, FromTheListRefusesBlanksAndNeedsAList)
{
    EditGrid e(1, 4, {"CA.E"});
    e->SetCursorPos({1, 1});
    // The answer is queued before the call, since the refusal opens a message box.
    MsgBoxes().Queue(IDOK);
    e->DeleteWord(true);
    ASSERT_FALSE(MsgBoxes().Asked().empty());
    EXPECT_EQ(MsgBoxes().Asked().back().caption, QStringLiteral("Eliminar palabra"));
    EXPECT_EQ(MsgBoxes().Asked().back().text,
              QStringLiteral("La palabra actual contiene espacios en blanco y no puede ser eliminada"));
    EXPECT_EQ(e.Rows()[0], QStringLiteral("CA.E"));

    EditGrid f(1, 4, {"CARE"});
    // Without a default list the command does nothing, and the letters stay as well. With one, the
    // word leaves the list and is also cleared from the grid.
    f.services.hasDefaultList = false;
    f->DeleteWord(true);
    EXPECT_EQ(f.Rows()[0], QStringLiteral("CARE"));
    f.services.hasDefaultList = true;
    f->DeleteWord(true);
    EXPECT_EQ(f.services.removedWords.back(), QStringLiteral("CARE"));
    EXPECT_EQ(f.Rows()[0], QStringLiteral("...."));

    // Nothing on a locked grid or off a letter square.
    EditGrid g(1, 3, {"AB#"});
    g->EditRules().LockedGrid = true;
    g->DeleteWord(false);
    EXPECT_EQ(g.Rows()[0], QStringLiteral("AB#"));
}

TEST(DeleteSet, HonoursLocksAndKeepsWrittenCluesForUndo)
{
    EditGrid e(3, 3, {"CAT", "#~#", "DOG"});
    e->ChangeLeftBar(false, e->GetSq(2, 3), nullptr);
    TSquare* start = e->GetSq(1, 1);
    start->SetClue(true, e->CreateClue(*start, true));
    start->AcClue()->TextClue = QStringLiteral("Feline");
    e->GetSq(1, 3)->SetLocked(true);
    // Setting the bar was recorded too, so the history is emptied to leave the deletion as the
    // only thing to undo.
    e->HistList()->Clear();
    const int pauses = e.checker.pauses;

    e->DeleteSet({TRemoveType::RemBlocks, TRemoveType::RemBars, TRemoveType::RemLetters, TRemoveType::RemVoids});
    // Only the locked D survives, even though letters are among the things being removed.
    EXPECT_EQ(e.Rows(), (std::vector<QString>{"...", "...", "D.."}));
    EXPECT_FALSE(e->GetSq(2, 3)->LeftBar());
    // The written clue leaves its square with the word but is held among the orphan clues, from
    // where it can be recovered.
    EXPECT_EQ(start->AcClue(), nullptr);
    ASSERT_EQ(e->OrphanClues().size(), 1u);
    EXPECT_GT(e.checker.pauses, pauses);

    e.UndoOp();
    EXPECT_EQ(e.Rows(), (std::vector<QString>{"CAT", "#~#", "DOG"}));
    EXPECT_TRUE(e->GetSq(2, 3)->LeftBar());
    // The undo restores squares and bars; the clue is looked for only after this pass has matched
    // the clues to the words again.
    e->FixupSolutionWords(false, false);
    ASSERT_NE(e->GetSq(1, 1)->AcClue(), nullptr);
    EXPECT_EQ(e->GetSq(1, 1)->AcClue()->TextClue, QStringLiteral("Feline"));
}

TEST(DeleteSet, DeleteAllEmptiesTheKeywords)
{
    EditGrid e(2, 2, {"AB", "#C"});
    e->KeyWords.push_back(std::make_unique<TKeyWord>());
    e->DeleteAll();
    EXPECT_TRUE(e->KeyWords.empty());
    EXPECT_EQ(e.Rows(), (std::vector<QString>{"..", ".."}));
}

TEST(DeleteSet, DeleteLettersLeavesThemeWords)
{
    EditGrid e(2, 3, {"SUN", "..."});
    TSquare* s = e->GetSq(1, 1);
    s->SetClue(true, e->CreateClue(*s, true));
    s->AcClue()->IsTheme = true;
    // With true, a word whose across clue is marked as theme keeps its letters; with false it is
    // cleared like the others.
    e->DeleteLetters(true);
    EXPECT_EQ(e.Rows()[0], QStringLiteral("SUN"));
    e->DeleteLetters(false);
    EXPECT_EQ(e.Rows()[0], QStringLiteral("..."));
}

TEST(DeleteSet, DeletingLettersAsksTheReviewWindowToFollow)
{
    for (const TNumberingMethod numbering : {TNumberingMethod::Normal, TNumberingMethod::ByLetter}) {
        SCOPED_TRACE(int(numbering));
        EditGrid e(2, 3, {"SUN", "..."});
        e->ClueSettings().Numbering = numbering;
        // The counter is reset so that updates caused by setting up the grid do not count.
        e.host.reviewUpdates = 0;
        e->DeleteLetters(false);
        EXPECT_EQ(e.Rows()[0], QStringLiteral("..."));
        EXPECT_GT(e.host.reviewUpdates, 0);
    }
}

TEST(RemoveBlanks, VoidsBlanksAndRepaintsEvenWhenNothingChanges)
{
    EditGrid e(2, 2, {"AB", "CD"});
    const int repaints = e.view.fullRedraws;
    e->RemoveBlanks(false);
    EXPECT_EQ(e.Rows(), (std::vector<QString>{"AB", "CD"}));
    EXPECT_GT(e.view.fullRedraws, repaints);

    EditGrid f(2, 2, {"A.", "#D"});
    f->RemoveBlanks(true);
    // With true, the block becomes a void as well as the blank.
    EXPECT_EQ(f.Rows(), (std::vector<QString>{"A~", "~D"}));
    // In the puzzle view the command is refused, and the refusal is counted by the fake services.
    f->ViewState().FPuzView = true;
    f->RemoveBlanks(true);
    EXPECT_EQ(f.services.editViewRefusals, 1);
}

TEST(FlipPattern, TransposesKeepsSlotIdsAndSwapsDirectionFlags)
{
    EditGrid e(10, 15);
    e->SetCursorPos({1, 1});
    for (int x = 1; x <= 15; ++x)
        e->PutChar(QString(QChar(u'A' + (x - 1) % 26)), e->GetSq(x, 1));
    e->PutChar(QStringLiteral(" "), e->GetSq(5, 4));
    e->ChangeLeftBar(false, e->GetSq(3, 2), nullptr);
    // The pointers are kept to check that the flip moves the square object itself, from (6,2) to
    // (2,6), rather than building a new one.
    TSquare* sq = e->GetSq(6, 2);
    TWordSlotId* acrossId = sq->SlotId(true);
    TWordSlotId* downId = sq->SlotId(false);
    sq->SetLinkedDirec(true, true); // a bend mark with its no-number bit
    const QString oldRow1 = e->GetWordFromW({1, 1}, true, false);
    e->Look().ColumnNumbering = TSideNumbering::SnRoman;

    e->FlipPattern();
    EXPECT_EQ(e->xmax(), 10);
    EXPECT_EQ(e->ymax(), 15);
    EXPECT_EQ(e->GetWordFromW({1, 1}, false, false), oldRow1);
    EXPECT_TRUE(e->GetSq(4, 5)->IsBlock());
    EXPECT_TRUE(e->GetSq(2, 3)->TopBar());
    EXPECT_FALSE(e->GetSq(2, 3)->LeftBar());
    EXPECT_EQ(e->GetSq(2, 6), sq);
    // The slot ids stay under the direction they had, whereas the bend mark and its no-number bit
    // change from across to down.
    EXPECT_EQ(sq->SlotId(true), acrossId);
    EXPECT_EQ(sq->SlotId(false), downId);
    EXPECT_TRUE(sq->GetLinkedDirec(false));
    EXPECT_FALSE(sq->GetLinkedDirec(true));
    EXPECT_TRUE(sq->DontNumber(false));
    EXPECT_FALSE(sq->DontNumber(true));
    EXPECT_EQ(e->Look().RowNumbering, TSideNumbering::SnRoman);
    // The flip empties the history, so it cannot be undone, yet the grid counts as changed.
    EXPECT_EQ(e->HistList()->HistPos(), -1);
    EXPECT_TRUE(e->HasChanged());
    EXPECT_EQ(e->CursorPos(), QPoint(1, 1));
    // The marks agree with the transposed pattern.
    for (int i = 0; i < e->xmaxymax(); ++i) {
        const TSquare* s = e->Square(i);
        // The stored start marks are compared with freshly computed ones on every square, because
        // the flip must leave them right for the new shape.
        EXPECT_EQ(s->AcrossStart(), e->ComputeStart(s->X(), s->Y(), true)) << s->X() << "," << s->Y();
        EXPECT_EQ(s->DownStart(), e->ComputeStart(s->X(), s->Y(), false)) << s->X() << "," << s->Y();
    }
}

TEST(FlipPattern, RefusesClueSquaresAndLinkedClues)
{
    EditGrid e(3, 3, {"...", ".*.", "..."});
    e->FlipPattern();
    EXPECT_EQ(MsgBoxes().Asked().back().text,
              QStringLiteral("No puede voltear rompecabezas que contengan cuadrados de pista"));
    EXPECT_EQ(MsgBoxes().Asked().back().caption, QStringLiteral("Cambiar patrón"));

    EditGrid f(2, 3);
    TSquare* s = f->GetSq(1, 1);
    s->SetClue(true, f->CreateClue(*s, true));
    // An empty link is enough for the refusal; it need not point to another clue.
    s->AcClue()->Links = std::make_unique<TLink>();
    f->FlipPattern();
    EXPECT_EQ(MsgBoxes().Asked().back().text,
              QStringLiteral("No puede voltear rompecabezas que contengan pistas vinculadas"));
    // A flipped grid of 2 rows and 3 columns would be 2 wide, so a width of 3 shows it was left
    // alone.
    EXPECT_EQ(f->xmax(), 3);

    // A checker that does not stop leaves the grid as it is.
    EditGrid g(2, 3);
    g.checker.WantingQuit = TBackgroundFillerPort::QuitEnd; // already ending
    g->FlipPattern();
    EXPECT_EQ(g->xmax(), 3);
}

TEST(InsertSquare, ShiftsOnDropsTheHistoryPausesAndMarksChanged)
{
    EditGrid e(2, 3, {"AB#", "CDE"});
    // This replaces E and puts an entry in the history, so that the insertion has something to
    // drop. It also marks the grid as changed, which is why the flag is cleared below.
    e->PutChar(QStringLiteral("Z"), e->GetSq(3, 2));
    e->SetCursorPos({2, 1});
    const int pauses = e.checker.pauses;
    e->SetHasChanged(false);
    e->InsertSquare();
    // Squares move on in reading order from the cursor at (2,1): B goes to (3,1), the block to the
    // start of row 2, and Z drops off the end. The cursor square keeps its B.
    EXPECT_EQ(e.Rows(), (std::vector<QString>{"ABB", "#CD"}));
    EXPECT_EQ(e->HistList()->HistPos(), -1);
    EXPECT_TRUE(e->HasChanged());
    EXPECT_GT(e.checker.pauses, pauses);
    e->Undo(); // nothing to undo: no stale position is replayed
    EXPECT_EQ(e.Rows(), (std::vector<QString>{"ABB", "#CD"}));

    // A lock on the last square refuses the insertion even though the cursor is elsewhere, since
    // the shift would push that square out.
    e->GetSq(3, 2)->SetLocked(true);
    e->InsertSquare();
    EXPECT_EQ(e.Rows(), (std::vector<QString>{"ABB", "#CD"}));
}

TEST(Blocks, HasEdgeVoidsAndBarsRoundClueSquares)
{
    EditGrid e(3, 3, {"...", ".~.", "..."});
    EXPECT_FALSE(e->HasEdgeVoids());
    // A void in the middle does not count; one in the last column does.
    e->RemoveSquare(e->GetSq(3, 2));
    EXPECT_TRUE(e->HasEdgeVoids());

    EditGrid f(3, 3, {"...", ".*.", "..."});
    f->BarsRoundCluesSquares();
    EXPECT_TRUE(f->GetSq(2, 2)->LeftBar());
    EXPECT_TRUE(f->GetSq(2, 2)->TopBar());
    // The right and bottom edges of the clue square are stored as the left bar of (3,2) and the
    // top bar of (2,3).
    EXPECT_TRUE(f->GetSq(3, 2)->LeftBar());
    EXPECT_TRUE(f->GetSq(2, 3)->TopBar());
    EXPECT_TRUE(f->Look().ThickBorder);
}
