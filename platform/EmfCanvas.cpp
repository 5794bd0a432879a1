/*
 * Serialises drawing records into an enhanced metafile (EMF), a little-endian stream of records
 * that each start with a type and a byte size. WriteShape turns one record into bytes and hands
 * text and pictures to WriteText and WriteImage. Each of the three brackets its fields between
 * Begin, which leaves the size open, and End, which fills it in and counts the record. Bytes then
 * puts the header in front of the collected records and the end record behind them, using that
 * count and the output size.
 */
#include "platform/EmfCanvas.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace qlx {

namespace {

// The EMF format fixes these numbers; Begin writes them as the 32-bit type field.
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

// Text as UTF-16 code units, little-endian.
QByteArray Utf16(const QString& s)
{
    QByteArray out;
    out.reserve(s.size() * 2);
    for (QChar c : s) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

// Writes the low byte first whatever the host's byte order. Bytes uses it for the parts that lie
// outside the record stream.
void Append32(QByteArray& b, uint32_t v)
{
    const char bytes[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
    b.append(bytes, 4);
}

// Needs at least one point, as the first one seeds the rectangle. Right and bottom are the largest
// coordinates themselves, so the result is already inclusive.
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
    : MetafileCanvas(width, height, 1)
    , m_sizeHmm(sizeHmm)
    , m_creator(creator)
    , m_description(description)
{
}

qsizetype EmfCanvas::Begin(TRecordKind kind)
{
    // The record type of each kind, in the order of TRecordKind.
    static constexpr uint32_t kTypes[] = {EMR_SETMAPMODE,
                                          EMR_SETWINDOWORGEX,
                                          EMR_SETWINDOWEXTEX,
                                          EMR_SETVIEWPORTORGEX,
                                          EMR_SETVIEWPORTEXTEX,
                                          EMR_SETTEXTALIGN,
                                          EMR_SETBKMODE,
                                          EMR_SETBKCOLOR,
                                          EMR_SETTEXTCOLOR,
                                          EMR_SETROP2,
                                          EMR_SAVEDC,
                                          EMR_RESTOREDC,
                                          EMR_INTERSECTCLIPRECT,
                                          EMR_CREATEPEN,
                                          EMR_CREATEBRUSHINDIRECT,
                                          EMR_EXTCREATEFONTINDIRECTW,
                                          EMR_SELECTOBJECT,
                                          EMR_DELETEOBJECT,
                                          EMR_MOVETOEX,
                                          EMR_LINETO,
                                          EMR_POLYLINE16,
                                          EMR_POLYGON16,
                                          EMR_RECTANGLE,
                                          EMR_ELLIPSE,
                                          EMR_ARC,
                                          EMR_ARCTO,
                                          EMR_BITBLT,
                                          EMR_EXTTEXTOUTW,
                                          EMR_STRETCHDIBITS};
    // Checks only the number of entries; a new TRecordKind must also get its type at the same
    // position in the table.
    static_assert(std::size(kTypes) == kRecordKinds);
    const qsizetype at = OutSize();
    Put32(kTypes[size_t(kind)]);
    // Holds the place of the record size, which is known only at End.
    Put32(0);
    return at;
}

void EmfCanvas::PutPoint(TPoint p)
{
    PutI32(p.X);
    PutI32(p.Y);
}

void EmfCanvas::End(qsizetype at)
{
    // The size covers the type and size fields too: an ellipse is 8 bytes plus a 16-byte
    // rectangle, so 24. EMF sizes are multiples of 4, so a record with 16-bit data needs Pad
    // before this call.
    Patch32(at + 4, uint32_t(OutSize() - at));
    ++m_count;
}

void EmfCanvas::PutRect(const TRect& r)
{
    PutI32(r.Left);
    PutI32(r.Top);
    PutI32(r.Right);
    PutI32(r.Bottom);
}

void EmfCanvas::PutInclusive(const TRect& r)
{
    // Canvas rectangles exclude their right and bottom edges while EMF includes them: (0, 0, 10,
    // 5) is written as 0, 0, 9, 4.
    PutRect(TRect(r.Left, r.Top, r.Right - 1, r.Bottom - 1));
}

void EmfCanvas::PutFloat(float v)
{
    uint32_t u;
    // Copies the bit pattern, since a cast would convert the value: 1.0 must be written as
    // 0x3F800000.
    std::memcpy(&u, &v, 4);
    Put32(u);
}

void EmfCanvas::PutUtf16(const QString& s)
{
    for (QChar c : s)
        Put16(c.unicode());
}

void EmfCanvas::Pad()
{
    // The outer remainder turns a full 4 into 0: at offset 10 two zeros follow, at offset 12 none.
    PutZeros((4 - OutSize() % 4) % 4);
}

QByteArray EmfCanvas::Bytes() const
{
    QByteArray description;
    if (!m_creator.isEmpty() || !m_description.isEmpty())
        description = Utf16(m_creator + QChar(0) + m_description + QChar(0) + QChar(0));
    // Counted before the padding, which is not part of the text. Creator "A" and description "B"
    // give 5 units with their terminators, so 10 bytes, padded to 12, and a header of 120 bytes.
    const int descChars = int(description.size() / 2);
    while (description.size() % 4)
        description.append('\0');
    // The fixed part of the header is 27 fields of 4 bytes; adding a field below means changing
    // this 108 and the description offset.
    const uint32_t headerSize = 108 + uint32_t(description.size());
    const uint32_t eofSize = 20;
    const uint32_t total = headerSize + uint32_t(OutSize()) + eofSize;

    THeaderFix fix;
    // Header values set in m_fix replace the ones otherwise derived from the canvas size and the
    // drawn bounds.
    if (m_fix) {
        fix = *m_fix;
    } else {
        const std::optional<TRect>& b = Bounds();
        // With nothing drawn, the right and bottom edges lie before the left and top, which marks
        // an empty inclusive rectangle.
        fix.bounds = b ? TRect(b->Left, b->Top, b->Right - 1, b->Bottom - 1) : TRect(0, 0, -1, -1);
        fix.device = TSize{Width(), Height()};
        // Hundredths become whole millimetres, and the minimum of 1 keeps a size such as 50 from
        // becoming 0.
        fix.millimetres = TSize{std::max(1, m_sizeHmm.cx / 100), std::max(1, m_sizeHmm.cy / 100)};
    }
    QByteArray h;
    h.reserve(total);
    auto put = [&h](std::initializer_list<int> values) {
        for (const int v : values)
            Append32(h, uint32_t(v));
    };
    put({EMR_HEADER, int(headerSize)});
    put({fix.bounds.Left, fix.bounds.Top, fix.bounds.Right, fix.bounds.Bottom});
    put({0, 0, m_sizeHmm.cx, m_sizeHmm.cy}); // frame in hundredths of a millimetre
    Append32(h, 0x464D4520);
    Append32(h, 0x10000);
    Append32(h, total);
    // The header and the end record do not pass through End, so they are added here.
    Append32(h, m_count + 2);
    // Handle 0 belongs to the metafile itself, hence the extra one. The limit keeps the count out
    // of the reserved upper half.
    put({std::clamp(SlotsUsed() + 1, 0, 0xFFFF)}); // handles (16 bits) and a reserved word
    put({descChars, descChars ? 108 : 0, 0});
    put({fix.device.cx, fix.device.cy, fix.millimetres.cx, fix.millimetres.cy});
    put({0, 0, 0});
    if (fix.micrometres)
        put({fix.millimetres.cx * 1000, fix.millimetres.cy * 1000});
    else
        put({0, 0});
    h += description;
    h += Records();
    // The end record has no palette and repeats its own size of 20 in its last field.
    put({EMR_EOF, int(eofSize), 0, 16, int(eofSize)});
    return h;
}

void EmfCanvas::WriteShape(const TRecord& r)
{
    using K = TRecordKind;
    // Text and pictures open and close their own records, so they must leave before Begin is
    // called here.
    if (r.kind == K::Text)
        return WriteText(r);
    if (r.kind == K::Image)
        return WriteImage(r);
    const qsizetype at = Begin(r.kind);
    switch (r.kind) {
    // The clip rectangle keeps its exclusive right and bottom edges, unlike the shapes below.
    case K::IntersectClip: PutRect(r.rect); break;
    case K::Rectangle:
    case K::Ellipse: PutInclusive(r.rect); break;
    case K::CreatePen:
        // The pen width is a point in EMF; only its x counts, so y is 0.
        for (const int v : {r.slot, r.value, r.width, 0})
            PutI32(v);
        Put32(r.color);
        break;
    case K::CreateBrush:
        PutI32(r.slot);
        PutI32(r.value);
        Put32(r.color);
        PutI32(r.hatch);
        break;
    case K::CreateFont: {
        // Slot, height, width, escapement, orientation, weight.
        for (const int v : {r.slot, r.width, 0, 0, 0, (r.font->Style() & fsBold) ? 700 : 400})
            PutI32(v);
        PutFontFlags(*r.font);
        // The face name: 32 UTF-16 units, the last one zero.
        const QString face = r.font->Name().left(31);
        PutUtf16(face);
        // At least one unit is left for the final zero: "Arial" takes 5 units and is followed by
        // 54 zero bytes.
        PutZeros(2 * (32 - face.size()));
        break;
    }
    case K::Polyline:
    case K::Polygon: {
        const std::vector<TPoint>& points = *r.points;
        // The bounds are in device units, while the points that follow stay logical.
        PutRect(LPtoDP(PointsBounds(points)));
        Put32(uint32_t(points.size()));
        for (const TPoint& p : points) {
            // This record type stores 16-bit coordinates, so values outside the range are held at
            // its edge instead of wrapping to the other side.
            Put16(std::clamp(p.X, -32768, 32767));
            Put16(std::clamp(p.Y, -32768, 32767));
        }
        Pad();
        break;
    }
    case K::Arc:
    case K::ArcTo:
        PutInclusive(r.rect);
        PutPoint(r.point);
        PutPoint(r.point2);
        break;
    case K::PatBlt:
        // A block transfer of the brush alone: no source picture.
        PutInclusive(LPtoDP(r.rect));
        // TRect serves here as four plain numbers, left, top, width and height: (10, 20, 50, 30)
        // is written as 10, 20, 40, 10.
        PutRect(TRect(r.rect.Left, r.rect.Top, r.rect.Right - r.rect.Left, r.rect.Bottom - r.rect.Top));
        Put32(gdi::PATCOPY);
        PutZeros(8);
        for (const float v : {1.f, 0.f, 0.f, 1.f, 0.f, 0.f}) // source transform: identity
            PutFloat(v);
        PutZeros(24); // background, usage, no bitmap
        break;
    default: break;
    }
    End(at);
}

void EmfCanvas::WriteText(const TRecord& r)
{
    const QString t = r.text->left(0x7FFF);
    const int x = r.point.X, y = r.point.Y;
    const qsizetype at = Begin(TRecordKind::Text);
    const TSize ext = TextExtent(t);
    // Reaches one text extent to each side of the reference point, so the bounds cover the text
    // whether it is aligned left, right, above or below.
    PutRect(LPtoDP(TRect(x - ext.cx, y - ext.cy, x + ext.cx, y + ext.cy)));
    PutI32(1); // compatible graphics mode, unscaled
    PutFloat(1);
    PutFloat(1);
    // The text record: reference point, characters, their offset, options,
    // the clip rectangle and the character advances.
    const uint32_t offString = 76;
    // The advances start at the next multiple of 4 after the string, and the Pad below must agree:
    // 5 characters take 10 bytes, rounded to 12, which gives 88.
    const uint32_t offDx = offString + uint32_t((t.size() * 2 + 3) & ~3);
    PutI32(x);
    PutI32(y);
    Put32(uint32_t(t.size()));
    Put32(offString);
    Put32((r.clip ? gdi::ETO_CLIPPED : 0) | (r.opaque ? gdi::ETO_OPAQUE : 0));
    if (r.clip)
        PutRect(*r.clip);
    else
        PutRect(TRect(0, 0, -1, -1));
    Put32(offDx);
    PutUtf16(t);
    Pad();
    int previous = 0;
    for (qsizetype i = 1; i <= t.size(); ++i) {
        // Advances are differences of prefix widths, so they add up to the full extent: widths of
        // 7, 13 and 20 give 7, 6 and 7.
        const int w = i == t.size() ? ext.cx : TextWidth(t.left(i));
        PutI32(w - previous);
        previous = w;
    }
    End(at);
}

void EmfCanvas::WriteImage(const TRecord& r)
{
    QByteArray header;
    const QByteArray bits = MakeDib(*r.image, &header);
    const qsizetype at = Begin(TRecordKind::Image);
    PutInclusive(LPtoDP(r.rect));
    PutI32(r.rect.Left);
    PutI32(r.rect.Top);
    PutI32(0);
    PutI32(0);
    // The source is the whole picture; the target size written further down scales it.
    PutI32(r.image->width());
    PutI32(r.image->height());
    // The picture header follows 80 bytes of fixed fields, and the pixels follow it directly, so
    // both must be appended in that order.
    const uint32_t offBmi = 80;
    Put32(offBmi);
    Put32(uint32_t(header.size()));
    Put32(offBmi + uint32_t(header.size()));
    Put32(uint32_t(bits.size()));
    Put32(0);
    Put32(gdi::SRCCOPY);
    PutI32(r.rect.Right - r.rect.Left);
    PutI32(r.rect.Bottom - r.rect.Top);
    PutBytes(header);
    PutBytes(bits);
    // The padding counts in the record size but not in the pixel size written above.
    Pad();
    End(at);
}

} // namespace qlx
