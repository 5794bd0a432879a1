// Colour reduction of grid pictures: a palette of 16 or 256 colours chosen
// for the picture by median cut, applied with Floyd-Steinberg error
// diffusion so that antialiased edges keep their shades.

#include "grid/Grid.h"

#include <QHash>
#include <QImage>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace qlx {

namespace {

struct TBox {
    std::vector<QRgb> colors;
    int Range(int channel) const
    {
        int lo = 255, hi = 0;
        for (QRgb c : colors) {
            const int v = channel == 0 ? qRed(c) : channel == 1 ? qGreen(c) : qBlue(c);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        return hi - lo;
    }
};

// At most maxColors colours that stand for the picture's pixels.
QList<QRgb> MedianCutPalette(const QImage& image, int maxColors)
{
    // Every distinct colour once, weighted by how often it occurs.
    std::vector<QRgb> pixels;
    pixels.reserve(size_t(image.width()) * size_t(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            pixels.push_back(line[x] | 0xFF000000u);
    }
    std::vector<TBox> boxes;
    boxes.push_back(TBox{std::move(pixels)});
    while (int(boxes.size()) < maxColors) {
        // Split the box with the widest channel range at its median.
        int best = -1, bestRange = 0, bestChannel = 0;
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].colors.size() < 2)
                continue;
            for (int ch = 0; ch < 3; ++ch) {
                const int r = boxes[i].Range(ch);
                if (r > bestRange) {
                    bestRange = r;
                    best = int(i);
                    bestChannel = ch;
                }
            }
        }
        if (best < 0)
            break;
        std::vector<QRgb>& c = boxes[size_t(best)].colors;
        auto key = [bestChannel](QRgb v) {
            return bestChannel == 0 ? qRed(v) : bestChannel == 1 ? qGreen(v) : qBlue(v);
        };
        const auto mid = c.begin() + std::ptrdiff_t(c.size() / 2);
        std::nth_element(c.begin(), mid, c.end(), [&](QRgb a, QRgb b) { return key(a) < key(b); });
        TBox upper{std::vector<QRgb>(mid, c.end())};
        c.erase(mid, c.end());
        boxes.push_back(std::move(upper));
    }
    // Each box stands by its most frequent colour, so that the large even
    // areas of a grid (white cells, black blocks) keep their exact colours.
    QList<QRgb> palette;
    for (const TBox& b : boxes) {
        if (b.colors.empty())
            continue;
        QHash<QRgb, int> counts;
        QRgb best = b.colors.front();
        int bestCount = 0;
        for (QRgb c : b.colors) {
            const int n = ++counts[c];
            if (n > bestCount) {
                bestCount = n;
                best = c;
            }
        }
        palette << (best | 0xFF000000u);
    }
    return palette;
}

int Nearest(const QList<QRgb>& palette, int r, int g, int b)
{
    int best = 0;
    int bestDist = INT32_MAX;
    for (int i = 0; i < palette.size(); ++i) {
        const int dr = qRed(palette[i]) - r, dg = qGreen(palette[i]) - g, db = qBlue(palette[i]) - b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    return best;
}

} // namespace

void TGrid::ReduceColorDepth(QImage& image, TColorDepth depth)
{
    if (image.isNull() || (depth != TColorDepth::cd16 && depth != TColorDepth::cd256))
        return;
    const QImage source = image.convertToFormat(QImage::Format_RGB32);
    const QList<QRgb> palette = MedianCutPalette(source, depth == TColorDepth::cd16 ? 16 : 256);
    QImage out(source.size(), QImage::Format_Indexed8);
    out.setColorTable(palette);
    const int w = source.width();
    // Errors carried to this line and the next, per channel, in 1/16.
    std::vector<std::array<int, 3>> cur(size_t(w) + 2), next(size_t(w) + 2);
    // The nearest palette entry per 5-bit colour cell, found once.
    std::vector<int16_t> nearest(size_t(1) << 15, int16_t(-1));
    for (int y = 0; y < source.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        uchar* dst = out.scanLine(y);
        std::fill(next.begin(), next.end(), std::array<int, 3>{0, 0, 0});
        for (int x = 0; x < w; ++x) {
            std::array<int, 3> v{qRed(line[x]), qGreen(line[x]), qBlue(line[x])};
            for (int ch = 0; ch < 3; ++ch)
                v[size_t(ch)] = std::clamp(v[size_t(ch)] + cur[size_t(x) + 1][size_t(ch)] / 16, 0, 255);
            const size_t cell = size_t((v[0] >> 3) << 10 | (v[1] >> 3) << 5 | (v[2] >> 3));
            if (nearest[cell] < 0)
                nearest[cell] = int16_t(Nearest(palette, v[0] | 4, v[1] | 4, v[2] | 4));
            const int idx = nearest[cell];
            dst[x] = uchar(idx);
            const std::array<int, 3> p{qRed(palette[idx]), qGreen(palette[idx]), qBlue(palette[idx])};
            for (size_t ch = 0; ch < 3; ++ch) {
                const int e = v[ch] - p[ch];
                cur[size_t(x) + 2][ch] += e * 7;
                next[size_t(x)][ch] += e * 3;
                next[size_t(x) + 1][ch] += e * 5;
                next[size_t(x) + 2][ch] += e;
            }
        }
        std::swap(cur, next);
    }
    image = out;
}

} // namespace qlx
