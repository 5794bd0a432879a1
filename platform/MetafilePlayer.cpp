/*
 * Plays old-style and enhanced Windows metafiles onto a TCanvas, or renders them into an image.
 * Inspect tells the two kinds apart from their first bytes; a loop for each kind then walks the
 * records, checks each declared size against the bytes left, and hands the record to a chain of
 * functions that decode by type and say whether they knew it. The decoders share one TPlayer,
 * which holds the object table, the saved states and a budget of device work that drawing is
 * charged to. The header must be read before the first record, since it sizes the object table;
 * when the picture is fitted to a rectangle, a first window is set before that too.
 */
#include "platform/MetafilePlayer.h"

#include "base/CodePages.h"
#include "platform/MetafileCanvas.h"
#include "platform/PainterCanvas.h"

#include <QImage>

#include <QRectF>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace qlx {

namespace {

// The key stands in the first four bytes, ahead of a placeable file's old-style header; the
// signature stands at byte 40 of an enhanced one, whose first record has type 1.
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr uint32_t kEmfSignature = 0x464D4520;

// a + b held to the range of int: the file's numbers are any numbers.
int Add(int a, int b)
{
    // The sum is made in 64 bits and only then narrowed: INT_MAX + 1 stays INT_MAX, where a plain
    // int sum would overflow.
    return int(std::clamp<int64_t>(int64_t(a) + b, INT_MIN, INT_MAX));
}

// The area of a device rectangle inside another.
double AreaWithin(const QRectF& r, const QRectF& within)
{
    // A mapping that mirrors an axis hands over corners in reverse order, so the rectangle is
    // turned upright before its area is taken.
    const QRectF i = r.normalized().intersected(within);
    return i.isEmpty() ? 0.0 : i.width() * i.height();
}

// A bounded little-endian reader over one record's parameters: every read
// past the end fails the reader instead of reading.
class TReader {
public:
    // Keeps a pointer into the caller's bytes and copies nothing, so those bytes must outlive the
    // reader.
    TReader(const char* data, qsizetype size)
        : m_d(reinterpret_cast<const uint8_t*>(data))
        , m_n(size)
    {
    }
    bool ok() const { return m_ok; }
    qsizetype Left() const { return m_n - m_at; }
    qsizetype Pos() const { return m_at; }
    bool Seek(qsizetype at)
    {
        // The end itself is a valid place, with nothing left to read. A successful seek does not
        // clear an earlier failure: once ok() is false it stays false, even after Seek(0).
        if (at < 0 || at > m_n)
            return m_ok = false;
        m_at = at;
        return true;
    }
    uint32_t U(int bytes)
    {
        // Failure sticks and later reads give 0. That is why the decoders can read all their
        // fields in a row and test ok() once, before they use the values.
        if (!m_ok || Left() < bytes) {
            m_ok = false;
            return 0;
        }
        // Longer reads skip fields: only the first four bytes make the value.
        uint32_t v = 0;
        // So U(16) moves 16 bytes on, but its result is the value of the first four; callers use
        // such reads to step over fields they ignore.
        for (int i = 0; i < bytes && i < 4; ++i)
            v |= uint32_t(m_d[m_at + i]) << (8 * i);
        m_at += bytes;
        return v;
    }
    // The cast through int16_t carries the sign over: the bytes FF FF give -1, not 65535.
    int S16() { return int16_t(U(2)); }
    int S32() { return int32_t(U(4)); }
    uint8_t B() { return uint8_t(U(1)); }
    QByteArray Bytes(qsizetype n)
    {
        // A negative length must be refused here, because QByteArray takes one to mean
        // zero-terminated data and would look for the end itself.
        if (!m_ok || n < 0 || Left() < n) {
            m_ok = false;
            return {};
        }
        QByteArray b(reinterpret_cast<const char*>(m_d + m_at), n);
        m_at += n;
        return b;
    }
    const char* At(qsizetype at) const { return reinterpret_cast<const char*>(m_d + at); }

private:
    const uint8_t* m_d;
    qsizetype m_n;
    qsizetype m_at = 0;
    bool m_ok = true;
};

// One entry of the object table; kind None marks a free slot, and kind decides which other fields
// count. SelectStock and the palette and region placeholder fill it by position, so kind, style,
// width, hatch and colour must keep their order.
struct TObject {
    enum Kind : uint8_t { None, Pen, Brush, Font } kind = None;
    int style = 0, width = 0, hatch = 0;
    TColor color = 0;
    int height = 0, weight = 400, charset = 1;
    bool italic = false, underline = false, strike = false;
    QString face;
};

TPenStyle PenStyleFromCode(int code)
{
    // The style is in the low four bits; higher bits, which carry caps and joins, are dropped.
    // 0x0102 thus becomes 2, a dotted pen, and a code without a case, such as 6, becomes solid.
    switch (code & 0xF) {
    case gdi::PS_DASH: return psDash;
    case gdi::PS_DOT: return psDot;
    case gdi::PS_DASHDOT: return psDashDot;
    case gdi::PS_DASHDOTDOT: return psDashDotDot;
    case gdi::PS_NULL: return psClear;
    default: return psSolid;
    }
}

TPenMode PenModeFromRop(int rop)
{
    // Only the modes the canvas writer names are told apart; any other raster operation draws as a
    // plain copy.
    switch (rop) {
    case gdi::R2_NOP: return pmNop;
    case gdi::R2_NOT: return pmNot;
    case gdi::R2_XORPEN: return pmXor;
    default: return pmCopy;
    }
}

// A device-independent bitmap (header, colour table, bits) checked against
// the bytes it lies in and the pixel limit; null when anything is wrong.
QImage DecodeDib(const QByteArray& header, const QByteArray& bits, int64_t maxPixels)
{
    // Reads the header, checks it, builds the colour table for depths up to 8 bits, then converts
    // row by row to 32-bit pixels. The order of the checks matters: the pixel count is bounded
    // before the row size is multiplied out, and the bytes are proved to be there before the image
    // is allocated.
    TReader h(header.constData(), header.size());
    const uint32_t size = h.U(4);
    const int w = h.S32(), hh = h.S32();
    const int planes = int(h.U(2)), bpp = int(h.U(2));
    const uint32_t compression = h.U(4);
    h.U(4);
    h.U(4);
    h.U(4);
    uint32_t used = h.U(4);
    // Only uncompressed bitmaps pass. A negative height is allowed and means rows stored top down,
    // but INT32_MIN is refused because std::abs cannot represent its positive value.
    if (!h.ok() || size < 40 || planes != 1 || compression != 0 || w <= 0 || hh == 0 || hh == INT32_MIN)
        return {};
    const int height = std::abs(hh);
    if (int64_t(w) * height > maxPixels)
        return {};
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
        return {};
    // Each stored row is padded to four bytes. With 5 pixels of 24 bits: (120 + 31) / 32 = 4,
    // times 4 gives 16 bytes for 15 bytes of colour.
    const int64_t stride = ((int64_t(w) * bpp + 31) / 32) * 4;
    if (stride * height > bits.size())
        return {};
    std::vector<QRgb> table;
    if (bpp <= 8) {
        // A count of 0 means the full table, and a count too big for the depth is cut to it: at 4
        // bits either one gives 16 entries, 64 bytes. PlayWmfStretchDib works out the same count
        // to find where the bits begin, so the two must change together.
        if (used == 0 || used > (1u << bpp))
            used = 1u << bpp;
        if (qsizetype(size) + qsizetype(used) * 4 > header.size())
            return {};
        TReader t(header.constData() + size, qsizetype(used) * 4);
        for (uint32_t i = 0; i < used; ++i) {
            // An entry is stored blue, green, red and a spare byte; read little-endian, that puts
            // red in bits 16 to 23.
            const uint32_t c = t.U(4);
            table.push_back(qRgb(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)));
        }
    }
    QImage image(w, height, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    const auto* src = reinterpret_cast<const uint8_t*>(bits.constData());
    for (int y = 0; y < height; ++y) {
        // With a positive height the bottom row is stored first: of 3 rows, y = 0 reads stored row
        // 2. With a negative height the stored order is the picture's order.
        const uint8_t* row = src + stride * (hh > 0 ? height - 1 - y : y);
        auto* dst = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            switch (bpp) {
            case 24: dst[x] = qRgb(row[x * 3 + 2], row[x * 3 + 1], row[x * 3]); break;
            case 32: dst[x] = qRgb(row[x * 4 + 2], row[x * 4 + 1], row[x * 4]); break;
            default: {
                const int bitPos = x * bpp;
                // The leftmost pixel sits in the highest bits of its byte. At 4 bits, x = 3 gives
                // bitPos 12: byte 1, shifted by 8 - 4 - 4 = 0, so the low half. A value past the
                // end of a short table becomes black.
                const int v = (row[bitPos / 8] >> (8 - bpp - bitPos % 8)) & ((1 << bpp) - 1);
                dst[x] = size_t(v) < table.size() ? table[size_t(v)] : qRgb(0, 0, 0);
            }
            }
        }
    }
    return image;
}

// The state both formats share while playing.
class TPlayer {
public:
    TPlayer(TCanvas& c, const TRect* fit, const TMetafileLimits& limits)
        : m_c(c)
        , m_fit(fit)
        , m_limits(limits)
    {
        // The target must be converted to device units before the map mode changes, while the
        // caller's own mapping still holds. From then on the file's map mode and viewport records
        // are ignored, because the viewport belongs to this rectangle.
        if (fit) {
            // The rectangle on the device; the metafile's window maps onto it.
            m_device = m_c.LPtoDP(*fit);
            m_c.SetMapMode(MM_ANISOTROPIC);
            m_c.SetWindowOrg(0, 0);
            m_c.SetViewportOrg(m_device.Left, m_device.Top);
        }
        // The device limits of one record and of the whole picture.
        const TRect b = m_c.DeviceBounds();
        // The corners may come reversed, and QRectF::contains and the areas below are worked out
        // on an upright rectangle.
        m_target = QRectF(QPointF(b.Left, b.Top), QPointF(b.Right, b.Bottom)).normalized();
        const QRectF frame = fit
            ? QRectF(QPointF(m_device.Left, m_device.Top), QPointF(m_device.Right, m_device.Bottom)).normalized()
            : m_target;
        const double reach = limits.maxReachPixels;
        // Points may lie outside the picture by maxReachPixels on each side. The frame is united
        // with the target so that a fitted picture hanging over the device's edge keeps its own
        // points within reach.
        m_reach = m_target.united(frame).adjusted(-reach, -reach, reach, reach);
        // The allowance grows with the part of the frame that shows on the target: a 200 by 100
        // frame lying half outside adds workPerPixel times 10000, not 20000.
        m_budget = double(limits.baseWork) + double(limits.workPerPixel) * AreaWithin(frame, m_target);
        // The smaller of a limit in pixels and one in inches wins, so the inch limit rules on
        // coarse devices and the pixel limit on fine ones. A resolution below 1 counts as 1.
        m_fontPixels = std::min(double(limits.maxFontPixels), limits.maxFontInches * std::max(1, m_c.PixelsPerInchY()));
        m_penPixels = std::min(double(limits.maxPenPixels), limits.maxPenInches * std::max(1, m_c.PixelsPerInchX()));
    }

    // ---- drawing, each record weighed on the device first

    void LineTo(int x, int y)
    {
        // A refused line still moves the pen, otherwise the next line in the file would start from
        // the wrong place.
        if (Shape({m_c.PenPos(), {x, y}}, false, false))
            m_c.LineTo(x, y);
        else
            m_c.MoveTo(x, y);
    }
    void PolylineTo(const std::vector<TPoint>& pts)
    {
        // The line begins at the pen, so the pen position is weighed as the first point. The run
        // is drawn whole or not at all, and either way the pen ends at the last point. pts must
        // not be empty, as back() is used; PlayEmfPoly passes at least two points.
        std::vector<TPoint> all{m_c.PenPos()};
        all.insert(all.end(), pts.begin(), pts.end());
        if (!Shape(all, false, false)) {
            m_c.MoveTo(pts.back().X, pts.back().Y);
            return;
        }
        for (const TPoint& pt : pts)
            m_c.LineTo(pt.X, pt.Y);
    }
    void Poly(const std::vector<TPoint>& pts, bool polygon)
    {
        // The one flag answers two questions: a polygon is both closed back to its first point and
        // filled, a polyline neither.
        if (!Shape(pts, polygon, polygon))
            return;
        if (polygon)
            m_c.Polygon(pts);
        else
            m_c.Polyline(pts);
    }
    void Rectangle(const TRect& r, bool ellipse)
    {
        if (!Box(r, true, true))
            return;
        if (ellipse)
            m_c.Ellipse(r);
        else
            m_c.Rectangle(r);
    }
    void FillRect(const TRect& r)
    {
        // A fill has no outline, so the pen's width cannot get it refused.
        if (Box(r, true, false))
            m_c.FillRect(r);
    }
    void Arc(const TRect& r, int x1, int y1, int x2, int y2, bool to)
    {
        // The arc is weighed by its whole box, however short the sweep. ArcTo first draws a line
        // from the pen to the start of the arc, so for it the pen position is weighed too.
        if (!Box(r, false, true, to))
            return;
        if (to)
            m_c.ArcTo(r.Left, r.Top, r.Right, r.Bottom, x1, y1, x2, y2);
        else
            m_c.Arc(r.Left, r.Top, r.Right, r.Bottom, x1, y1, x2, y2);
    }

    void SetTable(int n, int first)
    {
        // Replaces the table with free entries. The count comes from the file and is clamped to
        // maxObjects; Create, Select and Delete then ignore slot numbers outside the table.
        m_objects.assign(size_t(std::clamp(n, 0, m_limits.maxObjects)), TObject{});
        m_first = first;
    }
    // The lowest free entry (old metafiles assign it themselves).
    int FreeSlot() const
    {
        // Taking the lowest free entry reproduces the numbers an old metafile's later records use:
        // with 0, 1 and 2 taken and 1 deleted, the next object goes into 1. A full table gives -1,
        // which Create drops because the old format numbers its slots from 0.
        for (size_t i = 0; i < m_objects.size(); ++i)
            if (m_objects[i].kind == TObject::None)
                return int(i) + m_first;
        return -1;
    }
    void Create(int slot, const TObject& o)
    {
        const int i = slot - m_first;
        if (i >= 0 && i < int(m_objects.size()))
            m_objects[size_t(i)] = o;
    }
    void Delete(int slot)
    {
        const int i = slot - m_first;
        // Only the table entry is cleared. Apply has already copied the object's values to the
        // canvas, so deleting the selected pen or brush leaves the drawing state as it was.
        if (i >= 0 && i < int(m_objects.size()))
            m_objects[size_t(i)] = TObject{};
    }
    void Select(int slot)
    {
        const int i = slot - m_first;
        if (i < 0 || i >= int(m_objects.size()))
            return;
        // A free slot reaches Apply with kind None and changes nothing.
        Apply(m_objects[size_t(i)]);
    }
    void SelectStock(uint32_t index)
    {
        TObject o;
        // The top bit only marks a stock object and is masked off: 0x80000005 selects number 5,
        // the null brush. Stock numbers without a case leave the current selection alone.
        switch (index & 0x7FFFFFFF) {
        case 0: // white brush
            o = {TObject::Brush, gdi::BS_SOLID, 0, 0, 0xFFFFFF};
            break;
        case 4: // black brush
            o = {TObject::Brush, gdi::BS_SOLID, 0, 0, 0};
            break;
        case 5: // null brush
            o = {TObject::Brush, gdi::BS_NULL, 0, 0, 0};
            break;
        case 6: o = {TObject::Pen, gdi::PS_SOLID, 0, 0, 0xFFFFFF}; break;
        case 7: o = {TObject::Pen, gdi::PS_SOLID, 0, 0, 0}; break;
        case 8: o = {TObject::Pen, gdi::PS_NULL, 0, 0, 0}; break;
        default: return;
        }
        Apply(o);
    }
    void Apply(const TObject& o)
    {
        switch (o.kind) {
        case TObject::Pen:
            m_c.SetPenStyle(PenStyleFromCode(o.style));
            m_c.SetPenWidth(std::clamp(o.width, 0, m_limits.maxPenWidth));
            // Colours are kept to their low 24 bits, red, green and blue; the top byte of a stored
            // colour is dropped.
            m_c.SetPenColor(o.color & 0xFFFFFF);
            break;
        case TObject::Brush:
            m_c.SetBrushColor(o.color & 0xFFFFFF);
            if (o.style == gdi::BS_NULL)
                m_c.SetBrushStyle(bsClear);
            else if (o.style == gdi::BS_HATCHED && o.hatch >= 0 && o.hatch <= 5)
                m_c.SetBrushStyle(TBrushStyle(int(bsHorizontal) + o.hatch));
            else
                m_c.SetBrushStyle(bsSolid);
            break;
        case TObject::Font: {
            // Starts from the canvas's present font, so what the record does not carry is kept.
            TFont f = m_c.Font();
            f.SetName(o.face);
            f.SetCharset(uint8_t(o.charset));
            f.SetStyle(uint8_t((o.weight >= 600 ? fsBold : 0) | (o.italic ? fsItalic : 0)
                               | (o.underline ? fsUnderline : 0) | (o.strike ? fsStrikeOut : 0)));
            // A negative height is a character height and goes in as the size, held to
            // -maxFontHeight. A positive one is a cell height and goes through SetFontHeight,
            // after the new font is in place, so that it applies to that font. Zero matches
            // neither test and keeps the size of the font before.
            if (o.height < 0)
                f.SetSize(std::max(o.height, -m_limits.maxFontHeight));
            m_c.SetFont(f);
            if (o.height > 0)
                m_c.SetFontHeight(std::min(o.height, m_limits.maxFontHeight));
            // Old-style text records hold bytes without naming their character set, so the set of
            // the font last selected is remembered to decode them.
            m_fontCharset = o.charset;
            break;
        }
        default: break;
        }
    }
    void MapMode(int mode)
    {
        if (!m_fit)
            m_c.SetMapMode(mode);
    }
    void WindowOrg(int x, int y) { m_c.SetWindowOrg(x, y); }
    void WindowExt(int cx, int cy)
    {
        // An extent is a divisor of the scale, so a zero in either direction is dropped and the
        // previous extent stays in force.
        if (cx == 0 || cy == 0)
            return;
        m_c.SetWindowExt(cx, cy);
        if (m_fit)
            m_c.SetViewportExt(std::max(1, m_device.Right - m_device.Left) * (cx < 0 ? -1 : 1),
                               std::max(1, m_device.Bottom - m_device.Top) * (cy < 0 ? -1 : 1));
    }
    void ViewportOrg(int x, int y)
    {
        if (!m_fit)
            m_c.SetViewportOrg(x, y);
    }
    void ViewportExt(int cx, int cy)
    {
        if (!m_fit && cx != 0 && cy != 0)
            m_c.SetViewportExt(cx, cy);
    }
    void SaveDC()
    {
        // At the limit nothing more is pushed, which bounds the memory a run of save records can
        // take.
        if (int(m_saved.size()) >= m_limits.maxSavedStates)
            return;
        m_saved.push_back({m_c.HasClip() ? std::optional<TRect>(m_c.ClipRect()) : std::nullopt, m_c.MapMode(),
                           m_c.WindowOrg(), m_c.WindowExt(), m_c.ViewportOrg(), m_c.ViewportExt()});
    }
    void RestoreDC()
    {
        if (m_saved.empty())
            return;
        const TSaved s = m_saved.back();
        m_saved.pop_back();
        // The mode goes first, as the origins and extents are meant to apply under it. Extents are
        // put back only for the anisotropic mode, the one accepted mode whose scale they set
        // freely. The clip goes last, under the same mapping it was read in by SaveDC.
        m_c.SetMapMode(s.mapMode);
        m_c.SetWindowOrg(s.windowOrg.X, s.windowOrg.Y);
        m_c.SetViewportOrg(s.viewportOrg.X, s.viewportOrg.Y);
        if (s.mapMode == MM_ANISOTROPIC) {
            m_c.SetWindowExt(s.windowExt.cx, s.windowExt.cy);
            m_c.SetViewportExt(s.viewportExt.cx, s.viewportExt.cy);
        }
        if (s.clip)
            m_c.SetClipRect(*s.clip);
        else
            m_c.SelectNoClip();
    }
    void Image(const TRect& r, const QByteArray& header, const QByteArray& bits)
    {
        // A record may give negative extents, which put right before left; the corners are sorted
        // before anything is measured or drawn.
        const TRect dest(std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right),
                         std::max(r.Top, r.Bottom));
        // The destination is tested before the bitmap is decoded, so a picture placed out of reach
        // costs no decoding. After that its own pixels and its visible area are charged: 100 by 50
        // drawn onto 200 by 100 visible pixels costs 5000 + 20000. A bitmap that cannot be decoded
        // is left out and playing goes on.
        if (!Box(dest, false, false))
            return;
        const QImage image = DecodeDib(header, bits, m_limits.maxPixels);
        if (!image.isNull() && Spend(double(image.width()) * image.height() + DeviceArea(dest)))
            m_c.StretchDraw(dest, image);
    }
    void Text(int x, int y, const QString& text, int options, const std::optional<TRect>& rect)
    {
        if (text.isEmpty())
            return;
        // Both the flag and a rectangle are needed: enhanced records pass a rectangle whether they
        // clip or not, and there the flag decides.
        const bool clipped = (options & gdi::ETO_CLIPPED) && rect;
        // The letters' size on the device, whatever the logical height:
        // a glyph of absurd size is where the toolkit's font code gives way.
        const double h = std::abs(double(m_c.FontHeight()));
        const double ey = h * std::abs(m_c.ScaleY()), ex = h * std::abs(m_c.ScaleX());
        // With TA_UPDATECP the text starts at the pen and the record's x and y do not count, so it
        // is the pen position that must be within reach.
        const TPoint at = (m_c.TextAlign() & TA_UPDATECP) ? m_c.PenPos() : TPoint(x, y);
        QPointF d;
        // How unevenly the mapping stretches a letter: 20 pixels one way and 2 the other give 10.
        // The 1e-9 keeps a scale of zero from dividing by zero.
        const double stretch = std::max(ex, ey) / std::max(std::min(ex, ey), 1e-9);
        // The comparisons are written as negated "at most" tests so that a value that is not a
        // number, for which each comparison is false, is refused too.
        if (!(ey <= m_fontPixels && ex <= m_fontPixels) || !(stretch <= m_limits.maxTextStretch)
            || !Reach(at.X, at.Y, d) || (clipped && !Box(*rect, false, false))) {
            ++m_skipped;
            return;
        }
        // Each character is charged as a square of the font's device size, at least one pixel each
        // way: 10 characters at 20 by 20 cost 4000.
        if (!Spend(double(text.size()) * std::max(1.0, ey) * std::max(1.0, ex) + (clipped ? DeviceArea(*rect) : 0)))
            return;
        if (clipped)
            m_c.TextRect(*rect, x, y, text);
        else
            m_c.TextOut(x, y, text);
    }
    // The loops ask this before each record. Once the budget is overspent it stops playing at the
    // next record, as does passing maxRecords.
    bool Count() { return !m_cut && ++m_records <= m_limits.maxRecords; }
    void Report(TMetafileReport& r) const
    {
        r.skipped = m_skipped;
        r.cut = m_cut;
    }

    // The canvas and the limits are borrowed, so a player must not outlive the call that made it.
    // After construction m_fit is only tested for null, to tell fitted playing from free.
    TCanvas& m_c;
    const TRect* m_fit;
    TRect m_device;
    const TMetafileLimits& m_limits;
    int m_fontCharset = 1;

private:
    // SaveDC fills this by position, so the fields must keep the order used there. An empty clip
    // means there was no clip, which RestoreDC restores as such.
    struct TSaved {
        std::optional<TRect> clip;
        int mapMode;
        TPoint windowOrg;
        TSize windowExt;
        TPoint viewportOrg;
        TSize viewportExt;
    };
    std::vector<TObject> m_objects;
    int m_first = 0;
    std::vector<TSaved> m_saved;
    int64_t m_records = 0;
    // The device limits (see the constructor) and what was spent of them.
    QRectF m_target, m_reach;
    double m_budget = 0, m_work = 0, m_fontPixels = 0, m_penPixels = 0;
    int m_skipped = 0;
    bool m_cut = false;

    // The device point of a logical one; false beyond the reach.
    bool Reach(int x, int y, QPointF& d) const
    {
        // The point is converted in floating point, so far-off coordinates do not overflow before
        // they are judged. d is set even when the answer is false.
        d = m_c.LPtoDPF(x, y);
        return std::isfinite(d.x()) && std::isfinite(d.y()) && m_reach.contains(d);
    }
    bool Spend(double cost)
    {
        // The cost is added even when it is refused. Costs are not negative, so once the total is
        // over the budget later drawing is refused as well, cheap or not.
        m_work += cost;
        if (m_work <= m_budget)
            return true;
        m_cut = true;
        return false;
    }
    double DeviceArea(const TRect& r) const
    {
        const QPointF a = m_c.LPtoDPF(r.Left, r.Top), b = m_c.LPtoDPF(r.Right, r.Bottom);
        return AreaWithin(QRectF(a, b), m_target);
    }
    // The device width of the outline the pen draws, 0 for none.
    double PenPixels() const
    {
        // A pen that draws nothing weighs nothing. Other pens count at least one pixel, as the
        // thinnest line still covers that: width 3 at scale 0.2 is 0.6, taken as 1.
        if (m_c.PenStyle() == psClear || m_c.PenMode() == pmNop)
            return 0;
        return std::max(1.0, m_c.PenWidth() * std::abs(m_c.ScaleX()));
    }
    // Whether a shape through the points may be drawn: every point within
    // reach, the pen within its limit, and its outline (pen width times
    // length) and fill (its box on the target) within what is left of the
    // budget. A record it refuses is counted as skipped.
    bool Shape(const std::vector<TPoint>& pts, bool closed, bool filled, bool outlined = true)
    {
        const double pen = outlined ? PenPixels() : 0;
        if (pen > m_penPixels) {
            ++m_skipped;
            return false;
        }
        double length = 0;
        QPointF first, prev, lo, hi;
        for (size_t i = 0; i < pts.size(); ++i) {
            QPointF d;
            if (!Reach(pts[i].X, pts[i].Y, d)) {
                ++m_skipped;
                return false;
            }
            if (i == 0) {
                first = lo = hi = d;
            } else {
                // A segment's length is the larger of its two distances, which is the number of
                // pixels a thin line steps through: from (0, 0) to (30, 40) it counts 40.
                length += std::max(std::abs(d.x() - prev.x()), std::abs(d.y() - prev.y()));
                lo = QPointF(std::min(lo.x(), d.x()), std::min(lo.y(), d.y()));
                hi = QPointF(std::max(hi.x(), d.x()), std::max(hi.y(), d.y()));
            }
            prev = d;
        }
        if (closed && pts.size() > 1)
            length += std::max(std::abs(first.x() - prev.x()), std::abs(first.y() - prev.y()));
        // The fill is charged by its bounding box cut to the target, an upper bound that needs no
        // real polygon area. A clear brush fills nothing and costs nothing.
        const double area = filled && m_c.BrushStyle() != bsClear ? AreaWithin(QRectF(lo, hi), m_target) : 0;
        // A filled rectangle of 100 by 50 device pixels, all on the target, with a pen 3 wide
        // costs 4 points + 300 * 3 + 5000 = 5904. Running out of budget here sets m_cut rather
        // than raising m_skipped.
        return Spend(double(pts.size()) + length * std::max(1.0, pen) + area);
    }
    bool Box(const TRect& r, bool filled, bool outlined, bool fromPen = false)
    {
        // All four corners are given, so the box is refused when even one is out of reach. The
        // order runs round the edge, which makes the measured length the perimeter.
        std::vector<TPoint> pts{{r.Left, r.Top}, {r.Right, r.Top}, {r.Right, r.Bottom}, {r.Left, r.Bottom}};
        if (fromPen)
            pts.push_back(m_c.PenPos());
        return Shape(pts, true, filled, outlined);
    }
};

std::vector<TPoint> ReadPoints(TReader& r, int count, bool wide)
{
    std::vector<TPoint> pts;
    // The bytes are checked before memory is reserved, so a huge count in a short record allocates
    // nothing. The result is then empty while the reader stays good, so callers must test the size
    // as well as ok().
    if (count < 0 || r.Left() < qsizetype(count) * (wide ? 8 : 4))
        return pts;
    pts.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const int x = wide ? r.S32() : r.S16();
        const int y = wide ? r.S32() : r.S16();
        pts.push_back({x, y});
    }
    return pts;
}

// ---------------------------------------------------------------- old-style

// Calls f(x, y) with a point stored y first, when it could be read.
template <class F> void WithYX(TReader& r, F f)
{
    // Separate initialisers run from left to right, which fixes the order of the reads. Written as
    // two arguments of one call, the order would be up to the compiler.
    const int y = r.S16(), x = r.S16();
    if (r.ok())
        f(x, y);
}

// A rectangle stored bottom, right, top, left.
TRect ReadWmfRect(TReader& r)
{
    const int b = r.S16(), rt = r.S16(), t = r.S16(), l = r.S16();
    return TRect(l, t, rt, b);
}

// The header (after the placeable one, when there is one): false when it is
// not an old-style metafile the player knows. Leaves the reader at the
// first record.
bool ReadWmfHeader(TReader& all, TPlayer& p)
{
    // The placeable header is 22 bytes long. Without it the reader must go back to 0, as testing
    // the key has used up four bytes.
    qsizetype start = 0;
    if (all.U(4) == kPlaceableKey)
        start = 22;
    if (!all.Seek(start))
        return false;
    const uint32_t type = all.U(2), headerWords = all.U(2), version = all.U(2);
    all.U(4);
    const int objects = int(all.U(2));
    all.U(4);
    all.U(2);
    // The fields read since start come to 18 bytes, the 9 words the header must claim for itself,
    // so the reader now stands at the first record.
    if (!all.ok() || (type != 1 && type != 2) || headerWords != 9 || (version != 0x0300 && version != 0x0100))
        return false;
    p.SetTable(objects, 0);
    return true;
}

// Records that set a mode, a colour or the text alignment; false for any
// other record.
bool PlayWmfModeRecord(uint16_t fn, TReader& r, TPlayer& p)
{
    // A true result means the record is of a known kind, not that it took effect: a short or
    // unacceptable one is swallowed, so no later function in the chain reads it again.
    TCanvas& c = p.m_c;
    switch (fn) {
    case 0x0102: // SETBKMODE
        if (const int m = int(r.U(2)); r.ok() && (m == TRANSPARENT || m == OPAQUE))
            c.SetBkMode(m);
        return true;
    case 0x0103:
        // The isotropic mode, 7, is passed over and leaves the mode before it in place.
        if (const int m = int(r.U(2)); r.ok() && m >= MM_TEXT && m <= MM_ANISOTROPIC && m != 7)
            p.MapMode(m);
        return true;
    case 0x0104:
        if (const int m = int(r.U(2)); r.ok())
            c.SetPenMode(PenModeFromRop(m));
        return true;
    case 0x012E:
        // The five low bits hold the update flag and the horizontal and vertical alignment; other
        // flags, such as reading order, are dropped.
        if (const unsigned a = r.U(2); r.ok())
            c.SetTextAlign(a & 0x1F);
        return true;
    case 0x0201:
        if (const uint32_t col = r.U(4); r.ok())
            c.SetBkColor(col & 0xFFFFFF);
        return true;
    case 0x0209:
        if (const uint32_t col = r.U(4); r.ok())
            c.SetFontColor(col & 0xFFFFFF);
        return true;
    default: return false;
    }
}

// Records of the window and viewport, the pen position and the saved
// states; false for any other record.
bool PlayWmfPositionRecord(uint16_t fn, TReader& r, TPlayer& p)
{
    TCanvas& c = p.m_c;
    switch (fn) {
    case 0x020B: WithYX(r, [&](int x, int y) { p.WindowOrg(x, y); }); return true;
    case 0x020C: WithYX(r, [&](int x, int y) { p.WindowExt(x, y); }); return true;
    case 0x020D: WithYX(r, [&](int x, int y) { p.ViewportOrg(x, y); }); return true;
    case 0x020E: WithYX(r, [&](int x, int y) { p.ViewportExt(x, y); }); return true;
    case 0x0213: WithYX(r, [&](int x, int y) { p.LineTo(x, y); }); return true;
    // Moving the pen paints nothing, so it goes straight to the canvas without being weighed.
    case 0x0214: WithYX(r, [&](int x, int y) { c.MoveTo(x, y); }); return true;
    case 0x001E: p.SaveDC(); return true;
    case 0x0127: p.RestoreDC(); return true;
    default: return false;
    }
}

// A CREATEFONTINDIRECT record's font.
TObject ReadWmfFont(TReader& r)
{
    TObject o;
    o.kind = TObject::Font;
    o.height = r.S16();
    // The three values stepped over are the width, the escapement and the orientation, so text is
    // not rotated.
    r.S16();
    r.S16();
    r.S16();
    o.weight = int(r.U(2));
    o.italic = r.B() != 0;
    o.underline = r.B() != 0;
    o.strike = r.B() != 0;
    o.charset = r.B();
    r.U(4);
    // The name field is at most 32 bytes, and a record may end sooner. The bytes count up to the
    // first zero, or all of them without one, and are decoded in the font's own character set.
    const QByteArray face = r.Bytes(std::min<qsizetype>(32, r.Left()));
    o.face = CharsetToString(face.left(face.indexOf('\0') < 0 ? face.size() : face.indexOf('\0')), o.charset);
    return o;
}

// Records that create, select or delete objects; false for any other
// record. Old metafiles leave the slot of a new object to the player.
bool PlayWmfObjectRecord(uint16_t fn, TReader& r, TPlayer& p)
{
    switch (fn) {
    case 0x012D:
        if (const int i = int(r.U(2)); r.ok())
            p.Select(i);
        return true;
    case 0x01F0:
        if (const int i = int(r.U(2)); r.ok())
            p.Delete(i);
        return true;
    case 0x02FA: { // CREATEPENINDIRECT
        TObject o;
        o.kind = TObject::Pen;
        o.style = int(r.U(2));
        o.width = r.S16();
        // A pen's width is stored as a point, of which only x counts.
        r.S16();
        o.color = r.U(4);
        if (r.ok())
            p.Create(p.FreeSlot(), o);
        return true;
    }
    case 0x02FC: {
        TObject o;
        o.kind = TObject::Brush;
        o.style = int(r.U(2));
        o.color = r.U(4);
        o.hatch = int(r.U(2));
        if (r.ok())
            p.Create(p.FreeSlot(), o);
        return true;
    }
    case 0x02FB: {
        const TObject o = ReadWmfFont(r);
        // A font record with a short name part still takes its slot.
        p.Create(p.FreeSlot(), o);
        return true;
    }
    case 0x00F7: // CREATEPALETTE, and other objects: they take a slot
    case 0x0142: // DIBCREATEPATTERNBRUSH
    case 0x06FF: // CREATEREGION
        p.Create(p.FreeSlot(), TObject{TObject::Brush, gdi::BS_NULL});
        return true;
    default: return false;
    }
}

// Records that draw a shape or clip; false for any other record.
bool PlayWmfShapeRecord(uint16_t fn, TReader& r, TPlayer& p)
{
    switch (fn) {
    case 0x0324:
    case 0x0325: {
        // The two records differ only in whether the shape is closed and filled. Fewer than two
        // points, or a count the record cannot hold, draws nothing.
        const int n = int(r.U(2));
        const std::vector<TPoint> pts = ReadPoints(r, n, false);
        if (r.ok() && pts.size() >= 2)
            p.Poly(pts, fn == 0x0324);
        return true;
    }
    case 0x0416: {
        const TRect rc = ReadWmfRect(r);
        if (r.ok())
            p.m_c.IntersectClipRect(rc);
        return true;
    }
    case 0x041B:
    case 0x0418: {
        const TRect rc = ReadWmfRect(r);
        if (r.ok())
            p.Rectangle(rc, fn == 0x0418);
        return true;
    }
    case 0x0817: {
        // The arguments are stored last to first: the end radial, then the start radial, then the
        // box, and y before x in each pair.
        const int y2 = r.S16(), x2 = r.S16(), y1 = r.S16(), x1 = r.S16();
        const TRect rc = ReadWmfRect(r);
        if (r.ok())
            p.Arc(rc, x1, y1, x2, y2, false);
        return true;
    }
    case 0x061D: { // PATBLT
        r.U(4);
        // Height and width come before the position. All four are 16-bit values, so the sums below
        // cannot overflow an int.
        const int h = r.S16(), w = r.S16(), y = r.S16(), x = r.S16();
        if (r.ok())
            p.FillRect(TRect(x, y, x + w, y + h));
        return true;
    }
    default: return false;
    }
}

// Records that write text; false for any other record.
bool PlayWmfTextRecord(uint16_t fn, TReader& r, TPlayer& p)
{
    switch (fn) {
    case 0x0521: { // TEXTOUT
        const int n = int(r.U(2));
        const QByteArray s = r.Bytes(n);
        // Text is padded to whole words and the position follows it: 5 bytes of text take up 6.
        // Without this step an odd length would shift both coordinates by a byte.
        if (n % 2)
            r.B();
        const int y = r.S16(), x = r.S16();
        if (r.ok())
            p.Text(x, y, CharsetToString(s, p.m_fontCharset), 0, std::nullopt);
        return true;
    }
    case 0x0A32: { // EXTTEXTOUT
        const int y = r.S16(), x = r.S16();
        const int n = int(r.U(2));
        const int options = int(r.U(2));
        std::optional<TRect> rc;
        // The rectangle is in the record only when one of these flags is set. Reading it in other
        // cases would take the first eight bytes of the text.
        if (options & (gdi::ETO_CLIPPED | gdi::ETO_OPAQUE)) {
            const int l = r.S16(), t = r.S16(), rt = r.S16(), b = r.S16();
            rc = TRect(l, t, rt, b);
        }
        const QByteArray s = r.Bytes(n);
        if (r.ok())
            p.Text(x, y, CharsetToString(s, p.m_fontCharset), options, rc);
        return true;
    }
    default: return false;
    }
}

// A STRETCHDIB record: its bitmap, checked against the record's parameters
// (params, paramBytes long), drawn into its destination.
void PlayWmfStretchDib(TReader& r, const char* params, qsizetype paramBytes, TPlayer& p)
{
    // Steps over the raster operation, the colour usage and the source rectangle; the whole bitmap
    // is drawn, not a part of it.
    r.U(4);
    r.U(2);
    r.S16();
    r.S16();
    r.S16();
    r.S16();
    const int dh = r.S16(), dw = r.S16(), dy = r.S16(), dx = r.S16();
    if (!r.ok())
        return;
    const qsizetype dibAt = r.Pos();
    // A second reader looks ahead into the bitmap's header, because the record does not say where
    // the colour table ends and the bits begin.
    TReader hdr(params + dibAt, paramBytes - dibAt);
    const uint32_t hsize = hdr.U(4);
    hdr.U(4);
    hdr.U(4);
    hdr.U(2);
    const int bpp = int(hdr.U(2));
    hdr.U(4 * 4);
    uint32_t used = hdr.U(4);
    if (!hdr.ok() || hsize < 40 || hsize > uint32_t(paramBytes))
        return;
    if (bpp <= 8 && (used == 0 || used > (1u << std::clamp(bpp, 0, 8))))
        used = 1u << std::clamp(bpp, 0, 8);
    // Header and colour table together: a 40-byte header at 4 bits per pixel with a count of 0
    // gives 40 + 16 * 4 = 104. What is left of the record is the bits; DecodeDib checks whether
    // they suffice.
    const qsizetype headLen = qsizetype(hsize) + (bpp <= 8 ? qsizetype(used) * 4 : 0);
    if (headLen > paramBytes - dibAt)
        return;
    const QByteArray header(params + dibAt, headLen);
    const QByteArray bits(params + dibAt + headLen, paramBytes - dibAt - headLen);
    p.Image(TRect(dx, dy, dx + dw, dy + dh), header, bits);
}

// One record, fn its function, its parameters paramBytes long at params.
void PlayWmfRecord(uint16_t fn, const char* params, qsizetype paramBytes, TPlayer& p)
{
    TReader r(params, paramBytes);
    if (fn == 0x0F43) { // STRETCHDIB
        PlayWmfStretchDib(r, params, paramBytes, p);
        return;
    }
    // All these functions share one reader. That works because a function reads only after its
    // switch has matched, so an unknown record passes on with the reader still at its start.
    if (PlayWmfModeRecord(fn, r, p) || PlayWmfPositionRecord(fn, r, p) || PlayWmfObjectRecord(fn, r, p))
        return;
    if (!PlayWmfShapeRecord(fn, r, p))
        PlayWmfTextRecord(fn, r, p);
}

bool PlayWmf(const QByteArray& bytes, TPlayer& p)
{
    TReader all(bytes.constData(), bytes.size());
    if (!ReadWmfHeader(all, p))
        return false;
    while (all.Left() >= 6) {
        const uint32_t words = all.U(4);
        const uint16_t fn = uint16_t(all.U(2));
        // The size counts 16-bit words and includes the three just read: 5 words leave 4 bytes of
        // parameters. A value below 3 would wrap round in the unsigned subtraction, so it is
        // tested first.
        if (words < 3 || qsizetype(words - 3) * 2 > all.Left())
            return false;
        if (!p.Count())
            return false;
        const qsizetype paramBytes = qsizetype(words - 3) * 2;
        const qsizetype at = all.Pos();
        // The outer reader moves to the next record before this one is played, so its place
        // depends on the declared size and not on how much a decoder read.
        all.Seek(at + paramBytes);
        if (fn == 0x0000)
            return true;
        PlayWmfRecord(fn, bytes.constData() + at, paramBytes, p);
    }
    // Records that simply run out, without an end record, count as a whole picture; leftovers
    // shorter than a record's start are ignored.
    return true;
}

// ---------------------------------------------------------------- enhanced

// A rectangle whose right and bottom edges are inside it.
TRect ReadInclusiveRect(TReader& r)
{
    const int l = r.S32(), t = r.S32(), rt = r.S32(), b = r.S32();
    // A stored box from 0 to 9 covers ten pixels, and TRect wants 10 as its right edge. Add keeps
    // an edge at INT_MAX from wrapping to a negative one.
    return TRect(l, t, Add(rt, 1), Add(b, 1));
}

// The header: false when it is not an enhanced metafile the player knows.
// Leaves the reader at the first record.
bool ReadEmfHeader(TReader& all, qsizetype total, TPlayer& p)
{
    if (all.U(4) != 1)
        return false;
    const uint32_t headerSize = all.U(4);
    // If the file ends before byte 40, the seek fails the reader, the next read gives 0 and the
    // signature test refuses the file.
    all.Seek(40);
    if (all.U(4) != kEmfSignature)
        return false;
    all.U(4);
    all.U(4);
    all.U(4);
    const int handles = int(all.U(2));
    if (!all.ok() || headerSize < 88 || headerSize % 4 || qsizetype(headerSize) > total)
        return false;
    // The count includes handle 0, which is reserved, so the table starts at 0 and the records'
    // handles index it directly.
    p.SetTable(handles, 0);
    // Goes by the size the header states, as it may be longer than the 88 bytes required above.
    all.Seek(headerSize);
    return true;
}

// Records of the window and viewport, the mapping mode and the saved
// states; false for any other record.
bool PlayEmfMappingRecord(uint32_t type, TReader& r, TPlayer& p)
{
    switch (type) {
    case 9:
    case 10:
    case 11:
    case 12: {
        // The four records have the same layout, an x and a y, so they are read once and told
        // apart afterwards.
        const int x = r.S32(), y = r.S32();
        if (!r.ok())
            return true;
        if (type == 9)
            p.WindowExt(x, y);
        else if (type == 10)
            p.WindowOrg(x, y);
        else if (type == 11)
            p.ViewportExt(x, y);
        else
            p.ViewportOrg(x, y);
        return true;
    }
    case 17:
        if (const int m = r.S32(); r.ok() && m >= MM_TEXT && m <= MM_ANISOTROPIC && m != 7)
            p.MapMode(m);
        return true;
    case 33: p.SaveDC(); return true;
    case 34: p.RestoreDC(); return true;
    default: return false;
    }
}

// Records that set a mode, a colour or the text alignment; false for any
// other record.
bool PlayEmfModeRecord(uint32_t type, TReader& r, TCanvas& c)
{
    switch (type) {
    case 18:
        if (const int m = r.S32(); r.ok() && (m == TRANSPARENT || m == OPAQUE))
            c.SetBkMode(m);
        return true;
    case 20:
        if (const int m = r.S32(); r.ok())
            c.SetPenMode(PenModeFromRop(m));
        return true;
    case 22:
        if (const uint32_t a = r.U(4); r.ok())
            c.SetTextAlign(a & 0x1F);
        return true;
    case 24:
        if (const uint32_t col = r.U(4); r.ok())
            c.SetFontColor(col & 0xFFFFFF);
        return true;
    case 25:
        if (const uint32_t col = r.U(4); r.ok())
            c.SetBkColor(col & 0xFFFFFF);
        return true;
    default: return false;
    }
}

// An EXTCREATEFONTINDIRECTW record's font (the slot read before it); false
// when the record is too short.
bool ReadEmfFont(TReader& r, TObject& o)
{
    o.kind = TObject::Font;
    o.height = r.S32();
    r.S32();
    r.S32();
    r.S32();
    o.weight = r.S32();
    o.italic = r.B() != 0;
    o.underline = r.B() != 0;
    o.strike = r.B() != 0;
    o.charset = r.B();
    r.U(4);
    // The name is 32 UTF-16 units, low byte first, and ends at the first zero unit: the bytes 41
    // 00 give "A". Unlike the old-style font, a short record makes no object; that disturbs no
    // numbering, since enhanced records name their slots.
    const QByteArray face = r.Bytes(64);
    if (!r.ok())
        return false;
    QString name;
    for (int i = 0; i + 1 < face.size(); i += 2) {
        const QChar ch(uint16_t(uint8_t(face[i]) | uint8_t(face[i + 1]) << 8));
        if (ch.isNull())
            break;
        name += ch;
    }
    o.face = name;
    return true;
}

// Records that create, select or delete objects in the slots they name;
// false for any other record.
bool PlayEmfObjectRecord(uint32_t type, TReader& r, TPlayer& p)
{
    switch (type) {
    case 37:
        if (const uint32_t i = r.U(4); r.ok()) {
            // The top bit separates the stock objects from the handles of the file's own table.
            if (i & 0x80000000u)
                p.SelectStock(i);
            else
                p.Select(int(i));
        }
        return true;
    case 40:
        if (const uint32_t i = r.U(4); r.ok())
            p.Delete(int(i));
        return true;
    case 38: {
        const int slot = r.S32();
        TObject o;
        o.kind = TObject::Pen;
        o.style = r.S32();
        o.width = r.S32();
        r.S32();
        o.color = r.U(4);
        if (r.ok())
            p.Create(slot, o);
        return true;
    }
    case 39: {
        const int slot = r.S32();
        TObject o;
        o.kind = TObject::Brush;
        o.style = r.S32();
        o.color = r.U(4);
        o.hatch = r.S32();
        if (r.ok())
            p.Create(slot, o);
        return true;
    }
    case 82: {
        const int slot = r.S32();
        TObject o;
        if (ReadEmfFont(r, o))
            p.Create(slot, o);
        return true;
    }
    default: return false;
    }
}

// Poly-line and polygon records, with 32-bit (2..4) or 16-bit (86..88)
// points.
void PlayEmfPoly(uint32_t type, TReader& r, TPlayer& p)
{
    // Steps over the record's bounds; the points are measured on the device by Shape instead.
    r.U(16);
    const uint32_t n = r.U(4);
    const bool wide = type < 86;
    // A point takes more than one byte, so a count above the bytes left cannot be right. This also
    // keeps the conversion to int below in range; ReadPoints makes the exact check.
    if (!r.ok() || n > uint32_t(r.Left()))
        return;
    const std::vector<TPoint> pts = ReadPoints(r, int(n), wide);
    if (!r.ok() || pts.size() < 2)
        return;
    if (type == 3 || type == 87)
        p.Poly(pts, false);
    else if (type == 2 || type == 86)
        p.Poly(pts, true);
    else
        p.PolylineTo(pts); // from the pen position
}

// Records that move the pen, clip, or draw a line, a rectangle, an ellipse
// or an arc; false for any other record.
bool PlayEmfLineRecord(uint32_t type, TReader& r, TPlayer& p)
{
    TCanvas& c = p.m_c;
    switch (type) {
    case 27:
    case 54: {
        const int x = r.S32(), y = r.S32();
        if (r.ok()) {
            if (type == 27)
                c.MoveTo(x, y);
            else
                p.LineTo(x, y);
        }
        return true;
    }
    case 30: {
        const int l = r.S32(), t = r.S32(), rt = r.S32(), b = r.S32();
        // The clip's edges are used as they stand, unlike the boxes of shapes below, which need
        // one added to the right and bottom.
        if (r.ok())
            c.IntersectClipRect(TRect(l, t, rt, b));
        return true;
    }
    case 42:
    case 43: {
        const TRect rc = ReadInclusiveRect(r);
        if (r.ok())
            p.Rectangle(rc, type == 42);
        return true;
    }
    case 45:
    case 55: {
        const TRect rc = ReadInclusiveRect(r);
        const int x1 = r.S32(), y1 = r.S32(), x2 = r.S32(), y2 = r.S32();
        if (r.ok())
            p.Arc(rc, x1, y1, x2, y2, type == 55);
        return true;
    }
    default: return false;
    }
}

// A BITBLT record without a source: a fill with the brush.
void PlayEmfBitBlt(TReader& r, TPlayer& p)
{
    r.U(16);
    const int x = r.S32(), y = r.S32(), w = r.S32(), h = r.S32();
    const uint32_t rop = r.U(4);
    r.U(8);
    r.U(24);
    r.U(8);
    r.U(4);
    const uint32_t cbBmi = r.U(4);
    // Only a plain pattern copy without a source bitmap is played; other block transfers are
    // passed over.
    if (r.ok() && cbBmi == 0 && rop == gdi::PATCOPY)
        p.FillRect(TRect(x, y, Add(x, w), Add(y, h)));
}

// A STRETCHDIBITS record (rec, size bytes long): its bitmap, checked
// against the record, drawn into its destination.
void PlayEmfStretchDib(TReader& r, const char* rec, uint32_t size, TPlayer& p)
{
    r.U(16);
    const int xd = r.S32(), yd = r.S32();
    r.U(16);
    const uint32_t offBmi = r.U(4), cbBmi = r.U(4), offBits = r.U(4), cbBits = r.U(4);
    r.U(8);
    const int cx = r.S32(), cy = r.S32();
    // Offsets count from the start of the record, type and size included, and its fixed part is 80
    // bytes, so a lower offset would point into the fields. The sums are made in 64 bits, since
    // two 32-bit values could wrap and seem to fit.
    if (!r.ok() || offBmi < 80 || offBits < 80 || uint64_t(offBmi) + cbBmi > size || uint64_t(offBits) + cbBits > size)
        return;
    p.Image(TRect(xd, yd, Add(xd, cx), Add(yd, cy)), QByteArray(rec + offBmi, cbBmi),
            QByteArray(rec + offBits, cbBits));
}

// An EXTTEXTOUTW record (rec, size bytes long): its UTF-16 text, checked
// against the record.
void PlayEmfText(TReader& r, const char* rec, uint32_t size, TPlayer& p)
{
    r.U(16);
    r.U(12);
    const int x = r.S32(), y = r.S32();
    const uint32_t n = r.U(4), offString = r.U(4), options = r.U(4);
    const int l = r.S32(), t = r.S32(), rt = r.S32(), b = r.S32();
    // The fixed part of a text record is 76 bytes, and each character takes two. The check covers
    // the whole string, so the loop can index the record directly.
    if (!r.ok() || offString < 76 || uint64_t(offString) + uint64_t(n) * 2 > size)
        return;
    QString text;
    text.reserve(qsizetype(n));
    for (uint32_t i = 0; i < n; ++i) {
        const auto* s = reinterpret_cast<const uint8_t*>(rec + offString + 2 * i);
        text += QChar(uint16_t(s[0] | s[1] << 8));
    }
    p.Text(x, y, text, int(options), TRect(l, t, rt, b));
}

// One record (rec, size bytes long, its type and size included).
void PlayEmfRecord(uint32_t type, const char* rec, uint32_t size, TPlayer& p)
{
    // The reader starts behind the type and size, while rec still points at the record's start for
    // the offsets. The subtraction relies on PlayEmf having refused sizes below 8.
    TReader r(rec + 8, size - 8);
    switch (type) {
    case 2:
    case 3:
    case 4:
    case 86:
    case 87:
    case 88: PlayEmfPoly(type, r, p); return;
    case 76: PlayEmfBitBlt(r, p); return;
    case 81: PlayEmfStretchDib(r, rec, size, p); return;
    case 84: PlayEmfText(r, rec, size, p); return;
    default: break;
    }
    if (PlayEmfMappingRecord(type, r, p) || PlayEmfModeRecord(type, r, p.m_c) || PlayEmfObjectRecord(type, r, p))
        return;
    PlayEmfLineRecord(type, r, p);
}

bool PlayEmf(const QByteArray& bytes, TPlayer& p)
{
    TReader all(bytes.constData(), bytes.size());
    if (!ReadEmfHeader(all, bytes.size(), p))
        return false;
    while (all.Left() >= 8) {
        const qsizetype at = all.Pos();
        const uint32_t type = all.U(4), size = all.U(4);
        // The size includes the 8 bytes just read, hence the 8 added back to what is left: a
        // record of 24 bytes needs 16 more. Sizes must be multiples of four.
        if (size < 8 || size % 4 || qsizetype(size) > all.Left() + 8)
            return false;
        if (!p.Count())
            return false;
        all.Seek(at + size);
        if (type == 14)
            return true;
        PlayEmfRecord(type, bytes.constData() + at, size, p);
    }
    return true;
}

} // namespace

QSize TMetafileInfo::PixelSize() const
{
    const int64_t w = int64_t(frame.Right) - frame.Left, h = int64_t(frame.Bottom) - frame.Top;
    if (w <= 0 || h <= 0)
        return {};
    // An enhanced frame is in hundredths of a millimetre, 2540 to the inch: 5080 wide gives 5080 *
    // 96 / 2540 = 192 pixels. A placeable one names its own units: 2880 at 1440 per inch is 192 as
    // well. A tiny picture still gets one pixel, and a plain old-style file has no size of its
    // own, so the result is empty.
    if (enhanced)
        return QSize(int(std::max<int64_t>(1, w * 96 / 2540)), int(std::max<int64_t>(1, h * 96 / 2540)));
    if (placeable && unitsPerInch > 0)
        return QSize(int(std::max<int64_t>(1, w * 96 / unitsPerInch)),
                     int(std::max<int64_t>(1, h * 96 / unitsPerInch)));
    return {};
}

bool MetafilePlayer::Inspect(const QByteArray& bytes, TMetafileInfo& info)
{
    info = TMetafileInfo{};
    TReader r(bytes.constData(), bytes.size());
    const uint32_t first = r.U(4);
    if (first == kPlaceableKey) {
        r.U(2);
        const int l = r.S16(), t = r.S16(), rt = r.S16(), b = r.S16();
        const int inch = int(r.U(2));
        if (!r.ok())
            return false;
        info.placeable = true;
        // The corners may be stored in any order, so they are sorted; Play takes the frame's left
        // top as the window's origin.
        info.frame = TRect(std::min(l, rt), std::min(t, b), std::max(l, rt), std::max(t, b));
        info.unitsPerInch = inch;
        // Both headers must fit: the placeable one of 22 bytes and the old-style one of 18 behind
        // it. The fields of info are already filled in when this gives false.
        return bytes.size() >= 22 + 18;
    }
    if (first == 1) {
        r.Seek(8);
        const int bl = r.S32(), bt = r.S32(), br = r.S32(), bb = r.S32();
        const int l = r.S32(), t = r.S32(), rt = r.S32(), b = r.S32();
        const uint32_t sig = r.U(4);
        if (r.ok() && sig == kEmfSignature) {
            info.enhanced = true;
            info.frame = TRect(l, t, rt, b);
            // The bounds include their last row and column, so one is added; the frame is a
            // measured size and is kept as stored.
            info.bounds = TRect(bl, bt, Add(br, 1), Add(bb, 1));
            return true;
        }
    }
    // Starts again for a plain old-style file. Had an earlier read run past the end, ok() would
    // still be false here and the file would be refused.
    r.Seek(0);
    const uint32_t type = r.U(2), words = r.U(2);
    return r.ok() && (type == 1 || type == 2) && words == 9 && bytes.size() >= 18;
}

bool MetafilePlayer::Play(const QByteArray& bytes, TCanvas& canvas, const TRect* fitTo, const TMetafileLimits& limits,
                          TMetafileReport* report)
{
    TMetafileInfo info;
    if (!Inspect(bytes, info))
        return false;
    TPlayer player(canvas, fitTo, limits);
    if (fitTo) {
        // Until the metafile sets its own window, its frame is the window.
        const TRect w = info.enhanced ? info.bounds : info.frame;
        player.WindowOrg(w.Left, w.Top);
        // The extent is held to at least 1, since WindowExt would ignore a zero and leave the
        // viewport unset.
        player.WindowExt(int(std::clamp<int64_t>(int64_t(w.Right) - w.Left, 1, INT_MAX)),
                         int(std::clamp<int64_t>(int64_t(w.Bottom) - w.Top, 1, INT_MAX)));
    }
    // False can mean a damaged record or a limit reached; what was drawn up to then stays on the
    // canvas.
    const bool whole = info.enhanced ? PlayEmf(bytes, player) : PlayWmf(bytes, player);
    if (report)
        player.Report(*report);
    return whole;
}

QImage MetafilePlayer::Render(const QByteArray& bytes, const TMetafileLimits& limits, TMetafileReport* report)
{
    TMetafileInfo info;
    if (!Inspect(bytes, info))
        return {};
    // A file without a size of its own gives an empty size here, which the other Render turns into
    // a null image; for such a file the caller must name a size.
    return Render(bytes, info.PixelSize(), limits, report);
}

QImage MetafilePlayer::Render(const QByteArray& bytes, QSize size, const TMetafileLimits& limits,
                              TMetafileReport* report)
{
    TMetafileInfo info;
    if (!Inspect(bytes, info))
        return {};
    if (size.isEmpty() || int64_t(size.width()) * size.height() > limits.maxPixels)
        return {};
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    // A new QImage holds undefined pixels, and a metafile need not paint its own background.
    image.fill(Qt::white);
    PainterCanvas canvas(&image);
    const TRect fit(0, 0, size.width(), size.height());
    // The result of Play is not used: a picture that broke off part way is still returned with
    // what was drawn, and the report tells how much was skipped or whether the budget ran out.
    Play(bytes, canvas, &fit, limits, report);
    return image;
}

} // namespace qlx
