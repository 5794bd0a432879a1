#include "platform/PainterCanvas.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

#include <QFontMetricsF>
#include <QHash>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>

#include <cmath>
#include <stdexcept>
#include <numbers>

namespace qlx {

namespace {

int RoundHalfUp(double v)
{
    return int(std::floor(v + 0.5));
}

// From this size on (in device pixels) the painter draws text from its
// outlines, glyph by glyph, instead of from its cache of glyph pictures.
constexpr double kOutlineTextPixels = 64;

// The outline of a text in a font, as the painter would fill it. Large
// text is drawn from outlines that are made once per font and text: a
// grid draws the same few letters and numbers hundreds of times, and
// making an outline (loading and hinting every glyph) costs far more
// than filling it.
const QPainterPath& TextOutline(const QFont& font, const QString& text)
{
    thread_local QHash<std::pair<QFont, QString>, QPainterPath> outlines;
    const std::pair<QFont, QString> key(font, text);
    const auto it = outlines.constFind(key);
    if (it != outlines.cend())
        return *it;
    if (outlines.size() >= 1024)
        outlines.clear();
    QPainterPath path;
    path.addText(QPointF(0, 0), font, text);
    return *outlines.insert(key, path);
}

// Device-pixel dash patterns of one-pixel styled pens (on, off, ...).
QList<qreal> DashPattern(TPenStyle s)
{
    switch (s) {
    case psDash: return {18, 6};
    case psDot: return {3, 3};
    case psDashDot: return {9, 6, 3, 6};
    case psDashDotDot: return {9, 3, 3, 3, 3, 3};
    default: return {};
    }
}

Qt::BrushStyle HatchPattern(TBrushStyle s)
{
    switch (s) {
    case bsHorizontal: return Qt::HorPattern;
    case bsVertical: return Qt::VerPattern;
    case bsFDiagonal: return Qt::FDiagPattern;
    case bsBDiagonal: return Qt::BDiagPattern;
    case bsCross: return Qt::CrossPattern;
    case bsDiagCross: return Qt::DiagCrossPattern;
    case bsSolid: return Qt::SolidPattern;
    default: return Qt::NoBrush;
    }
}

} // namespace

PainterCanvas::PainterCanvas(QPaintDevice* device)
    : m_own(std::make_unique<QPainter>(device))
{
    m_p = m_own.get();
    if (!m_p->isActive())
        throw std::runtime_error("The picture cannot be drawn: the target could not be opened for painting.");
    m_raster = m_p->paintEngine() && m_p->paintEngine()->type() == QPaintEngine::Raster;
    m_p->setRenderHint(QPainter::Antialiasing, false);
    m_p->setRenderHint(QPainter::TextAntialiasing, true);
}

PainterCanvas::PainterCanvas(QPainter* painter)
    : m_p(painter)
{
    if (!m_p || !m_p->isActive())
        throw std::runtime_error("The picture cannot be drawn: the painter is not active.");
    m_raster = m_p->paintEngine() && m_p->paintEngine()->type() == QPaintEngine::Raster;
    m_p->save();
    m_p->setRenderHint(QPainter::Antialiasing, false);
    m_p->setRenderHint(QPainter::TextAntialiasing, true);
    if (m_p->hasClipping())
        SetClipRect(TRect::FromQRect(m_p->clipBoundingRect().toAlignedRect()));
}

PainterCanvas::~PainterCanvas()
{
    if (m_own)
        m_own->end();
    else
        m_p->restore();
}

// ------------------------------------------------------------------ target

int PainterCanvas::PixelsPerInchX() const
{
    return m_p->device()->logicalDpiX();
}

int PainterCanvas::PixelsPerInchY() const
{
    return m_p->device()->logicalDpiY();
}

TRect PainterCanvas::DeviceBounds() const
{
    return TRect(0, 0, m_p->device()->width(), m_p->device()->height());
}

void PainterCanvas::ClipChanged()
{
    if (auto clip = DeviceClip())
        m_p->setClipRect(clip->ToQRect());
    else
        m_p->setClipping(false);
}

// ------------------------------------------------------------------ fonts

const PainterCanvas::DeviceFont& PainterCanvas::MakeDeviceFont() const
{
    double sx = std::abs(ScaleX()), sy = std::abs(ScaleY());
    // Fonts are realized at a whole number of device pixels, as the
    // measurements that the drawing code makes assume.
    int em = std::max(1, RoundHalfUp(FontCharHeight() * sy));
    double stretch = sx / sy;
    if (m_fontCache && m_fontCache->em == em && m_fontCache->stretch == stretch && m_fontCache->source == Font())
        return *m_fontCache;
    DeviceFont f;
    f.source = Font();
    f.em = em;
    f.stretch = stretch;
    f.font = Font().Font();
    f.font.setPixelSize(f.em);
    f.font.setStyleStrategy(QFont::PreferAntialias);
    f.metrics = std::make_shared<QFontMetricsF>(f.font, m_p->device());
    const QFontMetricsF& fm = *f.metrics;
    f.ascent = std::round(fm.ascent());
    f.descent = std::round(fm.descent());
    f.leading = std::max(0.0, std::round(fm.leading()));
    f.average = fm.averageCharWidth() * f.stretch;
    f.maxWidth = fm.maxWidth() * f.stretch;
    m_fontCache = std::move(f);
    return *m_fontCache;
}

TTextMetric PainterCanvas::GetTextMetrics() const
{
    const DeviceFont& f = MakeDeviceFont();
    double sx = std::abs(ScaleX()), sy = std::abs(ScaleY());
    TTextMetric tm;
    tm.tmHeight = RoundHalfUp((f.ascent + f.descent) / sy);
    tm.tmAscent = RoundHalfUp(f.ascent / sy);
    tm.tmDescent = tm.tmHeight - tm.tmAscent;
    tm.tmInternalLeading = std::max(0, tm.tmHeight - FontCharHeight());
    tm.tmExternalLeading = RoundHalfUp(f.leading / sy);
    tm.tmAveCharWidth = std::max(1, RoundHalfUp(f.average / sx));
    tm.tmMaxCharWidth = std::max(1, RoundHalfUp(f.maxWidth / sx));
    return tm;
}

int PainterCanvas::TextWidth(const QString& text) const
{
    if (text.isEmpty())
        return 0;
    const DeviceFont& f = MakeDeviceFont();
    return RoundHalfUp(f.metrics->horizontalAdvance(text) * f.stretch / std::abs(ScaleX()));
}

void PainterCanvas::GlyphExtents(const QString& text, int& ascent, int& descent) const
{
    const DeviceFont& f = MakeDeviceFont();
    const QRectF ink = f.metrics->tightBoundingRect(text);
    if (text.isEmpty() || ink.isEmpty()) {
        ascent = descent = 0;
        return;
    }
    const double sy = std::abs(ScaleY());
    ascent = std::max(0, RoundHalfUp(-ink.top() / sy));
    descent = std::max(0, RoundHalfUp(ink.bottom() / sy));
}

int PainterCanvas::CellToCharHeight(int cellHeight) const
{
    // The font's cell (ascent + descent) in proportion to its em.
    QFont probe = Font().Font();
    probe.setPixelSize(1000);
    QFontMetricsF fm(probe, m_p->device());
    double cell = fm.ascent() + fm.descent();
    if (cell <= 0)
        return cellHeight;
    return std::max(1, RoundHalfUp(cellHeight * 1000.0 / cell));
}

// ------------------------------------------------------------------ pens and brushes

int PainterCanvas::DevicePenWidth() const
{
    if (PenWidth() == 0)
        return 1;
    return std::max(1, RoundHalfUp(PenWidth() * std::abs(ScaleX())));
}

bool PainterCanvas::PenDraws() const
{
    return PenStyle() != psClear && PenMode() != pmNop;
}

QPen PainterCanvas::MakePen() const
{
    if (PenStyle() == psClear)
        return Qt::NoPen;
    QPen pen(ToQColor(PenColor()));
    int w = DevicePenWidth();
    if (w <= 1) {
        pen.setWidth(1);
        pen.setCosmetic(true);
        pen.setCapStyle(Qt::FlatCap);
        pen.setJoinStyle(Qt::MiterJoin);
        if (PenStyle() != psSolid)
            pen.setDashPattern(DashPattern(PenStyle()));
    } else {
        // Wide pens are solid with round ends and joins.
        pen.setWidth(w);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    return pen;
}

QBrush PainterCanvas::MakeBrush() const
{
    if (BrushStyle() == bsClear)
        return Qt::NoBrush;
    return QBrush(ToQColor(BrushColor()), HatchPattern(BrushStyle()));
}

bool PainterCanvas::BeginShape()
{
    if (PenMode() == pmNop)
        return false;
    m_p->save();
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    if (m_raster && PenMode() == pmXor)
        mode = QPainter::RasterOp_SourceXorDestination;
    else if (m_raster && PenMode() == pmNot)
        mode = QPainter::RasterOp_NotDestination;
    m_p->setCompositionMode(mode);
    // Gaps of styled lines and hatches take the background colour when the
    // background mode is opaque.
    m_p->setBackgroundMode(BkMode() == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    m_p->setBackground(ToQColor(BkColor()));
    return true;
}

void PainterCanvas::EndShape()
{
    m_p->restore();
}

void PainterCanvas::SolidFill(const QRect& r, TColor color)
{
    if (r.isEmpty())
        return;
    m_p->fillRect(r, ToQColor(color));
}

void PainterCanvas::BrushFill(const QRect& r)
{
    if (r.isEmpty() || BrushStyle() == bsClear)
        return;
    if (BrushStyle() == bsSolid) {
        m_p->fillRect(r, ToQColor(BrushColor()));
        return;
    }
    if (BkMode() == OPAQUE)
        m_p->fillRect(r, ToQColor(BkColor()));
    m_p->fillRect(r, MakeBrush());
}

void PainterCanvas::ThinLine(QPoint a, QPoint b)
{
    if (a == b)
        return;
    if (PenStyle() == psSolid && (a.y() == b.y() || a.x() == b.x())) {
        // Straight runs as pixel rectangles: exact, and a single rectangle
        // in vector output.
        QRect r;
        if (a.y() == b.y())
            r = a.x() < b.x() ? QRect(a.x(), a.y(), b.x() - a.x(), 1) : QRect(b.x() + 1, a.y(), a.x() - b.x(), 1);
        else
            r = a.y() < b.y() ? QRect(a.x(), a.y(), 1, b.y() - a.y()) : QRect(a.x(), b.y() + 1, 1, a.y() - b.y());
        SolidFill(r, PenColor());
        return;
    }
    if (PenStyle() == psSolid && m_raster) {
        // Slanted runs pixel by pixel from the start, so that the end point
        // is the one left out whichever way the line runs.
        int dx = b.x() - a.x(), dy = b.y() - a.y();
        int steps = std::max(std::abs(dx), std::abs(dy));
        QPolygon pixels;
        pixels.reserve(steps);
        for (int i = 0; i < steps; ++i) {
            int x = a.x() + int(std::floor(double(i) * dx / steps + 0.5));
            int y = a.y() + int(std::floor(double(i) * dy / steps + 0.5));
            pixels << QPoint(x, y);
        }
        m_p->setPen(MakePen());
        m_p->drawPoints(pixels);
        return;
    }
    // Styled pens and vector targets: a flat-capped one-pixel line.
    m_p->setPen(MakePen());
    m_p->drawLine(a, b);
}

// ------------------------------------------------------------------ lines

void PainterCanvas::DoLine(TPoint from, TPoint to)
{
    if (!PenDraws() || !BeginShape())
        return;
    QPoint a = LPtoDP(from).ToQPoint(), b = LPtoDP(to).ToQPoint();
    if (ThinPen()) {
        ThinLine(a, b);
    } else {
        m_p->setPen(MakePen());
        m_p->drawLine(a, b);
    }
    EndShape();
}

void PainterCanvas::DoPolyline(const std::vector<TPoint>& points)
{
    if (!PenDraws() || !BeginShape())
        return;
    if (ThinPen()) {
        for (size_t i = 1; i < points.size(); ++i)
            ThinLine(LPtoDP(points[i - 1]).ToQPoint(), LPtoDP(points[i]).ToQPoint());
    } else {
        QPolygon poly;
        for (const TPoint& p : points)
            poly << LPtoDP(p).ToQPoint();
        m_p->setPen(MakePen());
        m_p->drawPolyline(poly);
    }
    EndShape();
}

void PainterCanvas::DoPolygon(const std::vector<TPoint>& points)
{
    if (!BeginShape())
        return;
    QPolygon poly;
    for (const TPoint& p : points)
        poly << LPtoDP(p).ToQPoint();
    if (BrushStyle() != bsClear) {
        m_p->setPen(Qt::NoPen);
        m_p->setBrush(MakeBrush());
        m_p->drawPolygon(poly, Qt::OddEvenFill);
    }
    if (PenStyle() != psClear) {
        m_p->setBrush(Qt::NoBrush);
        if (ThinPen()) {
            for (qsizetype i = 0; i < poly.size(); ++i)
                ThinLine(poly[i], poly[(i + 1) % poly.size()]);
        } else {
            m_p->setPen(MakePen());
            m_p->drawPolygon(poly);
        }
    }
    EndShape();
}

// ------------------------------------------------------------------ rectangles

void PainterCanvas::DoFillRect(const TRect& r)
{
    QRect d = LPtoDP(r).ToQRect();
    BrushFill(d);
}

void PainterCanvas::DoFrameRect(const TRect& r)
{
    TRect d = LPtoDP(r);
    if (d.IsEmpty() || BrushStyle() == bsClear)
        return;
    int tx = std::max(1, RoundHalfUp(std::abs(ScaleX())));
    int ty = std::max(1, RoundHalfUp(std::abs(ScaleY())));
    if (d.Width() <= 2 * tx || d.Height() <= 2 * ty) {
        BrushFill(d.ToQRect());
        return;
    }
    BrushFill(TRect(d.Left, d.Top, d.Right, d.Top + ty).ToQRect());
    BrushFill(TRect(d.Left, d.Bottom - ty, d.Right, d.Bottom).ToQRect());
    BrushFill(TRect(d.Left, d.Top + ty, d.Left + tx, d.Bottom - ty).ToQRect());
    BrushFill(TRect(d.Right - tx, d.Top + ty, d.Right, d.Bottom - ty).ToQRect());
}

void PainterCanvas::DoRectangle(const TRect& r)
{
    TRect d = LPtoDP(r);
    if (d.IsEmpty() || !BeginShape())
        return;
    if (PenStyle() == psClear) {
        // Without an outline the fill stops one pixel short on the right and
        // at the bottom, where the outline would have been.
        BrushFill(QRect(d.Left, d.Top, d.Width() - 1, d.Height() - 1));
    } else if (ThinPen() && PenStyle() == psSolid) {
        BrushFill(QRect(d.Left + 1, d.Top + 1, d.Width() - 2, d.Height() - 2));
        // The outline as four strips that do not overlap (exclusive modes
        // such as xor must touch each pixel once).
        SolidFill(QRect(d.Left, d.Top, d.Width(), 1), PenColor());
        if (d.Height() > 1)
            SolidFill(QRect(d.Left, d.Bottom - 1, d.Width(), 1), PenColor());
        SolidFill(QRect(d.Left, d.Top + 1, 1, d.Height() - 2), PenColor());
        if (d.Width() > 1)
            SolidFill(QRect(d.Right - 1, d.Top + 1, 1, d.Height() - 2), PenColor());
    } else if (ThinPen()) {
        BrushFill(QRect(d.Left + 1, d.Top + 1, d.Width() - 2, d.Height() - 2));
        m_p->setPen(MakePen());
        m_p->setBrush(Qt::NoBrush);
        m_p->drawRect(QRect(d.Left, d.Top, d.Width() - 1, d.Height() - 1));
    } else {
        // A wide pen is centred on the outermost pixels of the rectangle.
        int w = DevicePenWidth();
        int lo = (w - 1) / 2, hi = w - 1 - lo;
        TRect outer(d.Left - lo, d.Top - lo, d.Right + hi, d.Bottom + hi);
        TRect inner(d.Left + hi + 1, d.Top + hi + 1, d.Right - 1 - lo, d.Bottom - 1 - lo);
        if (!inner.IsEmpty())
            BrushFill(inner.ToQRect());
        if (inner.IsEmpty()) {
            SolidFill(outer.ToQRect(), PenColor());
        } else {
            SolidFill(QRect(outer.Left, outer.Top, outer.Width(), inner.Top - outer.Top), PenColor());
            SolidFill(QRect(outer.Left, inner.Bottom, outer.Width(), outer.Bottom - inner.Bottom), PenColor());
            SolidFill(QRect(outer.Left, inner.Top, inner.Left - outer.Left, inner.Height()), PenColor());
            SolidFill(QRect(inner.Right, inner.Top, outer.Right - inner.Right, inner.Height()), PenColor());
        }
    }
    EndShape();
}

void PainterCanvas::DoEllipse(const TRect& r)
{
    TRect d = LPtoDP(r);
    if (d.IsEmpty() || !BeginShape())
        return;
    m_p->setBrush(MakeBrush());
    m_p->setPen(MakePen());
    // An integer rectangle of width w covers w + 1 pixels with a pen.
    m_p->drawEllipse(QRect(d.Left, d.Top, d.Width() - 1, d.Height() - 1));
    EndShape();
}

void PainterCanvas::DoArc(const ArcSpec& arc, std::optional<TPoint> lineFrom)
{
    if (!PenDraws() || !BeginShape())
        return;
    QPoint start(RoundHalfUp(arc.start.x()), RoundHalfUp(arc.start.y()));
    if (lineFrom) {
        QPoint from = LPtoDP(*lineFrom).ToQPoint();
        if (ThinPen()) {
            ThinLine(from, start);
        } else {
            m_p->setPen(MakePen());
            m_p->drawLine(from, start);
        }
    }
    QRectF box(arc.centre.x() - arc.rx, arc.centre.y() - arc.ry, 2 * arc.rx, 2 * arc.ry);
    QPainterPath path;
    const double deg = 180 / std::numbers::pi;
    path.arcMoveTo(box, arc.startAngle * deg);
    path.arcTo(box, arc.startAngle * deg, arc.sweep * deg);
    m_p->setPen(MakePen());
    m_p->setBrush(Qt::NoBrush);
    m_p->drawPath(path);
    EndShape();
}

// ------------------------------------------------------------------ text

void PainterCanvas::DoTextOut(int x, int y, const QString& text, const TRect* clip)
{
    const DeviceFont f = MakeDeviceFont();
    double width = f.metrics->horizontalAdvance(text) * f.stretch;
    QPoint ref = LPtoDP(TPoint(x, y)).ToQPoint();
    unsigned align = TextAlign();
    double left = ref.x();
    switch (align & TA_CENTER) {
    case TA_CENTER: left -= width / 2; break;
    case TA_RIGHT: left -= width; break;
    default: break;
    }
    double baseline = ref.y();
    switch (align & TA_BASELINE) {
    case TA_BASELINE: break;
    case TA_BOTTOM: baseline -= f.descent; break;
    default: baseline += f.ascent; break;
    }
    m_p->save();
    if (clip) {
        QRect c = LPtoDP(*clip).ToQRect();
        m_p->setClipRect(c, Qt::IntersectClip);
        if (BkMode() == OPAQUE)
            m_p->fillRect(c, ToQColor(BkColor()));
    } else if (BkMode() == OPAQUE && !text.isEmpty()) {
        QRectF box(left, baseline - f.ascent, width, f.ascent + f.descent);
        m_p->fillRect(box.toAlignedRect(), ToQColor(BkColor()));
    }
    if (!text.isEmpty()) {
        m_p->translate(left, baseline);
        if (f.stretch != 1)
            m_p->scale(f.stretch, 1);
        if (m_raster && f.em * std::sqrt(std::abs(m_p->worldTransform().determinant())) >= kOutlineTextPixels) {
            m_p->setRenderHint(QPainter::Antialiasing, true);
            m_p->fillPath(TextOutline(f.font, text), ToQColor(Font().Color()));
        } else {
            m_p->setFont(f.font);
            m_p->setPen(ToQColor(Font().Color()));
            m_p->setBackgroundMode(Qt::TransparentMode);
            m_p->drawText(QPointF(0, 0), text);
        }
    }
    m_p->restore();
}

// ------------------------------------------------------------------ images

void PainterCanvas::DoStretchDraw(const TRect& r, const QImage& image)
{
    TPoint a = LPtoDP(TPoint(r.Left, r.Top));
    TPoint b = LPtoDP(TPoint(r.Right, r.Bottom));
    TRect target = TRect(a.X, a.Y, b.X, b.Y).Normalized();
    if (target.IsEmpty())
        return;
    // A rectangle that runs backwards on the device mirrors the picture.
    QImage img = image;
    bool mirrorX = a.X > b.X, mirrorY = a.Y > b.Y;
    if (mirrorX || mirrorY)
        img = image.mirrored(mirrorX, mirrorY);
    m_p->save();
    m_p->setRenderHint(QPainter::SmoothPixmapTransform, true);
    m_p->drawImage(target.ToQRect(), img);
    m_p->restore();
}

void PainterCanvas::DoDrawDocument(const TRect& r, const QTextDocument& doc, bool clip)
{
    // Corners mapped one by one: on a y-up target the logical top is the
    // larger y, and the text still reads downwards from the device top.
    const QPointF a = LPtoDPF(r.Left, r.Top), b = LPtoDPF(r.Right, r.Bottom);
    const QRectF target = QRectF(a, b).normalized();
    const double width = doc.textWidth() > 0 ? doc.textWidth() : doc.size().width();
    if (target.width() <= 0 || width <= 0)
        return;
    const double scale = target.width() / width;
    m_p->save();
    m_p->setRenderHint(QPainter::Antialiasing, true);
    m_p->setRenderHint(QPainter::TextAntialiasing, true);
    m_p->translate(target.topLeft());
    m_p->scale(scale, scale);
    const QRectF area(0, 0, width, clip ? target.height() / scale : doc.size().height());
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = area;
    if (clip)
        m_p->setClipRect(area, Qt::IntersectClip);
    doc.documentLayout()->draw(m_p, context);
    m_p->restore();
}

void PainterCanvas::DoDrawDocumentLines(const TRect& r, const QTextDocument& doc, int /*from*/, int /*to*/, double top,
                                        double bottom)
{
    const QPointF a = LPtoDPF(r.Left, r.Top), b = LPtoDPF(r.Right, r.Bottom);
    const QRectF target = QRectF(a, b).normalized();
    const double width = doc.textWidth() > 0 ? doc.textWidth() : doc.size().width();
    if (target.width() <= 0 || width <= 0 || bottom <= top)
        return;
    const double scale = target.width() / width;
    m_p->save();
    m_p->setRenderHint(QPainter::Antialiasing, true);
    m_p->setRenderHint(QPainter::TextAntialiasing, true);
    m_p->translate(target.topLeft());
    m_p->scale(scale, scale);
    m_p->translate(0, -top);
    // Only the band shows: the lines before and after it belong to other
    // columns, and a line taller than the rectangle is cut at its bottom.
    const QRectF area(0, top, width, std::min(bottom - top, target.height() / scale));
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = area;
    m_p->setClipRect(area, Qt::IntersectClip);
    doc.documentLayout()->draw(m_p, context);
    m_p->restore();
}

// ------------------------------------------------------------------ smooth outlines

void PainterCanvas::DoSmoothPolygon(const std::vector<TPoint>& points, TColor color, int alpha, double width)
{
    QPolygonF poly;
    for (const TPoint& p : points)
        poly << LPtoDPF(p.X, p.Y) + QPointF(0.5, 0.5); // onto the pixel centres
    QColor c = ToQColor(color);
    c.setAlpha(alpha);
    m_p->save();
    m_p->setRenderHint(QPainter::Antialiasing, true);
    QPen pen(c, width);
    pen.setJoinStyle(Qt::MiterJoin);
    m_p->setPen(pen);
    m_p->setBrush(Qt::NoBrush);
    m_p->drawPolygon(poly);
    m_p->restore();
}

void PainterCanvas::DoSmoothArc(const TRect& r, double startAngle, double sweepAngle, TColor color, int alpha,
                                double width)
{
    QPointF a = LPtoDPF(r.Left, r.Top), b = LPtoDPF(r.Right, r.Bottom);
    QRectF box = QRectF(a, b).normalized().translated(0.5, 0.5);
    if (box.isEmpty())
        return;
    QColor c = ToQColor(color);
    c.setAlpha(alpha);
    m_p->save();
    m_p->setRenderHint(QPainter::Antialiasing, true);
    m_p->setPen(QPen(c, width));
    m_p->setBrush(Qt::NoBrush);
    if (std::abs(sweepAngle) >= 360) {
        m_p->drawEllipse(box);
    } else {
        // Angles given clockwise on the device and measured on the ellipse
        // itself; the painter wants counterclockwise parametric angles.
        const double rad = std::numbers::pi / 180;
        auto parametric = [&](double clockwiseDeg) {
            double t = -clockwiseDeg * rad;
            return std::atan2(box.width() * std::sin(t), box.height() * std::cos(t)) / rad;
        };
        double s = parametric(startAngle);
        double e = parametric(startAngle + sweepAngle);
        double sweep = e - s;
        if (sweepAngle > 0)
            while (sweep > 0)
                sweep -= 360;
        else
            while (sweep < 0)
                sweep += 360;
        QPainterPath path;
        path.arcMoveTo(box, s);
        path.arcTo(box, s, sweep);
        m_p->drawPath(path);
    }
    m_p->restore();
}

} // namespace qlx
