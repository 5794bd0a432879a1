#include "base/PostScript.h"

#include <gtest/gtest.h>

using namespace qlx;

namespace {
constexpr uint32_t kRed = 0x0000FF, kWhite = 0xFFFFFF, kBlack = 0x000000;
}

TEST(PostScript, SmallDrawingGoldenText)
{
    QStringList lines;
    TScripter s(&lines);
    s.FontString = QStringLiteral("/Helvetica");
    s.SetRGB(kBlack);
    s.SetLineWidth(2);
    s.DrawRect(10, 20, 110, 70);
    s.MoveTo(0, 0);
    s.LineTo(100, -50);
    s.Polygon({QPoint(0, 0), QPoint(10, 0), QPoint(5, -8)});
    s.DrawCircle(50, 50, 7);
    s.Ellipse(QRect(QPoint(0, 0), QSize(21, 40)));
    s.ArcCorner(QRect(QPoint(0, 0), QSize(20, 20)), true);
    s.ArcCorner(QRect(QPoint(0, 0), QSize(20, 20)), false);
    s.SetFont(12);
    s.TextOut(3, 4, "12");
    s.TextOutC(30, 40, "A");
    s.TextOutR(31, 41, "B");
    s.TextOutRT(32, 42, "C");
    s.CharOut(7, 9, 'X');
    s.GSave();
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
    EXPECT_EQ(s.CurCol, -1);
}

TEST(PostScript, Escaping)
{
    EXPECT_EQ(FixHighAscChars("(a)"), QStringLiteral("\\(a\\)"));
    EXPECT_EQ(FixHighAscChars("a\\b"), QStringLiteral("a\\\\b"));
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
    QStringList lines{QStringLiteral("x")};
    TScripter s(&lines);
    s.SetRGB(kRed);
    s.SetRGB(kRed);
    EXPECT_EQ(lines, QStringList{QStringLiteral("x 1 0 0 st")});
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
    s.SetRGB(kBlack);
    EXPECT_EQ(lines, QStringList{QStringLiteral("z 0.125490196078431 1 1 st 0 0 0 st")});
    EXPECT_EQ(s.CurCol, 0);
}

TEST(PostScript, LongLinesStartANewLine)
{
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
    s.SetRGB(0x80000005); // window background: white
    EXPECT_EQ(lines, QStringList{QStringLiteral(" 1 1 1 st")});
    EXPECT_FALSE(s.HasColors);
}
