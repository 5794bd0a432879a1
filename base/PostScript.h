#pragma once
// TScripter writes the body of an EPS picture line by line, in place of a
// drawing canvas, with the short procedure names that the EPS prologue
// defines (m moveto, t lineto, s stroke, p fill-and-stroke, b filled box,
// n show at, d show centred, cn/rt centring and right-alignment offsets,
// a add, sh show, sf select font, st set RGB colour). Coordinates are
// integers in the picture's own units.

#include <QByteArray>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace qlx {

// Escapes a text for a PostScript string: "(", ")" and "\" get a backslash,
// bytes of 128 and above become a backslash and three octal digits.
QString FixHighAscChars(const QByteArray& s);

class TScripter {
public:
    // The caller supplies the line list and reads it afterwards.
    explicit TScripter(QStringList* lines);

    QStringList* L;
    int32_t CurCol = -1; // the colour last written (RGB), -1 when unknown
    QString FontString; // PostScript font name with its leading "/"
    bool IsNotPlainFont = false;
    int CurFontSize = 0;
    bool HasColors = false; // a colour other than black or white was set
    int lastLineWidth = 0;

    // Rectangles are left, top, right, bottom with right and bottom
    // exclusive; a QRect gives right = x + width, bottom = y + height.
    void DrawRect(int left, int top, int right, int bottom);
    void DrawRect(const QRect& r);
    void DrawCircle(int x, int y, int r);
    void Ellipse(const QRect& r);
    void ArcCorner(const QRect& r, bool leftCorner);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void Polygon(const QList<QPoint>& points);
    // Texts are 8-bit, in the charset of the EPS font.
    void TextOut(int left, int top, const QByteArray& s);
    void TextOutC(int left, int top, const QByteArray& s);
    void TextOutR(int left, int top, const QByteArray& s);
    void TextOutRT(int left, int top, const QByteArray& s);
    // Centred on x and, through the prologue's "d", set on the baseline
    // that centres a capital letter vertically above y (the cell's bottom
    // line); a text of several letters is centred as a whole.
    void CharOut(int x, int y, char c);
    void CharOut(int x, int y, const QByteArray& s);
    // A line of text in any script, centred on x with its baseline at y, in
    // the current font's face at the given size, and narrowed to width
    // where the reader's font is wider than the measure it was laid out
    // with. Each character gets a code in a copy of the face re-encoded
    // for this picture; UnicodeFontDefinitions() defines those copies.
    void UnicodeTextOutC(int x, int y, int width, int size, const QString& text);
    // The procedures and fonts that UnicodeTextOutC's lines call, to go
    // in front of the drawing.
    QStringList UnicodeFontDefinitions() const;
    void SetFont(int size);
    void SetLineWidth(int width);
    void GSave();
    void GRestore();
    // A colour 0x00BBGGRR; system colours (0x80nnnnnn) are resolved first.
    void SetRGB(uint32_t colour);

private:
    // Re-encoded faces: the characters beyond ASCII in the order their
    // codes were given, per face, and where each character went.
    std::vector<std::vector<char32_t>> m_unicodeFaces;
    std::map<char32_t, std::pair<int, int>> m_unicodeCodes;
    QString m_unicodeBase;
    std::pair<int, int> UnicodeCode(char32_t c);

    void Add(const QString& line);
    void Append(const QString& text);
};

} // namespace qlx
