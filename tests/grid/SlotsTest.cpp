/*
 * Checks how a grid finds the squares of a word slot and which slots the arrows of clue squares
 * name. Small grids are painted from strings, then bars, bends, links or arrows are added, and the
 * walks are compared as lists of positions in walking order. Straight walks end at bars, blocks
 * and edges; walks with links also turn at bends and go on into linked clues, and a corrupt chain
 * must raise an error. The arrow tests call GetWordSlotsForClueSquares after setting arrows,
 * because that call fills the WordSlots lists they then check.
 */
#include "GridFakes.h"

#include "grid/Grid.h"
#include "grid/GridErrors.h"

#include <gtest/gtest.h>

using namespace qlx;
using qlx::test::Paint;

namespace {

// Keeps the order of the walk, so a comparison also catches right squares in the wrong sequence.
// The pointers must not be null.
std::vector<QPoint> Positions(const std::vector<TSquare*>& squares)
{
    std::vector<QPoint> p;
    for (const TSquare* sq : squares)
        p.push_back(sq->Pos());
    return p;
}

// Writes both ends of a link: the next slot on one clue, the previous slot on the other.
void Link(TGrid& g, QPoint from, bool fromAcross, QPoint to, bool toAcross)
{
    TClue* a = g.SqAt(from)->GetMakeClue(fromAcross);
    TClue* b = g.SqAt(to)->GetMakeClue(toAcross);
    // An existing TLink is kept, so a clue can hold a previous and a next slot at once. The
    // two-slot loop below needs this, and a clue linked to itself ends up with both in one object.
    if (!a->Links)
        a->Links = std::make_unique<TLink>();
    if (!b->Links)
        b->Links = std::make_unique<TLink>();
    a->Links->NextPos = to;
    a->Links->NextDirec = toAcross;
    b->Links->PreviousPos = from;
    b->Links->PreviousDirec = fromAcross;
}

} // namespace

TEST(Slots, WordStartStepsBackToTheRunStart)
{
    // The size is given as rows, then columns, while points are (x, y): this grid is 3 high and 4
    // wide.
    TGrid g(3, 4);
    Paint(g, {"*ABC", "....", "...."});
    EXPECT_EQ(g.GetWordStart({4, 1}, true), QPoint(2, 1));
    // Asked for the slot of a clue square, the walk starts beside it.
    EXPECT_EQ(g.GetWordStart({1, 1}, true), QPoint(2, 1));
    // The down slot of the same clue square starts below it instead of to its right.
    EXPECT_EQ(g.GetWordStart({1, 1}, false), QPoint(1, 2));
    EXPECT_EQ(g.GetWordStart({3, 3}, false), QPoint(3, 1));
    // The left bar parts columns 2 and 3, so the walk back from column 4 now stops at 3 instead of
    // 2.
    g.GetSq(3, 1)->SetLeftBar(true);
    EXPECT_EQ(g.GetWordStart({4, 1}, true), QPoint(3, 1));
}

TEST(Slots, BarsEndStraightWalks)
{
    TGrid g(1, 3);
    Paint(g, {"ABC"});
    g.GetSq(3, 1)->SetLeftBar(true);
    g.UpdateAttribs({3, 1});
    EXPECT_EQ(Positions(g.GetWordSquares({1, 1}, true, false)), (std::vector<QPoint>{{1, 1}, {2, 1}}));
    // A run cut down to one square is still returned as a walk of one.
    EXPECT_EQ(Positions(g.GetWordSquares({3, 1}, true, false)), (std::vector<QPoint>{{3, 1}}));
    // Asked from the middle of the slot, the word is still read from its start.
    EXPECT_EQ(g.GetWordFromW({2, 1}, true, false), QStringLiteral("AB"));
    EXPECT_EQ(g.GetSlotLen({1, 1}, true), 2);
}

TEST(Slots, BendMarksTurnTheWordWithLinksOnly)
{
    TGrid g(3, 3);
    Paint(g, {"AB#", "#C#", "#D#"});
    // Marks B as a bend where the across word turns down: A and B are read across, then C and D
    // below B.
    g.GetSq(2, 1)->SetLinkedDirec(false, true);
    EXPECT_EQ(Positions(g.GetWordSquares({1, 1}, true, true)), (std::vector<QPoint>{{1, 1}, {2, 1}, {2, 2}, {2, 3}}));
    EXPECT_EQ(Positions(g.GetWordSquares({1, 1}, true, false)), (std::vector<QPoint>{{1, 1}, {2, 1}}));
    EXPECT_EQ(g.GetGridString({1, 1}, true), QStringLiteral("ABCD"));
    // The slot length counts the straight run, so it stays 2 although the grid string has four
    // letters.
    EXPECT_EQ(g.GetSlotLen({1, 1}, true), 2);
}

TEST(Slots, BendInTheLastRowEndsTheWalk)
{
    TGrid g(2, 3);
    Paint(g, {"###", "AB#"});
    // The bend points below the last row, so the walk has nowhere to turn and ends after (2, 2)
    // without an error.
    g.GetSq(2, 2)->SetLinkedDirec(false, true);
    EXPECT_EQ(Positions(g.GetWordSquares({1, 2}, true, true)), (std::vector<QPoint>{{1, 2}, {2, 2}}));
}

TEST(Slots, LinkedCluesContinueTheAnswer)
{
    TGrid g(3, 3);
    Paint(g, {"AB#", "###", "CDE"});
    Link(g, {1, 1}, true, {1, 3}, true);
    // Started at the second square, the walk still begins at (1, 1) and then appends the linked
    // slot in row 3.
    EXPECT_EQ(Positions(g.GetWordSquares({2, 1}, true, true)),
              (std::vector<QPoint>{{1, 1}, {2, 1}, {1, 3}, {2, 3}, {3, 3}}));
    // Links are not part of the grid string.
    EXPECT_EQ(g.GetGridString({1, 1}, true), QStringLiteral("AB"));
    EXPECT_EQ(g.GetRebusWordFrom({1, 1}, true, true), QStringLiteral("ABCDE"));
    // With the last argument true the linked slot is left out, even though links are asked for.
    EXPECT_EQ(Positions(g.GetWordSquares({1, 1}, true, true, true)), (std::vector<QPoint>{{1, 1}, {2, 1}}));
}

TEST(Slots, CorruptChainsRaiseTheMessageInsteadOfLooping)
{
    TGrid g(3, 3);
    Paint(g, {"AB#", "###", "CDE"});
    // A link back to its own slot.
    Link(g, {1, 1}, true, {1, 1}, true);
    try {
        g.GetWordSquares({1, 1}, true, true);
        FAIL() << "no error";
    } catch (const SimpleMessageException& e) {
        // Comparing the text makes sure it is the corrupt-link error and not another one of the
        // same type.
        EXPECT_EQ(e.Message(), CorruptLinkMessage());
    }
    // A two-slot loop and a link that leaves the grid.
    TGrid h(3, 3);
    Paint(h, {"AB#", "###", "CDE"});
    Link(h, {1, 1}, true, {1, 3}, true);
    // The second call closes the loop: row 1 leads to row 3 and row 3 back to row 1.
    Link(h, {1, 3}, true, {1, 1}, true);
    EXPECT_THROW(h.GetWordSquares({1, 1}, true, true), SimpleMessageException);
    EXPECT_THROW(h.SqAt({1, 1})->GetLinkedSlots(true), SimpleMessageException);
    // Overwrites the link that closed the loop, so the error now comes from (9, 9) lying outside
    // the 3 x 3 grid.
    h.SqAt({1, 3})->Clue(true)->Links->NextPos = QPoint(9, 9);
    EXPECT_THROW(h.GetWordSquares({1, 1}, true, true), SimpleMessageException);
    // A link to a non-letter square: its run is taken, the walk still ends.
    TGrid k(3, 3);
    Paint(k, {"AB#", "#..", "CDE"});
    Link(k, {1, 1}, true, {1, 2}, true);
    // The link names the block at (1, 2), so the walk takes the run beside it, (2, 2) and (3, 2).
    EXPECT_EQ(Positions(k.GetWordSquares({1, 1}, true, true)), (std::vector<QPoint>{{1, 1}, {2, 1}, {2, 2}, {3, 2}}));
}

TEST(Slots, BufferIsNeverOverrun)
{
    TGrid g(1, 5);
    Paint(g, {"ABCDE"});
    TSquare* buffer[3] = {};
    // Five squares do not fit a buffer of three, and the walk raises an error rather than
    // returning a shortened word.
    EXPECT_THROW(g.GetWordSquares({1, 1}, true, buffer, 3, false, false), SimpleMessageException);
    TSquare* big[5] = {};
    // A buffer of exactly the slot's length is enough; the result is the number of squares
    // written.
    EXPECT_EQ(g.GetWordSquares({1, 1}, true, big, 5, false, false), 5);
}

TEST(Slots, SlotListsAndTheCurrentWord)
{
    TGrid g(3, 3);
    Paint(g, {"...", ".#.", "..."});
    g.GetSq(3, 1)->SetDontNumberBits(DontNumberDown);
    Link(g, {1, 1}, true, {1, 3}, true);
    // Writes a slot as column, row and direction, so 31D is the down slot starting at (3, 1).
    auto names = [](const TWordSlotIds& ids) {
        QStringList s;
        for (auto* id : ids)
            s << QStringLiteral("%1%2%3").arg(id->Sq()->X()).arg(id->Sq()->Y()).arg(id->Direc() ? 'A' : 'D');
        return s.join(' ');
    };
    // Down slots come before across slots, and the one-letter runs beside the block are not
    // listed.
    EXPECT_EQ(names(g.GetWordSlotList(true)), QStringLiteral("11D 31D 11A 13A"));
    // Without the extra slots, 31D drops out through its don't-number bit and 13A because it
    // continues 11A.
    EXPECT_EQ(names(g.GetWordSlotList(false)), QStringLiteral("11D 11A"));

    // The across run through (1, 2) is one letter: the current word is down.
    g.SetCursorPos({1, 2});
    // The cursor's own direction stays across; the switch to down applies to the current word
    // alone.
    EXPECT_TRUE(g.CurDirec());
    EXPECT_FALSE(g.CurrentWordDirec());
    EXPECT_EQ(Positions(g.CurrentWordSquares(false)), (std::vector<QPoint>{{1, 1}, {1, 2}, {1, 3}}));
}

TEST(Slots, RebusAndBlanksInWords)
{
    TGrid g(1, 3);
    Paint(g, {"A.."});
    g.PutChar(QStringLiteral("qu"), g.GetSq(3, 1));
    const QString bl = QString(QChar(BlankLetter));
    // The three readings differ at the square with two letters: as typed, in capitals, or as a
    // single "!" that keeps one character per square.
    EXPECT_EQ(g.GetRebusWordFrom({1, 1}, true, false), QStringLiteral("A") + bl + QStringLiteral("qu"));
    EXPECT_EQ(g.GetGridString({1, 1}, true), QStringLiteral("A") + bl + QStringLiteral("QU"));
    EXPECT_EQ(g.GetWordFromW({1, 1}, true, false), QStringLiteral("A") + bl + QStringLiteral("!"));
    // The length is given at the last square of a word and is 0 before it. In a grid of one row
    // each down run is one square long, hence the 1 below.
    EXPECT_EQ(g.GetSq(3, 1)->AcrossEndLen(), 3);
    EXPECT_EQ(g.GetSq(2, 1)->AcrossEndLen(), 0);
    EXPECT_EQ(g.GetSq(1, 1)->DownEndLen(), 1);
}

TEST(Slots, ArrowsOfClueSquaresNameTheirSlots)
{
    TGrid g(3, 3);
    Paint(g, {"*..", "...", "..*"});
    using D = TDirecClue;
    auto* cs = static_cast<TClueSquare*>(g.GetSq(1, 1));
    cs->SetDirecs({D::RClue, D::DClue, D::ULeft, D::DiagArrows});
    cs->SetDiagDirecs({TDiagClue::DiagRightDown});
    auto* other = static_cast<TClueSquare*>(g.GetSq(3, 3));
    other->SetDirecs({D::LClue, D::UClue});
    g.GetWordSlotsForClueSquares();
    // ULeft leaves the grid and the diagonal points into the middle of the
    // down word of column 2: neither names a slot, as neither is drawn.
    const TWordSlotIds expected{g.GetSq(2, 1)->SlotId(true), g.GetSq(1, 2)->SlotId(false)};
    EXPECT_EQ(cs->WordSlots, expected);
    EXPECT_EQ(g.ClueSquareForSlot(g.GetSq(2, 1)->SlotId(true)), cs);
    // The left arrow from (3, 3) touches the end of row 3's word, and the slot it names is the one
    // starting at (1, 3).
    EXPECT_EQ(g.ClueSquareForSlot(g.GetSq(1, 3)->SlotId(true)), other);
    EXPECT_EQ(g.ClueSquareForSlot(g.GetSq(2, 2)->SlotId(true)), nullptr);
    EXPECT_EQ(g.ClueSquareForSlot(g.GetSq(2, 1)->SlotId(false)), nullptr);

    // Two clue squares pointing at one slot.
    cs->SetDirecs({D::RClue, D::RDown});
    // Both squares now name the down slot of column 2: RDown enters it at its top (2, 1), LUp at
    // its bottom (2, 3).
    other->SetDirecs({D::UClue, D::LClue, D::LUp});
    g.GetWordSlotsForClueSquares();
    // The square passed in is skipped, so the answer is the other one pointing at the slot.
    EXPECT_EQ(g.ClueSquareDuplicate(g.GetSq(2, 1)->SlotId(false), cs), other);
    try {
        g.ClueSquareForSlot(g.GetSq(2, 1)->SlotId(false));
        FAIL() << "no error";
    } catch (const SimpleMessageException& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Más de un cuadro de pista tiene una flecha para esta ranura de palabra"));
    }

    // Replacing a square rebuilds the lists: no id of a replaced square stays.
    TSquare* old = g.GetSq(2, 1);
    // After this call the old pointer serves as an address to compare with and is not
    // dereferenced.
    g.InsertClueSq(old);
    for (TWordSlotId* id : cs->WordSlots)
        EXPECT_NE(id->Sq(), old);
}

TEST(Slots, DiagonalArrowsNameTheSlotsBesideTheCorner)
{
    TGrid g(3, 3);
    // The blocks at (2, 1) and (1, 2) make (2, 2) the start of both an across and a down slot, so
    // here the diagonals do name slots.
    Paint(g, {"*#.", "#..", "..."});
    auto* cs = static_cast<TClueSquare*>(g.GetSq(1, 1));
    cs->SetDirecs({TDirecClue::DiagArrows});
    cs->SetDiagDirecs({TDiagClue::DiagDownRight, TDiagClue::DiagRightDown});
    g.GetWordSlotsForClueSquares();
    const TWordSlotIds expected{g.GetSq(2, 2)->SlotId(true), g.GetSq(2, 2)->SlotId(false)};
    EXPECT_EQ(cs->WordSlots, expected);
}

TEST(Slots, ArrowTargetsRespectTheEdges)
{
    TGrid g(3, 3);
    EXPECT_FALSE(g.ArrowSlotStart({1, 1}, TDirecClue::LClue));
    EXPECT_FALSE(g.ArrowSlotStart({2, 1}, TDirecClue::UClue));
    // RDown goes one square right and then reads down, so from (2, 2) it gives the down slot at
    // (3, 2).
    auto t = g.ArrowSlotStart({2, 2}, TDirecClue::RDown);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Pos, QPoint(3, 2));
    EXPECT_FALSE(t->Across);
    EXPECT_FALSE(g.DiagArrowSlotStart({3, 3}, TDiagClue::DiagDownRight));
    auto d = g.DiagArrowSlotStart({2, 2}, TDiagClue::DiagLeftUp);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Pos, QPoint(1, 1));
    EXPECT_FALSE(d->Across);
    // Neither value has a target of its own: DiagArrows goes with the separate diagonal
    // directions, so both give an empty result even from the middle of the grid.
    EXPECT_FALSE(g.DiagArrowSlotStart({2, 2}, TDiagClue::DiagReserved));
    EXPECT_FALSE(g.ArrowSlotStart({2, 2}, TDirecClue::DiagArrows));
}
