#pragma once
// The common part of the two metafile writers (WmfCanvas, EmfCanvas): a
// TCanvas that turns every call into records of a Windows metafile.
//
// Mapping, text alignment and background changes become records at once;
// pen, brush, font and text colour are written lazily, just before the first
// drawing that uses them: an object is created, selected, and the one it
// replaces deleted, so each kind holds one object slot at a time. FillRect
// is a pattern fill with the brush; FrameRect its four edges. Rich text and
// pictures become device-independent bitmaps. Text is measured at 96 pixels
// per inch under the canvas's own mapping.

#include "platform/Canvas.h"

#include <QByteArray>
#include <QImage>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qlx {

class PainterCanvas;

// Windows GDI constants the writers and the player share.
namespace gdi {
constexpr uint32_t PATCOPY = 0x00F00021;
constexpr uint32_t SRCCOPY = 0x00CC0020;
constexpr int R2_NOT = 6, R2_XORPEN = 7, R2_NOP = 11, R2_COPYPEN = 13;
constexpr int PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5;
constexpr int BS_SOLID = 0, BS_NULL = 1, BS_HATCHED = 2;
constexpr int ETO_OPAQUE = 2, ETO_CLIPPED = 4;
} // namespace gdi

class MetafileCanvas : public TCanvas {
public:
    // width and height: the picture's extent in logical units.
    MetafileCanvas(int width, int height);
    ~MetafileCanvas() override;

    TTextMetric GetTextMetrics() const override;
    int TextWidth(const QString& text) const override;
    void GlyphExtents(const QString& text, int& ascent, int& descent) const override;
    int PixelsPerInchX() const override { return 96; }
    int PixelsPerInchY() const override { return 96; }
    TRect DeviceBounds() const override { return TRect(0, 0, m_width, m_height); }

protected:
    // ---- what each format writes
    enum class TObjKind : uint8_t { Pen, Brush, Font };
    virtual void RecMapMode(int mode) = 0;
    virtual void RecWindowOrg(TPoint p) = 0;
    virtual void RecWindowExt(TSize s) = 0;
    virtual void RecViewportOrg(TPoint p) = 0;
    virtual void RecViewportExt(TSize s) = 0;
    virtual void RecTextAlign(unsigned align) = 0;
    virtual void RecBkMode(int mode) = 0;
    virtual void RecBkColor(TColor c) = 0;
    virtual void RecTextColor(TColor c) = 0;
    virtual void RecRop2(int rop) = 0;
    virtual void RecSaveDC() = 0;
    virtual void RecRestoreDC() = 0;
    virtual void RecIntersectClip(const TRect& r) = 0;
    // Creates an object in slot (the format's lowest free one).
    virtual void RecCreatePen(int slot, int style, int width, TColor color) = 0;
    virtual void RecCreateBrush(int slot, int style, TColor color, int hatch) = 0;
    virtual void RecCreateFont(int slot, const TFont& font, int height) = 0;
    virtual void RecSelect(int slot) = 0;
    virtual void RecDelete(int slot) = 0;
    virtual void RecMoveTo(TPoint p) = 0;
    virtual void RecLineTo(TPoint p) = 0;
    virtual void RecPoly(const std::vector<TPoint>& points, bool closed) = 0;
    virtual void RecRectangle(const TRect& r) = 0;
    virtual void RecEllipse(const TRect& r) = 0;
    // arcTo: the format's own arc-to record, or a line, an arc and a move;
    // start and end: where the arc begins and ends (logical units).
    virtual void RecArc(const TRect& box, TPoint p1, TPoint p2, bool arcTo, TPoint start, TPoint end) = 0;
    virtual void RecPatBlt(const TRect& r) = 0;
    virtual void RecText(int x, int y, const QString& text, const TRect* clip, bool opaque) = 0;
    virtual void RecImage(const TRect& r, const QImage& image) = 0;
    // The slot a new object gets (0-based in old metafiles, handles from 1).
    virtual int FirstSlot() const = 0;

    // The lowest free slot, marked used; the count of slots ever in use.
    int AllocSlot();
    void FreeSlot(int slot);
    int SlotsUsed() const { return m_maxSlots; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The drawing's bounds so far in logical units (empty before drawing).
    const std::optional<TRect>& Bounds() const { return m_bounds; }
    void AddBounds(const TRect& r);
    // Pen, brush and font as the next drawing needs them.
    void SyncPen(bool clear = false);
    void SyncBrush(bool clear = false);
    void SyncFont();
    // A device-independent bitmap (header and 24-bit rows, bottom up).
    static QByteArray MakeDib(const QImage& image, QByteArray* header = nullptr);

    int CellToCharHeight(int cellHeight) const override;
    void StateChanged(const QString& line) override;
    void ClipChanged() override;

    void DoLine(TPoint from, TPoint to) override;
    void DoMoveTo(TPoint p) override;
    void DoPolyline(const std::vector<TPoint>& points) override;
    void DoPolygon(const std::vector<TPoint>& points) override;
    void DoRectangle(const TRect& r) override;
    void DoFillRect(const TRect& r) override;
    void DoFrameRect(const TRect& r) override;
    void DoEllipse(const TRect& r) override;
    void DoArc(const ArcSpec& arc, std::optional<TPoint> lineFrom) override;
    void DoTextOut(int x, int y, const QString& text, const TRect* clip) override;
    void DoStretchDraw(const TRect& r, const QImage& image) override;
    void DoDrawDocument(const TRect& r, const QTextDocument& doc, bool clip) override;
    void DoDrawDocumentLines(const TRect& r, const QTextDocument& doc, int from, int to, double top,
                             double bottom) override;
    void DoSmoothPolygon(const std::vector<TPoint>& points, TColor color, int alpha, double width) override;
    void DoSmoothArc(const TRect& r, double startAngle, double sweepAngle, TColor color, int alpha, double width) override;

private:
    struct TObj {
        int slot = -1;
        QString key;
    };
    void Select(TObj& obj, const QString& key, TObjKind kind, const std::function<void(int)>& create);
    void SyncRop();
    void ReplayState();
    // The measuring canvas, with this canvas's font and mapping.
    PainterCanvas& Measure() const;
    // Rich text drawn as a picture of r's device size.
    void DocumentImage(const TRect& r, const std::function<void(TCanvas&, const TRect&)>& draw);

    int m_width, m_height;
    std::vector<bool> m_slots;
    int m_maxSlots = 0;
    TObj m_pen, m_brush, m_font;
    std::optional<TColor> m_textColor;
    int m_rop = gdi::R2_COPYPEN;
    bool m_clipSaved = false;
    std::optional<TRect> m_bounds;
    std::unique_ptr<QImage> m_measureImage;
    std::unique_ptr<PainterCanvas> m_measure;
};

} // namespace qlx
