#include "platform/MetafileCanvas.h"

#include "platform/PainterCanvas.h"

#include <QHash>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace qlx {

namespace {

int PenStyleCode(TPenStyle s)
{
    switch (s) {
    case psDash: return gdi::PS_DASH;
    case psDot: return gdi::PS_DOT;
    case psDashDot: return gdi::PS_DASHDOT;
    case psDashDotDot: return gdi::PS_DASHDOTDOT;
    case psClear: return gdi::PS_NULL;
    default: return gdi::PS_SOLID;
    }
}

int Rop2Code(TPenMode m)
{
    switch (m) {
    case pmNop: return gdi::R2_NOP;
    case pmNot: return gdi::R2_NOT;
    case pmXor: return gdi::R2_XORPEN;
    default: return gdi::R2_COPYPEN;
    }
}

TColor Rgb(TColor c)
{
    return ColorToRGB(c) & 0xFFFFFF;
}

// How many objects of one kind stay in the slots for use again.
constexpr int kObjectsPerKind = 8;

// Text measured in one face under one mapping: character heights by cell
// height, metrics by font size, the widths of the texts met so far. Kept
// for the thread's later pictures too, since every grid picture measures
// the same few letters and numbers in the same fonts again.
struct TMeasured {
    QString name;
    uint8_t style;
    int mapMode;
    TSize windowExt, viewportExt;
    QHash<int, int> charHeights;
    QHash<int, TTextMetric> metrics;
    QHash<std::pair<int, QString>, int> widths;
};

TMeasured& Measured(const TCanvas& c)
{
    thread_local std::vector<TMeasured> measured;
    const TFont& f = c.Font();
    const int mode = c.MapMode();
    const TSize window = c.WindowExt(), viewport = c.ViewportExt();
    for (TMeasured& m : measured)
        if (m.style == f.Style() && m.mapMode == mode && m.windowExt == window && m.viewportExt == viewport
            && m.name == f.Name())
            return m;
    if (measured.size() >= 32)
        measured.clear();
    measured.push_back(TMeasured{f.Name(), f.Style(), mode, window, viewport, {}, {}, {}});
    return measured.back();
}

// The metrics of a font whose height is given in the picture's logical
// units, in the same units: measured at that many pixels on a plain canvas,
// so that no mapping of the picture (a placeable metafile's is not known
// while drawing) bends them.
TTextMetric PlainMetrics(const TFont& font, int height)
{
    struct TPlain {
        QImage image{8, 8, QImage::Format_RGB32};
        std::unique_ptr<PainterCanvas> canvas;
    };
    thread_local TPlain plain;
    if (!plain.canvas) {
        plain.image.setDotsPerMeterX(3780); // 96 pixels per inch
        plain.image.setDotsPerMeterY(3780);
        plain.canvas = std::make_unique<PainterCanvas>(&plain.image);
    }
    plain.canvas->SetFont(font);
    plain.canvas->SetFontHeight(height);
    return plain.canvas->GetTextMetrics();
}

void PutLE(QByteArray& b, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

} // namespace

MetafileCanvas::MetafileCanvas(int width, int height, int firstSlot)
    : m_width(std::max(1, width))
    , m_height(std::max(1, height))
    , m_firstSlot(firstSlot)
{
    m_out.reserve(64 * 1024);
}

MetafileCanvas::~MetafileCanvas() = default;

void MetafileCanvas::PutBytes(QByteArrayView bytes)
{
    if (!bytes.isEmpty())
        std::memcpy(Grow(bytes.size()), bytes.data(), size_t(bytes.size()));
}

void MetafileCanvas::PutFontFlags(const TFont& font)
{
    const uint8_t st = font.Style();
    const char b[8] = {
        char((st & fsItalic) ? 1 : 0),
        char((st & fsUnderline) ? 1 : 0),
        char((st & fsStrikeOut) ? 1 : 0),
        char(font.Charset()),
        0, // default output precision
        0, // default clipping precision
        4, // antialiased quality
        0, // default pitch and family
    };
    PutBytes(QByteArrayView(b, 8));
}

void MetafileCanvas::Patch32(qsizetype at, uint32_t v)
{
    char* p = m_out.data() + at;
    for (int i = 0; i < 4; ++i)
        p[i] = char((v >> (8 * i)) & 0xFF);
}

void MetafileCanvas::Write(const TRecord& r)
{
    using K = TRecordKind;
    switch (r.kind) {
    case K::IntersectClip:
    case K::CreatePen:
    case K::CreateBrush:
    case K::CreateFont:
    case K::Polyline:
    case K::Polygon:
    case K::Rectangle:
    case K::Ellipse:
    case K::Arc:
    case K::ArcTo:
    case K::PatBlt:
    case K::Text:
    case K::Image: WriteShape(r); return;
    default: break;
    }
    const qsizetype at = Begin(r.kind);
    switch (r.kind) {
    case K::MapMode:
    case K::TextAlign:
    case K::BkMode:
    case K::Rop2: PutValue(r.value); break;
    case K::Select:
    case K::Delete: PutValue(r.slot); break;
    case K::BkColor:
    case K::TextColor: Put32(r.color); break;
    case K::WindowOrg:
    case K::ViewportOrg:
    case K::MoveTo:
    case K::LineTo: PutPoint(r.point); break;
    case K::WindowExt:
    case K::ViewportExt: PutPoint(TPoint(r.size.cx, r.size.cy)); break;
    case K::RestoreDC:
        PutValue(-1); // the state saved last
        break;
    default: break;
    }
    End(at);
}

void MetafileCanvas::Record(TRecordKind kind, int value)
{
    TRecord r{kind};
    r.value = value;
    r.slot = value;
    Write(r);
}

void MetafileCanvas::WriteState(TRecordKind kind)
{
    using K = TRecordKind;
    TRecord r{kind};
    switch (kind) {
    case K::MapMode: r.value = MapMode(); break;
    case K::WindowOrg: r.point = WindowOrg(); break;
    case K::ViewportOrg: r.point = ViewportOrg(); break;
    case K::WindowExt: r.size = WindowExt(); break;
    case K::ViewportExt: r.size = ViewportExt(); break;
    case K::TextAlign:
        // The canvas resolves the position itself, and text goes out on its
        // baseline (see DoTextOut).
        r.value = int(TextAlign() & ~TA_UPDATECP);
        if ((r.value & TA_BASELINE) != TA_BASELINE)
            r.value = (r.value & ~int(TA_BASELINE)) | int(TA_BASELINE);
        m_alignWritten = true;
        break;
    case K::BkMode: r.value = BkMode(); break;
    case K::BkColor: r.color = Rgb(BkColor()); break;
    case K::Rop2: r.value = m_rop; break;
    case K::TextColor:
        if (!m_textColor)
            return;
        r.color = *m_textColor;
        break;
    default: return;
    }
    Write(r);
}

int MetafileCanvas::AllocSlot()
{
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (!m_slots[i]) {
            m_slots[i] = true;
            return int(i) + m_firstSlot;
        }
    m_slots.push_back(true);
    m_maxSlots = std::max(m_maxSlots, int(m_slots.size()));
    return int(m_slots.size()) - 1 + m_firstSlot;
}

void MetafileCanvas::FreeSlot(int slot)
{
    const int i = slot - m_firstSlot;
    if (i >= 0 && i < int(m_slots.size()))
        m_slots[size_t(i)] = false;
}

void MetafileCanvas::AddBounds(const TRect& logical)
{
    if (!m_keepBounds)
        return;
    const TRect d = LPtoDP(logical);
    if (!m_bounds)
        m_bounds = d;
    else
        m_bounds = TRect(std::min(m_bounds->Left, d.Left), std::min(m_bounds->Top, d.Top),
                         std::max(m_bounds->Right, d.Right), std::max(m_bounds->Bottom, d.Bottom));
}

void MetafileCanvas::Select(const TObjectKey& key, const TFont* font)
{
    int& selected = m_selected[key.kind == TRecordKind::CreatePen ? 0 : key.kind == TRecordKind::CreateBrush ? 1 : 2];
    const auto same = std::find_if(m_objects.begin(), m_objects.end(), [&](const TObject& o) { return o.key == key; });
    if (same != m_objects.end()) {
        same->used = ++m_uses;
        if (selected != same->slot) {
            Record(TRecordKind::Select, same->slot);
            selected = same->slot;
        }
        return;
    }
    // A few objects of each kind stay for use again (a grid switches
    // between its letter and number fonts in every square); beyond that
    // the one unused longest goes, and the new one takes the lowest free
    // slot. The selected one is the latest used, so it never goes.
    auto oldest = m_objects.end();
    int count = 0;
    for (auto it = m_objects.begin(); it != m_objects.end(); ++it)
        if (it->key.kind == key.kind) {
            ++count;
            if (oldest == m_objects.end() || it->used < oldest->used)
                oldest = it;
        }
    if (count >= kObjectsPerKind) {
        Record(TRecordKind::Delete, oldest->slot);
        FreeSlot(oldest->slot);
        m_objects.erase(oldest);
    }
    TRecord r{key.kind};
    r.slot = AllocSlot();
    r.value = key.style;
    r.width = key.width;
    r.hatch = key.hatch;
    r.color = key.color;
    r.font = font;
    Write(r);
    Record(TRecordKind::Select, r.slot);
    selected = r.slot;
    m_objects.push_back(TObject{key, r.slot, ++m_uses});
}

void MetafileCanvas::SyncRop()
{
    const int rop = Rop2Code(PenMode());
    if (rop != m_rop) {
        Record(TRecordKind::Rop2, rop);
        m_rop = rop;
    }
}

void MetafileCanvas::SyncPen(bool clear)
{
    SyncRop();
    TObjectKey key{TRecordKind::CreatePen};
    key.style = clear ? gdi::PS_NULL : PenStyleCode(PenStyle());
    key.width = std::max(0, PenWidth());
    key.color = Rgb(PenColor());
    Select(key, nullptr);
}

void MetafileCanvas::SyncBrush(bool clear)
{
    TObjectKey key{TRecordKind::CreateBrush};
    key.style = gdi::BS_SOLID;
    key.color = Rgb(BrushColor());
    const TBrushStyle bs = clear ? bsClear : BrushStyle();
    if (bs == bsClear)
        key.style = gdi::BS_NULL;
    else if (bs != bsSolid) {
        key.style = gdi::BS_HATCHED;
        key.hatch = int(bs) - int(bsHorizontal);
    }
    Select(key, nullptr);
}

void MetafileCanvas::SyncFont()
{
    const TFont& f = Font();
    TObjectKey key{TRecordKind::CreateFont};
    key.width = FontHeight();
    key.name = f.Name();
    key.fontStyle = f.Style();
    key.charset = f.Charset();
    Select(key, &f);
    const TColor color = Rgb(f.Color());
    if (m_textColor != color) {
        m_textColor = color;
        WriteState(TRecordKind::TextColor);
    }
}

void MetafileCanvas::StateChanged(const QString& line)
{
    // The first word of the change names it.
    static const std::pair<QStringView, TRecordKind> kChanges[] = {
        {u"SetMapMode", TRecordKind::MapMode},         {u"SetWindowOrg", TRecordKind::WindowOrg},
        {u"SetViewportOrg", TRecordKind::ViewportOrg}, {u"SetWindowExt", TRecordKind::WindowExt},
        {u"SetViewportExt", TRecordKind::ViewportExt}, {u"SetTextAlign", TRecordKind::TextAlign},
        {u"SetBkMode", TRecordKind::BkMode},           {u"SetBkColor", TRecordKind::BkColor},
    };
    const QStringView word = QStringView(line).left(line.indexOf(u' '));
    for (const auto& [name, kind] : kChanges)
        if (word == name) {
            WriteState(kind);
            return;
        }
}

void MetafileCanvas::ReplayState()
{
    // Restoring the saved state also restored the mapping and objects of
    // that time: the present ones are written again.
    using K = TRecordKind;
    for (const K kind : {K::MapMode, K::WindowOrg, K::ViewportOrg})
        WriteState(kind);
    if (MapMode() == MM_ANISOTROPIC) {
        WriteState(K::WindowExt);
        WriteState(K::ViewportExt);
    }
    for (const K kind : {K::TextAlign, K::BkMode, K::BkColor, K::Rop2, K::TextColor})
        WriteState(kind);
    for (const int slot : m_selected)
        if (slot >= 0)
            Record(K::Select, slot);
}

void MetafileCanvas::ClipChanged()
{
    if (m_clipSaved) {
        Record(TRecordKind::RestoreDC);
        m_clipSaved = false;
        ReplayState();
    }
    if (HasClip()) {
        Record(TRecordKind::SaveDC);
        m_clipSaved = true;
        TRecord r{TRecordKind::IntersectClip};
        r.rect = ClipRect();
        Write(r);
    }
}

PainterCanvas& MetafileCanvas::Measure() const
{
    auto* self = const_cast<MetafileCanvas*>(this);
    if (!m_measure) {
        self->m_measureImage = std::make_unique<QImage>(8, 8, QImage::Format_RGB32);
        self->m_measureImage->setDotsPerMeterX(3780); // 96 pixels per inch
        self->m_measureImage->setDotsPerMeterY(3780);
        self->m_measure = std::make_unique<PainterCanvas>(self->m_measureImage.get());
    }
    PainterCanvas& m = *m_measure;
    m.SetMapMode(MapMode());
    if (MapMode() == MM_ANISOTROPIC) {
        m.SetWindowExt(WindowExt().cx, WindowExt().cy);
        m.SetViewportExt(ViewportExt().cx, ViewportExt().cy);
    }
    m.SetFont(Font());
    return m;
}

TTextMetric MetafileCanvas::GetTextMetrics() const
{
    TMeasured& m = Measured(*this);
    const auto it = m.metrics.constFind(Font().Size());
    if (it != m.metrics.cend())
        return *it;
    const TTextMetric tm = Measure().GetTextMetrics();
    m.metrics.insert(Font().Size(), tm);
    return tm;
}

int MetafileCanvas::TextWidth(const QString& text) const
{
    TMeasured& m = Measured(*this);
    const std::pair<int, QString> key(Font().Size(), text);
    const auto it = m.widths.constFind(key);
    if (it != m.widths.cend())
        return *it;
    if (m.widths.size() >= 8192)
        m.widths.clear();
    const int width = Measure().TextWidth(text);
    m.widths.insert(key, width);
    return width;
}

void MetafileCanvas::GlyphExtents(const QString& text, int& ascent, int& descent) const
{
    Measure().GlyphExtents(text, ascent, descent);
}

int MetafileCanvas::CellToCharHeight(int cellHeight) const
{
    TMeasured& m = Measured(*this);
    const auto it = m.charHeights.constFind(cellHeight);
    if (it != m.charHeights.cend())
        return *it;
    PainterCanvas& measure = Measure();
    measure.SetFontHeight(cellHeight);
    const int height = std::max(1, -measure.FontHeight());
    m.charHeights.insert(cellHeight, height);
    return height;
}

void MetafileCanvas::DoMoveTo(TPoint p)
{
    TRecord r{TRecordKind::MoveTo};
    r.point = p;
    Write(r);
}

void MetafileCanvas::DoLine(TPoint from, TPoint to)
{
    // A pen that draws nothing only moves: readers that ignore the mix
    // mode would draw the line.
    if (PenMode() == pmNop) {
        DoMoveTo(to);
        return;
    }
    SyncPen();
    AddBounds(
        TRect(std::min(from.X, to.X), std::min(from.Y, to.Y), std::max(from.X, to.X) + 1, std::max(from.Y, to.Y) + 1));
    TRecord r{TRecordKind::LineTo};
    r.point = to;
    Write(r);
}

void MetafileCanvas::DoPolyline(const std::vector<TPoint>& points)
{
    if (points.size() < 2)
        return;
    SyncPen();
    TRecord r{TRecordKind::Polyline};
    r.points = &points;
    Write(r);
}

void MetafileCanvas::DoPolygon(const std::vector<TPoint>& points)
{
    if (points.size() < 2)
        return;
    SyncPen();
    SyncBrush();
    TRecord r{TRecordKind::Polygon};
    r.points = &points;
    Write(r);
}

void MetafileCanvas::DoRectangle(const TRect& rect)
{
    SyncPen();
    SyncBrush();
    AddBounds(rect);
    TRecord r{TRecordKind::Rectangle};
    r.rect = rect;
    Write(r);
}

void MetafileCanvas::DoFillRect(const TRect& rect)
{
    if (rect.Right <= rect.Left || rect.Bottom <= rect.Top)
        return;
    SyncBrush();
    AddBounds(rect);
    TRecord r{TRecordKind::PatBlt};
    r.rect = rect;
    Write(r);
}

void MetafileCanvas::DoFrameRect(const TRect& rect)
{
    if (rect.Right <= rect.Left || rect.Bottom <= rect.Top)
        return;
    SyncBrush();
    AddBounds(rect);
    TRecord r{TRecordKind::PatBlt};
    for (const TRect& edge : {TRect(rect.Left, rect.Top, rect.Right, rect.Top + 1),
                              TRect(rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom),
                              TRect(rect.Left, rect.Top + 1, rect.Left + 1, rect.Bottom - 1),
                              TRect(rect.Right - 1, rect.Top + 1, rect.Right, rect.Bottom - 1)}) {
        r.rect = edge;
        Write(r);
    }
}

void MetafileCanvas::DoEllipse(const TRect& rect)
{
    SyncPen();
    SyncBrush();
    AddBounds(rect);
    TRecord r{TRecordKind::Ellipse};
    r.rect = rect;
    Write(r);
}

namespace {

// Where the ray from the box's centre through a radial point meets the
// ellipse in the box, in the box's own units: the same point on the device
// under any mapping, and free of a mapping whose device units are too
// coarse to hold it (a picture's window far larger than its viewport).
TPoint OnEllipse(const TRect& box, TPoint radial)
{
    const double cx = (box.Left + box.Right) / 2.0, cy = (box.Top + box.Bottom) / 2.0;
    const double rx = std::abs(box.Right - box.Left) / 2.0, ry = std::abs(box.Bottom - box.Top) / 2.0;
    const double dx = radial.X - cx, dy = radial.Y - cy;
    if (rx == 0 || ry == 0 || (dx == 0 && dy == 0))
        return TPoint(int(std::lround(cx + rx)), int(std::lround(cy)));
    const double t = 1 / std::sqrt((dx / rx) * (dx / rx) + (dy / ry) * (dy / ry));
    return TPoint(int(std::lround(cx + dx * t)), int(std::lround(cy + dy * t)));
}

} // namespace

void MetafileCanvas::DoArc(const ArcSpec& arc, std::optional<TPoint> lineFrom)
{
    const TPoint start = OnEllipse(arc.box, arc.radial1), end = OnEllipse(arc.box, arc.radial2);
    // With a pen that draws nothing an arc is only a way to move the pen
    // (to the arc's end when it goes on from the pen): readers that ignore
    // the mix mode would draw the line and the arc.
    if (PenMode() == pmNop) {
        if (lineFrom)
            DoMoveTo(end);
        return;
    }
    SyncPen();
    AddBounds(arc.box);
    TRecord r{lineFrom ? TRecordKind::ArcTo : TRecordKind::Arc};
    r.rect = arc.box;
    r.point = arc.radial1;
    r.point2 = arc.radial2;
    r.start = start;
    r.end = end;
    Write(r);
}

void MetafileCanvas::DoTextOut(int x, int y, const QString& text, const TRect* clip)
{
    if (text.isEmpty())
        return;
    SyncFont();
    const TSize ext = TextExtent(text);
    AddBounds(TRect(x - ext.cx, y - ext.cy, x + ext.cx, y + ext.cy));
    // A reader places text aligned on its top or bottom by the ascent or
    // descent of the font it finds, which may not be the font measured
    // here: the text would move within its cell. On its baseline it falls
    // where the drawing put it, so the reference point moves by the ascent
    // (descent) measured here, along the device's downward direction.
    const unsigned vertical = TextAlign() & TA_BASELINE;
    if (vertical != TA_BASELINE) {
        if (!m_alignWritten)
            WriteState(TRecordKind::TextAlign);
        const TTextMetric tm = PlainMetrics(Font(), FontHeight());
        const int down = LPtoDP(TPoint(0, 1000)).Y >= LPtoDP(TPoint(0, 0)).Y ? 1 : -1;
        y += vertical == TA_BOTTOM ? -down * tm.tmDescent : down * tm.tmAscent;
    }
    TRecord r{TRecordKind::Text};
    r.point = TPoint(x, y);
    r.text = &text;
    r.clip = clip;
    r.opaque = clip && BkMode() == OPAQUE;
    Write(r);
}

void MetafileCanvas::DoStretchDraw(const TRect& rect, const QImage& image)
{
    if (image.isNull())
        return;
    AddBounds(rect);
    TRecord r{TRecordKind::Image};
    r.rect = rect;
    r.image = &image;
    Write(r);
}

void MetafileCanvas::DocumentImage(const TRect& r, const std::function<void(TCanvas&, const TRect&)>& draw)
{
    const TRect d = LPtoDP(r);
    // Rich text becomes a picture at the device size, kept within reason.
    const int w = std::clamp(d.Right - d.Left, 1, 4096), h = std::clamp(d.Bottom - d.Top, 1, 4096);
    QImage image(w, h, QImage::Format_RGB32);
    if (image.isNull())
        return;
    image.fill(Qt::white);
    {
        PainterCanvas c(&image);
        draw(c, TRect(0, 0, w, h));
    }
    DoStretchDraw(r, image);
}

void MetafileCanvas::DoDrawDocument(const TRect& r, const QTextDocument& doc, bool clip)
{
    DocumentImage(r, [&](TCanvas& c, const TRect& area) { c.DrawDocument(area, doc, clip); });
}

void MetafileCanvas::DoDrawDocumentLines(const TRect& r, const QTextDocument& doc, int from, int to, double, double)
{
    DocumentImage(r, [&](TCanvas& c, const TRect& area) { c.DrawDocumentLines(area, doc, from, to); });
}

void MetafileCanvas::DoSmoothPolygon(const std::vector<TPoint>& points, TColor color, int, double width)
{
    const TColor oldColor = PenColor();
    const int oldWidth = PenWidth();
    SetPenColor(color);
    SetPenWidth(std::max(1, int(std::lround(width / std::max(1e-9, std::abs(ScaleX()))))));
    SyncPen();
    SyncBrush(true);
    TRecord r{TRecordKind::Polygon};
    r.points = &points;
    Write(r);
    SetPenColor(oldColor);
    SetPenWidth(oldWidth);
}

void MetafileCanvas::DoSmoothArc(const TRect& r, double startAngle, double sweepAngle, TColor color, int, double width)
{
    const TColor oldColor = PenColor();
    const int oldWidth = PenWidth();
    SetPenColor(color);
    SetPenWidth(std::max(1, int(std::lround(width / std::max(1e-9, std::abs(ScaleX()))))));
    SyncPen();
    const double cx = (r.Left + r.Right) / 2.0, cy = (r.Top + r.Bottom) / 2.0;
    auto at = [&](double deg) {
        const double a = deg * std::numbers::pi / 180;
        return TPoint(int(std::lround(cx + std::cos(a) * (r.Right - r.Left))),
                      int(std::lround(cy + std::sin(a) * (r.Bottom - r.Top))));
    };
    // Clockwise on the device from start; arcs run counterclockwise.
    const TPoint a = at(startAngle), b = at(startAngle + sweepAngle);
    AddBounds(r);
    TRecord arc{TRecordKind::Arc};
    arc.rect = r;
    const bool whole = std::abs(sweepAngle) >= 360;
    arc.point = !whole && sweepAngle >= 0 ? b : a;
    arc.point2 = whole ? a : sweepAngle >= 0 ? a : b;
    Write(arc);
    SetPenColor(oldColor);
    SetPenWidth(oldWidth);
}

QByteArray MetafileCanvas::MakeDib(const QImage& source, QByteArray* headerOut)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    const int w = image.width(), h = image.height();
    const int stride = (w * 3 + 3) & ~3;
    QByteArray header;
    PutLE(header, 40, 4);
    PutLE(header, uint32_t(w), 4);
    PutLE(header, uint32_t(h), 4);
    PutLE(header, 1, 2);
    PutLE(header, 24, 2);
    PutLE(header, 0, 4); // BI_RGB
    PutLE(header, uint32_t(stride * h), 4);
    PutLE(header, 3780, 4);
    PutLE(header, 3780, 4);
    PutLE(header, 0, 4);
    PutLE(header, 0, 4);
    QByteArray bits(qsizetype(stride) * h, '\0');
    for (int y = 0; y < h; ++y) {
        const uchar* src = image.constScanLine(h - 1 - y);
        char* dst = bits.data() + qsizetype(y) * stride;
        for (int x = 0; x < w; ++x) {
            dst[x * 3] = char(src[x * 3 + 2]);
            dst[x * 3 + 1] = char(src[x * 3 + 1]);
            dst[x * 3 + 2] = char(src[x * 3]);
        }
    }
    if (headerOut) {
        *headerOut = header;
        return bits;
    }
    return header + bits;
}

} // namespace qlx
