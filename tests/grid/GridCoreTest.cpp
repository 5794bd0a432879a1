/*
 * Exercises the grid model through its public calls: creation, square lookup, writing letters and
 * blocks, slot marks, cursor, selection, locks and puzzle kind. Most tests build a small grid,
 * change it through PutChar or a square's setters, and compare the start marks as text, where B is
 * a start in both directions, A across, D down and - none. Fake host, view and checker objects
 * record what the grid reports to them. Several tests reset those records just before the step
 * they measure, so the order of calls inside a test matters. Where a setter does not go through
 * PutChar, the test itself may call UpdateAttribs to bring the marks up to date.
 */
#include "GridFakes.h"

#include "grid/Grid.h"
#include "grid/History.h"

#include <gtest/gtest.h>

using namespace qlx;
using qlx::test::FakeChecker;
using qlx::test::FakeGridHost;
using qlx::test::FakeView;
using qlx::test::Marks;
using qlx::test::Paint;

namespace {
// PutChar reads a single space as a request for a block, whereas an empty string clears the square
// to a blank letter square.
const QString kBlock = QStringLiteral(" ");
}

TEST(GridCore, CreationDefaults)
{
    FakeGridHost host;
    FakeView view;
    // The constructor takes height before width, so (2, 3) is three columns by two rows. Swapping
    // the two would still compile.
    TGrid g(2, 3, &host, &view);
    EXPECT_EQ(g.xmax(), 3);
    EXPECT_EQ(g.ymax(), 2);
    EXPECT_EQ(g.xmaxymax(), 6);
    EXPECT_EQ(g.MaxDim(), 3);
    EXPECT_FALSE(g.ClueSettings().Numbered); // from the host
    EXPECT_EQ(g.Look().GridColor, 0x123456u);
    EXPECT_EQ(g.CursorPos(), QPoint(1, 1));
    EXPECT_TRUE(g.CurDirec());
    EXPECT_EQ(g.Fill().MinWdLen, 2);
    EXPECT_EQ(g.Look().FSizeRatios, (TGridSizeRec{75, 4, 24, 20}));
    EXPECT_EQ(g.Look().PuzSize, 700);
    EXPECT_EQ(g.ClueSettings().FillinFormat, QStringLiteral("%u letra de palabra(s)"));
    // The key has to fit in 24 bits, whatever value it was given.
    EXPECT_LT(g.ClueSettings().UnNumberedClueKey, 0x1000000u);
    EXPECT_EQ(g.Fill().CurrentFillStatus, TFail::FUnknown);
    EXPECT_TRUE(g.ViewState().EditView);
    EXPECT_EQ(g.ClueSqCount(), 0);

    // Without a host the grid falls back on its own defaults: clues are numbered and the lines are
    // black, unlike the values the fake host supplied above.
    TGrid offScreen(1, 1);
    EXPECT_TRUE(offScreen.ClueSettings().Numbered);
    EXPECT_EQ(offScreen.Look().GridColor, clBlack);
    EXPECT_THROW(TGrid(0, 3), std::invalid_argument);
    EXPECT_THROW(TGrid(3, -1), std::invalid_argument);
}

TEST(GridCore, NewGridHasOneSlotPerRowAndColumn)
{
    TGrid g(2, 3); // 3 wide, 2 high
    // The top-left square starts a word both ways, the rest of the top row starts down words only,
    // and the first square of row 2 starts an across word only.
    EXPECT_EQ(Marks(g), (std::vector<QString>{"BDD", "A--"}));
}

TEST(GridCore, OneSquareWideGridHasNoAcrossSlots)
{
    // With the default minimum length of 2, a run of one square is no slot. A 3 × 1 grid therefore
    // has one down word and no across words, and a single square has no slot at all.
    TGrid narrow(3, 1);
    EXPECT_EQ(Marks(narrow), (std::vector<QString>{"D", "-", "-"}));
    TGrid flat(1, 3);
    EXPECT_EQ(Marks(flat), (std::vector<QString>{"A--"}));
    TGrid single(1, 1);
    EXPECT_EQ(Marks(single), (std::vector<QString>{"-"}));
}

TEST(GridCore, SquaresAreRowMajor)
{
    TGrid g(3, 4);
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 4; ++x) {
            const TSquare* sq = g.GetSq(x, y);
            EXPECT_EQ(sq->Pos(), QPoint(x, y));
            // Positions count from 1 but the index counts from 0: in a grid four wide, (2, 2) has
            // index 2 + 4 × 1 - 1 = 5.
            EXPECT_EQ(sq->GridIndex(), x + 4 * (y - 1) - 1);
            EXPECT_EQ(g.Square(sq->GridIndex()), sq);
        }
    // Reading order of each direction.
    EXPECT_EQ(g.SqDirec(5, true)->Pos(), QPoint(2, 2));
    // For down, the index runs along columns. With three rows, index 5 is one full column plus two
    // squares, which gives column 2, row 3, while the across order puts index 5 at (2, 2).
    EXPECT_EQ(g.SqDirec(5, false)->Pos(), QPoint(2, 3));
    EXPECT_EQ(g.SqDirec(11, false)->Pos(), QPoint(4, 3));
}

TEST(GridCore, OutsidePositionsGiveTheOneEdgeSquare)
{
    TGrid g(2, 3);
    TSquare* edge = g.EdgeSq();
    // The positions cover all four sides and a point far away. Sharing one edge square lets
    // neighbour lookups run past the border without a null test.
    for (QPoint p : {QPoint(0, 1), QPoint(4, 1), QPoint(1, 3), QPoint(1, 0), QPoint(-5, 99)})
        EXPECT_EQ(g.SqAt(p), edge) << p.x() << "," << p.y();
    EXPECT_TRUE(edge->IsBlank());
    EXPECT_FALSE(edge->LeftBar());
    EXPECT_FALSE(edge->TopBar());
    EXPECT_TRUE(edge->IsReadOnly());
    // Six squares have indices 0 to 5, so 6 is the first one past the end and also gives the edge
    // square.
    EXPECT_EQ(g.SqDirec(6, true), edge);
}

TEST(GridCore, NothingChangesTheEdgeSquare)
{
    TGrid g(2, 2);
    FakeChecker checker;
    g.SetBackgroundFiller(&checker);
    TSquare* edge = g.EdgeSq();
    // A real square is kept for comparison: a write aimed at the edge must not spill into the
    // array either.
    const TSquare* other = g.GetSq(1, 1);
    TGridImage image;
    image.SetFilePicture(TPictureKind::PNG, "x");

    // Every kind of write, directly and through the grid.
    edge->SetLetterText(QStringLiteral("A"));
    edge->SetBlockType(TBlock::Block);
    edge->SetLeftBar(true);
    edge->SetTopBar(true);
    edge->SetStart(true, true);
    edge->SetAtt(TDirSet{TDir::Down});
    edge->SetLinkedDirec(true, true);
    edge->SetSqProp(TSquareProp{TSquarePropItem::PuzVis});
    edge->SetBackColor(0xFF);
    edge->SetForeColor(0xFF);
    edge->SetBold(true);
    edge->SetLocked(true);
    edge->SetSelected(true);
    edge->SetTopLeftNumber(QStringLiteral("1"));
    edge->SetDontNumberBits(3);
    edge->SetBackgroundImage(&image);
    edge->SetEqual(*g.GetSq(2, 2));
    edge->MoveTo(3, 3);
    g.PutChar(QStringLiteral("Z"), edge);
    // GetSq(0, 1) is outside the grid and returns the edge square, so this checks the path a
    // caller takes with a bad position. The two UpdateAttribs calls below also use positions
    // outside the 2 × 2 grid.
    g.PutChar(kBlock, g.GetSq(0, 1));
    g.UpdateAttribs({0, 0});
    g.UpdateAttribs({3, 1});
    g.SelectSquare(edge);
    g.UnRemoveSquare(edge);

    EXPECT_TRUE(edge->IsBlank());
    EXPECT_EQ(edge->BlockType(), TBlock::NonBlock);
    EXPECT_FALSE(edge->LeftBar() || edge->TopBar() || edge->HasAStart() || edge->Locked());
    EXPECT_FALSE(edge->Selected() || edge->Bold() || edge->CustomDraw() || edge->PuzVisible());
    EXPECT_EQ(edge->SqProp().Bits(), 0);
    EXPECT_EQ(edge->BackColor(), clNone);
    EXPECT_TRUE(edge->TopLeftNumber().isEmpty());
    EXPECT_EQ(edge->DontNumberBits(), 0);
    EXPECT_EQ(edge->BackgroundImage(), nullptr);
    EXPECT_EQ(edge->Pos(), QPoint(0, 0));
    EXPECT_EQ(g.ClueSqCount(), 0);
    // The checker is paused for real changes only, so a refused write must not disturb it.
    EXPECT_EQ(checker.pauses, 0);
    EXPECT_TRUE(other->IsBlank());
}

TEST(GridCore, PutCharWritesLettersAndBlocks)
{
    TGrid g(1, 3);
    TSquare* sq = g.GetSq(2, 1);
    g.PutChar(QStringLiteral("A"), sq);
    EXPECT_EQ(sq->LetterText(), QStringLiteral("A"));
    g.PutChar(QStringLiteral("QU"), sq);
    EXPECT_TRUE(sq->IsRebus());
    EXPECT_EQ(sq->LetterText(), QStringLiteral("QU"));
    // Making a block also drops the letter, here the two-letter rebus, so no text stays hidden
    // beneath it. Writing a letter afterwards turns the block back into a letter square.
    g.PutChar(kBlock, sq);
    EXPECT_TRUE(sq->IsBlock());
    EXPECT_EQ(sq->WideLetter().unicode(), BlankLetter);
    g.PutChar(QStringLiteral("B"), sq);
    EXPECT_EQ(sq->BlockType(), TBlock::NonBlock);
    EXPECT_EQ(sq->LetterText(), QStringLiteral("B"));
    g.PutChar(QString(), sq);
    EXPECT_TRUE(sq->IsBlank());

    // 8-bit characters are read in the grid font's character set.
    g.Look().Font.SetCharset(0);
    g.PutChar(uint8_t('C'), sq);
    EXPECT_EQ(sq->LetterText(), QStringLiteral("C"));
    g.PutChar(uint8_t(0xD1), sq);
    EXPECT_EQ(sq->LetterText(), QStringLiteral("\u00D1"));
    g.Look().Font.SetCharset(204); // Cyrillic
    g.PutChar(uint8_t(0xD1), sq);
    EXPECT_EQ(sq->LetterText(), QStringLiteral("\u0421"));
}

TEST(GridCore, PutCharOnAVoidMakesALetterSquareAndRedraws)
{
    FakeView view;
    TGrid g(1, 3, nullptr, &view);
    Paint(g, {".~."});
    // Painting may redraw too, so the counter starts again here. Filling the void joins the two
    // separate squares into one run of three, which is why the marks show a single across start.
    view.fullRedraws = 0;
    g.PutChar(QStringLiteral("X"), g.GetSq(2, 1));
    EXPECT_EQ(g.GetSq(2, 1)->BlockType(), TBlock::NonBlock);
    EXPECT_EQ(g.GetSq(2, 1)->LetterText(), QStringLiteral("X"));
    EXPECT_EQ(view.fullRedraws, 1);
    EXPECT_EQ(Marks(g), (std::vector<QString>{"A--"}));
}

TEST(GridCore, LockedSquaresAreNotEditedNorRecorded)
{
    TGrid g(1, 3);
    FakeChecker checker;
    g.SetBackgroundFiller(&checker);
    TSquare* sq = g.GetSq(1, 1);
    g.PutChar(QStringLiteral("A"), sq);
    // The history position is taken before locking, and the pause count is reset because the first
    // PutChar already paused the checker. A refused edit must leave both untouched.
    const int entries = g.HistList()->HistPos();
    checker.pauses = 0;
    sq->SetLocked(true);
    g.PutChar(QStringLiteral("B"), sq);
    g.PutChar(kBlock, sq);
    EXPECT_EQ(sq->LetterText(), QStringLiteral("A"));
    EXPECT_EQ(g.HistList()->HistPos(), entries);
    EXPECT_EQ(checker.pauses, 0);
}

TEST(GridCore, LockedPatternAllowsOnlyLettersInLetterSquares)
{
    TGrid g(1, 3);
    // The pattern is painted before it is locked, since the lock refuses both a block on a letter
    // square and a letter on a block. Filling the blank square at column 3 leaves the pattern
    // alone and stays allowed.
    Paint(g, {"A#."});
    g.EditRules().LockedGridPattern = true;
    g.PutChar(QStringLiteral("Z"), g.GetSq(3, 1));
    EXPECT_EQ(g.GetSq(3, 1)->LetterText(), QStringLiteral("Z"));
    g.PutChar(kBlock, g.GetSq(1, 1));
    EXPECT_EQ(g.GetSq(1, 1)->LetterText(), QStringLiteral("A"));
    g.PutChar(QStringLiteral("B"), g.GetSq(2, 1));
    EXPECT_TRUE(g.GetSq(2, 1)->IsBlock());
}

TEST(GridCore, EveryChangeOfKindOrLetterPausesTheCheckerFirst)
{
    TGrid g(1, 3);
    FakeChecker checker;
    g.SetBackgroundFiller(&checker);
    TSquare* sq = g.GetSq(2, 1);
    // At each pause the square must still hold its previous state.
    QString seen;
    // The callback runs inside the pause and notes the letter and kind the square holds at that
    // moment. If a write came before the pause, the new state would show up here.
    checker.onPause = [&] {
        seen += sq->LetterTextOrBlank() + QString::number(int(sq->BlockType())) + "|";
    };

    struct Step {
        QString text;
        bool changes;
    };
    const Step steps[] = {
        {"A", true}, // blank -> letter
        {"A", false}, // same letter
        {"B", true}, // letter -> other letter
        {"BC", true}, // rebus
        {" ", true}, // -> block
        {" ", false}, // block again
        {"D", true}, // block -> letter
        {"", true}, // letter -> blank
    };
    QString before = sq->LetterTextOrBlank() + QString::number(int(sq->BlockType())) + "|";
    for (const Step& s : steps) {
        checker.pauses = 0;
        seen.clear();
        g.PutChar(s.text, sq);
        if (s.changes) {
            EXPECT_GE(checker.pauses, 1) << s.text.toStdString();
            // One edit may pause more than once, for example when both kind and letter change, so
            // only the first pause has to show the old state.
            EXPECT_TRUE(seen.startsWith(before)) << s.text.toStdString() << " saw " << seen.toStdString();
        } else {
            EXPECT_EQ(checker.pauses, 0) << s.text.toStdString();
        }
        before = sq->LetterTextOrBlank() + QString::number(int(sq->BlockType())) + "|";
    }

    // Writes that bypass PutChar pause as well.
    checker.pauses = 0;
    // The setters pause the checker on their own, so code that writes to a square directly keeps
    // the same rule as PutChar.
    g.GetSq(3, 1)->SetLetterText(QStringLiteral("K"));
    EXPECT_EQ(checker.pauses, 1);
    g.GetSq(3, 1)->SetBlockType(TBlock::Void);
    EXPECT_EQ(checker.pauses, 2);
    g.GetSq(1, 1)->SetEqual(*g.GetSq(3, 1));
    EXPECT_GE(checker.pauses, 3);
    // After the pauses the checker's two signals are still set: it is asked to stop its pass and
    // to wait. Nothing in this test releases it.
    EXPECT_EQ(checker.WantingQuit.load(), TBackgroundFillerPort::QuitStopPass);
    EXPECT_TRUE(checker.WantPause.load());
}

TEST(GridCore, PutCharOnAClueSquareReplacesItAndKeepsTheOldOne)
{
    TGrid g(3, 3);
    FakeChecker checker;
    g.SetBackgroundFiller(&checker);
    auto made = std::make_unique<TClueSquare>(&g, 0, 2, 2);
    made->SetBackColor(0x00FF00);
    // ReplaceSquare takes ownership, puts the new square in the array and returns it. The plain
    // square it displaced moves to DeletedSquares, hence the count of 1 before any letter is
    // written.
    TSquare* cs = g.ReplaceSquare(std::move(made));
    g.UpdateAttribs({2, 2});
    EXPECT_EQ(g.ClueSqCount(), 1);
    EXPECT_EQ(g.GetSq(2, 2), cs);
    EXPECT_EQ(g.DeletedSquares().size(), 1u);

    checker.pauses = 0;
    // From here cs is no longer in the grid, but DeletedSquares still owns it, so the pointer
    // stays valid for the checks below. Callers must fetch the square again through GetSq to reach
    // the new one.
    g.PutChar(QStringLiteral("A"), cs);
    TSquare* now = g.GetSq(2, 2);
    EXPECT_NE(now, cs);
    EXPECT_FALSE(now->IsClueSquare());
    EXPECT_EQ(now->LetterText(), QStringLiteral("A"));
    EXPECT_EQ(now->BackColor(), 0x00FF00u); // properties carried over
    EXPECT_GE(checker.pauses, 1);
    // The clue square is kept (for undo), and no longer counted.
    ASSERT_EQ(g.DeletedSquares().size(), 2u);
    EXPECT_EQ(g.DeletedSquares().back().get(), cs);
    EXPECT_EQ(cs->BlockType(), TBlock::ClueBlock);
    EXPECT_EQ(g.ClueSqCount(), 0);
    // Both the clue square and the new square were recorded before changing.
    const auto& items = g.HistList()->HistItems();
    // The first entry holds a marker for the clue square in place of a letter. The second has
    // empty text because the new plain square was recorded while still blank, before it received
    // the A.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].Ch, QString(QChar(HistClueSquare)));
    EXPECT_EQ(items[1].Ch, QString());
    EXPECT_EQ(QPoint(items[1].X, items[1].Y), QPoint(2, 2));
    // Marks are right again around the new letter square.
    EXPECT_EQ(Marks(g), (std::vector<QString>{"BDD", "A--", "A--"}));
    // A square kept for undo is never written by the grid.
    g.PutChar(QStringLiteral("Z"), cs);
    EXPECT_EQ(g.GetSq(2, 2)->LetterText(), QStringLiteral("A"));
}

TEST(GridCore, ClueSquareCountFollowsTheArray)
{
    TGrid g(2, 2);
    TSquare* cs = g.ReplaceSquare(std::make_unique<TClueSquare>(&g, 0, 1, 1));
    EXPECT_EQ(g.ClueSqCount(), 1);
    // The count covers bend marks as well as clue squares, so one square that is both adds two. It
    // falls to 1 when the clue square is replaced and to 0 when the mark on the plain square is
    // removed.
    cs->SetLinkedDirec(true, true);
    EXPECT_EQ(g.ClueSqCount(), 2);
    TSquare* plain = g.MakePlainSquare(cs);
    // The bend mark travels with the properties; the clue square leaves.
    EXPECT_TRUE(plain->GetLinkedDirec(true));
    EXPECT_EQ(g.ClueSqCount(), 1);
    // A square outside the array changes nothing in the count.
    cs->SetLinkedDirec(false, true);
    EXPECT_EQ(g.ClueSqCount(), 1);
    plain->SetLinkedDirec(true, false);
    EXPECT_EQ(g.ClueSqCount(), 0);
    // The constructor takes row before column, so this square is at row 3 of a two-row grid and is
    // refused. So is a square that was made for another grid.
    EXPECT_THROW(g.ReplaceSquare(std::make_unique<TSquare>(&g, 0, 3, 1)), std::invalid_argument);
    TGrid other(2, 2);
    EXPECT_THROW(g.ReplaceSquare(std::make_unique<TSquare>(&other, 0, 1, 1)), std::invalid_argument);
}

TEST(GridCore, BlockInARowMarksTheRunsAfterIt)
{
    // Middle of a five-wide row: the square after the block starts a slot
    // only when two letter squares follow.
    struct Case {
        int column;
        QString marks;
    };
    // With the block at 3, columns 1-2 and 4-5 are both long enough, so both start words. With the
    // block at 4, column 5 is left alone and starts nothing.
    const Case cases[] = {
        {3, "A-DA-"},
        {4, "A--D-"},
        {2, "-DA--"},
        {5, "A---D"},
    };
    for (const Case& c : cases) {
        TGrid g(2, 5);
        g.PutChar(kBlock, g.GetSq(c.column, 1));
        QString row = Marks(g)[0];
        // Down marks of row 1 are all there except on the block itself.
        QString expected;
        for (int x = 1; x <= 5; ++x) {
            const bool across = c.marks[x - 1] == QLatin1Char('A');
            const bool down = x != c.column;
            // Only the A marks of the table are read; down starts come from the block's column.
            // For a block at 3 the row becomes BD-BD.
            expected += across && down ? 'B' : across ? 'A' : down ? 'D' : '-';
        }
        EXPECT_EQ(row, expected) << c.column;
        if (c.column < 5) {
            EXPECT_FALSE(g.GetSq(c.column, 2)->HasStart(false)); // one square below: no slot
        }
    }
}

TEST(GridCore, OneLetterWordsFormSlots)
{
    TGrid g(3, 3);
    g.Fill().MinWdLen = 1;
    Paint(g, {"#.#", ".#.", "#.#"});
    EXPECT_EQ(Marks(g), (std::vector<QString>{"-B-", "B-B", "-B-"}));
    g.Fill().MinWdLen = 2;
    // The new minimum length takes effect on the marks when the square is rewritten, so a block
    // and then a letter are put there. The lone letter is now shorter than 2 and loses both
    // starts.
    g.PutChar(kBlock, g.GetSq(2, 1));
    g.PutChar(QStringLiteral("A"), g.GetSq(2, 1));
    EXPECT_EQ(Marks(g)[0], QStringLiteral("---"));
}

TEST(GridCore, BarsEndRuns)
{
    TGrid g(1, 4);
    // A left bar begins a new run at its own square. The bar at 3 gives runs 1-2 and 3-4; the next
    // one, at 2, leaves columns 1 and 2 as single squares, so only the run from 3 remains a word.
    g.GetSq(3, 1)->SetLeftBar(true);
    g.UpdateAttribs({3, 1});
    EXPECT_EQ(Marks(g), (std::vector<QString>{"A-A-"}));
    g.GetSq(2, 1)->SetLeftBar(true);
    g.UpdateAttribs({2, 1});
    EXPECT_EQ(Marks(g), (std::vector<QString>{"--A-"}));
}

TEST(GridCore, NonLetterSquareRemovesArrowsPointingThroughIt)
{
    TGrid g(5, 5);
    using D = TDirecClue;
    auto place = [&](int x, int y, DirSet arrows) {
        // The constructor wants row before column, the reverse of this helper's own x, y order.
        auto cs = std::make_unique<TClueSquare>(&g, 0, y, x);
        cs->SetDirecs(arrows);
        return static_cast<TClueSquare*>(g.ReplaceSquare(std::move(cs)));
    };
    // S = (3, 3); clue squares around it with arrows through S and others.
    TClueSquare* right = place(4, 3, {D::LClue, D::RClue});
    TClueSquare* right2 = place(5, 3, {D::LClue});
    TClueSquare* below = place(3, 4, {D::UClue, D::DClue});
    TClueSquare* above2 = place(3, 1, {D::DClue});
    TClueSquare* aboveRight = place(4, 2, {D::DLeft, D::LDown, D::DClue});
    TClueSquare* far = place(1, 1, {D::RClue});
    // Arrows are dropped one by one, not square by square: (4, 3) loses left but keeps right.
    // Distance does not matter, as (5, 3) and (3, 1) show, and bent arrows count too: from (4, 2),
    // left-then-down reaches (3, 3) by way of (3, 2).
    g.PutChar(kBlock, g.GetSq(3, 3));
    EXPECT_EQ(right->Direcs(), (DirSet{D::RClue}));
    EXPECT_TRUE(right2->Direcs().Empty());
    EXPECT_EQ(below->Direcs(), (DirSet{D::DClue}));
    EXPECT_TRUE(above2->Direcs().Empty());
    EXPECT_EQ(aboveRight->Direcs(), (DirSet{D::DClue}));
    EXPECT_EQ(far->Direcs(), (DirSet{D::RClue}));
}

TEST(GridCore, CursorMovesStayInsideAndSkipPictureVoids)
{
    FakeView view;
    FakeGridHost host;
    TGrid g(2, 3, &host, &view);
    g.SetCursorPos({3, 2});
    EXPECT_EQ(g.CursorPos(), QPoint(3, 2));
    EXPECT_EQ(g.CurSq(), g.GetSq(3, 2));
    g.SetCursorPos({4, 2});
    EXPECT_EQ(g.CursorPos(), QPoint(3, 2));
    g.GetSq(1, 1)->SetBlockType(TBlock::PictureVoid);
    const int draws = view.draws;
    // A move onto a picture void is refused but still draws once, so the cursor stays visible at
    // its old place.
    g.SetCursorPos({1, 1});
    EXPECT_EQ(g.CursorPos(), QPoint(3, 2));
    EXPECT_EQ(view.draws, draws + 1); // redrawn where it was

    // Advancing stops at the edge and before a picture void.
    g.SetCursorPos({2, 1});
    g.AdvanceCursor();
    EXPECT_EQ(g.CursorPos(), QPoint(3, 1));
    view.redrawn.clear();
    // At the right edge there is nowhere to go, yet the current square is redrawn because its
    // contents may just have changed.
    g.AdvanceCursor();
    EXPECT_EQ(g.CursorPos(), QPoint(3, 1));
    EXPECT_EQ(view.redrawn, (std::vector<QRect>{QRect(QPoint(3, 1), QPoint(3, 1))}));
    g.SetCurDirec(false);
    EXPECT_EQ(host.direction, QStringLiteral("¢"));
    g.AdvanceCursor();
    EXPECT_EQ(g.CursorPos(), QPoint(3, 2));
    g.SetCursorPos({1, 2});
    g.SetCurDirec(false);
    g.AdvanceCursor(); // bottom edge
    EXPECT_EQ(g.CursorPos(), QPoint(1, 2));
    g.SetCursorPos({1, 2});
    g.SetCurDirec(false);
    EXPECT_GT(host.statusUpdates, 0);
}

TEST(GridCore, ChangeDirecEndsTheUndoOperation)
{
    FakeGridHost host;
    TGrid g(2, 2, &host);
    g.PutChar(QStringLiteral("A"), g.GetSq(1, 1));
    // After a letter the undo operation is still open. Changing direction closes it, so typing in
    // the new direction does not join the earlier step.
    EXPECT_FALSE(g.HistList()->EndOp());
    g.ChangeDirec();
    EXPECT_FALSE(g.CurDirec());
    EXPECT_TRUE(g.HistList()->EndOp());
    g.ChangeDirec();
    EXPECT_TRUE(g.CurDirec());
    EXPECT_EQ(host.direction, QStringLiteral("¡"));
}

TEST(GridCore, NonBlockCursorSquareScansForwardAndWraps)
{
    TGrid g(2, 3);
    Paint(g, {"#.#", "###"});
    g.SetCursorPos({3, 1});
    // From (3, 1) the search passes the three blocks of row 2, wraps to the top and stops at (2,
    // 1), the only letter square.
    g.SetNonBlockCursorSquare();
    EXPECT_EQ(g.CursorPos(), QPoint(2, 1));
    g.PutChar(kBlock, g.GetSq(2, 1));
    g.SetNonBlockCursorSquare(); // nothing to find: stays
    EXPECT_EQ(g.CursorPos(), QPoint(2, 1));
}

TEST(GridCore, CursorScrollsIntoView)
{
    FakeView view;
    TGrid g(10, 10, nullptr, &view);
    g.Layout().CellSize = 20;
    view.scrolling = true;
    view.scroll.ClientWidth = 100;
    view.scroll.ClientHeight = 100;
    view.scroll.Margin = 5;
    g.Input().MouseJustDown = true;
    g.SetCursorPos({8, 2});
    // Column 8 lies right of the window: the position puts it in view.
    ASSERT_EQ(view.scrolls.size(), 1u);
    // A window of 100 pixels shows five columns of 20, so column 8 becomes the last visible one
    // when the first three are scrolled off: 3 × 20 = 60. Row 2 is already in view, which is why
    // there is only one scroll.
    EXPECT_EQ(view.scrolls[0], std::make_pair(Qt::Horizontal, (8 - 100 / 20) * 20));
    EXPECT_EQ(view.mouseMoves.size(), 1u);
    // The press flag is used up by the first scroll, so the pointer is moved once per press and
    // not on later cursor moves.
    EXPECT_FALSE(g.Input().MouseJustDown);
    // Back to column 1: the window scrolls left by the hidden amount.
    view.scrolls.clear();
    g.SetCursorPos({1, 2});
    ASSERT_EQ(view.scrolls.size(), 1u);
    EXPECT_EQ(view.scrolls[0].second, 0);
    EXPECT_EQ(view.mouseMoves.size(), 1u); // no press this time
}

TEST(GridCore, SelectAllTypeSelectsByKindAndFill)
{
    FakeView view;
    TGrid g(2, 3, nullptr, &view);
    Paint(g, {"A.#", ".B#"});
    // The first flag limits the choice to filled squares, the second to blank ones. Each call
    // replaces the previous selection and leaves the cursor on the last match in reading order,
    // here B at (2, 2).
    g.SelectAllType(TBlock::NonBlock, true, false);
    EXPECT_TRUE(g.GetSq(1, 1)->Selected());
    EXPECT_TRUE(g.GetSq(2, 2)->Selected());
    EXPECT_FALSE(g.GetSq(2, 1)->Selected());
    EXPECT_TRUE(g.Input().SomeSel);
    EXPECT_EQ(g.CursorPos(), QPoint(2, 2));
    g.SelectAllType(TBlock::NonBlock, false, true);
    EXPECT_FALSE(g.GetSq(1, 1)->Selected());
    EXPECT_TRUE(g.GetSq(2, 1)->Selected());
    EXPECT_EQ(g.CursorPos(), QPoint(1, 2));
    // The grid has no voids, so nothing matches, but the old selection must still be cleared and
    // SomeSel reset.
    g.SelectAllType(TBlock::Void, false, false);
    EXPECT_FALSE(g.Input().SomeSel);
    EXPECT_FALSE(g.GetSq(2, 1)->Selected());

    g.SelectSquare(g.GetSq(3, 1));
    EXPECT_TRUE(g.GetSq(3, 1)->Selected());
    g.SelectSquare(g.GetSq(3, 1));
    EXPECT_FALSE(g.GetSq(3, 1)->Selected());
}

TEST(GridCore, UnlockAllClearsEveryLock)
{
    FakeGridHost host;
    FakeView view;
    TGrid g(2, 2, &host, &view);
    EXPECT_FALSE(g.HasLockedSquares());
    g.GetSq(2, 2)->SetLocked(true);
    g.EditRules().LockedGrid = true;
    g.EditRules().LockedBars = true;
    g.EditRules().LockedGridPattern = true;
    EXPECT_TRUE(g.HasLockedSquares());
    g.UpdateLockedIcon();
    EXPECT_EQ(host.lockText, QStringLiteral("⚿"));
    // Earlier redraws are dropped so that the list shows UnlockAll alone. Only the square that was
    // really locked is drawn again, although three grid-wide locks are lifted too.
    view.redrawn.clear();
    g.UnlockAll();
    EXPECT_FALSE(g.EditRules().LockedGrid || g.EditRules().LockedBars || g.EditRules().LockedGridPattern);
    EXPECT_FALSE(g.HasLockedSquares());
    EXPECT_TRUE(g.HasChanged());
    EXPECT_TRUE(host.lockText.isEmpty());
    EXPECT_EQ(view.redrawn, (std::vector<QRect>{QRect(QPoint(2, 2), QPoint(2, 2))}));
}

TEST(GridCore, SquareRedrawWidensWhileArrowsExist)
{
    FakeView view;
    TGrid g(3, 3, nullptr, &view);
    g.SquareRedraw({1, 1});
    EXPECT_EQ(view.redrawn.back(), QRect(QPoint(1, 1), QPoint(1, 1)));
    // One bend mark anywhere is enough to widen every redraw by a square on each side, because
    // arrows can reach into neighbours. The area is cut at the border, so (1, 1) grows to (2, 2)
    // only.
    g.GetSq(3, 3)->SetLinkedDirec(true, true);
    g.SquareRedraw({1, 1});
    EXPECT_EQ(view.redrawn.back(), QRect(QPoint(1, 1), QPoint(2, 2)));
    g.SquareRedraw({2, 2});
    EXPECT_EQ(view.redrawn.back(), QRect(QPoint(1, 1), QPoint(3, 3)));
}

TEST(GridCore, SquareWithNumberFindsTheFirst)
{
    TGrid g(2, 2);
    g.GetSq(2, 1)->SetTopLeftNumber(QStringLiteral("2"));
    g.GetSq(1, 2)->SetTopLeftNumber(QStringLiteral("2"));
    // Both squares carry the number 2. Reading order goes by rows, so (2, 1) comes before (1, 2),
    // and a number nobody has gives null.
    EXPECT_EQ(g.SquareWithNumber(QStringLiteral("2")), g.GetSq(2, 1));
    EXPECT_EQ(g.SquareWithNumber(QStringLiteral("9")), nullptr);
}

TEST(GridCore, NoPortsInstalledIsSafe)
{
    // Neither host nor view is given, so each call below has to check for them before reporting.
    // Only the first row is painted, with a void, a clue square and a block.
    TGrid g(3, 3);
    g.SetCursorPos({2, 2});
    g.AdvanceCursor();
    g.ChangeDirec();
    g.SquareRedraw({1, 1});
    g.UnlockAll();
    g.SelectAllType(TBlock::NonBlock, false, false);
    Paint(g, {"~*#"});
    EXPECT_EQ(g.GetSq(1, 1)->BlockType(), TBlock::Void);
    EXPECT_TRUE(g.GetSq(2, 1)->IsClueSquare());
    EXPECT_EQ(g.GetSq(3, 1)->BlockType(), TBlock::Block);
}

TEST(GridCore, PuzzleKindsChangeOnce)
{
    FakeGridHost host;
    FakeView view;
    TGrid g(2, 2, &host, &view);
    g.FileState().OrigTemplate = QStringLiteral("Base");
    g.EditRules().Sym = TSymmetry::NormSym;
    // Numbers are assigned first so that the empty number text checked later shows that the change
    // to a word search removed them.
    g.GetNewNumbers();
    g.SetWordSearch();
    EXPECT_EQ(g.Kind().PuzzleStyle, TPuzzleStyle::pzWordSearch);
    EXPECT_EQ(g.FileState().OrigTemplate, QStringLiteral("Base (Sopa De Letras)"));
    EXPECT_EQ(g.EditRules().Sym, TSymmetry::NoSym);
    EXPECT_TRUE(g.GetSq(2, 2)->PuzVisible());
    EXPECT_TRUE(g.GetSq(1, 1)->TopLeftNumber().isEmpty());
    EXPECT_FALSE(g.ClueSettings().Numbered);
    EXPECT_TRUE(g.Look().HideLines && g.WordSearch().DrawCircleMode && g.WordSearch().KeyWordsInSol
                && !g.WordSearch().KeyWordsInPuz);
    EXPECT_EQ(view.zooms, 1);
    EXPECT_EQ(host.clueMenuHidden, 1);
    g.SetWordSearch(); // already one: the template name is not extended again
    EXPECT_EQ(g.FileState().OrigTemplate, QStringLiteral("Base (Sopa De Letras)"));

    // Coming from a word search, the new kind must undo its settings: squares are no longer marked
    // visible, lines show again and circle mode is off. The template name keeps the earlier suffix
    // and gains another.
    g.SetSudoku();
    EXPECT_EQ(g.Kind().PuzzleStyle, TPuzzleStyle::pzSudoku);
    EXPECT_EQ(g.FileState().OrigTemplate, QStringLiteral("Base (Sopa De Letras) (Sudoku)"));
    EXPECT_FALSE(g.GetSq(2, 2)->PuzVisible());
    EXPECT_FALSE(g.Look().HideLines || g.WordSearch().DrawCircleMode);
    EXPECT_EQ(host.clueMenuHidden, 2);
}
