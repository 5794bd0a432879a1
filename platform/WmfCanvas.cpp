#include "platform/WmfCanvas.h"

#include "base/CodePages.h"

#include <algorithm>

namespace qlx {

namespace {

// Record functions of old-style metafiles.
enum : uint16_t {
    META_EOF = 0x0000,
    META_SAVEDC = 0x001E,
    META_SETBKMODE = 0x0102,
    META_SETMAPMODE = 0x0103,
    META_SETROP2 = 0x0104,
    META_RESTOREDC = 0x0127,
    META_SELECTOBJECT = 0x012D,
    META_SETTEXTALIGN = 0x012E,
    META_DELETEOBJECT = 0x01F0,
    META_SETBKCOLOR = 0x0201,
    META_SETTEXTCOLOR = 0x0209,
    META_SETWINDOWORG = 0x020B,
    META_SETWINDOWEXT = 0x020C,
    META_SETVIEWPORTORG = 0x020D,
    META_SETVIEWPORTEXT = 0x020E,
    META_LINETO = 0x0213,
    META_MOVETO = 0x0214,
    META_CREATEPENINDIRECT = 0x02FA,
    META_CREATEFONTINDIRECT = 0x02FB,
    META_CREATEBRUSHINDIRECT = 0x02FC,
    META_POLYGON = 0x0324,
    META_POLYLINE = 0x0325,
    META_INTERSECTCLIPRECT = 0x0416,
    META_ELLIPSE = 0x0418,
    META_RECTANGLE = 0x041B,
    META_PATBLT = 0x061D,
    META_ARC = 0x0817,
    META_EXTTEXTOUT = 0x0A32,
    META_STRETCHDIB = 0x0F43,
};

class TWords {
public:
    TWords& W(int v)
    {
        const auto c = uint16_t(std::clamp(v, -32768, 65535));
        b.append(char(c & 0xFF));
        b.append(char(c >> 8));
        return *this;
    }
    // A coordinate: signed 16 bits.
    TWords& C(int v) { return W(std::clamp(v, -32768, 32767)); }
    TWords& D(uint32_t v)
    {
        W(int(v & 0xFFFF));
        return W(int(v >> 16));
    }
    TWords& Bytes(const QByteArray& bytes)
    {
        b += bytes;
        if (b.size() % 2)
            b.append('\0');
        return *this;
    }
    QByteArray b;
};

} // namespace

WmfCanvas::WmfCanvas(int width, int height) : MetafileCanvas(width, height) {}

void WmfCanvas::Record(uint16_t function, const QByteArray& params)
{
    const uint32_t words = 3 + uint32_t(params.size() / 2);
    TWords r;
    r.D(words).W(function);
    m_records += r.b;
    m_records += params;
    m_maxRecord = std::max(m_maxRecord, words);
}

QByteArray WmfCanvas::Bytes() const
{
    TWords h;
    const uint32_t total = 9 + uint32_t(m_records.size() / 2) + 3;
    h.W(1).W(9).W(0x0300).D(total).W(SlotsUsed()).D(m_maxRecord).W(0);
    TWords end;
    end.D(3).W(META_EOF);
    return h.b + m_records + end.b;
}

QByteArray WmfCanvas::PlaceableHeader(int right, int bottom, int unitsPerInch)
{
    TWords h;
    h.D(0x9AC6CDD7u).W(0).C(0).C(0).C(right).C(bottom).W(unitsPerInch).D(0);
    uint16_t sum = 0;
    for (int i = 0; i < 10; ++i)
        sum ^= uint16_t(uint8_t(h.b[2 * i]) | uint8_t(h.b[2 * i + 1]) << 8);
    h.W(sum);
    return h.b;
}

void WmfCanvas::RecMapMode(int mode) { Record(META_SETMAPMODE, TWords().W(mode).b); }
void WmfCanvas::RecWindowOrg(TPoint p) { Record(META_SETWINDOWORG, TWords().C(p.Y).C(p.X).b); }
void WmfCanvas::RecWindowExt(TSize s) { Record(META_SETWINDOWEXT, TWords().C(s.cy).C(s.cx).b); }
void WmfCanvas::RecViewportOrg(TPoint p) { Record(META_SETVIEWPORTORG, TWords().C(p.Y).C(p.X).b); }
void WmfCanvas::RecViewportExt(TSize s) { Record(META_SETVIEWPORTEXT, TWords().C(s.cy).C(s.cx).b); }
void WmfCanvas::RecTextAlign(unsigned align) { Record(META_SETTEXTALIGN, TWords().W(int(align)).b); }
void WmfCanvas::RecBkMode(int mode) { Record(META_SETBKMODE, TWords().W(mode).b); }
void WmfCanvas::RecBkColor(TColor c) { Record(META_SETBKCOLOR, TWords().D(c).b); }
void WmfCanvas::RecTextColor(TColor c) { Record(META_SETTEXTCOLOR, TWords().D(c).b); }
void WmfCanvas::RecRop2(int rop) { Record(META_SETROP2, TWords().W(rop).b); }
void WmfCanvas::RecSaveDC() { Record(META_SAVEDC, {}); }
void WmfCanvas::RecRestoreDC() { Record(META_RESTOREDC, TWords().W(-1).b); }

void WmfCanvas::RecIntersectClip(const TRect& r)
{
    Record(META_INTERSECTCLIPRECT, TWords().C(r.Bottom).C(r.Right).C(r.Top).C(r.Left).b);
}

void WmfCanvas::RecCreatePen(int, int style, int width, TColor color)
{
    Record(META_CREATEPENINDIRECT, TWords().W(style).C(width).C(0).D(color).b);
}

void WmfCanvas::RecCreateBrush(int, int style, TColor color, int hatch)
{
    Record(META_CREATEBRUSHINDIRECT, TWords().W(style).D(color).W(hatch).b);
}

void WmfCanvas::RecCreateFont(int, const TFont& font, int height)
{
    TWords w;
    const uint8_t st = font.Style();
    w.C(height).C(0).C(0).C(0).W((st & fsBold) ? 700 : 400);
    QByteArray flags;
    flags.append(char((st & fsItalic) ? 1 : 0));
    flags.append(char((st & fsUnderline) ? 1 : 0));
    flags.append(char((st & fsStrikeOut) ? 1 : 0));
    flags.append(char(font.Charset()));
    flags.append(char(0)); // default output precision
    flags.append(char(0)); // default clipping precision
    flags.append(char(4)); // antialiased quality
    flags.append(char(0)); // default pitch and family
    QByteArray face = StringToCharset(font.Name(), font.Charset()).left(31);
    face.append('\0');
    w.Bytes(flags + face);
    Record(META_CREATEFONTINDIRECT, w.b);
}

void WmfCanvas::RecSelect(int slot) { Record(META_SELECTOBJECT, TWords().W(slot).b); }
void WmfCanvas::RecDelete(int slot) { Record(META_DELETEOBJECT, TWords().W(slot).b); }
void WmfCanvas::RecMoveTo(TPoint p) { Record(META_MOVETO, TWords().C(p.Y).C(p.X).b); }
void WmfCanvas::RecLineTo(TPoint p) { Record(META_LINETO, TWords().C(p.Y).C(p.X).b); }

void WmfCanvas::RecPoly(const std::vector<TPoint>& points, bool closed)
{
    // A record holds at most 0x7FFF points' worth of words; longer lines
    // are cut into pieces that share their end points.
    const size_t chunk = 8000;
    for (size_t at = 0; at < points.size(); at += chunk - 1) {
        const size_t n = std::min(chunk, points.size() - at);
        TWords w;
        w.W(int(n));
        for (size_t i = at; i < at + n; ++i)
            w.C(points[i].X).C(points[i].Y);
        Record(closed ? META_POLYGON : META_POLYLINE, w.b);
        if (at + n >= points.size() || closed)
            break;
    }
}

void WmfCanvas::RecRectangle(const TRect& r)
{
    Record(META_RECTANGLE, TWords().C(r.Bottom).C(r.Right).C(r.Top).C(r.Left).b);
}

void WmfCanvas::RecEllipse(const TRect& r)
{
    Record(META_ELLIPSE, TWords().C(r.Bottom).C(r.Right).C(r.Top).C(r.Left).b);
}

void WmfCanvas::RecArc(const TRect& box, TPoint p1, TPoint p2, bool arcTo, TPoint start, TPoint end)
{
    if (arcTo)
        RecLineTo(start);
    Record(META_ARC, TWords().C(p2.Y).C(p2.X).C(p1.Y).C(p1.X).C(box.Bottom).C(box.Right).C(box.Top).C(box.Left).b);
    if (arcTo)
        RecMoveTo(end);
}

void WmfCanvas::RecPatBlt(const TRect& r)
{
    Record(META_PATBLT, TWords().D(gdi::PATCOPY).C(r.Bottom - r.Top).C(r.Right - r.Left).C(r.Top).C(r.Left).b);
}

void WmfCanvas::RecText(int x, int y, const QString& text, const TRect* clip, bool opaque)
{
    const QByteArray bytes = StringToCharset(text, Font().Charset()).left(0x7FF0);
    TWords w;
    w.C(y).C(x).W(int(bytes.size())).W((clip ? gdi::ETO_CLIPPED : 0) | (opaque ? gdi::ETO_OPAQUE : 0));
    if (clip)
        w.C(clip->Left).C(clip->Top).C(clip->Right).C(clip->Bottom);
    w.Bytes(bytes);
    Record(META_EXTTEXTOUT, w.b);
}

void WmfCanvas::RecImage(const TRect& r, const QImage& image)
{
    const QByteArray dib = MakeDib(image);
    // A record's size is a 32-bit count of words: pictures of any size fit.
    TWords w;
    w.D(gdi::SRCCOPY).W(0).C(image.height()).C(image.width()).C(0).C(0);
    w.C(r.Bottom - r.Top).C(r.Right - r.Left).C(r.Top).C(r.Left);
    w.Bytes(dib);
    Record(META_STRETCHDIB, w.b);
}

} // namespace qlx
