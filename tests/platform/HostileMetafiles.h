#pragma once
// Metafile pictures that once crashed or froze the program, built with our
// own writers: a window two units wide makes each logical unit half the
// target on the device, so a letter a few units tall is thousands of
// pixels. The header claims the bounds of a small picture, whatever the
// records draw.

#include "platform/EmfCanvas.h"
#include "platform/WmfCanvas.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <utility>

namespace qlx::test {

inline QByteArray TinyWindowEmf(const std::function<void(TCanvas&)>& draw)
{
    EmfCanvas emf(400, 300, TSize{10000, 7500}, QStringLiteral("Quorlex"), QStringLiteral("t"));
    emf.SetMapMode(MM_ANISOTROPIC);
    emf.SetWindowExt(2, 2);
    emf.SetViewportExt(400, 300);
    draw(emf);
    QByteArray bytes = emf.Bytes();
    for (const auto& [at, value] : {std::pair{8, 0}, std::pair{12, 0}, std::pair{16, 399}, std::pair{20, 299}})
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((value >> (8 * i)) & 0xFF);
    return bytes;
}

inline QByteArray TinyWindowWmf(const std::function<void(TCanvas&)>& draw)
{
    WmfCanvas wmf(400, 300);
    wmf.SetMapMode(MM_ANISOTROPIC);
    wmf.SetWindowExt(2, 2);
    draw(wmf);
    return WmfCanvas::PlaceableHeader(400, 300, 96) + wmf.Bytes();
}

// Text 1500 units tall in that window.
inline void HugeText(TCanvas& c)
{
    TFont f(QStringLiteral("DejaVu Sans"), 10);
    f.SetCharset(0);
    c.SetFont(f);
    c.SetFontHeight(-1500);
    c.SetBkMode(TRANSPARENT);
    c.SetTextAlign(TA_BASELINE);
    c.TextOut(0, 0, QStringLiteral("Ag"));
}

// Slanted lines millions of pixels long.
inline void FarLines(TCanvas& c)
{
    c.SetPenWidth(0);
    for (int i = 0; i < 40; ++i) {
        c.MoveTo(-30000, -30000 + i);
        c.LineTo(30000, 29000 - i);
    }
}

// A pen thousands of pixels wide.
inline void WidePen(TCanvas& c)
{
    c.SetPenWidth(20);
    c.MoveTo(0, 0);
    c.LineTo(1, 1);
}

} // namespace qlx::test
