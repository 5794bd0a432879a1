#pragma once
// The common part of the two metafile writers (WmfCanvas, EmfCanvas): a
// TCanvas that turns every call into records of a Windows metafile.
//
// The canvas keeps what both formats share: the object slot table, which
// pen, brush and font are selected, the drawing calls, and text measuring;
// a format only encodes records (Write). Mapping, text alignment and
// background changes become records at once (text alignment always with
// the baseline: the canvas moves a top- or bottom-aligned text by the
// ascent or descent it measured); pen, brush, font and text
// colour are written lazily, just before the first drawing that uses them:
// an object is created, selected, and the one it replaces deleted, so each
// kind holds one object slot at a time. FillRect is a pattern fill with the
// brush; FrameRect its four edges. Rich text and pictures become
// device-independent bitmaps. Text is measured at 96 pixels per inch under
// the canvas's own mapping.

#include "platform/Canvas.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>

#include <algorithm>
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
    // width and height: the picture's extent in logical units; firstSlot:
    // the number of the first object slot (0 in old metafiles, handles
    // from 1 in enhanced ones).
    MetafileCanvas(int width, int height, int firstSlot);
    ~MetafileCanvas() override;

    TTextMetric GetTextMetrics() const override;
    int TextWidth(const QString& text) const override;
    void GlyphExtents(const QString& text, int& ascent, int& descent) const override;
    int PixelsPerInchX() const override { return 96; }
    int PixelsPerInchY() const override { return 96; }
    TRect DeviceBounds() const override { return TRect(0, 0, m_width, m_height); }

protected:
    // One record in the terms both formats share: what it does and the
    // arguments it uses. Each format writes it in its own encoding.
    enum class TRecordKind : uint8_t {
        MapMode,
        WindowOrg,
        WindowExt,
        ViewportOrg,
        ViewportExt,
        TextAlign,
        BkMode,
        BkColor,
        TextColor,
        Rop2,
        SaveDC,
        RestoreDC,
        IntersectClip,
        CreatePen,
        CreateBrush,
        CreateFont,
        Select,
        Delete,
        MoveTo,
        LineTo,
        Polyline,
        Polygon,
        Rectangle,
        Ellipse,
        Arc,
        ArcTo,
        PatBlt,
        Text,
        Image
    };
    static constexpr size_t kRecordKinds = size_t(TRecordKind::Image) + 1;
    struct TRecord {
        TRecordKind kind;
        int value = 0; // a mapping or background mode, an alignment, a raster operation; a pen or brush style
        int slot = 0; // the object a record creates, selects or deletes
        int width = 0; // a pen's width, a font's height
        int hatch = 0; // a hatched brush's pattern
        TColor color = 0;
        TPoint point; // an origin, a pen position, a text's reference point; an arc's first radial
        TPoint point2; // an arc's second radial
        TPoint start, end; // where an arc that goes on from a line begins and ends
        TSize size; // an extent
        TRect rect; // a clip, a shape, an arc's box, a fill, a picture's place
        const TRect* clip = nullptr; // text cut to a rectangle
        bool opaque = false; // text on its background
        const std::vector<TPoint>* points = nullptr;
        const QString* text = nullptr;
        const TFont* font = nullptr;
        const QImage* image = nullptr;
    };

    // ---- what a format does: it frames records, encodes values and
    // points, and writes the records whose shape is its own (objects,
    // shapes, text, pictures). The canvas writes the others through these.
    // Begin starts a record of that kind; End completes it once its
    // parameters are in.
    virtual qsizetype Begin(TRecordKind kind) = 0;
    virtual void End(qsizetype at) = 0;
    // A mode, an alignment, a slot; a point, or a size as (cx, cy).
    virtual void PutValue(int v) = 0;
    virtual void PutPoint(TPoint p) = 0;
    virtual void WriteShape(const TRecord& record) = 0;

    // ---- the records' bytes: little-endian values appended in place
    qsizetype OutSize() const { return qsizetype(m_out.size()); }
    QByteArrayView Records() const { return QByteArrayView(m_out.data(), qsizetype(m_out.size())); }
    void Put16(int v) // clamped to -32768..65535
    {
        const auto c = uint16_t(std::clamp(v, -32768, 65535));
        char* p = Grow(2);
        p[0] = char(c & 0xFF);
        p[1] = char(c >> 8);
    }
    void Put32(uint32_t v)
    {
        char* p = Grow(4);
        for (int i = 0; i < 4; ++i)
            p[i] = char((v >> (8 * i)) & 0xFF);
    }
    void PutI32(int v) { Put32(uint32_t(v)); }
    void PutBytes(QByteArrayView bytes);
    void PutZeros(qsizetype n) { Grow(n); }
    // The eight bytes of a logical font that follow its size and weight:
    // italic, underline, strike-out, character set, precisions, quality,
    // pitch and family.
    void PutFontFlags(const TFont& font);
    void Patch32(qsizetype at, uint32_t v);

    // The count of slots ever in use at once.
    int SlotsUsed() const { return m_maxSlots; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // The drawing's bounds so far in device units (empty before drawing),
    // gathered while KeepBounds is on (the default).
    const std::optional<TRect>& Bounds() const { return m_bounds; }
    void KeepBounds(bool keep) { m_keepBounds = keep; }
    // A device-independent bitmap (header and 24-bit rows, bottom up).
    static QByteArray MakeDib(const QImage& image, QByteArray* header = nullptr);

    int CellToCharHeight(int cellHeight) const override;
    void StateChanged(const QString& line) override;
    bool RecordsState() const override { return true; }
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
    void DoSmoothArc(const TRect& r, double startAngle, double sweepAngle, TColor color, int alpha,
                     double width) override;

private:
    // What an object was made from: a new one is made only for what no
    // object in the slots was made from.
    struct TObjectKey {
        TRecordKind kind;
        int style = 0, width = 0, hatch = 0; // a font's height as its width
        TColor color = 0;
        QString name;
        uint8_t fontStyle = 0, charset = 0;
        bool operator==(const TObjectKey&) const = default;
    };
    struct TObject {
        TObjectKey key;
        int slot;
        uint64_t used; // when last selected
    };
    void Write(const TRecord& record);
    // A record of a value (a mode, an alignment, a slot) or of none.
    void Record(TRecordKind kind, int value = 0);
    // The record of that kind that sets the present state (mapping, text
    // alignment, background, raster operation, text colour).
    void WriteState(TRecordKind kind);
    // Selects the object made from key, creating it when no slot holds one.
    void Select(const TObjectKey& key, const TFont* font);
    int AllocSlot();
    void FreeSlot(int slot);
    void AddBounds(const TRect& r);
    void SyncPen(bool clear = false);
    void SyncBrush(bool clear = false);
    void SyncFont();
    void SyncRop();
    void ReplayState();
    // The measuring canvas, with this canvas's font and mapping.
    PainterCanvas& Measure() const;
    // Rich text drawn as a picture of r's device size.
    void DocumentImage(const TRect& r, const std::function<void(TCanvas&, const TRect&)>& draw);
    char* Grow(qsizetype n)
    {
        const size_t at = m_out.size();
        m_out.resize(at + size_t(n));
        return m_out.data() + at;
    }

    int m_width, m_height;
    int m_firstSlot;
    std::vector<char> m_out;
    std::vector<bool> m_slots;
    int m_maxSlots = 0;
    // The objects in the slots, and the one of each kind selected.
    std::vector<TObject> m_objects;
    int m_selected[3] = {-1, -1, -1}; // pen, brush, font
    uint64_t m_uses = 0;
    std::optional<TColor> m_textColor;
    int m_rop = gdi::R2_COPYPEN;
    bool m_clipSaved = false;
    bool m_alignWritten = false; // a text alignment record stands in the picture
    bool m_keepBounds = true;
    std::optional<TRect> m_bounds;
    std::unique_ptr<QImage> m_measureImage;
    std::unique_ptr<PainterCanvas> m_measure;
};

} // namespace qlx
