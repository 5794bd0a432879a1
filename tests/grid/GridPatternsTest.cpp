// Library patterns on the grid, pattern names from templates and the counts
// of word slots by length.

#include "TestSupport.h"

#include "base/Exceptions.h"
#include "grid/Grid.h"
#include "tests/common/FakeGridHost.h"

#include <QBuffer>
#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace qlx;

namespace {

// 5 x 5 with a block in the middle: four slots of 5 and two of 2 each way.
std::unique_ptr<TGrid> HoleGrid()
{
    auto g = std::make_unique<TGrid>(5, 5);
    // A space typed into a square makes it a block, which cuts row 3 and column 3 into two slots
    // of 2 each.
    g->PutChar(QStringLiteral(" "), g->GetSq(3, 3));
    g->GetNewNumbers();
    return g;
}

// Writes the grid as one string, row by row and without separators: one character for the kind or
// letter of a square, then ^ for a top bar and < for a left bar. Comparing two of these strings
// shows changes of kind, letter or bars in any square.
QString Layout(const TGrid& g)
{
    QString s;
    for (int y = 1; y <= g.ymax(); ++y)
        for (int x = 1; x <= g.xmax(); ++x) {
            const TSquare* sq = g.GetSq(x, y);
            // The clue square test comes first, so such a square reads as C whatever the later
            // tests would say.
            s += sq->IsClueSquare()               ? u'C'
                : sq->IsBlock()                   ? u'#'
                : sq->BlockType() == TBlock::Void ? u'v'
                : sq->IsBlank()                   ? u'.'
                                                  : sq->WideLetter();
            if (sq->TopBar())
                s += u'^';
            if (sq->LeftBar())
                s += u'<';
        }
    return s;
}

// Sizes are narrowed to one byte, so w and h must stay within 0 to 255. Nothing checks that data
// has w times h bytes, which lets tests build faulty patterns.
TPatternLayout Pattern(int w, int h, QByteArray data, QByteArray extra = {})
{
    TPatternLayout p;
    p.W = uint8_t(w);
    p.H = uint8_t(h);
    p.Data = std::move(data);
    p.Extra = std::move(extra);
    return p;
}

// Makes the extra record of a clue square by saving a real one from a grid of one square, so the
// tests do not repeat its format.
QByteArray ArrowRecord(TDirecClue arrow)
{
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    TGrid g(1, 1);
    g.InsertClueSq(g.GetSq(1, 1));
    // Fetched after InsertClueSq, because the cast needs the square to be a clue square already.
    auto* c = static_cast<TClueSquare*>(g.GetSq(1, 1));
    c->SetDirecs({arrow});
    c->SaveExtra(buf, false);
    return b;
}

} // namespace

TEST(SlotLengths, CountsAndSummaries)
{
    TGrid open(5, 5);
    open.GetNewNumbers();
    const std::vector<int> lens = open.GetSlotLens();
    // Indexed by length from 0 to 5, hence six entries, of which just the one for 5 is not zero.
    ASSERT_EQ(lens.size(), 6u);
    EXPECT_EQ(lens[5], 10);
    EXPECT_EQ(std::count(lens.begin(), lens.end(), 0), 5);

    // Negative and huge lengths must be answered with a count of 0 and not be looked up. A lone
    // square makes no slot, so its summary is empty.
    auto g = HoleGrid();
    struct Case {
        int len;
        const char* want;
    } cases[] = {{0, "5x8 2x4"}, {5, "5x8"}, {2, "2x4"}, {4, "4x0"}, {2000000000, "2000000000x0"}, {-3, "-3x0"}};
    for (const Case& c : cases)
        EXPECT_EQ(g->WordLengthsStr(c.len), QString::fromLatin1(c.want)) << c.len;
    TGrid one(1, 1);
    EXPECT_EQ(one.WordLengthsStr(0), QString());
}

// %W is the number of words (8 + 4 = 12), %X followed by a length gives the count for it, and %N
// is the number passed in. A marker is replaced once, so the second %W stays, as do unknown
// markers. An %X length too long for an integer keeps its digits and counts 0.
TEST(PatternNames, TemplatesExpand)
{
    auto g = HoleGrid();
    g->FileState().FName = QStringLiteral("/home/u/Rompecabezas/mi.puzzle.qlx");
    struct Case {
        const char* format;
        const char* want;
    } cases[] = {
        {"%Wx%L2", "12x5x8 2x4"},
        {"%L0", ""},
        {"%L", "5x8 2x4"},
        {"%C-%B-%Q-%N", "24-1-0-7"},
        {"%X5 y %X2 y %X9", "5x8 y 2x4 y 9x0"},
        {"%X2000000000", "2000000000x0"},
        {"%X99999999999999999999999", "99999999999999999999999x0"},
        {"%F", "mi.puzzle"},
        {"%s%n%d %% 100%", "%s%n%d %% 100%"},
        {"sin marcas", "sin marcas"},
        {"%W %W", "12 %W"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(g->GridPatternStringFromFormat(QString::fromUtf8(c.format), 7), QString::fromUtf8(c.want))
            << c.format;
    // %X needs its length: without digits after it the conversion fails, and the error reaches the
    // caller.
    EXPECT_THROW(g->GridPatternStringFromFormat(QStringLiteral("a %X b"), 1), EConvertError);
}

TEST(UsePattern, KindsBarsAndClueSquares)
{
    // TGrid takes the number of rows first, so this is two rows of three columns and fits the
    // pattern, whose width comes first. GetSq takes x before y.
    TGrid g(2, 3);
    g.SetSymmetry(TSymmetry::NormSym);
    g.PutChar(QStringLiteral("Q"), g.GetSq(3, 2));
    g.PutChar(QStringLiteral(" "), g.GetSq(1, 1));
    // 0xC1 block with top and left bar; 0x23 clue square (record in Extra);
    // 0x02 void; 0x40 a letter square with a left bar.
    const QByteArray data = QByteArray::fromHex("C1230200"
                                                "4000");
    g.UseGridPattern(Pattern(3, 2, data, ArrowRecord(TDirecClue::DClue)));
    // Read square by square: a block with both bars, a clue square, a void, a blank, a blank with
    // a left bar, a blank. The old Q is gone. The block at (1,1) has no partner at (3,2), so
    // symmetry did not act on the pattern, yet its setting is kept.
    EXPECT_EQ(Layout(g), QStringLiteral("#^<Cv..<."));
    EXPECT_TRUE(static_cast<TClueSquare*>(g.GetSq(2, 1))->Direcs().Has(TDirecClue::DClue));
    EXPECT_EQ(g.EditRules().Sym, TSymmetry::NormSym);
}

TEST(UsePattern, TheStatusBarCountsThePatternsBlocksAndWords)
{
    FakeGridHost host;
    TGrid g(3, 3, &host);
    // Blocks in two corners: slots of 2 in rows and columns 1 and 3, of 3
    // in row and column 2.
    g.UseGridPattern(Pattern(3, 3,
                             QByteArray::fromHex("010000"
                                                 "000000"
                                                 "000001"),
                             QByteArray()));
    // Two blocks of nine squares are 22.22%, and three rows and three columns give one word each.
    // The text must be current straight after UseGridPattern, with no further call.
    EXPECT_EQ(host.status, QStringLiteral("2 bloques (22.22%), 6 palabras"));
}

// The whole pattern has to be checked before the first square changes. In the last case the first
// clue square has a valid record and the second has none, so applying while reading would leave
// the grid half changed.
TEST(UsePattern, PatternsThatDoNotFitLeaveTheGridUntouched)
{
    TGrid g(2, 2);
    g.PutChar(QStringLiteral("A"), g.GetSq(1, 1));
    g.PutChar(QStringLiteral(" "), g.GetSq(2, 2));
    const QString before = Layout(g);
    // The case relies on a full record being longer than five bytes; otherwise nothing would be
    // cut off.
    const QByteArray short2 = ArrowRecord(TDirecClue::RClue).left(5);
    struct Case {
        TPatternLayout p;
        const char* why;
    } cases[] = {
        {Pattern(3, 2, QByteArray(6, '\0')), "wider"},
        {Pattern(2, 2, QByteArray(3, '\0')), "cells missing"},
        {Pattern(2, 2, QByteArray::fromHex("23000000")), "no record"},
        {Pattern(2, 2, QByteArray::fromHex("23000000"), short2), "record cut short"},
        {Pattern(2, 2, QByteArray::fromHex("23230000"), ArrowRecord(TDirecClue::RClue)), "one record of two"},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(g.UseGridPattern(c.p), SimpleMessageException) << c.why;
        EXPECT_EQ(Layout(g), before) << c.why;
    }
}
