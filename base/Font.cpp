/*
 * Wraps a QFont and keeps the requested size next to it, because its sign picks the unit: positive
 * is points, negative is pixels. SetSize writes the number to both places, and the constructor and
 * SetHeight go through it; Size and Height answer from the kept number.
 */
#include "base/Font.h"

#include <algorithm>
#include <cmath>

namespace qlx {

TFont::TFont()
    : TFont(QStringLiteral("Arial"), 10)
{
}

TFont::TFont(const QString& name, int sizePoints, uint8_t styles)
{
    m_font.setFamily(name);
    SetSize(sizePoints);
    SetStyle(styles);
}

void TFont::SetSize(int size)
{
    // A size read from a damaged file is held to what a font can be: any
    // larger and the pixel sizes worked out from it overflow.
    m_size = size == 0 ? 10 : std::clamp(size, -kMaxFontSize, kMaxFontSize);
    if (m_size > 0)
        m_font.setPointSize(m_size);
    else
        m_font.setPixelSize(-m_size);
}

int TFont::Height(int pixelsPerInch) const
{
    if (m_size < 0)
        return -m_size;
    // 10 points at 96 pixels per inch are 960 / 72 = 13.33, so 13.
    return int(std::lround(m_size * pixelsPerInch / 72.0));
}

void TFont::SetHeight(int pixels, int pixelsPerInch)
{
    if (pixels <= 0)
        pixels = 1;
    // The result is whole points: 13 pixels at 96 per inch are 9.75, stored as 10.
    SetSize(int(std::lround(pixels * 72.0 / pixelsPerInch)));
}

uint8_t TFont::Style() const
{
    uint8_t s = 0;
    if (m_font.bold())
        s |= fsBold;
    if (m_font.italic())
        s |= fsItalic;
    if (m_font.underline())
        s |= fsUnderline;
    if (m_font.strikeOut())
        s |= fsStrikeOut;
    return s;
}

void TFont::SetStyle(uint8_t styles)
{
    m_font.setBold(styles & fsBold);
    m_font.setItalic(styles & fsItalic);
    m_font.setUnderline(styles & fsUnderline);
    m_font.setStrikeOut(styles & fsStrikeOut);
}

bool TFont::operator==(const TFont& o) const
{
    return Name() == o.Name() && m_size == o.m_size && Style() == o.Style() && m_charset == o.m_charset
        && m_color == o.m_color;
}

} // namespace qlx
