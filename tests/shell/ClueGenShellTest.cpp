// "Generador de Pistas..." in the puzzle window: shown, and without an
// assistant address it says so and opens nothing.

#include "tests/shell/PuzzleWindowFixture.h"

#include "TestSupport.h"
#include "clues/ui/ClueAssist.h"
#include "platform/MsgBox.h"

#include <QAction>
#include <QApplication>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

TEST(ClueGenShell, WithoutAnAssistantAddressTheCommandSaysSo)
{
    MsgBoxes().Clear();
    TMain main;
    TCWWin* w = OpenPaintedWindow(main, {"CAT", "O..", "W.."});
    QAction* item = w->findChild<QAction*>(QStringLiteral("ClueGenMenu"));
    ASSERT_NE(item, nullptr);
    w->ClueMenuClick();
    EXPECT_TRUE(item->isVisible());
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    // (A test has no installation: the program says so before that.)
    ASSERT_FALSE(MsgBoxes().Asked().empty());
    EXPECT_EQ(MsgBoxes().Asked().back().text, AssistantNotConfiguredText());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    MsgBoxes().Clear();
}
