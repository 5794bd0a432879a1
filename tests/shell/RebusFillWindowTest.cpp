// A fill around a square of several letters, as a user runs it from the
// puzzle window: the accepted fill writes whole texts into the squares it
// gives them, and the clues get the words spelled out.

#include "TestSupport.h"
#include "tests/shell/PuzzleWindowFixture.h"

#include "tests/wordlists/ListHelpers.h"

#include "grid/Clue.h"
#include "grid/Grid.h"
#include "platform/MsgBox.h"
#include "shell/CWWin.h"
#include "shell/Main.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QToolBar>

using namespace qlx;
using namespace qlx::test;

namespace {

// Writes the grid as one line of text, rows joined by "/" and squares by a space. The space shows
// where a square ends: "QU I T" is three squares, though the word has four letters.
QString Rows(TGrid& g)
{
    QStringList rows;
    for (int y = 1; y <= g.ymax(); ++y) {
        QStringList r;
        for (int x = 1; x <= g.xmax(); ++x) {
            // Coordinates count from 1. The letter-square test comes first, so a block gives "#"
            // whatever IsBlank would say of it.
            const TSquare* sq = g.GetSq(x, y);
            r << (!sq->IsLet() ? QStringLiteral("#") : sq->IsBlank() ? QStringLiteral(".") : sq->LetterText());
        }
        rows << r.join(u' ');
    }
    return rows.join(u'/');
}

} // namespace

TEST(RebusFillWindow, AcceptWritesTheTextsBackAndSpellsTheWordsOut)
{
    const QString dir = test::TempDir();
    // Four of the words fit the ring of 3 by 4 squares once QU shares a square: QUIT across the
    // top, EYE across the bottom, QUAKE down the left, TOQUE down the right.
    test::MakeList(dir + QStringLiteral("/Prueba.lst"), kCharsetUTF8,
                   {{QStringLiteral("QUIT"), 50},
                    {QStringLiteral("QUAKE"), 50},
                    {QStringLiteral("TOQUE"), 50},
                    {QStringLiteral("EYE"), 50},
                    {QStringLiteral("ZEBRA"), 50}});
    TMain main;
    main.S.ListDir = dir;
    main.SyncWordLists(dir);
    main.S.GridInsightOptions.Enabled = false;
    main.show();
    TestMsgBoxResponder boxes;
    IMsgBoxResponder* previous = SetMsgBoxResponder(&boxes);
    TCWWin* w = OpenPaintedWindow(main, {"...", ".#.", ".#.", "..."});
    TGrid& g = *w->TheGrid;
    g.Fill().FillSettings.BaseList = QStringLiteral("Prueba");
    // What the multi-letter entry writes into the top left square.
    g.PutChar(QStringLiteral("QU"), g.GetSq(1, 1));
    g.SetCursorPos({2, 1});

    w->MenuItem(QStringLiteral("AutoFillMenu"))->trigger();
    PumpOrDie([&] { return w->FillerState == TFillState::FillQuery; });
    // The proposed fill already shows in the grid while the window waits for an answer, so the
    // same text is checked again after accepting.
    EXPECT_EQ(Rows(g), QStringLiteral("QU I T/A # O/K # QU/E Y E"));
    main.FillPanel->findChild<QAction*>(QStringLiteral("AcceptButton"))->trigger();
    PumpOrDie([&] { return w->FillerState == TFillState::NoFill && !w->Filler; });

    EXPECT_EQ(Rows(g), QStringLiteral("QU I T/A # O/K # QU/E Y E"));
    // Only the top left square was entered by hand; this QU, third in T O QU E, came from the
    // fill.
    EXPECT_TRUE(g.GetSq(3, 3)->IsRebus());
    const TClue* down = g.GetSq(3, 1)->Clue(false);
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->Solution.toUpper(), QStringLiteral("TOQUE"));
    const TClue* left = g.GetSq(1, 1)->Clue(false);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->Solution.toUpper(), QStringLiteral("QUAKE"));
    EXPECT_TRUE(boxes.Asked().empty());
    SetMsgBoxResponder(previous);
}
