// The words of an automatic fill as a user reaches them: "Mostrar palabras
// usadas..." on the fill panel lists the fill on show, "Rellenar sin
// palabras seleccionadas" goes on without a word, the end of the fill asks
// whether to drop it from the list for good, and the window goes with the
// fill or its puzzle.

#include "TestSupport.h"
#include "tests/shell/PuzzleWindowFixture.h"

#include "tests/wordlists/ListHelpers.h"

#include "fill/AutoFill.h"
#include "fill/ui/FillWdsDi.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "grid/ui/GridControl.h"
#include "shell/CWWin.h"
#include "shell/Main.h"
#include "wordlists/ui/ListView.h"

#include "tests/common/UserClicks.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMdiArea>
#include <QPushButton>
#include <QToolBar>

using namespace qlx;
using namespace qlx::test;

namespace {

// Sets up one three-letter word slot, fed by a list of three words, so that a fill shows exactly
// one word at a time. The tests first bring a fill to the point where it waits for an answer, then
// steer it through the words window or FillStateChange and pump events until the expected state is
// reached. The fixture owns the main window and keeps a plain pointer to the puzzle window,
// through which the tests read grid, fill state and filler. The list lies in a temporary folder,
// so its bytes on disk can be compared before and after a fill.
struct FillWordsWindow : ::testing::Test {
    TMain main;
    TCWWin* w = nullptr;
    QString listFile;

    void SetUp() override
    {
        // The message box recorder is shared state: questions left by an earlier test would upset
        // the tests that expect exactly one.
        test::MsgBoxes().Clear();
        const QString dir = test::TempDir();
        listFile = dir + QStringLiteral("/Prueba.lst");
        test::MakeList(listFile, kCharsetUTF8,
                       {{QStringLiteral("CAT"), 20}, {QStringLiteral("DOG"), 90}, {QStringLiteral("EMU"), 40}});
        w = OpenFillWindow(main, dir, 3, 2);
        TGrid& g = *w->TheGrid;
        for (int x = 1; x <= 3; ++x)
            g.PutChar(QStringLiteral(" "), g.GetSq(x, 2)); // one across slot
        // The blocks above are set-up, so the cursor goes back to the open row and the history is
        // emptied before a test begins.
        g.SetCursorPos({1, 1});
        g.HistList()->Clear();
    }

    QString Row() const
    {
        QString s;
        for (int x = 1; x <= 3; ++x)
            s += w->TheGrid->GetSq(x, 1)->LetterText();
        return s;
    }

    QAction* WordsButton() const { return main.findChild<QAction*>(QStringLiteral("WordsUsedAutofillBut")); }

    void StartFill()
    {
        w->MenuItem(QStringLiteral("AutoFillMenu"))->trigger();
        ASSERT_NE(w->Filler, nullptr);
        // Only in FillQuery does the fill stand still with a word in the grid, so Row() can be
        // relied on after this wait.
        PumpOrDie([&] { return w->FillerState == TFillState::FillQuery; });
    }

    // Opens the window from the fill panel and goes on without the word on
    // show; returns that word.
    QString RefillWithoutShownWord()
    {
        QAction* b = WordsButton();
        EXPECT_NE(b, nullptr);
        // Google Test's ASSERT macros need a void function, so failures here are recorded with
        // EXPECT and answered with an empty string, which the callers check for.
        if (!b)
            return QString();
        EXPECT_TRUE(b->isVisible());
        b->trigger();
        TFillWdsDi* d = TFillWdsDi::Instance();
        EXPECT_NE(d, nullptr);
        if (!d)
            return QString();
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->AFill, w->AutoFiller());
        EXPECT_EQ(d->Details.size(), 1u);
        if (d->Details.size() != 1)
            return QString();
        // Copied now, because the click below takes the window away and d must not be used after
        // it.
        const QString first = d->Details[0].Word;
        EXPECT_EQ(first, Row());
        d->TheWords->selectAll();
        EXPECT_TRUE(d->noWdBut->isEnabled());
        EXPECT_TRUE(d->Refillbut->isEnabled());
        d->noWdBut->click();
        EXPECT_EQ(TFillWdsDi::Instance(), nullptr);
        // The state alone could still be that of the old fill, and a changed row alone could be a
        // fill half done. If CAT was shown, this waits for a finished fill with DOG or EMU.
        PumpOrDie([&] { return w->FillerState == TFillState::FillQuery && Row() != first; });
        return first;
    }
};

TEST_F(FillWordsWindow, RefillWithoutAWordAndDropItFromTheListAtTheEnd)
{
    StartFill();
    const QByteArray before = FileBytes(listFile);
    const QString dropped = RefillWithoutShownWord();
    ASSERT_FALSE(dropped.isEmpty());
    // The next fill lacks it.
    EXPECT_NE(Row(), dropped);
    // The answer has to be queued before the fill is accepted, since the question comes up while
    // the fill ends.
    test::MsgBoxes().Queue(IDYES);
    w->FillStateChange(fcAccept, false);
    PumpOrDie([&] { return w->FillerState == TFillState::NoFill && !w->Filler; });
    ASSERT_EQ(test::MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(test::MsgBoxes().Asked()[0].text,
              QStringLiteral("¿Eliminar permanentemente palabras ignoradas desde la lista"));
    EXPECT_NE(FileBytes(listFile), before);
    // A fresh TWordList reads the file again, so the check covers what was saved and not a list
    // still in memory. A score of -1 means the word is absent; the accepted word must still have
    // one.
    TWordList reread(listFile);
    EXPECT_EQ(reread.GetWordScore(dropped), -1);
    EXPECT_GE(reread.GetWordScore(Row()), 0);
}

// Choosing a row marks its word in the grid in the highlight colour, on
// squares the user never selected, and the mark goes with the choice.
TEST_F(FillWordsWindow, AChosenRowMarksItsWordInTheGrid)
{
    StartFill();
    WordsButton()->trigger();
    TFillWdsDi* d = TFillWdsDi::Instance();
    ASSERT_NE(d, nullptr);
    ASSERT_NE(w->Control, nullptr);
    TGrid& g = *w->TheGrid;
    // Squares large enough to look at.
    g.SetCellSizeForScreen(30);
    g.View()->RedrawAll();
    // Read after the cell size has changed, as the pixel positions below are worked out from both
    // values.
    const int o = g.DrawOriginOffset(), cs = g.SqSize();
    // Written without alpha, because the comparison masks the top byte of each pixel: opaque aqua
    // 0xFF00FFFF becomes 0x00FFFF.
    const QRgb highlight = 0x00FFFF; // aqua
    // The share of the square's pixels in the highlight colour: its letter
    // and lines take the rest.
    const auto marked = [&](int x, int y) {
        const QImage& shown = w->Control->BackBuffer();
        int in = 0, all = 0;
        // The margins keep the grid lines out of the count. With cells of 30 pixels, square 1 is
        // sampled from o + 2 to o + 28, 27 pixels each way.
        for (int py = o + (y - 1) * cs + 2; py < o + y * cs - 1; ++py)
            for (int px = o + (x - 1) * cs + 2; px < o + x * cs - 1; ++px, ++all)
                in += (shown.pixel(px, py) & 0xFFFFFF) == highlight;
        return all ? double(in) / all : 0.0;
    };
    // The baseline: without it, a grid already painted aqua would pass the check after the click.
    for (int x = 1; x <= 3; ++x)
        EXPECT_LT(marked(x, 1), 0.1) << x;
    ClickIndex(d->TheWords, d->TheWords->model()->index(0, 0));
    QApplication::processEvents();
    ASSERT_TRUE(g.GetSq(1, 1)->SelectedSelected()) << "the word is marked";
    for (int x = 1; x <= 3; ++x) {
        EXPECT_GT(marked(x, 1), 0.4) << x;
        // The blocks below must stay unmarked, which shows that the mark keeps to the word's own
        // slot.
        EXPECT_LT(marked(x, 2), 0.1) << x;
    }
    d->TheWords->clearSelection();
    for (int x = 1; x <= 3; ++x)
        EXPECT_LT(marked(x, 1), 0.1) << x;
    // End the fill and wait for it, so that none is running when the fixture is torn down.
    w->FillStateChange(fcCancel, false);
    PumpOrDie([&] { return w->FillerState == TFillState::NoFill && !w->Filler; });
}

TEST_F(FillWordsWindow, AnsweringNoLeavesTheListAsItWas)
{
    StartFill();
    const QByteArray before = FileBytes(listFile);
    ASSERT_FALSE(RefillWithoutShownWord().isEmpty());
    test::MsgBoxes().Queue(IDNO);
    w->FillStateChange(fcAccept, false);
    PumpOrDie([&] { return w->FillerState == TFillState::NoFill && !w->Filler; });
    // The question is still asked once; only the answer decides whether the file changes.
    ASSERT_EQ(test::MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(FileBytes(listFile), before);
}

TEST_F(FillWordsWindow, TheWindowGoesWithTheFill)
{
    StartFill();
    WordsButton()->trigger();
    ASSERT_NE(TFillWdsDi::Instance(), nullptr);
    w->FillStateChange(fcCancel, false);
    PumpOrDie([&] { return w->FillerState == TFillState::NoFill && !w->Filler; });
    EXPECT_EQ(TFillWdsDi::Instance(), nullptr);
    const QToolBar* panel = main.findChild<QToolBar*>(QStringLiteral("FillPanel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(FillWordsWindow, ClosingThePuzzleClosesTheWindow)
{
    StartFill();
    WordsButton()->trigger();
    ASSERT_NE(TFillWdsDi::Instance(), nullptr);
    // A QPointer turns null when its object is destroyed, so it tells real destruction from a
    // window that merely no longer counts as the instance.
    QPointer<TFillWdsDi> d = TFillWdsDi::Instance();
    delete w;
    w = nullptr;
    EXPECT_EQ(TFillWdsDi::Instance(), nullptr);
    // Runs deletions postponed with deleteLater, which would otherwise wait for an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(d.isNull());
}

TEST_F(FillWordsWindow, AlwaysShowOpensTheWindowWithEachFill)
{
    ASSERT_FALSE(main.S.AlwaysShowusedWordsAutofill);
    QAction* always = main.findChild<QAction*>(QStringLiteral("AutoWordsUsedMen"));
    ASSERT_NE(always, nullptr);
    always->trigger();
    EXPECT_TRUE(main.S.AlwaysShowusedWordsAutofill);
    StartFill();
    // The window may come up later than the FillQuery state, so it gets a wait of its own.
    PumpOrDie([&] { return TFillWdsDi::Instance() != nullptr; }, "the words window");
    EXPECT_EQ(TFillWdsDi::Instance()->Details.size(), 1u);
    w->FillStateChange(fcCancel, false);
    PumpOrDie([&] { return w->FillerState == TFillState::NoFill && !w->Filler; });
    // The action is a toggle: the first trigger turned the setting on, this one turns it off
    // again.
    always->trigger();
    EXPECT_FALSE(main.S.AlwaysShowusedWordsAutofill);
}

} // namespace
