#pragma once
// TCanvas: the drawing surface of the grid pictures, with the rules of the
// classic Windows graphics interface that the drawing code was laid out for:
//
// - Coordinates are logical units mapped to device pixels through the window
//   and viewport origins (and, in MM_ANISOTROPIC, their extents):
//       device = (logical - window origin) * viewport ext / window ext + viewport origin.
//   The metric modes (MM_LOMETRIC, MM_HIMETRIC, MM_LOENGLISH, MM_HIENGLISH,
//   MM_TWIPS) use physical units with y pointing up. SetYAxisUp(true) makes
//   y point up in MM_TEXT and MM_ANISOTROPIC as well: the drawing code then
//   passes negative y values (its print sign) and the picture comes out the
//   same way round as on screen. Text is always drawn upright on the device.
// - Rectangles (TRect, see base/Geometry.h) exclude their right and bottom
//   edge; LineTo does not draw the end point; Rectangle with a one-pixel pen
//   covers Left..Right-1, Top..Bottom-1 and with a clear pen fills one pixel
//   less on the right and the bottom; FillRect and FrameRect use the brush and
//   ignore the pen mode; FrameRect's border is one logical unit wide.
// - The pen mode pmNop draws nothing (lines, outlines and the fills of
//   Rectangle, Ellipse and Polygon) but still moves the pen position.
// - Hatch brushes are 8x8 device-pixel patterns aligned to the device origin;
//   with the background mode OPAQUE the gaps take the background colour, with
//   TRANSPARENT they are left alone. TextOut with OPAQUE fills the text's box
//   with the background colour (the default mode is OPAQUE, colour white).
// - Arc and ArcTo run counterclockwise as seen on the device from the radial
//   through the first point to the radial through the second; equal radials
//   give the whole ellipse. ArcTo first draws a line from the pen position to
//   the arc's start and leaves the pen position at the arc's end.
// - Text metrics follow the Windows TEXTMETRIC fields (tmHeight = ascent +
//   descent, tmInternalLeading = tmHeight - character height); a font height
//   below zero is a character height in logical units.
//
// Back ends: PainterCanvas (any QPaintDevice) and RecordingCanvas (a text log
// with fixed metrics, for drawing tests).

#include "base/Font.h"
#include "base/Geometry.h"

#include <QImage>
#include <QPointF>

class QPalette;
class QTextDocument;
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace qlx {

using TColor = uint32_t; // 0x00BBGGRR; system colours 0x80000000 | index

enum TPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
enum TPenMode : uint8_t { pmCopy, pmNop, pmNot, pmXor };
enum TBrushStyle : uint8_t {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};

// Text alignment flags (combine one horizontal, one vertical, optionally
// TA_UPDATECP).
constexpr unsigned TA_NOUPDATECP = 0;
constexpr unsigned TA_UPDATECP = 1;
constexpr unsigned TA_LEFT = 0;
constexpr unsigned TA_RIGHT = 2;
constexpr unsigned TA_CENTER = 6;
constexpr unsigned TA_TOP = 0;
constexpr unsigned TA_BOTTOM = 8;
constexpr unsigned TA_BASELINE = 24;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Mapping modes.
constexpr int MM_TEXT = 1;
constexpr int MM_LOMETRIC = 2;
constexpr int MM_HIMETRIC = 3;
constexpr int MM_LOENGLISH = 4;
constexpr int MM_HIENGLISH = 5;
constexpr int MM_TWIPS = 6;
constexpr int MM_ANISOTROPIC = 8;

// System colours (the high byte 0x80 marks an index), resolved by ColorToRGB.
constexpr TColor clSysWindow = 0x80000005;
constexpr TColor clSysWindowText = 0x80000008;
constexpr TColor clSysBtnFace = 0x8000000F;
constexpr TColor clSysHighlight = 0x8000000D;
constexpr TColor clSysHighlightText = 0x8000000E;
constexpr TColor clSysGrayText = 0x80000011;

// A colour as 0x00BBGGRR: system colours come from the desktop's palette
// (or fixed light defaults without one); other high bytes are dropped.
TColor ColorToRGB(TColor color);
// Keeps the desktop's own colours as the system colours before the program
// puts a style of its own over the windows. A grid is drawn in the system's
// window colour with letters in their own (black by default) colour, as on
// paper: a dark style must not turn its squares dark under black letters,
// nor reach printouts and pictures.
void KeepSystemColours(const QPalette& palette);
QColor ToQColor(TColor color);
TColor FromQColor(const QColor& color);
// The contrast of two colours as the accessibility guidelines measure it
// (1 to 21, from their relative luminance).
double ContrastRatio(TColor a, TColor b);
// The text colour as it reads on fill: itself when it reaches leastRatio
// (4.5 : 1 for text), else black or white, whichever reads better on fill.
TColor ReadableTextOn(TColor text, TColor fill, double leastRatio = 4.5);

struct TTextMetric {
    int tmHeight = 0;
    int tmAscent = 0;
    int tmDescent = 0;
    int tmInternalLeading = 0;
    int tmExternalLeading = 0;
    int tmAveCharWidth = 0;
    int tmMaxCharWidth = 0;
};

class TCanvas {
public:
    TCanvas() = default;
    virtual ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    // ---- pen: width in logical units, 0 = one device pixel; styles other
    // than solid and clear apply only to pens one device pixel wide.
    TColor PenColor() const { return m_penColor; }
    void SetPenColor(TColor c);
    int PenWidth() const { return m_penWidth; }
    void SetPenWidth(int w);
    TPenStyle PenStyle() const { return m_penStyle; }
    void SetPenStyle(TPenStyle s);
    TPenMode PenMode() const { return m_penMode; }
    void SetPenMode(TPenMode m);

    // ---- brush
    TColor BrushColor() const { return m_brushColor; }
    void SetBrushColor(TColor c);
    TBrushStyle BrushStyle() const { return m_brushStyle; }
    void SetBrushStyle(TBrushStyle s);

    // ---- font (its colour is the text colour)
    const TFont& Font() const { return m_font; }
    void SetFont(const TFont& f);
    // The height as the drawing code handles it: negative = character height
    // in logical units; a positive value is a cell height (character height
    // plus internal leading).
    int FontHeight() const;
    void SetFontHeight(int h);
    void SetFontColor(TColor c);
    void SetFontStyle(uint8_t styles);

    // ---- text state; each setter returns the previous value
    unsigned TextAlign() const { return m_textAlign; }
    unsigned SetTextAlign(unsigned align);
    int BkMode() const { return m_bkMode; }
    int SetBkMode(int mode);
    TColor BkColor() const { return m_bkColor; }
    TColor SetBkColor(TColor c);

    // ---- mapping; each setter returns the previous value. Extents can be
    // set only in MM_ANISOTROPIC (elsewhere the call is ignored, returning
    // the current value) and a zero extent is refused.
    int MapMode() const { return m_mapMode; }
    int SetMapMode(int mode);
    TPoint WindowOrg() const { return m_windowOrg; }
    TPoint SetWindowOrg(int x, int y);
    TPoint ViewportOrg() const { return m_viewportOrg; }
    TPoint SetViewportOrg(int x, int y);
    TSize WindowExt() const;
    TSize SetWindowExt(int cx, int cy);
    TSize ViewportExt() const;
    TSize SetViewportExt(int cx, int cy);
    bool YAxisUp() const { return m_yUp; }
    void SetYAxisUp(bool up);

    TPoint LPtoDP(TPoint p) const;
    TPoint DPtoLP(TPoint p) const;
    QPointF LPtoDPF(double x, double y) const;
    QPointF DPtoLPF(QPointF p) const;
    // Both corners mapped, then normalized: the device pixels of a logical
    // rectangle, right and bottom exclusive.
    TRect LPtoDP(const TRect& r) const;
    TRect DPtoLP(const TRect& r) const; // normalized in logical units
    // Device units per logical unit on each axis (signed).
    double ScaleX() const;
    double ScaleY() const;

    // ---- clipping. The clip area is kept in device pixels (a later change of
    // origin does not move it); ClipRect reports it in logical units, and
    // without a clip it is the whole target.
    TRect ClipRect() const;
    bool HasClip() const { return m_clip.has_value(); }
    void SetClipRect(const TRect& logical);
    void IntersectClipRect(const TRect& logical);
    void SelectNoClip();

    // ---- drawing
    TPoint PenPos() const { return m_penPos; }
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Polyline(const std::vector<TPoint>& points);
    void Polygon(const std::vector<TPoint>& points);
    void Rectangle(int l, int t, int r, int b) { Rectangle(TRect(l, t, r, b)); }
    void Rectangle(const TRect& r);
    void FillRect(const TRect& r);
    void FrameRect(const TRect& r);
    void Ellipse(int l, int t, int r, int b) { Ellipse(TRect(l, t, r, b)); }
    void Ellipse(const TRect& r);
    void Arc(int l, int t, int r, int b, int x1, int y1, int x2, int y2);
    void ArcTo(int l, int t, int r, int b, int x1, int y1, int x2, int y2);
    void TextOut(int x, int y, const QString& text);
    // The text placed like TextOut but clipped to r; with OPAQUE the whole of
    // r is filled with the background colour first.
    void TextRect(const TRect& r, int x, int y, const QString& text);
    void StretchDraw(const TRect& r, const QImage& image);
    void Draw(int x, int y, const QImage& image);
    // Rich text laid out at its own text width, drawn with its top-left
    // corner at r's and scaled so that its width fills r; with clip, only
    // what lies inside r shows.
    void DrawDocument(const TRect& r, const QTextDocument& doc, bool clip);
    // The band of whole lines holding the characters [from, to) of doc, its
    // first line's top at r's top, scaled like DrawDocument and cut at r's
    // bottom (a line taller than r shows what fits).
    void DrawDocumentLines(const TRect& r, const QTextDocument& doc, int from, int to);

    // Anti-aliased outlines with a fractional width (device pixels) and a
    // colour with alpha: the cursor frame and the circles of squares.
    // Angles in degrees, clockwise on the device from the positive x axis.
    void SmoothPolygon(const std::vector<TPoint>& points, TColor color, int alpha, double width);
    void SmoothArc(const TRect& r, double startAngle, double sweepAngle, TColor color, int alpha, double width);

    // ---- measuring, in logical units of the current font
    virtual TTextMetric GetTextMetrics() const = 0;
    virtual int TextWidth(const QString& text) const = 0;
    int TextHeight(const QString& text) const;
    TSize TextExtent(const QString& text) const;
    // The height used to centre a letter: tmHeight + (tmInternalLeading -
    // tmDescent - 1) / 2.
    int SafeTextHeight() const;
    // How far the text's own glyphs reach above and below the baseline
    // (its ink, not the font's cell). Canvases that cannot see glyphs give
    // the font's ascent and descent.
    virtual void GlyphExtents(const QString& text, int& ascent, int& descent) const;
    // Whether TextOut of this text at (x, y), in the current font and
    // alignment, puts no pixel outside the logical box. False where the
    // canvas cannot see its glyphs' pixels.
    virtual bool TextInside(int /*x*/, int /*y*/, const QString& /*text*/, const TRect& /*box*/) const { return false; }

    // ---- the target
    virtual int PixelsPerInchX() const = 0;
    virtual int PixelsPerInchY() const = 0;
    int PixelsPerInch() const { return PixelsPerInchY(); }
    virtual TRect DeviceBounds() const = 0;
    // Old-style metafiles hold no usable text metrics; their writers say so.
    virtual bool IsOldMetaFile() const { return false; }

protected:
    // The character height of the current font in logical units (> 0).
    int FontCharHeight() const;
    // Converts a positive (cell) font height into a character height.
    virtual int CellToCharHeight(int cellHeight) const = 0;

    // An elliptic arc resolved on the device: centre, radii, the parametric
    // angles (radians, counterclockwise on the device) and the end points.
    struct ArcSpec {
        TRect box; // logical, as passed
        TPoint radial1, radial2;
        QPointF centre; // device
        double rx = 0, ry = 0;
        double startAngle = 0, sweep = 0; // radians, sweep > 0
        QPointF start, end; // device
    };
    ArcSpec ResolveArc(const TRect& box, TPoint p1, TPoint p2) const;

    // Notification of every change of drawing state, as text ("Pen.Color
    // $0000FF"); only the recording back end is interested.
    virtual void StateChanged(const QString&) { }
    // Whether StateChanged wants to hear: the text is built only then, so
    // a paint on a plain target makes no string per state change.
    virtual bool RecordsState() const { return false; }
    virtual void ClipChanged() { }

    virtual void DoLine(TPoint from, TPoint to) = 0;
    virtual void DoMoveTo(TPoint) { }
    virtual void DoPolyline(const std::vector<TPoint>& points) = 0;
    virtual void DoPolygon(const std::vector<TPoint>& points) = 0;
    virtual void DoRectangle(const TRect& r) = 0;
    virtual void DoFillRect(const TRect& r) = 0;
    virtual void DoFrameRect(const TRect& r) = 0;
    virtual void DoEllipse(const TRect& r) = 0;
    // lineFrom is the pen position for ArcTo, none for Arc.
    virtual void DoArc(const ArcSpec& arc, std::optional<TPoint> lineFrom) = 0;
    // (x, y) is the reference point after TA_UPDATECP has been resolved.
    virtual void DoTextOut(int x, int y, const QString& text, const TRect* clip) = 0;
    virtual void DoStretchDraw(const TRect& r, const QImage& image) = 0;
    // r is normalized, in logical units.
    virtual void DoDrawDocument(const TRect& r, const QTextDocument& doc, bool clip) = 0;
    // top and bottom: the band in the document's own coordinates.
    virtual void DoDrawDocumentLines(const TRect& r, const QTextDocument& doc, int from, int to, double top,
                                     double bottom)
        = 0;
    virtual void DoSmoothPolygon(const std::vector<TPoint>& points, TColor color, int alpha, double width) = 0;
    virtual void DoSmoothArc(const TRect& r, double startAngle, double sweepAngle, TColor color, int alpha,
                             double width)
        = 0;

    std::optional<TRect> DeviceClip() const { return m_clip; }

private:
    TColor m_penColor = 0;
    int m_penWidth = 1;
    TPenStyle m_penStyle = psSolid;
    TPenMode m_penMode = pmCopy;
    TColor m_brushColor = 0xFFFFFF;
    TBrushStyle m_brushStyle = bsSolid;
    TFont m_font;
    unsigned m_textAlign = TA_LEFT | TA_TOP;
    int m_bkMode = OPAQUE;
    TColor m_bkColor = 0xFFFFFF;
    int m_mapMode = MM_TEXT;
    TPoint m_windowOrg;
    TPoint m_viewportOrg;
    TSize m_windowExt{1, 1};
    TSize m_viewportExt{1, 1};
    bool m_yUp = false;
    std::optional<TRect> m_clip; // device pixels
    TPoint m_penPos;
};

// Names of the enumerations as the recording back end writes them.
QString PenStyleName(TPenStyle s);
QString PenModeName(TPenMode m);
QString BrushStyleName(TBrushStyle s);
QString TextAlignName(unsigned align);

} // namespace qlx
