// Square drawing on the recording canvas: where letters, numbers, bars and
// block fills go, which view shows what, void outlines and clue squares.

#include "grid/DrawSettings.h"
#include "grid/Grid.h"
#include "base/PostScript.h"
#include "platform/RecordingCanvas.h"
#include "tests/grid/GridFakes.h"

#include <QRegularExpression>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

namespace qlx {
namespace {

// A grid at a cell size with a recording canvas whose letter font has a
// character height of 20 (letter height 24 on the recording metrics).
struct Fixture {
    explicit Fixture(int size = 3, int cell = 30, bool numbered = false)
        : g(size, size)
    {
        g.ClueSettings().Numbered = numbered;
        g.SetCellSize(cell);
        c.SetFontHeight(-20);
        c.SetTextAlign(TA_CENTER | TA_TOP);
        c.ClearLog();
    }
    void Draw(int x, int y) { g.GetSq(x, y)->Draw(g.Layout().CellSize, g.SafeTextHeight(c), c); }
    TGrid g;
    RecordingCanvas c;
};

TEST(SquareDraw, LetterCentredWithoutNumbersAndBelowTheBandWithThem)
{
    Fixture f;
    f.g.GetSq(2, 2)->SetLetterText(QStringLiteral("A"));
    f.Draw(2, 2);
    // x: column centre 30 + 15; y: 30 + (30 - 24) div 2.
    EXPECT_EQ(f.c.Lines("TextOut"), QStringList{"TextOut 45,33 \"A\""});

    Fixture n(3, 30, true);
    n.g.GetSq(2, 2)->SetLetterText(QStringLiteral("A"));
    n.Draw(2, 2);
    // Moved right by 30 div 6; y = 6 + 30 + (30 - 6 - 24) div 2, plus 1.
    EXPECT_EQ(n.c.Lines("TextOut"), QStringList{"TextOut 50,37 \"A\""});
}

// A temporary letter shows over the square's own until the previews are
// cleared; afterwards every square shows its own letter again, the one that
// had a preview and the others.
TEST(SquareDraw, ClearedPreviewLettersGiveWayToTheSquaresOwn)
{
    Fixture f;
    f.g.GetSq(1, 1)->SetLetterText(QStringLiteral("A"));
    f.g.GetSq(2, 1)->SetLetterText(QStringLiteral("B"));
    f.g.GetSq(1, 1)->SetTempStatus(QStringLiteral("Z"));
    f.Draw(1, 1);
    EXPECT_TRUE(f.c.Lines("TextOut").join(' ').contains("\"Z\""));
    f.g.ClearTempStatus(false);
    f.c.ClearLog();
    f.Draw(1, 1);
    f.Draw(2, 1);
    const QString drawn = f.c.Lines("TextOut").join(' ');
    EXPECT_TRUE(drawn.contains("\"A\"")) << drawn.toStdString();
    EXPECT_TRUE(drawn.contains("\"B\"")) << drawn.toStdString();
}

TEST(SquareDraw, RebusShrinksToFitEightyPercentOfTheCell)
{
    Fixture f;
    f.g.GetSq(1, 1)->SetLetterText(QStringLiteral("ABC"));
    f.Draw(1, 1);
    // Width 3 x 10 = 30: height -20 x 30 x 8 div (30 x 10) = -16, then back.
    const QStringList log = f.c.Log();
    const int shrink = int(log.indexOf("Font.Height -16"));
    const int text = int(log.indexOf(QRegularExpression("^TextOut .*\"ABC\"")));
    ASSERT_GE(shrink, 0);
    EXPECT_GT(text, shrink);
    EXPECT_EQ(log.last(), "Font.Height -20");
}

TEST(SquareDraw, PuzzleViewShowsOnlyGivenLettersButKeepsNumbers)
{
    Fixture f(3, 30, true);
    TSquare* a = f.g.GetSq(1, 1);
    a->SetLetterText(QStringLiteral("A"));
    a->SetTopLeftNumber(QStringLiteral("1"));
    f.g.ViewState().FPuzView = true;
    f.g.ViewState().EditView = false;
    f.Draw(1, 1);
    EXPECT_EQ(f.c.Lines("TextOut"), QStringList{"TextOut 4,1 \"1\""});

    f.c.ClearLog();
    a->SetPuzVisible(true);
    f.Draw(1, 1);
    EXPECT_EQ(f.c.Lines("TextOut").size(), 2);

    // Blank in the puzzle: neither letter nor number.
    f.c.ClearLog();
    a->SetBlankInPuz(true);
    f.Draw(1, 1);
    EXPECT_TRUE(f.c.Lines("TextOut").isEmpty());
}

TEST(SquareDraw, NumbersKeepTheBarOffsetFromTheCorner)
{
    Fixture f(3, 30, true);
    f.g.Layout().IsWindow = false; // the puzzle's own ratio: a picture or paper
    TSquare* sq = f.g.GetSq(2, 2);
    sq->SetTopLeftNumber(QStringLiteral("12"));
    sq->SetTopRightNumber(QStringLiteral("r"));
    f.Draw(2, 2);
    const int bo = f.g.GetBarOffset();
    EXPECT_EQ(f.c.Lines("TextOut"),
              (QStringList{QStringLiteral("TextOut %1,%2 \"12\"").arg(bo + 30 + 3).arg(bo + 30),
                           QStringLiteral("TextOut %1,%2 \"r\"").arg(60 - 30 / 12).arg(bo + 30)}));
    // Number height: 30 x 24 % as a cell height; alignment back to centre.
    EXPECT_TRUE(f.c.Log().contains("Font.Height -5")); // a cell height of 7
    EXPECT_EQ(f.c.TextAlign(), TA_CENTER | TA_TOP);
}

// On screen numbers keep a readable height at the usual cell sizes, never
// over a third of the cell, and grow with the ratio beyond it.
TEST(SquareDraw, ScreenNumbersKeepAReadableHeight)
{
    struct Case {
        int cell;
        bool window;
        QString height;
    };
    for (const Case& c : {Case{26, true, "Font.Height -8"}, Case{26, false, "Font.Height -5"},
                          Case{15, true, "Font.Height -5"}, Case{60, true, "Font.Height -11"}}) {
        Fixture f(3, c.cell, true);
        f.g.Layout().IsWindow = c.window;
        f.g.GetSq(2, 2)->SetTopLeftNumber(QStringLiteral("12"));
        f.Draw(2, 2);
        EXPECT_TRUE(f.c.Log().contains(c.height))
            << c.cell << " " << c.window << ": " << f.c.Log().join(' ').toStdString();
    }
}

TEST(SquareDraw, LockedLettersAreBoldInTheEditView)
{
    Fixture f;
    TSquare* sq = f.g.GetSq(1, 1);
    sq->SetLetterText(QStringLiteral("K"));
    sq->SetLocked(true);
    f.Draw(1, 1);
    const QStringList log = f.c.Log();
    EXPECT_LT(log.indexOf("Font.Style 1"), log.indexOf(QRegularExpression("TextOut.*")))
        << log.join('\n').toStdString();
    EXPECT_EQ(f.c.Font().Style(), 0);
}

TEST(SquareDraw, ThemeWordsAreColouredAndBold)
{
    Fixture f;
    test::Paint(f.g, {"ABC", "...", "..."});
    f.g.GetSq(1, 1)->GetMakeClue(true)->IsTheme = true;
    f.Draw(2, 1);
    const QStringList log = f.c.Log();
    EXPECT_TRUE(log.contains("Font.Color $808000"));
    EXPECT_TRUE(log.contains("Font.Style 1"));
    EXPECT_TRUE(f.g.GetSq(2, 1)->LastThemeDrawn());
    // Not marked off screen.
    f.g.Layout().IsWindow = false;
    f.c.ClearLog();
    f.Draw(2, 1);
    EXPECT_FALSE(f.c.Log().contains("Font.Color $808000"));
}

TEST(SquareDraw, BlocksBarsAndLightBlocks)
{
    Fixture f;
    test::Paint(f.g, {"#..", "...", "..."});
    f.g.GetSq(2, 1)->SetLeftBar(true);
    f.g.SetCellSize(30);
    f.Draw(1, 1);
    EXPECT_EQ(f.c.Lines("FillRect"), QStringList{"FillRect 1,1,27,30"}); // stops before the bar
    EXPECT_TRUE(f.c.Log().contains("Brush.Color $000000"));
    f.c.ClearLog();
    f.Draw(2, 1); // bar 6 wide centred on x = 30
    EXPECT_EQ(f.c.Lines("FillRect"), QStringList{"FillRect 27,0,33,30"});

    // A light block in a 100-pixel cell: 12 % plus half a line (4) inset.
    Fixture big(3, 100);
    test::Paint(big.g, {"#..", "...", "..."});
    big.g.Look().ItBlocks = true;
    big.g.SetCellSize(100);
    big.Draw(1, 1);
    EXPECT_EQ(big.c.Lines("FillRect"), QStringList{"FillRect 16,16,84,84"});
}

TEST(SquareDraw, SelectedSquaresFillWithTheSelectionColours)
{
    Fixture f;
    test::Paint(f.g, {"#..", "...", "..."});
    f.g.GetSq(1, 1)->SetSelected(true);
    f.g.GetSq(2, 1)->SetSelected(true);
    f.Draw(1, 1);
    EXPECT_TRUE(f.c.Log().contains("Brush.Color $000080")); // selected block
    f.c.ClearLog();
    f.Draw(2, 1);
    EXPECT_TRUE(f.c.Log().contains("Brush.Color $80FFFF"));
}

TEST(SquareDraw, VoidOutlineFacesItsNonVoidNeighbours)
{
    TGrid g(3, 3);
    g.Look().ThickBorder = true;
    test::Paint(g, {"..~", "...", "~~~"});
    g.SetCellSize(40); // line 1 (lo 0, hi 1), border 7
    std::vector<TRect> rects;
    g.GetSq(3, 1)->EachVoidBorder([&](const TRect& r) { rects.push_back(r); });
    EXPECT_EQ(rects, (std::vector<TRect>{TRect(81, 0, 88, 40), TRect(80, 33, 120, 40)}));

    // A void between voids with a solid diagonal: one corner square.
    rects.clear();
    TGrid h(2, 2);
    h.Look().ThickBorder = true;
    test::Paint(h, {".~", "~~"});
    h.SetCellSize(40);
    h.GetSq(2, 2)->EachVoidBorder([&](const TRect& r) { rects.push_back(r); });
    EXPECT_EQ(rects, (std::vector<TRect>{TRect(40, 40, 48, 48)}));

    // Voids of a grid without a thick border draw no outline.
    RecordingCanvas c;
    TGrid thin(2, 2);
    test::Paint(thin, {".~", ".."});
    thin.SetCellSize(40);
    thin.GetSq(2, 1)->Draw(40, 0, c);
    EXPECT_TRUE(c.Lines("FillRect").isEmpty());
}

TEST(SquareDraw, ClueSquareSpreadsThreeCluesWithTwoDividers)
{
    Fixture f(3, 60);
    test::Paint(f.g, {"*..", "...", "..."});
    f.g.SetCellSize(60);
    auto* cs = static_cast<TClueSquare*>(f.g.GetSq(1, 1));
    cs->SetMaxLines(5);
    cs->SetClueLines({"a", "-", "b", "-", "c"});
    f.Draw(1, 1);
    const QStringList texts = f.c.Lines("TextOut");
    ASSERT_EQ(texts.size(), 3);
    EXPECT_TRUE(texts[0].endsWith("\"a\""));
    EXPECT_TRUE(texts[2].endsWith("\"c\""));
    EXPECT_EQ(f.c.Lines("LineTo").size(), 2);
    // The texts run downward and the dividers lie between them.
    auto yOf = [](const QString& line) {
        return line.section(' ', 1, 1).section(',', 1, 1).toInt();
    };
    const QStringList lines = f.c.Lines("LineTo");
    EXPECT_LT(yOf(texts[0]), yOf(lines[0]));
    EXPECT_LT(yOf(lines[0]), yOf(texts[1]));
    EXPECT_LT(yOf(texts[1]), yOf(lines[1]));
    EXPECT_LT(yOf(lines[1]), yOf(texts[2]));
    const auto pos = cs->GetLinePositions(false);
    ASSERT_EQ(pos.size(), 2u);
    EXPECT_LT(pos[0], pos[1]);
}

// A clue of 1 to 60 characters, with blanks and without, in one square of a
// 30-pixel grid on the screen: wrapped at its blanks, its letters never
// below 7 pixels, every line inside the square, and what does not fit cut
// with an ellipsis at the end.
TEST(SquareDraw, ClueSquareTextWrapsAndStaysReadable)
{
    const QString words = QStringLiteral("ave de rapiña que vuela alto sobre los montes del norte y del sur lejano");
    for (const bool blanks : {true, false}) {
        for (int n = 1; n <= 60; ++n) {
            SCOPED_TRACE(QStringLiteral("%1 characters%2").arg(n).arg(blanks ? " with blanks" : "").toStdString());
            Fixture f(3, 30);
            test::Paint(f.g, {"*..", "...", "..."});
            f.g.Layout().IsWindow = true;
            auto* cs = static_cast<TClueSquare*>(f.g.GetSq(1, 1));
            cs->SetMaxLines(3);
            QString clue = blanks ? words.left(n).trimmed() : QString(n, u'x');
            cs->SetClueLines({clue});
            f.c.ClearLog();
            f.Draw(1, 1);
            int charHeight = 0;
            QStringList shown;
            for (const QString& line : f.c.Log()) {
                if (line.startsWith(QStringLiteral("Font.Height ")))
                    charHeight = -line.section(u' ', 1, 1).toInt();
                if (!line.startsWith(QStringLiteral("TextOut ")))
                    continue;
                EXPECT_GE(charHeight, 7) << line.toStdString();
                const QString text = line.section(u'"', 1, 1);
                // The recording canvas's letters are half their height wide.
                EXPECT_LE(int(text.size()) * std::max(1, charHeight / 2), 30) << line.toStdString();
                const int y = line.section(u' ', 1, 1).section(u',', 1, 1).toInt();
                EXPECT_GT(y, 0);
                EXPECT_LE(y, 31);
                shown << text;
            }
            ASSERT_FALSE(shown.isEmpty());
            const bool cut = shown.back().endsWith(QChar(0x2026));
            QString joined = shown.join(blanks ? QStringLiteral(" ") : QString());
            if (cut) {
                joined.chop(1);
                EXPECT_TRUE(clue.startsWith(joined)) << joined.toStdString();
            } else {
                EXPECT_EQ(joined, clue);
            }
            // With blanks, every line but a cut last one ends at a word's end.
            if (blanks) {
                int at = 0;
                for (qsizetype i = 0; i + (cut ? 1 : 0) < shown.size(); ++i) {
                    at += int(shown[i].size());
                    EXPECT_TRUE(at == clue.size() || clue.at(at) == u' ') << shown[i].toStdString();
                    ++at;
                }
            }
        }
    }
}

TEST(SquareDraw, DrawFullyPaintsTheBackgroundFirst)
{
    Fixture f;
    TSquare* sq = f.g.GetSq(2, 2);
    sq->SetLetterText(QStringLiteral("Q"));
    sq->DrawFully(30, f.c);
    const QStringList log = f.c.Log();
    const int fill = int(log.indexOf("FillRect 31,31,60,60"));
    ASSERT_GE(fill, 0);
    EXPECT_GT(int(log.indexOf(QRegularExpression("^TextOut 45,.*\"Q\""))), fill);
}

TEST(SquareDraw, CircleLeavesTheNumberCornerFree)
{
    Fixture f(3, 30, true);
    TSquare* sq = f.g.GetSq(2, 2);
    sq->SetSqProp(TSquareProp{TSquarePropItem::CustomDraw});
    sq->SetBackgroundShape(TBackgroundShape::shpCircle);
    f.g.Layout().IsWindow = true;
    f.Draw(2, 2);
    ASSERT_EQ(f.c.Lines("SmoothArc").size(), 1);
    EXPECT_TRUE(f.c.Lines("SmoothArc").first().startsWith("SmoothArc 31,31,60,60 0 360 "));
    f.c.ClearLog();
    sq->SetTopLeftNumber(QStringLiteral("4"));
    f.Draw(2, 2);
    EXPECT_TRUE(f.c.Lines("SmoothArc").first().startsWith("SmoothArc 31,31,60,60 310 250 "));
    // Off screen: plain arcs.
    f.g.Layout().IsWindow = false;
    f.c.ClearLog();
    f.Draw(2, 2);
    EXPECT_EQ(f.c.Lines("Arc").size(), 1);
}

TEST(SquareDraw, FillStatusTextAndForcedLetters)
{
    Fixture f;
    TSquare* sq = f.g.GetSq(1, 1);
    sq->DrawSelChar(30, 24, false, QStringLiteral("E"), f.c);
    EXPECT_EQ(sq->TempStatus(), QStringLiteral("E"));
    EXPECT_EQ(f.c.Lines("TextOut"), QStringList{"TextOut 15,3 \"E\""});
    // The same text again draws nothing unless asked to redraw.
    f.c.ClearLog();
    sq->DrawSelChar(30, 24, false, QStringLiteral("E"), f.c);
    EXPECT_TRUE(f.c.Log().isEmpty());
    sq->DrawSelChar(30, 24, true, QStringLiteral("E"), f.c);
    EXPECT_EQ(f.c.Lines("TextOut").size(), 1);
    // The status text stands in for the letter while set.
    f.c.ClearLog();
    f.Draw(1, 1);
    EXPECT_EQ(f.c.Lines("TextOut"), QStringList{"TextOut 15,3 \"E\""});
    sq->DrawSelChar(30, 24, false, QString(), f.c);
    f.c.ClearLog();
    f.Draw(1, 1);
    EXPECT_TRUE(f.c.Lines("TextOut").isEmpty());

    // The checker's forced letter on a blank square: grey, in the edit view.
    sq->SetForcedStatus(u'Q', QStringLiteral("Q"));
    f.c.ClearLog();
    f.Draw(1, 1);
    EXPECT_TRUE(f.c.Log().contains("Font.Color $808080"));
    ASSERT_EQ(f.c.Lines("TextOut").size(), 1);
    EXPECT_TRUE(f.c.Lines("TextOut").first().endsWith("\"Q\""));
    f.g.ViewState().EditView = false;
    f.c.ClearLog();
    f.Draw(1, 1);
    EXPECT_TRUE(f.c.Lines("TextOut").isEmpty());
}

// A forced text of several letters is shrunk to 24/40 of the cell's width
// and lowered from the letter's place by half of (cell - its height): it
// stands in the lower part of the cell, under where a letter would be.
TEST(SquareDraw, ForcedTextOfSeveralLettersIsLowered)
{
    struct Case {
        bool numbered;
        const char* line;
    };
    // "QU" is 20 wide at height 20: 20 * 30 * 24 / (20 * 40) = 18.
    // Without numbers the letter's top is 30 + (30 - 24) div 2 = 33, with
    // them 6 + 30 + (30 - 6 - 24) div 2 + 1 = 37; both lowered by (30 - 18) div 2.
    for (const Case& c : {Case{false, "TextOut 45,39 \"QU\""}, Case{true, "TextOut 45,43 \"QU\""}}) {
        SCOPED_TRACE(c.numbered);
        Fixture f(3, 30, c.numbered);
        f.g.GetSq(2, 2)->SetForcedStatus(u'Q', QStringLiteral("QU"));
        f.Draw(2, 2);
        EXPECT_EQ(f.c.Lines("TextOut"), QStringList{QString::fromLatin1(c.line)});
        EXPECT_TRUE(f.c.Log().contains("Font.Color $808080"));
    }
}

// A clue square's text on the setter's colour for clue squares, or on the
// square's own: the grid's black text where it reads (4.5 : 1), else black
// or white by the colour's luminance; a text colour of the square's own
// stays. On screen and in PostScript alike.
TEST(SquareDraw, ClueSquareTextReadsOnTheSettersColour)
{
    struct Case {
        const char* name;
        TColor gridBack; // the grid's colour for clue squares
        TColor ownBack, ownText; // the square's own (clDefault: none)
        const char* screen; // the font colour the text is drawn in
        const char* ps; // its PostScript colour
    };
    const std::vector<Case> cases = {
        {"light grid colour", 0xE8E8E8, clDefault, clDefault, "$000000", "0 0 0"},
        {"dark grid colour", 0x202020, clDefault, clDefault, "$FFFFFF", "1 1 1"},
        {"dark navy of its own", clNone, 0x800000, clDefault, "$FFFFFF", "1 1 1"},
        {"mid grey of its own", clNone, 0x808080, clDefault, "$000000", "0 0 0"},
        {"own text colour", 0x202020, clDefault, 0x00FFFF, "$00FFFF", "1 1 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(3, 60);
        test::Paint(f.g, {"*..", "...", "..."});
        f.g.SetCellSize(60);
        f.g.Look().FDefClueBackCol = c.gridBack;
        auto* cs = static_cast<TClueSquare*>(f.g.GetSq(1, 1));
        cs->SetClueLines({"ave"});
        if (c.ownBack != clDefault)
            cs->SetBackColor(c.ownBack);
        if (c.ownText != clDefault)
            cs->SetForeColor(c.ownText);
        f.c.SetFontColor(0x000000);
        f.c.ClearLog();
        f.Draw(1, 1);
        const QStringList log = f.c.Log();
        const qsizetype text
            = std::find_if(log.begin(), log.end(), [](const QString& l) { return l.startsWith("TextOut"); })
            - log.begin();
        ASSERT_LT(text, log.size()) << log.join(u'\n').toStdString();
        QString colour = QStringLiteral("$000000");
        for (qsizetype i = 0; i < text; ++i)
            if (log[i].startsWith("Font.Color "))
                colour = log[i].mid(11);
        EXPECT_EQ(colour, QString::fromLatin1(c.screen)) << log.join(u'\n').toStdString();

        f.g.Layout().PrintSgn = -1;
        QStringList lines;
        TScripter ps(&lines);
        cs->DrawPS(60, ps);
        const QString script = lines.join(u'\n');
        const qsizetype at = script.indexOf(QStringLiteral("(ave)"));
        ASSERT_GE(at, 0) << script.toStdString();
        const qsizetype st = script.lastIndexOf(QStringLiteral(" st"), at);
        ASSERT_GE(st, 0) << script.toStdString();
        EXPECT_TRUE(script.left(st).endsWith(QString::fromLatin1(c.ps))) << script.toStdString();
    }
}

TEST(SquareDraw, PostScriptBlocksAndLetters)
{
    TGrid g(2, 2);
    test::Paint(g, {"#A", ".."});
    g.Layout().PrintSgn = -1;
    g.SetCellSize(40);
    QStringList lines;
    TScripter ps(&lines);
    g.GetSq(1, 1)->DrawPS(40, ps);
    g.GetSq(2, 1)->DrawPS(40, ps);
    // The block's box: height, width, left, top (y negative: axis up).
    EXPECT_TRUE(lines.join('\n').contains("-39 39 1 -1 b")) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.join('\n').contains("(A)")) << lines.join('\n').toStdString();
}

} // namespace
} // namespace qlx
