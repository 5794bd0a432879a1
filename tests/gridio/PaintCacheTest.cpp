// The fonts and shaped text kept across paints: a raster paint with them is
// the same picture, pixel for pixel, as one that measures and shapes every
// string anew, whatever the zoom or font was before.

#include "grid/Grid.h"
#include "platform/PainterCanvas.h"
#include "tests/grid/GridFakes.h"

#include <QImage>
#include <QStringList>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace qlx {
namespace {

// Every kind of square the drawing knows: letters, a rebus, numbers on
// both corners, locked and theme letters, a coloured letter, blocks, bars,
// a void, a selected square, a circle, a clue square with three clues, a
// forced letter and a fill's status letter.
void MakeEverySquareKind(TGrid& g)
{
    g.ClueSettings().Numbered = true;
    test::Paint(g, {"CAT#~..", "A.RE.*.", "R.#.N..", "SOLVEDX", "#DOGS#Y", "QU..Z.W", "*IN.ELK"});
    g.GetSq(1, 1)->SetTopLeftNumber(QStringLiteral("1"));
    g.GetSq(2, 1)->SetTopLeftNumber(QStringLiteral("12"));
    g.GetSq(4, 2)->SetTopRightNumber(QStringLiteral("b"));
    g.GetSq(2, 2)->SetLetterText(QStringLiteral("THE"));
    g.GetSq(3, 2)->SetLeftBar(true);
    g.GetSq(4, 3)->SetTopBar(true);
    g.GetSq(3, 4)->SetLocked(true);
    g.GetSq(1, 4)->GetMakeClue(true)->IsTheme = true;
    g.GetSq(5, 4)->SetSqProp(TSquareProp{TSquarePropItem::CustomDraw});
    g.GetSq(5, 4)->SetForeColor(0x0000C0);
    g.GetSq(6, 4)->SetSelected(true);
    g.GetSq(7, 1)->SetSqProp(TSquareProp{TSquarePropItem::CustomDraw});
    g.GetSq(7, 1)->SetBackgroundShape(TBackgroundShape::shpCircle);
    g.GetSq(7, 1)->SetTopLeftNumber(QStringLiteral("7"));
    auto* clue = static_cast<TClueSquare*>(g.GetSq(6, 2));
    clue->SetMaxLines(5);
    clue->SetClueLines({"Ab", "-", "cd", "-", "Ef"});
    g.GetSq(7, 2)->SetForcedStatus(u'Q', QStringLiteral("Q"));
    g.GetSq(4, 6)->SetForcedStatus(u'M', QStringLiteral("MN"));
    g.Layout().IsWindow = true;
}

QImage PaintGrid(TGrid& g, int cell, bool cache)
{
    PainterCanvas::SetTextCacheEnabled(cache);
    g.SetCellSize(cell);
    QImage img(g.GridPixelWidth(), g.GridPixelHeight(), QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        PainterCanvas c(&img);
        c.SetFont(g.Look().Font);
        c.SetFontHeight(g.LetterFontHeight(g.Layout().CellSize));
        g.Paint(c, true);
    }
    PainterCanvas::SetTextCacheEnabled(true);
    return img;
}

struct PaintCacheFixture : ::testing::Test {
    PaintCacheFixture()
        : g(7, 7)
    {
        PainterCanvas::DropTextCache();
        g.Look().Font = TFont(QStringLiteral("DejaVu Sans"), 10);
        MakeEverySquareKind(g);
    }
    ~PaintCacheFixture() override { PainterCanvas::SetTextCacheEnabled(true); }
    // The kept fonts and shaped text are filled by a first paint; the
    // second paint draws from them.
    QImage Cached(int cell)
    {
        PaintGrid(g, cell, true);
        return PaintGrid(g, cell, true);
    }
    TGrid g;
};

TEST_F(PaintCacheFixture, EqualsTheUncachedPaintAtThreeZooms)
{
    for (int cell : {22, 37, 60}) {
        const QImage plain = PaintGrid(g, cell, false);
        EXPECT_EQ(Cached(cell), plain) << "cell " << cell;
    }
}

TEST_F(PaintCacheFixture, AZoomChangeDrawsTheNewSize)
{
    const QImage small = PaintGrid(g, 30, false);
    const QImage large = PaintGrid(g, 45, false);
    Cached(45);
    EXPECT_EQ(PaintGrid(g, 30, true), small);
    EXPECT_EQ(PaintGrid(g, 45, true), large);
}

// A font, a style or a colour change must not show the letters shaped for
// the font before it.
TEST_F(PaintCacheFixture, AFontChangeDrawsTheNewFont)
{
    const auto changes = std::vector<std::function<void(TFont&)>>{
        [](TFont& f) { f.SetName(QStringLiteral("DejaVu Serif")); },
        [](TFont& f) { f.SetStyle(fsBold); },
        [](TFont& f) { f.SetStyle(fsItalic); },
        [](TFont& f) { f.SetColor(0x008000); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        g.Look().Font = TFont(QStringLiteral("DejaVu Sans"), 10);
        const QImage before = Cached(40);
        changes[i](g.Look().Font);
        const QImage plain = PaintGrid(g, 40, false);
        ASSERT_NE(plain, before) << "change " << i << " shows nothing";
        EXPECT_EQ(PaintGrid(g, 40, true), plain) << "change " << i;
    }
}

TEST_F(PaintCacheFixture, NumberColourAndSizeChangesDrawTheNewLook)
{
    const QImage before = Cached(40);
    g.Look().NumFontColor = 0xC00000;
    g.Look().FSizeRatios.Number += 10;
    const QImage plain = PaintGrid(g, 40, false);
    ASSERT_NE(plain, before);
    EXPECT_EQ(PaintGrid(g, 40, true), plain);
}

// A keystroke repaints a few cells through a clip: whatever lines, squares
// and letters it leaves out, the clip shows what the full paint shows there.
// Every cell at three zooms, in a plain and in a slanted bold font (whose
// glyphs reach past their outlines' box): letters and numbers of the
// squares around the clip that could touch it are still drawn.
TEST_F(PaintCacheFixture, AClippedRepaintShowsWhatTheFullPaintShows)
{
    g.Look().ThickBorder = true;
    g.GetSq(2, 5)->SetLetterText(QStringLiteral("W"));
    g.GetSq(3, 5)->SetLetterText(QStringLiteral("M"));
    g.GetSq(3, 5)->SetTopLeftNumber(QStringLiteral("188"));
    for (const uint8_t style : {uint8_t(0), uint8_t(fsBold | fsItalic)}) {
        g.Look().Font = TFont(QStringLiteral("DejaVu Sans"), 10, style);
        for (const int cell : {21, 33, 58}) {
            const QImage full = PaintGrid(g, cell, true);
            const int cs = g.Layout().CellSize, off = g.DrawOriginOffset();
            const int margin = g.Layout().BarWidth + g.Layout().LineWidth + g.Layout().BorderWidth;
            for (int y = 1; y <= g.ymax(); ++y)
                for (int x = 1; x <= g.xmax(); ++x) {
                    const QRect r = QRect(off + (x - 1) * cs - margin, off + (y - 1) * cs - margin, cs + 2 * margin,
                                          cs + 2 * margin)
                        & full.rect();
                    QImage img(full.size(), QImage::Format_RGB32);
                    img.fill(Qt::white);
                    {
                        PainterCanvas c(&img);
                        c.SetClipRect(TRect::FromQRect(r));
                        c.SetBrushColor(0xFFFFFF);
                        c.FillRect(TRect::FromQRect(r));
                        c.SetFont(g.Look().Font);
                        c.SetFontHeight(g.LetterFontHeight(cs));
                        g.Paint(c, true);
                    }
                    EXPECT_EQ(img.copy(r), full.copy(r))
                        << "cell " << x << "," << y << " size " << cell << " style " << int(style);
                }
        }
    }
}

// Where a large letter falls: its ink centred across its cell (moved right
// of the number's corner in a numbered grid) and, for a letter of capitals'
// height, in the middle of the room below the number, within the two
// pixels the font's hinting moves its stems. Sizes on both sides of the
// painter's switch to filling outlines, from kept pictures (the second
// paint) and from the painter alike.
TEST(PaintCacheLetters, LargeLettersSitWhereTheirCellsPutThem)
{
    struct Case {
        int cell;
        bool numbered;
    };
    for (const Case c : {Case{60, false}, Case{60, true}, Case{90, false}, Case{90, true}, Case{120, true}}) {
        TGrid g(3, 3);
        g.Look().Font = TFont(QStringLiteral("DejaVu Sans"), 10);
        g.ClueSettings().Numbered = c.numbered;
        test::Paint(g, {"...", ".H.", "..."});
        g.Layout().IsWindow = true;
        const int cs = c.cell;
        const QPointF want(cs / 2.0 + (c.numbered ? cs / 6 : 0), c.numbered ? (cs + cs / 5) / 2.0 : cs / 2.0);
        for (const bool cache : {false, true}) {
            PainterCanvas::DropTextCache();
            PaintGrid(g, cs, cache);
            const QImage img = PaintGrid(g, cs, cache);
            const int corner = g.DrawOriginOffset() + cs;
            double sx = 0, sy = 0, n = 0;
            for (int y = 2; y < cs - 2; ++y)
                for (int x = 2; x < cs - 2; ++x)
                    if (qGray(img.pixel(corner + x, corner + y)) < 128) {
                        sx += x;
                        sy += y;
                        ++n;
                    }
            ASSERT_GT(n, cs) << "cell " << cs << " numbered " << c.numbered << " cache " << cache;
            EXPECT_NEAR(sx / n, want.x(), 2) << "cell " << cs << " numbered " << c.numbered << " cache " << cache;
            EXPECT_NEAR(sy / n, want.y(), 2) << "cell " << cs << " numbered " << c.numbered << " cache " << cache;
        }
    }
}

// Text is measured the same with and without the kept fonts: widths and
// glyph extents decide where letters and clue lines go.
TEST(PaintCacheMeasures, WidthsAndExtentsAgree)
{
    QImage img(64, 64, QImage::Format_RGB32);
    for (const QString& text : {QStringLiteral("W"), QStringLiteral("THE"), QStringLiteral("12"), QStringLiteral("gy"),
                                QString(40, QLatin1Char('m'))}) {
        int width[2], ascent[2], descent[2];
        for (bool cache : {false, true}) {
            PainterCanvas::SetTextCacheEnabled(cache);
            PainterCanvas c(&img);
            c.SetFont(TFont(QStringLiteral("DejaVu Sans"), 10));
            c.SetFontHeight(-23);
            width[cache] = c.TextWidth(text);
            c.GlyphExtents(text, ascent[cache], descent[cache]);
            // Asked twice: the second answer comes from what was kept.
            EXPECT_EQ(c.TextWidth(text), width[cache]);
        }
        PainterCanvas::SetTextCacheEnabled(true);
        EXPECT_EQ(width[0], width[1]) << text.toStdString();
        EXPECT_EQ(ascent[0], ascent[1]) << text.toStdString();
        EXPECT_EQ(descent[0], descent[1]) << text.toStdString();
    }
}

// Text copied from kept pictures is the text the painter draws: at many
// fractions of a pixel, in two colours, on two grounds, across the clip's
// edge, and (drawn directly then) where a line splits its ground.
TEST(PaintCacheText, KeptPicturesEqualTheTextThePainterDraws)
{
    const auto draw = [](bool cache) {
        PainterCanvas::SetTextCacheEnabled(cache);
        QImage img(420, 170, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            PainterCanvas c(&img);
            c.SetBrushColor(0xF0C040);
            c.FillRect(TRect(0, 85, 420, 170));
            c.SetBrushColor(0x000000);
            c.FillRect(TRect(0, 140, 420, 141));
            c.SetClipRect(TRect(6, 4, 400, 166));
            c.SetFont(TFont(QStringLiteral("DejaVu Sans"), 10));
            c.SetBkMode(TRANSPARENT);
            c.SetTextAlign(TA_CENTER | TA_TOP);
            const QStringList texts{QStringLiteral("W"), QStringLiteral("ij"), QStringLiteral("188"),
                                    QStringLiteral("gy")};
            int k = 0;
            for (const int y : {2, 40, 90, 128})
                for (int x = 5; x < 420; x += 23, ++k) {
                    c.SetFontColor(k % 3 == 0 ? 0x0000C0 : 0x000000);
                    c.SetFontHeight(k % 2 == 0 ? -23 : -11);
                    c.TextOut(x, y, texts[k % texts.size()]);
                }
        }
        PainterCanvas::SetTextCacheEnabled(true);
        return img;
    };
    PainterCanvas::DropTextCache();
    const QImage direct = draw(false);
    // The first paint makes the pictures, the second copies them.
    EXPECT_EQ(draw(true), direct);
    EXPECT_EQ(draw(true), direct);
}

} // namespace
} // namespace qlx
