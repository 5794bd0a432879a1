#include "platform/BitmapProcs.h"

#include "base/CheckedFile.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSvgRenderer>
#include <QThread>
#include <QThreadPool>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace qlx {

void LimitPictureAllocation()
{
    QImageReader::setAllocationLimit(PictureAllocationLimitMB);
}

void HalveBitmap(QImage& Dest, const QImage& Source)
{
    const int w = Source.width() / 2, h = Source.height() / 2;
    const bool indexed = Source.format() == QImage::Format_Indexed8;
    const QImage src = Source.convertToFormat(QImage::Format_RGB32);
    QImage out(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(src.constScanLine(2 * y));
        const QRgb* b = reinterpret_cast<const QRgb*>(src.constScanLine(2 * y + 1));
        QRgb* d = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const QRgb p = a[2 * x], q = a[2 * x + 1], r = b[2 * x], s = b[2 * x + 1];
            d[x] = qRgb((qRed(p) + qRed(q) + qRed(r) + qRed(s) + 2) / 4,
                        (qGreen(p) + qGreen(q) + qGreen(r) + qGreen(s) + 2) / 4,
                        (qBlue(p) + qBlue(q) + qBlue(r) + qBlue(s) + 2) / 4);
        }
    }
    Dest = indexed ? out.convertToFormat(QImage::Format_Indexed8, Source.colorTable(), Qt::ThresholdDither) : out;
}

namespace {

// Storage on 16-byte boundaries, for aligned SIMD loads.
template <class T> struct TAlignedAllocator {
    using value_type = T;
    TAlignedAllocator() = default;
    template <class U> TAlignedAllocator(const TAlignedAllocator<U>&) { }
    T* allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t(16))); }
    void deallocate(T* p, size_t) { ::operator delete(p, std::align_val_t(16)); }
    bool operator==(const TAlignedAllocator&) const { return true; }
};

// Catmull–Rom: the cubic with B = 0, C = 1/2.
double CatmullRom(double x)
{
    x = std::fabs(x);
    if (x < 1)
        return 1.5 * x * x * x - 2.5 * x * x + 1;
    if (x < 2)
        return -0.5 * x * x * x + 2.5 * x * x - 4 * x + 2;
    return 0;
}

// Fixed-point weights (sum 1 << 14) of every destination position over a
// window of source positions, worked out once per rescale. The window has an
// even number of taps (a pair is one multiply-add of the SIMD passes); taps
// beyond the filter's support weigh 0, and positions past an edge read the
// edge pixel.
struct TTaps {
    int Window = 0;
    std::vector<int32_t> Index; // Window source positions per destination position
    std::vector<int32_t> Pairs; // Window / 2 weight pairs: low 16 bits the even tap, high the odd
    std::vector<int16_t> Weight; // the same weights one by one
};

TTaps MakeTaps(int srcLen, int dstLen)
{
    TTaps t;
    const double scale = double(dstLen) / srcLen;
    const double widen = scale < 1 ? 1 / scale : 1; // shrinking widens the filter
    const double support = 2 * widen;
    const int window = int(std::ceil(2 * support)) + 1;
    t.Window = window + (window & 1);
    t.Index.assign(size_t(dstLen) * size_t(t.Window), 0);
    t.Weight.assign(size_t(dstLen) * size_t(t.Window), 0);
    std::vector<double> w(static_cast<size_t>(window));
    std::vector<int> fixed(static_cast<size_t>(window));
    for (int i = 0; i < dstLen; ++i) {
        const double centre = (i + 0.5) / scale - 0.5;
        const int first = int(std::floor(centre - support)) + 1;
        double sum = 0;
        int n = 0;
        for (int k = 0; k < window; ++k) {
            const int j = first + k;
            if (j > centre + support)
                break;
            w[size_t(k)] = CatmullRom((j - centre) / widen);
            sum += w[size_t(k)];
            ++n;
        }
        int total = 0;
        for (int k = 0; k < n; ++k) {
            fixed[size_t(k)] = int(std::lround(w[size_t(k)] / sum * 16384));
            total += fixed[size_t(k)];
        }
        // The rounding remainder goes to the tap nearest the centre.
        const int mid = std::clamp(int(std::lround(centre)) - first, 0, std::max(0, n - 1));
        fixed[size_t(mid)] += 16384 - total;
        const size_t base = size_t(i) * size_t(t.Window);
        for (int k = 0; k < n; ++k) {
            t.Index[base + size_t(k)] = std::clamp(first + k, 0, srcLen - 1);
            t.Weight[base + size_t(k)] = int16_t(fixed[size_t(k)]);
        }
    }
    t.Pairs.resize(t.Weight.size() / 2);
    for (size_t k = 0; k < t.Pairs.size(); ++k)
        t.Pairs[k] = int32_t(uint32_t(uint16_t(t.Weight[2 * k])) | (uint32_t(uint16_t(t.Weight[2 * k + 1])) << 16));
    return t;
}

// Between the passes each channel keeps 6 bits below the 8 of a level
// (14 bits of weight, shifted down by 8): at most 1.25 × 255 × 64 in size,
// so 16 bits hold it.
constexpr int MidShift = 8;
constexpr int OutShift = 20; // 14 bits of weight plus the 6 kept
constexpr int OutHalf = 1 << (OutShift - 1);

// The horizontal pass over one row of 8-bit channels (4 per pixel, in
// memory order) into 16-bit channels.
void ScaleRow(const uchar* row, int16_t* out, int dstLen, const TTaps& t)
{
    const int win = t.Window;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    for (int x = 0; x < dstLen; ++x) {
        const int32_t* idx = &t.Index[size_t(x) * size_t(win)];
        const int32_t* pair = &t.Pairs[size_t(x) * size_t(win / 2)];
        __m128i acc = zero;
        for (int k = 0; k < win; k += 2) {
            int32_t a, b;
            memcpy(&a, row + 4 * idx[k], 4);
            memcpy(&b, row + 4 * idx[k + 1], 4);
            // The two taps' channels side by side, widened to 16 bits.
            const __m128i px = _mm_unpacklo_epi8(_mm_unpacklo_epi8(_mm_cvtsi32_si128(a), _mm_cvtsi32_si128(b)), zero);
            acc = _mm_add_epi32(acc, _mm_madd_epi16(px, _mm_set1_epi32(pair[k / 2])));
        }
        acc = _mm_srai_epi32(acc, MidShift);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 4 * x), _mm_packs_epi32(acc, acc));
    }
#else
    for (int x = 0; x < dstLen; ++x) {
        const int32_t* idx = &t.Index[size_t(x) * size_t(win)];
        const int16_t* w = &t.Weight[size_t(x) * size_t(win)];
        int acc[4] = {0, 0, 0, 0};
        for (int k = 0; k < win; ++k) {
            const uchar* p = row + 4 * idx[k];
            for (int c = 0; c < 4; ++c)
                acc[c] += w[k] * int(p[c]);
        }
        for (int c = 0; c < 4; ++c)
            out[4 * x + c] = int16_t(acc[c] >> MidShift);
    }
#endif
}

// The vertical pass for one destination row: the window's rows of 16-bit
// channels (stride a multiple of 8) into 8-bit premultiplied pixels.
void ScaleColumnRow(const int16_t* const* rows, const int32_t* pairs, const int16_t* weights, int win, int dstLen,
                    uchar* out)
{
    const int n = 4 * dstLen;
#ifdef __SSE2__
    Q_UNUSED(weights);
    const __m128i half = _mm_set1_epi32(OutHalf), zero = _mm_setzero_si128(), top = _mm_set1_epi16(255);
    for (int i = 0; i < n; i += 8) {
        __m128i lo = zero, hi = zero;
        for (int k = 0; k < win; k += 2) {
            const __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(rows[k] + i));
            const __m128i b = _mm_load_si128(reinterpret_cast<const __m128i*>(rows[k + 1] + i));
            const __m128i w = _mm_set1_epi32(pairs[k / 2]);
            lo = _mm_add_epi32(lo, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), w));
            hi = _mm_add_epi32(hi, _mm_madd_epi16(_mm_unpackhi_epi16(a, b), w));
        }
        lo = _mm_srai_epi32(_mm_add_epi32(lo, half), OutShift);
        hi = _mm_srai_epi32(_mm_add_epi32(hi, half), OutShift);
        __m128i v = _mm_min_epi16(_mm_max_epi16(_mm_packs_epi32(lo, hi), zero), top);
        // Premultiplied colour never exceeds its alpha (the fourth channel).
        const __m128i alpha
            = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
        v = _mm_packus_epi16(_mm_min_epi16(v, alpha), zero);
        if (i + 8 <= n)
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), v);
        else
            memcpy(out + i, &v, 4); // the last pixel of an odd width
    }
#else
    Q_UNUSED(pairs);
    for (int i = 0; i < n; i += 4) {
        long long acc[4] = {0, 0, 0, 0};
        for (int k = 0; k < win; ++k)
            for (int c = 0; c < 4; ++c)
                acc[c] += (long long)weights[k] * rows[k][i + c];
        int v[4];
        for (int c = 0; c < 4; ++c)
            v[c] = std::clamp(int((acc[c] + OutHalf) >> OutShift), 0, 255);
        for (int c = 0; c < 3; ++c)
            out[i + c] = uchar(std::min(v[c], v[3]));
        out[i + 3] = uchar(v[3]);
    }
#endif
}

// Large rescales are split into bands of rows that run side by side: the
// caller takes the first band, a pool of the picture code's own (so that
// long tasks on the global pool never hold a repaint up) the others. Bands
// of at least 64 K pixel-taps each.
Q_GLOBAL_STATIC(QThreadPool, ScalePool)

template <class F> void ForBands(int rows, qint64 workPerRow, F&& band)
{
    const int threads = std::max(1, QThread::idealThreadCount());
    const qint64 wanted = rows * workPerRow / (1 << 16);
    const int bands = int(std::clamp<qint64>(wanted, 1, std::min(rows, threads)));
    QThreadPool* pool = bands > 1 ? ScalePool() : nullptr;
    if (!pool) {
        band(0, rows);
        return;
    }
    QSemaphore done;
    for (int b = 1; b < bands; ++b)
        pool->start([&, b] {
            band(int(qint64(rows) * b / bands), int(qint64(rows) * (b + 1) / bands));
            done.release();
        });
    band(0, rows / bands);
    done.acquire(bands - 1);
}

// The largest shrink along one axis that the cubic filter makes by itself.
// Its window, and the rows the first pass keeps, grow with the shrink: a
// picture whose header claims millions of rows (a few damaged bytes of a
// file) would otherwise cost gigabytes and minutes. Past it whole boxes of
// pixels are averaged first; up to it the cubic alone decides every pixel.
constexpr int MaxCubicShrink = 64;

// The boxes of pixels that bring a length down to at most MaxCubicShrink
// times its target (1: no reduction).
int BoxFactor(int srcLen, int dstLen)
{
    const qint64 most = qint64(MaxCubicShrink) * dstLen;
    return srcLen > most ? int((srcLen + most - 1) / most) : 1;
}

// The mean of each fx × fy box of a premultiplied ARGB picture (the boxes at
// the right and bottom edges take what is left), rounded to nearest.
QImage AverageBoxes(const QImage& src, int fx, int fy)
{
    const int sw = src.width(), sh = src.height();
    const int w = (sw + fx - 1) / fx, h = (sh + fy - 1) / fy;
    QImage out(w, h, QImage::Format_ARGB32_Premultiplied);
    if (out.isNull())
        return {};
    std::vector<uint64_t> sums(size_t(w) * 4);
    for (int by = 0; by < h; ++by) {
        std::fill(sums.begin(), sums.end(), 0);
        const int y0 = by * fy, y1 = std::min(sh, y0 + fy);
        for (int y = y0; y < y1; ++y) {
            const uchar* row = src.constScanLine(y);
            for (int x = 0; x < sw; ++x) {
                uint64_t* s = &sums[size_t(x / fx) * 4];
                for (int c = 0; c < 4; ++c)
                    s[c] += row[4 * x + c];
            }
        }
        uchar* line = out.scanLine(by);
        for (int bx = 0; bx < w; ++bx) {
            const uint64_t n = uint64_t(std::min(sw, (bx + 1) * fx) - bx * fx) * uint64_t(y1 - y0);
            for (int c = 0; c < 4; ++c)
                line[4 * bx + c] = uchar((sums[size_t(bx) * 4 + size_t(c)] + n / 2) / n);
        }
    }
    return out;
}

} // namespace

QImage ScaleBitmapWIC(const QImage& Source, int Width, int Height)
{
    // Sizes from damaged files are refused rather than allocated.
    if (Source.isNull() || Width <= 0 || Height <= 0 || Width > 32768 || Height > 32768)
        return {};
    QImage src = Source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int fx = BoxFactor(src.width(), Width), fy = BoxFactor(src.height(), Height);
    if (fx > 1 || fy > 1) {
        src = AverageBoxes(src, fx, fy);
        if (src.isNull())
            return {};
    }
    const int sw = src.width(), sh = src.height();
    const TTaps tx = MakeTaps(sw, Width), ty = MakeTaps(sh, Height);

    // Horizontal pass into rows of 16-bit channels, each row padded to whole
    // blocks of two pixels and aligned for the vertical pass.
    const size_t stride = (size_t(Width) * 4 + 7) & ~size_t(7);
    std::vector<int16_t, TAlignedAllocator<int16_t>> mid(stride * size_t(sh), 0);
    ForBands(sh, qint64(Width) * tx.Window, [&](int from, int to) {
        for (int y = from; y < to; ++y)
            ScaleRow(src.constScanLine(y), &mid[size_t(y) * stride], Width, tx);
    });

    QImage dst(Width, Height, QImage::Format_ARGB32_Premultiplied);
    if (dst.isNull())
        return {};
    // Scan lines are fetched before the bands start: the image is not
    // detached from several threads.
    std::vector<uchar*> lines(static_cast<size_t>(Height));
    for (int y = 0; y < Height; ++y)
        lines[size_t(y)] = dst.scanLine(y);
    ForBands(Height, qint64(Width) * ty.Window, [&](int from, int to) {
        std::vector<const int16_t*> rows(static_cast<size_t>(ty.Window));
        for (int y = from; y < to; ++y) {
            const size_t base = size_t(y) * size_t(ty.Window);
            for (int k = 0; k < ty.Window; ++k)
                rows[size_t(k)] = &mid[size_t(ty.Index[base + size_t(k)]) * stride];
            ScaleColumnRow(rows.data(), &ty.Pairs[base / 2], &ty.Weight[base], ty.Window, Width, lines[size_t(y)]);
        }
    });
    return dst;
}

QImage DecodeImageAs(const QByteArray& bytes, const char* format)
{
    QByteArray data = bytes;
    QBuffer buf(&data);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf, format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    LimitPictureAllocation();
    return reader.read();
}

QImage DecodeImageAsOneOf(const QByteArray& bytes, const QList<QByteArray>& formats)
{
    for (const QByteArray& format : formats) {
        QByteArray data = bytes;
        QBuffer buf(&data);
        buf.open(QIODevice::ReadOnly);
        QImageReader reader(&buf, format);
        reader.setAutoDetectImageFormat(false);
        reader.setDecideFormatFromContent(false);
        if (!reader.canRead())
            continue;
        LimitPictureAllocation();
        const QImage image = reader.read();
        if (!image.isNull())
            return image;
    }
    return {};
}

QSize ImageSizeAsOneOf(const QByteArray& bytes, const QList<QByteArray>& formats)
{
    for (const QByteArray& format : formats) {
        QByteArray data = bytes;
        QBuffer buf(&data);
        buf.open(QIODevice::ReadOnly);
        QImageReader reader(&buf, format);
        reader.setAutoDetectImageFormat(false);
        reader.setDecideFormatFromContent(false);
        if (!reader.canRead())
            continue;
        const QSize size = reader.size();
        if (size.isValid())
            return size;
    }
    return {};
}

namespace {

// Compressed SVG text unpacked, at most limit bytes; empty when it cannot be.
QByteArray Gunzip(const QByteArray& packed, qsizetype limit)
{
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
        return {};
    QByteArray out;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    z.avail_in = uInt(packed.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        const qsizetype at = out.size();
        if (at >= limit)
            break;
        out.resize(std::min<qsizetype>(limit, at + 64 * 1024));
        z.next_out = reinterpret_cast<Bytef*>(out.data() + at);
        z.avail_out = uInt(out.size() - at);
        rc = inflate(&z, Z_NO_FLUSH);
        out.resize(out.size() - qsizetype(z.avail_out));
    }
    inflateEnd(&z);
    return rc == Z_STREAM_END ? out : QByteArray();
}

// A style sheet or a style attribute with every url() that leaves the
// document (anything but "#name") made "none", and every @import dropped.
QString CleanCss(QString text)
{
    static const QRegularExpression url(QStringLiteral("url\\(\\s*(?![\"']?\\s*#)[^)]*\\)?"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression import(QStringLiteral("@import[^;]*;?"), QRegularExpression::CaseInsensitiveOption);
    text.replace(url, QStringLiteral("none"));
    text.remove(import);
    return text;
}

// A data: address of a raster picture, decoded as the kind its media type
// names and written again as a PNG of our own; empty for anything else, a
// nested SVG document among them.
QString CleanDataImage(const QString& address)
{
    const QString url = address.trimmed();
    const qsizetype comma = url.indexOf(QLatin1Char(','));
    if (!url.startsWith(QLatin1String("data:"), Qt::CaseInsensitive) || comma < 0)
        return {};
    const QStringList head = url.mid(5, comma - 5).split(QLatin1Char(';'));
    const QString type = head.value(0).trimmed().toLower();
    static const QList<std::pair<QString, QByteArray>> kinds = {
        {QStringLiteral("image/png"), "png"},   {QStringLiteral("image/jpeg"), "jpeg"},
        {QStringLiteral("image/jpg"), "jpeg"},  {QStringLiteral("image/gif"), "gif"},
        {QStringLiteral("image/webp"), "webp"}, {QStringLiteral("image/bmp"), "bmp"},
    };
    QByteArray format;
    for (const auto& [name, f] : kinds)
        if (name == type)
            format = f;
    if (format.isEmpty())
        return {};
    const QByteArray payload = url.mid(comma + 1).toLatin1();
    const bool base64 = head.contains(QStringLiteral("base64"), Qt::CaseInsensitive);
    const QImage image
        = DecodeImageAs(base64 ? QByteArray::fromBase64(payload) : QByteArray::fromPercentEncoding(payload), format);
    if (image.isNull())
        return {};
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, "png").write(image))
        return {};
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

} // namespace

QByteArray SvgWithoutExternalResources(const QByteArray& svg)
{
    constexpr qsizetype kMaxSvgBytes = 16 * 1024 * 1024;
    const QByteArray text = svg.startsWith("\x1f\x8b") ? Gunzip(svg, kMaxSvgBytes) : svg;
    if (text.isEmpty())
        return {};
    QXmlStreamReader in(text);
    in.setEntityExpansionLimit(4096);
    QByteArray out;
    QXmlStreamWriter w(&out);
    int styleDepth = 0;
    while (!in.atEnd()) {
        switch (in.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QStringView name = in.name();
            // Scripts and foreign content are not part of a picture.
            if (name == QLatin1String("script") || name == QLatin1String("foreignObject")) {
                in.skipCurrentElement();
                break;
            }
            // An animation that sets an address or a handler would bring
            // back what the attributes below leave out.
            if (const QStringView target = in.attributes().value(QLatin1String("attributeName")); !target.isEmpty()
                && (target.endsWith(QLatin1String("href"), Qt::CaseInsensitive)
                    || target.mid(target.lastIndexOf(QLatin1Char(':')) + 1)
                           .startsWith(QLatin1String("on"), Qt::CaseInsensitive))) {
                in.skipCurrentElement();
                break;
            }
            if (styleDepth > 0 || name == QLatin1String("style"))
                ++styleDepth;
            w.writeStartElement(in.qualifiedName().toString());
            for (const QXmlStreamNamespaceDeclaration& ns : in.namespaceDeclarations())
                w.writeAttribute(ns.prefix().isEmpty() ? QStringLiteral("xmlns")
                                                       : QStringLiteral("xmlns:") + ns.prefix().toString(),
                                 ns.namespaceUri().toString());
            for (const QXmlStreamAttribute& a : in.attributes()) {
                // A value the document type supplies is not in the picture.
                if (a.isDefault() || a.name().startsWith(QLatin1String("on"), Qt::CaseInsensitive))
                    continue;
                QString value = a.value().toString();
                if (a.name() == QLatin1String("href")) {
                    if (!value.trimmed().startsWith(QLatin1Char('#'))) {
                        value = CleanDataImage(value);
                        if (value.isEmpty())
                            continue;
                    }
                } else {
                    value = CleanCss(value);
                }
                w.writeAttribute(a.qualifiedName().toString(), value);
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            w.writeEndElement();
            if (styleDepth > 0)
                --styleDepth;
            break;
        case QXmlStreamReader::Characters:
            w.writeCharacters(styleDepth > 0 ? CleanCss(in.text().toString()) : in.text().toString());
            break;
        default:
            // The document type with its entities and defaults, entity
            // references it left open, comments, processing instructions:
            // none of them is drawn.
            break;
        }
    }
    if (in.hasError())
        return {};
    return out;
}

QImage RenderSvg(const QByteArray& svg, QSize size, bool transparent)
{
    QSvgRenderer renderer(SvgWithoutExternalResources(svg));
    if (!renderer.isValid())
        return {};
    if (!size.isValid())
        size = renderer.defaultSize();
    if (size.isEmpty() || qint64(size.width()) * size.height() > qint64(PictureAllocationLimitMB) * 1024 * 1024 / 4)
        return {};
    QImage out(size, transparent ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (out.isNull())
        return {};
    out.fill(transparent ? Qt::transparent : Qt::white);
    QPainter p(&out);
    renderer.render(&p);
    return out;
}

QImage GraphicToBitmap(const QByteArray& Graphic, bool vector, int Width, int Height)
{
    if (Width <= 0 || Height <= 0)
        return {};
    if (vector)
        return RenderSvg(Graphic, QSize(Width, Height), false);
    const QImage decoded = DecodeImageAsOneOf(Graphic, RasterPictureFormats());
    if (decoded.isNull())
        return {};
    QImage scaled = ScaleBitmapWIC(decoded, Width, Height);
    if (scaled.isNull()) {
        QImage twice = decoded.scaled(2 * Width, 2 * Height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        HalveBitmap(scaled, twice);
    }
    // Transparent parts show the paper, as on a 24-bit bitmap.
    QImage out(Width, Height, QImage::Format_RGB32);
    out.fill(Qt::white);
    QPainter p(&out);
    p.drawImage(0, 0, scaled);
    return out;
}

QImage ResizedBitmapCopy(const QImage& Graphic, int Width, int Height)
{
    if (Width == -1) {
        Width = Graphic.width();
        Height = Graphic.height();
    }
    if (Graphic.size() == QSize(Width, Height))
        return Graphic.copy();
    return ScaleBitmapWIC(Graphic, Width, Height);
}

bool SaveBitmapAsWebP(const QImage& Bitmap, const QString& FileName, int Quality)
{
    // Made in memory and written whole: a failed write leaves the old file.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "webp");
    writer.setQuality(std::clamp(Quality, 0, 100));
    return writer.write(Bitmap) && WriteFileChecked(FileName, bytes);
}

} // namespace qlx
