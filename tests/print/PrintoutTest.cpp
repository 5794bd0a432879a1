// The print run and the placement of grids, on the recording target.

#include "print/Printout.h"
#include "grid/Grid.h"
#include "grid/Keywords.h"
#include "platform/RecordingCanvas.h"
#include "tests/grid/GridFakes.h"
#include "tests/print/PrintFixtures.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace qlx {
namespace {

using test::HeaderPrintout;
using test::PrintHost;

// Prints grids on a recording target and checks where they land, how large they are, what is drawn
// and what state grid and host are left in. A test gives the printout a host and a pointer to its
// options, then calls Print; the printout notes a placement for each printed grid while the target
// logs the drawing calls by page. Placements are in hundredths of a millimetre from the margins
// and count pages from 1, whereas the target's Page counts from 0. Cancelling goes through the
// host's onProcess hook, failure through the target's FailOnPage.
TEST(PrintRun, AGridMovesToANewPageUnlessOnlyTheHeaderIsThere)
{
    // 10 cells of 1500 and a row of gap leave 8400 of the 24900 printable:
    // a second grid does not fit below the first, the first fits below the
    // header.
    struct Case {
        bool header;
        bool solution;
        std::vector<int> pages;
        std::vector<int> tops;
    };
    // Ten cells take 15000, so a header of 2000 leaves room for the first grid, which ends at
    // 17000. A second grid would start at 16500 and end at 31500, past the 24900 there are, and
    // goes to the top of page 2.
    const std::vector<Case> cases = {
        {false, false, {1}, {0}},
        {true, false, {1}, {2000}},
        {false, true, {1, 2}, {0, 0}},
        {true, true, {1, 2}, {2000, 0}}, // the header is on the first page only
    };
    for (const Case& c : cases) {
        TGrid g(10, 10);
        test::MakeLetters(g);
        g.Look().PuzSize = g.Look().SolSize = 1500;
        PrintHost host;
        HeaderPrintout p(&host, 2000);
        TPrintOptions o;
        o.PrintPuz = true;
        o.PrintSol = c.solution;
        // The printout is built with a height of 2000 in every case; this option decides whether
        // that height counts, so without it the first grid starts at 0.
        o.WantPrintHeaders = c.header;
        p.Opts = &o;
        TRecordingTarget target;
        p.Print(g, target);
        ASSERT_EQ(p.Placements.size(), c.pages.size());
        for (size_t i = 0; i < c.pages.size(); ++i) {
            EXPECT_EQ(p.Placements[i].Page, c.pages[i]) << i;
            EXPECT_EQ(p.Placements[i].Top, c.tops[i]) << i;
            EXPECT_EQ(p.Placements[i].CellSize, 1500) << i;
        }
        // The last grid stands on the last page, so no empty page may follow it.
        EXPECT_EQ(target.PageCount(), int(c.pages.back()));
    }
}

TEST(PrintRun, SeparatePagesAndTheSeparateSolution)
{
    struct Case {
        bool separatePages, solSeparate, header;
        std::vector<int> pages; // puzzle, solution
    };
    // Two 5 × 5 grids fit on one page, as the first case shows, so a break in the others comes
    // from an option and not from lack of room. In the last case the header has already used 1500
    // of page 1, yet the puzzle stays there and only the solution moves on.
    const std::vector<Case> cases = {
        {false, false, false, {1, 1}},
        {true, false, false, {1, 2}},
        {false, true, false, {1, 2}},
        {true, false, true, {1, 2}}, // never a break right after a header alone
    };
    for (const Case& c : cases) {
        TGrid g(5, 5);
        test::MakeLetters(g);
        PrintHost host;
        HeaderPrintout p(&host, 1500);
        TPrintOptions o;
        o.PrintPuz = o.PrintSol = true;
        o.SeparatePages = c.separatePages;
        o.SolSeparate = c.solSeparate;
        // Headers on each page go with the header itself, so in the last case page 2 also begins
        // with one before the solution is placed.
        o.WantPrintHeaders = o.HeadersEachPage = c.header;
        p.Opts = &o;
        TRecordingTarget target;
        p.Print(g, target);
        ASSERT_EQ(p.Placements.size(), 2u);
        EXPECT_EQ(p.Placements[0].Page, c.pages[0]);
        EXPECT_EQ(p.Placements[1].Page, c.pages[1]);
        EXPECT_TRUE(p.Placements[1].Sol);
        EXPECT_EQ(p.Placements[0].Top, c.header ? 1500 : 0);
        EXPECT_EQ(target.PageCount(), c.pages[1]);
    }
}

TEST(PrintRun, KeywordMarksAndClueSquareArrowsAreOnThePage)
{
    // Puzzle on page 1, solution on page 2: a word search marks its words
    // where its view settings show them, an arrow-word grid shows its
    // arrows in the puzzle and, unless told otherwise, in the solution.
    struct Case {
        const char* what;
        bool wordSearch, keywordsInPuz, clueSquaresInSol;
        const char* mark;
        int puzzle, solution; // marks expected on each page
    };
    // The numbers count logged calls, not marks: the one marked word takes three ArcTo calls, the
    // one arrow a single Polygon.
    const std::vector<Case> cases = {
        {"word search", true, false, false, "ArcTo", 0, 3},
        {"word search, words marked in the puzzle", true, true, false, "ArcTo", 3, 3},
        {"arrow words", false, false, true, "Polygon", 1, 1},
        {"arrow words, no arrows in the solution", false, false, false, "Polygon", 1, 0},
    };
    for (const Case& c : cases) {
        TGrid g(6, 4);
        if (c.wordSearch) {
            test::MakeLetters(g);
            g.SetWordSearch();
            g.WordSearch().KeyWordsInPuz = c.keywordsInPuz;
            auto k = std::make_unique<TKeyWord>();
            k->StartP = {1, 2};
            k->EndP = {5, 2};
            g.KeyWords.push_back(std::move(k));
        } else {
            test::Paint(g, {"*.....", "......", "......", "......"});
            // The star painted in the first cell makes this square a clue square, which the cast
            // relies on; the direction gives it an arrow to draw.
            static_cast<TClueSquare*>(g.GetSq(1, 1))->SetDirecs(DirSet{TDirecClue::RClue});
            g.Look().ClueSquaresInSol = c.clueSquaresInSol;
        }
        PrintHost host;
        TPrintout p(&host);
        TPrintOptions o;
        // SolSeparate sends the solution to page 2, so that the calls of puzzle and solution can
        // be counted apart.
        o.PrintPuz = o.PrintSol = o.SolSeparate = true;
        p.Opts = &o;
        TRecordingTarget target;
        p.Print(g, target);
        ASSERT_EQ(target.PageCount(), 2) << c.what;
        const QString mark = QString::fromLatin1(c.mark);
        // The caret and the space after the name restrict the count to calls with exactly this
        // name.
        EXPECT_EQ(target.Page(0).filter(QRegularExpression("^" + mark + " ")).size(), c.puzzle) << c.what;
        EXPECT_EQ(target.Page(1).filter(QRegularExpression("^" + mark + " ")).size(), c.solution) << c.what;
    }
}

TEST(PrintRun, AGridLargerThanThePageShrinksIntoTheRoomLeft)
{
    // Printable: 21000 - 4700 = 16300 wide, 29700 - 4800 = 24900 high.
    struct Case {
        int cell;
        int header;
        bool copyright;
        int columns, rows;
    };
    const std::vector<Case> cases = {
        {2000, 0, false, 10, 20}, // too wide: 16300 / 10
        {2000, 0, false, 5, 20}, // too tall: 24900 / 20
        {2000, 3000, false, 5, 20}, // below a header: (24900 - 3000) / 20
        {2000, 3000, true, 5, 20}, // and a copyright line below the grid
    };
    for (const Case& c : cases) {
        TGrid g(c.rows, c.columns);
        test::MakeLetters(g);
        g.Look().PuzSize = c.cell;
        g.Look().CopyrightBelowGrid = c.copyright;
        g.Texts().CopyText = c.copyright ? QStringLiteral("(c) Quorlex") : QString();
        PrintHost host;
        HeaderPrintout p(&host, c.header);
        TPrintOptions o;
        o.PrintPuz = true;
        // Centring is asked for on purpose: the Left of 0 checked below then shows that a shrunk
        // grid ignores it.
        o.PuzAlign = TPuzAlign::prPuzCentre;
        o.WantPrintHeaders = c.header > 0;
        p.Opts = &o;
        TRecordingTarget target;
        p.Print(g, target);
        ASSERT_EQ(p.Placements.size(), 1u);
        const TGridPlacement& pl = p.Placements[0];
        const int room = 24900 - c.header;
        const int height = pl.CellSize * c.rows + (c.copyright ? g.GetCopyrightBelowSpace(pl.CellSize) : 0);
        EXPECT_LE(height, room);
        EXPECT_LE(pl.CellSize * c.columns, 16300);
        // The largest size that fits: one more would not.
        const int next = pl.CellSize + 1;
        EXPECT_TRUE(next * c.columns > 16300
                    || next * c.rows + (c.copyright ? g.GetCopyrightBelowSpace(next) : 0) > room);
        EXPECT_EQ(pl.Left, 0); // a shrunk grid goes to the left
        EXPECT_EQ(target.PageCount(), 1);
    }
}

TEST(PrintRun, AlignmentsOfTheOrdinaryLayout)
{
    // Five cells of the default 700 take 3500, so centring leaves (16300 - 3500) / 2 = 6400 on the
    // left.
    const std::vector<std::pair<TPuzAlign, int>> cases = {
        {TPuzAlign::prPuzLeft, 0},
        {TPuzAlign::prPuzCentre, (16300 - 5 * 700) / 2},
        {TPuzAlign::prPuzright, 0}, // right prints left
    };
    for (const auto& [align, left] : cases) {
        TGrid g(5, 5);
        test::MakeLetters(g);
        PrintHost host;
        TPrintout p(&host);
        TPrintOptions o;
        o.PrintPuz = o.PrintSol = true;
        o.PuzAlign = align;
        p.Opts = &o;
        TRecordingTarget target;
        p.Print(g, target);
        ASSERT_EQ(p.Placements.size(), 2u);
        for (const TGridPlacement& pl : p.Placements)
            EXPECT_EQ(pl.Left, left); // the solution as well
        // The grid's origin on the page: margins plus offset, y up.
        EXPECT_TRUE(target.Page(0).contains(QStringLiteral("SetWindowOrg %1,2500").arg(-2400 - left)))
            << target.Page(0).join('\n').toStdString();
        // The solution follows one empty row below the puzzle.
        EXPECT_EQ(p.Placements[1].Top, 6 * 700);
    }
}

TEST(PrintRun, NumberedSidesAddARowAndAColumn)
{
    struct Case {
        bool numSol;
        int solCols;
    };
    // NumSol touches the solution alone: the puzzle keeps its extra row and column in both cases.
    for (const Case& c : {Case{true, 6}, Case{false, 5}}) {
        TGrid g(5, 5);
        test::MakeLetters(g);
        g.Look().NumberedSides = true;
        PrintHost host;
        TPrintout p(&host);
        TPrintOptions o;
        o.PrintPuz = o.PrintSol = true;
        o.NumSol = c.numSol;
        p.Opts = &o;
        TRecordingTarget target;
        p.Print(g, target);
        ASSERT_EQ(p.Placements.size(), 2u);
        EXPECT_EQ(p.Placements[0].Cols, 6);
        EXPECT_EQ(p.Placements[0].Rows, 6);
        EXPECT_EQ(p.Placements[1].Cols, c.solCols);
        // Five rows of cells, the row of side labels and one empty row come before the solution.
        EXPECT_EQ(p.Placements[1].Top, 7 * 700);
        // The side labels on the puzzle, and on the solution only when it is
        // numbered.
        EXPECT_EQ(target.Page(0).filter(QStringLiteral("SetTextAlign TA_CENTER|TA_BOTTOM")).size(), c.numSol ? 2 : 1);
    }
}

TEST(PrintRun, TheVerticalCodeGridAddsThreeColumnsAndAdvancesOnce)
{
    TGrid g(5, 5);
    test::MakeLetters(g);
    g.ClueSettings().Numbering = TNumberingMethod::ByLetter;
    // Fourteen code entries in two columns make the seven rows.
    g.Kind().WorkoutSolution = test::Code(14); // 7 rows beside a 5-row grid
    PrintHost host;
    TPrintout p(&host);
    TPrintOptions o;
    o.PrintPuz = o.PrintCodegrid = o.CodeGridVert = o.PrintSol = true;
    p.Opts = &o;
    TRecordingTarget target;
    p.Print(g, target);
    ASSERT_EQ(p.Placements.size(), 3u);
    const TGridPlacement &puz = p.Placements[0], &code = p.Placements[1], &sol = p.Placements[2];
    // Five columns of the puzzle, one empty column and two of the code grid. The placement of the
    // puzzle covers both grids, hence also 7 rows, the larger of 5 and 7.
    EXPECT_EQ(puz.Cols, 8);
    EXPECT_EQ(puz.Rows, 7);
    EXPECT_EQ(code.GridCols, 2);
    EXPECT_EQ(code.GridRows, 7);
    EXPECT_EQ(code.CellSize, puz.CellSize);
    EXPECT_EQ(code.Top, puz.Top);
    EXPECT_EQ(code.Left, 6 * 700); // one empty cell after the grid
    // Seven rows and one empty row. Moving on by the puzzle's own five rows would put the solution
    // at 6 * 700, over the end of the code grid.
    EXPECT_EQ(sol.Top, 8 * 700); // advanced once, by the taller code grid
}

TEST(PrintRun, AcrossAndDownGridsOnTwoPagesLeaveTheShownCells)
{
    // With 0 the run goes to its end; with 1 it is cancelled after the first grid. The cells have
    // to be as before in both cases.
    for (int cancelAt : {0, 1}) {
        TGrid g(5, 5);
        test::MakeLetters(g);
        // One letter is visible from the start, so hiding everything after the run would not pass:
        // the earlier state of each cell has to come back.
        g.GetSq(3, 3)->SetPuzVisible(true); // a shown letter of the puzzle itself
        std::vector<bool> before;
        for (int i = 0; i < g.xmaxymax(); ++i)
            before.push_back(g.Square(i)->PuzVisible());
        PrintHost host;
        TPrintout p(&host);
        TPrintOptions o;
        o.PrintPuz = o.AcrossDownSeparate = o.PrintSol = true;
        p.Opts = &o;
        // Cancel right after the first grid.
        std::vector<QStringList> shownDuring;
        // The hook runs during Print, and the count of placements tells it how far the run has
        // come.
        host.onProcess = [&] {
            if (cancelAt && p.Placements.size() == 1)
                p.SetWantCancel(true);
        };
        TRecordingTarget target;
        p.Print(g, target);
        for (int i = 0; i < g.xmaxymax(); ++i)
            EXPECT_EQ(g.Square(i)->PuzVisible(), before[size_t(i)]) << i;
        if (cancelAt) {
            EXPECT_EQ(p.Placements.size(), 1u);
            EXPECT_TRUE(target.WasAborted());
        } else {
            // The two puzzle grids come first and the solution last.
            ASSERT_EQ(p.Placements.size(), 3u);
            EXPECT_EQ(p.Placements[0].Page, 1);
            EXPECT_EQ(p.Placements[1].Page, 2);
            EXPECT_EQ(p.Placements[2].Page, 3); // a break before the solution
            EXPECT_TRUE(target.Ended());
        }
    }
}

TEST(PrintRun, CopiesWithoutCopySupportRestartPageNumbers)
{
    TGrid g(5, 5);
    test::MakeLetters(g);
    PrintHost host;
    HeaderPrintout p(&host, 1000);
    TPrintOptions o;
    o.PrintPuz = o.PrintSol = o.SolSeparate = true;
    o.WantPrintHeaders = true;
    o.CopyNum = 3;
    p.Opts = &o;
    // Without copy support the printout repeats the job itself: three copies of two pages give
    // six, numbered 1, 2, 1, 2, 1, 2.
    TRecordingTarget noCopies(QSize(21000, 29700), false);
    p.Print(g, noCopies);
    EXPECT_EQ(noCopies.PageCount(), 6);
    ASSERT_EQ(p.Placements.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(p.Placements[i].Page, int(i % 2) + 1) << i;
    EXPECT_EQ(p.headerPages, (std::vector<int>{1, 1, 1})); // a first-page header per copy

    // This target takes the number of copies, so the pages are drawn once and the 3 is handed on.
    TRecordingTarget copies;
    p.headerPages.clear();
    p.Print(g, copies);
    EXPECT_EQ(copies.PageCount(), 2);
    EXPECT_EQ(copies.Copies(), 3);

    o.CopyNum = 0; // counts as one
    TRecordingTarget one(QSize(21000, 29700), false);
    p.Print(g, one);
    EXPECT_EQ(one.PageCount(), 2);
}

TEST(PrintRun, CancelAndFailureLeaveTheGridAsBefore)
{
    struct Case {
        bool cancel;
        int failPage;
        bool throws;
    };
    // The solution has a page of its own, so a cancel after the first grid and a failure on page 2
    // stop at the same point, with one placement. The cancel returns normally; the failure leaves
    // Print as an exception.
    for (const Case& c : {Case{true, 0, false}, Case{false, 2, true}}) {
        TGrid g(5, 5);
        test::MakeLetters(g);
        test::FakeView view;
        g.SetView(&view);
        // An odd cell size, a view and NoClip off give the checks after the run known values to
        // find again.
        g.SetCellSize(33);
        g.Layout().NoClip = false;
        PrintHost host;
        TPrintout p(&host);
        TPrintOptions o;
        o.PrintPuz = o.PrintSol = o.SolSeparate = o.Dithered = true;
        p.Opts = &o;
        host.onProcess = [&] {
            if (c.cancel && p.Placements.size() == 1)
                p.SetWantCancel(true);
            // The check waits for the first placement, when the run is certainly under way.
            if (!p.Placements.empty()) {
                EXPECT_FALSE(host.enabled); // the main window is off during the run
            }
        };
        TRecordingTarget target;
        // Pages count from 1 here, so 0 makes no page fail.
        target.FailOnPage(c.failPage);
        if (c.throws)
            EXPECT_THROW(p.Print(g, target), SimpleMessageException);
        else
            EXPECT_NO_THROW(p.Print(g, target));
        EXPECT_EQ(p.Placements.size(), 1u);
        // A stopped job is aborted and not ended as well: the two ways of closing it exclude each
        // other.
        EXPECT_TRUE(target.WasAborted());
        EXPECT_FALSE(target.Ended());
        EXPECT_EQ(g.Layout().PrintSgn, 1);
        EXPECT_FALSE(g.Layout().NoClip);
        EXPECT_FALSE(g.Look().DitherBlocks);
        EXPECT_EQ(g.Layout().CellSize, 33);
        EXPECT_EQ(g.View(), &view);
        EXPECT_TRUE(g.Layout().IsWindow);
        EXPECT_FALSE(g.ViewState().FPuzView);
        EXPECT_FALSE(g.ViewState().SolutionView);
        EXPECT_TRUE(host.enabled);
        EXPECT_EQ(host.status, QString());
        EXPECT_GE(view.fullRedraws, 1);
        // The printout goes out of scope at the end of this round, so a Current that still pointed
        // to it would dangle.
        EXPECT_EQ(TPrintout::Current(), nullptr);
    }
}

TEST(PrintRun, MarginsWithoutRoomAndColumnsAreRefused)
{
    TGrid g(5, 5);
    test::MakeLetters(g);
    {
        PrintHost host;
        // The first pair adds up to 30000, more than either side of a page of 21000 by 29700.
        host.margins = {15000, 15000, 2400, 2300};
        TPrintout p(&host);
        TPrintOptions o;
        o.PrintPuz = true;
        p.Opts = &o;
        TRecordingTarget target;
        EXPECT_THROW(p.Print(g, target), SimpleMessageException);
        EXPECT_EQ(target.PageCount(), 0); // nothing begun
        EXPECT_TRUE(host.enabled);
    }
    {
        PrintHost host;
        TPrintout p(&host);
        TPrintOptions o;
        o.PrintPuz = true;
        // Forty columns on 16300 get at most 407 each, below the 1000 that make a centimetre.
        o.ColNum = 40; // text columns under 1 cm
        p.Opts = &o;
        TRecordingTarget target;
        EXPECT_THROW(p.Print(g, target), SimpleMessageException);
        // The refusal comes before the first page is begun, so there is no half-printed job to
        // abort.
        EXPECT_EQ(target.PageCount(), 0);
        EXPECT_EQ(g.Layout().PrintSgn, 1);
    }
}

} // namespace
} // namespace qlx
