#include "platform/EmfCanvas.h"

#include <algorithm>
#include <cstring>

namespace qlx {

namespace {

enum : uint32_t {
    EMR_HEADER = 1,
    EMR_POLYGON16 = 86,
    EMR_POLYLINE16 = 87,
    EMR_SETWINDOWEXTEX = 9,
    EMR_SETWINDOWORGEX = 10,
    EMR_SETVIEWPORTEXTEX = 11,
    EMR_SETVIEWPORTORGEX = 12,
    EMR_EOF = 14,
    EMR_SETMAPMODE = 17,
    EMR_SETBKMODE = 18,
    EMR_SETROP2 = 20,
    EMR_SETTEXTALIGN = 22,
    EMR_SETTEXTCOLOR = 24,
    EMR_SETBKCOLOR = 25,
    EMR_MOVETOEX = 27,
    EMR_INTERSECTCLIPRECT = 30,
    EMR_SAVEDC = 33,
    EMR_RESTOREDC = 34,
    EMR_SELECTOBJECT = 37,
    EMR_CREATEPEN = 38,
    EMR_CREATEBRUSHINDIRECT = 39,
    EMR_DELETEOBJECT = 40,
    EMR_ELLIPSE = 42,
    EMR_RECTANGLE = 43,
    EMR_ARC = 45,
    EMR_LINETO = 54,
    EMR_ARCTO = 55,
    EMR_BITBLT = 76,
    EMR_STRETCHDIBITS = 81,
    EMR_EXTCREATEFONTINDIRECTW = 82,
    EMR_EXTTEXTOUTW = 84,
};

class TBytes {
public:
    TBytes& U(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
        return *this;
    }
    TBytes& I(int v) { return U(uint32_t(v)); }
    TBytes& H(int v)
    {
        const auto c = uint16_t(std::clamp(v, -32768, 65535));
        b.append(char(c & 0xFF));
        b.append(char(c >> 8));
        return *this;
    }
    TBytes& F(float v)
    {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        return U(u);
    }
    // An inclusive rectangle from one that leaves out its right and bottom.
    TBytes& Incl(const TRect& r) { return I(r.Left).I(r.Top).I(r.Right - 1).I(r.Bottom - 1); }
    TBytes& Rect(const TRect& r) { return I(r.Left).I(r.Top).I(r.Right).I(r.Bottom); }
    TBytes& Pad()
    {
        while (b.size() % 4)
            b.append('\0');
        return *this;
    }
    QByteArray b;
};

// Text as UTF-16 code units, little-endian.
QByteArray Utf16(const QString& s)
{
    QByteArray out;
    for (QChar c : s) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

TRect PointsBounds(const std::vector<TPoint>& points)
{
    TRect r(points.front().X, points.front().Y, points.front().X, points.front().Y);
    for (const TPoint& p : points) {
        r.Left = std::min(r.Left, p.X);
        r.Top = std::min(r.Top, p.Y);
        r.Right = std::max(r.Right, p.X);
        r.Bottom = std::max(r.Bottom, p.Y);
    }
    return r;
}

} // namespace

EmfCanvas::EmfCanvas(int width, int height, TSize sizeHmm, const QString& creator, const QString& description)
    : MetafileCanvas(width, height), m_sizeHmm(sizeHmm), m_creator(creator), m_description(description)
{
}

void EmfCanvas::Record(uint32_t type, const QByteArray& params)
{
    TBytes r;
    r.U(type).U(uint32_t(8 + params.size()));
    m_records += r.b;
    m_records += params;
    ++m_count;
}

QByteArray EmfCanvas::Bytes() const
{
    QByteArray description;
    if (!m_creator.isEmpty() || !m_description.isEmpty())
        description = Utf16(m_creator + QChar(0) + m_description + QChar(0) + QChar(0));
    const int descChars = int(description.size() / 2);
    TBytes d;
    d.b = description;
    d.Pad();
    const uint32_t headerSize = 108 + uint32_t(d.b.size());
    TBytes eof;
    eof.U(EMR_EOF).U(20).U(0).U(16).U(20);
    const uint32_t total = headerSize + uint32_t(m_records.size()) + uint32_t(eof.b.size());

    THeaderFix fix;
    if (m_fix) {
        fix = *m_fix;
    } else {
        const std::optional<TRect>& b = Bounds();
        fix.bounds = b ? TRect(b->Left, b->Top, b->Right - 1, b->Bottom - 1) : TRect(0, 0, -1, -1);
        fix.device = TSize{Width(), Height()};
        fix.millimetres = TSize{std::max(1, m_sizeHmm.cx / 100), std::max(1, m_sizeHmm.cy / 100)};
    }
    TBytes h;
    h.U(EMR_HEADER).U(headerSize);
    h.Rect(fix.bounds);
    h.I(0).I(0).I(m_sizeHmm.cx).I(m_sizeHmm.cy); // frame in hundredths of a millimetre
    h.U(0x464D4520).U(0x10000).U(total).U(m_count + 2);
    h.H(SlotsUsed() + 1).H(0);
    h.U(uint32_t(descChars)).U(descChars ? 108 : 0).U(0);
    h.I(fix.device.cx).I(fix.device.cy).I(fix.millimetres.cx).I(fix.millimetres.cy);
    h.U(0).U(0).U(0);
    if (fix.micrometres)
        h.I(fix.millimetres.cx * 1000).I(fix.millimetres.cy * 1000);
    else
        h.I(0).I(0);
    return h.b + d.b + m_records + eof.b;
}

void EmfCanvas::RecMapMode(int mode) { Record(EMR_SETMAPMODE, TBytes().I(mode).b); }
void EmfCanvas::RecWindowOrg(TPoint p) { Record(EMR_SETWINDOWORGEX, TBytes().I(p.X).I(p.Y).b); }
void EmfCanvas::RecWindowExt(TSize s) { Record(EMR_SETWINDOWEXTEX, TBytes().I(s.cx).I(s.cy).b); }
void EmfCanvas::RecViewportOrg(TPoint p) { Record(EMR_SETVIEWPORTORGEX, TBytes().I(p.X).I(p.Y).b); }
void EmfCanvas::RecViewportExt(TSize s) { Record(EMR_SETVIEWPORTEXTEX, TBytes().I(s.cx).I(s.cy).b); }
void EmfCanvas::RecTextAlign(unsigned align) { Record(EMR_SETTEXTALIGN, TBytes().U(align).b); }
void EmfCanvas::RecBkMode(int mode) { Record(EMR_SETBKMODE, TBytes().I(mode).b); }
void EmfCanvas::RecBkColor(TColor c) { Record(EMR_SETBKCOLOR, TBytes().U(c).b); }
void EmfCanvas::RecTextColor(TColor c) { Record(EMR_SETTEXTCOLOR, TBytes().U(c).b); }
void EmfCanvas::RecRop2(int rop) { Record(EMR_SETROP2, TBytes().I(rop).b); }
void EmfCanvas::RecSaveDC() { Record(EMR_SAVEDC, {}); }
void EmfCanvas::RecRestoreDC() { Record(EMR_RESTOREDC, TBytes().I(-1).b); }
void EmfCanvas::RecIntersectClip(const TRect& r) { Record(EMR_INTERSECTCLIPRECT, TBytes().Rect(r).b); }

void EmfCanvas::RecCreatePen(int slot, int style, int width, TColor color)
{
    Record(EMR_CREATEPEN, TBytes().I(slot).I(style).I(width).I(0).U(color).b);
}

void EmfCanvas::RecCreateBrush(int slot, int style, TColor color, int hatch)
{
    Record(EMR_CREATEBRUSHINDIRECT, TBytes().I(slot).I(style).U(color).I(hatch).b);
}

void EmfCanvas::RecCreateFont(int slot, const TFont& font, int height)
{
    const uint8_t st = font.Style();
    TBytes b;
    b.I(slot).I(height).I(0).I(0).I(0).I((st & fsBold) ? 700 : 400);
    b.b.append(char((st & fsItalic) ? 1 : 0));
    b.b.append(char((st & fsUnderline) ? 1 : 0));
    b.b.append(char((st & fsStrikeOut) ? 1 : 0));
    b.b.append(char(font.Charset()));
    b.b.append(char(0));
    b.b.append(char(0));
    b.b.append(char(4));
    b.b.append(char(0));
    QByteArray face = Utf16(font.Name().left(31));
    face.resize(64, '\0');
    b.b += face;
    Record(EMR_EXTCREATEFONTINDIRECTW, b.b);
}

void EmfCanvas::RecSelect(int slot) { Record(EMR_SELECTOBJECT, TBytes().I(slot).b); }
void EmfCanvas::RecDelete(int slot) { Record(EMR_DELETEOBJECT, TBytes().I(slot).b); }
void EmfCanvas::RecMoveTo(TPoint p) { Record(EMR_MOVETOEX, TBytes().I(p.X).I(p.Y).b); }
void EmfCanvas::RecLineTo(TPoint p) { Record(EMR_LINETO, TBytes().I(p.X).I(p.Y).b); }

void EmfCanvas::RecPoly(const std::vector<TPoint>& points, bool closed)
{
    TBytes b;
    const TRect r = LPtoDP(PointsBounds(points));
    b.I(r.Left).I(r.Top).I(r.Right).I(r.Bottom).U(uint32_t(points.size()));
    for (const TPoint& p : points)
        b.H(std::clamp(p.X, -32768, 32767)).H(std::clamp(p.Y, -32768, 32767));
    b.Pad();
    Record(closed ? EMR_POLYGON16 : EMR_POLYLINE16, b.b);
}

void EmfCanvas::RecRectangle(const TRect& r) { Record(EMR_RECTANGLE, TBytes().Incl(r).b); }
void EmfCanvas::RecEllipse(const TRect& r) { Record(EMR_ELLIPSE, TBytes().Incl(r).b); }

void EmfCanvas::RecArc(const TRect& box, TPoint p1, TPoint p2, bool arcTo, TPoint, TPoint)
{
    Record(arcTo ? EMR_ARCTO : EMR_ARC, TBytes().Incl(box).I(p1.X).I(p1.Y).I(p2.X).I(p2.Y).b);
}

void EmfCanvas::RecPatBlt(const TRect& r)
{
    // A block transfer of the brush alone: no source picture.
    TBytes b;
    b.Incl(LPtoDP(r));
    b.I(r.Left).I(r.Top).I(r.Right - r.Left).I(r.Bottom - r.Top).U(gdi::PATCOPY);
    b.I(0).I(0);
    b.F(1).F(0).F(0).F(1).F(0).F(0); // source transform: identity
    b.U(0).U(0).U(0).U(0).U(0).U(0); // background, usage, no bitmap
    Record(EMR_BITBLT, b.b);
}

void EmfCanvas::RecText(int x, int y, const QString& text, const TRect* clip, bool opaque)
{
    const QString t = text.left(0x7FFF);
    const QByteArray chars = Utf16(t);
    TBytes b;
    const TSize ext = TextExtent(t);
    b.Rect(LPtoDP(TRect(x - ext.cx, y - ext.cy, x + ext.cx, y + ext.cy)));
    b.I(1).F(1).F(1); // compatible graphics mode, unscaled
    // The text record: reference point, characters, their offset, options,
    // the clip rectangle and the character advances.
    const uint32_t offString = 76;
    const uint32_t offDx = offString + uint32_t((chars.size() + 3) & ~3);
    b.I(x).I(y).U(uint32_t(t.size())).U(offString);
    b.U((clip ? gdi::ETO_CLIPPED : 0) | (opaque ? gdi::ETO_OPAQUE : 0));
    if (clip)
        b.Rect(*clip);
    else
        b.I(0).I(0).I(-1).I(-1);
    b.U(offDx);
    b.b += chars;
    b.Pad();
    int previous = 0;
    for (qsizetype i = 1; i <= t.size(); ++i) {
        const int w = TextWidth(t.left(i));
        b.I(w - previous);
        previous = w;
    }
    Record(EMR_EXTTEXTOUTW, b.b);
}

void EmfCanvas::RecImage(const TRect& r, const QImage& image)
{
    QByteArray header;
    const QByteArray bits = MakeDib(image, &header);
    TBytes b;
    b.Incl(LPtoDP(r));
    b.I(r.Left).I(r.Top).I(0).I(0).I(image.width()).I(image.height());
    const uint32_t offBmi = 80;
    b.U(offBmi).U(uint32_t(header.size())).U(offBmi + uint32_t(header.size())).U(uint32_t(bits.size()));
    b.U(0).U(gdi::SRCCOPY).I(r.Right - r.Left).I(r.Bottom - r.Top);
    b.b += header;
    b.b += bits;
    b.Pad();
    Record(EMR_STRETCHDIBITS, b.b);
}

} // namespace qlx
