#include "platform/PainterCanvas.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <numbers>
#include <optional>
#include <utility>

namespace qlx {

namespace {

int RoundHalfUp(double v)
{
    // Held to the canvas's coordinate range: metrics under an extreme
    // mapping may be any size.
    constexpr double limit = 1 << 29;
    if (std::isnan(v))
        return 0;
    return int(std::clamp(std::floor(v + 0.5), -limit, limit));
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

// Strings longer than this, or holding control characters, are shaped on
// every draw: the grid's letters, numbers and clue-square lines are short.
constexpr qsizetype kShapedTextLength = 32;
constexpr size_t kKeptFonts = 64;
constexpr qsizetype kShapedPerFont = 4096;
constexpr size_t kKeptOutlines = 32;
// Pictures of drawn text: a few per string (colours and pen fractions), the
// pixels of all of them held under a bound.
constexpr size_t kTextPicturesPerString = 4;
constexpr qint64 kTextPictureBytes = 8 << 20;
constexpr int kTextPictureSide = 256;

std::atomic<bool> textCacheOn{true};

bool Cacheable(const QString& text)
{
    if (text.isEmpty() || text.size() > kShapedTextLength)
        return false;
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x20; });
}

} // namespace

// The bytes of the kept text pictures of one thread.
qint64& TextPictureBytes()
{
    thread_local qint64 bytes = 0;
    return bytes;
}

// Text as painted on one colour, with its pen at one fraction of a pixel.
struct KeptTextPicture {
    QRgb pen = 0;
    quint32 ground = 0; // the pixel value it was painted on
    QPointF fraction;
    QImage picture; // the glyphs' box, its top left at `offset` from the pen's whole pixel
    QPoint offset;

    KeptTextPicture() = default;
    KeptTextPicture(const KeptTextPicture&) = delete;
    KeptTextPicture& operator=(const KeptTextPicture&) = delete;
    ~KeptTextPicture() { TextPictureBytes() -= picture.sizeInBytes(); }
};

struct PainterCanvas::ShapedText {
    QList<QGlyphRun> runs;
    QPointF origin; // puts the pen at (0, 0) on the baseline
    double advance = 0;
    std::optional<QRectF> ink;
    // Where the painted glyphs can reach, pen at (0, 0) on the baseline:
    // the box of the glyph outlines (cheap, but synthetic bold and italic
    // reach past it), and the pixels found by painting the text once.
    QRectF outlineBox;
    std::optional<QRect> painted;
    // Pictures of the text as drawn (shared: the shaped text is copied into
    // its cache).
    std::vector<std::shared_ptr<KeptTextPicture>> pictures;
    size_t nextPicture = 0; // the one a new picture replaces when all are taken
    int draws = 0; // by the painter, before its pixels were probed
};

// The fonts kept for the raster canvases of one thread, and the ratio of
// each font's cell to its em (what a positive font height converts with).
struct TextCacheStore {
    std::vector<std::shared_ptr<const PainterCanvas::DeviceFont>> fonts;
    struct CellRatio {
        QFont font;
        int dpi;
        double cellPerEm;
    };
    std::vector<CellRatio> ratios;
    // Smoothed outlines as pictures, keyed by the polygon as placed in its
    // picture (whole pixels from where it is drawn), colour and pen width.
    struct Outline {
        QPolygonF polygon;
        QRgb colour;
        double width;
        QImage picture;
    };
    std::vector<Outline> outlines;

    static TextCacheStore& Get()
    {
        thread_local TextCacheStore store;
        return store;
    }
};

void PainterCanvas::SetTextCacheEnabled(bool on)
{
    textCacheOn = on;
    if (!on)
        DropTextCache();
}

bool PainterCanvas::TextCacheEnabled()
{
    return textCacheOn;
}

void PainterCanvas::DropTextCache()
{
    TextCacheStore& store = TextCacheStore::Get();
    store.fonts.clear();
    store.ratios.clear();
    store.outlines.clear();
}

PainterCanvas::PainterCanvas(QPaintDevice* device)
    : m_own(std::make_unique<QPainter>(device))
{
    m_p = m_own.get();
    if (!m_p->isActive())
        throw std::runtime_error("No se puede dibujar la imagen: no se pudo abrir el destino para pintar.");
    m_raster = m_p->paintEngine() && m_p->paintEngine()->type() == QPaintEngine::Raster;
    m_recorded = m_p->paintEngine() && m_p->paintEngine()->type() == QPaintEngine::Picture;
    m_dpi = m_p->device()->logicalDpiY();
    m_p->setRenderHint(QPainter::Antialiasing, false);
    m_p->setRenderHint(QPainter::TextAntialiasing, true);
}

PainterCanvas::PainterCanvas(QPainter* painter)
    : m_p(painter)
{
    if (!m_p || !m_p->isActive())
        throw std::runtime_error("No se puede dibujar la imagen: el pintor no está activo.");
    m_raster = m_p->paintEngine() && m_p->paintEngine()->type() == QPaintEngine::Raster;
    m_recorded = m_p->paintEngine() && m_p->paintEngine()->type() == QPaintEngine::Picture;
    m_dpi = m_p->device()->logicalDpiY();
    m_p->save();
    m_p->setRenderHint(QPainter::Antialiasing, false);
    m_p->setRenderHint(QPainter::TextAntialiasing, true);
    if (m_p->hasClipping()) {
        m_foreignClip = true;
        SetClipRect(TRect::FromQRect(m_p->clipBoundingRect().toAlignedRect()));
    }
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
    const QFont& source = Font().Font();
    if (m_fontCache && m_fontCache->Matches(source, em, stretch, m_dpi))
        return *m_fontCache;
    const bool keep = m_raster && TextCacheEnabled();
    TextCacheStore* store = keep ? &TextCacheStore::Get() : nullptr;
    if (store) {
        for (const auto& kept : store->fonts)
            if (kept->Matches(source, em, stretch, m_dpi)) {
                m_fontCache = kept;
                return *m_fontCache;
            }
    }
    auto f = std::make_shared<DeviceFont>();
    f->source = source;
    f->dpi = m_dpi;
    f->em = em;
    f->stretch = stretch;
    f->font = source;
    f->font.setPixelSize(f->em);
    f->font.setStyleStrategy(QFont::PreferAntialias);
    f->metrics = std::make_shared<QFontMetricsF>(f->font, m_p->device());
    const QFontMetricsF& fm = *f->metrics;
    f->ascent = std::round(fm.ascent());
    f->descent = std::round(fm.descent());
    f->leading = std::max(0.0, std::round(fm.leading()));
    f->average = fm.averageCharWidth() * f->stretch;
    f->maxWidth = fm.maxWidth() * f->stretch;
    if (store) {
        f->shaped = std::make_shared<QHash<QString, ShapedText>>();
        if (store->fonts.size() >= kKeptFonts)
            store->fonts.clear();
        store->fonts.push_back(f);
    }
    m_fontCache = std::move(f);
    return *m_fontCache;
}

PainterCanvas::ShapedText* PainterCanvas::Shaped(const DeviceFont& f, const QString& text) const
{
    if (!f.shaped || !Cacheable(text))
        return nullptr;
    QHash<QString, ShapedText>& kept = *f.shaped;
    const auto it = kept.find(text);
    if (it != kept.end())
        return &*it;
    if (kept.size() >= kShapedPerFont)
        kept.clear();
    ShapedText shaped;
    shaped.advance = f.metrics->horizontalAdvance(text);
    // Laid out as the painter lays out a line of text: the font resolved on
    // the device, left to right, one line that never wraps.
    QTextLayout layout(text, QFont(f.font, m_p->device()), m_p->device());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return nullptr;
    shaped.origin = QPointF(-line.x(), -(line.y() + line.ascent()));
    shaped.runs = layout.glyphRuns();
    for (const QGlyphRun& run : shaped.runs)
        shaped.outlineBox |= run.boundingRect();
    shaped.outlineBox.translate(shaped.origin);
    return &*kept.insert(text, std::move(shaped));
}

double PainterCanvas::Advance(const DeviceFont& f, const QString& text) const
{
    if (const ShapedText* shaped = Shaped(f, text))
        return shaped->advance;
    return f.metrics->horizontalAdvance(text);
}

void PainterCanvas::FindPainted(int em, ShapedText& shaped)
{
    if (shaped.painted)
        return;
    // The text painted once as DoTextOut paints it, with two ems of room
    // around it, and the pixels it touched.
    const int room = 2 * em + 2;
    const QRect canvas(0, 0, int(std::ceil(shaped.outlineBox.width())) + 2 * room,
                       int(std::ceil(shaped.outlineBox.height())) + 2 * room);
    const QPoint at(room - int(std::floor(shaped.outlineBox.left())), room - int(std::floor(shaped.outlineBox.top())));
    QImage probe(canvas.size(), QImage::Format_RGB32);
    probe.fill(Qt::white);
    {
        QPainter p(&probe);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        p.setPen(Qt::black);
        p.translate(at);
        for (const QGlyphRun& run : shaped.runs)
            p.drawGlyphRun(shaped.origin, run);
    }
    int left = canvas.width(), top = canvas.height(), right = -1, bottom = -1;
    for (int y = 0; y < probe.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(probe.constScanLine(y));
        for (int x = 0; x < probe.width(); ++x)
            if ((line[x] & 0xFFFFFF) != 0xFFFFFF) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    }
    const bool touchesEdge
        = right >= 0 && (left == 0 || top == 0 || right == canvas.width() - 1 || bottom == canvas.height() - 1);
    if (touchesEdge)
        shaped.painted = QRect(); // reaches out of the probe: always drawn
    else if (right < 0)
        shaped.painted = QRect(1, 1, -1, -1); // paints nothing
    else
        shaped.painted = QRect(QPoint(left, top) - at, QPoint(right, bottom) - at);
}

bool PainterCanvas::CanReach(const DeviceFont& f, ShapedText& shaped, const QPointF& pen, const QRect& area) const
{
    // Far inside: the outline box widened by an em holds even slanted or
    // emboldened glyphs.
    const QRectF box = shaped.outlineBox.translated(pen);
    if (QRectF(area).contains(box.adjusted(-f.em, -f.em, f.em, f.em)))
        return true;
    FindPainted(f.em, shaped);
    if (shaped.painted->isNull())
        return true;
    if (shaped.painted->isEmpty())
        return false;
    // Painted with the pen on a whole pixel; elsewhere the glyphs move with
    // the pen's fraction and their own rounding, by less than two pixels.
    const QRectF reach = QRectF(*shaped.painted).translated(pen).adjusted(-2, -2, 2, 2);
    return reach.intersects(QRectF(area));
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
    return RoundHalfUp(Advance(f, text) * f.stretch / std::abs(ScaleX()));
}

void PainterCanvas::GlyphExtents(const QString& text, int& ascent, int& descent) const
{
    const DeviceFont& f = MakeDeviceFont();
    ShapedText* shaped = Shaped(f, text);
    if (shaped && !shaped->ink)
        shaped->ink = f.metrics->tightBoundingRect(text);
    const QRectF ink = shaped ? *shaped->ink : f.metrics->tightBoundingRect(text);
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
    const QFont& source = Font().Font();
    TextCacheStore* store = m_raster && TextCacheEnabled() ? &TextCacheStore::Get() : nullptr;
    double cell = -1;
    if (store) {
        for (const auto& r : store->ratios)
            if (r.dpi == m_dpi && r.font == source) {
                cell = r.cellPerEm;
                break;
            }
    }
    if (cell < 0) {
        QFont probe = source;
        probe.setPixelSize(1000);
        QFontMetricsF fm(probe, m_p->device());
        cell = fm.ascent() + fm.descent();
        if (store) {
            if (store->ratios.size() >= kKeptFonts)
                store->ratios.clear();
            store->ratios.push_back({source, m_dpi, cell});
        }
    }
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
    if (PenStyle() == psSolid && (a.y() == b.y() || a.x() == b.x()) && !m_recorded) {
        // Straight runs as pixel rectangles: exact, and a single rectangle
        // in vector output. A recorded picture is played back at any scale
        // (a print preview shrinks its pages), where a rectangle one unit
        // wide falls between the pixels; its lines stay one-pixel pen
        // strokes, visible at every size.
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

QPointF PainterCanvas::PenFor(const DeviceFont& f, double width, int x, int y) const
{
    const QPoint ref = LPtoDP(TPoint(x, y)).ToQPoint();
    const unsigned align = TextAlign();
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
    return {left, baseline};
}

bool PainterCanvas::TextInside(int x, int y, const QString& text, const TRect& box) const
{
    // Held here: measuring may realize another font on this canvas.
    const std::shared_ptr<const DeviceFont> held = (MakeDeviceFont(), m_fontCache);
    const DeviceFont& f = *held;
    ShapedText* shaped = Shaped(f, text);
    // Text the painter draws in place of the kept glyph runs, or scaled, is
    // not probed.
    if (!shaped || !m_raster || f.stretch != 1 || f.em >= kOutlineTextPixels
        || m_p->worldTransform().type() > QTransform::TxTranslate)
        return false;
    FindPainted(f.em, *shaped);
    if (shaped->painted->isNull())
        return false;
    if (shaped->painted->isEmpty())
        return true;
    // The probe's pixels with the pen on a whole pixel; the painter rounds
    // the glyphs' places, so a pen further on by a fraction moves them by
    // at most one pixel right and down.
    const QPointF pen = PenFor(f, shaped->advance * f.stretch, x, y);
    const QPoint whole(int(std::floor(pen.x())), int(std::floor(pen.y())));
    const QRect ink = shaped->painted->translated(whole).adjusted(0, 0, 1, 1);
    return LPtoDP(box).Normalized().ToQRect().contains(ink);
}

void PainterCanvas::DoTextOut(int x, int y, const QString& text, const TRect* clip)
{
    // Held here: measuring below may realize another font on this canvas.
    const std::shared_ptr<const DeviceFont> held = (MakeDeviceFont(), m_fontCache);
    const DeviceFont& f = *held;
    ShapedText* shaped = Shaped(f, text);
    const double width = (shaped ? shaped->advance : f.metrics->horizontalAdvance(text)) * f.stretch;
    const QPointF pen = PenFor(f, width, x, y);
    const double left = pen.x(), baseline = pen.y();
    if (!clip && shaped && f.stretch == 1 && m_p->worldTransform().type() <= QTransform::TxTranslate
        && (!m_raster || f.em < kOutlineTextPixels)) {
        // The common case (a grid's letters and numbers) without saving and
        // restoring the painter's state: only the placement and the pen
        // change, and the placement is put back exactly as it was.
        if (BkMode() == OPAQUE) {
            QRectF box(left, baseline - f.ascent, width, f.ascent + f.descent);
            m_p->fillRect(box.toAlignedRect(), ToQColor(BkColor()));
        }
        const QTransform placed = m_p->worldTransform();
        // A repaint of a few cells draws the letters around them too: those
        // that cannot reach the clip are left out.
        if (const auto area = DeviceClip();
            area && m_raster && !CanReach(f, *shaped, {left, baseline}, area->ToQRect()))
            return;
        // Glyphs take only the pen's colour: a solid pen of that colour is
        // kept rather than made anew for every string.
        const QColor colour = ToQColor(Font().Color());
        const QPen& pen = m_p->pen();
        if (pen.style() != Qt::SolidLine || pen.brush().style() != Qt::SolidPattern || pen.color() != colour)
            m_p->setPen(colour);
        if (DrawKeptText(f.em, *shaped, {left, baseline}, colour))
            return;
        if (const auto area = DeviceClip();
            area && m_raster && DrawAcrossClip(*shaped, {left, baseline}, area->ToQRect()))
            return;
        m_p->translate(left, baseline);
        for (const QGlyphRun& run : shaped->runs)
            m_p->drawGlyphRun(shaped->origin, run);
        m_p->setWorldTransform(placed);
        return;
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
        } else if (shaped) {
            m_p->setPen(ToQColor(Font().Color()));
            for (const QGlyphRun& run : shaped->runs)
                m_p->drawGlyphRun(shaped->origin, run);
        } else {
            m_p->setFont(f.font);
            m_p->setPen(ToQColor(Font().Color()));
            m_p->setBackgroundMode(Qt::TransparentMode);
            m_p->drawText(QPointF(0, 0), text);
        }
    }
    m_p->restore();
}

bool PainterCanvas::DrawKeptText(int em, ShapedText& shaped, const QPointF& pen, const QColor& colour)
{
    // Glyphs are blended into each pixel from that pixel alone: text drawn
    // where all its pixels have one colour is a picture of it drawn on that
    // colour, at the same fraction of a pixel. The grid's letters mostly
    // land on their square's plain background, and a repaint draws the
    // same few letters again and again.
    if (!m_raster || !TextCacheEnabled() || m_foreignClip || !m_p->worldTransform().isIdentity()
        || m_p->compositionMode() != QPainter::CompositionMode_SourceOver || m_p->opacity() != 1.0
        || m_p->device()->devType() != QInternal::Image)
        return false;
    // The probe and a picture pay off for text drawn again: a string drawn
    // once (most numbers of a large grid, on its first paint at a size) is
    // left to the painter. A repaint's test of what reaches its clip may
    // have probed it already.
    if (!shaped.painted && ++shaped.draws < 2)
        return false;
    FindPainted(em, shaped);
    if (shaped.painted->isEmpty())
        return false;
    auto* image = static_cast<QImage*>(m_p->device());
    if (image->format() != QImage::Format_RGB32)
        return false;
    const QPoint whole(int(std::floor(pen.x())), int(std::floor(pen.y())));
    const QPointF fraction = pen - QPointF(whole);
    // The painter rounds glyph positions half away from zero, so a pen at
    // the same fraction lands alike only on the same side of zero: the pen
    // stays on the picture rather than left of or above it (as a glyph with
    // a wide left bearing would put it), and text whose pen is left of or
    // above the image is left to the painter.
    if (whole.x() < 0 || whole.y() < 0)
        return false;
    // The probe's pixels with the pen on a whole pixel, and room for what
    // the fraction and the glyphs' own rounding move.
    const QRect box = shaped.painted->translated(whole).adjusted(-2, -2, 2, 2).united(QRect(whole, QSize(1, 1)));
    if (box.width() > kTextPictureSide || box.height() > kTextPictureSide)
        return false;
    QRect area = box & image->rect();
    if (m_p->hasClipping()) {
        const auto clip = DeviceClip();
        if (!clip)
            return false;
        area &= clip->ToQRect();
    }
    if (area.isEmpty())
        return true;
    // The image's memory is reached once: asking for a line of a picture
    // that can be written checks whether it is shared, on every call.
    uchar* const bits = image->bits();
    const qsizetype stride = image->bytesPerLine();
    const size_t rowBytes = size_t(area.width()) * 4;
    uchar* const first = bits + area.top() * stride + size_t(area.left()) * 4;
    const quint32 ground = *reinterpret_cast<const quint32*>(first);
    // Each line compared as memory with a line of the ground colour: the
    // library's comparison takes many pixels at a time.
    if (m_groundRow.size() < size_t(area.width()) || m_groundRow.front() != ground)
        m_groundRow.assign(std::max(m_groundRow.size(), size_t(area.width())), ground);
    for (int y = 0; y < area.height(); ++y)
        if (std::memcmp(first + y * stride, m_groundRow.data(), rowBytes) != 0)
            return false;
    const QRgb rgb = colour.rgb();
    const KeptTextPicture* kept = nullptr;
    for (const auto& p : shaped.pictures)
        if (p->pen == rgb && p->ground == ground && p->fraction == fraction && p->offset == box.topLeft() - whole) {
            kept = p.get();
            break;
        }
    if (!kept) {
        const qint64 bytes = qint64(box.width()) * box.height() * 4;
        if (TextPictureBytes() + bytes > kTextPictureBytes)
            return false;
        auto made = std::make_shared<KeptTextPicture>();
        made->pen = rgb;
        made->ground = ground;
        made->fraction = fraction;
        made->offset = box.topLeft() - whole;
        made->picture = QImage(box.size(), QImage::Format_RGB32);
        made->picture.fill(ground);
        TextPictureBytes() += made->picture.sizeInBytes();
        {
            QPainter p(&made->picture);
            p.setRenderHints(m_p->renderHints());
            p.setPen(colour);
            p.translate(pen.x() - box.x(), pen.y() - box.y());
            for (const QGlyphRun& run : shaped.runs)
                p.drawGlyphRun(shaped.origin, run);
        }
        kept = made.get();
        if (shaped.pictures.size() < kTextPicturesPerString) {
            shaped.pictures.push_back(std::move(made));
        } else {
            shaped.pictures[shaped.nextPicture] = std::move(made);
            shaped.nextPicture = (shaped.nextPicture + 1) % kTextPicturesPerString;
        }
    }
    const uchar* const from
        = kept->picture.constScanLine(area.top() - box.top()) + size_t(area.left() - box.left()) * 4;
    const qsizetype fromStride = kept->picture.bytesPerLine();
    for (int y = 0; y < area.height(); ++y)
        std::memcpy(first + y * stride, from + y * fromStride, rowBytes);
    return true;
}

bool PainterCanvas::DrawAcrossClip(const ShapedText& shaped, const QPointF& pen, const QRect& clip)
{
    // A raster painter draws text through its clip by first preparing the
    // clip for every line of the device: a repaint of a few cells on a large
    // picture would spend most of its time there for the letters and
    // numbers across the clip's edge. Such a string is drawn without the
    // clip instead, and the pixels around the clip are put back.
    if (!shaped.painted || shaped.painted->isEmpty() || !m_p->hasClipping() || !m_p->worldTransform().isIdentity()
        || m_p->device()->devType() != QInternal::Image)
        return false;
    auto* image = static_cast<QImage*>(m_p->device());
    // The painted pixels move with the pen's fraction by less than two.
    const QRect box = QRectF(*shaped.painted).translated(pen).adjusted(-2, -2, 2, 2).toAlignedRect();
    if (image->depth() != 32 || clip.contains(box) || !image->rect().contains(box))
        return false;
    const size_t rowBytes = size_t(box.width()) * 4;
    m_kept.resize(size_t(box.height()) * box.width());
    for (int y = 0; y < box.height(); ++y)
        std::memcpy(&m_kept[size_t(y) * box.width()], image->constScanLine(box.y() + y) + box.x() * 4, rowBytes);
    m_p->setClipping(false);
    m_p->translate(pen);
    for (const QGlyphRun& run : shaped.runs)
        m_p->drawGlyphRun(shaped.origin, run);
    m_p->setWorldTransform(QTransform());
    m_p->setClipping(true);
    const QRect inside = clip & box;
    for (int y = 0; y < box.height(); ++y) {
        uchar* line = image->scanLine(box.y() + y) + box.x() * 4;
        const quint32* kept = &m_kept[size_t(y) * box.width()];
        const int row = box.y() + y;
        if (row < inside.top() || row > inside.bottom() || inside.isEmpty()) {
            std::memcpy(line, kept, rowBytes);
            continue;
        }
        const int leftCount = inside.left() - box.left();
        const int rightFrom = inside.right() + 1 - box.left();
        std::memcpy(line, kept, size_t(leftCount) * 4);
        std::memcpy(line + size_t(rightFrom) * 4, kept + rightFrom, size_t(box.width() - rightFrom) * 4);
    }
    return true;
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

namespace {

// Draws the band of a document's layout from top down to bottom (document
// units; without bottom, to the end of the document or, clipped, of the
// target) scaled so that the document's width fills the target's. Lines
// outside the band belong to other columns; with clip, a line taller than
// the target is cut at its bottom.
void DrawDocumentBand(QPainter& p, const QRectF& target, const QTextDocument& doc, double top,
                      std::optional<double> bottom, bool clip, std::optional<std::pair<int, int>> lines = std::nullopt)
{
    const double width = doc.textWidth() > 0 ? doc.textWidth() : doc.size().width();
    if (target.width() <= 0 || width <= 0)
        return;
    const double scale = target.width() / width;
    const double height = bottom ? std::min(*bottom - top, target.height() / scale)
        : clip                   ? target.height() / scale
                                 : doc.size().height();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.translate(target.topLeft());
    p.scale(scale, scale);
    p.translate(0, -top);
    const QRectF area(0, top, width, height);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = area;
    if (clip)
        p.setClipRect(area, Qt::IntersectClip);
    if (!lines) {
        doc.documentLayout()->draw(&p, context);
        p.restore();
        return;
    }
    // Only the lines of the band are painted, one by one. The layout's own
    // painting also takes the line just above its clip and the blocks that
    // touch it: hidden by the clip on paper, they stay in a PDF's text, so
    // a reader would find the lines at every column break twice.
    const auto [from, to] = *lines;
    p.setPen(context.palette.color(QPalette::Text));
    const QAbstractTextDocumentLayout* docLayout = doc.documentLayout();
    for (QTextBlock block = doc.findBlock(std::max(0, from)); block.isValid() && block.position() < to;
         block = block.next()) {
        const QTextLayout* layout = block.layout();
        if (!layout)
            continue;
        // The document's place for the block, less the lines' own offset
        // within it: the origin its lines are drawn from.
        const QPointF origin = docLayout->blockBoundingRect(block).topLeft() - layout->boundingRect().topLeft();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const int start = block.position() + line.textStart();
            if (start < to && (start >= from || start + line.textLength() > from))
                line.draw(&p, origin);
        }
    }
    p.restore();
}

} // namespace

void PainterCanvas::DoDrawDocument(const TRect& r, const QTextDocument& doc, bool clip)
{
    // Corners mapped one by one: on a y-up target the logical top is the
    // larger y, and the text still reads downwards from the device top.
    const QRectF target = QRectF(LPtoDPF(r.Left, r.Top), LPtoDPF(r.Right, r.Bottom)).normalized();
    DrawDocumentBand(*m_p, target, doc, 0, std::nullopt, clip);
}

void PainterCanvas::DoDrawDocumentLines(const TRect& r, const QTextDocument& doc, int from, int to, double top,
                                        double bottom)
{
    if (bottom <= top)
        return;
    const QRectF target = QRectF(LPtoDPF(r.Left, r.Top), LPtoDPF(r.Right, r.Bottom)).normalized();
    DrawDocumentBand(*m_p, target, doc, top, bottom, true, std::pair{from, to});
}

// ------------------------------------------------------------------ smooth outlines

bool PainterCanvas::OutsideClip(const QRectF& box, double width) const
{
    // The pen's half width, the joins' mitres and the smoothing pixel: what
    // lies further out than that from the clip puts no pixel into it (a
    // repaint of a few cells leaves out the cursor of another cell).
    const auto clip = DeviceClip();
    if (!clip || !m_p->worldTransform().isIdentity())
        return false;
    const double m = 2 * width + 2;
    return !box.adjusted(-m, -m, m, m).intersects(QRectF(clip->ToQRect()));
}

namespace {

void StrokeSmoothPolygon(QPainter& p, const QPolygonF& poly, const QColor& colour, double width)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    QPen pen(colour, width);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(poly);
}

} // namespace

bool PainterCanvas::DrawKeptOutline(const QPolygonF& poly, const QColor& colour, double width)
{
    // The screen's cursor is the same outline at the same few sizes on every
    // paint: stroking it smoothed costs far more than placing its picture.
    // A picture placed at whole pixels holds the same coverage as the stroke
    // drawn in place; only the blending's rounding may differ by a level.
    const QTransform& t = m_p->worldTransform();
    if (!m_raster || t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy())
        || m_p->compositionMode() != QPainter::CompositionMode_SourceOver || m_p->opacity() != 1.0)
        return false;
    // The pen's half width, the mitres and the smoothing pixel around the
    // polygon, as OutsideClip counts them.
    const double m = 2 * width + 2;
    const QRect box = poly.boundingRect().adjusted(-m, -m, m, m).toAlignedRect();
    const QPolygonF placed = poly.translated(-box.topLeft());
    std::vector<TextCacheStore::Outline>& kept = TextCacheStore::Get().outlines;
    auto it = std::find_if(kept.begin(), kept.end(), [&](const TextCacheStore::Outline& o) {
        return o.colour == colour.rgba() && o.width == width && o.polygon == placed;
    });
    if (it == kept.end()) {
        if (kept.size() >= kKeptOutlines)
            kept.clear();
        QImage picture(box.size(), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        {
            QPainter p(&picture);
            StrokeSmoothPolygon(p, placed, colour, width);
        }
        kept.push_back({placed, colour.rgba(), width, std::move(picture)});
        it = kept.end() - 1;
    }
    m_p->drawImage(box.topLeft(), it->picture);
    return true;
}

void PainterCanvas::DoSmoothPolygon(const std::vector<TPoint>& points, TColor color, int alpha, double width)
{
    QPolygonF poly;
    for (const TPoint& p : points)
        poly << LPtoDPF(p.X, p.Y) + QPointF(0.5, 0.5); // onto the pixel centres
    if (OutsideClip(poly.boundingRect(), width))
        return;
    QColor c = ToQColor(color);
    c.setAlpha(alpha);
    if (DrawKeptOutline(poly, c, width))
        return;
    m_p->save();
    StrokeSmoothPolygon(*m_p, poly, c, width);
    m_p->restore();
}

void PainterCanvas::DoSmoothArc(const TRect& r, double startAngle, double sweepAngle, TColor color, int alpha,
                                double width)
{
    QPointF a = LPtoDPF(r.Left, r.Top), b = LPtoDPF(r.Right, r.Bottom);
    QRectF box = QRectF(a, b).normalized().translated(0.5, 0.5);
    if (box.isEmpty() || OutsideClip(box, width))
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
