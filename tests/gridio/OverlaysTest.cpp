// Overlays on the recording canvas: arrow metrics, the arrows of one clue
// square in every form, hidden arrows, bend marks, keyword capsules and
// lines, and the checker's slot lines.

#include "base/PostScript.h"
#include "grid/ArrowDraw.h"
#include "grid/Grid.h"
#include "platform/PainterCanvas.h"
#include "platform/RecordingCanvas.h"
#include "tests/grid/GridFakes.h"

#include <QImage>

#include <gtest/gtest.h>

namespace qlx {
namespace {

using D = TDirecClue;
using G = TDiagClue;

// Builds the text the recording canvas logs for a polygon, such as "Polygon 8,-20 12,-20 10,-13".
// The match is literal, so the points must come in the order the drawing code emits them: the two
// base corners, then the tip.
QString Poly(std::initializer_list<TPoint> pts)
{
    QStringList parts;
    for (const TPoint& p : pts)
        parts << QStringLiteral("%1,%2").arg(p.X).arg(p.Y);
    return QStringLiteral("Polygon ") + parts.join(' ');
}

// The sizes are percentages of the cell, cut down to whole pixels. In a 40 pixel cell HeadLen 25
// gives 10, BendEnd 12 gives 4.8 and so 4, and HeadWidth 20 gives 8, of which the metrics keep
// half, 4. Changing a number here shifts the expected coordinates in several tests below.
TArrowStyle CustomStyle()
{
    TArrowStyle s;
    s.Custom = true;
    s.HeadLen = 25;
    s.HeadWidth = 20;
    s.StraightLen = 10;
    s.LineWidth = 5;
    s.BendStart = 45;
    s.BendEnd = 12;
    s.BendSideOffset = 10;
    return s;
}

// Compares all eight derived lengths at once as an array, so the order of the fields in got must
// stay the order listed beside want.
TEST(ArrowMetrics, FromTheStyleAndCellSize)
{
    struct Case {
        const char* name;
        bool custom;
        TArrowStyle style;
        int lines, cell;
        std::array<int, 8>
            want; // LineWidth, HeadHalfWidth, HeadLen, BendStart, BendEnd, DiagLen, StraightLen, BendSideOffset
    };
    TArrowStyle zero;
    zero.Custom = true;
    // The second row differs from the first in the pen alone: without grid lines its width drops
    // to 0 and the arrow keeps its shape. The all-zero custom style shows which lengths have a
    // floor: pen 1, half-width 1, head 3 and diagonal 2, while the bend and stem lengths may be 0.
    const Case cases[] = {
        {"built-in proportions", false, TArrowStyle{}, 4, 30, {1, 2, 7, 15, 3, 5, 3, 3}},
        {"no grid lines: pen 0", false, TArrowStyle{}, 0, 30, {0, 2, 7, 15, 3, 5, 3, 3}},
        {"custom, all zero: the minimums", true, zero, 4, 30, {1, 1, 3, 0, 0, 2, 0, 0}},
        {"custom", true, CustomStyle(), 4, 40, {2, 4, 10, 18, 4, 13, 4, 4}},
    };
    for (const Case& c : cases) {
        TGrid g(3, 3);
        g.Look().ArrowStyle = c.style;
        g.Look().FSizeRatios.Lines = c.lines;
        TArrowMetrics M;
        InitArrowMetrics(M, g, c.cell);
        const std::array<int, 8> got{M.LineWidth, M.HeadHalfWidth, M.HeadLen,     M.BendStart,
                                     M.BendEnd,   M.DiagLen,       M.StraightLen, M.BendSideOffset};
        EXPECT_EQ(got, c.want) << c.name;
        EXPECT_EQ(M.CellSize, c.cell);
        EXPECT_EQ(M.Grid, &g);
    }
}

// Operations that log into a recording canvas.
void Hook(TArrowMetrics& M, RecordingCanvas& c)
{
    // The callbacks hold the canvas by reference, so it must outlive every draw made through M.
    M.MoveToProc = [&c](int x, int y) {
        c.MoveTo(x, y);
    };
    M.LineToProc = [&c](int x, int y) {
        c.LineTo(x, y);
    };
    M.PolygonProc = [&c](const std::array<TPoint, 3>& p) {
        c.Polygon({p[0], p[1], p[2]});
    };
}

// Calls the single-arrow routines directly, with no square involved, so each logged coordinate is
// the start point plus or minus a metric.
TEST(ArrowRoutines, StemsHeadsAndTheVerticalSign)
{
    TGrid g(3, 3);
    TArrowMetrics M;
    InitArrowMetrics(M, g, 30); // head half-width 2, length 7, stems 3
    RecordingCanvas c;
    Hook(M, c);
    // With Sign -1 the up arrow adds its length to y: from -20 the tip lands on -20 + 7 = -13. The
    // right arrow has its stem flag set, so its head starts at 10 + 3 = 13 and ends at 20.
    M.Sign = -1;
    DrawArrowUp(M, 10, -20, false, false);
    DrawArrowRight(M, 10, -20, true, true);
    // Mirrored: the up arrow's tip lies above in y-up coordinates; left and
    // right arrows do not change.
    EXPECT_EQ(c.Log(),
              (QStringList{Poly({{8, -20}, {12, -20}, {10, -13}}), "MoveTo 10,-20", "LineTo 13,-20",
                           Poly({{13, -22}, {13, -18}, {20, -20}})}));
    // A custom style always draws the stem.
    g.Look().ArrowStyle = CustomStyle();
    // Recomputes the lengths for the new style and cell but leaves the drawing callbacks in place,
    // which is why Hook is not called again. The stem is now 4 and the head 10, so an arrow down
    // from 20 turns into its head at 24 and ends at 34.
    InitArrowMetrics(M, g, 40);
    M.Sign = 1;
    c.ClearLog();
    DrawArrowDown(M, 10, 20, false, false);
    EXPECT_EQ(c.Log(), (QStringList{"MoveTo 10,20", "LineTo 10,24", Poly({{6, 24}, {14, 24}, {10, 34}})}));
}

// Clamping has to follow InitArrowMetrics, as it narrows the lengths that call has just worked
// out. The head shrinks from 10 to 5 but keeps its half-width of 4, which the polygons below show.
TEST(CornerArrows, LegThenHeadWithPenAndHeadClamped)
{
    TGrid g(3, 3);
    TArrowStyle wide = CustomStyle();
    wide.LineWidth = 20; // 8 pixels at 40: narrowed to 3
    g.Look().ArrowStyle = wide;
    TArrowMetrics M;
    InitArrowMetrics(M, g, 40); // diagonal 13, bend end 4, head half-width 4, head 10
    ClampCornerArrowMetrics(M);
    EXPECT_EQ(M.LineWidth, 3);
    EXPECT_EQ(M.HeadLen, 5); // an eighth of the cell
    RecordingCanvas c;
    Hook(M, c);
    // Side of the square the arrows leave from, with its top left corner at 0,0. DiagUpRight
    // starts at a bottom corner, 0,20, runs 13 along the diagonal to 13,7, goes on 4 to 17,7, and
    // its head of 5 ends at 22,7, past the side of the square.
    const int H = 20;
    struct Case {
        G type;
        QStringList want;
    };
    const Case cases[] = {
        {G::DiagUpRight,
         {"MoveTo 0,20", "LineTo 13,7", "MoveTo 13,7", "LineTo 17,7", Poly({{17, 3}, {17, 11}, {22, 7}})}},
        {G::DiagRightUp,
         {"MoveTo 0,20", "LineTo 13,7", "MoveTo 13,7", "LineTo 13,3", Poly({{9, 3}, {17, 3}, {13, -2}})}},
        {G::DiagUpLeft, {"MoveTo 20,20", "LineTo 7,7", "MoveTo 7,7", "LineTo 3,7", Poly({{3, 3}, {3, 11}, {-2, 7}})}},
        {G::DiagLeftUp, {"MoveTo 20,20", "LineTo 7,7", "MoveTo 7,7", "LineTo 7,3", Poly({{3, 3}, {11, 3}, {7, -2}})}},
        {G::DiagDownRight,
         {"MoveTo 0,0", "LineTo 13,13", "MoveTo 13,13", "LineTo 17,13", Poly({{17, 9}, {17, 17}, {22, 13}})}},
        {G::DiagRightDown,
         {"MoveTo 0,0", "LineTo 13,13", "MoveTo 13,13", "LineTo 13,17", Poly({{9, 17}, {17, 17}, {13, 22}})}},
        {G::DiagDownLeft,
         {"MoveTo 20,0", "LineTo 7,13", "MoveTo 7,13", "LineTo 3,13", Poly({{3, 9}, {3, 17}, {-2, 13}})}},
        {G::DiagLeftdown,
         {"MoveTo 20,0", "LineTo 7,13", "MoveTo 7,13", "LineTo 7,17", Poly({{3, 17}, {11, 17}, {7, 22}})}},
        {G::DiagReserved, {}},
    };
    // Types that share a diagonal, such as DiagUpRight and DiagRightUp, differ only in the
    // direction of the last leg and head. DiagReserved must log nothing at all.
    for (const Case& k : cases) {
        c.ClearLog();
        DrawCornerArrow(M, k.type, H);
        EXPECT_EQ(c.Log(), k.want) << int(k.type);
    }
}

// A 5 by 5 grid whose one clue square sits at 3,3, so it has neighbours on all sides for its
// arrows to run into. With 30 pixel cells that square starts at 60,60.
class ClueSquareArrows : public ::testing::Test {
protected:
    void SetUp() override { test::Paint(g, {".....", ".....", "..*..", ".....", "....."}); }
    // Returns the arrow heads of this call alone, because the log is cleared first. The full log
    // stays in c, so a test can look for stems and legs after calling this. The metrics are
    // rebuilt each time and so pick up a style, cell size or sign changed since the last call.
    QStringList Draw(DirSet direcs, TDiagSet diags)
    {
        c.ClearLog();
        TArrowMetrics M;
        InitArrowMetrics(M, g, g.Layout().CellSize);
        M.Sign = g.Layout().PrintSgn;
        Hook(M, c);
        g.DrawSquareArrows({3, 3}, direcs, diags, 0.5f, 0.5f, M);
        return c.Lines("Polygon");
    }
    // Covers the four straight directions, the eight bent ones and DiagArrows, the switch that
    // lets the separate diagonal set be drawn.
    static DirSet All()
    {
        DirSet d;
        for (int a = 1; a <= 13; ++a)
            d.Include(D(a));
        return d;
    }
    static TDiagSet AllDiags() { return TDiagSet::FromMask(0xFF); }
    TGrid g{5, 5};
    RecordingCanvas c;
};

// Every direction is requested, yet the bent and diagonal arrows come in pairs that would share a
// place, and one of each pair is drawn. The list also fixes the drawing order: straight, bent,
// then diagonal.
TEST_F(ClueSquareArrows, AllTwelveArrowsAndTheDiagonalsFirstOfEachPair)
{
    g.SetCellSize(30); // head 7, half-width 2, bend 15, stem 3, side 3, diagonal 5
    const TRect own = g.CellDrawRect(3, 3);
    // Straight arrows begin at the near edge of the neighbouring cell, not at the edge of the clue
    // square itself.
    const int up = g.CellDrawRect(3, 2).Bottom, right = g.CellDrawRect(4, 3).Left;
    const int left = g.CellDrawRect(2, 3).Right, down = g.CellDrawRect(3, 4).Top;
    // Bent arrows leave 3 pixels in from the right or bottom side. Their heads sit 15 outside the
    // square, at 60 - 15 = 45 or 90 + 15 = 105. A diagonal goes 5 out from the corner and 3
    // straight on before its head: 90 + 5 + 3 = 98, with the tip at 105.
    const int xr = own.Right - 3, yb = own.Bottom - 3;
    const QStringList want = {
        Poly({{73, up}, {77, up}, {75, up - 7}}), // UClue
        Poly({{right, 73}, {right, 77}, {right + 7, 75}}), // RClue at half height
        Poly({{left, 73}, {left, 77}, {left - 7, 75}}), // LClue
        Poly({{73, down}, {77, down}, {75, down + 7}}), // DClue
        Poly({{xr, 43}, {xr, 47}, {xr - 7, 45}}), // ULeft, not URight
        Poly({{xr, 103}, {xr, 107}, {xr - 7, 105}}), // DLeft, not DRight
        Poly({{43, yb}, {47, yb}, {45, yb - 7}}), // LUp, not LDown
        Poly({{103, yb}, {107, yb}, {105, yb - 7}}), // RUp, not RDown
        Poly({{98, 53}, {98, 57}, {105, 55}}), // DiagUpRight with its stem
        Poly({{53, 52}, {57, 52}, {55, 45}}), // DiagLeftUp
        Poly({{53, 98}, {57, 98}, {55, 105}}), // DiagLeftdown
        Poly({{93, 98}, {97, 98}, {95, 105}}), // DiagRightDown
    };
    EXPECT_EQ(Draw(All(), AllDiags()), want);
    // The bent legs leave the square through its sides.
    EXPECT_TRUE(c.Log().contains(QStringLiteral("LineTo %1,45").arg(xr)));
    EXPECT_TRUE(c.Log().contains(QStringLiteral("LineTo 45,%1").arg(yb)));
    // Without DiagArrows the diagonal set is not drawn.
    DirSet noDiag = All();
    // The diagonal set is still passed in full below, so the drop from twelve heads to eight comes
    // from this flag alone.
    noDiag.Exclude(D::DiagArrows);
    EXPECT_EQ(Draw(noDiag, AllDiags()).size(), 8);
}

// The same up arrow that starts with its head in the built-in style now gets a stem of 3 first, so
// the head's base moves to up - 3 and its tip to up - 10.
TEST_F(ClueSquareArrows, CustomStyleDrawsStraightStems)
{
    g.Look().ArrowStyle = CustomStyle();
    g.SetCellSize(30); // stem 3, head 7, half-width 3
    const int up = g.CellDrawRect(3, 2).Bottom;
    const QStringList polys = Draw(DirSet{D::UClue}, TDiagSet{});
    // Reads the log left by the Draw call above; the first entry must be the start of the stem,
    // before any head.
    EXPECT_EQ(c.Log().first(), QStringLiteral("MoveTo 75,%1").arg(up));
    EXPECT_EQ(polys, QStringList{Poly({{72, up - 3}, {78, up - 3}, {75, up - 10}})});
}

TEST_F(ClueSquareArrows, MirroredForAnUpwardYAxis)
{
    // The sign is set before the cell size, so the layout is made with y running upward. Draw then
    // copies the same sign into the metrics, which keeps arrows and rectangles in agreement.
    g.Layout().PrintSgn = -1;
    g.SetCellSize(30);
    const int up = g.CellDrawRect(3, 2).Bottom;
    // Stops the test if the layout was not mirrored, since the expectations below only make sense
    // for negative y.
    ASSERT_LT(up, 0);
    // The up arrow's tip lies at larger y; the bent arrow above the square
    // sits at -(60 - 15).
    EXPECT_EQ(Draw(DirSet{D::UClue, D::URight}, TDiagSet{}),
              (QStringList{Poly({{73, up}, {77, up}, {75, up + 7}}),
                           Poly({{g.CellDrawRect(3, 3).Left + 3, -47},
                                 {g.CellDrawRect(3, 3).Left + 3, -43},
                                 {g.CellDrawRect(3, 3).Left + 3 + 7, -45}})}));
}

// The grid holds one clue arrow and one bend mark, so the number of heads tells which of the two
// was drawn.
TEST(ClueArrowsHidden, HiddenInPuzzleAndSolutionButNotTheBendMarks)
{
    TGrid g(3, 4);
    test::Paint(g, {"*...", "....", "...."});
    // The cast is valid only because the '*' painted above made this square a clue square; Paint
    // has to come first.
    static_cast<TClueSquare*>(g.GetSq(1, 1))->SetDirecs(DirSet{D::RClue});
    g.GetSq(3, 2)->SetLinkedDirec(true, true);
    g.SetCellSize(30);
    g.Look().ArrowStyle.Hidden = true;
    RecordingCanvas c;
    // View 0 has neither flag set and still shows both heads despite Hidden. Views 1 and 2, puzzle
    // and solution, lose the clue arrow and keep the bend mark.
    for (int view : {0, 1, 2}) {
        g.ViewState().FPuzView = view == 1;
        g.ViewState().SolutionView = view == 2;
        c.ClearLog();
        g.DrawClueSquareArrows(&c, nullptr, nullptr);
        EXPECT_EQ(c.Lines("Polygon").size(), view == 0 ? 2 : 1) << view;
    }
}

// Runs the clue arrow through the PostScript writer in place of a canvas, with y running upward.
TEST(EpsArrows, DrawnThroughTheWriterForThePuzzleOnly)
{
    TGrid g(3, 4);
    test::Paint(g, {"*...", "....", "...."});
    static_cast<TClueSquare*>(g.GetSq(1, 1))->SetDirecs(DirSet{D::RClue});
    g.Layout().PrintSgn = -1;
    g.SetCellSize(30);
    QStringList lines;
    TScripter ps(&lines);
    g.DrawPS(ps);
    const int x = g.CellDrawRect(2, 1).Left;
    // The head of the right arrow from square 1,1: row 1 has its middle at -15, so the base runs
    // from -17 to -13 and the tip lies 7 further right.
    const QString head = QStringLiteral("%1 -17 m %1 -13 t %2 -15 t p").arg(x).arg(x + 7);
    EXPECT_TRUE(lines.contains(head)) << lines.join('\n').toStdString();
    // Without this the head written by the first pass would still be in the list and the last
    // check would fail.
    lines.clear();
    g.ViewState().SolutionView = true;
    g.DrawPS(ps);
    EXPECT_FALSE(lines.contains(head));
}

// The arrow stays inside square 2,3, which spans 30 to 60 across and 60 to 90 down. M gets its
// callbacks but no InitArrowMetrics call, so DrawLinkArrow has to supply the lengths for the given
// cell size itself.
TEST(LinkArrow, CustomStyleDrawsAnL)
{
    TGrid g(4, 4);
    g.Look().ArrowStyle = CustomStyle();
    // 20 percent of 30 pixels makes each leg of the L 6 long.
    g.Look().ArrowStyle.StraightLen = 20;
    g.Look().ArrowStyle.ContinuedWords = true;
    g.SetCellSize(30);
    TArrowMetrics M;
    RecordingCanvas c;
    Hook(M, c);
    g.GetSq(2, 3)->DrawLinkArrow(30, M, true);
    // c 6, w 3, h 7, g 3: from (3 + 30, 90 - 3 - 6) down, then right.
    EXPECT_EQ(c.Log(),
              (QStringList{"MoveTo 33,81", "LineTo 33,87", "LineTo 39,87", Poly({{39, 84}, {39, 90}, {46, 87}})}));
    // Cleared so that the second arrow is compared on its own. Passing false swaps the roles of x
    // and y: the arrow starts near the top right corner and ends heading down.
    c.ClearLog();
    g.GetSq(2, 3)->DrawLinkArrow(30, M, false);
    // Down: from (60 - 3 - 6, 3 + 60) right, then down.
    EXPECT_EQ(c.Log(),
              (QStringList{"MoveTo 51,63", "LineTo 57,63", "LineTo 57,69", Poly({{54, 69}, {60, 69}, {57, 76}})}));
}

// Pins the two ends of the curve and not the points between them, so the curve may be drawn in
// more or fewer steps.
TEST(LinkArrow, BuiltInStyleBendsIntoTheWord)
{
    TGrid g(4, 4);
    g.SetCellSize(30);
    TArrowMetrics M;
    RecordingCanvas c;
    Hook(M, c);
    g.GetSq(2, 3)->DrawLinkArrow(30, M, true);
    const QStringList log = c.Log();
    // The lookups below take the entry before the last and split it, which needs a start, at least
    // one line and the head.
    ASSERT_GE(log.size(), 3);
    // It starts heading down and ends heading right, inside the cell.
    const QStringList last = log[log.size() - 2].mid(7).split(',');
    EXPECT_TRUE(log.first().startsWith("MoveTo 33,"));
    // mid(7) above cut off the operation name and its space, leaving "x,y". The curve ends 6 to
    // the right of its start, at 39, the same x at which the custom L begins its head.
    EXPECT_EQ(last[0].toInt(), 33 + 6);
    EXPECT_TRUE(log.last().startsWith("Polygon"));
}

// One keyword lies across row 5 from column 2 to column 6. With 30 pixel cells its end centres are
// 45,135 and 165,135.
class KeywordMarks : public ::testing::Test {
protected:
    void SetUp() override
    {
        g.SetCellSize(30); // line width 1: inset 2, radial offset 1
        auto k = std::make_unique<TKeyWord>();
        k->StartP = {2, 5};
        k->EndP = {6, 5};
        g.KeyWords.push_back(std::move(k));
    }
    // The box of a cap's arc: the cell's rectangle moved in by 2 on each side.
    TRect Inset(int x, int y) const
    {
        const TRect r = g.CellDrawRect(x, y);
        return TRect(r.Left + 2, r.Top + 2, r.Right - 2, r.Bottom - 2);
    }
    static QString Rc(const TRect& r)
    {
        return QStringLiteral("%1,%2,%3,%4").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom);
    }
    TGrid g{8, 8};
    RecordingCanvas c;
};

// The arc under pmNop leaves no ink and has the same start and end point, so it serves to place
// the pen. The two visible arcs are the caps, first around EndP and then around StartP.
TEST_F(KeywordMarks, CapsuleIsThreeArcsTheFirstUnderTheNopPen)
{
    g.DrawCircledWords(c);
    QStringList arcs;
    for (const QString& l : c.Log())
        if (l.startsWith("ArcTo") || l.startsWith("Pen.Mode"))
            arcs << l;
    // The arc points come from the centre shifted by 1 and then 15 up or down: 45 + 1 = 46 and 135
    // + 1 = 136, giving 151 and 121. At the far end x is 165 + 1 = 166.
    const QString s = Rc(Inset(2, 5)), e = Rc(Inset(6, 5));
    EXPECT_EQ(arcs,
              (QStringList{"Pen.Mode pmNop", "ArcTo " + s + " 46,151 46,151", "Pen.Mode pmCopy",
                           "ArcTo " + e + " 166,151 166,121", "ArcTo " + s + " 46,121 46,151"}));
}

TEST_F(KeywordMarks, LinedStyleIsOneLineBetweenTheCentres)
{
    g.WordSearch().WordSearchLines = TWordSearchLines::WdsLined;
    g.DrawCircledWords(c);
    EXPECT_TRUE(c.Log().contains("MoveTo 45,135"));
    EXPECT_TRUE(c.Log().contains("LineTo 165,135"));
    EXPECT_TRUE(c.Lines("ArcTo").isEmpty());
}

// The log is not cleared between the two draws. That works because the first one must add no arcs,
// so the three counted later all belong to the second.
TEST_F(KeywordMarks, ShownByViewAndColour)
{
    g.WordSearch().KeyWordColor = 0x00FF00;
    g.ViewState().FPuzView = true;
    g.DrawCircledWords(c);
    EXPECT_TRUE(c.Lines("ArcTo").isEmpty()); // not in the puzzle by default
    g.WordSearch().KeyWordsInPuz = true;
    g.DrawCircledWords(c);
    EXPECT_EQ(c.Lines("ArcTo").size(), 3);
    EXPECT_TRUE(c.Log().contains("Pen.Color $00FF00"));
}

// Feeds three findings into a grid through a fake checker and tests how they are drawn. The
// findings are in the grid once SetUp ends, so the tests need no checker of their own.
class CheckerLines : public ::testing::Test {
protected:
    void SetUp() override
    {
        g.SetCellSize(30);
        g.SetBackgroundFiller(&checker);
        auto add = [&](int x, int y, bool horiz, int len, TColor col) {
            TCheckerStatus f;
            f.Slot.xx = x;
            f.Slot.yy = y;
            f.Slot.Horiz = horiz;
            f.Slot.SlotLen = len;
            f.Color = col;
            // The grid draws findings in list order, so the order of the add calls below matters:
            // where the across line and the one through 3,2 meet, the later one must end up on
            // top.
            checker.next.Items.push_back(f);
        };
        add(1, 2, true, 4, 0x0000FF); // across row 2
        add(5, 5, false, 2, 0x00FF00); // down, far away
        add(3, 1, false, 3, 0xFF0000); // down through (3,2)
        // Makes the grid collect the findings from the checker. If none arrive, the assertion
        // after it ends SetUp and the test body is not run.
        g.BackgroundFillerUpdate();
        ASSERT_TRUE(g.GridSlotStatus());
        g.SetBackgroundFiller(nullptr);
    }
    struct Checker : TBackgroundFillerPort {
        void WaitStop() override { }
        bool WaitEnd() override { return true; }
        TFail GetStatus() const override { return TFail::FUnknown; }
        // Hands the grid a copy of its own, so the grid may keep or drop the list without touching
        // next.
        std::unique_ptr<TCheckerStatusList> TakeFindings() override
        {
            return std::make_unique<TCheckerStatusList>(next);
        }
        TCheckerStatusList next;
    } checker;
    TGrid g{6, 6};
    RecordingCanvas c;
};

TEST_F(CheckerLines, AcrossAlongTheBottomDownAlongTheRightInset)
{
    // An empty rectangle means no restriction, so all three findings are drawn.
    g.DrawGridSlotStatus(c, QRect());
    const int LW = g.Layout().LineWidth;
    // A slot's last cell is its start plus its length less one: across from column 1 with length 4
    // ends in column 4, and down from row 5 with length 2 ends in row 6.
    const TRect a0 = g.CellDrawRect(1, 2), a1 = g.CellDrawRect(4, 2);
    const TRect d0 = g.CellDrawRect(5, 5), d1 = g.CellDrawRect(5, 6);
    const QStringList lines = c.Lines("MoveTo") + c.Lines("LineTo");
    EXPECT_TRUE(lines.contains(QStringLiteral("MoveTo %1,%2").arg(a0.Left + LW).arg(a0.Bottom - LW)));
    EXPECT_TRUE(lines.contains(QStringLiteral("LineTo %1,%2").arg(a1.Right - LW).arg(a1.Bottom - LW)));
    EXPECT_TRUE(lines.contains(QStringLiteral("MoveTo %1,%2").arg(d0.Right - LW).arg(d0.Top + LW)));
    EXPECT_TRUE(lines.contains(QStringLiteral("LineTo %1,%2").arg(d1.Right - LW).arg(d1.Bottom - LW)));
    EXPECT_EQ(c.Lines("MoveTo").size(), 3);
    // Nothing in the puzzle view.
    c.ClearLog();
    g.ViewState().FPuzView = true;
    g.DrawGridSlotStatus(c, QRect());
    EXPECT_TRUE(c.Log().isEmpty());
}

// Redrawing the across line covers its full length, including the crossing at 3,2 outside the
// requested cell. The down line has to be drawn again after it or it would lose its place on top
// there.
TEST_F(CheckerLines, APartialRedrawKeepsOverlapsInListOrder)
{
    // Cell (1,2) meets only the across finding; the down one through (3,2)
    // overlaps it and is drawn after it, in its own colour; the far one not.
    g.DrawGridSlotStatus(c, QRect(QPoint(1, 2), QPoint(1, 2)));
    QStringList colours;
    for (const QString& l : c.Log())
        if (l.startsWith("Pen.Color"))
            colours << l;
    // The third entry shows that the pen is left on $000000 and not on the colour of the last
    // finding.
    EXPECT_EQ(colours, (QStringList{"Pen.Color $0000FF", "Pen.Color $FF0000", "Pen.Color $000000"}));
    EXPECT_EQ(c.Lines("MoveTo").size(), 2);
}

// A repaint through a clip leaves out the overlays that cannot reach it,
// and draws exactly what a whole paint draws there: arrows with long custom
// stems that reach over their neighbours, a bend mark, a picture's arrow,
// keyword outlines and the checker's lines.
TEST_F(CheckerLines, AClippedRepaintDrawsWhatTheWholePaintDrawsThere)
{
    // At 30 pixels a BendStart of 90 percent is 27 and a BendEnd of 200 percent is 60, so arrows
    // reach cells well away from their own square. A clip test that looked only at the clipped
    // cell's own arrows would miss them.
    g.Look().ArrowStyle = CustomStyle();
    g.Look().ArrowStyle.BendStart = 90;
    g.Look().ArrowStyle.BendEnd = 200; // stems two cells long
    test::Paint(g, {"*.....", "......", "..*...", "......", "......", ".....*"});
    static_cast<TClueSquare*>(g.GetSq(1, 1))->SetDirecs(DirSet{D::RClue, D::DClue, D::RDown, D::DRight});
    static_cast<TClueSquare*>(g.GetSq(3, 3))->SetDirecs(DirSet{D::LUp, D::URight, D::RDown, D::DLeft, D::UClue});
    static_cast<TClueSquare*>(g.GetSq(6, 6))->SetDirecs(DirSet{D::LClue, D::UClue, D::ULeft});
    g.GetSq(4, 2)->SetLinkedDirec(false, true);
    auto pic = std::make_unique<TPasteImage>();
    pic->ImageX = pic->ImageY = 5;
    pic->ImageW = pic->ImageH = 1;
    pic->Arrow = D::LClue;
    pic->ArrowPos = QPoint(5, 5);
    g.PasteImages.push_back(std::move(pic));
    auto word = std::make_unique<TKeyWord>();
    word->StartP = QPoint(2, 5);
    word->EndP = QPoint(4, 5);
    g.KeyWords.push_back(std::move(word));
    g.UpdateNumbers();
    g.SetCellSize(30); // the squares made above take their rectangles

    const int off = g.DrawOriginOffset(), cs = g.Layout().CellSize;
    const QSize size(g.GridPixelWidth(), g.GridPixelHeight());
    // Each call starts from a fresh white image, so a clipped paint cannot borrow pixels from an
    // earlier one. A null clip gives the whole paint used as the reference.
    auto paint = [&](QImage& img, const QRect* clip) {
        img = QImage(size, QImage::Format_RGB32);
        img.fill(Qt::white);
        PainterCanvas pc(&img);
        if (clip)
            pc.SetClipRect(TRect::FromQRect(*clip));
        pc.SetFont(g.Look().Font);
        g.Paint(pc, true);
    };
    QImage whole, part;
    paint(whole, nullptr);
    for (const QPoint cell : {QPoint(1, 1), QPoint(2, 2), QPoint(4, 3), QPoint(3, 5), QPoint(6, 6), QPoint(5, 1),
                              QPoint(3, 2), QPoint(2, 3)}) {
        // Takes in 2 pixels beyond the cell on each side, 34 by 34 in all, so lines on the cell's
        // border and just past it are compared too.
        const QRect clip(off + (cell.x() - 1) * cs - 2, off + (cell.y() - 1) * cs - 2, cs + 4, cs + 4);
        paint(part, &clip);
        int differing = 0;
        // Compares inside the clip alone, since the clipped image is blank elsewhere. At the
        // grid's edge the clip can run outside the image, where pixel() must not be called, hence
        // the contains test.
        for (int y = clip.top(); y <= clip.bottom(); ++y)
            for (int x = clip.left(); x <= clip.right(); ++x)
                if (QRect(QPoint(0, 0), size).contains(x, y) && part.pixel(x, y) != whole.pixel(x, y))
                    ++differing;
        EXPECT_EQ(differing, 0) << cell.x() << "," << cell.y();
    }

    // In the corner far from most clue squares a repaint draws few heads.
    RecordingCanvas all, corner;
    g.SetDrawOrigin(all);
    g.DrawClueSquareArrows(&all, nullptr, nullptr);
    corner.SetClipRect(TRect(off + 5 * cs, off, off + 6 * cs, off + cs));
    g.SetDrawOrigin(corner);
    g.DrawClueSquareArrows(&corner, nullptr, nullptr);
    // The pixel comparison would also pass if nothing were ever skipped. This count shows that
    // arrows out of reach of the clip, here the cell in column 6 of row 1, really are left out.
    EXPECT_LT(corner.Lines("Polygon").size(), all.Lines("Polygon").size() / 2);
}

} // namespace
} // namespace qlx
