// The grid-insight window as a user reaches it: the puzzle window's menu
// item opens it, the switch starts the checker on the puzzle's own list,
// typing a word that leaves a slot without a fit gets that slot reported,
// and switching off takes the marks away.

#include "TestSupport.h"
#include "tests/shell/PuzzleWindowFixture.h"

#include "tests/wordlists/ListHelpers.h"

#include "fill/ui/GridInsightDi.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "platform/Synchronize.h"
#include "shell/CWWin.h"
#include "shell/Main.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QTimer>

#include <cstdlib>

using namespace qlx;
using namespace qlx::test;

namespace {

// Serves the checker until pred holds; a checker that never gets there fails
// the test and ends the program (no hang in CI).
bool Reports(const TGrid& g, const QString& msg)
{
    const TCheckerStatusList* l = g.GridSlotStatus();
    if (!l)
        return false;
    for (const TCheckerStatus& s : l->Items)
        if (s.Msg == msg)
            return true;
    return false;
}

} // namespace

// A puzzle names its base list once a fill has been set up; a new one has
// none and follows the list the fill dialog offers.
class GridInsightWindowLists : public ::testing::TestWithParam<const char*> { };

TEST_P(GridInsightWindowLists, SwitchOnTypeAndSeeTheSlotReported)
{
    const QString dir = test::TempDir();
    test::MakeList(dir + QStringLiteral("/Prueba.lst"), kCharsetUTF8,
                   {{QStringLiteral("CAT"), 50}, {QStringLiteral("COT"), 50}, {QStringLiteral("TEA"), 50}});
    TMain main;
    main.S.GridInsightAutoFill = true;
    TCWWin* w = OpenFillWindow(main, dir, 3, 2);
    EXPECT_EQ(main.WordLists, QStringList{QStringLiteral("Prueba")});
    TGrid& g = *w->TheGrid;
    g.Fill().FillSettings.BaseList = QString::fromUtf8(GetParam());
    for (int x = 1; x <= 3; ++x)
        g.PutChar(QStringLiteral(" "), g.GetSq(x, 2)); // a row of blocks
    g.SetCursorPos({1, 1});
    g.HistList()->Clear();

    w->MenuItem(QStringLiteral("GridInsightMen"))->trigger();
    TGridInsightDi* d = TGridInsightDi::Instance();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->isVisible());
    EXPECT_EQ(d->TheGrid.data(), &g);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Análisis de la grilla"));
    d->OnSwitch->setChecked(true);
    EXPECT_TRUE(main.S.GridInsightOptions.Enabled);
    ASSERT_NE(g.BackgroundFiller(), nullptr);

    // "Q" leaves the across slot without a word.
    QChar key(u'Q');
    g.GridKeyPress(key);
    g.ChangeTimerTimer();
    PumpOrDie([&] { return Reports(g, QStringLiteral("No se encontraron coincidencias")); }, "the checker");
    EXPECT_EQ(g.GridSlotStatus()->Items.front().Slot.SlotLen, 3);

    d->OnSwitch->setChecked(false);
    EXPECT_FALSE(main.S.GridInsightOptions.Enabled);
    EXPECT_EQ(g.BackgroundFiller(), nullptr);
    EXPECT_EQ(g.GridSlotStatus(), nullptr);
    d->close();
    delete d;
}

INSTANTIATE_TEST_SUITE_P(BaseList, GridInsightWindowLists, ::testing::Values("Prueba", ""));

TEST(GridInsightWindow, FollowsTheActivePuzzleAndForgetsAClosedOne)
{
    const QString dir = test::TempDir();
    test::MakeList(dir + QStringLiteral("/Prueba.lst"), kCharsetUTF8, {{QStringLiteral("CAT"), 50}});
    TMain main;
    main.S.ListDir = dir;
    ASSERT_TRUE(main.SyncWordLists(dir));
    main.S.GridInsightOptions.Enabled = false;
    main.S.GridInsightAutoFill = true;
    main.show();
    TCWWin* a = OpenPaintedWindow(main, {"...", "..."});
    a->TheGrid->Fill().FillSettings.BaseList = QStringLiteral("Prueba");
    TCWWin* b = OpenPaintedWindow(main, {"...", "..."});
    b->TheGrid->Fill().FillSettings.BaseList = QStringLiteral("Nada");
    main.MdiArea()->setActiveSubWindow(a);
    QApplication::processEvents();

    // The tool bar's button opens the window on the active puzzle.
    QAction* but = main.findChild<QAction*>(QStringLiteral("GridInsightBut"));
    ASSERT_NE(but, nullptr);
    EXPECT_TRUE(but->isVisible());
    but->trigger();
    TGridInsightDi* d = TGridInsightDi::Instance();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->isVisible());
    EXPECT_EQ(d->TheGrid.data(), a->TheGrid);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Análisis de la grilla"));

    // Another puzzle becomes active: the window follows it, and tells that
    // its fill settings name no list.
    main.MdiArea()->setActiveSubWindow(b);
    PumpOrDie([&] { return d->TheGrid.data() == b->TheGrid; }, "the activation follow-up");
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Análisis de la grilla (Sin lista de palabras)"));

    // The puzzle goes: the window no longer points at its grid.
    b->TheGrid->SetHasChanged(false);
    delete b;
    EXPECT_EQ(d->TheGrid.data(), nullptr);
    main.MdiArea()->setActiveSubWindow(a);
    PumpOrDie([&] { return d->TheGrid.data() == a->TheGrid; }, "the activation follow-up");

    // A second click closes it.
    but->trigger();
    EXPECT_FALSE(d->isVisible());
    delete d;
}

TEST(GridInsightWindow, ButtonOnlyForCrosswords)
{
    TMain main;
    main.show();
    TCWWin* w = OpenPaintedWindow(main, {"CAT", "ODD", "XYZ"});
    QAction* but = main.findChild<QAction*>(QStringLiteral("GridInsightBut"));
    ASSERT_NE(but, nullptr);
    main.SetToolBar(TFillState::NoFill);
    EXPECT_TRUE(but->isVisible());
    w->TheGrid->SetWordSearch();
    main.SetToolBar(TFillState::NoFill);
    EXPECT_FALSE(but->isVisible());
}
