// The grid widget: found by name, sized by the zoom, shows what the model
// paints and follows the model's immediate redraws.

#include "grid/Grid.h"
#include "grid/ui/GridControl.h"
#include "tests/grid/GridFakes.h"

#include <QApplication>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

namespace qlx {
namespace {

TEST(GridControl, ShowsTheGridAtItsZoom)
{
    TGrid g(15, 15);
    g.Look().ThickBorder = true;
    test::Paint(g, {"#", ".A"});
    g.GetSq(5, 5)->SetLeftBar(true);
    g.GetSq(7, 7)->SetTopBar(true);
    test::Paint(g, {"#..............", ".ABCDEFGHIJKLMN", "..#....#....#..", "~~~....Z.......", "~~~....Q......."});
    g.GetSq(2, 2)->SetTopLeftNumber("1");
    g.GetSq(3, 2)->SetTopLeftNumber("2");
    g.GetSq(3, 2)->SetSelected(true);
    g.SetCursorPos({6, 2});
    QWidget window;
    auto* control = new TGridControl(&g, &window);
    EXPECT_EQ(g.View(), control);
    g.SetCellSizeForScreen(40);
    window.show();
    QApplication::processEvents();

    auto* found = window.findChild<TGridControl*>(QStringLiteral("Grid"));
    ASSERT_EQ(found, control);
    EXPECT_EQ(control->size(), QSize(615, 615));

    const QImage shot = control->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(615, 615));
    // Border, block (1, 1) and a blank square's inside.
    EXPECT_EQ(qGray(shot.pixel(2, 300)), 0);
    EXPECT_EQ(qGray(shot.pixel(7 + 20, 7 + 20)), 0);
    EXPECT_GT(qGray(shot.pixel(7 + 100, 7 + 300)), 200);

    g.SetCellSizeForScreen(20);
    EXPECT_EQ(control->size(), QSize(g.GridPixelWidth(), g.GridPixelHeight()));
}

TEST(GridControl, ImmediateRedrawsReachTheBackBuffer)
{
    TGrid g(5, 5);
    TGridControl control(&g);
    g.SetCellSizeForScreen(30);
    control.show();
    const int o = g.DrawOriginOffset();
    auto inside = [&] {
        return qGray(control.BackBuffer().pixel(o + 3 * 30 + 15, o + 3 * 30 + 15));
    };
    EXPECT_GT(inside(), 200);
    // The model's redraw of one square after an edit repaints it at once.
    g.PutChar(QStringLiteral(" "), g.GetSq(4, 4));
    g.SquareRedraw({4, 4});
    EXPECT_EQ(inside(), 0);
    g.PutChar(QStringLiteral("I"), g.GetSq(4, 4));
    g.SquareRedraw({4, 4});
    EXPECT_GT(inside(), 100);
    // Selecting a square redraws it in the selection colour.
    g.GetSq(2, 2)->SetSelected(true);
    EXPECT_EQ(control.BackBuffer().pixel(o + 30 + 5, o + 30 + 5) & 0xFFFFFF, 0xFFFF80u);
}

TEST(GridControl, DetachesFromTheGridWhenGone)
{
    TGrid g(3, 3);
    {
        TGridControl control(&g);
        EXPECT_EQ(g.View(), &control);
    }
    EXPECT_EQ(g.View(), nullptr);
}

} // namespace
} // namespace qlx
