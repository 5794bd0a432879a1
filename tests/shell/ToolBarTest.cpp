// The main window's tool bar and lower panel as a user meets them: the grid
// buttons, the view tabs, the selection mode, the grid check, the Options
// menu's hint item and the notepad.

#include "base/Hints.h"
#include "clues/ui/QXRichEdit.h"
#include "grid/Grid.h"
#include "grid/GridServices.h"
#include "grid/History.h"
#include "richtext/RichDocument.h"
#include "shell/CWWin.h"
#include "shell/Main.h"
#include "shell/MainMenus.h"
#include "shell/NotepadDi.h"
#include "tests/shell/PuzzleWindowFixture.h"
#include "tests/shell/ShellFixture.h"

#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QMenu>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QTextBlock>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// Works a real main window through its actions, view tabs and notepad, and compares the widgets
// with the grid's data. Open builds a puzzle window from rows of text, updates the buttons and
// lets events settle; the tests then find actions and bars by object name and trigger them. What a
// command tells the user is read from the recorded message boxes, a shared list that SetUp clears.
// In the notepad tests typed text lives in the memo until it is handed to the grid by saving,
// switching puzzles or closing, so the grid's notes are checked only after one of these.
class ToolBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MsgBoxes().Clear();
        main.show();
    }
    // Each string is a row of squares, with '#' for a blocked one; the default is a 5 by 5 grid
    // with two of them.
    TCWWin* Open(const std::vector<QString>& rows = {".....", ".#...", ".....", "...#.", "....."})
    {
        TCWWin* w = OpenPaintedWindow(main, rows);
        main.UpdateButtons(true);
        Settle();
        return w;
    }
    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // These lookups go by object name and give null when nothing matches, so renaming an object in
    // the main window breaks the tests that use it.
    QAction* Tool(const char* name) const { return main.findChild<QAction*>(QString::fromLatin1(name)); }
    QToolBar* Panel() const { return main.findChild<QToolBar*>(QStringLiteral("TabPanel")); }
    QTabBar* Tabs() const { return main.findChild<QTabBar*>(QStringLiteral("ViewTabs")); }

    // A member, so each test has a main window of its own, destroyed with the fixture.
    TMain main;
};

} // namespace

TEST_F(ToolBarTest, ButtonsFollowThePuzzleKind)
{
    struct Case {
        const char* what;
        TPuzzleStyle style;
        bool coded;
        bool find, findEnabled, editClue, checkGrid, sudCheck, insight, dropDown;
    };
    // The Sudoku check is expected only where a solver factory is present, so this column follows
    // the program as built.
    const bool solver = bool(SudokuFactory());
    // Coded is a crossword numbered by letter: it differs from the plain one only in losing clue
    // editing and the grid check. Word search shows Find but keeps it disabled, which is why
    // visible and enabled are separate columns.
    const Case cases[] = {
        {"crossword", TPuzzleStyle::pzCrossword, false, true, true, true, true, false, true, true},
        {"coded", TPuzzleStyle::pzCrossword, true, true, true, true, false, false, true, true},
        // A hidden action is a disabled one.
        {"sudoku", TPuzzleStyle::pzSudoku, false, false, false, false, false, solver, false, false},
        {"word search", TPuzzleStyle::pzWordSearch, false, true, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        TCWWin* w = Open();
        w->TheGrid->Kind().PuzzleStyle = c.style;
        if (c.coded)
            w->TheGrid->ClueSettings().Numbering = TNumberingMethod::ByLetter;
        // The kind was changed directly in the grid's data, so the tool bar has to be told to read
        // it again.
        main.SetToolBar(TFillState::NoFill);
        EXPECT_EQ(Tool("FindButton")->isVisible(), c.find) << c.what;
        EXPECT_EQ(Tool("FindButton")->isEnabled(), c.findEnabled) << c.what;
        EXPECT_EQ(Tool("EditClueButton")->isEnabled(), c.editClue) << c.what;
        EXPECT_EQ(Tool("ReviewBut")->isEnabled(), c.editClue) << c.what;
        EXPECT_EQ(Tool("CheckGridBut")->isVisible(), c.checkGrid) << c.what;
        EXPECT_EQ(Tool("SudCheckBut")->isVisible(), c.sudCheck) << c.what;
        EXPECT_EQ(Tool("GridInsightBut")->isVisible(), c.insight) << c.what;
        EXPECT_EQ(Tool("AutoFillButton")->menu() != nullptr, c.dropDown) << c.what;
        for (const char* name : {"UndoButton", "ChangeDirecButton", "PropertyButton", "AutoFillButton", "SaveButton"})
            EXPECT_TRUE(Tool(name)->isVisible()) << c.what << " " << name;
        EXPECT_TRUE(Panel()->isVisible()) << c.what;
        w->close();
        delete w;
        Settle();
    }
}

TEST_F(ToolBarTest, FillStateAndViewSetThePanels)
{
    TCWWin* w = Open();
    struct Case {
        TFillState F;
        int view;
        bool panel, fillPanel;
        int tab;
    };
    // The tab panel and the fill panel trade places: while filling or asking about a fill only the
    // fill panel shows. A tab of -1 means that the current tab is not checked.
    const Case cases[] = {
        {TFillState::NoFill, 0, true, false, 0},     {TFillState::NoFill, 1, true, false, 1},
        {TFillState::NoFill, 2, true, false, 2},     {TFillState::Filling, 0, false, true, -1},
        {TFillState::FillQuery, 0, false, true, -1},
    };
    for (const Case& c : cases) {
        w->TheGrid->ChangePuzView(c.view);
        // No fill is running here. The state comes from the argument alone, so each one can be
        // tried without an engine.
        main.SetToolBar(c.F);
        EXPECT_EQ(Panel()->isVisible(), c.panel) << int(c.F) << "/" << c.view;
        EXPECT_EQ(main.FillPanel->isVisible(), c.fillPanel) << int(c.F) << "/" << c.view;
        if (c.tab >= 0) {
            EXPECT_EQ(Tabs()->currentIndex(), c.tab) << c.view;
        }
    }
}

TEST_F(ToolBarTest, TabsSwitchTheView)
{
    TCWWin* w = Open();
    const TGrid& g = *w->TheGrid;
    // The signal is emitted by hand, which tests the reaction to a click without needing a mouse
    // position. Tab 2 is the solution, 1 the puzzle and 0 the editing view.
    emit Tabs()->tabBarClicked(2);
    EXPECT_TRUE(g.ViewState().SolutionView);
    emit Tabs()->tabBarClicked(1);
    EXPECT_TRUE(g.ViewState().FPuzView);
    emit Tabs()->tabBarClicked(0);
    EXPECT_TRUE(g.ViewState().EditView);
    // The views exclude each other, so going back to editing must clear both other flags.
    EXPECT_FALSE(g.ViewState().FPuzView || g.ViewState().SolutionView);
}

TEST_F(ToolBarTest, UndoDirectionAndSelectionButtons)
{
    TCWWin* w = Open();
    TGrid& g = *w->TheGrid;
    g.PutChar(QStringLiteral("Q"), g.GetSq(1, 1));
    // The end of the operation is marked in the history, so that a single undo takes the letter
    // back.
    g.HistList()->SetEndOp(true);
    ASSERT_EQ(g.GetSq(1, 1)->LetterText(), QStringLiteral("Q"));
    Tool("UndoButton")->trigger();
    EXPECT_NE(g.GetSq(1, 1)->LetterText(), QStringLiteral("Q"));

    // True is across. The starting direction is read rather than assumed, and the button shows the
    // direction now in use: from across, the first trigger gives the down arrow and the second the
    // right arrow again.
    const bool across = g.CurDirec();
    Tool("ChangeDirecButton")->trigger();
    EXPECT_NE(g.CurDirec(), across);
    EXPECT_EQ(Tool("ChangeDirecButton")->text(), across ? QStringLiteral("\u2193") : QStringLiteral("\u2192"));
    Tool("ChangeDirecButton")->trigger();
    EXPECT_EQ(Tool("ChangeDirecButton")->text(), across ? QStringLiteral("\u2192") : QStringLiteral("\u2193"));

    Tool("RingBut")->trigger();
    EXPECT_TRUE(g.WordSearch().DrawCircleMode);
    // The two buttons are one choice of mode, so turning one on must release the other.
    EXPECT_FALSE(Tool("SelBut")->isChecked());
    Tool("SelBut")->trigger();
    EXPECT_FALSE(g.WordSearch().DrawCircleMode);
    // The mode of another puzzle shows when it becomes the working one.
    g.WordSearch().DrawCircleMode = true;
    // Setting the field moves no button; SetToolBar takes the mode from the grid.
    main.SetToolBar(TFillState::NoFill);
    EXPECT_TRUE(Tool("RingBut")->isChecked());
}

TEST_F(ToolBarTest, GridCheckTellsWhenAllSlotsHaveClues)
{
    // With every square blocked there is no word that could lack a clue, and the empty case counts
    // as success.
    TCWWin* w = Open({"##", "##"});
    // The mask is shared by the whole program, so it is reset in case hints were left switched
    // off.
    SetHintsOffMask(0);
    Tool("CheckGridBut")->trigger();
    EXPECT_TRUE(AskedTexts().contains(QStringLiteral("OK - todas las palabras tienen pistas")))
        << AskedTexts().join("|").toStdString();
    EXPECT_FALSE(w->TheGrid->Input().SomeSel);
}

// 4 words, one with a clue: the check reports the others and puts the
// cursor on the first word without one; no all-clear.
TEST_F(ToolBarTest, GridCheckReportsUnwrittenCluesAndGoesToTheFirst)
{
    // The words are CAT and TOP across and again CAT and TOP down. The middle row and column are
    // cut by '#' into single squares, which are no words. One of the four gets a clue, so three
    // must be reported.
    TCWWin* w = Open({"CAT", "A#O", "TOP"});
    TGrid& g = *w->TheGrid;
    g.UpdateNumbers();
    g.GetSq(1, 1)->GetMakeClue(true)->TextClue = QStringLiteral("Felino");
    // The cursor starts in the opposite corner, so finding it at (1, 1) proves that the check
    // moved it.
    g.SetCursorPos({3, 3});
    SetHintsOffMask(0);
    MsgBoxes().Clear();
    Tool("CheckGridBut")->trigger();
    const QStringList asked = AskedTexts();
    EXPECT_FALSE(asked.contains(QStringLiteral("OK - todas las palabras tienen pistas")))
        << asked.join("|").toStdString();
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(asked.back().contains(QStringLiteral("3 palabras no tienen pista"))) << asked.back().toStdString();
    // The first word without a clue: 1 down.
    EXPECT_EQ(g.CursorPos(), QPoint(1, 1));
    // 1 across starts on the same square and has its clue, so only the direction shows that 1 down
    // was found.
    EXPECT_FALSE(g.CurDirec());

    // Every word with a clue: now the all-clear.
    g.GetSq(1, 1)->GetMakeClue(false)->TextClue = QStringLiteral("Gato");
    g.GetSq(3, 1)->GetMakeClue(false)->TextClue = QStringLiteral("Tapa");
    g.GetSq(1, 3)->GetMakeClue(true)->TextClue = QStringLiteral("Cima");
    MsgBoxes().Clear();
    Tool("CheckGridBut")->trigger();
    EXPECT_TRUE(AskedTexts().contains(QStringLiteral("OK - todas las palabras tienen pistas")))
        << AskedTexts().join("|").toStdString();
    g.SetHasChanged(false);
}

TEST_F(ToolBarTest, WithoutPuzzlesThePuzzleCommandsHide)
{
    TCWWin* a = Open();
    TCWWin* b = Open();
    // Closing one of two leaves the commands.
    b->close();
    SettleEvents();
    EXPECT_TRUE(Tool("UndoButton")->isVisible());
    EXPECT_TRUE(Panel()->isVisible());
    // Closing the last hides them.
    a->close();
    SettleEvents();
    // With no puzzle open these actions must be hidden, not merely disabled.
    for (const char* name : {"SaveButton", "FindButton", "AutoFillButton", "ChangeDirecButton", "UndoButton",
                             "EditClueButton", "PropertyButton", "ReviewBut", "SudCheckBut"})
        EXPECT_FALSE(Tool(name)->isVisible()) << name;
    EXPECT_FALSE(Panel()->isVisible());
    EXPECT_FALSE(main.WindowMenu1->menuAction()->isVisible());
    EXPECT_FALSE(main.FileMenu->findChild<QAction*>("Save1")->isVisible());
    // Opening a puzzle again shows that the hiding is undone and not final.
    Open();
    EXPECT_TRUE(Tool("UndoButton")->isVisible());
    EXPECT_TRUE(Panel()->isVisible());
}

TEST_F(ToolBarTest, HintsComeBackFromTheOptionsMenu)
{
    QAction* item = Tool("EnableHintMen");
    ASSERT_NE(item, nullptr);
    // Hints switched off are kept in two places, a bit mask and a list of names. The menu item
    // must be enabled when either holds something, and triggering it must empty both.
    SetHintsOffMask(0);
    SetHintsOffNames({});
    // The item's state is renewed by this call, so it is repeated after each change to the two
    // stores.
    main.Options1Click();
    EXPECT_FALSE(item->isEnabled());
    SetHintsOffNames({"AlgunIndicio"});
    main.Options1Click();
    EXPECT_TRUE(item->isEnabled());
    SetHintsOffNames({});
    SetHintsOffMask(0x2000000);
    main.Options1Click();
    ASSERT_TRUE(item->isEnabled());
    item->trigger();
    EXPECT_EQ(HintsOffMask(), 0u);
    EXPECT_TRUE(HintsOffNames().isEmpty());
    EXPECT_EQ(AskedTexts(), QStringList{"Todos los mensajes de indicio se reactivaron."});
}

// ---- notepad -------------------------------------------------------------------

namespace {

TNotepadDi* OpenNotepad(TMain& main)
{
    // Goes through the menu action, as a user does, so the main window creates the notepad and
    // knows about it.
    main.findChild<QAction*>(QStringLiteral("NotepadMen"))->trigger();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    // Read after the events have run. The main window gives null again once the notepad is closed.
    return main.Notepad();
}

} // namespace

TEST_F(ToolBarTest, NotesKeepBoldAlignmentAndSizeThroughTheFile)
{
    TCWWin* w = Open();
    TNotepadDi* pad = OpenNotepad(main);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(pad->Grid(), w->TheGrid);
    // The memo keeps the focus up to the save, so the notes cannot reach the grid through a loss
    // of focus.
    pad->Memo->setFocus();
    QTest::keyClicks(pad->Memo, "nota ");
    // With nothing selected, bold and size apply to the text typed next, so only "grande" gets
    // them. Centring applies to the whole paragraph.
    pad->BoldButton->trigger();
    pad->FontSize->setValue(20);
    pad->CenterAlign->trigger();
    QTest::keyClicks(pad->Memo, "grande");
    // Saving hands the notes over even while the notepad has the focus.
    QByteArray bytes;
    {
        // The inner block ends the buffer's life before the bytes are read back.
        QBuffer out(&bytes);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        w->Save(out, false);
    }
    EXPECT_FALSE(w->TheGrid->Texts().NotepadText.isEmpty());
    EXPECT_TRUE(w->TheGrid->HasChanged());

    // Reopened: a window read from those bytes shows the same notes.
    QBuffer in;
    in.setData(bytes);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    TCWWin* other = nullptr;
    main.ReadFrom(in, false, false, other, false);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->TheGrid->Texts().NotepadText.isEmpty());
    // The open notepad is pointed at the puzzle that was read back, so its memo must be filled
    // from the stored notes.
    pad->SetGrid(other->TheGrid);
    Settle();
    EXPECT_EQ(pad->Memo->toPlainText(), QStringLiteral("nota grande"));
    QTextCursor c(pad->Memo->document());
    // charFormat describes the character before the position. "nota " takes the first five
    // characters, so 8 lies within "grande" and 2 within the plain part.
    c.setPosition(8);
    EXPECT_GE(c.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(qRound(c.charFormat().fontPointSize()), 20);
    EXPECT_TRUE(c.blockFormat().alignment() & Qt::AlignHCenter);
    c.setPosition(2);
    EXPECT_LT(c.charFormat().fontWeight(), QFont::Bold);
}

TEST_F(ToolBarTest, NotepadLeavesAnUneditedPuzzleUnchanged)
{
    TCWWin* w = Open();
    w->TheGrid->Texts().NotepadText.clear();
    TNotepadDi* pad = OpenNotepad(main);
    ASSERT_NE(pad, nullptr);
    // Closing hands the notes over, and a memo nobody typed in must not count as a change.
    pad->close();
    Settle();
    EXPECT_FALSE(w->TheGrid->HasChanged());
    EXPECT_EQ(main.Notepad(), nullptr);

    // With stored notes too: opening, switching and closing change nothing.
    TCWWin* b = Open();
    b->TheGrid->UpdateNotepad(QStringLiteral("{\\rtf1\\ansi hola\\par}"));
    // Cleared after the notes are stored, so that only the notepad could raise the flag from here
    // on.
    b->TheGrid->SetHasChanged(false);
    pad = OpenNotepad(main);
    EXPECT_EQ(pad->Memo->toPlainText(), QStringLiteral("hola"));
    // Switching away and back makes the notepad leave and load each puzzle with nothing typed,
    // which must not mark either as changed.
    pad->SetGrid(w->TheGrid);
    pad->SetGrid(b->TheGrid);
    pad->close();
    Settle();
    EXPECT_FALSE(b->TheGrid->HasChanged());
    EXPECT_FALSE(w->TheGrid->HasChanged());
}

TEST_F(ToolBarTest, EscapeClosesTheNotepadAndKeepsTheNotes)
{
    TCWWin* w = Open();
    TNotepadDi* pad = OpenNotepad(main);
    ASSERT_NE(pad, nullptr);
    QTest::keyClicks(pad->Memo, "recordar");
    // The key goes to the memo, not to the window around it, so Escape has to work from inside the
    // text.
    QTest::keyClick(pad->Memo, Qt::Key_Escape);
    Settle();
    EXPECT_EQ(main.Notepad(), nullptr);
    EXPECT_TRUE(w->TheGrid->HasChanged());
    // The notes are stored as RTF, so the words are looked for in the plain text.
    EXPECT_TRUE(RTFToPlainText(w->TheGrid->Texts().NotepadText).contains(QStringLiteral("recordar")));
}

TEST_F(ToolBarTest, NotepadFollowsTheWorkingPuzzleAndSurvivesItsGrid)
{
    TCWWin* a = Open();
    TNotepadDi* pad = OpenNotepad(main);
    ASSERT_NE(pad, nullptr);
    QTest::keyClicks(pad->Memo, "de a");
    TCWWin* b = Open();
    main.MdiArea()->setActiveSubWindow(b);
    // Called directly, so the switch does not depend on the window system delivering an
    // activation.
    b->DoActivate();
    Settle();
    EXPECT_EQ(pad->Grid(), b->TheGrid);
    EXPECT_TRUE(pad->Memo->toPlainText().isEmpty());
    // The text typed for the first puzzle must be handed to it before the memo is loaded for the
    // second; the other order would lose it or put it in the wrong puzzle.
    EXPECT_TRUE(RTFToPlainText(a->TheGrid->Texts().NotepadText).contains(QStringLiteral("de a")));
    // Closing b makes a the working puzzle again: its notes come back.
    b->TheGrid->SetHasChanged(false);
    // The changed flag was cleared just before, so closing has no unsaved change to ask about.
    b->close();
    SettleEvents();
    EXPECT_EQ(pad->Grid(), a->TheGrid);
    EXPECT_EQ(pad->Memo->toPlainText(), QStringLiteral("de a"));

    // A grid that goes while the notepad still shows it: typing and handing
    // over touch nothing freed.
    TCWWin* c = Open();
    pad->SetGrid(c->TheGrid);
    // Deleted directly, without closing or switching first, so the notepad is still showing this
    // grid when it goes.
    delete c;
    QTest::keyClicks(pad->Memo, "x");
    // There is no grid left to take the text, so handing over must do nothing, and Grid must give
    // null instead of the old address.
    pad->HandOver();
    EXPECT_EQ(pad->Grid(), nullptr);
}
