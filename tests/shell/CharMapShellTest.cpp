// The character map as the program offers it: "Insertar carácter..." types
// into the grid at the cursor, the clue editor's Ctrl+S into the clue, and
// closing the puzzle or opening the review window frees the map.

#include "tests/shell/PuzzleWindowFixture.h"

#include "TestSupport.h"
#include "base/ui/ModalDialogs.h"
#include "grid/ui/MyFontDialog.h"
#include "clues/ui/CharMapDi.h"
#include "clues/ui/ClueEdit.h"
#include "clues/ui/QXRichEdit.h"
#include "shell/ClueEditorHost.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <QListWidget>
#include <QEvent>
#include <QPointer>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

class CharMapShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MsgBoxes().Clear();
        // A main window that was never started has no settings folder: its
        // recovery copies of the puzzles typed into here and the clue
        // editor's icon cache would land in the folder the test runs from.
        main.S.SettingFile = TempDir() + QStringLiteral("/settings.bin");
    }
    void TearDown() override
    {
        FreeCharMapDi();
        MsgBoxes().Clear();
    }
    TMain main;
};

TEST_F(CharMapShellTest, TheMenuItemTypesIntoTheGridAndClosingThePuzzleFreesTheMap)
{
    TCWWin* w = OpenPaintedWindow(main, {"...", "...", "..."});
    auto* item = w->findChild<QAction*>(QStringLiteral("InsCharMen"));
    ASSERT_NE(item, nullptr);
    w->UpdateEditMenu();
    EXPECT_TRUE(item->isVisible());
    item->trigger();
    QPointer<TCharMapDi> map = CharMapDi();
    ASSERT_TRUE(map);
    EXPECT_TRUE(map->isVisible());
    EXPECT_EQ(map->Font(), w->TheGrid->Look().Font);
    map->Button(0xD1)->click();
    EXPECT_EQ(RowText(*w->TheGrid, 1), QStringLiteral("Ñ.."));

    // Closed without asking to save: the typed letter is not kept.
    w->TheGrid->SetHasChanged(false);
    delete w;
    QApplication::processEvents();
    EXPECT_FALSE(map) << "the map goes with the puzzle it types into";
}

// Enter types the focused character; Esc closes the map as "Cerrar" does.
TEST_F(CharMapShellTest, EnterTypesTheFocusedCharacterAndEscapeCloses)
{
    TCWWin* w = OpenPaintedWindow(main, {"...", "...", "..."});
    w->TheGrid->SetCursorPos({1, 1});
    w->findChild<QAction*>(QStringLiteral("InsCharMen"))->trigger();
    QPointer<TCharMapDi> map = CharMapDi();
    ASSERT_TRUE(map);
    map->activateWindow();
    QApplication::setActiveWindow(map);
    map->Button(0xD1)->setFocus();
    QApplication::processEvents();
    QTest::keyClick(map->Button(0xD1), Qt::Key_Return);
    EXPECT_EQ(RowText(*w->TheGrid, 1), QStringLiteral("Ñ.."));
    ASSERT_TRUE(map && map->isVisible());
    map->activateWindow();
    QApplication::setActiveWindow(map);
    map->Button(0xC1)->setFocus();
    QApplication::processEvents();
    QTest::keyClick(map->Button(0xC1), Qt::Key_Escape);
    QApplication::processEvents();
    ASSERT_TRUE(map) << "closing keeps the map for the next use";
    EXPECT_FALSE(map->isVisible());
    EXPECT_EQ(RowText(*w->TheGrid, 1), QStringLiteral("Ñ.."));
    w->TheGrid->SetHasChanged(false);
}

TEST_F(CharMapShellTest, ANewGridFontRelabelsTheOpenMap)
{
    TCWWin* w = OpenPaintedWindow(main, {"AB", "CD"});
    w->findChild<QAction*>(QStringLiteral("InsCharMen"))->trigger();
    TCharMapDi* map = CharMapDi();
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->PanelCharset(), w->TheGrid->Look().Font.Charset());
    const TModalResponder previous = SetModalResponder([](QDialog& d) {
        auto& f = dynamic_cast<TMyFontDialog&>(d);
        const int cyrillic = f.ScriptBox->findData(int(QFontDatabase::Cyrillic));
        if (cyrillic < 0)
            return int(QDialog::Rejected);
        f.ScriptBox->setCurrentIndex(cyrillic);
        EXPECT_TRUE(f.SelectFace(QStringLiteral("DejaVu Sans")));
        return int(QDialog::Accepted);
    });
    w->MenuItem(QStringLiteral("Font1"))->trigger();
    SetModalResponder(previous);
    ASSERT_EQ(w->TheGrid->Look().Font.Charset(), 204);
    EXPECT_EQ(map->Font().Charset(), 204);
    EXPECT_EQ(map->LangBox->currentText(), QStringLiteral("ruso"));
    EXPECT_EQ(map->Button(0xC0)->text(), QStringLiteral(" А "));
}

TEST_F(CharMapShellTest, TheReviewWindowFreesTheMap)
{
    TCWWin* w = OpenPaintedWindow(main, {"AB", "CD"});
    w->findChild<QAction*>(QStringLiteral("InsCharMen"))->trigger();
    QPointer<TCharMapDi> map = CharMapDi();
    ASSERT_TRUE(map);
    w->ReviewCluesMenuClick();
    EXPECT_FALSE(map);
    // The next use makes it again.
    w->findChild<QAction*>(QStringLiteral("InsCharMen"))->trigger();
    EXPECT_NE(CharMapDi(), nullptr);
}

TEST_F(CharMapShellTest, TheClueEditorsCtrlSTypesIntoTheClue)
{
    TCWWin* w = OpenPaintedWindow(main, {"CAT", "O##", "T##"});
    TEditDi* editor = ShowClueEditorAtCorner(main, *w);
    ASSERT_NE(editor, nullptr);
    editor->ClueText->clear();
    auto* insert = editor->findChild<QAction*>(QStringLiteral("InsertCharacter1"));
    ASSERT_NE(insert, nullptr);
    EXPECT_EQ(insert->shortcut(), QKeySequence(QStringLiteral("Ctrl+S")));
    insert->trigger();
    TCharMapDi* map = CharMapDi();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->isVisible());
    map->Button(0xBF)->click();
    EXPECT_EQ(editor->ClueText->toPlainText(), QStringLiteral("¿"));
    // At the caret, not at the end.
    editor->ClueText->setPlainText(QStringLiteral("ab"));
    QTextCursor caret = editor->ClueText->textCursor();
    caret.setPosition(1);
    editor->ClueText->setTextCursor(caret);
    map->Button(0xE9)->click();
    EXPECT_EQ(editor->ClueText->toPlainText(), QStringLiteral("aéb"));
    EXPECT_EQ(RowText(*w->TheGrid, 1), QStringLiteral("CAT")) << "the grid is not typed into";
    editor->hide();
    delete editor;

    // Once the editor is gone the map follows the active puzzle again.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(map, &activate);
    w->TheGrid->SetCursorPos({1, 1});
    map->Button(0xD1)->click();
    EXPECT_EQ(RowText(*w->TheGrid, 1), QStringLiteral("ÑAT"));
}

TEST_F(CharMapShellTest, WithNoPuzzleOpenTheMapClosesWhenActivated)
{
    TCharMapDi* map = GetCharMapDi();
    map->show();
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(map, &activate);
    QApplication::processEvents();
    EXPECT_FALSE(map->isVisible());
}

} // namespace
