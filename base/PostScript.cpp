#include "base/PostScript.h"

namespace qlx {

namespace {

// The light-theme values of the system colours that drawings may carry.
uint32_t ResolveColour(uint32_t colour)
{
    if ((colour & 0xFF000000u) != 0x80000000u)
        return colour;
    switch (colour & 0xFF) {
    case 5: // window
    case 14: // highlighted text
    case 20: // 3-D highlight
        return 0xFFFFFF;
    case 15: return 0xF0F0F0; // button face
    case 16: return 0xA0A0A0; // button shadow
    case 17: return 0x6D6D6D; // grey text
    case 13: return 0xD77800; // highlight
    default: return 0x000000; // text colours and the rest
    }
}

// Always with a decimal point: the C library's formatting would follow the
// desktop's locale once the toolkit has set it, and PostScript reads "0,5"
// as two tokens.
QString Component(uint32_t value)
{
    return QString::number(double(value & 0xFF) / 255.0, 'g', 15);
}

const QString kWhiteThenBlack = QStringLiteral("1 1 1 st 0 0 0 st");

} // namespace

QString FixHighAscChars(const QByteArray& s)
{
    QString out;
    out.reserve(s.size());
    for (char ch : s) {
        const uint8_t b = uint8_t(ch);
        if (b == '(' || b == ')' || b == '\\') {
            out.append(u'\\');
            out.append(QChar(b));
        } else if (b >= 128) {
            out.append(u'\\');
            out.append(QChar(u'0' + (b >> 6)));
            out.append(QChar(u'0' + ((b >> 3) & 7)));
            out.append(QChar(u'0' + (b & 7)));
        } else {
            out.append(QChar(b));
        }
    }
    return out;
}

TScripter::TScripter(QStringList* lines)
    : L(lines)
{
}

void TScripter::Add(const QString& line)
{
    L->append(line);
}

void TScripter::Append(const QString& text)
{
    if (L->isEmpty())
        L->append(text);
    else
        L->last() += text;
}

void TScripter::DrawRect(int left, int top, int right, int bottom)
{
    Add(QStringLiteral("%1 %2 %3 %4 b").arg(bottom - top).arg(right - left).arg(left).arg(top));
}

void TScripter::DrawRect(const QRect& r)
{
    DrawRect(r.x(), r.y(), r.x() + r.width(), r.y() + r.height());
}

void TScripter::DrawCircle(int x, int y, int r)
{
    Add(QStringLiteral("newpath %1 %2 %3 0 360 arc stroke").arg(x).arg(y).arg(r));
}

void TScripter::Ellipse(const QRect& r)
{
    const int left = r.x(), top = r.y(), right = r.x() + r.width(), bottom = r.y() + r.height();
    DrawCircle((left + right) / 2, (top + bottom) / 2, (right - left) / 2);
}

void TScripter::ArcCorner(const QRect& r, bool leftCorner)
{
    const int left = r.x(), top = r.y(), right = r.x() + r.width(), bottom = r.y() + r.height();
    Add(QStringLiteral("newpath %1 %2 %3 %4 %5 arc stroke")
            .arg((left + right) / 2)
            .arg((top + bottom) / 2)
            .arg((right - left) / 2)
            .arg(leftCorner ? 170 : 70)
            .arg(leftCorner ? 110 : 20));
}

void TScripter::MoveTo(int x, int y)
{
    Add(QStringLiteral("%1 %2 m").arg(x).arg(y));
}

void TScripter::LineTo(int x, int y)
{
    Add(QStringLiteral("%1 %2 t s").arg(x).arg(y));
}

void TScripter::Polygon(const QList<QPoint>& points)
{
    QString line;
    for (qsizetype i = 0; i < points.size(); ++i)
        line += QStringLiteral("%1 %2 %3 ")
                    .arg(points[i].x())
                    .arg(points[i].y())
                    .arg(i == 0 ? QStringLiteral("m") : QStringLiteral("t"));
    Add(line + u'p');
}

namespace {

// "(text)" followed by the rest of a command. The text is put in as it is,
// never through QString::arg: a "%2" in it must not take a later argument.
QString TextCommand(const QByteArray& text, const QString& rest)
{
    return QLatin1Char('(') + FixHighAscChars(text) + QLatin1Char(')') + rest;
}

} // namespace

void TScripter::TextOut(int left, int top, const QByteArray& s)
{
    Add(TextCommand(s, QStringLiteral(" %1 %2 n").arg(left).arg(top)));
}

void TScripter::TextOutC(int left, int top, const QByteArray& s)
{
    Add(TextCommand(s, QStringLiteral(" cn %1 a %2 m sh").arg(left).arg(top)));
}

void TScripter::TextOutR(int left, int top, const QByteArray& s)
{
    Add(TextCommand(s, QStringLiteral(" rt %1 a %2 m sh").arg(left).arg(top)));
}

void TScripter::TextOutRT(int left, int top, const QByteArray& s)
{
    Add(TextCommand(s, QStringLiteral(" rt %1 a %2 n").arg(left).arg(top)));
}

void TScripter::CharOut(int x, int y, char c)
{
    CharOut(x, y, QByteArray(1, c));
}

void TScripter::CharOut(int x, int y, const QByteArray& s)
{
    Add(TextCommand(s, QStringLiteral(" %1 %2 d").arg(y).arg(x)));
}

void TScripter::SetFont(int size)
{
    Add(FontString + QStringLiteral(" sf ") + QString::number(size) + QStringLiteral(" scalefont setfont"));
    CurFontSize = size;
}

void TScripter::SetLineWidth(int width)
{
    Append(QStringLiteral(" %1 setlinewidth").arg(width));
    lastLineWidth = width;
}

void TScripter::GSave()
{
    Append(QStringLiteral(" gsave"));
}

void TScripter::GRestore()
{
    Append(QStringLiteral(" grestore"));
    CurCol = -1;
}

void TScripter::SetRGB(uint32_t colour)
{
    const uint32_t c = ResolveColour(colour);
    if (c != 0 && c != 0xFFFFFF)
        HasColors = true;
    if (int32_t(c) == CurCol)
        return;
    const QString text
        = u' ' + Component(c) + u' ' + Component(c >> 8) + u' ' + Component(c >> 16) + QStringLiteral(" st");
    if (L->isEmpty() || L->last().size() >= 220) {
        Add(text);
    } else {
        QString& line = L->last();
        line += text;
        // White immediately followed by black draws nothing: drop both, but
        // only as whole tokens, never the tail of a number such as 0.1254901...1
        const qsizetype start = line.size() - kWhiteThenBlack.size();
        if (line.endsWith(kWhiteThenBlack) && (start == 0 || line[start - 1] == u' '))
            line.truncate(start);
    }
    CurCol = int32_t(c);
}

} // namespace qlx
