// Cell geometry and zoom: widths derived from the cell size, square
// rectangles with bars and voids, the y-up sign, the screen zoom.

#include "grid/Grid.h"
#include "platform/RecordingCanvas.h"
#include "tests/grid/GridFakes.h"

#include <QBuffer>
#include <QByteArray>

#include <utility>

#include <gtest/gtest.h>

namespace qlx {
namespace {

struct WidthCase {
    int cell;
    bool thick;
    int line, bar, border;
};

class CellWidths : public ::testing::TestWithParam<WidthCase> { };

TEST_P(CellWidths, FollowTheDefaultRatios)
{
    const WidthCase c = GetParam();
    TGrid g(15, 15);
    g.Look().ThickBorder = c.thick;
    g.SetCellSize(c.cell);
    EXPECT_EQ(g.Layout().CellSize, c.cell);
    EXPECT_EQ(g.Layout().LineWidth, c.line);
    EXPECT_EQ(g.Layout().BarWidth, c.bar);
    EXPECT_EQ(g.Layout().BorderWidth, c.border);
    // The thick border is exactly as wide as a bar.
    if (c.thick) {
        EXPECT_EQ(g.Layout().LineWidth + g.Layout().BorderWidth, g.Layout().BarWidth);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, CellWidths,
                         ::testing::Values(WidthCase{10, true, 1, 2, 1}, WidthCase{40, true, 1, 8, 7},
                                           WidthCase{40, false, 1, 8, 0}, WidthCase{100, true, 4, 20, 16},
                                           WidthCase{5, true, 1, 2, 1}));

TEST(CellGeometry, FifteenColumnsAtFortyAreSixHundredFifteenWide)
{
    TGrid g(15, 15);
    g.Look().ThickBorder = true;
    g.SetCellSize(40);
    EXPECT_EQ(g.GridPixelWidth(), 615);
    EXPECT_EQ(g.GridPixelHeight(), 615);
    EXPECT_EQ(g.DrawOriginOffset(), 7);
}

TEST(CellGeometry, ZeroCellSizeKeepsASmallMinimum)
{
    TGrid g(3, 3);
    for (int size : {0, -5, 1}) {
        g.SetCellSize(size);
        EXPECT_EQ(g.Layout().CellSize, TGrid::MinCellSize) << size;
        EXPECT_GE(g.Layout().LineWidth, 1);
        EXPECT_GE(g.Layout().BarWidth, 2);
        EXPECT_FALSE(g.GetSq(2, 2)->GdiRect().IsEmpty());
    }
}

TEST(CellGeometry, LineRatiosAboveTheBarRatioGiveNoNegativeBorder)
{
    TGrid g(3, 3);
    g.Look().ThickBorder = true;
    g.Look().FSizeRatios.Lines = 30;
    g.Look().FSizeRatios.Bars = 20;
    g.SetCellSize(40);
    EXPECT_EQ(g.Layout().LineWidth, 12);
    EXPECT_EQ(g.Layout().BarWidth, 8);
    EXPECT_EQ(g.Layout().BorderWidth, 0);
}

TEST(CellGeometry, LineRatioZeroStillGivesOnePixel)
{
    TGrid g(3, 3);
    g.Look().FSizeRatios.Lines = 0;
    g.SetCellSize(40);
    EXPECT_EQ(g.Layout().LineWidth, 1);
}

TEST(CellGeometry, SquareRectanglesSitInsideTheirLines)
{
    TGrid g(4, 4);
    g.SetCellSize(40); // line 1: left (1 + 1) div 2 = 1, right 40 - 0
    EXPECT_EQ(TRect::FromQRect(g.Layout().DrawRect), TRect(1, 1, 40, 40));
    EXPECT_EQ(g.GetSq(2, 3)->GdiRect(), TRect(41, 81, 80, 120));
    EXPECT_EQ(g.GetSq(2, 3)->Size(), 40);

    g.Look().FSizeRatios.Lines = 10; // line 4: 2 on each side
    g.SetCellSize(40);
    EXPECT_EQ(g.GetSq(1, 1)->GdiRect(), TRect(2, 2, 38, 38));

    g.Look().UseLines = true; // pen strokes: right edge one before the next line
    g.SetCellSize(40);
    EXPECT_EQ(g.GetSq(1, 1)->GdiRect(), TRect(2, 2, 39, 39));
}

TEST(CellGeometry, BarsMoveTheEdgesByHalfABar)
{
    TGrid g(3, 3);
    g.Look().FSizeRatios.Bars = 25; // bar 10 at cell 40 ... odd widths round apart
    g.GetSq(2, 1)->SetLeftBar(true);
    g.GetSq(1, 3)->SetTopBar(true);
    g.SetCellSize(42); // bar 10
    EXPECT_EQ(g.Layout().BarWidth, 10);
    EXPECT_EQ(g.GetSq(2, 1)->GdiRect().Left, 42 + 5);
    EXPECT_EQ(g.GetSq(1, 1)->GdiRect().Right, 42 - 5);
    EXPECT_EQ(g.GetSq(1, 3)->GdiRect().Top, 84 + 5);
    EXPECT_EQ(g.GetSq(1, 2)->GdiRect().Bottom, 84 - 5);

    g.Look().FSizeRatios.Bars = 22; // bar 9: 5 inside the right square, 4 before the line
    g.SetCellSize(42);
    EXPECT_EQ(g.Layout().BarWidth, 9);
    EXPECT_EQ(g.GetSq(2, 1)->GdiRect().Left, 42 + 5);
    EXPECT_EQ(g.GetSq(1, 1)->GdiRect().Right, 42 - 4);
}

TEST(CellGeometry, AdjacentVoidsShareAnEdgeAndCoverTheBorder)
{
    TGrid g(3, 3);
    g.Look().ThickBorder = true;
    test::Paint(g, {"..~", "..~", "..."});
    g.SetCellSize(40); // line 1, bar 8, border 7
    const TRect top = g.GetSq(3, 1)->GdiRect();
    const TRect below = g.GetSq(3, 2)->GdiRect();
    EXPECT_EQ(top.Bottom, 40);
    EXPECT_EQ(below.Top, 40);
    // Top row: up over the border; last column: out to the border's edge.
    EXPECT_EQ(top.Top, -7);
    EXPECT_EQ(top.Right, 120 + 7 + 1);
    EXPECT_EQ(below.Right, 120 + 7 + 1);
    // A void at the first column reaches over the left border.
    TGrid h(2, 2);
    h.Look().ThickBorder = true;
    test::Paint(h, {"~.", ".."});
    h.SetCellSize(40);
    EXPECT_EQ(h.GetSq(1, 1)->GdiRect().Left, -7);
}

TEST(CellGeometry, PrintSignMinusOneMakesEveryYNegative)
{
    TGrid g(3, 3);
    g.Layout().PrintSgn = -1;
    g.GetSq(2, 2)->SetTopBar(true);
    g.SetCellSize(40);
    for (int y = 1; y <= 3; ++y)
        for (int x = 1; x <= 3; ++x) {
            const TRect r = g.GetSq(x, y)->GdiRect();
            EXPECT_LT(r.Top, 0);
            EXPECT_LT(r.Bottom, r.Top);
        }
    EXPECT_EQ(g.GetSq(2, 2)->GdiRect().Top, -(40 + 4));
    EXPECT_EQ(g.GetSq(2, 1)->GdiRect().Bottom, -(40 - 4));
}

TEST(CellGeometry, BarOffsetAndCopyrightSpace)
{
    TGrid g(3, 3);
    g.SetCellSize(40);
    EXPECT_EQ(g.GetBarOffset(), 1); // line 1: half is 0, so 1
    g.Look().FSizeRatios.Lines = 10;
    g.SetCellSize(40);
    EXPECT_EQ(g.GetBarOffset(), 2);
    // A bar on a square that starts a numbered slot.
    g.GetSq(2, 1)->SetLeftBar(true);
    g.UpdateAttribs({2, 1});
    ASSERT_TRUE(g.GetSq(2, 1)->HasAClueStart());
    EXPECT_EQ(g.GetBarOffset(), g.Layout().BarWidth / 2);
    EXPECT_EQ(g.GetCopyrightBelowSpace(40), 4 * 40 * 35 / 300 + 40 * 35 / 500 + 1);
}

// The offset knows from a count of barred squares whether any bar is left
// to look for: every way a bar comes or goes keeps the answer right.
TEST(CellGeometry, BarOffsetFollowsBarsThroughUndoFlipAndLoad)
{
    TGrid g(5, 5);
    g.Look().FSizeRatios.Lines = 10;
    g.SetCellSize(40);
    const int lines = 2, bars = g.Layout().BarWidth / 2;
    ASSERT_NE(lines, bars);
    ASSERT_EQ(g.GetBarOffset(), lines);

    g.ChangeLeftBar(true, g.GetSq(3, 1), nullptr);
    ASSERT_TRUE(g.GetSq(3, 1)->HasAClueStart());
    EXPECT_EQ(g.GetBarOffset(), bars);
    g.Undo();
    EXPECT_FALSE(g.GetSq(3, 1)->LeftBar());
    EXPECT_EQ(g.GetBarOffset(), lines);

    // Both bars of one square, taken away one at a time.
    g.ChangeLeftBar(true, g.GetSq(3, 3), nullptr);
    g.ChangeTopBar(true, g.GetSq(3, 3), nullptr);
    EXPECT_EQ(g.GetBarOffset(), bars);
    g.ChangeLeftBar(true, g.GetSq(3, 3), nullptr);
    EXPECT_EQ(g.GetBarOffset(), bars);
    g.ChangeTopBar(true, g.GetSq(3, 3), nullptr);
    EXPECT_EQ(g.GetBarOffset(), lines);

    // A flipped grid keeps its bars (a left bar becomes a top one).
    g.ChangeLeftBar(true, g.GetSq(3, 1), nullptr);
    g.FlipPattern();
    EXPECT_TRUE(g.GetSq(1, 3)->TopBar());
    EXPECT_EQ(g.GetBarOffset(), bars);

    // A file read into the grid brings its bars, and takes away the ones
    // the grid had.
    QByteArray barred;
    {
        QBuffer out(&barred);
        out.open(QIODevice::WriteOnly);
        g.SaveToStream(out, true);
    }
    TGrid plain(5, 5);
    plain.Look().FSizeRatios.Lines = 10;
    plain.SetCellSize(40);
    QByteArray none;
    {
        QBuffer out(&none);
        out.open(QIODevice::WriteOnly);
        plain.SaveToStream(out, true);
    }
    for (const auto& [file, offset] : {std::pair{none, lines}, std::pair{barred, bars}, std::pair{none, lines}}) {
        QByteArray bytes = file;
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        g.LoadFromStream(in);
        g.Look().FSizeRatios.Lines = 10;
        g.SetCellSize(40);
        EXPECT_EQ(g.GetBarOffset(), offset);
    }
}

TEST(CellGeometry, LetterFontIsFourFifthsWithNumbers)
{
    TGrid g(3, 3);
    g.ClueSettings().Numbered = true;
    EXPECT_EQ(g.LetterFontHeight(40), -(4 * 75 * 40) / 500);
    g.ClueSettings().Numbered = false;
    EXPECT_EQ(g.LetterFontHeight(40), -30);
    g.ClueSettings().Numbered = true;
    g.ClueSettings().Numbering = TNumberingMethod::NoNumbers;
    EXPECT_EQ(g.LetterFontHeight(40), -30);
}

class ZoomView : public test::FakeView {
public:
    void ZoomChanged() override { ++zooms; }
    int zooms = 0;
};

TEST(ScreenZoom, SetsTheCellSizeAndTellsTheView)
{
    test::FakeGridHost host;
    ZoomView view;
    TGrid g(15, 15, &host, &view);
    g.Look().ThickBorder = true;
    g.SetCellSizeForScreen(40);
    EXPECT_EQ(g.SqSize(), 40);
    EXPECT_EQ(view.zooms, 1);
    EXPECT_FALSE(g.Layout().CopyrightLabelShown);

    // Hidden windows keep the size they were created with.
    host.hiddenMdi = true;
    g.SetCellSizeForScreen(20);
    EXPECT_EQ(g.Layout().CellSize, 40);
    EXPECT_EQ(view.zooms, 1);
}

TEST(ScreenZoom, ACopyrightTooWideShrinksTheLabelNoFurtherThanThree)
{
    ZoomView view;
    TGrid g(3, 3, nullptr, &view);
    g.Look().CopyrightBelowGrid = true;
    g.Texts().CopyText = QStringLiteral("© short");
    g.SetCellSizeForScreen(100);
    EXPECT_TRUE(g.Layout().CopyrightLabelShown);
    EXPECT_EQ(g.Layout().CopyrightLabelHeight, 35);

    g.Texts().CopyText = QString(400, QLatin1Char('W'));
    g.SetCellSizeForScreen(100);
    EXPECT_EQ(g.Layout().CopyrightLabelHeight, 3);

    // Not shown in the solution view unless asked for.
    g.ViewState().EditView = false;
    g.ViewState().SolutionView = true;
    g.SetCellSizeForScreen(100);
    EXPECT_FALSE(g.Layout().CopyrightLabelShown);
}

TEST(CellGeometry, SafeTextHeightFromTheCanvasMetrics)
{
    TGrid g(2, 2);
    RecordingCanvas c;
    c.SetFontHeight(-20); // E 20: height 24, leading 4, descent 4
    EXPECT_EQ(g.SafeTextHeight(c), 24 + (4 - 4 - 1) / 2);
}

} // namespace
} // namespace qlx
