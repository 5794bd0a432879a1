/*
 * Keeps the drawing state of a canvas (pen, brush, font, text and background settings, mapping,
 * clip) and turns drawing calls into calls of the Do methods. A setter stores a changed value
 * first and then, if RecordsState says so, passes a line of text about it to StateChanged. Logical
 * coordinates reach the device through the window and viewport origins and the scale that the
 * mapping mode gives, and come back by the inverse. The clip is held in device coordinates, the
 * pen position in logical ones. Colour helpers resolve system colours and pick readable text
 * colours.
 */
#include "platform/Canvas.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QPalette>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <optional>

namespace qlx {

namespace {

// Device and logical coordinates are held to this range: a picture from a
// file may ask for any mapping, and the differences of two coordinates must
// still be ints.
constexpr double kCoordinateLimit = 1 << 29;

// Halves go up, towards positive infinity: 2.5 gives 3 and -2.5 gives -2. So a shape keeps its
// rounding when it is moved by whole units across zero.
int RoundHalfUp(double v)
{
    // A NaN passes through clamp unchanged, and converting it to int is undefined.
    if (std::isnan(v))
        return 0;
    // Clamped while still a double, since converting a value outside int's range is undefined. Two
    // results differ by at most 2^30, which an int holds.
    return int(std::clamp(std::floor(v + 0.5), -kCoordinateLimit, kCoordinateLimit));
}

// Hexadecimal padded to at least six digits, with red in the lowest byte: pure red, 0x0000FF,
// gives $0000FF.
QString ColorText(TColor c)
{
    return QStringLiteral("$") + QStringLiteral("%1").arg(c, 6, 16, QLatin1Char('0')).toUpper();
}

// Logical units per inch of the fixed-scale mapping modes.
int UnitsPerInch(int mode)
{
    // The 0 for other modes also serves as the test for "not a fixed-scale mode" in SetMapMode,
    // the extents and ScaleY. A new fixed-scale mode therefore needs its entry here.
    switch (mode) {
    case MM_LOMETRIC: return 254;
    case MM_HIMETRIC: return 2540;
    case MM_LOENGLISH: return 100;
    case MM_HIENGLISH: return 1000;
    case MM_TWIPS: return 1440;
    default: return 0;
    }
}

} // namespace

// ------------------------------------------------------------------ colours

namespace {
// Set once at start, before any drawing thread runs.
std::optional<QPalette> g_systemColours;
} // namespace

// The kept copy takes precedence over the application's palette in ColorToRGB, and lets system
// colours resolve without a QGuiApplication. It is read there without a lock, hence the need to
// set it before drawing threads start.
void KeepSystemColours(const QPalette& palette)
{
    g_systemColours = palette;
}

// Resolves a system colour to plain RGB with red in the low byte. Resolving a result again changes
// nothing, as its top byte is zero.
TColor ColorToRGB(TColor color)
{
    // Just a top byte of exactly 0x80 marks a system colour; with another top byte that byte is
    // dropped and the rest is taken as RGB.
    if ((color & 0xFF000000u) != 0x80000000u)
        return color & 0x00FFFFFFu;
    if (qGuiApp || g_systemColours) {
        const QPalette pal = g_systemColours ? *g_systemColours : QGuiApplication::palette();
        switch (color) {
        case clSysWindow: return FromQColor(pal.color(QPalette::Base));
        case clSysWindowText: return FromQColor(pal.color(QPalette::Text));
        case clSysBtnFace: return FromQColor(pal.color(QPalette::Button));
        case clSysHighlight: return FromQColor(pal.color(QPalette::Highlight));
        case clSysHighlightText: return FromQColor(pal.color(QPalette::HighlightedText));
        case clSysGrayText: return FromQColor(pal.color(QPalette::Disabled, QPalette::Text));
        default: return 0;
        }
    }
    // Fixed colours for when there is neither a kept palette nor an application. Window text has
    // no case of its own and gets the default, black.
    switch (color) {
    case clSysWindow: return 0xFFFFFF;
    case clSysBtnFace: return 0xF0F0F0;
    case clSysHighlight: return 0xD77800;
    case clSysHighlightText: return 0xFFFFFF;
    case clSysGrayText: return 0x6D6D6D;
    default: return 0;
    }
}

namespace {

// The relative luminance of WCAG, from 0 for black to 1 for white. Each channel is made linear
// before weighting, because sRGB values are not proportional to light.
double RelativeLuminance(TColor color)
{
    const TColor c = ColorToRGB(color);
    const auto channel = [](TColor v) {
        const double x = double(v & 0xFF) / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    // The shifts follow the byte order of TColor: red lowest, then green, then blue. The lambda
    // masks off the higher bytes.
    return 0.2126 * channel(c) + 0.7152 * channel(c >> 8) + 0.0722 * channel(c >> 16);
}

} // namespace

// The lighter colour goes on top, so the order of the arguments does not matter. The ratio runs
// from 1 for equal colours to 21 for black and white: 1.05 / 0.05.
double ContrastRatio(TColor a, TColor b)
{
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Keeps the wanted colour when its contrast is enough, and returns it as given, a system colour
// still unresolved.
TColor ReadableTextOn(TColor text, TColor fill, double leastRatio)
{
    if (ContrastRatio(text, fill) >= leastRatio)
        return text;
    // The ratios of black and of white against one fill multiply to 21, so the better one is at
    // least about 4.58. A leastRatio above that may not be met.
    return ContrastRatio(0x000000, fill) >= ContrastRatio(0xFFFFFF, fill) ? 0x000000 : 0xFFFFFF;
}

QColor ToQColor(TColor color)
{
    TColor c = ColorToRGB(color);
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Alpha is lost and the top byte stays zero, so the result cannot be mistaken for a system colour.
TColor FromQColor(const QColor& color)
{
    return TColor(color.red()) | (TColor(color.green()) << 8) | (TColor(color.blue()) << 16);
}

// ------------------------------------------------------------------ names

QString PenStyleName(TPenStyle s)
{
    // The enum's value is the index, so the names must stand in the order of the enum; the same
    // holds for the two tables below.
    static const char* const names[] = {"psSolid", "psDash", "psDot", "psDashDot", "psDashDotDot", "psClear"};
    return QString::fromLatin1(names[s]);
}

QString PenModeName(TPenMode m)
{
    static const char* const names[] = {"pmCopy", "pmNop", "pmNot", "pmXor"};
    return QString::fromLatin1(names[m]);
}

QString BrushStyleName(TBrushStyle s)
{
    static const char* const names[]
        = {"bsSolid", "bsClear", "bsHorizontal", "bsVertical", "bsFDiagonal", "bsBDiagonal", "bsCross", "bsDiagCross"};
    return QString::fromLatin1(names[s]);
}

QString TextAlignName(unsigned align)
{
    QStringList parts;
    // TA_CENTER serves as the mask of the horizontal bits, and TA_RIGHT shares a bit with it. The
    // masked value must be compared whole; testing for TA_RIGHT alone would also match centred
    // text.
    switch (align & TA_CENTER) {
    case TA_RIGHT: parts << QStringLiteral("TA_RIGHT"); break;
    case TA_CENTER: parts << QStringLiteral("TA_CENTER"); break;
    default: parts << QStringLiteral("TA_LEFT"); break;
    }
    // The vertical bits work the same way, with TA_BASELINE as their mask.
    switch (align & TA_BASELINE) {
    case TA_BOTTOM: parts << QStringLiteral("TA_BOTTOM"); break;
    case TA_BASELINE: parts << QStringLiteral("TA_BASELINE"); break;
    default: parts << QStringLiteral("TA_TOP"); break;
    }
    if (align & TA_UPDATECP)
        parts << QStringLiteral("TA_UPDATECP");
    return parts.join(QLatin1Char('|'));
}

// ------------------------------------------------------------------ state

TCanvas::~TCanvas() = default;

// The pattern of the setters below: an unchanged value leaves no record, the new value is in place
// before StateChanged runs, and the text is built just when it is wanted.
void TCanvas::SetPenColor(TColor c)
{
    if (c == m_penColor)
        return;
    m_penColor = c;
    if (RecordsState())
        StateChanged(QStringLiteral("Pen.Color ") + ColorText(c));
}

void TCanvas::SetPenWidth(int w)
{
    // Clamped before the comparison, so a negative width on a pen of width 0 counts as no change.
    w = std::max(0, w);
    if (w == m_penWidth)
        return;
    m_penWidth = w;
    if (RecordsState())
        StateChanged(QStringLiteral("Pen.Width %1").arg(w));
}

void TCanvas::SetPenStyle(TPenStyle s)
{
    if (s == m_penStyle)
        return;
    m_penStyle = s;
    if (RecordsState())
        StateChanged(QStringLiteral("Pen.Style ") + PenStyleName(s));
}

void TCanvas::SetPenMode(TPenMode m)
{
    if (m == m_penMode)
        return;
    m_penMode = m;
    if (RecordsState())
        StateChanged(QStringLiteral("Pen.Mode ") + PenModeName(m));
}

void TCanvas::SetBrushColor(TColor c)
{
    if (c == m_brushColor)
        return;
    m_brushColor = c;
    if (RecordsState())
        StateChanged(QStringLiteral("Brush.Color ") + ColorText(c));
}

void TCanvas::SetBrushStyle(TBrushStyle s)
{
    if (s == m_brushStyle)
        return;
    m_brushStyle = s;
    if (RecordsState())
        StateChanged(QStringLiteral("Brush.Style ") + BrushStyleName(s));
}

void TCanvas::SetFont(const TFont& f)
{
    if (f == m_font)
        return;
    m_font = f;
    if (RecordsState())
        StateChanged(QStringLiteral("Font \"%1\",%2,%3,%4")
                         .arg(f.Name())
                         .arg(f.Size())
                         .arg(int(f.Style()))
                         .arg(ColorText(f.Color())));
}

// The font's height in logical units, as a negative number. A negative size is such a height
// already; otherwise the size is in points and depends on the resolution and the mapping.
int TCanvas::FontHeight() const
{
    if (m_font.Size() < 0)
        return m_font.Size();
    // A size in points: the character height in device pixels at the
    // target's resolution, expressed in logical units.
    double px = m_font.Size() * PixelsPerInchY() / 72.0;
    // The sign of the scale tells direction, not size. For example 12 points at 96 pixels per inch
    // are 16 pixels, which at a scale of 0.5 are 32 logical units, so the result is -32.
    double scale = std::abs(ScaleY());
    return -std::max(1, RoundHalfUp(px / scale));
}

// Stores the height as a negative size, in logical units. From then on the text grows and shrinks
// with the mapping, while a size in points keeps its size on the device.
void TCanvas::SetFontHeight(int h)
{
    if (h == 0)
        return;
    // A negative height is a character height; a positive one is a cell height and has to be
    // converted. At least 1 is kept, since a stored 0 would read as a size in points.
    int charHeight = h < 0 ? -h : std::max(1, CellToCharHeight(h));
    if (m_font.Size() == -charHeight)
        return;
    m_font.SetSize(-charHeight);
    if (RecordsState())
        StateChanged(QStringLiteral("Font.Height %1").arg(-charHeight));
}

int TCanvas::FontCharHeight() const
{
    return std::max(1, -FontHeight());
}

void TCanvas::SetFontColor(TColor c)
{
    if (c == m_font.Color())
        return;
    m_font.SetColor(c);
    if (RecordsState())
        StateChanged(QStringLiteral("Font.Color ") + ColorText(c));
}

void TCanvas::SetFontStyle(uint8_t styles)
{
    if (styles == m_font.Style())
        return;
    m_font.SetStyle(styles);
    if (RecordsState())
        StateChanged(QStringLiteral("Font.Style %1").arg(int(styles)));
}

// Replaces all the flags together and returns the old ones, so a caller can put them back
// afterwards.
unsigned TCanvas::SetTextAlign(unsigned align)
{
    unsigned old = m_textAlign;
    if (align != old) {
        m_textAlign = align;
        if (RecordsState())
            StateChanged(QStringLiteral("SetTextAlign ") + TextAlignName(align));
    }
    return old;
}

// Returns the old mode, or 0 when the mode is unknown and nothing changes.
int TCanvas::SetBkMode(int mode)
{
    int old = m_bkMode;
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    if (mode != old) {
        m_bkMode = mode;
        if (RecordsState())
            StateChanged(mode == TRANSPARENT ? QStringLiteral("SetBkMode TRANSPARENT")
                                             : QStringLiteral("SetBkMode OPAQUE"));
    }
    return old;
}

TColor TCanvas::SetBkColor(TColor c)
{
    TColor old = m_bkColor;
    if (c != old) {
        m_bkColor = c;
        if (RecordsState())
            StateChanged(QStringLiteral("SetBkColor ") + ColorText(c));
    }
    return old;
}

// ------------------------------------------------------------------ mapping

int TCanvas::SetMapMode(int mode)
{
    // Origins and stored extents outlast a change of mode, so a return to MM_ANISOTROPIC finds its
    // earlier extents. An unknown mode returns 0 and changes nothing.
    int old = m_mapMode;
    if (mode != MM_TEXT && mode != MM_ANISOTROPIC && UnitsPerInch(mode) == 0)
        return 0;
    if (mode != old) {
        m_mapMode = mode;
        if (RecordsState())
            StateChanged(QStringLiteral("SetMapMode %1").arg(mode));
    }
    return old;
}

TPoint TCanvas::SetWindowOrg(int x, int y)
{
    TPoint old = m_windowOrg;
    if (old != TPoint(x, y)) {
        m_windowOrg = {x, y};
        if (RecordsState())
            StateChanged(QStringLiteral("SetWindowOrg %1,%2").arg(x).arg(y));
    }
    return old;
}

TPoint TCanvas::SetViewportOrg(int x, int y)
{
    TPoint old = m_viewportOrg;
    if (old != TPoint(x, y)) {
        m_viewportOrg = {x, y};
        if (RecordsState())
            StateChanged(QStringLiteral("SetViewportOrg %1,%2").arg(x).arg(y));
    }
    return old;
}

// The extents in force, which are the stored ones in MM_ANISOTROPIC alone. Fixed-scale modes pair
// one inch of logical units here with one inch of pixels in ViewportExt.
TSize TCanvas::WindowExt() const
{
    if (m_mapMode == MM_ANISOTROPIC)
        return m_windowExt;
    if (int upi = UnitsPerInch(m_mapMode))
        return {upi, upi};
    return {1, 1};
}

TSize TCanvas::ViewportExt() const
{
    if (m_mapMode == MM_ANISOTROPIC)
        return m_viewportExt;
    // The negative height makes y grow upwards. With MM_LOENGLISH at 96 pixels per inch, 100 units
    // span 96 pixels, so ScaleY is -0.96.
    if (UnitsPerInch(m_mapMode))
        return {PixelsPerInchX(), -PixelsPerInchY()};
    return {1, 1};
}

TSize TCanvas::SetWindowExt(int cx, int cy)
{
    TSize old = WindowExt();
    // Zero is refused because ScaleX and ScaleY divide by the window extent. The extents in force
    // are returned even when the call is ignored.
    if (m_mapMode != MM_ANISOTROPIC || cx == 0 || cy == 0)
        return old;
    if (m_windowExt != TSize{cx, cy}) {
        m_windowExt = {cx, cy};
        if (RecordsState())
            StateChanged(QStringLiteral("SetWindowExt %1,%2").arg(cx).arg(cy));
    }
    return old;
}

TSize TCanvas::SetViewportExt(int cx, int cy)
{
    TSize old = ViewportExt();
    // A zero viewport extent would give a scale of 0, by which DPtoLPF and FontHeight divide.
    if (m_mapMode != MM_ANISOTROPIC || cx == 0 || cy == 0)
        return old;
    if (m_viewportExt != TSize{cx, cy}) {
        m_viewportExt = {cx, cy};
        if (RecordsState())
            StateChanged(QStringLiteral("SetViewportExt %1,%2").arg(cx).arg(cy));
    }
    return old;
}

// Takes effect in MM_TEXT and MM_ANISOTROPIC. The flag is stored in the fixed-scale modes too, but
// ScaleY ignores it there.
void TCanvas::SetYAxisUp(bool up)
{
    if (up == m_yUp)
        return;
    m_yUp = up;
    if (RecordsState())
        StateChanged(up ? QStringLiteral("YAxisUp 1") : QStringLiteral("YAxisUp 0"));
}

double TCanvas::ScaleX() const
{
    // Screen drawing maps one to one; its many placements skip the extents.
    if (m_mapMode == MM_TEXT)
        return 1;
    TSize w = WindowExt(), v = ViewportExt();
    // Device pixels per logical unit, negative when the two extents differ in sign, which mirrors
    // the picture.
    return double(v.cx) / w.cx;
}

double TCanvas::ScaleY() const
{
    if (m_mapMode == MM_TEXT)
        return m_yUp ? -1 : 1;
    TSize w = WindowExt(), v = ViewportExt();
    double s = double(v.cy) / w.cy;
    // Fixed-scale modes already point up through their negative viewport height; a second flip
    // would turn them down again.
    if (m_yUp && UnitsPerInch(m_mapMode) == 0)
        s = -s;
    return s;
}

QPointF TCanvas::LPtoDPF(double x, double y) const
{
    // With window origin 100, scale 2 and viewport origin 10, x = 150 becomes (150 - 100) * 2 + 10
    // = 110. DPtoLPF undoes the steps in reverse.
    return {(x - m_windowOrg.X) * ScaleX() + m_viewportOrg.X, (y - m_windowOrg.Y) * ScaleY() + m_viewportOrg.Y};
}

QPointF TCanvas::DPtoLPF(QPointF p) const
{
    return {(p.x() - m_viewportOrg.X) / ScaleX() + m_windowOrg.X, (p.y() - m_viewportOrg.Y) / ScaleY() + m_windowOrg.Y};
}

// The short way widens to 64 bits before subtracting, so far-apart coordinates cannot overflow an
// int before RoundHalfUp clamps them.
TPoint TCanvas::LPtoDP(TPoint p) const
{
    // One to one: whole units stay whole, as the rounding below leaves them.
    if (m_mapMode == MM_TEXT && !m_yUp)
        return {RoundHalfUp(double(int64_t(p.X) - m_windowOrg.X + m_viewportOrg.X)),
                RoundHalfUp(double(int64_t(p.Y) - m_windowOrg.Y + m_viewportOrg.Y))};
    QPointF d = LPtoDPF(p.X, p.Y);
    return {RoundHalfUp(d.x()), RoundHalfUp(d.y())};
}

// Does not always undo LPtoDP, as both round. At scale 0.5 with zero origins, logical 3 becomes
// pixel 2 (from 1.5), which comes back as 4.
TPoint TCanvas::DPtoLP(TPoint p) const
{
    QPointF l = DPtoLPF(QPointF(p.X, p.Y));
    return {RoundHalfUp(l.x()), RoundHalfUp(l.y())};
}

TRect TCanvas::LPtoDP(const TRect& r) const
{
    TPoint a = LPtoDP(TPoint(r.Left, r.Top));
    TPoint b = LPtoDP(TPoint(r.Right, r.Bottom));
    // A negative scale swaps the edges, so they are put in order again. Corners are mapped one by
    // one, so rectangles that share an edge share it on the device too.
    return TRect(a.X, a.Y, b.X, b.Y).Normalized();
}

TRect TCanvas::DPtoLP(const TRect& r) const
{
    TPoint a = DPtoLP(TPoint(r.Left, r.Top));
    TPoint b = DPtoLP(TPoint(r.Right, r.Bottom));
    return TRect(a.X, a.Y, b.X, b.Y).Normalized();
}

// ------------------------------------------------------------------ clipping

TRect TCanvas::ClipRect() const
{
    // The clip is kept in device pixels: a later change of mapping leaves the clipped area where
    // it is, but changes the logical rectangle returned here. Without a clip it is the whole
    // device.
    TRect device = m_clip ? *m_clip : DeviceBounds();
    return DPtoLP(device);
}

void TCanvas::SetClipRect(const TRect& logical)
{
    // Replaces the earlier clip, so it can widen the area again, up to the device's bounds. Unlike
    // the plain setters it records and calls ClipChanged even for an equal rectangle.
    m_clip = LPtoDP(logical).Intersected(DeviceBounds());
    if (RecordsState())
        StateChanged(QStringLiteral("SetClipRect %1,%2,%3,%4")
                         .arg(logical.Left)
                         .arg(logical.Top)
                         .arg(logical.Right)
                         .arg(logical.Bottom));
    ClipChanged();
}

void TCanvas::IntersectClipRect(const TRect& logical)
{
    TRect current = m_clip ? *m_clip : DeviceBounds();
    // Cuts the clip in force, so the area can shrink but not grow.
    m_clip = LPtoDP(logical).Intersected(current);
    if (RecordsState())
        StateChanged(QStringLiteral("IntersectClipRect %1,%2,%3,%4")
                         .arg(logical.Left)
                         .arg(logical.Top)
                         .arg(logical.Right)
                         .arg(logical.Bottom));
    ClipChanged();
}

void TCanvas::SelectNoClip()
{
    if (!m_clip)
        return;
    m_clip.reset();
    if (RecordsState())
        StateChanged(QStringLiteral("SelectNoClip"));
    // ClipChanged comes after m_clip is updated in all three clip methods, so it finds the new
    // clip.
    ClipChanged();
}

// ------------------------------------------------------------------ drawing

void TCanvas::MoveTo(int x, int y)
{
    m_penPos = {x, y};
    DoMoveTo(m_penPos);
}

void TCanvas::LineTo(int x, int y)
{
    // The old position is saved first, because the pen has already moved to the end when DoLine
    // runs.
    TPoint from = m_penPos;
    m_penPos = {x, y};
    DoLine(from, m_penPos);
}

void TCanvas::Polyline(const std::vector<TPoint>& points)
{
    // Fewer than two points make no line, so the Do method can count on at least two.
    if (points.size() < 2)
        return;
    DoPolyline(points);
}

void TCanvas::Polygon(const std::vector<TPoint>& points)
{
    if (points.size() < 2)
        return;
    DoPolygon(points);
}

void TCanvas::Rectangle(const TRect& r)
{
    // Passed on as given, as in the next three methods: Right may be less than Left, since nothing
    // here puts the edges in order.
    DoRectangle(r);
}

void TCanvas::FillRect(const TRect& r)
{
    DoFillRect(r);
}

void TCanvas::FrameRect(const TRect& r)
{
    DoFrameRect(r);
}

void TCanvas::Ellipse(const TRect& r)
{
    DoEllipse(r);
}

// Works out an arc from its bounding box and two points that give the directions of its ends. Box
// and radials stay logical in the result; centre, radii, start and end are in device pixels.
TCanvas::ArcSpec TCanvas::ResolveArc(const TRect& box, TPoint p1, TPoint p2) const
{
    ArcSpec a;
    a.box = box;
    a.radial1 = p1;
    a.radial2 = p2;
    // The ellipse is inscribed in the device pixels of the box, so its
    // outline passes through the centres of the outermost pixels.
    TRect d = LPtoDP(box);
    // Right and Bottom lie one past the last pixel, hence the -1. A box from 0 to 10 covers pixels
    // 0 to 9, giving centre 4.5 and radius 4.5.
    a.centre = QPointF((d.Left + d.Right - 1) / 2.0, (d.Top + d.Bottom - 1) / 2.0);
    a.rx = std::max(0.0, (d.Right - d.Left - 1) / 2.0);
    a.ry = std::max(0.0, (d.Bottom - d.Top - 1) / 2.0);
    // Parametric angle of the point where the radial through p meets the
    // ellipse; counterclockwise as seen on the device (y down there).
    auto angleOf = [&](TPoint p) {
        QPointF dp = LPtoDPF(p.X, p.Y);
        double dx = dp.x() - a.centre.x();
        double dyUp = a.centre.y() - dp.y();
        if (dx == 0 && dyUp == 0)
            return 0.0;
        // This is the ellipse's parameter, not the plain angle: with rx 20 and ry 10, a radial
        // towards (10, 10) gives atan2(200, 100), about 63 degrees. The tiny least radius keeps
        // the direction when the ellipse is flat.
        return std::atan2(dyUp * std::max(a.rx, 1e-9), dx * std::max(a.ry, 1e-9));
    };
    double t1 = angleOf(p1);
    double t2 = angleOf(p2);
    double sweep = t2 - t1;
    const double full = 2 * std::numbers::pi;
    // Brings the sweep above zero and up to a full turn. From 90 to 0 degrees the difference of
    // -90 becomes 270, counterclockwise; equal directions give the whole ellipse.
    while (sweep <= 1e-12)
        sweep += full;
    while (sweep > full + 1e-12)
        sweep -= full;
    a.startAngle = t1;
    a.sweep = sweep;
    auto pointAt = [&](double t) {
        // Sine is subtracted because the angles count upwards while device y grows downwards.
        return QPointF(a.centre.x() + a.rx * std::cos(t), a.centre.y() - a.ry * std::sin(t));
    };
    a.start = pointAt(t1);
    a.end = pointAt(t1 + sweep);
    return a;
}

void TCanvas::Arc(int l, int t, int r, int b, int x1, int y1, int x2, int y2)
{
    // The empty last argument tells DoArc that no pen position takes part, and the pen stays where
    // it is.
    DoArc(ResolveArc(TRect(l, t, r, b), {x1, y1}, {x2, y2}), std::nullopt);
}

void TCanvas::ArcTo(int l, int t, int r, int b, int x1, int y1, int x2, int y2)
{
    ArcSpec a = ResolveArc(TRect(l, t, r, b), {x1, y1}, {x2, y2});
    TPoint from = m_penPos;
    DoArc(a, from);
    // The arc's end is in device pixels but the pen position is logical, so it is mapped back and
    // rounded. A following LineTo starts there.
    QPointF end = DPtoLPF(a.end);
    m_penPos = {RoundHalfUp(end.x()), RoundHalfUp(end.y())};
}

void TCanvas::TextOut(int x, int y, const QString& text)
{
    if (m_textAlign & TA_UPDATECP) {
        // The text starts (left), ends (right) or is centred at the pen
        // position, which then moves past the text in its direction.
        x = m_penPos.X;
        y = m_penPos.Y;
        // Held in 64 bits so that the sum or difference below cannot overflow before it is clamped
        // to int.
        const int64_t w = TextWidth(text);
        const auto moved = [](int64_t v) {
            return int(std::clamp<int64_t>(v, INT_MIN, INT_MAX));
        };
        // With the pen at 100 and a width of 40, left-aligned text moves it to 140 and
        // right-aligned text to 60; centred text leaves it. The y position does not change.
        switch (m_textAlign & TA_CENTER) {
        case TA_RIGHT: m_penPos.X = moved(m_penPos.X - w); break;
        case TA_CENTER: break;
        default: m_penPos.X = moved(m_penPos.X + w); break;
        }
    }
    // x and y still hold the position from before the move; m_penPos may already lie past the
    // text.
    DoTextOut(x, y, text, nullptr);
}

void TCanvas::TextRect(const TRect& r, int x, int y, const QString& text)
{
    // TA_UPDATECP is not looked at here: the given x and y are passed on and the pen does not
    // move.
    DoTextOut(x, y, text, &r);
}

void TCanvas::StretchDraw(const TRect& r, const QImage& image)
{
    if (image.isNull())
        return;
    DoStretchDraw(r, image);
}

void TCanvas::DrawDocument(const TRect& r, const QTextDocument& doc, bool clip)
{
    DoDrawDocument(r.Normalized(), doc, clip);
}

namespace {

// The top (or bottom) of the laid-out line that holds the character at pos.
double LineEdge(const QTextDocument& doc, int pos, bool bottom)
{
    // A position past the last block finds none, and the document's full height is returned
    // instead, so a range running over the end reaches to the bottom.
    const QTextBlock block = doc.findBlock(std::max(0, pos));
    if (!block.isValid())
        return doc.documentLayout()->documentSize().height();
    // A line's y counts from its block, so the block's top is added: top 40, line y 15 and height
    // 15 give edges 55 and 70. A block without a laid-out line gives its own top.
    const double top = doc.documentLayout()->blockBoundingRect(block).top();
    const QTextLayout* layout = block.layout();
    const QTextLine line = layout
        ? layout->lineForTextPosition(std::clamp(pos - block.position(), 0, std::max(0, block.length() - 1)))
        : QTextLine();
    if (!line.isValid())
        return top;
    return top + line.y() + (bottom ? line.height() : 0.0);
}

} // namespace

// The range is half open: to is one past the last character, so the lower edge comes from the line
// of to - 1. The edges are those of whole lines, even when the range starts or ends within one.
void TCanvas::DrawDocumentLines(const TRect& r, const QTextDocument& doc, int from, int to)
{
    if (to <= from)
        return;
    DoDrawDocumentLines(r.Normalized(), doc, from, to, LineEdge(doc, from, false), LineEdge(doc, to - 1, true));
}

void TCanvas::Draw(int x, int y, const QImage& image)
{
    if (image.isNull())
        return;
    // Unscaled: one image pixel per device pixel, placed at the device point.
    TPoint d = LPtoDP(TPoint(x, y));
    // The size is added in device pixels and both corners go back to logical units, as
    // DoStretchDraw takes a logical rectangle. At scale 2, an image 100 pixels wide spans 50
    // units.
    TPoint a = DPtoLP(d);
    TPoint b = DPtoLP(TPoint(d.X + image.width(), d.Y + image.height()));
    DoStretchDraw(TRect(a.X, a.Y, b.X, b.Y), image);
}

void TCanvas::SmoothPolygon(const std::vector<TPoint>& points, TColor color, int alpha, double width)
{
    if (points.size() < 2)
        return;
    // Alpha is held to 0..255 here, so the Do method need not check it; the width is passed as
    // given.
    DoSmoothPolygon(points, color, std::clamp(alpha, 0, 255), width);
}

void TCanvas::SmoothArc(const TRect& r, double startAngle, double sweepAngle, TColor color, int alpha, double width)
{
    DoSmoothArc(r, startAngle, sweepAngle, color, std::clamp(alpha, 0, 255), width);
}

// ------------------------------------------------------------------ measuring

int TCanvas::TextHeight(const QString&) const
{
    // The text does not matter: the height is that of the font, the same for an empty string or
    // several lines.
    return GetTextMetrics().tmHeight;
}

TSize TCanvas::TextExtent(const QString& text) const
{
    return {TextWidth(text), GetTextMetrics().tmHeight};
}

// Gives the font's ascent and descent whatever the text, so they bound the line and not the ink of
// its glyphs.
void TCanvas::GlyphExtents(const QString&, int& ascent, int& descent) const
{
    const TTextMetric tm = GetTextMetrics();
    ascent = tm.tmAscent;
    descent = tm.tmDescent;
}

int TCanvas::SafeTextHeight() const
{
    TTextMetric tm = GetTextMetrics();
    // Integer division drops the fraction towards zero. With height 16, internal leading 3 and
    // descent 4, (3 - 4 - 1) / 2 is -1, giving 15.
    return tm.tmHeight + (tm.tmInternalLeading - tm.tmDescent - 1) / 2;
}

} // namespace qlx
