// Grid drawing: line runs, thick border, voids and hidden lines on the
// recording canvas; the cursor frame; side labels; the copyright line;
// clipping; the layer order of each target; pixel facts of real pictures.

#include "grid/DrawSettings.h"
#include "grid/Grid.h"
#include "grid/GridSegments.h"
#include "base/PostScript.h"
#include "platform/PainterCanvas.h"
#include "platform/RecordingCanvas.h"
#include "tests/common/TestSupport.h"
#include "tests/grid/GridFakes.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QPdfWriter>
#include <QRegularExpression>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

namespace qlx {
namespace {

QStringList LineRuns(TGrid& g, RecordingCanvas& c)
{
    c.ClearLog();
    g.Draw(&c, [&](const TRect& r) { c.FillRect(r); });
    QStringList runs;
    for (const QString& l : c.Log())
        if (l.startsWith("FillRect") || l.startsWith("MoveTo") || l.startsWith("LineTo"))
            runs << l;
    return runs;
}

TEST(GridLines, APlainGridIsOneRunPerLine)
{
    TGrid g(15, 15);
    g.SetCellSize(30); // line 1: lo 0, hi 1
    RecordingCanvas c;
    const QStringList runs = LineRuns(g, c);
    ASSERT_EQ(runs.size(), 32);
    EXPECT_EQ(runs.first(), "FillRect 0,0,1,451");
    EXPECT_EQ(runs[16], "FillRect 0,0,451,1");
    EXPECT_EQ(runs.last(), "FillRect 0,450,451,451");
}

TEST(GridLines, ThickBorderOverlapsAtTheCorners)
{
    TGrid g(15, 15);
    g.Look().ThickBorder = true;
    g.SetCellSize(40); // line 1, border 7
    RecordingCanvas c;
    const QStringList runs = LineRuns(g, c);
    ASSERT_EQ(runs.size(), 32);
    EXPECT_EQ(runs[0], "FillRect -7,-7,1,608");
    EXPECT_EQ(runs[15], "FillRect 600,-7,608,608");
    EXPECT_EQ(runs[16], "FillRect -7,-7,608,1");
    EXPECT_EQ(runs[31], "FillRect -7,600,608,608");
    // The picture spans exactly the control: -7 .. 608 is 615 pixels.
    EXPECT_EQ(608 + 7, g.GridPixelWidth());
}

TEST(GridLines, VoidsBreakTheRuns)
{
    TGrid g(3, 3);
    g.Look().ThickBorder = true;
    test::Paint(g, {"~..", "...", "..."});
    g.SetCellSize(40);
    RecordingCanvas c;
    const QStringList runs = LineRuns(g, c);
    // The left border starts below the void and the top border right of
    // it, the border pieces stop short of the void by the border only.
    EXPECT_EQ(runs,
              (QStringList{"FillRect -7,33,1,128", "FillRect 40,0,41,121", "FillRect 80,0,81,121",
                           "FillRect 120,-7,128,128", "FillRect 33,-7,128,1", "FillRect 0,40,121,41",
                           "FillRect 0,80,121,81", "FillRect -7,120,128,128"}));

    TGrid all(2, 2);
    all.Look().ThickBorder = true;
    test::Paint(all, {"~~", "~~"});
    all.SetCellSize(40);
    EXPECT_TRUE(LineRuns(all, c).isEmpty());
}

TEST(GridLines, HiddenLinesLeaveOnlyTheBorder)
{
    TGrid g(5, 5);
    g.Look().HideLines = true;
    g.SetCellSize(30);
    RecordingCanvas c;
    EXPECT_TRUE(LineRuns(g, c).isEmpty());
    g.Look().ThickBorder = true;
    g.SetCellSize(30);
    EXPECT_EQ(LineRuns(g, c).size(), 4);
}

TEST(GridLines, PenStrokesAndTheirWidths)
{
    TGrid g(2, 2);
    g.Look().UseLines = true;
    g.Look().FSizeRatios.Lines = 1;
    g.SetCellSize(30);
    RecordingCanvas c;
    c.SetPenWidth(5);
    const QStringList runs = LineRuns(g, c);
    EXPECT_EQ(c.PenWidth(), 0);
    ASSERT_EQ(runs.size(), 12);
    EXPECT_EQ(runs[0], "MoveTo 0,0");
    EXPECT_EQ(runs[1], "LineTo 0,61");
    g.Look().FSizeRatios.Lines = 10;
    g.SetCellSize(30);
    LineRuns(g, c);
    EXPECT_EQ(c.PenWidth(), 3);
}

TEST(GridLines, YAxisUpNegatesEveryY)
{
    TGrid g(2, 2);
    g.Layout().PrintSgn = -1;
    g.SetCellSize(30);
    RecordingCanvas c;
    const QStringList runs = LineRuns(g, c);
    EXPECT_EQ(runs.first(), "FillRect 0,0,1,-61");
    EXPECT_EQ(runs.last(), "FillRect 0,-60,61,-61");
}

struct SegmentCase {
    TGridSegment::TKind kind;
    bool vertical;
    TRect rect;
};

TEST(GridSegments, OneWalkServesTheScreenAndPostScript)
{
    // A void in the corner, thick border, a bar left of (3, 2) and one
    // above (2, 3).
    TGrid g(3, 3);
    g.Look().ThickBorder = true;
    test::Paint(g, {"~..", "...", "..."});
    g.GetSq(3, 2)->SetLeftBar(true);
    g.GetSq(2, 3)->SetTopBar(true);
    g.SetCellSize(40); // line 1, border 7, bar 8
    std::vector<TGridSegment> segs;
    auto keep = [&](const TGridSegment& seg) {
        segs.push_back(seg);
    };
    EachGridSegment(g, keep);
    for (int x = 1; x <= 3; ++x)
        for (int y = 1; y <= 3; ++y) {
            const TSquare& sq = *g.GetSq(x, y);
            if (sq.LeftBar())
                keep(BarSegment(g, sq, 40, false));
            if (sq.TopBar())
                keep(BarSegment(g, sq, 40, true));
        }
    const std::vector<SegmentCase> want{
        {TGridSegment::Border, true, TRect(-7, 33, 1, 128)},  {TGridSegment::Line, true, TRect(40, 0, 41, 121)},
        {TGridSegment::Line, true, TRect(80, 0, 81, 121)},    {TGridSegment::Border, true, TRect(120, -7, 128, 128)},
        {TGridSegment::Border, false, TRect(33, -7, 128, 1)}, {TGridSegment::Line, false, TRect(0, 40, 121, 41)},
        {TGridSegment::Line, false, TRect(0, 80, 121, 81)},   {TGridSegment::Border, false, TRect(-7, 120, 128, 128)},
        {TGridSegment::Bar, false, TRect(40, 76, 80, 84)}, // above (2, 3)
        {TGridSegment::Bar, true, TRect(76, 40, 84, 80)}, // left of (3, 2)
    };
    ASSERT_EQ(segs.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(segs[i].Kind, want[i].kind) << i;
        EXPECT_EQ(segs[i].Vertical, want[i].vertical) << i;
        EXPECT_EQ(segs[i].Rect, want[i].rect) << i;
    }
    // The ends a pen strokes: the first line runs down its whole column.
    EXPECT_EQ(segs[1].From, TPoint(40, 0));
    EXPECT_EQ(segs[1].To, TPoint(40, 121));

    // The screen fills and the EPS rectangles are these very segments.
    RecordingCanvas screen;
    g.Paint(screen, true);
    QStringList eps;
    TScripter ps(&eps);
    g.DrawPS(ps);
    for (const TGridSegment& seg : segs) {
        const TRect& r = seg.Rect;
        EXPECT_TRUE(screen.Log().contains(
            QStringLiteral("FillRect %1,%2,%3,%4").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom)))
            << r.Left << "," << r.Top;
        EXPECT_TRUE(eps.contains(
            QStringLiteral("%1 %2 %3 %4 b").arg(r.Bottom - r.Top).arg(r.Right - r.Left).arg(r.Left).arg(r.Top)))
            << r.Left << "," << r.Top;
    }

    // With the y axis up every y turns, the bars' too.
    g.Layout().PrintSgn = -1;
    EXPECT_EQ(BarSegment(g, *g.GetSq(3, 2), 40, false).Rect, TRect(76, -40, 84, -80));
    EXPECT_EQ(BarSegment(g, *g.GetSq(2, 3), 40, true).Rect, TRect(40, -76, 80, -84));
}

TEST(Cursor, FramesPointAlongTheDirection)
{
    TGrid g(3, 3);
    g.SetCellSize(30); // e8 3, e4 7, hc 15, hl 1
    EXPECT_EQ(g.CursorPolygon(2, 2, false),
              (std::vector<TPoint>{{33, 33}, {57, 33}, {57, 53}, {45, 58}, {33, 53}, {33, 33}}));
    EXPECT_EQ(g.CursorPolygon(2, 2, true),
              (std::vector<TPoint>{{33, 33}, {53, 33}, {58, 45}, {53, 57}, {33, 57}, {33, 33}}));
}

TEST(Cursor, ColourAndWhenItIsDrawn)
{
    auto& set = GridDrawSettings();
    const TGridDrawSettings saved = set;
    set.SmoothCursorDrawing = false;
    TGrid g(3, 3);
    test::Paint(g, {"#..", "...", "..."});
    g.SetCellSize(30);
    RecordingCanvas c;
    g.SetCursorPos({2, 1});
    g.DrawCur(c, true, false);
    EXPECT_TRUE(c.Log().contains("Pen.Color $0000FF"));
    EXPECT_EQ(c.Lines("Polyline").size(), 1);

    // On a black block: the window colour; on a light-grey one: the cursor colour.
    g.SetCursorPos({1, 1});
    c.ClearLog();
    g.DrawCur(c, true, false);
    EXPECT_TRUE(c.Log().join('\n').contains("Pen.Color $80000005")) << c.Log().join('\n').toStdString();
    g.GetSq(1, 1)->SetBlockColor(0xE0E0E0);
    c.ClearLog();
    g.DrawCur(c, true, false);
    EXPECT_TRUE(c.Log().contains("Pen.Color $0000FF"));

    // Not in the puzzle view, nor while a fill runs (screen paint).
    g.ViewState().FPuzView = true;
    c.ClearLog();
    g.DrawCur(c, true, false);
    EXPECT_TRUE(c.Lines("Polyline").isEmpty());
    g.ViewState().FPuzView = false;
    g.Fill().FillerState = TFillState::Filling;
    c.ClearLog();
    g.Paint(c, true);
    EXPECT_TRUE(c.Lines("Polyline").isEmpty());

    // Not while a keyword is drawn: a bent one that already has points, or
    // a straight one whose start lies off the cursor.
    g.Fill().FillerState = TFillState::NoFill;
    g.WordSearch().DrawCircleMode = true;
    g.SetCursorPos({2, 1});
    struct KeywordCase {
        int points;
        QPoint start;
        bool drawn;
    };
    for (const KeywordCase& k :
         {KeywordCase{0, QPoint(), true}, KeywordCase{0, QPoint(2, 1), true}, KeywordCase{0, QPoint(3, 3), false},
          KeywordCase{2, QPoint(), false}, KeywordCase{1, QPoint(2, 1), false}}) {
        SCOPED_TRACE(testing::Message() << k.points << " points, start " << k.start.x() << "," << k.start.y());
        g.Input().SelKeyWord.Npoints = k.points;
        g.Input().SelStart = k.start;
        c.ClearLog();
        g.DrawCur(c, true, false);
        EXPECT_EQ(c.Lines("Polyline").size(), k.drawn ? 1 : 0);
    }
    g.WordSearch().DrawCircleMode = false;
    g.Input().SelKeyWord.Npoints = 0;
    g.Input().SelStart = QPoint();
    g.SetCursorPos({1, 1});

    // Smooth: alpha 200, width cell / 40 at least 1.
    set.SmoothCursorDrawing = true;
    c.ClearLog();
    g.DrawCur(c, true, false);
    ASSERT_EQ(c.Lines("SmoothPolygon").size(), 1);
    EXPECT_TRUE(c.Lines("SmoothPolygon").first().startsWith("SmoothPolygon $0000FF 200 1 "));
    set = saved;
}

TEST(Cursor, ErasingRedrawsTheSquareAndTheBarsBesideIt)
{
    TGrid g(3, 3);
    g.GetSq(3, 2)->SetLeftBar(true);
    g.SetCellSize(30);
    g.SetCursorPos({2, 2});
    RecordingCanvas c;
    g.DrawCur(c, false, false);
    const QStringList fills = c.Lines("FillRect");
    ASSERT_EQ(fills.size(), 2);
    EXPECT_EQ(fills[0], "FillRect 31,31,57,60"); // right edge stops before the bar
    EXPECT_EQ(fills[1], "FillRect 57,30,63,60"); // the neighbour's bar
}

// The screen's cursor is placed from a kept picture of its outline. At every
// cell size (pen widths 1 to 2), in both directions and over light, dark and
// coloured squares, the picture puts its outline where the outline stroked
// in place goes, in the same colour: a pixel differs by a level of blending
// rounding at most.
TEST(Cursor, ThePictureOfTheOutlineIsTheStrokedOutline)
{
    for (const int cell : {12, 20, 31, 40, 47, 60, 81}) {
        TGrid g(3, 3);
        g.SetCellSize(cell);
        for (const bool across : {true, false}) {
            for (const QRgb under : {0xFFFFFFu, 0x000000u, 0x0000FFu, 0x808080u, 0xE0E0E0u}) {
                for (const TColor colour : {TColor(0x0000FF), TColor(0xA000A0), TColor(0xFFFFFF)}) {
                    const int size = 3 * cell + 20;
                    QImage kept(size, size, QImage::Format_RGB32);
                    kept.fill(under);
                    QImage stroked = kept.copy();
                    const std::vector<TPoint> poly = g.CursorPolygon(2, 2, across);
                    const double width = std::max(1.0, cell / 40.0);
                    {
                        PainterCanvas c(&kept);
                        c.SetWindowOrg(-7, -9);
                        c.SmoothPolygon(poly, colour, 200, width);
                    }
                    {
                        QPainter p(&stroked);
                        p.setRenderHint(QPainter::Antialiasing, true);
                        QColor qc = ToQColor(colour);
                        qc.setAlpha(200);
                        QPen pen(qc, width);
                        pen.setJoinStyle(Qt::MiterJoin);
                        p.setPen(pen);
                        QPolygonF f;
                        for (const TPoint& pt : poly)
                            f << QPointF(pt.X + 7.5, pt.Y + 9.5);
                        p.drawPolygon(f);
                    }
                    int diff = 0, changed = 0;
                    for (int y = 0; y < size; ++y)
                        for (int x = 0; x < size; ++x) {
                            const QRgb a = kept.pixel(x, y), b = stroked.pixel(x, y);
                            const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                                    std::abs(qBlue(a) - qBlue(b))});
                            diff = std::max(diff, d);
                            changed += b != (under | 0xFF000000u);
                        }
                    EXPECT_LE(diff, 1) << "cell " << cell << " across " << across << " under " << under;
                    if (ToQColor(colour).rgb() != (under | 0xFF000000u)) {
                        EXPECT_GE(changed, 2 * cell) << "cell " << cell;
                    }
                }
            }
        }
    }
}

struct LabelCase {
    TSideNumbering mode;
    QString alphabet;
    int num;
    QString label;
};

TEST(SideLabels, NumbersLettersAndRomanNumerals)
{
    const QString az = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const std::vector<LabelCase> cases = {
        {TSideNumbering::SnNormal, az, 7, "7"},
        {TSideNumbering::SnAlphabet, az, 1, "A"},
        {TSideNumbering::SnAlphabet, az, 26, "Z"},
        {TSideNumbering::SnAlphabet, az, 27, "AA"},
        {TSideNumbering::SnAlphabet, az, 28, "AB"},
        {TSideNumbering::SnAlphabet, az, 52, "AZ"},
        {TSideNumbering::SnAlphabet, az, 53, "BA"},
        {TSideNumbering::SnAlphabet, "XYZ", 4, "XX"},
        {TSideNumbering::SnRoman, az, 4, "IV"},
        {TSideNumbering::SnRoman, az, 16, "XVI"},
        // An empty or short alphabet falls back to A-Z, then to decimals.
        {TSideNumbering::SnAlphabet, "", 3, "C"},
        {TSideNumbering::SnAlphabet, "", 27, "AA"},
        {TSideNumbering::SnAlphabet, "XY", 7, "G"},
        {TSideNumbering::SnAlphabet, "XY", 6, "YY"},
        {TSideNumbering::SnAlphabet, az, 703, "703"},
        {TSideNumbering::SnRoman, az, 17, "17"},
    };
    TGrid g(3, 3);
    for (const auto& c : cases) {
        g.Look().ColumnNumbering = c.mode;
        g.Look().RowNumbering = TSideNumbering::SnNormal;
        g.Kind().AlphabetW = c.alphabet;
        EXPECT_EQ(g.SideNumber(true, c.num), c.label) << c.alphabet.toStdString() << " " << c.num;
        EXPECT_EQ(g.SideNumber(false, c.num), QString::number(c.num));
    }
}

TEST(SideLabels, PlacedOneCellOutsideTheGrid)
{
    TGrid g(16, 16);
    g.Look().ColumnNumbering = TSideNumbering::SnRoman;
    g.SetCellSize(34);
    RecordingCanvas c;
    g.DrawSideNumbers(c, 0, 0);
    const QStringList texts = c.Lines("TextOut");
    ASSERT_EQ(texts.size(), 32);
    EXPECT_EQ(texts[0], "TextOut 51,29 \"I\""); // 34 + 17, 34 - 5
    EXPECT_EQ(texts[15], "TextOut 561,29 \"XVI\"");
    // Rows: x = 34 - 6; height 34 x 8 div 17 = 16 with a Roman side.
    EXPECT_EQ(texts[16], QStringLiteral("TextOut 28,%1 \"1\"").arg(34 + (34 - 16) / 2));
}

TEST(SideLabels, EpsPictureCarriesThemInTheGridFontsCharacterSet)
{
    TGrid g(2, 3);
    g.Look().ColumnNumbering = TSideNumbering::SnAlphabet;
    g.SetCellSize(100);
    QStringList plain;
    TScripter a(&plain);
    g.DrawPS(a);
    EXPECT_TRUE(plain.filter(QStringLiteral(" cn ")).isEmpty()) << "no labels without numbered sides";

    g.Look().NumberedSides = true;
    QStringList eps;
    TScripter ps(&eps);
    g.DrawPS(ps);
    // One cell left and up, then the labels at 100 units per cell (y up),
    // then the origin back.
    const qsizetype at = eps.indexOf(QStringLiteral("-100 100 translate"));
    ASSERT_GE(at, 0);
    const QStringList labels = eps.mid(at);
    EXPECT_TRUE(labels.contains(QStringLiteral("(A) cn 150 a -84 m sh")));
    EXPECT_TRUE(labels.contains(QStringLiteral("(C) cn 350 a -84 m sh")));
    // Rows: right-aligned at 80; height 800 div 14 = 57.
    EXPECT_TRUE(labels.contains(QStringLiteral("(1) rt 80 a -178 m sh")));
    EXPECT_TRUE(labels.contains(QStringLiteral("(2) rt 80 a -278 m sh")));
    EXPECT_EQ(eps.last(), QStringLiteral("100 -100 translate"));
}

TEST(Copyright, ShrinksToHeightThreeAndSitsBelowTheGrid)
{
    TGrid g(3, 3);
    g.Look().ThickBorder = true;
    g.Look().CopyrightBelowGrid = true;
    g.Texts().CopyText = QStringLiteral("(c) me");
    g.SetCellSizeForScreen(40);
    ASSERT_TRUE(g.Layout().CopyrightLabelShown);
    RecordingCanvas c;
    g.DrawCopyright(c);
    // h = 14; off = 1 + 14; d = min(40 div 14, 14 div 5) = 2.
    EXPECT_TRUE(c.Log().contains("Font.Height -14"));
    EXPECT_EQ(c.Lines("TextOut"), QStringList{"TextOut 134,137 \"(c) me\""});

    g.Texts().CopyText = QString(300, QLatin1Char('M'));
    g.SetCellSizeForScreen(40);
    c.ClearLog();
    g.DrawCopyright(c);
    EXPECT_TRUE(c.Log().contains("Font.Height -3"));

    g.Layout().CopyrightLabelShown = false;
    c.ClearLog();
    g.DrawCopyright(c);
    EXPECT_TRUE(c.Lines("TextOut").isEmpty());
}

TEST(DrawSquares, OnlySquaresInTheClipAreDrawn)
{
    TGrid g(5, 5);
    test::Paint(g, {"ABCDE", "FGHIJ", "KLMNO", "PQRST", "UVWXY"});
    g.ClueSettings().Numbered = false;
    g.SetCellSize(30);
    RecordingCanvas c;
    c.SetClipRect(TRect(31, 31, 89, 60)); // cells (2,2) and (3,2)
    g.DrawSquares(c);
    QStringList texts = c.Lines("TextOut");
    ASSERT_EQ(texts.size(), 2);
    EXPECT_TRUE(texts[0].endsWith("\"G\""));
    EXPECT_TRUE(texts[1].endsWith("\"H\""));
    g.Layout().NoClip = true;
    c.ClearLog();
    g.DrawSquares(c);
    EXPECT_EQ(c.Lines("TextOut").size(), 25);
}

// An unwritten clue square holds the placeholder "Pista": the edit view
// shows it, the puzzle and solution views (and so their printouts, which
// draw in those views) leave the square empty; a written clue shows in all.
TEST(DrawSquares, TheCluePlaceholderShowsOnlyInTheEditView)
{
    TGrid g(1, 3);
    g.ClueSettings().Numbered = false;
    g.Look().ClueSquaresInSol = true;
    g.SetCellSize(60);
    g.Layout().NoClip = true;
    g.MakeClueSquare(g.GetSq(1, 1));
    g.MakeClueSquare(g.GetSq(3, 1))->SetClueLines({QStringLiteral("Río")});
    struct View {
        bool edit, puzzle, solution, placeholder;
    };
    for (const View v : {View{true, false, false, true}, View{true, true, false, false}, View{true, false, true, false},
                         View{false, false, false, false}}) {
        SCOPED_TRACE(
            QStringLiteral("edit %1 puzzle %2 solution %3").arg(v.edit).arg(v.puzzle).arg(v.solution).toStdString());
        g.ViewState().EditView = v.edit;
        g.ViewState().FPuzView = v.puzzle;
        g.ViewState().SolutionView = v.solution;
        RecordingCanvas c;
        g.DrawSquares(c);
        const QString texts = c.Lines("TextOut").join(u'\n');
        EXPECT_EQ(texts.contains(QStringLiteral("\"Pista\"")), v.placeholder) << texts.toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("\"Río\""))) << texts.toStdString();
    }
}

// Positions of the first line of each kind in a log.
int FirstIndex(const QStringList& log, const QString& prefix)
{
    for (int i = 0; i < log.size(); ++i)
        if (log[i].startsWith(prefix))
            return i;
    return -1;
}

TEST(Layers, ScreenAndPageDrawLinesFirstBitmapsSquaresFirst)
{
    TGrid g(3, 3);
    test::Paint(g, {"#..", "...", "..."});
    g.SetCellSize(30);
    const QString lineRun = QStringLiteral("FillRect 0,0,1,91");
    const QString block = QStringLiteral("FillRect 1,1,30,30");

    RecordingCanvas screen;
    g.Paint(screen, true);
    EXPECT_LT(screen.Log().indexOf(lineRun), screen.Log().indexOf(block));
    EXPECT_GT(FirstIndex(screen.Log(), "SmoothPolygon"), screen.Log().indexOf(block));

    RecordingCanvas page;
    g.DrawPicture(page, TGrid::TDrawTarget::PrintedPage);
    EXPECT_LT(page.Log().indexOf(lineRun), page.Log().indexOf(block));
    EXPECT_EQ(FirstIndex(page.Log(), "SmoothPolygon"), -1);

    RecordingCanvas bitmap;
    g.DrawPicture(bitmap, TGrid::TDrawTarget::Bitmap);
    EXPECT_GT(bitmap.Log().indexOf(lineRun), bitmap.Log().indexOf(block));
    EXPECT_EQ(bitmap.WindowOrg(), TPoint(0, 0));
    EXPECT_TRUE(g.Layout().IsWindow); // restored

    // EPS: squares, then lines, then numbers.
    QStringList eps;
    TScripter ps(&eps);
    g.DrawPS(ps);
    EXPECT_EQ(eps.filter(QRegularExpression(" b$")).size(), 1 + 8);
}

// ---------------------------------------------------------------- pixels

// A 5×5 crossword: letters, numbers, a block, a bar and a void.
void MakePuzzle(TGrid& g)
{
    test::Paint(g, {"CAT#~", "A...O", "R.#.N", "S...E", "#DOGS"});
    g.GetSq(3, 2)->SetLeftBar(true);
    g.GetSq(1, 1)->SetTopLeftNumber("1");
    g.GetSq(2, 1)->SetTopLeftNumber("2");
    g.GetSq(5, 2)->SetTopLeftNumber("3");
    g.Look().Font = TFont(QStringLiteral("DejaVu Sans"), 10);
}

QImage Render(TGrid& g, int cell, bool yUp)
{
    g.Layout().PrintSgn = yUp ? -1 : 1;
    g.SetCellSize(cell);
    QImage img(g.GridPixelWidth(), g.GridPixelHeight(), QImage::Format_RGB32);
    img.fill(Qt::white);
    PainterCanvas c(&img);
    c.SetYAxisUp(yUp);
    if (yUp)
        c.SetViewportOrg(0, 0);
    g.DrawPicture(c, TGrid::TDrawTarget::Bitmap);
    return img;
}

TEST(Pixels, LinesBlocksBarsAndBorderLandWhereTheGeometrySays)
{
    TGrid g(5, 5);
    g.Look().ThickBorder = true;
    MakePuzzle(g);
    const QImage img = Render(g, 40, false); // line 1, bar 8, border 7
    ASSERT_EQ(img.width(), 5 * 40 + 1 + 14);
    const int o = g.DrawOriginOffset(); // 7
    auto at = [&](int x, int y) {
        return img.pixel(o + x, o + y) & 0xFFFFFF;
    };
    // Thick border: from the picture's edge up to the first line.
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(img.pixel(x, 100) & 0xFFFFFF, 0u) << x;
    EXPECT_EQ(img.pixel(8, 100) & 0xFFFFFF, 0xFFFFFFu);
    // A grid line at x = 80 between two blank squares, one pixel wide.
    EXPECT_EQ(at(80, 130), 0u);
    EXPECT_EQ(at(79, 130), 0xFFFFFFu);
    EXPECT_EQ(at(81, 130), 0xFFFFFFu);
    // The block at (4, 1) is filled black right up to its lines.
    for (int x = 121; x < 160; x += 7)
        EXPECT_EQ(at(x, 20), 0u);
    // The bar left of (3, 2): 8 wide centred on x = 80 (76 .. 83).
    EXPECT_EQ(at(76, 60), 0u);
    EXPECT_EQ(at(83, 60), 0u);
    EXPECT_EQ(at(75, 60), 0xFFFFFFu);
    EXPECT_EQ(at(84, 60), 0xFFFFFFu);
    // The void at (5, 1): no line above or right of it, nothing filled.
    EXPECT_EQ(at(180, -3), 0xFFFFFFu);
    EXPECT_EQ(at(203, 20), 0xFFFFFFu);
    // The void's outline faces its block neighbour and the square below.
    EXPECT_EQ(at(163, 20), 0u);
    EXPECT_EQ(at(180, 37), 0u);
    // Letters put dark pixels in their cells.
    int dark = 0;
    for (int y = 1; y < 40; ++y)
        for (int x = 1; x < 40; ++x)
            dark += qGray(at(x, y)) < 128;
    EXPECT_GT(dark, 20);
}

TEST(Pixels, YAxisUpGivesTheSamePicture)
{
    TGrid g(5, 5);
    g.Look().ThickBorder = true;
    test::Paint(g, {"...#~", ".....", "..#..", ".....", "#...."});
    g.GetSq(3, 2)->SetLeftBar(true);
    g.GetSq(2, 4)->SetTopBar(true);
    const QImage down = Render(g, 30, false);
    QImage up(down.size(), QImage::Format_RGB32);
    {
        g.Layout().PrintSgn = -1;
        g.SetCellSize(30);
        up.fill(Qt::white);
        PainterCanvas c(&up);
        c.SetYAxisUp(true);
        g.DrawPicture(c, TGrid::TDrawTarget::Bitmap);
    }
    EXPECT_EQ(up, down);
}

// The centre of the dark pixels inside one cell (relative to its corner).
QPointF InkCentre(const QImage& img, int off, int cell, int x, int y)
{
    double sx = 0, sy = 0, n = 0;
    for (int py = 2; py < cell - 2; ++py)
        for (int px = 2; px < cell - 2; ++px)
            if (qGray(img.pixel(off + (x - 1) * cell + px, off + (y - 1) * cell + py)) < 128) {
                sx += px;
                sy += py;
                ++n;
            }
    return n > 0 ? QPointF(sx / n, sy / n) : QPointF(-1, -1);
}

TEST(Pixels, LettersStayUprightWithTheYAxisUp)
{
    TGrid g(3, 3);
    test::Paint(g, {"T..", ".L.", "..."});
    g.ClueSettings().Numbered = false;
    g.Look().Font = TFont(QStringLiteral("DejaVu Sans"), 10);
    const QImage down = Render(g, 60, false);
    const QImage up = Render(g, 60, true);
    const int off = g.DrawOriginOffset();
    for (QPoint cell : {QPoint(1, 1), QPoint(2, 2)}) {
        const QPointF a = InkCentre(down, off, 60, cell.x(), cell.y());
        const QPointF b = InkCentre(up, off, 60, cell.x(), cell.y());
        ASSERT_GT(a.x(), 0);
        EXPECT_NEAR(a.x(), b.x(), 1.5);
        EXPECT_NEAR(a.y(), b.y(), 1.5);
    }
    // The T's ink lies high in its cell, the L's to the left: upright.
    EXPECT_LT(InkCentre(up, off, 60, 1, 1).y(), 28);
    EXPECT_LT(InkCentre(up, off, 60, 2, 2).x(), 28);
}

TEST(Pixels, PdfPageWithTheYAxisUp)
{
    TGrid g(15, 15);
    MakePuzzle(g);
    g.Look().CopyrightBelowGrid = true;
    g.Texts().CopyText = QStringLiteral("(c) Quorlex");
    g.SetCellSizeForScreen(30);
    const QString file = test::TempDir() + QStringLiteral("/grid.pdf");
    {
        QPdfWriter pdf(file);
        pdf.setResolution(300);
        PainterCanvas c(&pdf);
        c.SetYAxisUp(true);
        g.Layout().PrintSgn = -1;
        g.SetCellSize(100);
        g.DrawPicture(c, TGrid::TDrawTarget::PrintedPage);
    }
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray data = f.readAll();
    EXPECT_TRUE(data.startsWith("%PDF"));
    EXPECT_GT(data.size(), 2000);
    EXPECT_TRUE(data.contains("DejaVu")); // the letters' font is embedded
}

// The vertical middle of the dark pixels inside one cell, and whether any.
double InkMiddleY(const QImage& img, int off, int cell, int x, int y)
{
    int top = cell, bottom = -1;
    for (int py = 3; py < cell - 3; ++py)
        for (int px = 3; px < cell - 3; ++px)
            if (qGray(img.pixel(off + (x - 1) * cell + px, off + (y - 1) * cell + py)) < 128) {
                top = std::min(top, py);
                bottom = std::max(bottom, py);
            }
    return bottom < 0 ? -1 : (top + bottom) / 2.0;
}

// A clue of short letters only sits in the middle of its square by its own
// glyphs; with even spacing it takes the font's cell and sits lower.
TEST(Pixels, ClueSquareTextIsCentredByItsGlyphs)
{
    for (bool even : {false, true}) {
        SCOPED_TRACE(even);
        TGrid g(1, 2);
        g.Look().Font = TFont(QStringLiteral("DejaVu Sans"), 10);
        g.ClueSettings().ClueFont = g.Look().Font;
        g.Look().EvenVerticalSpacing = even;
        TClueSquare* q = g.MakeClueSquare(g.GetSq(1, 1));
        // One line of two short letters: large type, where the font's cell
        // and the glyphs' own reach differ by several pixels.
        q->SetMaxLines(1);
        q->SetClueLines({QStringLiteral("oo")});
        g.PutChar(QStringLiteral("A"), g.GetSq(2, 1));
        const int cell = 80;
        const QImage img = Render(g, cell, false);
        const double middle = InkMiddleY(img, g.DrawOriginOffset(), cell, 1, 1);
        ASSERT_GT(middle, 0);
        if (even)
            EXPECT_GT(middle, cell / 2.0 + 2.5);
        else
            EXPECT_NEAR(middle, cell / 2.0, 1.5);
    }
}

} // namespace
} // namespace qlx
