/*
 * These tests drive the undo list of a grid and check the squares, the cursor and the changed mark
 * afterwards. Edits add entries to the list, SetEndOp closes the run of entries that form one
 * operation, and an undo takes back the entries after the last such mark. When the newest
 * operation is already closed, the first undo may only move the cursor to it, so several tests
 * call Undo twice. HistPos is the index of the newest entry and is -1 when the list is empty. The
 * last tests tie that position to the moment of saving, which SetHasChanged(false) stands for.
 */
#include "GridFakes.h"

#include "grid/Grid.h"
#include "grid/History.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qlx;
using qlx::test::Marks;
using qlx::test::Paint;

TEST(Undo, OneUndoRemovesEveryEntrySinceTheLastMark)
{
    // The constructor takes rows before columns, while GetSq takes x before y, both counted from
    // 1. This grid is one row of four squares, so (4, 1) is its last square.
    TGrid g(1, 4);
    g.PutChar(QStringLiteral("Z"), g.GetSq(4, 1));
    g.HistList()->SetEndOp(true);
    for (int x = 1; x <= 3; ++x)
        g.PutChar(QString(QChar(u'A' + x)), g.GetSq(x, 1));
    // The three letters were not closed with SetEndOp, so this undo reverts them at once instead
    // of first showing where they are.
    g.HistList()->Undo();
    for (int x = 1; x <= 3; ++x)
        EXPECT_TRUE(g.GetSq(x, 1)->IsBlank()) << x;
    EXPECT_EQ(g.GetSq(4, 1)->LetterText(), QStringLiteral("Z"));
    // The cursor is expected on the square of the oldest entry taken back, not on that of the
    // newest, (3, 1).
    EXPECT_EQ(g.CursorPos(), QPoint(1, 1));
    // Z holds index 0 and A to C held 1 to 3, so the position falls from 3 to 0 in one call.
    EXPECT_EQ(g.HistList()->HistPos(), 0);
}

// A closed operation takes two undos when the cursor is elsewhere: the first goes to (2, 2) and
// leaves the A, the second removes it.
TEST(Undo, FirstUndoAfterAClosedOperationShowsWhere)
{
    TGrid g(2, 2);
    g.PutChar(QStringLiteral("A"), g.GetSq(2, 2));
    g.HistList()->SetEndOp(true);
    g.SetCursorPos({1, 1});
    g.HistList()->Undo();
    EXPECT_EQ(g.CursorPos(), QPoint(2, 2));
    EXPECT_EQ(g.GetSq(2, 2)->LetterText(), QStringLiteral("A"));
    g.HistList()->Undo();
    EXPECT_TRUE(g.GetSq(2, 2)->IsBlank());
    g.HistList()->Undo(); // empty: nothing
    EXPECT_EQ(g.HistList()->HistPos(), -1);
}

// A block splits HELLO into HE and LO, so a second across word starts at square 4 and the marks
// read A--A-. Undo must renumber as well as bring back the L, or the mark on square 4 would stay
// behind.
TEST(Undo, BlockBackToLetterRenewsTheMarks)
{
    TGrid g(1, 5);
    Paint(g, {"HELLO"});
    g.HistList()->SetEndOp(true);
    g.PutChar(QStringLiteral(" "), g.GetSq(3, 1));
    EXPECT_EQ(Marks(g)[0], QStringLiteral("A--A-"));
    g.SetCursorPos({3, 1});
    g.HistList()->Undo();
    EXPECT_EQ(g.GetSq(3, 1)->LetterText(), QStringLiteral("L"));
    EXPECT_EQ(Marks(g)[0], QStringLiteral("A----"));
}

TEST(Undo, RestoresTheVeryClueSquareAndKeepsTheReplacedSquare)
{
    TGrid g(3, 3);
    TSquare* letterSq = g.GetSq(2, 2);
    TWordSlotId* letterId = letterSq->SlotId(true);
    // This puts another square object at (2, 2). The pointer letterSq then no longer names what
    // the grid shows there, so the square is fetched again on the next line.
    g.InsertClueSq(letterSq);
    auto* cs = static_cast<TClueSquare*>(g.GetSq(2, 2));
    ASSERT_TRUE(cs->IsClueSquare());
    cs->SetClueLines({"Perro", "-", "Gato"});
    g.HistList()->SetEndOp(true);

    g.SetCursorPos({2, 2});
    g.PutChar(QStringLiteral("A"), cs);
    EXPECT_FALSE(g.GetSq(2, 2)->IsClueSquare());
    g.HistList()->Undo();
    // The pointers are compared, not just the contents: undo must put back the same object,
    // because its clue lines live in it and other code may still hold its address.
    EXPECT_EQ(g.GetSq(2, 2), cs);
    EXPECT_EQ(cs->ClueLines(), (QStringList{"Perro", "-", "Gato"}));
    EXPECT_EQ(g.ClueSqCount(), 1);
    // Every square that left the array is still alive, ids and all.
    bool keptLetterSquare = false;
    for (const auto& kept : g.DeletedSquares())
        keptLetterSquare |= kept.get() == letterSq;
    EXPECT_TRUE(keptLetterSquare);
    // The slot id taken before the replacement still points to its square, which works only while
    // the grid keeps replaced squares alive.
    EXPECT_EQ(letterId->Sq(), letterSq);

    // Undoing the clue square itself gives a letter square back.
    g.HistList()->Undo();
    EXPECT_FALSE(g.GetSq(2, 2)->IsClueSquare());
    EXPECT_TRUE(g.GetSq(2, 2)->IsBlank());
    EXPECT_EQ(g.ClueSqCount(), 0);
}

TEST(Undo, RestoresLockedSquaresToo)
{
    TGrid g(1, 3);
    g.PutChar(QStringLiteral("A"), g.GetSq(1, 1));
    g.HistList()->SetEndOp(true);
    g.PutChar(QStringLiteral("B"), g.GetSq(1, 1));
    // The locks are set after B has gone in, so only the undo meets them. It has to write to the
    // square regardless, or the list and the grid would disagree.
    g.GetSq(1, 1)->SetLocked(true);
    g.EditRules().LockedGridPattern = true;
    g.HistList()->Undo();
    EXPECT_EQ(g.GetSq(1, 1)->LetterText(), QStringLiteral("A"));
    EXPECT_EQ(g.HistList()->HistPos(), 0);
}

TEST(Undo, VoidsBarsAndFilledSquares)
{
    TGrid g(2, 2);
    TSquare* sq = g.GetSq(1, 1);
    // A void that became a letter square goes back to a void.
    sq->SetBlockType(TBlock::Void);
    g.UpdateAttribs({1, 1});
    g.PutChar(QStringLiteral("A"), sq);
    g.HistList()->Undo();
    EXPECT_EQ(sq->BlockType(), TBlock::Void);

    g.HistList()->SetEndOp(true);
    // The bar and letter setters are called directly here, so the test enters each change in the
    // list itself, ahead of the change. No SetEndOp follows, so a single undo reverts the two bars
    // and the Q together.
    g.HistList()->ChangeLBar(*g.GetSq(2, 1));
    g.GetSq(2, 1)->SetLeftBar(true);
    g.HistList()->ChangeTBar(*g.GetSq(2, 2));
    g.GetSq(2, 2)->SetTopBar(true);
    g.AddHistFilledSq(*g.GetSq(1, 2));
    g.GetSq(1, 2)->SetLetterText(QStringLiteral("Q"));
    g.SetCursorPos({1, 2});
    g.HistList()->Undo();
    EXPECT_FALSE(g.GetSq(2, 1)->LeftBar());
    EXPECT_FALSE(g.GetSq(2, 2)->TopBar());
    EXPECT_TRUE(g.GetSq(1, 2)->IsBlank());
}

// The list may hold 12001 entries. The next one drops a block of 300 before it is added: 12001 -
// 300 + 1 = 11702, which puts the newest at index 11701. Trimming in blocks spares a shift of the
// whole list on each later edit.
TEST(Undo, TheListIsTrimmedInBlocks)
{
    TGrid g(1, 1);
    THistList& h = *g.HistList();
    for (int i = 0; i < 12001; ++i)
        h.AddItem(1, 1, QStringLiteral("A"));
    ASSERT_EQ(h.HistItems().size(), 12001u);
    h.AddItem(1, 1, QStringLiteral("B"));
    EXPECT_EQ(h.HistItems().size(), 11702u);
    EXPECT_EQ(h.HistPos(), 11701);
    EXPECT_EQ(h.HistItems().back().Ch, QStringLiteral("B"));
    EXPECT_TRUE(g.HasChanged());
    // With HistOn off, AddItem adds nothing, so the position stays where it was.
    h.HistOn = false;
    h.AddItem(1, 1, QStringLiteral("C"));
    EXPECT_EQ(h.HistPos(), 11701);
}

// An x of 300 does not fit in eight bits, where it would become 300 - 256 = 44, and undo would
// then clear the wrong square.
TEST(Undo, PositionsBeyondOneByte)
{
    TGrid g(1, 300);
    g.PutChar(QStringLiteral("W"), g.GetSq(300, 1));
    EXPECT_EQ(g.HistList()->HistItems().back().X, 300);
    g.HistList()->Undo();
    EXPECT_TRUE(g.GetSq(300, 1)->IsBlank());
}

TEST(Undo, AnUndoThatChangesSquaresMarksThePuzzleChanged)
{
    TGrid g(1, 3);
    g.PutChar(QStringLiteral("A"), g.GetSq(1, 1));
    g.HistList()->SetEndOp(true);
    g.PutChar(QStringLiteral("B"), g.GetSq(2, 1));
    g.HistList()->SetEndOp(true);
    g.SetHasChanged(false); // saved with both letters
    // Showing where the last edit was changes nothing.
    g.SetCursorPos({3, 1});
    g.Undo();
    EXPECT_EQ(g.GetSq(2, 1)->LetterText(), QStringLiteral("B"));
    EXPECT_FALSE(g.HasChanged());
    // Taking the letter back does: the file still holds it.
    g.Undo();
    EXPECT_TRUE(g.GetSq(2, 1)->IsBlank());
    EXPECT_TRUE(g.HasChanged());
}

// The changed mark follows the saved position of the undo list: an undo
// back to it clears the mark, an edit away from it sets it again, and a
// change the list does not hold leaves no way back.
TEST(Undo, TheChangedMarkIsClearedExactlyWhereThePuzzleWasSaved)
{
    // One scenario: its steps run on a new grid that counts as saved, and changedAfter is the mark
    // expected at the end.
    struct Row {
        const char* name;
        std::function<void(TGrid&)> steps;
        bool changedAfter;
    };
    // Closes each letter as an operation of its own, so that the undo helper below takes back one
    // letter at a time.
    const auto type = [](TGrid& g, int x, const char* letter) {
        g.PutChar(QString::fromLatin1(letter), g.GetSq(x, 1));
        g.HistList()->SetEndOp(true);
    };
    // Undoes one whole operation. The first call may only move the cursor, so it repeats until the
    // position changes. The test for pos >= 0 keeps it from looping forever on an empty list,
    // whose position cannot fall.
    const auto undo = [](TGrid& g) {
        const int pos = g.HistList()->HistPos();
        while (g.HistList()->HistPos() == pos && pos >= 0)
            g.Undo();
    };
    // The comma operators run the steps from left to right. In the row that goes past the save, A
    // is saved at position 0, undone to -1, B takes position 0 and is undone to -1 again: the grid
    // is empty while the saved state has the A, so the mark stays.
    const Row rows[] = {
        {"an edit undone", [&](TGrid& g) { type(g, 1, "A"), undo(g); }, false},
        {"two edits undone", [&](TGrid& g) { type(g, 1, "A"), type(g, 2, "B"), undo(g), undo(g); }, false},
        {"one of two undone", [&](TGrid& g) { type(g, 1, "A"), type(g, 2, "B"), undo(g); }, true},
        {"undone and made again", [&](TGrid& g) { type(g, 1, "A"), undo(g), type(g, 1, "A"); }, true},
        {"saved after an edit, undone", [&](TGrid& g) { type(g, 1, "A"), g.SetHasChanged(false), undo(g); }, true},
        {"saved after an edit, another undone",
         [&](TGrid& g) { type(g, 1, "A"), g.SetHasChanged(false), type(g, 2, "B"), undo(g); }, false},
        {"undone past the save, another edit, undone",
         [&](TGrid& g) { type(g, 1, "A"), g.SetHasChanged(false), undo(g), type(g, 2, "B"), undo(g); }, true},
        {"a change the list does not hold, then an edit undone",
         [&](TGrid& g) { g.SetHasChanged(true), type(g, 1, "A"), undo(g); }, true},
        {"the list trimmed below the save",
         [&](TGrid& g) {
             type(g, 1, "A");
             g.SetHasChanged(false);
             // Together with the A this overfills the list, so the entry at the saved position is
             // dropped. The letters alternate so that each call really changes square 2. Undoing
             // everything that is left ends at a later state than the saved one, and the mark must
             // stay although the list is empty.
             for (int i = 0; i < THistList::MaxEntries; ++i)
                 type(g, 2, i % 2 ? "B" : "C");
             while (g.HistList()->HistPos() >= 0)
                 undo(g);
         },
         true},
        {"the list forgotten on a changed puzzle", [&](TGrid& g) { type(g, 1, "A"), g.HistList()->Clear(), undo(g); },
         true},
    };
    for (const Row& r : rows) {
        TGrid g(1, 3);
        // Makes the empty list, position -1, the saved position from which each scenario starts.
        g.SetHasChanged(false);
        r.steps(g);
        EXPECT_EQ(g.HasChanged(), r.changedAfter) << r.name;
    }
}
