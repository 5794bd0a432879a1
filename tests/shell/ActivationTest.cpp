// Activation of puzzle windows with fake checkers, the private messages, and
// the main window's tool bar, non-stop captions, options and help.

#include "base/OSProcs.h"
#include "fill/AutoFill.h"
#include "grid/Grid.h"
#include "newpuzzle/ui/StartWizDi.h"
#include "shell/CWWin.h"
#include "shell/Main.h"
#include "shell/MainMenus.h"
#include "tests/grid/GridFakes.h"

#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <climits>

using namespace qlx;
using namespace qlx::test;

namespace {

// Records the private messages delivered to the windows it watches.
class MessageLog : public QObject {
public:
    // Returning false lets each event go on to its window, so logging does not change what the
    // window does.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == TPostedMessage::EventType()) {
            // The cast relies on the type test above it.
            const auto* m = static_cast<TPostedMessage*>(event);
            // An entry reads name:message/wparam/lparam, such as "A:1610/0/1". Later arg() calls
            // also search the text already filled in, so object names must not contain place
            // markers like %2.
            log << QStringLiteral("%1:%2/%3/%4").arg(watched->objectName()).arg(m->Msg).arg(m->WParam).arg(m->LParam);
        }
        return false;
    }
    QStringList log;
};

// Each test gets its own main window. Open() adds a puzzle window and makes it active, Settle()
// runs the event loop so that posted messages arrive, and the log then shows which window received
// what, in order.
class ActivationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MsgBoxes().Clear();
        main.show();
    }

    TCWWin* Open(const QString& name)
    {
        auto* w = new TCWWin(&main, 5, 5);
        w->setObjectName(name);
        main.MdiArea()->addSubWindow(w);
        w->show();
        // The filter is in place before Activate() runs the event loop, so messages posted while
        // the window was being added and shown are logged when they are delivered there.
        w->installEventFilter(&messages);
        Activate(w);
        return w;
    }
    void Activate(TCWWin* w)
    {
        main.MdiArea()->setActiveSubWindow(w);
        // Activation works through posted messages, so its effects can only be checked after the
        // events have run.
        Settle();
    }
    static void Settle(int ms = 0)
    {
        // The loop body runs at least once, so the default of 0 ms still makes two passes over the
        // events. A longer time keeps the loop going so that timers can come due, and the last
        // pass picks up what the loop left behind.
        QElapsedTimer t;
        t.start();
        do {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        } while (t.elapsed() < ms);
        QApplication::processEvents();
    }
    static bool ChangeTimerRuns(TCWWin* w)
    {
        // The timer is looked up by object name under the grid. A grid without such a timer counts
        // as one whose timer is not running.
        auto* t = w->TheGrid->findChild<QTimer*>(QStringLiteral("ChangeTimer"));
        return t && t->isActive();
    }

    // Members are destroyed in reverse order, so the log goes before the main window and its
    // puzzle windows. Qt drops a destroyed filter by itself, and nothing is logged while the
    // windows close.
    TMain main;
    MessageLog messages;
};

} // namespace

TEST_F(ActivationTest, ActivatingAnotherWindowEndsTheOtherChecker)
{
    TCWWin* a = Open("A");
    TCWWin* b = Open("B");
    // B was opened last and is active, so A has to be made active first for the switch below to be
    // a real one.
    Activate(a);
    FakeChecker checkA, checkB;
    a->TheGrid->SetBackgroundFiller(&checkA);
    b->TheGrid->SetBackgroundFiller(&checkB);
    messages.log.clear();

    Activate(b);
    // The window that becomes active gets 1612, and the one left behind gets 1626, which ends its
    // checker.
    EXPECT_EQ(messages.log, (QStringList{"B:1612/0/0", "A:1626/0/0"}));
    EXPECT_EQ(TCWWin::LastActivated(), b);
    // A's checker is both told to end and detached from the grid. B's stays attached and is only
    // told to stop its current pass.
    EXPECT_EQ(a->TheGrid->BackgroundFiller(), nullptr);
    EXPECT_EQ(checkA.WantingQuit, TBackgroundFillerPort::QuitEnd);
    // B's own checker is asked for a new pass through the change handling.
    EXPECT_EQ(b->TheGrid->BackgroundFiller(), &checkB);
    EXPECT_EQ(checkB.WantingQuit, TBackgroundFillerPort::QuitStopPass);
    EXPECT_TRUE(ChangeTimerRuns(b));
    // The checker is a local of this test, so the grid must let go of it before it is destroyed.
    // A's grid already did so during the activation.
    b->TheGrid->SetBackgroundFiller(nullptr);

    // Activating the same window again does nothing.
    messages.log.clear();
    // Called directly, because B is already the last activated window and this must return without
    // posting anything.
    b->DoActivate();
    Settle();
    EXPECT_TRUE(messages.log.isEmpty());
}

TEST_F(ActivationTest, OneWindowPostsNoCheckerStop)
{
    Open("A");
    // With no earlier window there is nobody to receive 1626.
    EXPECT_EQ(messages.log, QStringList{"A:1612/0/0"});
}

TEST_F(ActivationTest, AClosingWindowUpdatesNothing)
{
    TCWWin* a = Open("A");
    TCWWin* b = Open("B");
    // The flag holds back B's own activation, not A's. Activating A posts 1612 to A and 1626 to B
    // as usual. Activating B then adds nothing to the log, although B still becomes the last
    // activated window.
    b->NotDoActivate = true;
    messages.log.clear();
    Activate(a);
    Activate(b);
    EXPECT_EQ(TCWWin::LastActivated(), b);
    EXPECT_EQ(messages.log, (QStringList{"A:1612/0/0", "B:1626/0/0"}));

    // The flag is cleared by a posted message, so it changes only once the events have run.
    b->PostMessage(UM_ENABLEACTIVATE, 0, 0);
    Settle();
    EXPECT_FALSE(b->NotDoActivate);
}

TEST_F(ActivationTest, ARefillWaitsForTheEngineWithoutBusyLooping)
{
    TCWWin* a = Open("A");
    // A filler that is present but never started keeps the refill waiting for as long as the
    // window exists.
    a->Filler = std::make_unique<TAutoFill>(a, TFillGridDef{}, TFillWordsFn{}, TAutoFillOptions{});
    messages.log.clear();
    a->PostMessage(UM_REFILL, 0, 1);
    Settle(60);
    // Re-posted with the same parameters, about once per re-check interval.
    const int posts = int(messages.log.size());
    // Two entries prove at least one repeat. The upper bound is the number of whole intervals in
    // 60 ms, plus the first message and one for timing at the edge; a loop that posted again at
    // once would go far beyond it.
    EXPECT_GE(posts, 2);
    EXPECT_LE(posts, 60 / TCWWin::RefillRecheckMs + 2);
    for (const QString& m : messages.log)
        EXPECT_EQ(m, "A:1610/0/1");
    delete a; // the engine never ran; the window goes with its pending re-check
    // Gives a re-check that was still pending time to come due after its window is gone.
    Settle(20);
}

TEST_F(ActivationTest, ActivationShowsTheFillPanelOfTheWindow)
{
    TCWWin* a = Open("A");
    TCWWin* b = Open("B");
    QToolBar* panel = main.FillPanel;
    ASSERT_NE(panel, nullptr);
    // The state is set by hand, without a fill running. B is the active window at this point, so
    // activating A is what brings the panel up to date.
    a->FillerState = TFillState::FillQuery;
    Activate(a);
    // Asks whether the panel would show whenever the main window does, so the answer does not
    // depend on the main window being on screen.
    EXPECT_TRUE(panel->isVisibleTo(&main));
    EXPECT_EQ(panel->findChild<QAction*>("AcceptButton")->text(), "Aceptar");
    Activate(b);
    EXPECT_FALSE(panel->isVisibleTo(&main));
}

TEST(ToolBarState, FollowsFillAndGrid)
{
    struct Case {
        const char* what;
        TToolBarInput in;
        QString accept;
        bool panel, prevEnabled, nextEnabled, refillVisible, sizeChange, wordsUsedAutofill;
    };
    // Fields not named here keep their defaults, so the expected values depend on the fill alone.
    auto fill = [](TFillState f, bool vocab, int showing, int max, bool fixed = false) {
        TToolBarInput in;
        in.HasWindow = true;
        in.F = f;
        in.Vocab = vocab;
        in.FillShowingNum = showing;
        in.MaxFillNum = max;
        in.FixedShape = fixed;
        return in;
    };
    TToolBarInput none;
    none.F = TFillState::FillQuery; // no window: treated as no fill
    const Case cases[] = {
        {"query 1 of 1", fill(TFillState::FillQuery, false, 1, 1), "Aceptar", true, false, false, true, false, true},
        {"query 2 of 3", fill(TFillState::FillQuery, false, 2, 3), "Aceptar", true, true, true, true, false, true},
        {"grid filling", fill(TFillState::Filling, false, 2, 3), "Detener", true, false, false, true, false, false},
        {"vocabulary filling", fill(TFillState::Filling, true, 1, INT32_MAX), "Aceptar", true, false, true, false, true,
         false},
        {"vocabulary fixed shape", fill(TFillState::Filling, true, 2, 2, true), "Aceptar", true, true, false, false,
         false, false},
        {"no window", none, "Detener", false, false, false, false, false, false},
    };
    // At fill 2 of 3 both arrows work, and at 1 of 1 neither does. A running grid fill disables
    // both and offers "Detener", while a running vocabulary fill keeps "Aceptar" and its arrows.
    // Changing the size is offered only for a vocabulary without a fixed shape.
    for (const Case& c : cases) {
        const TToolBarState s = ToolBarState(c.in);
        EXPECT_EQ(s.AcceptCaption, c.accept) << c.what;
        EXPECT_EQ(s.FillPanelVisible, c.panel) << c.what;
        EXPECT_EQ(s.PrevEnabled, c.prevEnabled) << c.what;
        EXPECT_EQ(s.NextEnabled, c.nextEnabled) << c.what;
        EXPECT_EQ(s.RefillAutoFillVisible, c.refillVisible) << c.what;
        EXPECT_EQ(s.SizeChangeVisible, c.sizeChange) << c.what;
        EXPECT_EQ(s.WordsUsedAutofillVisible, c.wordsUsedAutofill) << c.what;
        // During a fill, or without a window, the buttons that depend on the grid are left
        // undecided.
        EXPECT_EQ(s.GridButtonsSet, false) << c.what;
    }
    // Refilling from the start is offered while filling or while the count
    // of fills is still open.
    EXPECT_TRUE(ToolBarState(fill(TFillState::Filling, false, 1, 5)).RefillAutoFillEnabled);
    EXPECT_TRUE(ToolBarState(fill(TFillState::FillQuery, false, 1, INT32_MAX)).RefillAutoFillEnabled);
    EXPECT_FALSE(ToolBarState(fill(TFillState::FillQuery, false, 1, 5)).RefillAutoFillEnabled);

    // Without a fill: the grid's kind decides.
    struct GridCase {
        const char* what;
        bool sudoku, wordSearch, byLetter, changed;
        bool editClue, findVisible, findEnabled, sudCheck, checkGrid;
        TColor save;
    };
    // Visible and enabled are separate results: a word search shows Find but disables it, while a
    // sudoku hides it and leaves it enabled. The save colour follows the changed flag, which is
    // set only in the first row.
    const GridCase grids[] = {
        {"crossword", false, false, false, true, true, true, true, false, true, kSaveChangedColor},
        {"coded", false, false, true, false, true, true, true, false, false, kSaveCleanColor},
        {"sudoku", true, false, false, false, false, false, true, true, false, kSaveCleanColor},
        {"word search", false, true, false, false, false, true, false, false, false, kSaveCleanColor},
    };
    for (const GridCase& g : grids) {
        // The fill state keeps its default, which counts as no fill, so the grid buttons are
        // decided here.
        TToolBarInput in;
        in.HasWindow = true;
        in.Sudoku = g.sudoku;
        in.WordSearch = g.wordSearch;
        in.NumberedByLetter = g.byLetter;
        in.Changed = g.changed;
        in.View = 2;
        in.ShowTabPanel = true;
        const TToolBarState s = ToolBarState(in);
        EXPECT_TRUE(s.GridButtonsSet) << g.what;
        EXPECT_EQ(s.EditClueEnabled, g.editClue) << g.what;
        EXPECT_EQ(s.FindVisible, g.findVisible) << g.what;
        EXPECT_EQ(s.FindEnabled, g.findEnabled) << g.what;
        EXPECT_EQ(s.SudCheckVisible, g.sudCheck) << g.what;
        EXPECT_EQ(s.CheckGridVisible, g.checkGrid) << g.what;
        EXPECT_EQ(s.SaveColor, g.save) << g.what;
        EXPECT_EQ(s.ViewTab, 2) << g.what;
        EXPECT_TRUE(s.TabPanelVisible) << g.what;
    }
}

TEST_F(ActivationTest, NonStopCaptionsFollowTheCounts)
{
    QMenu* refill = main.FillPanel->findChild<QMenu*>("RefillMenu");
    ASSERT_NE(refill, nullptr);
    // Takes only the actions whose names start with Next or Best, in menu order, which is the
    // order the expected list relies on.
    auto captions = [&] {
        QStringList c;
        for (QAction* a : refill->actions())
            if (a->objectName().startsWith("Next") || a->objectName().startsWith("Best"))
                c << a->text();
        return c;
    };
    main.S.RefillNumSmall = 20;
    main.S.RefillNumLarge = 200;
    main.Nonstopfilling1Click();
    EXPECT_EQ(captions(),
              (QStringList{"Próximos 20 a rellenar", "Próximos 200 a rellenar", "20 desde el comienzo",
                           "200 desde el comienzo", "20 mejores puntuaciones", "200 mejores puntuaciones",
                           "20 mejores desde el principio"}));
    // The patterns were taken once: new counts replace the old ones.
    main.S.RefillNumSmall = 5;
    main.Nonstopfilling1Click();
    EXPECT_EQ(captions().front(), "Próximos 5 a rellenar");
    // The larger number has to be matched as a whole: replacing 10 first would turn 100 into
    // "%S0".
    EXPECT_EQ(RefillCaptionPattern("Próximos 100 a rellenar y 10"), "Próximos %L a rellenar y %S");
}

TEST_F(ActivationTest, HelpOpensItsPageInTheBrowser)
{
    QList<QUrl> opened;
    // The fake opener records the address and reports success, so no browser starts.
    UrlOpener previous = SetUrlOpener([&](const QUrl& u) {
        opened << u;
        return true;
    });
    auto* help = main.menuBar()->findChild<QMenu*>("HelpMenu");
    ASSERT_NE(help, nullptr);
    help->findChild<QAction*>("Keyboard1")->trigger();
    help->findChild<QAction*>("ContentstF11")->trigger();
    // F1 on a control that names its topic.
    auto* w = new QWidget(&main);
    w->setProperty("helpContext", 42);
    w->show();
    w->setFocus();
    Settle();
    // Calls the handler directly instead of sending a key press, so the topic comes from the
    // widget that has the focus.
    main.HelpKey();
    // The opener refers to the local list, so the previous one is put back before the size check,
    // which leaves the test at once if it fails.
    SetUrlOpener(previous);
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[0].query(), "tema=17");
    EXPECT_TRUE(opened[1].query().isEmpty());
    EXPECT_EQ(opened[0].scheme(), "https");
    // Some platforms give no focus to a test window. In that case only the number of opened pages
    // is checked for this step, not the topic.
    if (QApplication::focusWidget() == w) {
        EXPECT_EQ(opened[2].query(), "tema=42");
    }
}
