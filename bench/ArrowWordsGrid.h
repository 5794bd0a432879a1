#pragma once
// The 30 × 30 arrow-word grid of the benchmarks: a clue square every fourth
// column of every third row with two arrows, letters elsewhere, and five
// one-megapixel pictures over cells.

#include "grid/Grid.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <memory>

namespace qlx::bench {

inline QByteArray Picture(int seed)
{
    // A photograph-like picture: smooth colour with noise, which PNG
    // compresses little.
    QImage img(1000, 1000, QImage::Format_RGB32);
    uint32_t r = uint32_t(seed) + 1;
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            r = r * 0x08088405u + 1;
            const int n = int(r >> 28);
            line[x] = qRgb((x / 4 + n) & 0xFF, (y / 4 + n) & 0xFF, (seed * 50 + n) & 0xFF);
        }
    }
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QImageWriter(&buf, "png").write(img);
    return out;
}

inline std::unique_ptr<TGrid> ArrowWords()
{
    auto g = std::make_unique<TGrid>(30, 30);
    for (int y = 1; y <= 30; ++y)
        for (int x = 1; x <= 30; ++x) {
            if (x % 4 == 1 && y % 3 == 1) {
                TClueSquare* cs = g->MakeClueSquare(g->GetSq(x, y));
                cs->SetDirecs(DirSet{TDirecClue::RClue, TDirecClue::DClue});
                cs->SetClueLines(QStringList{QStringLiteral("Capital"), QStringLiteral("-"), QStringLiteral("Río")});
            } else {
                g->PutChar(QString(QChar(u'A' + (x * y) % 26)), g->GetSq(x, y));
            }
        }
    for (int i = 0; i < 5; ++i) {
        auto p = std::make_unique<TPasteImage>();
        p->SetFilePicture(TPictureKind::PNG, Picture(i));
        p->ImageX = 1 + i * 5;
        p->ImageY = 2;
        p->ImageW = 4;
        p->ImageH = 4;
        g->PasteImages.push_back(std::move(p));
    }
    return g;
}

} // namespace qlx::bench
