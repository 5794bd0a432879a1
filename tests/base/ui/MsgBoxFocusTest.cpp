#include "platform/MsgBox.h"
#include "platform/ui/MsgBoxDialog.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qlx;

namespace {

// Closes the box the program shows next, as a user's click does.
void CloseNextBox()
{
    QTimer::singleShot(50, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->accept();
    });
}

} // namespace

// A tool window over the puzzle window shows a box. Once the box is gone
// the window system may hand the focus to the puzzle window behind: the
// tool window takes it back, so that the next keys are its own; a later
// choice of the user's stays.
TEST(MsgBoxFocus, TheWindowABoxSpokeForKeepsTheFocusAfterIt)
{
    QtMsgBoxResponder responder;
    IMsgBoxResponder* previous = SetMsgBoxResponder(&responder);
    QWidget puzzle;
    puzzle.setWindowTitle(QStringLiteral("Puzzle"));
    puzzle.resize(400, 300);
    puzzle.show();
    QDialog tool(&puzzle);
    tool.setWindowTitle(QStringLiteral("Tool"));
    tool.resize(200, 150);
    tool.show();
    tool.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tool));

    CloseNextBox();
    MsgBoxWnd(&tool, QStringLiteral("No se pudo eliminar."), QStringLiteral("Tool"), MB_OK | MB_ICONERROR);
    // The window system's choices after the box, however many it makes.
    for (int change = 1; change <= 4; ++change) {
        puzzle.activateWindow();
        QTest::qWait(100);
        EXPECT_EQ(QApplication::activeWindow(), &tool) << "change " << change;
    }

    // The user clicks the puzzle window: it stays there.
    QTest::mouseClick(&puzzle, Qt::LeftButton);
    puzzle.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&puzzle));
    QTest::qWait(100);
    EXPECT_EQ(QApplication::activeWindow(), &puzzle);

    // A box of a window that owns nothing leaves other windows alone.
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    CloseNextBox();
    MsgBoxWnd(&puzzle, QStringLiteral("Aviso"), QStringLiteral("Puzzle"), MB_OK);
    other.activateWindow();
    QTest::qWait(100);
    EXPECT_EQ(QApplication::activeWindow(), &other);
    SetMsgBoxResponder(previous);
}
