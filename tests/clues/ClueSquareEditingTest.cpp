// The clue-square editor's rules without widgets: the arrow buttons a
// square offers, the arrow sets OK writes, the side arrows' heights, the
// corner candidates' use, the stored form of the text, the lines per
// square, and the fitting of text (which always ends).

#include "clues/ClueSquareEditing.h"
#include "grid/Squares.h"
#include "tests/grid/GridFakes.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QTextBlock>
#include <QTextDocument>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace qlx {
namespace {

using D = TDirecClue;
using G = TDiagClue;

// Exercises the clue-square rules on small painted grids and plain values: which arrows are
// offered and stored, how arrow heights map to positions, how clue text is stored and counted, and
// how fonts shrink to fit. ClueSqGrid turns strings into a grid, in which '*' gives a clue square,
// '#' ends words and letters are kept. The first string sets the width, so there must be at least
// one. The minimum word length is set and the squares painted before UpdateNumbers runs. Squares
// are addressed as column, row from 1, so {2, 3} is the second square of the third string.
std::unique_ptr<TGrid> ClueSqGrid(const std::vector<QString>& rows, int minLen = 2)
{
    auto g = std::make_unique<TGrid>(int(rows.size()), int(rows[0].size()));
    g->Fill().MinWdLen = minLen;
    test::Paint(*g, rows);
    g->UpdateNumbers();
    return g;
}

TEST(ClueSqButtons, ShownByTheWordsAroundTheSquare)
{
    struct Case {
        const char* name;
        std::vector<QString> rows;
        int minLen;
        QPoint at;
        DirSet want;
    };
    // A button needs a word of at least minLen that starts or ends at the neighbouring square. In
    // the last case the '#' in row 1 makes column 3 start at row 2, right beside the clue square,
    // hence RDown. The square to the left lies in the middle of column 1 and offers nothing.
    const Case cases[] = {
        {"row 1: nothing above; the ends give way to the starts",
         {"*...", "....", "...."},
         2,
         {1, 1},
         {D::RDown, D::RClue, D::DRight, D::DClue}},
        {"column 1: nothing to the left; one letter below is no down word",
         {"....", "*...", "...."},
         2,
         {1, 2},
         {D::URight, D::RClue, D::DRight}},
        {"last row: nothing below; words ending beside and above",
         {"....", "....", ".*.."},
         2,
         {2, 3},
         {D::UClue, D::RClue, D::RUp, D::LUp}},
        {"two-letter words above and to the left", {"....", "....", "..*.", "...."}, 2, {3, 3}, {D::UClue, D::LClue}},
        {"the same words are too short for three", {"....", "....", "..*.", "...."}, 3, {3, 3}, {}},
        {"an across start above: UpRight, never UpLeft",
         {"#...", ".*..", "...."},
         2,
         {2, 2},
         {D::URight, D::RClue, D::LDown}},
        {"an across end above: UpLeft", {"..#.", ".*..", "...."}, 2, {2, 2}, {D::ULeft, D::RDown, D::RClue}},
    };
    for (const Case& c : cases) {
        auto g = ClueSqGrid(c.rows, c.minLen);
        // Stops the test if the case's position does not hit the '*', since the buttons would then
        // be compared for the wrong square.
        ASSERT_TRUE(g->SqAt(c.at)->IsClueSquare()) << c.name;
        // Whole sets are compared, so an extra button fails as well as a missing one.
        EXPECT_EQ(ShownArrowButtons(*g, c.at).Bits(), c.want.Bits()) << c.name;
    }
}

TEST(ClueSqButtons, TheLabelsSpellTheAnswers)
{
    auto g = ClueSqGrid({"*AB", "CD.", "EF."});
    const auto& sq = static_cast<const TClueSquare&>(*g->GetSq(1, 1));
    // ArrowNeighbour gives the square the arrow leads to, and the word is read from there in the
    // arrow's direction: RClue goes right from column 2 and finds AB.
    const TArrowWord right = ArrowWord(*g, sq, ArrowNeighbour({1, 1}, D::RClue));
    EXPECT_EQ(right.Word, QStringLiteral("AB"));
    EXPECT_FALSE(right.OtherArrow);
    const TArrowWord down = ArrowWord(*g, sq, ArrowNeighbour({1, 1}, D::RDown));
    // RDown starts at the same neighbour but reads down column 2: A, D, F.
    EXPECT_EQ(down.Word, QStringLiteral("ADF"));
    const TArrowWord blank = ArrowWord(*g, sq, ArrowNeighbour({1, 1}, D::DRight));
    // The word in row 2 is C, D and an empty square, and the empty one shows as a question mark.
    EXPECT_TRUE(blank.Word.contains(QLatin1Char('?'))) << blank.Word.toStdString();
    // A label too wide: pieces of equal length on lines of their own.
    EXPECT_EQ(SplitLabelText(QStringLiteral("ABCDEFGHIJ"), 100, 40), QStringLiteral("ABCDE\nFGHIJ"));
    EXPECT_EQ(SplitLabelText(QStringLiteral("ABC"), 30, 40), QStringLiteral("ABC"));
}

TEST(ClueSqArrows, OkComposesTheSquaresSets)
{
    struct Case {
        const char* name;
        DirSet pressed;
        TDiagSet corners;
        DirSet direcs;
        TDiagSet diags;
    };
    // The top and the bottom each keep a single arrow: URight wins over UClue and ULeft, and DClue
    // wins over DRight. Side arrows are all kept. Corners go into their own set, and DiagArrows in
    // the direction set records that there are some.
    const Case cases[] = {
        {"nothing pressed", {}, {}, {}, {}},
        {"corners only", {}, {G::DiagDownRight, G::DiagUpLeft}, {D::DiagArrows}, {G::DiagDownRight, G::DiagUpLeft}},
        {"one top arrow by priority", {D::UClue, D::ULeft, D::URight}, {}, {D::URight}, {}},
        {"one bottom arrow by priority", {D::DRight, D::DClue}, {}, {D::DClue}, {}},
        {"every side arrow", {D::LUp, D::LClue, D::RDown, D::RClue}, {}, {D::LUp, D::LClue, D::RDown, D::RClue}, {}},
    };
    for (const Case& c : cases) {
        // Both sets start with an arrow that no case expects, so the test fails if ComposeArrows
        // adds to the old content instead of replacing it.
        DirSet direcs{D::LDown};
        TDiagSet diags{G::DiagLeftdown};
        ComposeArrows(c.pressed, c.corners, direcs, diags);
        EXPECT_EQ(direcs.Bits(), c.direcs.Bits()) << c.name;
        EXPECT_EQ(diags.Bits(), c.diags.Bits()) << c.name;
    }
}

TEST(ClueSqArrows, RaiseFractionsAndDrags)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float fraction;
        int position;
    };
    // The position is 100 minus the fraction in percent, held between 10 and 90: 0.25 gives 75,
    // while 0.05 would give 95 and is cut to 90. NaN counts as the middle, 50.
    const Case cases[]
        = {{0.5f, 50}, {0.25f, 75}, {0.1f, 90}, {0.9f, 10}, {0.05f, 90}, {0.95f, 10}, {-3.f, 90}, {nan, 50}};
    for (const Case& c : cases) {
        EXPECT_EQ(RaisePosition(c.fraction), c.position) << c.fraction;
        // Not moved: written back as read, out of range or not.
        const float back = RaiseFraction(c.position, c.fraction);
        // NaN is not equal to itself, so EXPECT_EQ could not confirm that it came back.
        if (std::isnan(c.fraction))
            EXPECT_TRUE(std::isnan(back));
        else
            EXPECT_EQ(back, c.fraction);
    }
    EXPECT_EQ(RaiseFraction(50, 0.5f), 0.5f); // exactly
    // 0.05 stands at position 90, so 60 is a real move and the fraction is computed anew: (100 -
    // 60) / 100 = 0.4.
    EXPECT_EQ(RaiseFraction(60, 0.05f), 0.4f);
    EXPECT_EQ(RaiseFraction(55, nan), 0.45f);

    // The centre's distance from the top is turned into a position, rounded to a multiple of 5 and
    // held between 10 and 90. Centre 196 gives 52 and snaps to 50; 194 gives 53 and snaps to 55;
    // 105 gives 97.5 and is cut to 90.
    struct Drag {
        int centre, position;
    };
    // A square 200 high from y = 100.
    const Drag drags[] = {{200, 50}, {196, 50}, {194, 55}, {105, 90}, {290, 10}, {150, 75}, {240, 30}};
    for (const Drag& d : drags)
        EXPECT_EQ(DragPosition(d.centre, 100, 200), d.position) << d.centre;
}

TEST(ClueSqArrows, CornerCandidatesUsedAndBlocked)
{
    // The entries are told apart by index from here on: 0 and 1 are the upper corners, 2 and 3 the
    // lower ones.
    TArrowList list(4);
    list[0].D = G::DiagUpRight;
    list[1].D = G::DiagLeftUp;
    list[2].D = G::DiagDownRight;
    list[3].D = G::DiagLeftdown;
    // A top arrow down blocks the upper corners.
    UpdateUsedArrows(list, {}, true, false);
    EXPECT_TRUE(list[0].SideUsed);
    EXPECT_TRUE(list[1].SideUsed);
    EXPECT_FALSE(list[2].SideUsed);
    // One lower corner shown blocks the other lower one, not itself.
    UpdateUsedArrows(list, {G::DiagDownRight}, false, false);
    // The second call works the flags out afresh, so the block left by the top arrow is gone.
    EXPECT_FALSE(list[0].SideUsed);
    // Used marks a corner that is itself shown, SideUsed one that is blocked by something else.
    EXPECT_TRUE(list[2].Used);
    EXPECT_FALSE(list[2].SideUsed);
    EXPECT_TRUE(list[3].SideUsed);
    EXPECT_FALSE(list[3].Used);
}

TEST(ClueSqText, StoredForm)
{
    const QChar sp(0x200A);
    const QString divider = QString(sp) + QStringLiteral("____") + QString(sp);
    struct Case {
        const char* name;
        QStringList box;
        bool half;
        QStringList stored;
    };
    // Lines lose blanks at both ends, but empty lines are dropped only at the end of the text,
    // because one in the middle is spacing that must survive.
    const Case cases[] = {
        {"dividers become dashes", {"UNO", divider, "DOS"}, true, {"UNO", "-", "DOS"}},
        {"a dash stays a dash", {"UNO", "-", "DOS"}, false, {"UNO", "-", "DOS"}},
        {"blank last line dropped", {"UNO", "DOS", ""}, false, {"UNO", "DOS"}},
        {"trailing blanks and blank lines dropped", {"UNO  ", " DOS ", "   ", ""}, false, {"UNO", "DOS"}},
        {"blank middle lines kept", {"UNO", "", "DOS"}, false, {"UNO", "", "DOS"}},
        {"a line starting with NUL dropped", {"UNO", QString(QChar(0)) + "X", "DOS"}, false, {"UNO", "DOS"}},
        {"nothing", {""}, false, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StoredClueLines(c.box, c.half, sp), c.stored) << c.name;
    EXPECT_EQ(DisplayTextOf({" UNO ", "-", "DOS", "", ""}), QStringLiteral("UNO\n-\nDOS"));
    EXPECT_TRUE(IsDividerLine(divider, sp));
    EXPECT_TRUE(IsDividerLine(QStringLiteral("-"), sp));
    // A typed divider is exactly one dash; two dashes are ordinary text.
    EXPECT_FALSE(IsDividerLine(QStringLiteral("--"), sp));
}

TEST(ClueSqText, LineCountsAndLinesPerSquare)
{
    const QChar sp(0x200A);
    const QString divider = QString(sp) + QStringLiteral("__") + QString(sp);
    const QStringList box{"UNO", divider, "", "DOS"};
    EXPECT_EQ(CountBoxClueLines(box, false, sp, -1), 4);
    // With half lines on, the divider is left out of the count, which leaves UNO, the empty line
    // and DOS.
    EXPECT_EQ(CountBoxClueLines(box, true, sp, -1), 3);
    EXPECT_EQ(CountBoxClueLines(box, true, sp, 2), 2); // the empty line being typed on

    const TClueSqLines l = ClueSqLinesOfEntry(QStringLiteral("7.5"));
    EXPECT_EQ(l.lines, 7);
    EXPECT_TRUE(l.half);
    // The index counts in half steps from one line: 7 * 2 - 2 = 12, and 7.5 would be 13.
    EXPECT_EQ(ClueSqLinesIndex(7, false), 12);
    struct Case {
        int lines;
        bool half;
        int wantLines;
        bool wantHalf;
    };
    // Lines are held between 1 and 10. A half is kept at the lower end, so 0.5 becomes 1.5, but
    // dropped at 10, where it would go past the maximum.
    const Case cases[] = {{0, false, 1, false},  {0, true, 1, true}, {200, true, 10, false},
                          {10, true, 10, false}, {7, true, 7, true}, {-5, false, 1, false}};
    for (const Case& c : cases) {
        const TClueSqLines r = ClampedClueSqLines(c.lines, c.half);
        EXPECT_EQ(r.lines, c.wantLines) << c.lines;
        EXPECT_EQ(r.half, c.wantHalf) << c.lines;
        EXPECT_EQ(ClueSqLinesIndex(r.lines, r.half), r.lines * 2 + (r.half ? 1 : 0) - 2);
    }

    auto g = ClueSqGrid({"*..", "...", "..."});
    auto* sq = static_cast<TClueSquare*>(g->GetSq(1, 1));
    sq->SetClueLines({"UNO", "-", "DOS"});
    // Here true counts the dash as a line and false leaves it out, the reverse of the flag passed
    // to CountBoxClueLines above.
    EXPECT_EQ(CountStoredClueLines(*sq, true), 3);
    EXPECT_EQ(CountStoredClueLines(*sq, false), 2);
    sq->SetClueLines({});
    // A square without text still counts as one line.
    EXPECT_EQ(CountStoredClueLines(*sq, false), 1);
}

// The size is set in pixels, so it does not change with the screen's resolution as a point size
// would.
QFont TestFont()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(20);
    return f;
}

TEST(ClueSqFitting, FullSizeLayoutFitsTheLines)
{
    for (int lines : {1, 3, 5, 10}) {
        const TFullSizeLayout l = FitDisplayFont(TestFont(), 180, lines, false, 30);
        EXPECT_GT(l.FontHeight, 0);
        // The integer division rounds down, and the added pixel allows for that.
        EXPECT_LE(l.FontHeight, 180 / lines + 1) << lines;
        EXPECT_LT(l.TextHeight, 180) << lines;
        EXPECT_GT(l.FittingWidth, 2);
    }
    // A half line takes room: the font is smaller.
    EXPECT_LT(FitDisplayFont(TestFont(), 180, 3, true, 50).FontHeight,
              FitDisplayFont(TestFont(), 180, 3, false, 50).FontHeight);
}

TEST(ClueSqFitting, LongWordsShrinkTheFontOrEndAtTwoPoints)
{
    QTextDocument doc;
    // Qt gives a document a margin by default, which would take room from the widths tested here.
    doc.setDocumentMargin(0);
    // Fits by widening.
    doc.setPlainText(QStringLiteral("UNA PALABRA"));
    QFont f = TestFont();
    // The width is passed in and changed by the call: it starts at 20 and may grow up to 400
    // before the font has to shrink.
    int width = 20;
    const int h = FitTextLines(doc, f, width, 400, 1, 96);
    EXPECT_GT(width, 20);
    // The font kept its full size, so widening alone was enough.
    EXPECT_EQ(h, FontPixelHeight(f));
    EXPECT_EQ(DocumentLineCount(doc), 1);

    // Ten lines of long words in a narrow box with letter wrap: no font
    // fits; the fitting stops at 2 points with that layout.
    QStringList ten;
    for (int i = 0; i < 10; ++i)
        ten << QStringLiteral("SUPERCALIFRAGILISTICOESPIALIDOSO");
    doc.setPlainText(ten.join(QLatin1Char('\n')));
    width = 10;
    const int small = FitTextLines(doc, f, width, 12, 10, 96);
    EXPECT_LE(width, 12);
    // f keeps the full size through the call; the reduced font is the document's default font,
    // which the next check reads.
    EXPECT_LT(small, FontPixelHeight(f));
    EXPECT_LE(FontPointSize(doc.defaultFont(), 96), 2);

    // Fitting anew from the full size for the fitting text.
    QTextDocument measure;
    measure.setDocumentMargin(0);
    const int shrunk = ShrinkTestFont(measure, f, 30, 60, 100, {QStringLiteral("EXTRAORDINARIAMENTE")}, 96);
    EXPECT_LT(shrunk, 30);
    // One line shows that the word fits whole at the reduced size and was not broken to make it
    // fit.
    EXPECT_EQ(DocumentLineCount(measure), 1);
}

TEST(ClueSqFitting, WrappedLinesBreakAtSpacesNeverInsideWords)
{
    QTextDocument doc;
    doc.setDocumentMargin(0);
    doc.setDefaultFont(TestFont());
    QTextOption o;
    // This mode breaks inside a word when the word is wider than the line, which is the situation
    // HasSplitWord has to detect.
    o.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc.setDefaultTextOption(o);
    doc.setPlainText(QStringLiteral("UNO DOS, TRES"));
    // Just wide enough for one word to a line, so the text wraps at both spaces without splitting
    // a word.
    doc.setTextWidth(QFontMetrics(TestFont()).horizontalAdvance(QStringLiteral("TRES")) + 4);
    EXPECT_FALSE(HasSplitWord(doc));
    ASSERT_GT(DocumentLineCount(doc), 1);
    EXPECT_TRUE(BreakWrappedLines(doc));
    // The wraps have become real line breaks, each taking the place of the space it stood at.
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("UNO\nDOS,\nTRES"));

    doc.setPlainText(QStringLiteral("EXTRAORDINARIAMENTE"));
    // The narrow width and wrap mode still apply to the new text, so this single long word is
    // broken in the middle.
    EXPECT_TRUE(HasSplitWord(doc));
    EXPECT_FALSE(BreakWrappedLines(doc)); // nothing to break at
}

TEST(ClueSqFitting, FontScaleRestoresTheCellSize)
{
    auto g = ClueSqGrid({"*..", "...", "..."});
    g->SetCellSize(37);
    EXPECT_EQ(GetFontScale(*g, {1, 1}, {QStringLiteral("UNO")}, 5, false), 100);
    // GetFontScale works on the live grid, so the caller's cell size has to be back afterwards. It
    // is checked both for text that fits at 100 and, below, for text that has to shrink.
    EXPECT_EQ(g->Layout().CellSize, 37);
    const int s = GetFontScale(*g, {1, 1}, {QStringLiteral("UNA PISTA MUY MUY LARGA")}, 3, true);
    EXPECT_LT(s, 100);
    EXPECT_GT(s, 0);
    EXPECT_EQ(g->Layout().CellSize, 37);
}

} // namespace
} // namespace qlx
