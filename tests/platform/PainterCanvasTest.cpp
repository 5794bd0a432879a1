// Pixel checks of the QPainter canvas: the drawing rules that the grid
// pictures rely on, rendered into QImages.

#include "platform/PainterCanvas.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QProcess>
#include <QSvgGenerator>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <functional>

using namespace qlx;

namespace {

// TColor keeps red in the lowest byte and blue in the highest, the reverse of Qt's 0xRRGGBB, so
// 0x0000FF is red and 0xFFFF00 further down is cyan.
constexpr TColor kBlack = 0x000000;
constexpr TColor kRed = 0x0000FF;
constexpr TColor kBlue = 0xFF0000;
constexpr TColor kGreen = 0x00FF00;
constexpr TColor kWhite = 0xFFFFFF;

// The format has no alpha, so every pixel reads back opaque and can be compared exactly. A new
// QImage holds undefined pixels, which makes the fill necessary.
QImage Blank(int w = 100, int h = 100, QColor fill = Qt::white)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(fill);
    return img;
}

// Runs draw on a white image and returns the result. The inner block destroys the canvas, and with
// it the painting, before the image is handed out and read.
QImage Render(const std::function<void(TCanvas&)>& draw, int w = 100, int h = 100)
{
    QImage img = Blank(w, h);
    {
        PainterCanvas c(&img);
        draw(c);
    }
    return img;
}

// Goes through FromQColor so that a pixel can be compared directly with the TColor constants
// above.
TColor At(const QImage& img, int x, int y)
{
    return FromQColor(img.pixelColor(x, y));
}

// Anything but pure white counts, so the faintest antialiased edge pixel is ink too, and shapes
// painted in white are invisible to the helpers below.
bool IsInk(const QImage& img, int x, int y)
{
    return img.pixel(x, y) != qRgb(255, 255, 255);
}

// The smallest rectangle (right/bottom exclusive) holding every non-white pixel.
TRect InkBox(const QImage& img)
{
    // Starts inside out, so that the first ink pixel sets all four sides. A blank image gives this
    // box back with Left greater than Right, which callers must rule out before they use its size.
    TRect box(img.width(), img.height(), 0, 0);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (IsInk(img, x, y)) {
                box.Left = std::min(box.Left, x);
                box.Top = std::min(box.Top, y);
                box.Right = std::max(box.Right, x + 1);
                box.Bottom = std::max(box.Bottom, y + 1);
            }
    return box;
}

// Counts ink in r, right and bottom exclusive. The rectangle is not cut to the image, so it must
// lie inside it.
int InkCount(const QImage& img, const TRect& r)
{
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            n += IsInk(img, x, y);
    return n;
}

// A negative size asks for the character height without the internal leading, while a positive one
// would mean the whole cell. The 10 given to the constructor is replaced at once.
TFont TestFont(int charHeight)
{
    TFont f(QStringLiteral("DejaVu Sans"), 10);
    f.SetSize(-charHeight);
    return f;
}

} // namespace

// ---------------------------------------------------------------- lines

struct LineCase {
    TPoint from, to;
    // The pixel one step before the end point, the last one that LineTo should paint.
    TPoint lastDrawn;
};

TEST(PainterCanvas, LineToLeavesOutTheEndPoint)
{
    const LineCase cases[] = {
        {{10, 20}, {30, 20}, {29, 20}}, // rightwards
        {{30, 20}, {10, 20}, {11, 20}}, // leftwards
        {{40, 10}, {40, 30}, {40, 29}}, // down
        {{40, 30}, {40, 10}, {40, 11}}, // up
        {{10, 50}, {30, 70}, {29, 69}}, // diagonal
        {{30, 90}, {10, 70}, {11, 71}}, // diagonal back
    };
    for (const LineCase& lc : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1,%2 -> %3,%4").arg(lc.from.X).arg(lc.from.Y).arg(lc.to.X).arg(lc.to.Y).toStdString());
        QImage img = Render([&](TCanvas& c) {
            c.MoveTo(lc.from.X, lc.from.Y);
            c.LineTo(lc.to.X, lc.to.Y);
            // The pen rests on the end point although that pixel stays unpainted. A following
            // LineTo starts there and paints it, so joined lines paint no corner twice.
            EXPECT_EQ(c.PenPos(), lc.to);
        });
        EXPECT_EQ(At(img, lc.from.X, lc.from.Y), kBlack);
        EXPECT_EQ(At(img, lc.lastDrawn.X, lc.lastDrawn.Y), kBlack);
        EXPECT_EQ(At(img, lc.to.X, lc.to.Y), kWhite);
        // A line paints one pixel for each step along its longer axis, without the end: from 10,50
        // to 30,70 that makes 20. A thicker line or a painted end point would raise the count.
        int dx = std::abs(lc.to.X - lc.from.X), dy = std::abs(lc.to.Y - lc.from.Y);
        EXPECT_EQ(InkCount(img, TRect(0, 0, 100, 100)), std::max(dx, dy));
    }
}

TEST(PainterCanvas, PolylineDrawsEveryCornerButTheLastPoint)
{
    QImage img = Render([](TCanvas& c) { c.Polyline({{10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}}); });
    // Each of the four sides paints 10 pixels and leaves its end to the next one. The last point
    // is also the first, so the frame closes without a gap.
    EXPECT_EQ(InkCount(img, TRect(0, 0, 100, 100)), 40); // a closed 11x11 frame
    EXPECT_EQ(At(img, 10, 10), kBlack);
    EXPECT_EQ(At(img, 20, 20), kBlack);
}

TEST(PainterCanvas, StyledPenLeavesGaps)
{
    QImage img = Render([](TCanvas& c) {
        // Transparent mode leaves the gaps as they were, so only the dots themselves count as ink.
        c.SetBkMode(TRANSPARENT);
        c.SetPenStyle(psDot);
        c.MoveTo(0, 5);
        c.LineTo(60, 5);
    });
    // Of 60 pixels, between a third and two thirds must be inked. The bounds leave the exact dot
    // pattern open but refuse a solid line as well as an almost empty one.
    int ink = InkCount(img, TRect(0, 5, 60, 6));
    EXPECT_GT(ink, 20);
    EXPECT_LT(ink, 40);
}

TEST(PainterCanvas, WidePenCoversItsWidth)
{
    QImage img = Render([](TCanvas& c) {
        c.SetPenWidth(5);
        c.MoveTo(20, 50);
        c.LineTo(80, 50);
    });
    // Five pixels centred on row 50 cover rows 48 to 52. The white samples keep some distance, so
    // rows 47 and 53 are not tested here.
    EXPECT_EQ(At(img, 50, 48), kBlack);
    EXPECT_EQ(At(img, 50, 52), kBlack);
    EXPECT_EQ(At(img, 50, 45), kWhite);
    EXPECT_EQ(At(img, 50, 55), kWhite);
}

// ---------------------------------------------------------------- rectangles

TEST(PainterCanvas, RectanglesExcludeRightAndBottom)
{
    QImage img = Render([](TCanvas& c) {
        c.SetBrushColor(kRed);
        c.FillRect(TRect(10, 10, 20, 15));
        c.SetBrushColor(kBlue);
        c.Rectangle(30, 10, 40, 20); // black frame, blue inside
        // The clear pen stays selected for both remaining shapes. FrameRect still paints its
        // border, because it takes the colour from the brush and not from the pen.
        c.SetPenStyle(psClear);
        c.SetBrushColor(kGreen);
        c.Rectangle(50, 10, 60, 20);
        c.SetBrushColor(kRed);
        c.FrameRect(TRect(70, 10, 80, 20));
    });
    // FillRect 10..19 x 10..14
    EXPECT_EQ(InkCount(img, TRect(0, 0, 25, 25)), 50);
    // Drawn again on its own, since the other shapes in img would widen the ink box.
    EXPECT_EQ(InkBox(Render([](TCanvas& c) {
                  c.SetBrushColor(kRed);
                  c.FillRect(TRect(10, 10, 20, 15));
              })),
              TRect(10, 10, 20, 15));
    // Rectangle with a one-pixel pen: outline on 30 and 39, 10 and 19.
    EXPECT_EQ(At(img, 30, 10), kBlack);
    EXPECT_EQ(At(img, 39, 19), kBlack);
    EXPECT_EQ(At(img, 35, 19), kBlack);
    EXPECT_EQ(At(img, 40, 15), kWhite);
    EXPECT_EQ(At(img, 35, 20), kWhite);
    EXPECT_EQ(At(img, 31, 11), kBlue);
    EXPECT_EQ(At(img, 38, 18), kBlue);
    // With a clear pen the fill stops one short: 50..58 x 10..18.
    EXPECT_EQ(At(img, 50, 10), kGreen);
    EXPECT_EQ(At(img, 58, 18), kGreen);
    EXPECT_EQ(At(img, 59, 15), kWhite);
    EXPECT_EQ(At(img, 55, 19), kWhite);
    // FrameRect: a one-unit border of the brush, inside untouched.
    EXPECT_EQ(At(img, 70, 10), kRed);
    EXPECT_EQ(At(img, 79, 19), kRed);
    EXPECT_EQ(At(img, 75, 15), kWhite);
    EXPECT_EQ(At(img, 80, 15), kWhite);
    // The border of a 10 by 10 square has 100 - 64 = 36 pixels. The counted area reaches 5 pixels
    // beyond the frame, so stray ink around it is caught too.
    EXPECT_EQ(InkCount(img, TRect(65, 5, 85, 25)), 36);
}

TEST(PainterCanvas, WidePenRectangleIsCentredOnTheOutline)
{
    QImage img = Render([](TCanvas& c) {
        c.SetPenWidth(3);
        // Without a fill the inside stays white, which lets the check at 22,30 find the inner edge
        // of the pen.
        c.SetBrushStyle(bsClear);
        c.Rectangle(20, 20, 40, 40);
    });
    // The outline runs on 20 and 39, as for a one-pixel pen, and three pixels of width add one on
    // each side: 19 to 21 and 38 to 40. With exclusive right and bottom the box is 19 to 41.
    EXPECT_EQ(InkBox(img), TRect(19, 19, 41, 41));
    EXPECT_EQ(At(img, 21, 30), kBlack);
    EXPECT_EQ(At(img, 22, 30), kWhite);
}

TEST(PainterCanvas, EllipseStaysInsideItsBox)
{
    QImage img = Render([](TCanvas& c) {
        c.SetBrushColor(kRed);
        c.Ellipse(10, 20, 51, 61);
    });
    // The last column is 50 and the last row 60, and the ellipse must touch all four sides, so the
    // ink box equals the box that was passed in.
    EXPECT_EQ(InkBox(img), TRect(10, 20, 51, 61));
    EXPECT_EQ(At(img, 30, 40), kRed);
    EXPECT_EQ(At(img, 11, 21), kWhite); // corner outside the ellipse
}

TEST(PainterCanvas, PolygonIsFilledAndOutlined)
{
    QImage img = Render([](TCanvas& c) {
        c.SetBrushColor(kBlue);
        c.Polygon({{10, 10}, {40, 10}, {40, 40}, {10, 40}});
    });
    // A polygon's corner points are themselves painted, so 40 is the last inked column and row,
    // and the box ends at 41. The fourth side is closed without repeating the first point.
    EXPECT_EQ(InkBox(img), TRect(10, 10, 41, 41));
    EXPECT_EQ(At(img, 25, 25), kBlue);
    EXPECT_EQ(At(img, 40, 25), kBlack);
}

// ---------------------------------------------------------------- brushes and modes

TEST(PainterCanvas, HatchBrushRepeatsEveryEightPixels)
{
    const TBrushStyle styles[] = {bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross};
    for (TBrushStyle s : styles) {
        SCOPED_TRACE(BrushStyleName(s).toStdString());
        // Green is neither the brush colour nor the background colour, so a green pixel afterwards
        // is one that the fill never touched.
        QImage img = Blank(64, 64, QColor(0, 255, 0));
        {
            PainterCanvas c(&img);
            c.SetBrushColor(kRed);
            c.SetBrushStyle(s);
            c.SetBkColor(kBlue);
            c.FillRect(TRect(0, 0, 32, 64)); // opaque: gaps in the background colour
            c.SetBkMode(TRANSPARENT);
            c.FillRect(TRect(32, 0, 64, 64)); // transparent: gaps untouched
        }
        int red = 0, blue = 0, greenLeft = 0, greenRight = 0, redRight = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                TColor c = At(img, x, y);
                // The left half was filled in opaque mode and the right half in transparent mode.
                // They are counted apart because their gaps differ while their lines must agree.
                if (x < 32) {
                    red += c == kRed;
                    blue += c == kBlue;
                    greenLeft += c == kGreen;
                } else {
                    redRight += c == kRed;
                    greenRight += c == kGreen;
                }
                // Aligned to the device, so the two halves continue each other.
                if (x + 8 < 64) {
                    // For x from 24 to 31 this compares a pixel of the left fill with one of the
                    // right, so a pattern that restarted at each rectangle's corner could fail
                    // here.
                    EXPECT_EQ(c == kRed, At(img, x + 8, y) == kRed) << x << "," << y;
                }
                if (y + 8 < 64) {
                    EXPECT_EQ(c == kRed, At(img, x, y + 8) == kRed) << x << "," << y;
                }
            }
        EXPECT_GT(red, 0);
        // The hatch lines cover less than half of the area, so the background must outweigh them.
        // Swapped line and gap colours would fail this.
        EXPECT_GT(blue, red);
        EXPECT_EQ(greenLeft, 0);
        EXPECT_EQ(red + blue, 32 * 64);
        // Each half is 32 pixels wide, four whole periods of 8, so both hold the same number of
        // line pixels whatever the style.
        EXPECT_EQ(redRight, red);
        EXPECT_EQ(redRight + greenRight, 32 * 64);
    }
}

TEST(PainterCanvas, NopPenModeDrawsNothingButMoves)
{
    QImage img = Render([](TCanvas& c) {
        // The mode silences fills as well as outlines: the red brush leaves no ink either.
        c.SetPenMode(pmNop);
        c.SetBrushColor(kRed);
        c.MoveTo(5, 5);
        c.LineTo(50, 50);
        c.Rectangle(10, 60, 30, 80);
        c.Ellipse(40, 60, 60, 80);
        c.Polygon({{70, 60}, {90, 60}, {80, 80}});
        c.Polyline({{0, 95}, {99, 95}});
        c.ArcTo(10, 10, 40, 40, 0, 0, 0, 0);
        // LineTo had left the pen on 50,50. ArcTo must move it on to the arc's end even though
        // nothing is painted, or later relative drawing would start from the wrong place.
        EXPECT_NE(c.PenPos(), TPoint(50, 50));
        c.SetPenMode(pmCopy);
        c.MoveTo(1, 1);
        EXPECT_EQ(c.PenPos(), TPoint(1, 1));
    });
    EXPECT_EQ(InkCount(img, TRect(0, 0, 100, 100)), 0);
}

TEST(PainterCanvas, XorModeTwiceRestoresThePicture)
{
    QImage img = Blank();
    {
        PainterCanvas c(&img);
        // The red half is filled before the mode changes, so it is plain red under the line. The
        // line from 10 to 90 then crosses both red and white ground.
        c.SetBrushColor(kRed);
        c.FillRect(TRect(0, 0, 50, 100));
        c.SetPenMode(pmXor);
        c.SetPenColor(kWhite);
        c.MoveTo(10, 10);
        c.LineTo(90, 10);
    }
    EXPECT_EQ(At(img, 20, 10), 0xFFFF00u); // red xor white = cyan
    EXPECT_EQ(At(img, 70, 10), kBlack); // white xor white
    {
        // A new canvas starts with its own state, so mode and pen are set again. The same line
        // must restore the pixels that the first canvas left in the image.
        PainterCanvas c(&img);
        c.SetPenMode(pmXor);
        c.SetPenColor(kWhite);
        c.MoveTo(10, 10);
        c.LineTo(90, 10);
    }
    EXPECT_EQ(At(img, 20, 10), kRed);
    EXPECT_EQ(At(img, 70, 10), kWhite);
    {
        PainterCanvas c(&img);
        c.SetPenMode(pmNot); // inverts whatever is there, whatever the pen colour
        c.SetPenColor(kRed);
        c.MoveTo(10, 20);
        c.LineTo(90, 20);
    }
    // Inverting 0x0000FF gives 0xFFFF00. Had the pen's red been combined by xor instead, this
    // pixel would be black.
    EXPECT_EQ(At(img, 20, 20), 0xFFFF00u);
    EXPECT_EQ(At(img, 70, 20), kBlack);
}

// ---------------------------------------------------------------- mapping

TEST(PainterCanvas, OriginsMoveTheDrawing)
{
    QImage img = Render([](TCanvas& c) {
        c.SetBrushColor(kBlack);
        c.SetViewportOrg(10, 20);
        // The device point is the logical point minus the window origin plus the viewport origin.
        // For 0,0 that is 0 + 3 + 10 = 13 across and 0 - 5 + 20 = 15 down.
        c.SetWindowOrg(-3, 5);
        c.FillRect(TRect(0, 0, 4, 4));
        EXPECT_EQ(c.LPtoDP(TPoint(0, 0)), TPoint(13, 15));
        EXPECT_EQ(c.DPtoLP(TPoint(13, 15)), TPoint(0, 0));
    });
    EXPECT_EQ(InkBox(img), TRect(13, 15, 17, 19));
}

TEST(PainterCanvas, AnisotropicExtentsScale)
{
    QImage img = Render([](TCanvas& c) {
        // Extents are ignored outside the anisotropic mode.
        c.SetWindowExt(100, 100);
        EXPECT_EQ(c.WindowExt(), (TSize{1, 1}));
        // SetMapMode returns the mode that was in force before, here the text mode in which every
        // canvas starts.
        EXPECT_EQ(c.SetMapMode(MM_ANISOTROPIC), MM_TEXT);
        c.SetWindowExt(200, 100);
        c.SetViewportExt(50, 50);
        // The scale is 50/200 = 0.25 across and 50/100 = 0.5 down. The corner 100,40 therefore
        // lands on (100 + 20) * 0.25 = 30 and (40 + 10) * 0.5 = 25.
        c.SetWindowOrg(-20, -10);
        c.SetBrushColor(kBlack);
        c.FillRect(TRect(0, 0, 100, 40)); // device (5,5)-(30,25)
        c.SetPenWidth(4); // 4 units = 1 device pixel across
        c.MoveTo(0, 100);
        c.LineTo(100, 100);
    });
    // Only the upper 40 rows are copied, because the line on row 55 would stretch the ink box.
    EXPECT_EQ(InkBox(img.copy(0, 0, 100, 40)), TRect(5, 5, 30, 25));
    // The line runs at (100 + 10) * 0.5 = 55 from column 5 to 30, and its end point is left out,
    // which makes 25 pixels. A pen two pixels thick would double the count.
    EXPECT_EQ(InkCount(img, TRect(0, 50, 100, 60)), 25);
    EXPECT_EQ(At(img, 5, 55), kBlack);
}

TEST(PainterCanvas, UpwardYGivesTheSamePictureWithUprightText)
{
    // Draws one scene with every y multiplied by s. With s = -1 and the axis turned up, all points
    // fall on the same device pixels as with s = 1, so the two images must be identical.
    auto draw = [](TCanvas& c, int s) {
        c.SetFont(TestFont(30));
        c.SetBkMode(TRANSPARENT);
        c.SetBrushColor(kBlue);
        c.FillRect(TRect(5, 5 * s, 20, 30 * s)); // Top > Bottom when s = -1
        c.MoveTo(30, 5 * s);
        c.LineTo(30, 40 * s);
        c.Rectangle(TRect(40, 60 * s, 60, 90 * s));
        c.SetTextAlign(TA_CENTER | TA_TOP);
        c.TextOut(80, 10 * s, QStringLiteral("L"));
        // The radials point below and above the centre, which selects the right half. Turning the
        // axis must not reverse the arc's direction, or the left half would appear in one of the
        // pictures.
        c.ArcTo(60, 60 * s, 91, 91 * s, 75, 100 * s, 75, 0);
    };
    QImage down = Render([&](TCanvas& c) { draw(c, 1); });
    QImage up = Render([&](TCanvas& c) {
        c.SetYAxisUp(true);
        draw(c, -1);
        EXPECT_EQ(c.LPtoDP(TPoint(7, -12)), TPoint(7, 12));
    });
    EXPECT_EQ(down, up);
    // The L stands upright: its foot (the widest row of ink) is at the bottom.
    TRect box = InkBox(up.copy(65, 0, 35, 50));
    ASSERT_FALSE(box.IsEmpty());
    QImage glyph = up.copy(65 + box.Left, box.Top, box.Width(), box.Height());
    int h = glyph.height();
    // The top three rows of an L cross only the stem, while the bottom three hold the whole foot.
    // An upside-down letter would turn the relation round.
    EXPECT_GT(InkCount(glyph, TRect(0, h - 3, glyph.width(), h)), 2 * InkCount(glyph, TRect(0, 0, glyph.width(), 3)));
}

TEST(PainterCanvas, MetricModesPointUp)
{
    QImage img = Blank(200, 200);
    // 3937 dots per metre times 0.0254 metres per inch is 99.9998, which the canvas has to round
    // to 100 and not cut to 99.
    img.setDotsPerMeterX(3937); // 100 dpi
    img.setDotsPerMeterY(3937);
    {
        PainterCanvas c(&img);
        EXPECT_EQ(c.PixelsPerInch(), 100);
        c.SetMapMode(MM_LOENGLISH); // 0.01 inch = 1 pixel here, y up
        c.SetBrushColor(kBlack);
        // Upward y makes the lower edge the smaller number: -10 and -40 become device rows 10 and
        // 40. Top is greater than Bottom, and the fill must accept that.
        c.FillRect(TRect(10, -10, 30, -40));
    }
    EXPECT_EQ(InkBox(img), TRect(10, 10, 30, 40));
}

// ---------------------------------------------------------------- clipping

TEST(PainterCanvas, ClipRectLimitsDrawingAndIsReportedLogically)
{
    QImage img = Render([](TCanvas& c) {
        EXPECT_EQ(c.ClipRect(), TRect(0, 0, 100, 100));
        c.SetClipRect(TRect(20, 20, 40, 40));
        c.SetViewportOrg(10, 0); // the clip stays where it was on the device
        // The origin moved 10 to the right, so the same device clip of 20 to 40 now reads as 10 to
        // 30 in logical units.
        EXPECT_EQ(c.ClipRect(), TRect(10, 20, 30, 40));
        c.SetBrushColor(kBlack);
        c.FillRect(TRect(0, 0, 100, 100));
    });
    EXPECT_EQ(InkBox(img), TRect(20, 20, 40, 40));
}

TEST(PainterCanvas, TakesTheClipOfAPainterItIsGiven)
{
    QImage img = Blank();
    QPainter p(&img);
    p.setClipRect(QRect(10, 10, 20, 20));
    {
        PainterCanvas c(&p);
        EXPECT_EQ(c.ClipRect(), TRect(10, 10, 30, 30));
        c.SetBrushColor(kBlack);
        c.FillRect(TRect(0, 0, 100, 100));
        // The mapping is changed just before the canvas ends. Afterwards the painter must report
        // its clip as before; a shift left on it would show, since clipBoundingRect answers in the
        // painter's own coordinates.
        c.SetViewportOrg(50, 50);
    }
    EXPECT_EQ(p.clipBoundingRect().toAlignedRect(), QRect(10, 10, 20, 20));
    // Painting has to end before the image is read.
    p.end();
    EXPECT_EQ(InkBox(img), TRect(10, 10, 30, 30));
}

// ---------------------------------------------------------------- arcs

TEST(PainterCanvas, ArcToDrawsTheLineThenTheCounterclockwiseArc)
{
    TPoint end;
    QImage img = Render([&](TCanvas& c) {
        c.MoveTo(0, 50);
        // Box 10..50: centre 30,30, radius 20. From the bottom to the top,
        // counterclockwise: the right half.
        c.ArcTo(10, 10, 51, 51, 30, 90, 30, 0);
        end = c.PenPos();
    });
    // The pen stops where the second radial meets the circle, at 30,10, and not at the radial's
    // own point 30,0.
    EXPECT_EQ(end, TPoint(30, 10));
    EXPECT_EQ(At(img, 5, 50), kBlack); // the line to the arc's start
    EXPECT_EQ(At(img, 50, 30), kBlack); // right half drawn
    EXPECT_EQ(At(img, 10, 30), kWhite); // left half not
    // The box's right side is exclusive, so 51 puts the arc's last column on 50, which is the
    // centre 30 plus the radius 20.
    EXPECT_EQ(InkBox(img).Right, 51);
    EXPECT_EQ(InkBox(img).Top, 10);

    // Equal radials: the whole ellipse; Arc leaves the pen position alone.
    QImage full = Render([&](TCanvas& c) {
        c.Arc(10, 10, 51, 51, 0, 30, 0, 30);
        EXPECT_EQ(c.PenPos(), TPoint(0, 0));
    });
    EXPECT_EQ(InkBox(full), TRect(10, 10, 51, 51));
    EXPECT_EQ(At(full, 10, 30), kBlack);
    EXPECT_EQ(At(full, 50, 30), kBlack);
}

// ---------------------------------------------------------------- text

TEST(PainterCanvas, TextMetricsFollowTheFont)
{
    QImage img = Blank();
    PainterCanvas c(&img);
    c.SetFont(TestFont(40));
    TTextMetric tm = c.GetTextMetrics();
    // DejaVu Sans: ascent 1901 and descent 483 of 2048 units per em.
    EXPECT_EQ(tm.tmAscent, 37);
    // At 40 pixels per em the ascent is 40 * 1901 / 2048 = 37.1 and the descent 40 * 483 / 2048 =
    // 9.4, rounded to 37 and 9. The height is their sum, and the internal leading is what exceeds
    // the em: 46 - 40 = 6.
    EXPECT_EQ(tm.tmDescent, 9);
    EXPECT_EQ(tm.tmHeight, 46);
    EXPECT_EQ(tm.tmInternalLeading, 6);
    EXPECT_GT(tm.tmAveCharWidth, 10);
    // Worked out, this is 46 + (-4) / 2 = 44, slightly less than the full cell.
    EXPECT_EQ(c.SafeTextHeight(), 46 + (6 - 9 - 1) / 2);
    EXPECT_EQ(c.TextHeight(QStringLiteral("x")), 46);
    int w = c.TextWidth(QStringLiteral("WWWW"));
    EXPECT_EQ(c.TextExtent(QStringLiteral("WWWW")), (TSize{w, 46}));
    c.SetFontHeight(-20);
    EXPECT_NEAR(c.TextWidth(QStringLiteral("WWWW")), w / 2, 1);
    // A positive height is the cell height.
    c.SetFontHeight(46);
    // The cell height 46 less the internal leading 6 gives 40. It is reported as a negative
    // character height, whichever form was set.
    EXPECT_EQ(c.FontHeight(), -40);
    EXPECT_EQ(c.TextWidth(QString()), 0);
}

TEST(PainterCanvas, TextIsPlacedByItsAlignment)
{
    struct Case {
        // An alignment and the check of where the ink must lie relative to the anchor point x, y.
        // The metrics are passed along because the distance to the baseline depends on the font.
        unsigned align;
        std::function<void(const TRect&, const TTextMetric&)> check;
    };
    const int x = 100, y = 60;
    const Case cases[] = {
        {TA_LEFT | TA_TOP,
         [&](const TRect& b, const TTextMetric& tm) {
             EXPECT_NEAR(b.Left, x, 5);
             // The ink starts a little right of the anchor because the letter has some empty space
             // on its left, which belongs to its width.
             EXPECT_GE(b.Left, x);
             EXPECT_NEAR(b.Bottom, y + tm.tmAscent, 1); // "H" sits on the baseline
             EXPECT_GT(b.Top, y);
         }},
        {TA_RIGHT | TA_TOP,
         [&](const TRect& b, const TTextMetric&) {
             EXPECT_LE(b.Right, x);
             EXPECT_NEAR(b.Right, x, 5);
         }},
        {TA_CENTER | TA_BASELINE,
         [&](const TRect& b, const TTextMetric&) {
             EXPECT_NEAR((b.Left + b.Right) / 2.0, x, 1.5);
             EXPECT_NEAR(b.Bottom, y, 1);
         }},
        {TA_LEFT | TA_BOTTOM,
         [&](const TRect& b, const TTextMetric& tm) {
             // With bottom alignment the anchor is the bottom of the cell, so the baseline lies
             // one descent above it: 60 - 9 = 51.
             EXPECT_NEAR(b.Bottom, y - tm.tmDescent, 1);
         }},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(TextAlignName(tc.align).toStdString());
        TTextMetric tm;
        // The anchor sits in the middle of a 200 pixel wide image, so text running to either side
        // stays inside it. The metrics are taken in the lambda because they need the canvas.
        QImage img = Render(
            [&](TCanvas& c) {
                c.SetFont(TestFont(40));
                c.SetBkMode(TRANSPARENT);
                c.SetTextAlign(tc.align);
                tm = c.GetTextMetrics();
                c.TextOut(x, y, QStringLiteral("HH"));
            },
            200, 120);
        tc.check(InkBox(img), tm);
    }
}

// Whether a text keeps inside a box is answered from the pixels it paints:
// a box one pixel wider than the painted ones on every side holds it
// (wherever the pen falls between pixels), one pixel less on any side does
// not.
TEST(PainterCanvas, TextInsideAnswersFromThePaintedPixels)
{
    struct Case {
        const char* text;
        unsigned align;
        int height, x, y;
    };
    const Case cases[] = {
        {"W", TA_CENTER | TA_TOP, 12, 41, 20},      {"W", TA_CENTER | TA_TOP, 13, 40, 20},
        {"Qj", TA_CENTER | TA_TOP, 25, 50, 11},     {"17", TA_LEFT | TA_TOP, 7, 3, 2},
        {"128", TA_RIGHT | TA_BASELINE, 9, 90, 60}, {"I", TA_CENTER | TA_TOP, 31, 51, 30},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.text);
        const QString text = QString::fromLatin1(tc.text);
        // Shared by the canvas that paints and the one that is asked, since a different font or
        // alignment would make the measured ink meaningless for the question.
        auto setUp = [&](TCanvas& c) {
            c.SetFont(TestFont(tc.height));
            c.SetBkMode(TRANSPARENT);
            c.SetTextAlign(tc.align);
        };
        const TRect ink = InkBox(Render([&](TCanvas& c) {
            setUp(c);
            c.TextOut(tc.x, tc.y, text);
        }));
        // Without ink the box is inside out, and the boxes derived from it below would prove
        // nothing.
        ASSERT_LT(ink.Left, ink.Right);
        QImage img = Blank();
        PainterCanvas c(&img);
        setUp(c);
        EXPECT_TRUE(c.TextInside(tc.x, tc.y, text, TRect(ink.Left - 1, ink.Top - 1, ink.Right + 1, ink.Bottom + 1)));
        // Each box is tight on three sides and cuts one pixel off the fourth, so every side is
        // tested by itself.
        const TRect less[] = {
            TRect(ink.Left + 1, ink.Top, ink.Right, ink.Bottom), TRect(ink.Left, ink.Top + 1, ink.Right, ink.Bottom),
            TRect(ink.Left, ink.Top, ink.Right - 1, ink.Bottom), TRect(ink.Left, ink.Top, ink.Right, ink.Bottom - 1)};
        for (const TRect& box : less)
            EXPECT_FALSE(c.TextInside(tc.x, tc.y, text, box));
        // Logical units: the box and the point move with the origin.
        c.SetWindowOrg(-7, 5);
        EXPECT_TRUE(
            c.TextInside(tc.x - 7, tc.y + 5, text, TRect(ink.Left - 8, ink.Top + 4, ink.Right - 6, ink.Bottom + 6)));
    }
    // A vector target's glyphs are not seen: it never answers yes.
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&out);
    PainterCanvas c(&pdf);
    c.SetFont(TestFont(12));
    // The box is far larger than the letter, so the refusal comes from the kind of target and not
    // from the size.
    EXPECT_FALSE(c.TextInside(100, 100, QStringLiteral("W"), TRect(0, 0, 1000, 1000)));
}

TEST(PainterCanvas, OpaqueTextFillsItsBoxAndUpdateCpMovesThePen)
{
    QImage img = Render(
        [](TCanvas& c) {
            c.SetFont(TestFont(20));
            c.SetBkColor(kRed);
            c.SetTextAlign(TA_LEFT | TA_TOP | TA_UPDATECP);
            c.MoveTo(10, 10);
            int w = c.TextWidth(QStringLiteral("ab"));
            // With TA_UPDATECP the 0,0 passed here is ignored: the text starts at the pen, 10,10,
            // and the pen then moves right by the text's width while its y stays.
            c.TextOut(0, 0, QStringLiteral("ab"));
            EXPECT_EQ(c.PenPos(), TPoint(10 + w, 10));
            EXPECT_EQ(c.GetTextMetrics().tmHeight, 24); // 19 + 5 for DejaVu Sans
        },
        200, 100);
    EXPECT_EQ(At(img, 10, 10), kRed);
    EXPECT_EQ(InkBox(img).Top, 10);
    EXPECT_EQ(InkBox(img).Left, 10);
    // The red ground covers the whole cell, 24 rows from row 10, and not just the height of the
    // letters.
    EXPECT_EQ(InkBox(img).Bottom, 10 + 24);
}

TEST(PainterCanvas, TextRectClipsTheText)
{
    QImage img = Render(
        [](TCanvas& c) {
            c.SetFont(TestFont(40));
            c.SetBkColor(kGreen);
            // The text is both wider and taller than the rectangle, so the ink box shows that
            // background and letters alike are cut at its edges.
            c.TextRect(TRect(10, 10, 30, 30), 10, 10, QStringLiteral("WWWW"));
        },
        200, 100);
    EXPECT_EQ(InkBox(img), TRect(10, 10, 30, 30));
    EXPECT_NE(At(img, 15, 25), kGreen); // text drawn over the background
}

// ---------------------------------------------------------------- images

TEST(PainterCanvas, StretchDrawScalesAndMirrorsBackwardsRectangles)
{
    QImage src(2, 1, QImage::Format_RGB32);
    src.setPixelColor(0, 0, Qt::red);
    src.setPixelColor(1, 0, Qt::blue);
    QImage img = Render([&](TCanvas& c) {
        // Each source pixel becomes 10 columns: red from 10 to 19 and blue from 20 to 29. The
        // samples lie well away from the border between them.
        c.StretchDraw(TRect(10, 10, 30, 20), src);
        // Left is greater than Right, so the picture is mirrored into columns 50 to 69: blue comes
        // first, then red.
        c.StretchDraw(TRect(70, 10, 50, 20), src); // right to left
        c.SetYAxisUp(true);
        c.StretchDraw(TRect(10, -50, 30, -60), src); // negative height on an upward y axis
        // Draw keeps the source's size, so the two pixels appear unscaled at 40,80 and 41,80.
        c.Draw(40, -80, src);
    });
    EXPECT_EQ(At(img, 12, 15), kRed);
    EXPECT_EQ(At(img, 27, 15), kBlue);
    EXPECT_EQ(At(img, 52, 15), kBlue);
    EXPECT_EQ(At(img, 67, 15), kRed);
    EXPECT_EQ(At(img, 12, 55), kRed);
    EXPECT_EQ(At(img, 27, 55), kBlue);
    EXPECT_EQ(At(img, 40, 80), kRed);
    EXPECT_EQ(At(img, 41, 80), kBlue);
}

TEST(PainterCanvas, SmoothOutlinesBlend)
{
    QImage img = Render([](TCanvas& c) {
        c.SmoothPolygon({{10, 10}, {60, 10}, {60, 60}, {10, 60}, {10, 10}}, kRed, 200, 2.0);
        c.SmoothArc(TRect(70, 10, 95, 35), 0, 360, kBlue, 255, 1.5);
    });
    QColor edge = img.pixelColor(30, 10);
    EXPECT_GT(edge.red(), 200);
    // White has green at 255, so a value under 120 means that most of the paper was covered. The
    // check on red alone would also pass on blank paper.
    EXPECT_LT(edge.green(), 120); // blended red, not white
    // Only the outline is drawn, so the middle of the square keeps the paper colour.
    EXPECT_EQ(At(img, 35, 35), kWhite);
    EXPECT_FALSE(InkBox(img.copy(65, 0, 35, 40)).IsEmpty());
}

TEST(PainterCanvas, SmoothArcRunsClockwiseForPositiveSweeps)
{
    // From 310 degrees back by 110 (clockwise angles on the device): the arc
    // passes over the top of the circle and leaves the bottom free.
    QImage img = Render([](TCanvas& c) { c.SmoothArc(TRect(20, 20, 80, 80), 310, -110, kBlack, 255, 2); });
    EXPECT_GT(InkCount(img, TRect(45, 15, 55, 25)), 0);
    EXPECT_EQ(InkCount(img, TRect(45, 75, 55, 85)), 0);
    EXPECT_EQ(InkCount(img, TRect(75, 45, 85, 55)), 0); // 0 degrees: outside 200..310
}

TEST(PainterCanvas, AnisotropicTextIsMeasuredInLogicalUnits)
{
    QImage img = Blank(200, 100);
    {
        PainterCanvas c(&img);
        c.SetFont(TestFont(20));
        int deviceWidth = c.TextWidth(QStringLiteral("Hello"));
        c.SetMapMode(MM_ANISOTROPIC);
        c.SetWindowExt(200, 200);
        c.SetViewportExt(100, 100);
        c.SetFontHeight(-40); // 20 device pixels
        // The font is measured at its device size of 20, with a height of 24, and scaled back by 2
        // to 48. Measured directly at 40 it would be 46 and would not match the painted letters.
        EXPECT_EQ(c.GetTextMetrics().tmHeight, 48);
        EXPECT_NEAR(c.TextWidth(QStringLiteral("Hello")), 2 * deviceWidth, 2);
        c.SetBkMode(TRANSPARENT);
        c.TextOut(20, 20, QStringLiteral("H"));
    }
    // Device: top at 10, baseline 19 pixels lower; the H is about 15 high.
    TRect ink = InkBox(img);
    // The anchor 20 maps to device row 10, and the baseline lies 19 below. The last inked row is
    // 28, since Bottom is exclusive.
    EXPECT_EQ(ink.Bottom, 10 + 19);
    EXPECT_NEAR(ink.Height(), 15, 1);
}

TEST(PainterCanvas, RefusesATargetThatCannotBePainted)
{
    QImage none;
    // A null image cannot be opened for painting, and the idle painter below is not active on any
    // device. Both are refused in the constructor, so no half-usable canvas exists.
    EXPECT_THROW(PainterCanvas c(&none), std::runtime_error);
    QPainter idle;
    EXPECT_THROW(PainterCanvas c(&idle), std::runtime_error);
}

TEST(PainterCanvas, DrawsIntoSvg)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    {
        QSvgGenerator svg;
        svg.setOutputDevice(&out);
        svg.setSize(QSize(100, 100));
        svg.setViewBox(QRect(0, 0, 100, 100));
        // Declared after the generator, so it is destroyed first and ends the painting while the
        // generator and its buffer still exist. The output is read only after this block.
        PainterCanvas c(&svg);
        c.SetBrushColor(kRed);
        c.FillRect(TRect(10, 10, 20, 20));
        c.MoveTo(0, 0);
        c.LineTo(50, 30);
        c.TextOut(10, 40, QStringLiteral("Svg"));
    }
    QByteArray text = out.data();
    EXPECT_TRUE(text.contains("<svg"));
    EXPECT_TRUE(text.contains("#ff0000"));
    // The letters must arrive as text and not as outlines, or the word would not be found.
    EXPECT_TRUE(text.contains("Svg"));
}

// A recorded picture (a print preview's pages) is played back shrunk: its
// one-pixel lines must still show, straight or slanted, whichever way
// they run.
TEST(PainterCanvas, ThinLinesOfARecordedPictureShowWhenItIsShrunk)
{
    QPicture picture;
    {
        PainterCanvas c(&picture);
        c.SetPenWidth(0);
        for (int i = 1; i <= 9; ++i) {
            c.MoveTo(i * 10, 5);
            c.LineTo(i * 10, 95); // down
            c.MoveTo(95, i * 10);
            c.LineTo(5, i * 10); // leftwards
        }
    }
    // 100 units at a scale of 0.3 fill exactly 30 pixels.
    QImage img = Blank(30, 30);
    {
        QPainter p(&img);
        p.scale(0.3, 0.3);
        p.drawPicture(0, 0, picture);
    }
    // Line i lies at 3·i pixels, inside pixel 3·i: none may fall out.
    for (int i = 1; i <= 9; ++i) {
        SCOPED_TRACE(i);
        int column = 0, row = 0;
        for (int k = 0; k < 30; ++k) {
            column += IsInk(img, 3 * i, k);
            row += IsInk(img, k, 3 * i);
        }
        // A line from 5 to 95 shrinks to about 27 pixels, so 20 leaves some room. If the line were
        // missing, the nine lines crossing it would ink only 9 pixels of its column.
        EXPECT_GE(column, 20);
        EXPECT_GE(row, 20);
    }
}

TEST(PainterCanvas, DrawsOnAPdfPage)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&out);
        // Set before the canvas starts painting, since the canvas takes its pixels per inch from
        // the device.
        pdf.setResolution(600);
        PainterCanvas c(&pdf);
        EXPECT_EQ(c.PixelsPerInch(), 600);
        c.SetMapMode(MM_HIMETRIC);
        c.SetFont(TestFont(500));
        c.TextOut(1000, -1000, QStringLiteral("A"));
        c.SetBrushStyle(bsDiagCross);
        c.FillRect(TRect(1000, -2000, 3000, -4000));
        // A unit is 0.01 mm, so 2540 units are one inch, or 600 dots. Logical y points up, which
        // turns -2540 into a positive device row.
        EXPECT_NEAR(c.LPtoDP(TPoint(2540, -2540)).Y, 600, 1);
    }
    // The writer finishes the document when painting ends, so the buffer is read after the block.
    // Only the header and a minimum size are checked, not the page's content.
    EXPECT_TRUE(out.data().startsWith("%PDF"));
    EXPECT_GT(out.data().size(), 500);
}

// A band of a document's lines, as the columns of a puzzle sheet draw it:
// the band's lines land where the whole document would put them, in their
// own formats, and nothing of the lines around the band is painted.
TEST(PainterCanvas, DocumentLinesPaintOnlyTheirBandWhereTheDocumentPutsThem)
{
    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    doc.setHtml(QStringLiteral("<p><b>1.</b> Uno dos tres cuatro cinco seis siete ocho nueve</p>"
                               "<p align=\"center\"><b>2.</b> <i>Diez</i> <span style=\"color:#ff0000\">once</span> "
                               "doce trece catorce quince dieciseis diecisiete dieciocho</p>"
                               "<p><b>3.</b> Catorce quince dieciseis diecisiete dieciocho</p>"));
    doc.setTextWidth(200);
    doc.documentLayout()->documentSize(); // lays the lines out
    const QTextBlock second = doc.begin().next();
    const QTextLayout* layout = second.layout();
    // With at least two lines the band spans a wrapped paragraph and differs from a single line.
    ASSERT_GE(layout->lineCount(), 2);
    const QTextLine first = layout->lineAt(0);
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    const double top = doc.documentLayout()->blockBoundingRect(second).top();
    // textStart counts from the start of the block, while DrawDocumentLines takes positions in the
    // whole document, so the block's position is added. The end is exclusive.
    const int from = second.position() + first.textStart();
    const int to = second.position() + last.textStart() + last.textLength();
    const int h = int(doc.size().height()) + 1;

    const QImage band = Render([&](TCanvas& c) { c.DrawDocumentLines(TRect(0, 0, 200, h), doc, from, to); }, 200, h);
    // The same lines taken out of a picture of the whole document.
    QImage whole = Blank(200, h);
    {
        QPainter p(&whole);
        // Both hints change the edge pixels, so the reference picture needs the same smoothing as
        // the canvas for an exact comparison.
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        // Lifts the second paragraph to row 0, where DrawDocumentLines puts the band's top for the
        // rectangle used above.
        p.translate(0, -top);
        doc.documentLayout()->draw(&p, QAbstractTextDocumentLayout::PaintContext());
    }
    const int bandHeight = int(last.y() + last.height());
    // Rows must remain below the band, or the check for ink outside it would have nothing to look
    // at.
    ASSERT_LT(bandHeight, h);
    int ink = 0, differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 200; ++x) {
            const bool inBand = y < bandHeight;
            ink += IsInk(band, x, y);
            if (!inBand)
                EXPECT_FALSE(IsInk(band, x, y)) << x << "," << y;
            else
                differing += band.pixel(x, y) != whole.pixel(x, y);
        }
    // Two blank pictures would also agree, so some ink is required before the comparison means
    // anything.
    EXPECT_GT(ink, 100);
    EXPECT_EQ(differing, 0);
}

// In a PDF a band's neighbours leave no text behind either.
TEST(PainterCanvas, DocumentLinesLeaveNoHiddenTextInAPdf)
{
    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    doc.setPlainText(QStringLiteral("alfa\nbeta gamma delta epsilon zeta eta theta iota kappa lambda\nomega"));
    doc.setTextWidth(150);
    doc.documentLayout()->documentSize(); // lays the lines out
    const QTextBlock second = doc.begin().next();
    // Three lines give the chosen middle line a neighbour above and below within its own
    // paragraph, besides the other two paragraphs.
    ASSERT_GE(second.layout()->lineCount(), 3);
    // The second line of the middle paragraph alone.
    const QTextLine line = second.layout()->lineAt(1);
    const int from = second.position() + line.textStart();
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&out);
        pdf.setPdfVersion(QPagedPaintDevice::PdfVersion_1_4);
        PainterCanvas c(&pdf);
        c.DrawDocumentLines(TRect(0, 0, 1000, 1000), doc, from, from + line.textLength());
    }
    const QString file
        = QDir::temp().filePath(QStringLiteral("qlx_band_%1.pdf").arg(QCoreApplication::applicationPid()));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(out.data());
    // Closing flushes the data, so the tool started next reads a complete file.
    f.close();
    QProcess tool;
    // The dash makes pdftotext write to its standard output, where the test collects the text.
    tool.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    ASSERT_TRUE(tool.waitForFinished(qlx::test::kPatienceMs));
    const QString text = QString::fromUtf8(tool.readAllStandardOutput()).simplified();
    QFile::remove(file);
    // An empty page would pass every check below, so the line itself must have left text.
    EXPECT_FALSE(text.isEmpty());
    // alfa and omega stand in the neighbouring paragraphs, while beta opens the first line of the
    // middle one and lambda closes its last, so leaks from every side are noticed.
    for (const char* word : {"alfa", "beta", "omega", "lambda"})
        EXPECT_FALSE(text.contains(QLatin1String(word))) << word << " in: " << text.toStdString();
}
