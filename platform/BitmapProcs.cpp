#include "platform/BitmapProcs.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <vector>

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
// window of source positions.
struct TContrib {
    int First = 0;
    int Count = 0;
};

struct TWeights {
    std::vector<TContrib> Pos;
    std::vector<int> W;
    int Window = 0;
};

TWeights MakeWeights(int srcLen, int dstLen)
{
    TWeights t;
    const double scale = double(dstLen) / srcLen;
    const double widen = scale < 1 ? 1 / scale : 1; // shrinking widens the filter
    const double support = 2 * widen;
    t.Window = int(std::ceil(2 * support)) + 1;
    t.Pos.resize(size_t(dstLen));
    t.W.assign(size_t(dstLen) * size_t(t.Window), 0);
    std::vector<double> w(size_t(t.Window));
    for (int i = 0; i < dstLen; ++i) {
        const double centre = (i + 0.5) / scale - 0.5;
        const int first = int(std::floor(centre - support)) + 1;
        double sum = 0;
        int n = 0;
        for (int k = 0; k < t.Window; ++k) {
            const int j = first + k;
            if (j > centre + support)
                break;
            w[size_t(k)] = CatmullRom((j - centre) / widen);
            sum += w[size_t(k)];
            ++n;
        }
        int* out = &t.W[size_t(i) * size_t(t.Window)];
        int total = 0;
        for (int k = 0; k < n; ++k) {
            out[k] = int(std::lround(w[size_t(k)] / sum * 16384));
            total += out[k];
        }
        // The rounding remainder goes to the tap nearest the centre.
        const int mid = std::clamp(int(std::lround(centre)) - first, 0, std::max(0, n - 1));
        out[mid] += 16384 - total;
        t.Pos[size_t(i)] = {first, n};
    }
    return t;
}

inline int Clamp255(int v)
{
    return v < 0 ? 0 : v > 255 ? 255 : v;
}

} // namespace

QImage ScaleBitmapWIC(const QImage& Source, int Width, int Height)
{
    // Sizes from damaged files are refused rather than allocated.
    if (Source.isNull() || Width <= 0 || Height <= 0 || Width > 32768 || Height > 32768)
        return {};
    const QImage src = Source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int sw = src.width(), sh = src.height();
    const TWeights wx = MakeWeights(sw, Width), wy = MakeWeights(sh, Height);

    // Horizontal pass into a buffer of 4 channels per pixel, fixed point.
    std::vector<int> mid(size_t(Width) * size_t(sh) * 4);
    for (int y = 0; y < sh; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        int* out = &mid[size_t(y) * size_t(Width) * 4];
        for (int x = 0; x < Width; ++x) {
            const TContrib c = wx.Pos[size_t(x)];
            const int* w = &wx.W[size_t(x) * size_t(wx.Window)];
            int a = 0, r = 0, g = 0, b = 0;
            for (int k = 0; k < c.Count; ++k) {
                const QRgb p = row[std::clamp(c.First + k, 0, sw - 1)];
                a += w[k] * int(qAlpha(p));
                r += w[k] * int(qRed(p));
                g += w[k] * int(qGreen(p));
                b += w[k] * int(qBlue(p));
            }
            // Kept at 6 extra bits of precision between the passes.
            out[4 * x] = a >> 8;
            out[4 * x + 1] = r >> 8;
            out[4 * x + 2] = g >> 8;
            out[4 * x + 3] = b >> 8;
        }
    }
    QImage dst(Width, Height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < Height; ++y) {
        const TContrib c = wy.Pos[size_t(y)];
        const int* w = &wy.W[size_t(y) * size_t(wy.Window)];
        QRgb* out = reinterpret_cast<QRgb*>(dst.scanLine(y));
        for (int x = 0; x < Width; ++x) {
            long long a = 0, r = 0, g = 0, b = 0;
            for (int k = 0; k < c.Count; ++k) {
                const int* p = &mid[(size_t(std::clamp(c.First + k, 0, sh - 1)) * size_t(Width) + size_t(x)) * 4];
                a += (long long)w[k] * p[0];
                r += (long long)w[k] * p[1];
                g += (long long)w[k] * p[2];
                b += (long long)w[k] * p[3];
            }
            // 14 bits of weight plus the 6 kept bits, rounded.
            constexpr long long half = 1LL << 19;
            const int A = Clamp255(int((a + half) >> 20));
            // Premultiplied colour never exceeds its alpha.
            out[x] = qRgba(std::min(A, Clamp255(int((r + half) >> 20))), std::min(A, Clamp255(int((g + half) >> 20))),
                           std::min(A, Clamp255(int((b + half) >> 20))), A);
        }
    }
    return dst;
}

QByteArray SvgWithoutExternalResources(const QByteArray& svg)
{
    QString text = QString::fromUtf8(svg);
    // Any href (plain or namespaced) that is not a data: address, and any
    // CSS url() or @import that leaves the document, is dropped.
    static const QRegularExpression href(
        QStringLiteral("\\s(?:[A-Za-z_][\\w.-]*:)?href\\s*=\\s*(\"(?!\\s*data:)[^\"]*\"|'(?!\\s*data:)[^']*')"));
    static const QRegularExpression url(QStringLiteral("url\\(\\s*(?![\"']?\\s*(?:data:|#))[^)]*\\)"));
    static const QRegularExpression import(QStringLiteral("@import[^;]*;?"));
    static const QRegularExpression entity(QStringLiteral("<!ENTITY[^>]*>"));
    text.remove(href);
    text.replace(url, QStringLiteral("none"));
    text.remove(import);
    text.remove(entity);
    return text.toUtf8();
}

QImage GraphicToBitmap(const QByteArray& Graphic, bool vector, int Width, int Height)
{
    if (Width <= 0 || Height <= 0)
        return {};
    if (vector) {
        QSvgRenderer svg(SvgWithoutExternalResources(Graphic));
        if (!svg.isValid())
            return {};
        QImage out(Width, Height, QImage::Format_RGB32);
        out.fill(Qt::white);
        QPainter p(&out);
        svg.render(&p);
        return out;
    }
    QByteArray data = Graphic;
    QBuffer buf(&data);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    reader.setDecideFormatFromContent(true);
    LimitPictureAllocation();
    const QImage decoded = reader.read();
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
    QImageWriter writer(FileName, "webp");
    writer.setQuality(std::clamp(Quality, 0, 100));
    return writer.write(Bitmap);
}

} // namespace qlx
