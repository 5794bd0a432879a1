#include "platform/MetafileCanvas.h"

#include "platform/PainterCanvas.h"

#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qlx {

namespace {

int PenStyleCode(TPenStyle s)
{
    switch (s) {
    case psDash:
        return gdi::PS_DASH;
    case psDot:
        return gdi::PS_DOT;
    case psDashDot:
        return gdi::PS_DASHDOT;
    case psDashDotDot:
        return gdi::PS_DASHDOTDOT;
    case psClear:
        return gdi::PS_NULL;
    default:
        return gdi::PS_SOLID;
    }
}

int Rop2Code(TPenMode m)
{
    switch (m) {
    case pmNop:
        return gdi::R2_NOP;
    case pmNot:
        return gdi::R2_NOT;
    case pmXor:
        return gdi::R2_XORPEN;
    default:
        return gdi::R2_COPYPEN;
    }
}

TColor Rgb(TColor c) { return ColorToRGB(c) & 0xFFFFFF; }

void PutLE(QByteArray& b, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

} // namespace

MetafileCanvas::MetafileCanvas(int width, int height) : m_width(std::max(1, width)), m_height(std::max(1, height)) {}

MetafileCanvas::~MetafileCanvas() = default;

int MetafileCanvas::AllocSlot()
{
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (!m_slots[i]) {
            m_slots[i] = true;
            return int(i) + FirstSlot();
        }
    m_slots.push_back(true);
    m_maxSlots = std::max(m_maxSlots, int(m_slots.size()));
    return int(m_slots.size()) - 1 + FirstSlot();
}

void MetafileCanvas::FreeSlot(int slot)
{
    const int i = slot - FirstSlot();
    if (i >= 0 && i < int(m_slots.size()))
        m_slots[size_t(i)] = false;
}

void MetafileCanvas::AddBounds(const TRect& logical)
{
    const TRect d = LPtoDP(logical);
    if (!m_bounds)
        m_bounds = d;
    else
        m_bounds = TRect(std::min(m_bounds->Left, d.Left), std::min(m_bounds->Top, d.Top),
                         std::max(m_bounds->Right, d.Right), std::max(m_bounds->Bottom, d.Bottom));
}

void MetafileCanvas::Select(TObj& obj, const QString& key, TObjKind, const std::function<void(int)>& create)
{
    if (obj.slot >= 0 && obj.key == key)
        return;
    // The new object takes the lowest free slot while the old one is still
    // selected; then the old one goes.
    const int slot = AllocSlot();
    create(slot);
    RecSelect(slot);
    if (obj.slot >= 0) {
        RecDelete(obj.slot);
        FreeSlot(obj.slot);
    }
    obj.slot = slot;
    obj.key = key;
}

void MetafileCanvas::SyncRop()
{
    const int rop = Rop2Code(PenMode());
    if (rop != m_rop) {
        RecRop2(rop);
        m_rop = rop;
    }
}

void MetafileCanvas::SyncPen(bool clear)
{
    SyncRop();
    const int style = clear ? gdi::PS_NULL : PenStyleCode(PenStyle());
    const int width = std::max(0, PenWidth());
    const TColor color = Rgb(PenColor());
    const QString key = QStringLiteral("%1/%2/%3").arg(style).arg(width).arg(color);
    Select(m_pen, key, TObjKind::Pen, [&](int slot) { RecCreatePen(slot, style, width, color); });
}

void MetafileCanvas::SyncBrush(bool clear)
{
    int style = gdi::BS_SOLID, hatch = 0;
    const TBrushStyle bs = clear ? bsClear : BrushStyle();
    if (bs == bsClear)
        style = gdi::BS_NULL;
    else if (bs != bsSolid) {
        style = gdi::BS_HATCHED;
        hatch = int(bs) - int(bsHorizontal);
    }
    const TColor color = Rgb(BrushColor());
    const QString key = QStringLiteral("%1/%2/%3").arg(style).arg(hatch).arg(color);
    Select(m_brush, key, TObjKind::Brush, [&](int slot) { RecCreateBrush(slot, style, color, hatch); });
}

void MetafileCanvas::SyncFont()
{
    const TFont& f = Font();
    const int height = FontHeight();
    const QString key = QStringLiteral("%1/%2/%3/%4").arg(f.Name()).arg(height).arg(int(f.Style())).arg(int(f.Charset()));
    Select(m_font, key, TObjKind::Font, [&](int slot) { RecCreateFont(slot, f, height); });
    const TColor color = Rgb(f.Color());
    if (m_textColor != color) {
        RecTextColor(color);
        m_textColor = color;
    }
}

void MetafileCanvas::StateChanged(const QString& line)
{
    const QString word = line.section(u' ', 0, 0);
    if (word == QLatin1String("SetMapMode"))
        RecMapMode(MapMode());
    else if (word == QLatin1String("SetWindowOrg"))
        RecWindowOrg(WindowOrg());
    else if (word == QLatin1String("SetViewportOrg"))
        RecViewportOrg(ViewportOrg());
    else if (word == QLatin1String("SetWindowExt"))
        RecWindowExt(WindowExt());
    else if (word == QLatin1String("SetViewportExt"))
        RecViewportExt(ViewportExt());
    else if (word == QLatin1String("SetTextAlign"))
        RecTextAlign(TextAlign() & ~TA_UPDATECP); // the canvas resolves the position itself
    else if (word == QLatin1String("SetBkMode"))
        RecBkMode(BkMode());
    else if (word == QLatin1String("SetBkColor"))
        RecBkColor(Rgb(BkColor()));
}

void MetafileCanvas::ReplayState()
{
    // Restoring the saved state also restored the mapping and objects of
    // that time: the present ones are written again.
    RecMapMode(MapMode());
    RecWindowOrg(WindowOrg());
    RecViewportOrg(ViewportOrg());
    if (MapMode() == MM_ANISOTROPIC) {
        RecWindowExt(WindowExt());
        RecViewportExt(ViewportExt());
    }
    RecTextAlign(TextAlign() & ~TA_UPDATECP);
    RecBkMode(BkMode());
    RecBkColor(Rgb(BkColor()));
    RecRop2(m_rop);
    if (m_textColor)
        RecTextColor(*m_textColor);
    for (const TObj* o : {&m_pen, &m_brush, &m_font})
        if (o->slot >= 0)
            RecSelect(o->slot);
}

void MetafileCanvas::ClipChanged()
{
    if (m_clipSaved) {
        RecRestoreDC();
        m_clipSaved = false;
        ReplayState();
    }
    if (HasClip()) {
        RecSaveDC();
        m_clipSaved = true;
        RecIntersectClip(ClipRect());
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

TTextMetric MetafileCanvas::GetTextMetrics() const { return Measure().GetTextMetrics(); }

int MetafileCanvas::TextWidth(const QString& text) const { return Measure().TextWidth(text); }

void MetafileCanvas::GlyphExtents(const QString& text, int& ascent, int& descent) const
{
    Measure().GlyphExtents(text, ascent, descent);
}

int MetafileCanvas::CellToCharHeight(int cellHeight) const
{
    PainterCanvas& m = Measure();
    m.SetFontHeight(cellHeight);
    return std::max(1, -m.FontHeight());
}

void MetafileCanvas::DoMoveTo(TPoint p) { RecMoveTo(p); }

void MetafileCanvas::DoLine(TPoint from, TPoint to)
{
    SyncPen();
    AddBounds(TRect(std::min(from.X, to.X), std::min(from.Y, to.Y), std::max(from.X, to.X) + 1,
                    std::max(from.Y, to.Y) + 1));
    RecLineTo(to);
}

void MetafileCanvas::DoPolyline(const std::vector<TPoint>& points)
{
    if (points.size() < 2)
        return;
    SyncPen();
    RecPoly(points, false);
}

void MetafileCanvas::DoPolygon(const std::vector<TPoint>& points)
{
    if (points.size() < 2)
        return;
    SyncPen();
    SyncBrush();
    RecPoly(points, true);
}

void MetafileCanvas::DoRectangle(const TRect& r)
{
    SyncPen();
    SyncBrush();
    AddBounds(r);
    RecRectangle(r);
}

void MetafileCanvas::DoFillRect(const TRect& r)
{
    if (r.Right <= r.Left || r.Bottom <= r.Top)
        return;
    SyncBrush();
    AddBounds(r);
    RecPatBlt(r);
}

void MetafileCanvas::DoFrameRect(const TRect& r)
{
    if (r.Right <= r.Left || r.Bottom <= r.Top)
        return;
    SyncBrush();
    AddBounds(r);
    RecPatBlt(TRect(r.Left, r.Top, r.Right, r.Top + 1));
    RecPatBlt(TRect(r.Left, r.Bottom - 1, r.Right, r.Bottom));
    RecPatBlt(TRect(r.Left, r.Top + 1, r.Left + 1, r.Bottom - 1));
    RecPatBlt(TRect(r.Right - 1, r.Top + 1, r.Right, r.Bottom - 1));
}

void MetafileCanvas::DoEllipse(const TRect& r)
{
    SyncPen();
    SyncBrush();
    AddBounds(r);
    RecEllipse(r);
}

void MetafileCanvas::DoArc(const ArcSpec& arc, std::optional<TPoint> lineFrom)
{
    SyncPen();
    AddBounds(arc.box);
    const QPointF s = DPtoLPF(arc.start), e = DPtoLPF(arc.end);
    RecArc(arc.box, arc.radial1, arc.radial2, lineFrom.has_value(),
           TPoint(int(std::lround(s.x())), int(std::lround(s.y()))), TPoint(int(std::lround(e.x())), int(std::lround(e.y()))));
}

void MetafileCanvas::DoTextOut(int x, int y, const QString& text, const TRect* clip)
{
    if (text.isEmpty())
        return;
    SyncFont();
    const TSize ext = TextExtent(text);
    AddBounds(TRect(x - ext.cx, y - ext.cy, x + ext.cx, y + ext.cy));
    RecText(x, y, text, clip, clip && BkMode() == OPAQUE);
}

void MetafileCanvas::DoStretchDraw(const TRect& r, const QImage& image)
{
    if (image.isNull())
        return;
    AddBounds(r);
    RecImage(r, image);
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
    AddBounds(r);
    RecImage(r, image);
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
    RecPoly(points, true);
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
    if (std::abs(sweepAngle) >= 360)
        RecArc(r, a, a, false, a, a);
    else if (sweepAngle >= 0)
        RecArc(r, b, a, false, b, a);
    else
        RecArc(r, a, b, false, a, b);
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
