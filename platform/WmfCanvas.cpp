/*
 * Turns drawing records from MetafileCanvas into the 16-bit records of an old-style Windows
 * metafile. A record is written between Begin, which leaves room for its size, and End, which
 * fills the size in and keeps the largest one seen. WriteShape writes the parameters in between,
 * and hands polylines, polygons and arcs to helpers that open and close records themselves. Bytes
 * puts the header in front of the collected records and the end record behind them, so it depends
 * on each record having been ended.
 */
#include "platform/WmfCanvas.h"

#include "base/CodePages.h"

#include <algorithm>
#include <iterator>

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

// Low byte first. The range takes in both signed and unsigned 16-bit values, so -1 gives FF FF and
// 65535 gives the same bytes; anything beyond is clamped, not wrapped.
void AppendWord(QByteArray& b, int v)
{
    const auto c = uint16_t(std::clamp(v, -32768, 65535));
    const char bytes[2] = {char(c & 0xFF), char(c >> 8)};
    b.append(bytes, 2);
}

// A coordinate: signed 16 bits.
void AppendCoord(QByteArray& b, int v)
{
    AppendWord(b, std::clamp(v, -32768, 32767));
}

// Low word first. Each half lies in 0 to 65535, so the clamp in AppendWord never changes it.
void AppendDword(QByteArray& b, uint32_t v)
{
    AppendWord(b, int(v & 0xFFFF));
    AppendWord(b, int(v >> 16));
}

} // namespace

WmfCanvas::WmfCanvas(int width, int height)
    : MetafileCanvas(width, height, 0)
{
    KeepBounds(false); // the header has no bounds
}

// Starts a record with a zero in place of its size, which isn't known yet. The offset returned is
// that of the size field and must be given to End once the parameters are written.
qsizetype WmfCanvas::Begin(TRecordKind kind)
{
    // The record function of each kind, in the order of TRecordKind; an
    // arc that goes on from a line is written as a line, an arc and a move.
    static constexpr uint16_t kFunctions[] = {META_SETMAPMODE,
                                              META_SETWINDOWORG,
                                              META_SETWINDOWEXT,
                                              META_SETVIEWPORTORG,
                                              META_SETVIEWPORTEXT,
                                              META_SETTEXTALIGN,
                                              META_SETBKMODE,
                                              META_SETBKCOLOR,
                                              META_SETTEXTCOLOR,
                                              META_SETROP2,
                                              META_SAVEDC,
                                              META_RESTOREDC,
                                              META_INTERSECTCLIPRECT,
                                              META_CREATEPENINDIRECT,
                                              META_CREATEBRUSHINDIRECT,
                                              META_CREATEFONTINDIRECT,
                                              META_SELECTOBJECT,
                                              META_DELETEOBJECT,
                                              META_MOVETO,
                                              META_LINETO,
                                              META_POLYLINE,
                                              META_POLYGON,
                                              META_RECTANGLE,
                                              META_ELLIPSE,
                                              META_ARC,
                                              META_ARC,
                                              META_PATBLT,
                                              META_EXTTEXTOUT,
                                              META_STRETCHDIB};
    // This checks only the number of entries, not their order: a kind moved or inserted in
    // TRecordKind needs the same change here.
    static_assert(std::size(kFunctions) == kRecordKinds);
    const qsizetype at = OutSize();
    Put32(0);
    Put16(kFunctions[size_t(kind)]);
    return at;
}

void WmfCanvas::End(qsizetype at)
{
    // The size counts words and includes its own field and the function: a LineTo has 4 + 2 + 4
    // bytes, so 5 words. An odd byte would be lost in the division, which is why byte data goes
    // through PutWords.
    const uint32_t words = uint32_t(OutSize() - at) / 2;
    Patch32(at, words);
    m_maxRecord = std::max(m_maxRecord, words);
}

void WmfCanvas::PutRect(const TRect& r)
{
    PutCoord(r.Bottom);
    PutCoord(r.Right);
    PutCoord(r.Top);
    PutCoord(r.Left);
}

void WmfCanvas::PutPoint(TPoint p)
{
    PutCoord(p.Y);
    PutCoord(p.X);
}

void WmfCanvas::PutWords(const QByteArray& bytes)
{
    PutBytes(bytes);
    // One zero byte after an odd length, none after an even one.
    PutZeros(bytes.size() % 2);
}

QByteArray WmfCanvas::Bytes() const
{
    // In words: 9 for the header, the records, and 3 for the end record. Without records that is
    // 12 words, or 24 bytes.
    const uint32_t total = 9 + uint32_t(OutSize() / 2) + 3;
    QByteArray b;
    b.reserve(qsizetype(total) * 2);
    AppendWord(b, 1);
    AppendWord(b, 9);
    AppendWord(b, 0x0300);
    AppendDword(b, total);
    // The slot count and the largest record tell a reader how big an object table and record
    // buffer it needs.
    AppendWord(b, SlotsUsed());
    AppendDword(b, m_maxRecord);
    AppendWord(b, 0);
    b += Records();
    AppendDword(b, 3);
    AppendWord(b, META_EOF);
    return b;
}

QByteArray WmfCanvas::PlaceableHeader(int right, int bottom, int unitsPerInch)
{
    QByteArray h;
    AppendDword(h, 0x9AC6CDD7u);
    AppendWord(h, 0);
    AppendCoord(h, 0);
    AppendCoord(h, 0);
    AppendCoord(h, right);
    AppendCoord(h, bottom);
    AppendWord(h, unitsPerInch);
    AppendDword(h, 0);
    // The checksum is the exclusive or of the 10 words (20 bytes) written so far; as the eleventh
    // word it completes the 22 bytes. The casts to uint8_t keep a byte above 0x7F from being
    // sign-extended into the other half.
    uint16_t sum = 0;
    for (int i = 0; i < 10; ++i)
        sum ^= uint16_t(uint8_t(h[2 * i]) | uint8_t(h[2 * i + 1]) << 8);
    AppendWord(h, sum);
    return h;
}

void WmfCanvas::WriteShape(const TRecord& r)
{
    using K = TRecordKind;
    // Polylines and arcs can take several records, so they leave before Begin opens one here.
    if (r.kind == K::Polyline || r.kind == K::Polygon)
        return WritePoly(r);
    if (r.kind == K::Arc || r.kind == K::ArcTo)
        return WriteArc(r);
    const qsizetype at = Begin(r.kind);
    switch (r.kind) {
    case K::IntersectClip:
    case K::Rectangle:
    case K::Ellipse: PutRect(r.rect); break;
    case K::CreatePen:
        Put16(r.value);
        // The pen's width is stored as a point, of which only x counts; y is filled with 0.
        PutCoord(r.width);
        PutCoord(0);
        Put32(r.color);
        break;
    case K::CreateBrush:
        Put16(r.value);
        Put32(r.color);
        Put16(r.hatch);
        break;
    case K::CreateFont: {
        // Height, width, escapement, orientation, weight.
        for (const int v : {r.width, 0, 0, 0})
            PutCoord(v);
        Put16((r.font->Style() & fsBold) ? 700 : 400);
        PutFontFlags(*r.font);
        // The cut is made after conversion, as the limit is in bytes: 31 and the terminating zero
        // make at most 32.
        QByteArray face = StringToCharset(r.font->Name(), r.font->Charset()).left(31);
        face.append('\0');
        PutWords(face);
        break;
    }
    case K::PatBlt:
        Put32(gdi::PATCOPY);
        for (const int v : {r.rect.Bottom - r.rect.Top, r.rect.Right - r.rect.Left, r.rect.Top, r.rect.Left})
            PutCoord(v);
        break;
    case K::Text: {
        // The text is converted with the character set of the canvas's current font. The cut at
        // 32752 bytes keeps the count within a signed 16-bit value; that count leaves out the
        // padding byte PutWords may add.
        const QByteArray bytes = StringToCharset(*r.text, Font().Charset()).left(0x7FF0);
        PutPoint(r.point);
        Put16(int(bytes.size()));
        Put16((r.clip ? gdi::ETO_CLIPPED : 0) | (r.opaque ? gdi::ETO_OPAQUE : 0));
        if (r.clip)
            for (const int v : {r.clip->Left, r.clip->Top, r.clip->Right, r.clip->Bottom})
                PutCoord(v);
        PutWords(bytes);
        break;
    }
    case K::Image: {
        // A record's size is a 32-bit count of words: pictures of any size fit.
        Put32(gdi::SRCCOPY);
        Put16(0);
        const int w = r.rect.Right - r.rect.Left, h = r.rect.Bottom - r.rect.Top;
        // Source height, width, y and x, then the same four for the destination: a rectangle from
        // (10, 20) to (110, 70) ends the list with 50, 100, 20, 10.
        for (const int v : {r.image->height(), r.image->width(), 0, 0, h, w, r.rect.Top, r.rect.Left})
            PutCoord(v);
        PutWords(MakeDib(*r.image));
        break;
    }
    default: break;
    }
    End(at);
}

void WmfCanvas::WritePoly(const TRecord& r)
{
    // A record holds at most 0x7FFF points' worth of words; longer lines
    // are cut into pieces that share their end points.
    const std::vector<TPoint>& points = *r.points;
    const bool closed = r.kind == TRecordKind::Polygon;
    const size_t chunk = 8000;
    // Stepping by one less than the chunk repeats the joint: 10000 points of a polyline give
    // points 0 to 7999, then 7999 to 9999. An empty list writes no record.
    for (size_t from = 0; from < points.size(); from += chunk - 1) {
        const size_t n = std::min(chunk, points.size() - from);
        const qsizetype at = Begin(r.kind);
        Put16(int(n));
        for (size_t i = from; i < from + n; ++i) {
            // Points in an array go x first, unlike the single points of PutPoint.
            PutCoord(points[i].X);
            PutCoord(points[i].Y);
        }
        End(at);
        // Without the size test, a polyline of exactly 8000 points would get a second record
        // holding only its last point.
        if (from + n >= points.size() || closed)
            break;
    }
}

void WmfCanvas::WriteArc(const TRecord& r)
{
    // The format has no arc that goes on from a line: a line to the arc's
    // start, the arc, and a move to its end.
    const bool arcTo = r.kind == TRecordKind::ArcTo;
    if (arcTo) {
        const qsizetype at = Begin(TRecordKind::LineTo);
        PutPoint(r.start);
        End(at);
    }
    const qsizetype at = Begin(TRecordKind::Arc);
    // Arc's parameters from last to first: second point, first point, rectangle.
    PutPoint(r.point2);
    PutPoint(r.point);
    PutRect(r.rect);
    End(at);
    // Arc leaves the current position alone, so without this move the next line would start at the
    // arc's start.
    if (arcTo) {
        const qsizetype to = Begin(TRecordKind::MoveTo);
        PutPoint(r.end);
        End(to);
    }
}

} // namespace qlx
