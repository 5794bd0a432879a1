/*
 * Checks the PostScript text that TScripter writes into a string list owned by the caller. Drawing
 * calls add short operator sequences to the list, and the object remembers state such as the
 * current colour to avoid repeating it, so the order of calls decides what is written. Most tests
 * compare the exact text. The last one draws lines in several scripts, runs the result through
 * Ghostscript and compares the letters that come back.
 */
#include "base/PostScript.h"
#include "tests/common/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qlx;

namespace {
// The lowest byte is red and the highest of the three is blue, so 0x0000FF is pure red.
constexpr uint32_t kRed = 0x0000FF, kWhite = 0xFFFFFF, kBlack = 0x000000;
}

TEST(PostScript, SmallDrawingGoldenText)
{
    QStringList lines;
    TScripter s(&lines);
    s.FontString = QStringLiteral("/Helvetica");
    s.SetRGB(kBlack);
    s.SetLineWidth(2);
    // The corners (10, 20) and (110, 70) are written as height 50, width 100, then left and top:
    // "50 100 10 20 b".
    s.DrawRect(10, 20, 110, 70);
    s.MoveTo(0, 0);
    s.LineTo(100, -50);
    s.Polygon({QPoint(0, 0), QPoint(10, 0), QPoint(5, -8)});
    s.DrawCircle(50, 50, 7);
    // The sides are halved as whole numbers: 21 gives 10 and 40 gives 20, so the centre is 10 20.
    // The output is a circle of radius 10, not a true ellipse.
    s.Ellipse(QRect(QPoint(0, 0), QSize(21, 40)));
    s.ArcCorner(QRect(QPoint(0, 0), QSize(20, 20)), true);
    s.ArcCorner(QRect(QPoint(0, 0), QSize(20, 20)), false);
    s.SetFont(12);
    s.TextOut(3, 4, "12");
    s.TextOutC(30, 40, "A");
    s.TextOutR(31, 41, "B");
    s.TextOutRT(32, 42, "C");
    // CharOut swaps its two numbers: 7, 9 comes out as "9 7 d".
    s.CharOut(7, 9, 'X');
    s.GSave();
    // Each part is divided by 255, so blue 128 becomes 0.501960784313725.
    s.SetRGB(0x8000FF); // red 255, green 0, blue 128
    s.GRestore();
    const QStringList expected = {
        QStringLiteral(" 0 0 0 st 2 setlinewidth"),
        QStringLiteral("50 100 10 20 b"),
        QStringLiteral("0 0 m"),
        QStringLiteral("100 -50 t s"),
        QStringLiteral("0 0 m 10 0 t 5 -8 t p"),
        QStringLiteral("newpath 50 50 7 0 360 arc stroke"),
        QStringLiteral("newpath 10 20 10 0 360 arc stroke"),
        QStringLiteral("newpath 10 10 10 170 110 arc stroke"),
        QStringLiteral("newpath 10 10 10 70 20 arc stroke"),
        QStringLiteral("/Helvetica sf 12 scalefont setfont"),
        QStringLiteral("(12) 3 4 n"),
        QStringLiteral("(A) cn 30 a 40 m sh"),
        QStringLiteral("(B) rt 31 a 41 m sh"),
        QStringLiteral("(C) rt 32 a 42 n"),
        QStringLiteral("(X) 9 7 d gsave 1 0 0.501960784313725 st grestore"),
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(s.CurFontSize, 12);
    EXPECT_EQ(s.lastLineWidth, 2);
    EXPECT_TRUE(s.HasColors);
    // After grestore the colour in force is no longer known; -1 makes the next SetRGB write its
    // colour again.
    EXPECT_EQ(s.CurCol, -1);
}

TEST(PostScript, Escaping)
{
    EXPECT_EQ(FixHighAscChars("(a)"), QStringLiteral("\\(a\\)"));
    EXPECT_EQ(FixHighAscChars("a\\b"), QStringLiteral("a\\\\b"));
    // Bytes from 0x80 up become a backslash and three octal digits: 0xE9 is 233, which is 351 in
    // octal.
    EXPECT_EQ(FixHighAscChars("caf\xE9"), QStringLiteral("caf\\351"));
    EXPECT_EQ(FixHighAscChars("\x80\xFF"), QStringLiteral("\\200\\377"));
    QStringList lines;
    TScripter s(&lines);
    s.TextOut(1, 2, "(a)");
    EXPECT_EQ(lines.last(), QStringLiteral("(\\(a\\)) 1 2 n"));
}

TEST(PostScript, PercentSignsInTextComeOutAsWritten)
{
    QStringList lines;
    TScripter s(&lines);
    // Percent signs in the text must not be taken for placeholders. If the text were filled in
    // first and the numbers afterwards with arg(), its own "%2" would be replaced by a coordinate.
    s.TextOut(1, 2, "50%2 %3");
    EXPECT_EQ(lines.last(), QStringLiteral("(50%2 %3) 1 2 n"));
    s.TextOutC(3, 4, "%1%2");
    EXPECT_EQ(lines.last(), QStringLiteral("(%1%2) cn 3 a 4 m sh"));
    s.TextOutR(5, 6, "%3");
    EXPECT_EQ(lines.last(), QStringLiteral("(%3) rt 5 a 6 m sh"));
    s.TextOutRT(7, 8, "%2");
    EXPECT_EQ(lines.last(), QStringLiteral("(%2) rt 7 a 8 n"));
    s.CharOut(9, 10, '%');
    EXPECT_EQ(lines.last(), QStringLiteral("(%) 10 9 d"));
}

TEST(PostScript, ColourIsWrittenOnlyWhenItChanges)
{
    // The list starts with one line, which shows that colours are appended to the last line.
    QStringList lines{QStringLiteral("x")};
    TScripter s(&lines);
    s.SetRGB(kRed);
    s.SetRGB(kRed);
    EXPECT_EQ(lines, QStringList{QStringLiteral("x 1 0 0 st")});
    // grestore brings back an earlier colour in the interpreter, so red has to be written again
    // although it was the last colour set.
    s.GRestore();
    s.SetRGB(kRed);
    EXPECT_EQ(lines, QStringList{QStringLiteral("x 1 0 0 st grestore 1 0 0 st")});
    EXPECT_TRUE(s.HasColors);
}

TEST(PostScript, WhiteThenBlackCancelOut)
{
    QStringList lines{QStringLiteral("y")};
    TScripter s(&lines);
    s.SetRGB(kWhite);
    // Nothing was drawn in white, so " 1 1 1 st" is taken back instead of adding black. Only its
    // leading blank remains, giving "y ".
    s.SetRGB(kBlack);
    EXPECT_EQ(lines, QStringList{QStringLiteral("y ")});
    s.SetRGB(kBlack); // already black
    EXPECT_EQ(lines, QStringList{QStringLiteral("y ")});
    EXPECT_FALSE(s.HasColors);
}

TEST(PostScript, WhiteThenBlackInsideANumberStays)
{
    // Red 32 is written 0.125490196078431; with green and blue 255 the line
    // then ends in "...431 1 1 st", whose tail looks like white.
    QStringList lines{QStringLiteral("z")};
    TScripter s(&lines);
    s.SetRGB(0xFFFF20);
    // Cutting the apparent white off the end would leave the broken number 0.12549019607843 and
    // lose the colour, so black must be appended instead.
    s.SetRGB(kBlack);
    EXPECT_EQ(lines, QStringList{QStringLiteral("z 0.125490196078431 1 1 st 0 0 0 st")});
    EXPECT_EQ(s.CurCol, 0);
}

TEST(PostScript, LongLinesStartANewLine)
{
    // The length is tested before adding: a line of 219 characters still takes the colour and
    // grows past 220, while one of 220 makes the text start a new line.
    QStringList lines{QString(219, u'a')};
    TScripter s(&lines);
    s.SetRGB(kRed);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("a 1 0 0 st")));

    QStringList full{QString(220, u'a')};
    TScripter t(&full);
    t.SetRGB(kBlack);
    EXPECT_EQ(full, (QStringList{QString(220, u'a'), QStringLiteral(" 0 0 0 st")}));
}

TEST(PostScript, SystemColoursAreResolved)
{
    QStringList lines{QString()};
    TScripter s(&lines);
    // The high bit marks a system colour number. Read as a plain colour, the value would be a very
    // dark red with a red part of 5.
    s.SetRGB(0x80000005); // window background: white
    EXPECT_EQ(lines, QStringList{QStringLiteral(" 1 1 1 st")});
    EXPECT_FALSE(s.HasColors);
}

namespace {

// The text Ghostscript reads from a page, with its escapes undone.
QString ReadBack(const QStringList& body)
{
    const QString gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
    QTemporaryDir dir;
    QFile f(dir.path() + QStringLiteral("/t.ps"));
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    // Everything must already be plain codes here, since toLatin1 cannot keep Greek or Cyrillic
    // letters. showpage ends the page, so that Ghostscript puts it out.
    f.write((body.join(u'\n') + QStringLiteral("\nshowpage\n")).toLatin1());
    // Closing writes out the buffered text before the other process opens the file.
    f.close();
    QProcess p;
    p.start(gs, {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=txtwrite", "-sOutputFile=-", f.fileName()});
    p.waitForFinished(test::kPatienceMs);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Lines in any script come back from Ghostscript in their own letters,
// also past the codes of one re-encoded face, with what a PostScript
// string must escape and controls (which stand as blanks); a text of ASCII
// alone still has its procedures.
TEST(PostScript, LinesInAnyScriptReadBackAsWritten)
{
    if (QStandardPaths::findExecutable(QStringLiteral("gs")).isEmpty())
        GTEST_SKIP() << "Ghostscript (gs) is not installed";
    QString greek, cyrillic, latin;
    for (char16_t c = 0x391; c <= 0x3A9; ++c)
        if (c != 0x3A2)
            greek += QChar(c);
    for (char16_t c = 0x3B1; c <= 0x3C9; ++c)
        greek += QChar(c);
    for (char16_t c = 0x410; c <= 0x44F; ++c)
        cyrillic += QChar(c);
    for (char16_t c = 0x100; c <= 0x17F; ++c)
        latin += QChar(c);
    // Greek splits into 24 capitals and 25 small letters, Cyrillic into 32 and 32, and the 128
    // Latin letters into halves, which keeps each line short enough for the page.
    const QStringList texts = {QStringLiteral("Ave (rapaz) \\ 100%"),
                               greek.left(24),
                               greek.mid(24),
                               cyrillic.left(32),
                               cyrillic.mid(32),
                               QStringLiteral("Ñandú cigüeña «águila» ŁŒ€"),
                               latin.left(64),
                               latin.mid(64),
                               QStringLiteral("a\nb\tc")};
    for (bool asciiOnly : {true, false}) {
        SCOPED_TRACE(asciiOnly);
        QStringList body, drawing;
        TScripter s(&drawing);
        s.FontString = QStringLiteral("/Helvetica");
        const QStringList shown = asciiOnly ? texts.mid(0, 1) : texts;
        // The lines stand 40 units apart, from 750 down to 430 for nine texts, so they are read
        // back as separate lines.
        for (qsizetype i = 0; i < shown.size(); ++i)
            s.UnicodeTextOutC(300, 750 - 40 * int(i), 560, 12, shown[i]);
        // The definitions are asked for after drawing, when the letters in use are known, but
        // stand first because PostScript must define a font before using it.
        body << s.UnicodeFontDefinitions() << drawing;
        // More letters than one face has codes for: a second face.
        EXPECT_EQ(body.join(u'\n').contains(QStringLiteral("/U1 ")), !asciiOnly);
        const QStringList read = ReadBack(body).split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(read.size(), shown.size()) << ReadBack(body).toStdString();
        for (qsizetype i = 0; i < shown.size(); ++i) {
            QString expected = shown[i];
            expected.replace(u'\n', u' ').replace(u'\t', u' ');
            // The gaps Ghostscript puts out depend on the layout, so runs of blanks are reduced to
            // one on both sides.
            EXPECT_EQ(read[i].simplified().toStdString(), expected.simplified().toStdString());
        }
    }
}
