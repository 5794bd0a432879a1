// The recording canvas: the log that drawing tests compare, its fixed text
// metrics, and the state rules TCanvas keeps for every back end.

#include "platform/RecordingCanvas.h"

#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

using namespace qlx;

namespace {

// Builds a font whose height is fixed in logical units. The size is passed negated, which makes it
// a character height without internal leading instead of a point size, so the target's resolution
// does not affect it: Font(20) gives 20 on every canvas.
TFont Font(int charHeight)
{
    TFont f(QStringLiteral("Arial"), 10);
    f.SetSize(-charHeight);
    return f;
}

} // namespace

// The whole log is compared at the end, so a call added here needs its expected line at the same
// position. State changes are entries of their own, ahead of the drawing calls that use them.
TEST(RecordingCanvas, LogsCallsAndStateChangesInOrder)
{
    RecordingCanvas c;
    c.SetPenColor(0x0000FF);
    c.SetPenColor(0x0000FF); // unchanged: not logged
    c.SetPenWidth(2);
    c.MoveTo(1, 2);
    c.LineTo(3, 4);
    c.SetBrushColor(0x00FF00);
    c.SetBrushStyle(bsDiagCross);
    c.FillRect(TRect(0, 0, 10, 10));
    c.Rectangle(1, 1, 5, 5);
    c.FrameRect(TRect(2, 2, 4, 4));
    c.Ellipse(0, 0, 8, 8);
    c.Polyline({{0, 0}, {5, 0}, {5, 5}});
    c.Polygon({{0, 0}, {5, 0}, {0, 5}});
    c.SetBkMode(TRANSPARENT);
    c.SetTextAlign(TA_CENTER | TA_TOP);
    // The quotes inside the text are logged with a backslash before them, so the end of the string
    // stays clear in the log line.
    c.TextOut(5, 5, QStringLiteral("A \"q\""));
    c.TextRect(TRect(0, 0, 20, 10), 2, 3, QStringLiteral("B"));
    // Drawing under pmNop is still logged, so the ArcTo below has its own entry between the two
    // Pen.Mode lines.
    c.SetPenMode(pmNop);
    c.ArcTo(0, 0, 10, 10, 5, 20, 5, 20);
    c.SetPenMode(pmCopy);
    c.Arc(0, 0, 10, 10, 5, 20, 5, -20);
    c.SetViewportOrg(3, 4);
    c.SetWindowOrg(-1, -1);
    // The log keeps the target rectangle and the image's own size, 2x3, but not its pixels.
    c.StretchDraw(TRect(0, 0, 4, 4), QImage(2, 3, QImage::Format_RGB32));
    c.SmoothPolygon({{0, 0}, {4, 0}, {4, 4}}, 0x0000FF, 200, 1.5);
    c.SmoothArc(TRect(0, 0, 10, 10), 310, -110, 0, 255, 2);

    const QStringList expected = {
        "Pen.Color $0000FF",
        "Pen.Width 2",
        "MoveTo 1,2",
        "LineTo 3,4",
        "Brush.Color $00FF00",
        "Brush.Style bsDiagCross",
        "FillRect 0,0,10,10",
        "Rectangle 1,1,5,5",
        "FrameRect 2,2,4,4",
        "Ellipse 0,0,8,8",
        "Polyline 0,0 5,0 5,5",
        "Polygon 0,0 5,0 0,5",
        "SetBkMode TRANSPARENT",
        "SetTextAlign TA_CENTER|TA_TOP",
        "TextOut 5,5 \"A \\\"q\\\"\"",
        "TextRect 0,0,20,10 2,3 \"B\"",
        "Pen.Mode pmNop",
        "ArcTo 0,0,10,10 5,20 5,20",
        "Pen.Mode pmCopy",
        "Arc 0,0,10,10 5,20 5,-20",
        "SetViewportOrg 3,4",
        "SetWindowOrg -1,-1",
        "StretchDraw 0,0,4,4 2x3",
        "SmoothPolygon $0000FF 200 1.5 0,0 4,0 4,4",
        "SmoothArc 0,0,10,10 310 -110 $000000 255 2",
    };
    EXPECT_EQ(c.Log(), expected);
    EXPECT_EQ(c.Lines(QStringLiteral("Pen.Mode")).size(), 2);
    // TakeLog hands over the entries and empties the log, so it has to come after the checks that
    // read the log in place.
    EXPECT_EQ(c.TakeLog().size(), expected.size());
    EXPECT_TRUE(c.Log().isEmpty());
}

TEST(RecordingCanvas, MetricsAreFixedProportionsOfTheHeight)
{
    struct Case {
        int height;
        TTextMetric tm;
        int safe;
    };
    // The expected values drop fractions: height 3 gives a tmHeight of 3 and an average width of
    // 1, not 1.5. The last column is tmHeight + (internal - descent - 1) / 2, where C++ division
    // rounds towards zero. Row one adds -1 / 2 = 0 and stays at 24, while row two adds -2 / 2 = -1
    // and gives 35.
    const Case cases[] = {
        // E, {tmHeight, ascent, descent, internal, external, ave, max}, SafeTextHeight
        {20, {24, 20, 4, 4, 0, 10, 20}, 24 + (4 - 4 - 1) / 2},
        {30, {36, 29, 7, 6, 0, 15, 30}, 36 + (6 - 7 - 1) / 2},
        {3, {3, 3, 0, 0, 0, 1, 3}, 3 + (0 - 0 - 1) / 2},
    };
    RecordingCanvas c;
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.height);
        c.SetFont(Font(tc.height));
        TTextMetric tm = c.GetTextMetrics();
        EXPECT_EQ(tm.tmHeight, tc.tm.tmHeight);
        EXPECT_EQ(tm.tmAscent, tc.tm.tmAscent);
        EXPECT_EQ(tm.tmDescent, tc.tm.tmDescent);
        EXPECT_EQ(tm.tmInternalLeading, tc.tm.tmInternalLeading);
        EXPECT_EQ(tm.tmExternalLeading, 0);
        EXPECT_EQ(tm.tmAveCharWidth, tc.tm.tmAveCharWidth);
        EXPECT_EQ(tm.tmMaxCharWidth, tc.tm.tmMaxCharWidth);
        EXPECT_EQ(c.SafeTextHeight(), tc.safe);
        EXPECT_EQ(c.TextWidth(QStringLiteral("ABC")), 3 * tc.tm.tmAveCharWidth);
        EXPECT_EQ(c.TextExtent(QStringLiteral("AB")), (TSize{2 * tc.tm.tmAveCharWidth, tc.tm.tmHeight}));
    }
    // A font in points takes its height from the target's resolution.
    c.SetFont(TFont(QStringLiteral("Arial"), 12));
    // Points convert as size * dpi / 72, and the result is negative because it is a character
    // height. 12 points give -16, which is 96 dpi for a default canvas; at 600 dpi below they give
    // -100.
    EXPECT_EQ(c.FontHeight(), -16);
    RecordingCanvas printer(1000, 1000, 600);
    printer.SetFont(TFont(QStringLiteral("Arial"), 12));
    EXPECT_EQ(printer.FontHeight(), -100);
    // Font height changes are logged.
    c.ClearLog();
    c.SetFontHeight(-7);
    c.SetFontColor(0x123456);
    c.SetFontStyle(fsBold);
    EXPECT_EQ(c.Log(), QStringList({"Font.Height -7", "Font.Color $123456", "Font.Style 1"}));
}

// With TA_UPDATECP the text starts from the pen and the coordinates passed to TextOut are ignored,
// so the log shows the pen position before each move and not 0,0. Left-aligned text moves the pen
// right by its width (100 + 3 * 10 = 130), right-aligned text moves it left (130 - 2 * 10 = 110),
// and centred text leaves it in place.
TEST(RecordingCanvas, UpdateCpTextMovesThePenByItsWidth)
{
    RecordingCanvas c;
    c.SetFont(Font(20)); // 10 units per character
    c.MoveTo(100, 50);
    c.SetTextAlign(TA_LEFT | TA_UPDATECP);
    c.TextOut(0, 0, QStringLiteral("abc"));
    EXPECT_EQ(c.PenPos(), TPoint(130, 50));
    c.SetTextAlign(TA_RIGHT | TA_UPDATECP);
    c.TextOut(0, 0, QStringLiteral("ab"));
    EXPECT_EQ(c.PenPos(), TPoint(110, 50));
    c.SetTextAlign(TA_CENTER | TA_UPDATECP);
    c.TextOut(0, 0, QStringLiteral("ab"));
    EXPECT_EQ(c.PenPos(), TPoint(110, 50));
    EXPECT_EQ(c.Lines(QStringLiteral("TextOut")),
              QStringList({"TextOut 100,50 \"abc\"", "TextOut 130,50 \"ab\"", "TextOut 110,50 \"ab\""}));
}

TEST(RecordingCanvas, ArcToEndsOnTheSecondRadial)
{
    // The radial points only give directions from the centre and need not lie on the ellipse. The
    // pen ends where the ray to the second one crosses the curve: 0,0 seen from 5,5 is the upper
    // left diagonal, and 5 - 5 * 0.707 = 1.46 becomes 1.
    struct Case {
        TPoint radial1, radial2;
        TPoint end;
    };
    const Case cases[] = {
        {{5, 100}, {5, -100}, {5, 0}}, // bottom to top
        {{100, 5}, {-100, 5}, {0, 5}}, // right to left
        {{100, 100}, {100, 5}, {10, 5}}, // to the right
        {{0, 0}, {0, 0}, {1, 1}}, // equal radials: the whole ellipse, back at the start
    };
    for (const Case& tc : cases) {
        RecordingCanvas c;
        // The pen starts well outside the box, so an ArcTo that left it alone could not pass.
        c.MoveTo(50, 50);
        // Box 0..11: device pixels 0..10, centre 5,5, radius 5.
        c.ArcTo(0, 0, 11, 11, tc.radial1.X, tc.radial1.Y, tc.radial2.X, tc.radial2.Y);
        EXPECT_EQ(c.PenPos(), tc.end) << tc.radial2.X << "," << tc.radial2.Y;
    }
    // On an upward y axis the arc is given with y negated and ends at the
    // same place on the device: the top edge (y 0), then the bottom (y -10).
    RecordingCanvas up;
    up.SetYAxisUp(true);
    up.ArcTo(0, 0, 11, -11, 5, -100, 5, 100);
    EXPECT_EQ(up.PenPos(), TPoint(5, 0));
    up.ArcTo(0, 0, 11, -11, 5, 100, 5, -100);
    EXPECT_EQ(up.PenPos(), TPoint(5, -10));
}

TEST(RecordingCanvas, MappingAndClipFollowTheOrigins)
{
    RecordingCanvas c(200, 100);
    EXPECT_EQ(c.ClipRect(), TRect(0, 0, 200, 100));
    EXPECT_FALSE(c.HasClip());
    c.SetViewportOrg(10, 10);
    // Logical 0 now falls on device 10, so the device's 0..200 reads as -10..190 in logical units.
    EXPECT_EQ(c.ClipRect(), TRect(-10, -10, 190, 90));
    c.SetClipRect(TRect(0, 0, 50, 50));
    EXPECT_EQ(c.ClipRect(), TRect(0, 0, 50, 50));
    c.IntersectClipRect(TRect(20, -100, 500, 30));
    EXPECT_EQ(c.ClipRect(), TRect(20, 0, 50, 30));
    // The clip stays put on the device while its logical coordinates follow the origin. Moving the
    // window origin to 5 adds 5 to each x, turning 20..50 into 25..55.
    c.SetWindowOrg(5, 0);
    EXPECT_EQ(c.ClipRect(), TRect(25, 0, 55, 30));
    c.SelectNoClip();
    EXPECT_FALSE(c.HasClip());

    // Anisotropic: 100 logical units onto 30 device pixels, y flipped by
    // the viewport extent.
    EXPECT_EQ(c.SetMapMode(MM_ANISOTROPIC), MM_TEXT);
    c.SetWindowOrg(0, 0);
    c.SetViewportOrg(0, 0);
    c.SetWindowExt(100, 100);
    c.SetViewportExt(30, -30);
    EXPECT_EQ(c.LPtoDP(TPoint(100, 100)), TPoint(30, -30));
    // The flipped axis sends the bottom corner to -30, above the top one at 0. The mapped
    // rectangle is put back in order, with top below bottom in value.
    EXPECT_EQ(c.LPtoDP(TRect(0, 0, 100, 100)), TRect(0, -30, 30, 0));
    // A zero extent would leave the scale dividing by zero. The refused call returns the extent in
    // force and changes nothing, not even the valid 5.
    EXPECT_EQ(c.SetWindowExt(0, 5), (TSize{100, 100})); // refused
    EXPECT_EQ(c.WindowExt(), (TSize{100, 100}));
    EXPECT_EQ(c.SetMapMode(99), 0);
    EXPECT_EQ(c.MapMode(), MM_ANISOTROPIC);

    // Metric modes: y up, physical units.
    RecordingCanvas m(1000, 1000, 254);
    m.SetMapMode(MM_LOMETRIC); // 0.1 mm = 1 pixel at 254 dpi
    EXPECT_EQ(m.LPtoDP(TPoint(50, -70)), TPoint(50, 70));
    m.SetMapMode(MM_HIMETRIC);
    // Units here are 0.01 mm, so 2540 is one inch, or 254 pixels. The y value gives 25.4, which
    // rounds to 25, and its sign flips because logical y points up.
    EXPECT_EQ(m.LPtoDP(TPoint(2540, -254)), TPoint(254, 25));
    m.SetMapMode(MM_TWIPS);
    EXPECT_EQ(m.LPtoDP(TPoint(1440, -1440)), TPoint(254, 254));
}

TEST(RecordingCanvas, StateSettersReturnThePreviousValue)
{
    RecordingCanvas c;
    EXPECT_EQ(c.BkMode(), OPAQUE);
    EXPECT_EQ(c.BkColor(), 0xFFFFFFu);
    EXPECT_EQ(c.SetBkMode(TRANSPARENT), OPAQUE);
    // A return of 0 signals a rejected mode, and the earlier TRANSPARENT stays in force.
    EXPECT_EQ(c.SetBkMode(7), 0); // not a mode
    EXPECT_EQ(c.BkMode(), TRANSPARENT);
    EXPECT_EQ(c.SetTextAlign(TA_RIGHT | TA_BOTTOM), TA_LEFT | TA_TOP);
    EXPECT_EQ(c.SetTextAlign(TA_CENTER | TA_TOP), TA_RIGHT | TA_BOTTOM);
    EXPECT_EQ(c.SetWindowOrg(-5, -6), TPoint(0, 0));
    EXPECT_EQ(c.SetWindowOrg(0, 0), TPoint(-5, -6));
    EXPECT_EQ(c.SetBkColor(0x0000FF), 0xFFFFFFu);
    c.SetPenWidth(-3); // no negative widths
    EXPECT_EQ(c.PenWidth(), 0);
}

TEST(Colors, SystemColoursResolveAndOthersKeepTheirBytes)
{
    // Colours hold red in the lowest byte and blue in the third. The top byte is a marker that
    // ColorToRGB strips, so 0x02123456 and 0x00123456 give the same result.
    EXPECT_EQ(ColorToRGB(0x00123456), 0x123456u);
    EXPECT_EQ(ColorToRGB(0x02123456), 0x123456u);
    EXPECT_EQ(ToQColor(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(FromQColor(QColor(1, 2, 3)), 0x030201u);
    // System colours depend on the platform's theme, so they are compared with the live palette
    // and not with fixed numbers.
    EXPECT_EQ(ColorToRGB(clSysWindow), FromQColor(QGuiApplication::palette().color(QPalette::Base)));
    EXPECT_EQ(ColorToRGB(clSysWindowText), FromQColor(QGuiApplication::palette().color(QPalette::Text)));
}
