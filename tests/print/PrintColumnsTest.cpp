// Puzzle sheets in text columns, on the recording target and in a PDF file.

#include "print/Printout.h"
#include "grid/Clue.h"
#include "grid/Grid.h"
#include "platform/RecordingCanvas.h"
#include "tests/common/TestSupport.h"
#include "tests/print/PrintFixtures.h"

#include <QProcess>
#include <QRegularExpression>

#include <map>
#include <set>

#include <gtest/gtest.h>

namespace qlx {
namespace {

using test::PrintHost;

// A4 with the default margins: 9240 twips across, from 1360.
constexpr int TotW = 9240;
// Both constants follow from the margins in PrintHost and must change with them. The left margin
// is 2400 * 1440 / 2540 = 1360 twips, and the width is 21000 - 2400 - 2300 = 16300 hundredths of a
// millimetre, or 9240 twips.
constexpr int LeftMar = 1360;

// Every square a letter, every clue written.
void MakeClues(TGrid& g, int words = 0, int fontSize = 10)
{
    // WriteClues asks each square whether a clue starts there, so the letters and numbers go in
    // first.
    test::MakeLetters(g);
    test::WriteClues(g, words, fontSize);
    // A known value: the one-page tests check that it is back at 100 after printing.
    g.ClueSettings().ClueProps.BetweenSpace = 100;
}

// One drawn band of lines: its page (from 1), left edge, top (from the
// top margin, twips) and text.
struct Band {
    int page;
    int left;
    int top;
    QString text;
};

// Reads the bands back from the log of the recording target, page by page in drawing order. Lines
// that are not DrawLines calls are skipped.
std::vector<Band> Bands(const TRecordingTarget& t)
{
    // The text runs to the last quote of the entry, so quotes inside it are kept. The dot has to
    // match line breaks too, because one band can hold several lines.
    static const QRegularExpression re(QStringLiteral("^DrawLines (-?\\d+),(-?\\d+),(-?\\d+),(-?\\d+) [^\"]*\"(.*)\"$"),
                                       QRegularExpression::DotMatchesEverythingOption);
    std::vector<Band> out;
    for (int p = 0; p < t.PageCount(); ++p)
        for (const QString& line : t.Page(p)) {
            const auto m = re.match(line);
            if (m.hasMatch())
                out.push_back({p + 1, m.captured(1).toInt(), -m.captured(4).toInt() - 1417, m.captured(5)});
        }
    return out;
}

// A lettered grid with everything needed to print it in two columns. The printout keeps pointers
// to host and opts inside this object, so a Sheet must stay where it was built. The printout is
// declared last and so is destroyed first.
struct Sheet {
    std::unique_ptr<TGrid> grid;
    PrintHost host;
    TPrintOptions opts;
    TRecordingTarget target;
    std::unique_ptr<TPrintout> printout;

    // Sets defaults only. Since the printout points at opts, a test can still change the options
    // between construction and Print().
    Sheet(int rows, int cols, int puzSize, int words = 0, int fontSize = 10)
        : grid(std::make_unique<TGrid>(rows, cols))
        , printout(std::make_unique<TPrintout>(&host))
    {
        MakeClues(*grid, words, fontSize);
        grid->Look().PuzSize = puzSize;
        opts.PrintPuz = opts.Clues = true;
        opts.ColNum = 2;
        printout->Opts = &opts;
    }
    void Print() { printout->Print(*grid, target); }
};

// Prints each case on the recording target, then checks the chosen layout twice: in the ColumnFit
// and Placements fields of the printout, and in the positions where the text bands were really
// drawn.
TEST(PrintColumns, GridPlacementAndTextBelowOrBeside)
{
    struct Case {
        const char* name;
        int rows, cols, puzSize, colNum;
        TPuzAlign align;
        bool fitToCols;
        bool below; // every column starts below the grid
        TPuzAlign placed; // the grid's alignment as printed
        int cellSize; // hundredths of a millimetre
    };
    // 4420 is one of two columns less the 200 twip gap: 9240 / 2 - 200. The last three cases share
    // one grid with 1616 twips beside it and vary the pitch: 1616 is under 3/4 of 2310 (1732),
    // over half of 3080 (1540) and under half of 4620 (2310).
    const std::vector<Case> cases = {
        // 30 cells of 396 twips and a half are 12078 > 9240: cell 9240 / 30.5 = 303 twips.
        {"too wide: shrunk, left, text below", 5, 30, 700, 2, TPuzAlign::prPuzLeft, false, true, TPuzAlign::prPuzLeft,
         TwipsToHiMetric(303)},
        // 6138 twips > 9240 - 4420: cell 4820 / 15.5 = 311 twips, one column beside.
        {"right, too wide for the room: one column beside", 15, 15, 700, 2, TPuzAlign::prPuzright, false, false,
         TPuzAlign::prPuzright, TwipsToHiMetric(311)},
        // Fitted to the columns: 4820 / 5.5 = 876 twips.
        {"right, fitted to the columns", 5, 5, 700, 2, TPuzAlign::prPuzright, true, false, TPuzAlign::prPuzright,
         TwipsToHiMetric(876)},
        {"right, small: natural size", 5, 5, 700, 2, TPuzAlign::prPuzright, false, false, TPuzAlign::prPuzright, 700},
        // 19 cells of 391 twips and a half leave 1616 twips beside the grid.
        {"4 columns, under 3/4 pitch", 5, 19, 690, 4, TPuzAlign::prPuzLeft, false, true, TPuzAlign::prPuzLeft, 690},
        {"3 columns, over 1/2 pitch", 5, 19, 690, 3, TPuzAlign::prPuzLeft, false, false, TPuzAlign::prPuzLeft, 690},
        {"2 columns, under 1/2 pitch", 5, 19, 690, 2, TPuzAlign::prPuzLeft, false, true, TPuzAlign::prPuzLeft, 690},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet r(c.rows, c.cols, c.puzSize, 4);
        r.opts.ColNum = c.colNum;
        r.opts.PuzAlign = c.align;
        r.opts.FitGridToCols = c.fitToCols;
        r.Print();
        const TColumnFit& fit = r.printout->ColumnFit;
        EXPECT_EQ(fit.Below, c.below);
        EXPECT_EQ(int(fit.Align), int(c.placed));
        ASSERT_FALSE(r.printout->Placements.empty());
        const TGridPlacement& pl = r.printout->Placements.front();
        EXPECT_EQ(pl.CellSize, c.cellSize);
        // One cell more than the rows counts towards the height. Five rows of 700 give 6 * 700 =
        // 4200, or 2381 twips, and text under the grid then starts 200 lower, at 2581.
        const int gridBottom = HiMetricToTwips((pl.Rows + 1) * pl.CellSize);
        // Left is in hundredths of a millimetre from the margin, and 16300 is the printable width
        // in that unit. Five cells of 700 at the right edge start at 16300 - 3500 = 12800.
        if (c.placed == TPuzAlign::prPuzright)
            EXPECT_EQ(pl.Left, 16300 - pl.Cols * pl.CellSize);
        else
            EXPECT_EQ(pl.Left, 0);
        const int pitch = TotW / c.colNum;
        const std::vector<Band> bands = Bands(r.target);
        ASSERT_FALSE(bands.empty());
        for (const Band& b : bands) {
            // The division rounds down to a column number, and the next check multiplies it back,
            // so a band that is off the column edge by even one twip fails. With two columns, 5980
            // gives (5980 - 1360) / 4620 = 1.
            const int j = (b.left - LeftMar) / pitch;
            EXPECT_EQ(b.left, LeftMar + j * pitch) << b.text.toStdString();
            // The grid stands on page 1 only, so columns on later pages start at the top margin.
            if (b.page != 1)
                EXPECT_EQ(b.top, 0);
            else if (c.below || j > 0)
                EXPECT_EQ(b.top, gridBottom + 200) << j;
            else
                EXPECT_EQ(b.top, 0); // beside the grid
        }
        // The whole list is printed once, in order.
        QString all;
        for (const Band& b : bands)
            all += b.text;
        EXPECT_TRUE(all.startsWith(QStringLiteral("Horizontales"))) << all.toStdString();
        // With every square a letter, each row starts one across clue and each column one down
        // clue, and each clue holds "pista" once: 5 by 30 gives 35. Joining the bands first also
        // mends a word split between two of them.
        EXPECT_EQ(all.count(QStringLiteral("pista")), r.grid->xmax() + r.grid->ymax());
        // The grid's fields come back.
        EXPECT_EQ(r.grid->Look().PuzSize, c.puzSize);
    }
}

// Prints the same puzzle twice, first without and then with the one-page option, so that the
// second run can be measured against the first.
TEST(PrintColumns, OnePageFitting)
{
    struct Case {
        const char* name;
        int words;
        bool fits;
    };
    const std::vector<Case> cases = {
        {"fits at reduced sizes", 14, true},
        {"never fits: saved sizes over several pages", 400, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sheet plain(15, 15, 1000, c.words, 14);
        plain.opts.PuzAlign = TPuzAlign::prPuzright;
        plain.Print();
        // If the plain run fitted one page by itself, the one-page result below would prove
        // nothing.
        ASSERT_GT(plain.target.PageCount(), 1) << "the fixture must overflow a page";

        Sheet r(15, 15, 1000, c.words, 14);
        r.opts.Onepage = true;
        r.opts.PuzAlign = TPuzAlign::prPuzright;
        // Fitting tries other sizes on the grid itself. Clearing the flag here lets the last check
        // show that those trials do not leave the puzzle marked as changed.
        r.grid->SetHasChanged(false);
        r.Print();
        const TColumnFit& fit = r.printout->ColumnFit;
        EXPECT_LE(fit.Passes, 16);
        EXPECT_GE(r.printout->Placements.front().CellSize, 500);
        if (c.fits) {
            EXPECT_EQ(r.target.PageCount(), 1);
            EXPECT_TRUE(fit.FontSize < 14 || fit.CellSize < 1000 || fit.BetweenSpace < 100);
        } else {
            EXPECT_GT(r.target.PageCount(), 1);
            EXPECT_EQ(fit.FontSize, 14);
            // The expected size comes from the plain run and not from 1000, since placing the grid
            // beside a column already cuts it: 4820 / 15.5 = 311 twips.
            EXPECT_EQ(fit.CellSize, plain.printout->ColumnFit.CellSize); // placed, never fitted
            EXPECT_EQ(fit.BetweenSpace, 100);
        }
        EXPECT_EQ(r.grid->Look().PuzSize, 1000);
        EXPECT_EQ(r.grid->ClueSettings().ClueFont.Size(), 14);
        EXPECT_EQ(r.grid->ClueSettings().ClueProps.BetweenSpace, 100);
        EXPECT_FALSE(r.grid->HasChanged());
    }
}

TEST(PrintColumns, AGridCellNeverShrinksUnder5mm)
{
    // A big grid above texts of growing length: the grid gives way first,
    // down to 5 mm cells and no further.
    bool shrunk = false;
    // At 1500 the grid is 8.5 * 850 = 7225 twips wide and fits the 9240 of the page, so a smaller
    // cell can only come from the one-page fitting.
    for (int words : {4, 10, 20, 40}) {
        Sheet r(8, 8, 1500, words, 10);
        r.opts.Onepage = r.opts.CluesBelow = true;
        r.Print();
        const int cell = r.printout->Placements.front().CellSize;
        EXPECT_GE(cell, 500) << words;
        shrunk = shrunk || cell < 1500;
        EXPECT_EQ(r.grid->Look().PuzSize, 1500);
    }
    // Short texts may leave the grid at full size, so one shrunken grid among the four is enough.
    // Without this check the loop would pass even if nothing ever shrank.
    EXPECT_TRUE(shrunk);
}

// KeepCluesWhole takes the text, the start of the column and a proposed break, and returns the
// break to use. All are character offsets into the text.
TEST(PrintColumns, BreaksKeepCluesWhole)
{
    const QString para = QStringLiteral("1. Una pista corta\n");
    struct Case {
        const char* name;
        QString text;
        int pos, b, expected;
    };
    // Twelve characters of the next clue: "2. Otra pist|a breve\n..."
    const QString split = para + QStringLiteral("2. Otra pista breve\n3. Sigue\n");
    // The first clue is 19 characters with its line break, so this offset is 31. Only "a breve" is
    // left of the clue, so the break goes back to 18, the line break before clue 2.
    const int inSplit = int(para.size()) + 12;
    const QString blank = para + QStringLiteral("\nVerticales\n4. Abajo la pista\n");
    // The offset is 34, inside clue 4. The break moves back to the blank line at 19, which takes
    // the heading "Verticales" to the next column together with its clue.
    const int inBlank = int(blank.indexOf(QStringLiteral("4.")) + 3);
    // A break at 29 leaves 53 of the 60 letters, more than the 30 that would move the clue, so it
    // stays.
    const QString longClue = para + QStringLiteral("2. ") + QString(60, u'x') + QStringLiteral("\n");
    const std::vector<Case> cases = {
        {"a blank line in reach ends the column", blank, 0, inBlank, int(para.size())},
        {"a clue ending within 30 characters moves whole", split, 0, inSplit, int(para.size()) - 1},
        {"a long remainder stays split", longClue, 0, int(para.size()) + 10, int(para.size()) + 10},
        {"never back to the column's start", split, int(para.size()), inSplit, inSplit},
        {"a break at the end stays", split, 0, int(split.size()), int(split.size())},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeepCluesWhole(c.text, c.pos, c.b), c.expected) << c.name;
}

TEST(PrintColumns, ALineTallerThanAColumnIsCutNotCarriedForever)
{
    // 10 mm of printable height and a 72-point clue font: no line fits a
    // column, each page takes one line and the run ends.
    Sheet r(3, 3, 700, 0, 72);
    // Without a grid, the small height is left to the text alone.
    r.opts.PrintPuz = false;
    r.host.margins = {1000, 1000, 2400, 2300};
    // The page is 3000 high with margins of 1000 above and below, which leaves 10 mm, while a
    // 72-point font is 25.4 mm high.
    TRecordingTarget small(QSize(21000, 3000));
    r.printout->Print(*r.grid, small);
    // Only the text of these bands is of use: Bands takes off the default top margin, which is not
    // the one set here.
    const std::vector<Band> bands = Bands(small);
    ASSERT_FALSE(bands.empty());
    QString all;
    for (const Band& b : bands)
        all += b.text;
    EXPECT_EQ(all.count(QStringLiteral("pista")), 6);
    EXPECT_LT(small.PageCount(), 40);
}

TEST(PrintColumns, NarrowColumnsAreRefusedBeforeAnyPage)
{
    // A centimetre is 567 twips, so the two column counts lie on either side of the limit: 510 is
    // refused and 570 passes.
    Sheet r(5, 5, 700);
    r.opts.ColNum = 13; // 710 twips a column, 510 of text: under 1 cm
    EXPECT_THROW(r.Print(), SimpleMessageException);
    EXPECT_EQ(r.target.PageCount(), 0);
    // The same printout is used again, so this also shows that a refused run does not block the
    // next one.
    r.opts.ColNum = 12; // 770, 570 of text
    EXPECT_NO_THROW(r.Print());
}

// Both ways of breaking off a run must restore the sizes that fitting changes. The error leaves
// Print() as an exception, while a cancel returns normally.
TEST(PrintColumns, GridFieldsComeBackAfterAnErrorOrACancel)
{
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancel" : "error");
        // The text has to need a second page even after fitting, or the failure set for page 2
        // would never come.
        Sheet r(15, 15, 1000, 60, 14);
        r.opts.Onepage = true;
        r.opts.PuzAlign = TPuzAlign::prPuzright;
        r.grid->ClueSettings().ClueProps.NumAlign = TClueNumAlign::numAlignRight;
        // The flag starts as true here and as false in OnePageFitting. Together they show that
        // printing keeps its value and does not just clear it.
        r.grid->SetHasChanged(true);
        if (cancel)
            r.host.onProcess = [&] {
                // Waits until a page has begun and the grid is placed, so that the cancel arrives
                // in the middle of the run.
                if (r.target.PageCount() > 0 && !r.printout->Placements.empty())
                    r.printout->SetWantCancel(true);
            };
        else
            r.target.FailOnPage(2);
        if (cancel)
            EXPECT_NO_THROW(r.Print());
        else
            EXPECT_THROW(r.Print(), SimpleMessageException);
        EXPECT_EQ(r.grid->Look().PuzSize, 1000);
        EXPECT_EQ(r.grid->ClueSettings().ClueFont.Size(), 14);
        EXPECT_EQ(r.grid->ClueSettings().ClueProps.BetweenSpace, 100);
        EXPECT_EQ(r.grid->ClueSettings().ClueProps.NumAlign, TClueNumAlign::numAlignRight);
        EXPECT_TRUE(r.grid->HasChanged());
    }
}

using test::RunTool;

// Checks the columns in a real PDF file: pdfinfo gives the page count and pdftotext the box of
// each word.
TEST(PrintColumns, PdfWordsSitInsideTheirColumns)
{
    for (bool onePage : {false, true}) {
        SCOPED_TRACE(onePage ? "one page" : "flowing");
        TGrid g(15, 15);
        MakeClues(g, 12, 12);
        PrintHost host;
        TPrintout p(&host);
        TPrintOptions o;
        o.PrintPuz = o.Clues = true;
        o.ColNum = 3;
        o.Onepage = onePage;
        o.PuzAlign = TPuzAlign::prPuzright;
        p.Opts = &o;
        const QString file = test::TempDir() + QStringLiteral("/columns.pdf");
        p.WritePDF(g, file);
        const QString info = RunTool(QStringLiteral("pdfinfo"), {file});
        const auto pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
        ASSERT_TRUE(pages.hasMatch()) << info.toStdString();
        if (onePage)
            EXPECT_EQ(pages.captured(1).toInt(), 1);
        else
            EXPECT_GT(pages.captured(1).toInt(), 1);
        const QString html = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
        // The closing tag right after the word keeps out the headings "Horizontales" and
        // "Verticales", so only words of the clues are measured.
        static const QRegularExpression word(
            QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" "
                           "xMax=\"([\\d.]+)\"[^>]*>(pista|palabra|Horizontal|Vertical)</word>"));
        // The boxes are in points, 20 twips each. The pitch is 154, the text width 144 and the
        // left edge 68, so the columns span 68 to 212, 222 to 366 and 376 to 520.
        const double pitch = TotW / 3 / 20.0, width = (TotW / 3 - 200) / 20.0, left = LeftMar / 20.0;
        int words = 0;
        std::set<int> used;
        for (auto it = word.globalMatch(html); it.hasNext();) {
            const auto m = it.next();
            const double x0 = m.captured(1).toDouble(), x1 = m.captured(2).toDouble();
            // A word starting in the gap counts to the column on its left and then fails the
            // right-edge check: 215 gives column 0, which ends at 212. The half point allows for
            // rounding.
            const int j = int((x0 - left) / pitch);
            used.insert(j);
            EXPECT_GE(x0, left + j * pitch - 0.5) << m.captured(0).toStdString();
            EXPECT_LE(x1, left + j * pitch + width + 0.5) << m.captured(0).toStdString();
            ++words;
        }
        // Guards against a pattern that finds nothing, which would pass the loop unchecked. The 30
        // clues hold 14 matching words each, 420 in all.
        EXPECT_GT(words, 100);
        EXPECT_GE(used.size(), 2u);
        EXPECT_LE(*used.rbegin(), 2);
    }
}

// Each column shows its own band of clues; the clues of the neighbouring
// bands are neither drawn nor hidden under the clip, so a reader of the PDF
// finds every clue once.
TEST(PrintColumns, PdfHoldsEveryClueOnce)
{
    struct Case {
        int words, columns, fontSize;
        bool onePage;
    };
    // One-line clues meet a break between them; long clues are split by one.
    const Case cases[] = {{0, 4, 10, true},   {0, 3, 12, false},  {12, 2, 10, false},
                          {12, 3, 10, false}, {12, 4, 12, false}, {12, 2, 10, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.words << " words, " << c.columns << " columns");
        TGrid g(15, 15);
        MakeClues(g, c.words, c.fontSize);
        PrintHost host;
        TPrintout p(&host);
        TPrintOptions o;
        o.PrintPuz = o.Clues = true;
        o.ColNum = c.columns;
        o.Onepage = c.onePage;
        o.PuzAlign = TPuzAlign::prPuzright;
        p.Opts = &o;
        const QString file = test::TempDir() + QStringLiteral("/once.pdf");
        p.WritePDF(g, file);
        const QString text = RunTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
        // "pista N" names the clue's square; a line or column break may
        // part it from the direction word before it.
        std::map<int, int> expected, seen;
        // Square 1 starts a clue in both directions and is expected twice, while the other squares
        // of the first row and first column are expected once.
        for (int i = 0; i < g.xmaxymax(); ++i)
            for (bool across : {true, false})
                if (g.Square(i)->HasClueStartDirec(across))
                    ++expected[i + 1];
        static const QRegularExpression clue(QStringLiteral("pista\\s+(\\d+)"));
        for (auto it = clue.globalMatch(text); it.hasNext();)
            ++seen[it.next().captured(1).toInt()];
        // Comparing whole maps catches a lost clue, a repeated one and a number that belongs to no
        // clue.
        EXPECT_EQ(seen, expected);
    }
}

} // namespace
} // namespace qlx
