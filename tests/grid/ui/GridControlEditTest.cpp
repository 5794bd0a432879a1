// Editing through the grid widget with real key and mouse events (sent
// through the application as the window system would deliver them): typing,
// Tab, blocks placed with the mouse under symmetry, undo, and a back buffer
// that always equals a full repaint.

#include "grid/DrawSettings.h"
#include "grid/Grid.h"
#include "grid/ui/GridControl.h"
#include "platform/PainterCanvas.h"
#include "tests/grid/GridFakes.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace qlx {
namespace {

void Key(QWidget* w, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
}

void Type(QWidget* w, const QString& text)
{
    for (QChar c : text)
        Key(w, Qt::Key(Qt::Key_A + (c.toUpper().unicode() - u'A')), Qt::NoModifier, QString(c));
}

void Mouse(QWidget* w, QEvent::Type type, const QPoint& p, Qt::MouseButton button, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent e(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

void Click(QWidget* w, const QPoint& p, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    Mouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, mods);
    Mouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, mods);
}

void DoubleClick(QWidget* w, const QPoint& p)
{
    Click(w, p);
    Mouse(w, QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
    Mouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}

// What the immediate redraws left in the back buffer equals a repaint of
// the whole grid.
bool BufferEqualsFullRepaint(TGridControl& control)
{
    const QImage incremental = control.BackBuffer().copy();
    control.RedrawAll();
    const QImage& full = control.BackBuffer();
    QRect diff;
    for (int y = 0; y < full.height(); ++y)
        for (int x = 0; x < full.width(); ++x)
            if (full.pixel(x, y) != incremental.pixel(x, y))
                diff |= QRect(x, y, 1, 1);
    if (!diff.isEmpty())
        ADD_FAILURE() << "repaint differs in " << diff.x() << "," << diff.y() << " " << diff.width() << "x"
                      << diff.height() << " cell size " << control.Grid()->Layout().CellSize;
    return diff.isEmpty();
}

struct ControlFixture {
    TGrid grid{5, 5};
    QWidget window;
    TGridControl* control = nullptr;

    ControlFixture()
    {
        grid.SetSymmetry(TSymmetry::NormSym);
        control = new TGridControl(&grid, &window);
        grid.SetCellSizeForScreen(30);
        window.show();
        control->setFocus();
        QApplication::processEvents();
    }
    QPoint CellCentre(int col, int row) const
    {
        const int o = grid.DrawOriginOffset();
        return QPoint(o + (col - 1) * grid.Layout().CellSize + grid.Layout().CellSize / 2,
                      o + (row - 1) * grid.Layout().CellSize + grid.Layout().CellSize / 2);
    }
    bool BufferIsConsistent() { return BufferEqualsFullRepaint(*control); }
};

TEST(GridControlEdit, TypeAWordPlaceBlocksWithTheMouseAndUndo)
{
    ControlFixture f;
    TGridControl* c = f.control;
    Click(c, f.CellCentre(1, 1));
    Type(c, QStringLiteral("cat"));
    EXPECT_EQ(f.grid.GetWordFromW({1, 1}, true, false), QStringLiteral("CAT\a\a"));
    EXPECT_EQ(f.grid.CursorPos(), QPoint(4, 1));
    EXPECT_TRUE(f.BufferIsConsistent());

    // Tab stays in the grid and turns the direction.
    Key(c, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    EXPECT_FALSE(f.grid.CurDirec());
    EXPECT_TRUE(c->hasFocus());
    Key(c, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    EXPECT_TRUE(f.grid.CurDirec());

    // A double-click in the middle of a square places a block and its partner.
    Click(c, f.CellCentre(2, 2));
    const QImage before = c->BackBuffer().copy();
    DoubleClick(c, f.CellCentre(2, 2));
    EXPECT_TRUE(f.grid.GetSq(2, 2)->IsBlock());
    EXPECT_TRUE(f.grid.GetSq(4, 4)->IsBlock());
    EXPECT_TRUE(f.BufferIsConsistent());
    EXPECT_NE(c->BackBuffer(), before);

    // Undo (the first one shows where) restores both and the picture.
    f.grid.Undo();
    f.grid.Undo();
    EXPECT_TRUE(f.grid.GetSq(2, 2)->IsBlank());
    EXPECT_TRUE(f.grid.GetSq(4, 4)->IsBlank());
    EXPECT_EQ(f.grid.CursorPos(), QPoint(2, 2));
    EXPECT_TRUE(f.BufferIsConsistent());
    EXPECT_EQ(c->BackBuffer(), before);

    // Backspace, arrows and the space bar arrive as the grid's keys.
    Key(c, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_TRUE(f.grid.GetSq(2, 2)->IsBlock());
    EXPECT_TRUE(f.grid.GetSq(4, 4)->IsBlock());
    Key(c, Qt::Key_Left);
    Key(c, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    EXPECT_TRUE(f.grid.GetSq(2, 2)->IsBlank());
    EXPECT_TRUE(f.BufferIsConsistent());
}

TEST(GridControlEdit, ShiftDragSelectsAndAltArrowsSetBars)
{
    ControlFixture f;
    TGridControl* c = f.control;
    Mouse(c, QEvent::MouseButtonPress, f.CellCentre(1, 1), Qt::LeftButton, Qt::LeftButton);
    Mouse(c, QEvent::MouseMove, f.CellCentre(3, 2), Qt::NoButton, Qt::LeftButton);
    Mouse(c, QEvent::MouseButtonRelease, f.CellCentre(3, 2), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(f.grid.SelectedSquares(false).size(), 6u);

    Key(c, Qt::Key_Right, Qt::AltModifier);
    EXPECT_TRUE(f.grid.GetSq(4, 2)->LeftBar());
    EXPECT_TRUE(f.grid.GetSq(3, 4)->LeftBar()); // its partner
    EXPECT_TRUE(f.grid.SelectedSquares(false).empty());
    EXPECT_TRUE(f.BufferIsConsistent());
}

// Each keystroke repaints the squares it changed once, when it ends:
// whatever comes before or after (a zoom, new colours, undo, a scrolled
// window, hatched blocks beside the squares) the buffer shows what a full
// repaint shows.
TEST(GridControlEdit, KeystrokeRepaintsLeaveNoStaleSquare)
{
    struct Case {
        const char* name;
        std::function<void(TGrid&, TGridControl*)> steps;
    };
    const auto type = [](TGridControl* c, const char* text) {
        Type(c, QString::fromLatin1(text));
    };
    const std::vector<Case> cases = {
        {"a word typed past a hatched block",
         [&](TGrid&, TGridControl* c) {
             type(c, "sola");
         }},
        {"cursor moved, then the zoom changed",
         [&](TGrid& g, TGridControl* c) {
             type(c, "ab");
             Key(c, Qt::Key_Down);
             Key(c, Qt::Key_Right);
             g.SetCellSizeForScreen(44);
             type(c, "cd");
         }},
        {"the cursor over squares of new colours",
         [&](TGrid& g, TGridControl* c) {
             type(c, "e");
             for (int x = 4; x <= 6; ++x) {
                 TSquare* sq = g.GetSq(x, 4);
                 sq->SetSqProp(TSquareProp{TSquarePropItem::CustomDraw});
                 sq->SetBackColor(GridDrawSettings().CursorColour);
                 sq->SetForeColor(x == 5 ? 0x00A000 : 0xA000A0);
                 g.SquareRedraw(sq->Pos());
             }
             type(c, "fgh");
         }},
        {"letters typed, then undone",
         [&](TGrid& g, TGridControl* c) {
             type(c, "xyz");
             g.Undo();
             g.Undo();
         }},
        {"backspace and arrows",
         [&](TGrid&, TGridControl* c) {
             type(c, "mno");
             Key(c, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
             Key(c, Qt::Key_Up);
             Key(c, Qt::Key_Left);
             type(c, "p");
         }},
        {"the cursor drawn at several cell sizes",
         [&](TGrid& g, TGridControl* c) {
             for (int cell : {20, 37, 31, 20}) {
                 g.SetCellSizeForScreen(cell);
                 type(c, "q");
                 Key(c, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
                 type(c, "r");
             }
         }},
        // The cursor's outline is placed from kept pictures: none may show
        // for another colour, pen width or window colour.
        {"the cursor's colour, pen width and window colour changed between keys",
         [&](TGrid& g, TGridControl* c) {
             type(c, "ab");
             GridDrawSettings().CursorColour = 0x00A000;
             type(c, "c");
             for (int cell : {44, 82, 31}) {
                 g.SetCellSizeForScreen(cell);
                 type(c, "d");
             }
             // On a dark block the cursor takes the window's colour.
             QPalette dark = QApplication::palette();
             dark.setColor(QPalette::Base, QColor(40, 44, 52));
             QApplication::setPalette(dark);
             // The palette reaches the control as the event loop runs.
             QApplication::processEvents();
             g.SetCursorPos({4, 3});
             Key(c, Qt::Key_Up);
             Key(c, Qt::Key_Down);
             Key(c, Qt::Key_Up);
         }},
        // What a square's numbers and letters look like depends on the
        // whole grid: the number offset on whether any numbered square has
        // a bar, a letter's weight on its words' clues. A repaint of a few
        // squares must see each change however it came.
        {"a bar set, undone, and read back from a file",
         [&](TGrid& g, TGridControl* c) {
             // Bars wider than half a line move the numbers.
             g.Look().FSizeRatios.Bars = 20;
             g.SetCellSizeForScreen(31);
             type(c, "s");
             const int offset = g.GetBarOffset();
             g.ChangeLeftBar(true, g.GetSq(4, 4), nullptr);
             ASSERT_NE(g.GetBarOffset(), offset);
             type(c, "t");
             QByteArray barred;
             {
                 QBuffer out(&barred);
                 out.open(QIODevice::WriteOnly);
                 g.SaveToStream(out, true);
             }
             g.Undo();
             g.Undo();
             ASSERT_FALSE(g.GetSq(4, 4)->LeftBar());
             type(c, "u");
             QBuffer in(&barred);
             in.open(QIODevice::ReadOnly);
             g.LoadFromStream(in);
             ASSERT_TRUE(g.GetSq(4, 4)->LeftBar());
             g.SetCellSizeForScreen(31);
             g.SetCursorPos({2, 4});
             type(c, "v");
         }},
        // A letter repaints its own cell alone while every square's text
        // stays inside its cell: the bars of the squares beside it, over
        // the lines it shares with them, are painted again too.
        {"letters typed beside barred squares",
         [&](TGrid& g, TGridControl* c) {
             g.Look().FSizeRatios.Bars = 20;
             g.ChangeLeftBar(false, g.GetSq(4, 4), nullptr);
             g.ChangeTopBar(false, g.GetSq(3, 5), nullptr);
             g.SetCellSizeForScreen(31);
             g.SetCursorPos({2, 4});
             type(c, "ab");
             g.SetCursorPos({3, 3});
             Key(c, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
             type(c, "cd");
         }},
        // A letter that comes out wider or taller than its cell reaches the
        // lines and squares around it; so does the one it replaces.
        {"letters larger than their cells typed among smaller ones",
         [&](TGrid& g, TGridControl* c) {
             g.Look().FSizeRatios.Letter = 100;
             g.SetCellSizeForScreen(31);
             type(c, "ii");
             ASSERT_TRUE(g.TextInsideCells());
             type(c, "w");
             EXPECT_FALSE(g.TextInsideCells());
             Key(c, Qt::Key_Left);
             type(c, "iqj");
             g.SetCursorPos({3, 4});
             type(c, "i");
         }},
        {"a theme word typed over and undone",
         [&](TGrid& g, TGridControl* c) {
             type(c, "lo");
             g.SetCursorPos({1, 7});
             type(c, "arbol");
             TClue* clue = g.GetSq(1, 7)->GetMakeClue(true);
             clue->IsTheme = true;
             clue->GridString = g.GetGridString({1, 7}, true);
             g.SetCursorPos({2, 7});
             type(c, "x");
             g.Undo();
             g.SetCursorPos({9, 1});
             type(c, "w");
         }},
    };
    const TGridDrawSettings settings = GridDrawSettings();
    const QPalette palette = QApplication::palette();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GridDrawSettings() = settings;
        QApplication::setPalette(palette);
        TGrid g(9, 9);
        g.ClueSettings().Numbered = true;
        g.Look().DitherBlocks = true;
        g.Look().DefBlockCol = 0x808080;
        test::Paint(g,
                    {".........", "...#.....", "........#", "#...A....", ".....#...", "...B.....", ".........",
                     ".#.......", "........."});
        g.UpdateNumbers();
        g.SetCursorPos({2, 4});
        QScrollArea area;
        auto* control = new TGridControl(&g);
        area.setWidget(control);
        area.resize(190, 170);
        g.SetCellSizeForScreen(31);
        area.show();
        control->setFocus();
        QApplication::processEvents();
        area.horizontalScrollBar()->setValue(23);
        area.verticalScrollBar()->setValue(41);
        QApplication::processEvents();
        ASSERT_NE(control->BufferRect().topLeft(), QPoint(0, 0));
        const QImage before = control->BackBuffer().copy();
        k.steps(g, control);
        EXPECT_NE(control->BackBuffer(), before);
        // Against a paint that keeps nothing from earlier paints.
        PainterCanvas::DropTextCache();
        EXPECT_TRUE(BufferEqualsFullRepaint(*control));
    }
    GridDrawSettings() = settings;
    QApplication::setPalette(palette);
}

TEST(GridControlEdit, KeyCodesAndStates)
{
    EXPECT_EQ(TGridControl::KeyCodeOf(Qt::Key_Backspace), VK_BACK);
    EXPECT_EQ(TGridControl::KeyCodeOf(Qt::Key_Enter), VK_RETURN);
    EXPECT_EQ(TGridControl::KeyCodeOf(Qt::Key_V), VK_Letter('V'));
    EXPECT_EQ(TGridControl::KeyCodeOf(Qt::Key_F3), TKeyCode(VK_F1 + 2));
    EXPECT_EQ(TGridControl::KeyCodeOf(Qt::Key_Launch0), 0);
    const TShiftState s = TGridControl::ShiftStateOf(Qt::ShiftModifier | Qt::AltModifier, Qt::RightButton);
    EXPECT_EQ(s, (TShiftState{TShiftItem::ssShift, TShiftItem::ssAlt, TShiftItem::ssRight}));
}

} // namespace
} // namespace qlx
