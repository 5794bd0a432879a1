// Keyboard and mouse editing: typing, cursor rules, selection, the
// double-click, keywords, and what a running fill or another view allows.

#include "EditFakes.h"

#include "TestSupport.h"

#include <QClipboard>
#include <QGuiApplication>

#include <functional>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

TEST(Typing, LettersAdvanceInTheWordDirectionAndUpperCase)
{
    EditGrid e(3, 4, {"....", ".#..", "~..."});
    // The cursor starts at (1, 1) going across, so three letters leave it on the fourth square.
    e.Type(QStringLiteral("cat"));
    EXPECT_EQ(e.Rows()[0], QStringLiteral("CAT."));
    EXPECT_EQ(e->CursorPos(), QPoint(4, 1));
    EXPECT_EQ(e->GetSq(1, 1)->TopLeftNumber(), QStringLiteral("1")); // renumbered

    e->SetCursorPos({2, 1});
    // Tab turns the word direction without moving the cursor: the o overwrites the A at (2, 1),
    // and the step after it goes down to (2, 2). The cursor may rest on that block, but a letter
    // typed there is dropped.
    e.Key(VK_TAB);
    EXPECT_FALSE(e->CurDirec());
    e.Type(QStringLiteral("o"));
    EXPECT_EQ(e.Rows()[0], QStringLiteral("COT."));
    EXPECT_EQ(e->CursorPos(), QPoint(2, 2));
    e.Type(QStringLiteral("x")); // on a block: nothing
    EXPECT_TRUE(e->GetSq(2, 2)->IsBlock());
    EXPECT_EQ(e->CursorPos(), QPoint(2, 2));

    e->SetCursorPos({1, 3}); // a void becomes a letter square
    e.Type(QStringLiteral("q"));
    EXPECT_EQ(e.Rows()[2], QStringLiteral("Q..."));

    // A control character clears the selection and writes nothing.
    e->SetCursorPos({3, 3});
    e->SelectWordAt({3, 3}, true, false);
    ASSERT_TRUE(e->Input().SomeSel);
    QChar ctl(8);
    e->GridKeyPress(ctl);
    EXPECT_FALSE(e->Input().SomeSel);
    EXPECT_TRUE(e->GetSq(3, 3)->IsBlank());
}

// Backspace clears the cursor's square and then steps back, or on when Shift is held; Delete
// clears without a step. A rebus is cleared as one unit, not letter by letter.
TEST(Typing, RebusBackspaceAndDelete)
{
    EditGrid e(1, 5, {"ABCDE"});
    e->PutChar(QStringLiteral("TH"), e->GetSq(3, 1));
    EXPECT_EQ(e.Rows()[0], QStringLiteral("AB+DE"));
    e->SetCursorPos({3, 1});
    EXPECT_TRUE(e.Key(VK_BACK));
    EXPECT_TRUE(e->GetSq(3, 1)->IsBlank());
    EXPECT_EQ(e->CursorPos(), QPoint(2, 1));
    EXPECT_TRUE(e.Key(VK_BACK, ShiftKey()));
    EXPECT_EQ(e.Rows()[0], QStringLiteral("A..DE"));
    EXPECT_EQ(e->CursorPos(), QPoint(3, 1)); // Shift moves on
    e->SetCursorPos({1, 1});
    EXPECT_TRUE(e.Key(VK_BACK));
    EXPECT_EQ(e->CursorPos(), QPoint(1, 1)); // no move at the edge
    // The Backspace at (1, 1) has already removed the A, so clearing the D leaves only the E.
    e->SetCursorPos({4, 1});
    EXPECT_TRUE(e.Key(VK_DELETE));
    EXPECT_EQ(e.Rows()[0], QStringLiteral("....E"));
    EXPECT_EQ(e->CursorPos(), QPoint(4, 1)); // Delete stays

    // Typing over a rebus replaces it with one letter.
    e->PutChar(QStringLiteral("QU"), e->GetSq(5, 1));
    e->SetCursorPos({5, 1});
    e.Type(QStringLiteral("z"));
    EXPECT_EQ(e->GetSq(5, 1)->LetterText(), QStringLiteral("Z"));
}

// The selected squares are the letter at (1, 1) and the block at (3, 1). With Alt the letter goes
// and the block stays. Without it the block goes too, along with its partner at (1, 3), which was
// never selected, while the letters C and D beside the partner are untouched.
TEST(Typing, DeleteWithASelection)
{
    EditGrid e(3, 3, {"AB#", "...", "#CD"});
    e->SetSymmetry(TSymmetry::NormSym);
    for (QPoint p : {QPoint(1, 1), QPoint(3, 1)}) {
        e->GetSq(p.x(), p.y())->SetSelected(true);
        e->Input().SomeSel = true;
    }
    EXPECT_TRUE(e.Key(VK_DELETE, Alt())); // letters only
    EXPECT_EQ(e.Rows(), (std::vector<QString>{".B#", "...", "#CD"}));
    EXPECT_TRUE(e.Key(VK_DELETE)); // a block goes with its partners
    EXPECT_EQ(e.Rows(), (std::vector<QString>{".B.", "...", ".CD"}));
    // Both blocks return in one step. The A does not, because the first Delete was an operation of
    // its own.
    e.UndoOp();
    EXPECT_EQ(e.Rows(), (std::vector<QString>{".B#", "...", "#CD"}));
}

TEST(Typing, EditsAtTheGridAskTheReviewWindowToFollow)
{
    // Each edit starts from a 3 x 3 grid with the cursor at (2, 2); the
    // review window shows answers and numbers, so each must ask it to
    // rebuild, and a cursor move must not.
    const struct {
        const char* name;
        std::function<void(EditGrid&)> edit;
        bool asks;
    } cases[] = {
        {"a typed letter", [](EditGrid& e) { e.Type(QStringLiteral("x")); }, true},
        {"a block with the space bar", [](EditGrid& e) { e.Key(VK_SPACE); }, true},
        {"Backspace", [](EditGrid& e) { e.Key(VK_BACK); }, true},
        {"Delete", [](EditGrid& e) { e.Key(VK_DELETE); }, true},
        {"a double click on the square",
         [](EditGrid& e) {
             // GridDblClick is given no position; the press before it tells the grid which square
             // is meant.
             const QPoint p = EditGrid::Pixel(2, 2);
             e->MouseDown(TMouseButton::mbLeft, {}, p.x(), p.y());
             e->GridDblClick();
         },
         true},
        {"undo of a typed letter",
         [](EditGrid& e) {
             e.Type(QStringLiteral("x"));
             // Typing the letter has asked for an update already, so the count starts again to
             // measure the undo by itself.
             e.host.reviewUpdates = 0;
             e.UndoOp();
         },
         true},
        {"an arrow key", [](EditGrid& e) { e.Key(VK_RIGHT); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EditGrid e(3, 3, {"AB.", "...", "..."});
        e->SetCursorPos({2, 2});
        c.edit(e);
        // Compared with zero because the rule is whether an edit asks at all, not how many times.
        EXPECT_EQ(e.host.reviewUpdates > 0, c.asks);
    }
}

// Enter goes to the start of the next line in the word direction: the next row when going across,
// the next column when going down. The steps share one cursor, so each expectation depends on the
// key before it.
TEST(Cursor, EnterTabArrowsAndJumps)
{
    EditGrid e(3, 5, {"..#..", ".....", "#...."});
    e->SetCursorPos({3, 3});
    EXPECT_TRUE(e.Key(VK_RETURN));
    EXPECT_EQ(e->CursorPos(), QPoint(1, 1)); // last row wraps
    e->SetCurDirec(false);
    e->SetCursorPos({5, 2});
    e.Key(VK_RETURN);
    EXPECT_EQ(e->CursorPos(), QPoint(1, 1)); // last column wraps
    e.Key(VK_RETURN);
    EXPECT_EQ(e->CursorPos(), QPoint(2, 1));

    e.Key(VK_TAB);
    EXPECT_TRUE(e->CurDirec());
    EXPECT_TRUE(e->HistList()->EndOp());
    e.Key(VK_LEFT);
    // The first Left reaches column 1 from column 2; the second has nowhere to go and must not
    // wrap.
    e.Key(VK_LEFT);
    EXPECT_EQ(e->CursorPos(), QPoint(1, 1));
    e.Key(VK_UP);
    EXPECT_EQ(e->CursorPos(), QPoint(1, 1));

    // Ctrl jumps between slot starts of the row.
    e.Key(VK_RIGHT, Ctrl());
    EXPECT_EQ(e->CursorPos(), QPoint(4, 1));
    e.Key(VK_RIGHT, Ctrl());
    EXPECT_EQ(e->CursorPos(), QPoint(5, 1)); // no more starts: the last square
    e.Key(VK_LEFT, Ctrl());
    EXPECT_EQ(e->CursorPos(), QPoint(4, 1));
    e.Key(VK_LEFT, Ctrl());
    EXPECT_EQ(e->CursorPos(), QPoint(1, 1));

    // Right/Down with the toggle setting switch the direction first.
    e.host.rightDownToggle = true;
    e->SetCurDirec(false);
    // The first Right is spent on turning the direction and leaves the cursor in place; the second
    // one moves it.
    e.Key(VK_RIGHT);
    EXPECT_TRUE(e->CurDirec());
    EXPECT_EQ(e->CursorPos(), QPoint(1, 1));
    e.Key(VK_RIGHT);
    EXPECT_EQ(e->CursorPos(), QPoint(2, 1));

    // Page keys scroll the window; Home and End go to the ends of the line
    // in the word direction, with Ctrl to the corners of the grid.
    EXPECT_TRUE(e.Key(VK_NEXT));
    EXPECT_TRUE(e.Key(VK_END));
    EXPECT_EQ(e->CursorPos(), QPoint(e->xmax(), 1));
    EXPECT_TRUE(e.Key(VK_HOME));
    EXPECT_EQ(e->CursorPos(), QPoint(1, 1));
    e->SetCurDirec(false);
    // Going down, End takes the last row of column 1 although that square is a block.
    e.Key(VK_END);
    EXPECT_EQ(e->CursorPos(), QPoint(1, e->ymax()));
    e.Key(VK_END, Ctrl());
    EXPECT_EQ(e->CursorPos(), QPoint(e->xmax(), e->ymax()));
    e.Key(VK_HOME, Ctrl());
    EXPECT_EQ(e->CursorPos(), QPoint(1, 1));
    EXPECT_FALSE(e.Key(VK_INSERT));
}

TEST(Cursor, CtrlEnterWritesForcedLettersWhenTheCheckerOffersThem)
{
    EditGrid e(2, 2);
    // The forced letter is away from the cursor, which stands at (1, 1), so writing it cannot be
    // mistaken for typing at the cursor.
    e->GetSq(2, 2)->SetForcedStatus(u'Q', QStringLiteral("Q"));
    // Without the checker's offer the key acts as a plain Enter and moves to the next row.
    e.Key(VK_RETURN, Ctrl());
    EXPECT_TRUE(e->GetSq(2, 2)->IsBlank());
    EXPECT_EQ(e->CursorPos(), QPoint(1, 2));
    e.host.insight.Enabled = true;
    e.host.insight.Forced = true;
    // Now the cursor must stay. A plain Enter from the last row would wrap to (1, 1), so the
    // unchanged position shows that the letters were written instead of a move.
    e.Key(VK_RETURN, Ctrl());
    EXPECT_EQ(e->GetSq(2, 2)->LetterText(), QStringLiteral("Q"));
    EXPECT_EQ(e->CursorPos(), QPoint(1, 2));
}

TEST(Cursor, PasteWordWithCtrlShiftV)
{
    EditGrid e(1, 5);
    // The blanks, tab and line end around the word must be stripped, or they would take up
    // squares.
    QGuiApplication::clipboard()->setText(QStringLiteral("  \tHOLA\r\n"));
    TKeyCode key = VK_Letter('V');
    // KeyDown is called directly because the test needs the key's value afterwards, not just
    // whether it was consumed.
    e->KeyDown(key, {TShiftItem::ssCtrl, TShiftItem::ssShift});
    EXPECT_EQ(key, VK_Letter('V')); // goes on to the inherited handling
    EXPECT_EQ(e.Rows(), (std::vector<QString>{"HOLA."}));
    // The word counts as one edit: four letters, one request to the review window.
    EXPECT_EQ(e.host.reviewUpdates, 1);
    // A different text, so that a paste by mistake would show in the squares.
    QGuiApplication::clipboard()->setText(QStringLiteral("XY"));
    key = VK_Letter('V');
    e->KeyDown(key, Ctrl()); // plain Ctrl+V is not the grid's
    EXPECT_EQ(e.Rows(), (std::vector<QString>{"HOLA."}));
}

// While a fill runs, keys steer it instead of the grid. In the order pressed: Left is Previous,
// Alt+Right is RefillFromStart, Escape is Cancel and Space does nothing; then the comma is
// Previous, '>' is Next and Enter is Accept. None of the keys sent through KeyDown is consumed.
TEST(Modes, FillAndOtherViewsLeaveTheGridAlone)
{
    EditGrid e(2, 2);
    e.host.fillEngineStatus = QStringLiteral("filling 42%");
    e->Fill().Filling = true;
    EXPECT_FALSE(e.Key(VK_LEFT));
    EXPECT_FALSE(e.Key(VK_RIGHT, Alt()));
    EXPECT_FALSE(e.Key(VK_ESCAPE));
    EXPECT_FALSE(e.Key(VK_SPACE));
    for (QChar c : {QChar(u','), QChar(u'>'), QChar(13)}) {
        QChar k = c;
        e->GridKeyPress(k);
    }
    using B = IGridHost::TFillButton;
    EXPECT_EQ(e.host.buttons,
              (std::vector<B>{B::Previous, B::RefillFromStart, B::Cancel, B::Previous, B::Next, B::Accept}));
    // A click during a fill puts the engine's state in the status bar and leaves the cursor where
    // it was.
    e.Click(2, 2);
    EXPECT_EQ(e.host.status, QStringLiteral("filling 42%"));
    EXPECT_EQ(e->CursorPos(), QPoint(1, 1));
    e->Undo();
    EXPECT_TRUE(e->GetSq(1, 1)->IsBlank());

    e->Fill().Filling = false;
    e->ViewState().SolutionView = true;
    EXPECT_FALSE(e.Key(VK_SPACE));
    e.Type(QStringLiteral("a"));
    e.Click(2, 2);
    EXPECT_EQ(e.Rows(), (std::vector<QString>{"..", ".."}));
    EXPECT_EQ(e->CursorPos(), QPoint(1, 1));
    e->Undo();
    // Space, typing, the click and Undo add up to a single refusal, so the rest are turned away
    // without CheckEditView refusing them.
    EXPECT_EQ(e.services.editViewRefusals, 1);
}

TEST(Mouse, RightButtonOnALetterOnlyPlacesTheCursorWithoutTheSearchDialogs)
{
    EditGrid e(2, 2, {"#.", ".."});
    e.dialogs.wordSearchDialogs = false;
    for (const TShiftState s : {TShiftState{}, Ctrl(), TShiftState{TShiftItem::ssCtrl, TShiftItem::ssShift}, Alt()}) {
        // Put back for each round; otherwise the cursor would already be on (2, 1) and the move
        // could not be seen.
        e->SetCursorPos({1, 2});
        e.Click(2, 1, s, TMouseButton::mbRight);
        EXPECT_EQ(e->CursorPos(), QPoint(2, 1));
    }
    EXPECT_TRUE(e.dialogs.autoFinds.empty());
    EXPECT_TRUE(e.dialogs.wordFinds.empty());
    // A block still opens its properties.
    e.Click(1, 1, {}, TMouseButton::mbRight);
    EXPECT_EQ(e.dialogs.calls, (std::vector<bool>{false}));
}

TEST(Mouse, CellAtPointClampsIntoTheGrid)
{
    EditGrid e(4, 5);
    EXPECT_EQ(e->CellAtPoint(0, 0), QPoint(1, 1));
    EXPECT_EQ(e->CellAtPoint(-50, 3), QPoint(1, 1));
    // With the 2-pixel border taken off, the point is (20, 39): 20 / 20 puts it in column 2, and
    // 39 / 20 still in row 2. The next point is (19, 40), one pixel less and one more, which gives
    // column 1 and row 3.
    EXPECT_EQ(e->CellAtPoint(2 + 20, 2 + 39), QPoint(2, 2));
    EXPECT_EQ(e->CellAtPoint(2 + 19, 2 + 40), QPoint(1, 3));
    EXPECT_EQ(e->CellAtPoint(5000, 5000), QPoint(5, 4));
}

TEST(Mouse, ClicksAndDragsSelect)
{
    EditGrid e(4, 4);
    e.Click(2, 2);
    EXPECT_EQ(e->CursorPos(), QPoint(2, 2));
    EXPECT_FALSE(e->Input().SomeSel);

    // Shift-click spans a rectangle from the old cursor.
    e.Click(3, 4, ShiftKey());
    EXPECT_EQ(e->SelectedSquares(false).size(), 6u);
    e.Click(4, 4, ShiftKey()); // extends from the same anchor
    EXPECT_EQ(e->SelectedSquares(false).size(), 9u);
    e.Click(1, 1); // a plain click clears
    EXPECT_TRUE(e->SelectedSquares(false).empty());
    // With nothing selected, the argument true makes the cursor's square stand in for a selection.
    EXPECT_EQ(e->SelectedSquares(true).size(), 1u);

    // Ctrl-clicks collect single squares and toggle them.
    e.Click(3, 1, Ctrl());
    e.Click(4, 4, Ctrl());
    EXPECT_EQ(e->SelectedSquares(false).size(), 3u);
    e.Click(4, 4, Ctrl());
    EXPECT_EQ(e->SelectedSquares(false).size(), 2u);

    // A drag selects the rectangle it covers.
    e.Click(1, 1);
    const QPoint a = EditGrid::Pixel(1, 1), b = EditGrid::Pixel(2, 3);
    e->MouseDown(TMouseButton::mbLeft, {}, a.x(), a.y());
    e->MouseMove({}, b.x(), b.y());
    e->MouseUp(TMouseButton::mbLeft, {}, b.x(), b.y());
    EXPECT_EQ(e->SelectedSquares(false).size(), 6u);
    EXPECT_EQ(e->CursorPos(), QPoint(2, 3));
    // Moves without the button down do nothing.
    const QPoint c = EditGrid::Pixel(4, 4);
    e->MouseMove({}, c.x(), c.y());
    EXPECT_EQ(e->CursorPos(), QPoint(2, 3));
}

// The press is 2 pixels inside the cell's corner and the moves stay within the same cell, so no
// selection starts. Five pixels down is too little to turn the direction, eleven is enough, and a
// step to the left does not turn it back.
TEST(Mouse, DragInsideTheCursorCellSwitchesTheDirection)
{
    EditGrid e(3, 3);
    const QPoint p = EditGrid::Pixel(2, 2, 2, 2);
    e->MouseDown(TMouseButton::mbLeft, {}, p.x(), p.y());
    e->MouseMove({}, p.x(), p.y() + 5); // not far enough
    EXPECT_TRUE(e->CurDirec());
    e->MouseMove({}, p.x(), p.y() + 11);
    EXPECT_FALSE(e->CurDirec());
    e->MouseMove({}, p.x() - 1, p.y() + 11); // left never switches
    EXPECT_FALSE(e->CurDirec());
    e->MouseUp(TMouseButton::mbLeft, {}, p.x(), p.y());
}

TEST(Mouse, RightButtonOpensPropertiesOrAsksAutoFind)
{
    EditGrid e(2, 2, {"#.", ".."});
    e.Click(1, 1, {}, TMouseButton::mbRight);
    EXPECT_EQ(e.dialogs.calls, (std::vector<bool>{false}));
    e.Click(2, 1, Ctrl(), TMouseButton::mbRight);
    e.Click(2, 1, {TShiftItem::ssCtrl, TShiftItem::ssShift}, TMouseButton::mbRight);
    e.Click(2, 1, Alt(), TMouseButton::mbRight);
    // Ctrl: the longest run cut at its trailing blanks; Ctrl+Shift: any
    // length; Alt: the other direction, to the suggestion dialog.
    ASSERT_EQ(e.dialogs.wordFinds.size(), 2u);
    EXPECT_EQ(e.dialogs.wordFinds[0].SearchText, QStringLiteral("?*"));
    EXPECT_EQ(e.dialogs.wordFinds[1].SearchText, QStringLiteral("\\^..$"));
    ASSERT_EQ(e.dialogs.autoFinds.size(), 1u);
    // Row 1 has just one open square at (2, 1), so a template of two blanks can only be column 2.
    EXPECT_EQ(e.dialogs.autoFinds[0].Template, QString(2, QChar(BlankLetter)));
}

// A double click near an inner edge toggles the bar there, and elsewhere in the cell it acts on
// the square. A bar on the right of a square is held as the left bar of its neighbour, so the edge
// of (2, 2) is read from (3, 2).
TEST(DoubleClick, EdgesToggleBarsAndCentresApplyTheBlockAction)
{
    EditGrid e(5, 5);
    e->SetSymmetry(TSymmetry::NormSym);
    const auto dbl = [&](QPoint px, TShiftState s = {}) {
        e->MouseDown(TMouseButton::mbLeft, s, px.x(), px.y());
        e->MouseUp(TMouseButton::mbLeft, s, px.x(), px.y());
        e->GridDblClick();
    };
    // One pixel left of the inner edge between columns 2 and 3.
    dbl(EditGrid::Pixel(2, 2, 19, 10));
    EXPECT_TRUE(e->GetSq(3, 2)->LeftBar());
    // Half a turn of the 5 x 5 grid takes the edge after column 2 in row 2 to the edge after
    // column 3 in row 4, which is the left side of (4, 4).
    EXPECT_TRUE(e->GetSq(4, 4)->LeftBar()); // the partner edge
    // The same distance from the outer border: nothing.
    dbl(EditGrid::Pixel(5, 2, 19, 10));
    dbl(EditGrid::Pixel(1, 2, 0, 10));
    int bars = 0;
    // Counts the bars of the whole grid, so one set by mistake anywhere would show, not just at
    // the border.
    for (int i = 0; i < e->xmaxymax(); ++i)
        bars += e->Square(i)->LeftBar() + e->Square(i)->TopBar();
    EXPECT_EQ(bars, 2);
    // A horizontal edge.
    dbl(EditGrid::Pixel(1, 3, 10, 0));
    EXPECT_TRUE(e->GetSq(1, 3)->TopBar());

    // The centre: block with symmetry; again: blank; with Alt: clue squares.
    dbl(EditGrid::Pixel(1, 1));
    EXPECT_TRUE(e->GetSq(1, 1)->IsBlock());
    EXPECT_TRUE(e->GetSq(5, 5)->IsBlock());
    dbl(EditGrid::Pixel(1, 1));
    EXPECT_TRUE(e->GetSq(5, 5)->IsBlank());
    // The partner of (2, 1) is (6 - 2, 6 - 1) = (4, 5). One undo must clear both squares.
    dbl(EditGrid::Pixel(2, 1), Alt());
    EXPECT_TRUE(e->GetSq(2, 1)->IsClueSquare());
    EXPECT_TRUE(e->GetSq(4, 5)->IsClueSquare());
    e.UndoOp();
    EXPECT_TRUE(e->GetSq(2, 1)->IsBlank());
    EXPECT_TRUE(e->GetSq(4, 5)->IsBlank());

    e->EditRules().LockedGridPattern = true;
    dbl(EditGrid::Pixel(3, 3));
    EXPECT_TRUE(e->GetSq(3, 3)->IsBlank());
    e->EditRules().LockedGridPattern = false;
    e->EditRules().LockedGrid = true;
    dbl(EditGrid::Pixel(3, 3));
    // This is the edge whose bar was set at the start. If the lock let the click through, the bar
    // would be toggled off, so finding it still there is the proof.
    dbl(EditGrid::Pixel(2, 2, 19, 10));
    EXPECT_TRUE(e->GetSq(3, 3)->IsBlank());
    EXPECT_TRUE(e->GetSq(3, 2)->LeftBar());
}

TEST(Bars, PlacingOrRemovingABarRenumbersAtOnce)
{
    // On an open 4 x 4 grid a bar left of (3, 2) starts an across word there.
    const QString before = QStringLiteral("1 2 3 4|5 . . .|6 . . .|7 . . .");
    // The new word takes number 6, and the starts of rows 3 and 4 move up to 7 and 8.
    const QString barred = QStringLiteral("1 2 3 4|5 . 6 .|7 . . .|8 . . .");
    struct Case {
        const char* how;
        std::function<void(EditGrid&)> toggle;
    } cases[] = {
        {"Alt+Right",
         [](EditGrid& e) {
             // Set inside the action because it runs twice, once to place the bar and once to
             // remove it from the same square.
             e->SetCursorPos({2, 2});
             e.Key(VK_RIGHT, Alt());
         }},
        {"double-click on the edge",
         [](EditGrid& e) {
             const QPoint p = EditGrid::Pixel(2, 2, 19, 10);
             e->MouseDown(TMouseButton::mbLeft, {}, p.x(), p.y());
             e->MouseUp(TMouseButton::mbLeft, {}, p.x(), p.y());
             e->GridDblClick();
         }},
    };
    for (const Case& c : cases) {
        EditGrid e(4, 4);
        // Without symmetry there is no partner bar, which would start another word and shift the
        // numbers further.
        e->SetSymmetry(TSymmetry::NoSym);
        // Numbers the open grid once. It is not called again, so later changes in the numbers must
        // come from the toggles themselves.
        e->UpdateNumbers();
        const auto numbers = [&e] {
            QStringList rows;
            for (int y = 1; y <= e->ymax(); ++y) {
                QStringList row;
                for (int x = 1; x <= e->xmax(); ++x) {
                    const QString n = e->GetSq(x, y)->TopLeftNumber();
                    row << (n.isEmpty() ? QStringLiteral(".") : n);
                }
                rows << row.join(QLatin1Char(' '));
            }
            return rows.join(QLatin1Char('|'));
        };
        ASSERT_EQ(numbers(), before) << c.how;
        c.toggle(e);
        ASSERT_TRUE(e->GetSq(3, 2)->LeftBar()) << c.how;
        EXPECT_EQ(numbers(), barred) << c.how;
        c.toggle(e);
        ASSERT_FALSE(e->GetSq(3, 2)->LeftBar()) << c.how;
        EXPECT_EQ(numbers(), before) << c.how;
    }
}

TEST(DoubleClick, GridsWithoutBlocksTakeTheNearestEdge)
{
    EditGrid e(3, 3);
    e->EditRules().NoBlocks = true;
    // The point is 2 pixels from the top of the cell and 8 from its left, so the top edge is the
    // nearest. The second point, at (17, 8), is closest to the right edge, which is the left bar
    // of (3, 2).
    e->MouseDown(TMouseButton::mbLeft, {}, EditGrid::Pixel(2, 2, 8, 2).x(), EditGrid::Pixel(2, 2, 8, 2).y());
    e->GridDblClick();
    EXPECT_TRUE(e->GetSq(2, 2)->TopBar());
    e->MouseDown(TMouseButton::mbLeft, {}, EditGrid::Pixel(2, 2, 17, 8).x(), EditGrid::Pixel(2, 2, 17, 8).y());
    e->GridDblClick();
    EXPECT_TRUE(e->GetSq(3, 2)->LeftBar());
    EXPECT_FALSE(e->GetSq(2, 2)->IsBlock());
}

TEST(Selection, WordsLettersAndSelectedWord)
{
    EditGrid e(4, 4, {"CAT#", "O.A.", "W.R.", "#..."});
    e->SetCursorPos({2, 1});
    e->SelectWord(true, false);
    EXPECT_EQ(e->SelectedSquares(false).size(), 3u);
    EXPECT_TRUE(e->IsSlotSelected({1, 1}, true, false));
    // The down slot from (1, 1) shares only its first square with the selection, and that is not
    // enough.
    EXPECT_FALSE(e->IsSlotSelected({1, 1}, false, false));
    QPoint start;
    bool across = false;
    EXPECT_EQ(e->SelectedWord({2, 1}, start, across), QStringLiteral("CAT"));
    EXPECT_EQ(start, QPoint(1, 1));
    EXPECT_TRUE(across);

    // Two squares across and three down through the left one: the down word.
    e->ClearSelection();
    // The row through (3, 2) has two selected squares and the column has three, so the longer run
    // wins. The word is the selected run, not the slot: column 3 goes on to a blank in row 4,
    // which is left out.
    for (QPoint p : {QPoint(3, 1), QPoint(4, 2), QPoint(3, 2), QPoint(3, 3)})
        e->GetSq(p.x(), p.y())->SetSelected(true);
    e->Input().SomeSel = true;
    EXPECT_EQ(e->SelectedWord({3, 2}, start, across), QStringLiteral("TAR"));
    EXPECT_EQ(start, QPoint(3, 1));
    EXPECT_FALSE(across);

    e->SelectLetter(QStringLiteral("A"));
    EXPECT_EQ(e->SelectedSquares(false).size(), 2u);
    e->Kind().CodeHintLetters = QStringLiteral("OW");
    e->SelectCodeHintLetters();
    EXPECT_EQ(e->SelectedSquares(false).size(), 2u);
    // The O is at (1, 2) and the W at (1, 3); the cursor ends on the second of them.
    EXPECT_EQ(e->CursorPos(), QPoint(1, 3));
    // The two lists together must cover the 4 x 4 grid, so a square missing from both or present
    // in both would upset the sum.
    EXPECT_EQ(e->LetterSquares().size() + e->NonLetterSquares().size(), 16u);

    // A blank in the slot counts as selected only with OnlyBlanks.
    e->ClearSelection();
    e->GetSq(2, 2)->SetSelected(true);
    e->Input().SomeSel = true;
    EXPECT_FALSE(e->IsSlotSelected({2, 1}, false, false));
    e->GetSq(2, 3)->SetSelected(true);
    e->GetSq(2, 4)->SetSelected(true);
    EXPECT_FALSE(e->IsSlotSelected({2, 1}, false, false));
    // With the last argument true only the blanks need to be selected. The A at (2, 1) is not,
    // which is why the same slot failed just before.
    EXPECT_TRUE(e->IsSlotSelected({2, 1}, false, true));
}

// A drag with Shift in this mode lays a keyword from the press to the last square in line with it.
// Through (2, 2), (3, 2) and (3, 3) the diagonal reads A, G, M. The drag must leave no selection
// start behind, hence the check for x = 0.
TEST(Keywords, StraightKeywordsDrawnAndDeletedByDragging)
{
    EditGrid e(5, 5, {"ABCDE", "FGHIJ", "KLMNO", "PQRST", "UVWXY"});
    e->WordSearch().DrawCircleMode = true;
    e->Kind().PuzzleStyle = TPuzzleStyle::pzWordSearch;
    const auto drag = [&](QPoint from, std::vector<QPoint> via) {
        const QPoint a = EditGrid::Pixel(from.x(), from.y());
        e->MouseDown(TMouseButton::mbLeft, ShiftKey(), a.x(), a.y());
        QPoint last = a;
        for (QPoint c : via) {
            last = EditGrid::Pixel(c.x(), c.y());
            e->MouseMove({}, last.x(), last.y());
        }
        e->MouseUp(TMouseButton::mbLeft, {}, last.x(), last.y());
    };
    drag({1, 1}, {{2, 2}, {3, 2}, {3, 3}});
    ASSERT_EQ(e->KeyWords.size(), 1u);
    EXPECT_EQ(e->KeyWords[0]->StartP, QPoint(1, 1));
    EXPECT_EQ(e->KeyWords[0]->EndP, QPoint(3, 3)); // (3, 2) is off the diagonal
    EXPECT_EQ(e.host.status, QStringLiteral("Palabra clave: AGM"));
    EXPECT_TRUE(e->HasChanged());
    EXPECT_EQ(e->Input().SelStart.x(), 0);

    // Without a move both ends would be the same square, and no keyword of one letter may be made.
    drag({2, 2}, {}); // released on the start: nothing
    EXPECT_EQ(e->KeyWords.size(), 1u);

    drag({3, 3}, {{2, 2}, {1, 1}}); // the same word backwards deletes it
    EXPECT_TRUE(e->KeyWords.empty());
    // Deleting the keyword also clears its text from the status bar.
    EXPECT_EQ(e.host.status, QString());

    e->EditRules().LockedGrid = true;
    drag({1, 1}, {{1, 3}});
    EXPECT_TRUE(e->KeyWords.empty());
}

TEST(Keywords, BentKeywordsByCtrlClicks)
{
    EditGrid e(8, 8);
    e->WordSearch().DrawCircleMode = true;
    e.Click(1, 1, Ctrl());
    e.Click(2, 1, Ctrl());
    e.Click(2, 2, Ctrl());
    // Removing the middle point closes the gap, so (2, 2) becomes the second point, at index 1.
    e.Click(2, 1, Ctrl()); // a point again: removed
    EXPECT_EQ(e->Input().SelKeyWord.Npoints, 2);
    EXPECT_EQ(e->Input().SelKeyWord.Points[1], QPoint(2, 2));
    TKeyCode ctrl = VK_CONTROL;
    // Letting go of Ctrl finishes the keyword: the points collected so far move into KeyWords and
    // the working copy is emptied for the next one.
    e->KeyUp(ctrl, {});
    ASSERT_EQ(e->KeyWords.size(), 1u);
    EXPECT_EQ(e->KeyWords[0]->Npoints, 2);
    EXPECT_EQ(e->Input().SelKeyWord.Npoints, 0);
    EXPECT_TRUE(e->WordSearch().KeyWordsInPuz); // the first keyword of a crossword
    EXPECT_FALSE(e->WordSearch().KeyWordsInSol);
    EXPECT_EQ(e.host.keywordCommands, (std::vector<TKeyWord*>{e->KeyWords[0].get()}));

    // At most 50 points.
    for (int i = 0; i < 51; ++i)
        e->ToggleKeyWordPoint(QPoint(i % 8 + 1, i / 8 + 1));
    EXPECT_EQ(e->Input().SelKeyWord.Npoints, TKeyWord::MaxPoints);
    // A double-click does nothing while a bent keyword is being built.
    e->GridDblClick();
    EXPECT_TRUE(e->GetSq(2, 7)->IsBlank());
    // Selecting no keyword drops the points collected so far.
    e->SelectKeyWord(nullptr);
    EXPECT_EQ(e->Input().SelKeyWord.Npoints, 0);
}

TEST(Keywords, FlipMovesKeywordsAndPictures)
{
    EditGrid e(2, 4);
    auto k = std::make_unique<TKeyWord>();
    k->StartP = {1, 2};
    k->EndP = {4, 2};
    e->KeyWords.push_back(std::move(k));
    auto picture = std::make_unique<TPasteImage>();
    picture->ImageX = 3;
    picture->ImageY = 1;
    picture->ImageW = 2;
    picture->ImageH = 1;
    e->PasteImages.push_back(std::move(picture));
    // Flipping swaps columns with rows. The keyword from (1, 2) to (4, 2) becomes (2, 1) to (2,
    // 4), and the picture at (3, 1), 2 wide and 1 high, moves to (1, 3) and becomes 1 wide and 2
    // high. Width and height must swap along with the position, or the picture would cover other
    // squares.
    e->FlipPattern();
    EXPECT_EQ(e->KeyWords[0]->StartP, QPoint(2, 1));
    EXPECT_EQ(e->KeyWords[0]->EndP, QPoint(2, 4));
    const TPasteImage& moved = *e->PasteImages[0];
    EXPECT_EQ(QRect(moved.ImageX, moved.ImageY, moved.ImageW, moved.ImageH), QRect(1, 3, 1, 2));
}

// On a letter square the symbol goes in as if typed, in upper case. The square at (3, 1) is a
// block and takes no letter, so there the main window is shown instead.
TEST(InsertSymbol, TypesOrBringsTheMainWindowForward)
{
    EditGrid e(1, 3, {"..#"});
    e->InsertSymbol(QChar(u'ñ'));
    EXPECT_EQ(e->GetSq(1, 1)->LetterText(), QStringLiteral("Ñ"));
    EXPECT_EQ(e.host.mainShown, 0);
    e->SetCursorPos({3, 1});
    e->InsertSymbol(QChar(u'a'));
    EXPECT_EQ(e.host.mainShown, 1);
}
