#pragma once
// A font as the puzzle files and settings carry it: a QFont plus the
// character set (which picks the code page of 8-bit text) and a colour
// (0x00BBGGRR, as stored).

#include <QFont>
#include <QString>

#include <cstdint>

namespace qlx {

enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

class TFont {
public:
    TFont();
    TFont(const QString& name, int sizePoints, uint8_t styles = 0);

    QString Name() const { return m_font.family(); }
    void SetName(const QString& name) { m_font.setFamily(name); }
    // Size in points; a negative size is a character height in pixels. Set
    // sizes are held within kMaxFontSize either way.
    static constexpr int kMaxFontSize = 1000;
    int Size() const { return m_size; }
    void SetSize(int size);
    // Height in pixels at the given resolution (positive = cell height).
    int Height(int pixelsPerInch = 96) const;
    void SetHeight(int pixels, int pixelsPerInch = 96);
    uint8_t Style() const;
    void SetStyle(uint8_t styles);
    uint8_t Charset() const { return m_charset; }
    void SetCharset(uint8_t charset) { m_charset = charset; }
    uint32_t Color() const { return m_color; }
    void SetColor(uint32_t color) { m_color = color; }

    const QFont& Font() const { return m_font; }
    QFont& Font() { return m_font; }

    bool operator==(const TFont& o) const;
    bool operator!=(const TFont& o) const { return !(*this == o); }

private:
    QFont m_font;
    int m_size = 10;
    uint8_t m_charset = 1; // DEFAULT_CHARSET
    uint32_t m_color = 0; // black
};

} // namespace qlx
