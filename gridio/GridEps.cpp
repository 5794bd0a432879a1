// The grid as an EPS picture: a header with the bounding box at the
// picture's cell size in points, a prologue of short procedures, and the
// drawing at 100 units per cell with the y axis up.

#include "grid/Grid.h"

#include "base/CheckedFile.h"
#include "base/CodePages.h"
#include "base/Language.h"
#include "base/PostScript.h"
#include "gridio/GridRender.h"
#include "platform/Locale.h"

#include <QDate>
#include <QRegularExpression>

#include <cmath>

namespace qlx {

namespace {

// A title may hold line breaks and control characters; in a header comment
// they would end it and start lines a reader takes for code.
QString CommentSafe(const QString& text)
{
    QString out;
    for (QChar c : text)
        if (!c.isNull() && c.unicode() >= 0x20 && c != QChar(0x7F) && c.category() != QChar::Other_Control
            && c != QChar::LineSeparator && c != QChar::ParagraphSeparator)
            out += c;
    return out.trimmed();
}

// A font name goes into the drawing as a name literal: only letters, digits
// and hyphens, else the standard sans-serif font.
QString SafeFontName(const QString& font)
{
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9-]+$"));
    return valid.match(font).hasMatch() ? font : QStringLiteral("Helvetica");
}

QString Num(double v)
{
    return QString::number(v, 'g', 6);
}

} // namespace

QByteArray TGrid::EPSText(TExportWhat A, const QString& F, const QString& FontS)
{
    TPictureSource source = PictureSource(*this, A);
    const QByteArray text = source.grid->EPSPicture(source.what, Texts().TitleText, SafeFontName(FontS));
    if (!F.isEmpty()) {
        // Written beside the target and moved over it: a target that cannot
        // be replaced stays as it was.
        QString reason;
        if (!WriteFileChecked(F, text, &reason))
            throw EExportError(CannotWriteMessage(reason));
    }
    return text;
}

QByteArray TGrid::EPSPicture(TExportWhat A, const QString& title, const QString& fontName)
{
    QStringList L;
    L << QStringLiteral("%!PS-Adobe-3.0 EPSF-3.0");
    const QString safeTitle = CommentSafe(title);
    if (!safeTitle.isEmpty())
        L << QStringLiteral("%%Title: ") + safeTitle;

    TRenderScope scope(*this, A);
    const int cols = scope.Cols, rows = scope.Rows;
    double p = double(scope.SizeHmm * 72 / 127) / 20; // twips to points per cell
    const int W = int(std::lround(p * cols));
    p = double(W) / cols;
    const double hExact = rows * p;
    int H = int(std::lround(hExact));
    if (cols != rows && hExact != std::floor(hExact))
        H += 1;
    L << QStringLiteral("%%BoundingBox: 20 20 %1 %2").arg(W + 20).arg(H + 20);
    L << QStringLiteral("%%Creator: ") + LanguageSettings().ProgNameRoot;
    L << QStringLiteral("%%CreationDate: ") + UserLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
    L << QStringLiteral("%%DocumentNeededFonts: ") + fontName;
    L << QStringLiteral("%%LanguageLevel: 2");

    Layout().PrintSgn = -1;
    SetCellSize(100);
    const int lines = Look().FSizeRatios.Lines;
    const int b = Look().ThickBorder ? std::max(2, Look().FSizeRatios.Bars) : lines;
    const int c = 2 * b - lines;
    const int o = Look().ThickBorder ? b - (lines + 1) / 2 : lines / 2;
    const double o1 = o * p / 100;
    const int labels = scope.Sides ? 1 : 0;
    L << QStringLiteral("gsave ") + Num(p * labels + 20 + o1) + u' ' + Num(p * ymax() + 20 - o1)
            + QStringLiteral(" translate ") + Num(cols * p / (c + cols * 100)) + u' ' + Num(rows * p / (c + rows * 100))
            + QStringLiteral(" scale ") + QString::number(lines)
            + QStringLiteral(" setlinewidth /c {closepath} def /f {fill} def /s {stroke} def /p {c gsave s grestore f} "
                             "bind def");
    L << QStringLiteral("/l {rlineto} bind def /t {lineto} def /sh {show} def /m {moveto} def /sw {stringwidth} def");
    L << QStringLiteral("/a {add} def /n {h a m sh} bind def /b {m dup 0 l exch 0 exch l neg 0 l c f s} bind def /st "
                        "{setrgbcolor} def");
    L << QStringLiteral("/sf {findfont dup length dict begin {1 index /FID ne {def} {pop pop} ifelse} forall /Encoding "
                        "ISOLatin1Encoding def currentdict end /F exch definefont} bind def");

    TScripter ps(&L);
    ps.FontString = u'/' + fontName;
    const bool small = ClueSettings().Numbered && !NoSmallLetters();
    ps.SetFont(small ? Look().FSizeRatios.Letter * 4 / 5 : Look().FSizeRatios.Letter);
    L << QStringLiteral("/cen {sw pop -2 div 1 add} bind def /cn {dup cen} bind def");
    L << QStringLiteral("/rt {dup stringwidth pop neg} bind def");
    L << QStringLiteral("gsave 0 0 m (X) true charpath flattenpath pathbbox exch pop sub ")
            + QString::number(small ? 80 : 100) + QStringLiteral(" add 2 div /h exch def pop grestore");
    L << QStringLiteral("/d {2 index cen add exch h add m sh} bind def");
    const qsizetype dLine = L.size() - 1;
    ps.SetRGB(Look().Font.Color());
    DrawPS(ps);
    // Text of any script (clue squares) goes through faces re-encoded for
    // the characters this picture holds, defined before the drawing.
    const QStringList unicode = ps.UnicodeFontDefinitions();
    for (qsizetype i = 0; i < unicode.size(); ++i)
        L.insert(dLine + 1 + i, unicode[i]);
    L << QStringLiteral("grestore") << QStringLiteral("%%EndDocument");
    if (!ps.HasColors)
        L[dLine].replace(QStringLiteral(" 0 0 0 st"), QString());
    return StringToCharset(L.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), 0);
}

} // namespace qlx
