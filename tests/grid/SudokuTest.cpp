// Sudoku grids: the box bars, the box size read back, and the check, fill
// and generation through a fake solver.

#include "EditFakes.h"
#include "TestSupport.h"

#include "grid/Grid.h"
#include "grid/History.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace qlx;
using qlx::test::EditGrid;

namespace {

// Columns with a left bar on every square and rows with a top bar on every
// square; a partial bar line counts as none.
std::pair<std::vector<int>, std::vector<int>> BarLines(TGrid& g)
{
    std::vector<int> cols, rows;
    // Starts at column 1, so a bar wrongly drawn along the grid's own left edge would show up in
    // the result.
    for (int x = 1; x <= g.xmax(); ++x) {
        bool all = true;
        for (int y = 1; y <= g.ymax(); ++y)
            all = all && g.GetSq(x, y)->LeftBar();
        if (all)
            cols.push_back(x);
    }
    for (int y = 1; y <= g.ymax(); ++y) {
        bool all = true;
        for (int x = 1; x <= g.xmax(); ++x)
            all = all && g.GetSq(x, y)->TopBar();
        if (all)
            rows.push_back(y);
    }
    return {cols, rows};
}

// Finds even a single bar, which BarLines would pass over as a partial line, so it is the one to
// use for showing that nothing was drawn.
bool AnyBar(TGrid& g)
{
    for (int i = 0; i < g.xmaxymax(); ++i)
        if (g.Square(i)->LeftBar() || g.Square(i)->TopBar())
            return true;
    return false;
}

} // namespace

TEST(SudokuGrid, BoxBarsAreOneUndoStepWithTheDeletions)
{
    EditGrid e(9, 9);
    e->PutChar(QStringLiteral(" "), e->GetSq(5, 5));
    // Closes the operation that made (5, 5) a block. The undo below then takes back only the
    // sudoku step and has to bring that block back.
    e->HistList()->SetEndOp(true);
    e->MakeSudokuGrid(3, 3);
    // Boxes three wide begin at columns 1, 4 and 7, and column 1 needs no bar because the grid
    // ends there. The rows work the same way.
    EXPECT_EQ(BarLines(*e.grid), (std::pair<std::vector<int>, std::vector<int>>{{4, 7}, {4, 7}}));
    EXPECT_TRUE(e->GetSq(5, 5)->IsLet());
    int w = 0, h = 0;
    ASSERT_TRUE(e->GetSudokuBoxSize(w, h));
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(3, 3));
    e.UndoOp();
    EXPECT_FALSE(AnyBar(*e.grid));
    EXPECT_TRUE(e->GetSq(5, 5)->IsBlock());
}

TEST(SudokuGrid, LettersStayInAPartlyFilledGridAndGoInAFullOne)
{
    EditGrid part(4, 4, {"1...", "....", "....", "...."});
    part->MakeSudokuGrid(2, 2);
    EXPECT_EQ(part->GetSq(1, 1)->LetterText(), QStringLiteral("1"));
    // With all 16 squares filled the letters are cleared, while the single "1" above stays.
    // SudokuFixture depends on this rule.
    EditGrid full(4, 4, {"1234", "3412", "2143", "4321"});
    full->MakeSudokuGrid(2, 2);
    EXPECT_TRUE(full->GetSq(1, 1)->IsBlank());
}

TEST(SudokuGrid, BadSizesChangeNothing)
{
    struct Case {
        int rows, cols, bx, by;
    };
    // Eight rows do not divide by 3, and zero or negative box sides are refused. The last case
    // divides evenly and 6 × 6 = 36, so it is refused for its size alone.
    const Case cases[] = {{8, 9, 3, 3}, {9, 9, 3, 0}, {9, 9, 0, 3}, {9, 9, -3, 3}, {36, 36, 6, 6}};
    for (const Case& c : cases) {
        EditGrid e(c.rows, c.cols);
        e->PutChar(QStringLiteral(" "), e->GetSq(2, 2));
        // Read after the block was placed, so any history entry added by the refused call would
        // move it.
        const int hist = e->HistList()->HistPos();
        e->MakeSudokuGrid(c.bx, c.by);
        EXPECT_FALSE(AnyBar(*e.grid)) << c.rows << "x" << c.cols << " " << c.bx << "," << c.by;
        EXPECT_TRUE(e->GetSq(2, 2)->IsBlock());
        EXPECT_EQ(e->HistList()->HistPos(), hist);
    }
}

TEST(SudokuGrid, BoxSizeStopsAtTheEdge)
{
    EditGrid e(6, 6);
    int w = -1, h = -1;
    EXPECT_FALSE(e->GetSudokuBoxSize(w, h));
    // Without bars the call returns false but still writes both values, the distance to the edge.
    // A caller has to test the result and not the numbers.
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(6, 6));
    e->MakeSudokuGrid(3, 2);
    ASSERT_TRUE(e->GetSudokuBoxSize(w, h));
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(3, 2));
}

namespace {

// A solver that answers from a script: the solution it "finds", the counts
// of its search, and the givens it places. It records what the grid loaded.
struct Script {
    std::vector<QString> solution; // rows of symbols '1'..; empty: none
    // 0 stands for no solution, 1 for exactly one and 2 for several; RandomFill succeeds only on
    // 1.
    int fillCount = 1;
    int branches = 0, subSets = 0, sectors = 0;
    // SubSets / Sectors after each RemoveExtra, in turn (the last repeats).
    std::vector<std::pair<int, int>> removeResults{{0, 0}};
    std::vector<QString> hints; // rows of '1' (given) and '.'
    // Counts the RemoveExtra calls and also picks the next entry of removeResults.
    int removeCalls = 0;
    int fills = 0;
    // The cells as they stood when RandomFill was called, which shows what the grid passed as
    // givens.
    std::vector<TSudoku::TStateRec> loaded;
    uint8_t methods = 0xFF;
    bool checkUnique = false;
    bool setFlagWhileFilling = false;
};

// Stands in for the solver without searching. Results come from the Script and what the grid set
// is written back to it, so tests can still read it after the grid has dropped the solver. The
// Script is held by reference and must outlive the solver.
class FakeSudoku : public TSudoku {
public:
    FakeSudoku(Script& s, int size)
        : m_s(s)
    {
        Size = size;
        // One bit for each symbol: size 4 gives 16 - 1 = 15. Shifting a 32-bit value by 32 is
        // undefined, hence the separate case.
        AllLets = size >= 32 ? 0xFFFFFFFFu : (1u << size) - 1;
        // Each cell starts open, with all symbols possible. The grid narrows a given down to a
        // count of 1 before it calls RandomFill.
        ThisState.assign(size_t(size * size), {size, AllLets, false});
    }
    bool RandomFill() override
    {
        ++m_s.fills;
        m_s.loaded = ThisState;
        m_s.methods = Methods;
        m_s.checkUnique = CheckUnique;
        FillCount = m_s.fillCount;
        Branches = m_s.branches;
        SubSets = m_s.subSets;
        Sectors = m_s.sectors;
        // -1 marks a cell without a symbol, and all cells stay that way when the script reports no
        // solution.
        ThisFill.assign(size_t(Size * Size), -1);
        // The script is indexed by row and then column, Index by column and then row. Symbols
        // become numbers from 0: row 2 of "3412" starts with '3', so cell (1, 2) gets 2.
        if (FillCount >= 1 && !m_s.solution.empty())
            for (int c = 1; c <= Size; ++c)
                for (int r = 1; r <= Size; ++r)
                    ThisFill[size_t(Index(c, r))] = m_s.solution[size_t(r - 1)][c - 1].unicode() - u'1';
        return FillCount == 1;
    }
    void RandomHintsExisting(TSudOpt) override { }
    bool RemoveExtra(TSudOpt) override
    {
        const auto& rr = m_s.removeResults;
        // Calls past the end of the list repeat its last entry, so a test can script a state that
        // never changes. The list needs at least one entry, since size() - 1 would wrap around on
        // an empty one.
        const auto& [subSets, sectors] = rr[std::min(size_t(m_s.removeCalls), rr.size() - 1)];
        ++m_s.removeCalls;
        SubSets = subSets;
        Sectors = sectors;
        return true;
    }
    void SetFill() override { }
    void SetHints() override
    {
        // Cleared on each call, so an empty script leaves no hints at all.
        AddHints.assign(size_t(Size * Size), false);
        for (int c = 1; c <= Size && !m_s.hints.empty(); ++c)
            for (int r = 1; r <= Size; ++r)
                AddHints[size_t(Index(c, r))] = m_s.hints[size_t(r - 1)][c - 1] == QLatin1Char('1');
    }

private:
    Script& m_s;
};

// A valid sudoku: each row, column and 2 × 2 box holds 1 to 4 once. Tests compare whole grids
// against it, so changing it affects nearly all of them.
const std::vector<QString> kSolution{"1234", "3412", "2143", "4321"};

// A 4 × 4 sudoku with 2 × 2 boxes, the solver faked.
struct SudokuFixture {
    // Declared before the grid, so it is destroyed after it.
    Script script;
    EditGrid e;
    explicit SudokuFixture(const std::vector<QString>& rows = {"....", "....", "....", "...."})
        : e(4, 4)
    {
        script.solution = kSolution;
        e->Kind().AlphabetW = QStringLiteral("1234");
        e->SetSudoku();
        // The boxes must be made before the letters are painted, because MakeSudokuGrid clears a
        // full grid and tests starting from kSolution would begin empty.
        e->MakeSudokuGrid(2, 2);
        qlx::test::Paint(*e.grid, rows);
        // Drops the setup from the history and the changed flag, so that undo and HasChanged in a
        // test reflect only the call being tested.
        e->HistList()->Clear();
        e->SetHasChanged(false);
        // The factory points into this fixture and is not tied to one grid. A test with several
        // fixtures therefore has to finish with one before it builds the next.
        SetSudokuFactory([this](int size, int, int) { return std::make_unique<FakeSudoku>(script, size); });
        qlx::test::MsgBoxes().Clear();
    }
    // Removes the factory, whose captured pointer would dangle once the fixture is gone.
    ~SudokuFixture() { SetSudokuFactory(nullptr); }
    std::vector<QString> Texts() const
    {
        std::vector<QString> out;
        for (const MsgBoxRequest& r : qlx::test::MsgBoxes().Asked())
            out.push_back(r.text);
        return out;
    }
    // Writes all 16 squares, so a '.' also hides a square that was visible before.
    void Visible(const std::vector<QString>& rows)
    {
        for (int y = 1; y <= 4; ++y)
            for (int x = 1; x <= 4; ++x)
                e->GetSq(x, y)->SetPuzVisible(rows[size_t(y - 1)][x - 1] == QLatin1Char('1'));
    }
};

} // namespace

// The solver's counts pick the message in a fixed order: a fill count other than 1 is reported
// first, then branches, then subsets, then sectors. The hard case has two subsets and one sector
// and is still called hard, not medium.
TEST(SudokuCheck, MessagesForEveryOutcome)
{
    const QString unique = QStringLiteral("Sudoku tiene una única solución.");
    struct Case {
        const char* name;
        int fillCount, branches, subSets, sectors;
        QString text;
    };
    const Case cases[] = {
        {"several", 2, 0, 0, 0, "Existe más de una solución posible"},
        {"none", 0, 0, 0, 0, "Imposible rellenar Sudoku"},
        {"very hard", 1, 1, 1, 1, unique + "\r\rRellenado muy difícil: requiere lógica multisímbolo extendida."},
        {"hard", 1, 0, 2, 1, unique + "\r\rRellenado difícil: requiere lógica simple multisímbolo."},
        {"medium", 1, 0, 0, 3, unique + "\r\rRellenado medio: requiere eliminar un sector y lógica de símbolo único."},
        {"easy", 1, 0, 0, 0, unique + "\r\rRellenado fácil: sólo requiere lógica de símbolo único."},
    };
    for (const Case& c : cases) {
        SudokuFixture f(kSolution);
        f.Visible({"1...", ".1..", "..1.", "...1"});
        f.script.fillCount = c.fillCount;
        f.script.branches = c.branches;
        f.script.subSets = c.subSets;
        f.script.sectors = c.sectors;
        f.e->CheckSudoku();
        EXPECT_EQ(f.Texts(), std::vector<QString>{c.text}) << c.name;
        EXPECT_TRUE(f.script.checkUnique);
        // Only the visible letters are givens of a complete grid.
        int givens = 0;
        for (const auto& cell : f.script.loaded)
            givens += cell.Count == 1 ? 1 : 0;
        // The grid is complete, but only the four squares on the diagonal are visible. Loading the
        // 12 others as givens too would make the uniqueness check meaningless.
        EXPECT_EQ(givens, 4) << c.name;
    }
}

TEST(SudokuCheck, RefusalsBeforeTheSolver)
{
    // The grid is full but no square is visible, so there would be nothing to solve from.
    SudokuFixture noGivens(kSolution);
    noGivens.e->CheckSudoku();
    EXPECT_EQ(noGivens.Texts(),
              std::vector<QString>{QStringLiteral(
                  "Ningún cuadrado está config. para ser visible en el rompecabezas (Prop. de cuadrados)")});
    SudokuFixture badSymbol({"1X..", "....", "....", "...."});
    badSymbol.e->CheckSudoku();
    EXPECT_EQ(badSymbol.Texts(),
              std::vector<QString>{QStringLiteral("La grilla contiene símbolos no válidos o faltantes")});
    SudokuFixture shortAlphabet;
    // Three symbols cannot fill rows of four, so even an empty grid is refused.
    shortAlphabet.e->Kind().AlphabetW = QStringLiteral("123");
    shortAlphabet.e->CheckSudoku();
    EXPECT_EQ(shortAlphabet.Texts(),
              std::vector<QString>{QStringLiteral("La grilla contiene símbolos no válidos o faltantes")});
    SudokuFixture noBars;
    // Without the bars no box size can be read back, and the count below shows that the solver was
    // never asked to fill.
    noBars.e->DeleteBars();
    noBars.e->CheckSudoku();
    EXPECT_EQ(noBars.Texts(), std::vector<QString>{QStringLiteral("Grilla Sudoku no válida")});
    EXPECT_EQ(noBars.script.fills, 0);
    SudokuFixture crossword;
    // A puzzle of another style is left alone without any message.
    crossword.e->Kind().PuzzleStyle = TPuzzleStyle::pzCrossword;
    crossword.e->CheckSudoku();
    EXPECT_TRUE(crossword.Texts().empty());
}

TEST(SudokuCheck, MismatchesAreSelected)
{
    // The last row ends in "12" where the solution has "21", so columns 3 and 4 differ and get
    // selected. Column 1 agrees and stays unselected. None of row 4 is visible, so the mismatch
    // lies outside the givens.
    SudokuFixture f({"1234", "3412", "2143", "4312"});
    f.Visible({"1...", ".1..", "..1.", "...."});
    f.e->CheckSudoku();
    EXPECT_EQ(f.Texts(),
              std::vector<QString>{
                  QStringLiteral("El rellenado es posible pero no coincide con los cuadrados no iniciales supuestos")});
    EXPECT_TRUE(f.e->GetSq(3, 4)->Selected());
    EXPECT_TRUE(f.e->GetSq(4, 4)->Selected());
    EXPECT_FALSE(f.e->GetSq(1, 4)->Selected());
}

TEST(SudokuCheck, AUniqueSolutionOfAPartlyFilledGridIsFilledInAfterOK)
{
    SudokuFixture f({"1...", "..1.", ".1..", "...1"});
    // The answer has to be queued before the call, because the message box is answered while
    // CheckSudoku runs.
    qlx::test::MsgBoxes().Queue(IDOK);
    f.e->CheckSudoku();
    ASSERT_EQ(f.Texts().size(), 1u);
    EXPECT_TRUE(f.Texts()[0].startsWith(QStringLiteral("Existe una única solución.\r\rRellenado fácil")));
    // The letters already present become visible givens as soon as OK is answered, but the
    // solution is written only when the event loop runs.
    EXPECT_TRUE(f.e->GetSq(1, 1)->PuzVisible());
    EXPECT_EQ(f.e.Rows()[1], QStringLiteral("..1.")); // the fill is queued
    QCoreApplication::processEvents();
    EXPECT_EQ(f.e.Rows(), kSolution);
    EXPECT_TRUE(f.e->GetSq(1, 1)->PuzVisible());
    // A square filled in from the solution stays hidden, which keeps the puzzle's givens apart
    // from its answers.
    EXPECT_FALSE(f.e->GetSq(2, 1)->PuzVisible());

    SudokuFixture no({"1...", "..1.", ".1..", "...1"});
    qlx::test::MsgBoxes().Queue(IDCANCEL);
    no.e->CheckSudoku();
    QCoreApplication::processEvents();
    // Cancelling leaves both the visibility and the letters as they were, even after pending
    // events have run.
    EXPECT_FALSE(no.e->GetSq(1, 1)->PuzVisible());
    EXPECT_EQ(no.e.Rows()[0], QStringLiteral("1..."));
}

TEST(SudokuCheck, TheWaitFlagEndsQuietly)
{
    SudokuFixture f(kSolution);
    f.Visible({"1...", ".1..", "..1.", "...1"});
    f.e.dialogs.cancelWaits = true;
    f.e->CheckSudoku();
    EXPECT_TRUE(f.Texts().empty());
    // The wait dialog was opened once, so the check did get as far as waiting and then ended
    // without a message.
    EXPECT_EQ(f.e.dialogs.waits.size(), 1u);
}

TEST(SudokuGenerate, DifficultyChoicesFollowTheSize)
{
    // Each tuple is grid size, box width and number of choices. The box height is size / box, so 6
    // with 3 gives boxes 3 wide and 2 high.
    for (const auto& [size, box, choices] : {std::tuple{9, 3, 4}, std::tuple{6, 3, 3}, std::tuple{4, 2, 2}}) {
        EditGrid e(size, size);
        e->Kind().AlphabetW = QStringLiteral("123456789");
        e->SetSudoku();
        e->MakeSudokuGrid(box, size / box);
        Script script;
        SetSudokuFactory([&script](int n, int, int) { return std::make_unique<FakeSudoku>(script, n); });
        e->WMRandomSudoku(false); // the settings are cancelled: nothing happens
        // The factory refers to the script of this pass of the loop and has to be removed before
        // that script goes out of scope.
        SetSudokuFactory(nullptr);
        EXPECT_EQ(e.dialogs.sudokuChoices, std::vector<int>{choices}) << size;
        EXPECT_EQ(script.fills, 0);
    }
}

TEST(SudokuGenerate, FillOnlyWritesEverySymbolAndShowsTheHint)
{
    SudokuFixture f;
    f.e.dialogs.sudokuAnswer = IGridDialogs::TSudokuFillChoice{true, true, 2};
    f.e->WMRandomSudoku(false);
    EXPECT_EQ(f.e.Rows(), kSolution);
    // The script places no hints, so the count of givens is 0 although every square has a letter.
    EXPECT_EQ(f.e.host.status, QStringLiteral("0 supuestos"));
    ASSERT_EQ(f.e.host.hints.size(), 1u);
    EXPECT_TRUE(f.e.host.hints[0].startsWith(QStringLiteral("Sudoku|Para mostrar letras iniciales")));
    EXPECT_TRUE(f.e->HasChanged());
    // One undo takes the whole generation back.
    f.e.UndoOp();
    EXPECT_EQ(f.e.Rows()[0], QStringLiteral("...."));
}

// Generation calls RemoveExtra again until the reported counts suit the difficulty. With this
// script, difficulty 1 accepts (0,0) on the first call, 2 waits for a sector on the second and 3
// for a subset on the third, while 0 makes no call.
TEST(SudokuGenerate, DifficultiesWaitForTheirTechniques)
{
    struct Case {
        int difficulty;
        uint8_t methods;
        int removeCalls; // RemoveExtra gives (0,0), then (0,1), then (1,1)
    };
    for (const Case& c : {Case{0, 0, 0}, Case{1, 0, 1}, Case{2, 2, 2}, Case{3, 3, 3}}) {
        SudokuFixture f;
        f.script.removeResults = {{0, 0}, {0, 1}, {1, 1}};
        f.script.hints = {"1...", "....", "..1.", "...."};
        f.e.dialogs.sudokuAnswer = IGridDialogs::TSudokuFillChoice{false, false, c.difficulty};
        f.e->WMRandomSudoku(false);
        EXPECT_EQ(f.script.methods, c.methods) << c.difficulty;
        EXPECT_EQ(f.script.removeCalls, c.removeCalls) << c.difficulty;
        EXPECT_EQ(f.e.Rows(), kSolution);
        EXPECT_TRUE(f.e->GetSq(1, 1)->PuzVisible());
        EXPECT_FALSE(f.e->GetSq(2, 1)->PuzVisible());
        // One hint in row 1 and one in row 3 make two givens. The other letters are written but
        // stay hidden.
        EXPECT_EQ(f.e.host.status, QStringLiteral("2 supuestos"));
        EXPECT_TRUE(f.e.host.hints.empty());
    }
}

TEST(SudokuGenerate, TheFlagEndsQuietlyAndAFailedFillIsTold)
{
    SudokuFixture f;
    f.script.removeResults = {{0, 0}}; // never accepted at difficulty 3
    f.e.dialogs.sudokuAnswer = IGridDialogs::TSudokuFillChoice{false, true, 3};
    // The script keeps answering (0,0), so the cancelled wait is what ends this generation. It has
    // to leave the grid and the changed flag untouched.
    f.e.dialogs.cancelWaits = true;
    f.e->WMRandomSudoku(false);
    EXPECT_EQ(f.e.Rows()[0], QStringLiteral("...."));
    EXPECT_TRUE(f.Texts().empty());
    EXPECT_FALSE(f.e->HasChanged());

    SudokuFixture failed;
    failed.script.fillCount = 0;
    // No settings answer is given here, yet the fill is tried, so true goes ahead without one.
    // With false, the cancelled settings in DifficultyChoicesFollowTheSize stop everything.
    failed.e->WMRandomSudoku(true);
    EXPECT_EQ(failed.Texts(), std::vector<QString>{QStringLiteral("Imposible rellenar Sudoku")});
    EXPECT_EQ(failed.e.Rows()[0], QStringLiteral("...."));
}

TEST(SudokuGenerate, PartlyFilledGridsKeepTheirLettersAsGivens)
{
    SudokuFixture f({"1...", "....", "....", "...."});
    f.e->WMRandomSudoku(true);
    // The "1" arrives as a cell with one possible symbol, the lowest bit. The blank cell after it
    // still has all four open.
    EXPECT_EQ(f.script.loaded[size_t(0)].Count, 1);
    EXPECT_EQ(f.script.loaded[size_t(0)].Bits, 1u);
    EXPECT_EQ(f.script.loaded[size_t(1)].Count, 4);
    EXPECT_EQ(f.e.Rows(), kSolution);
}

TEST(PuzzleKinds, FillInAndHintLetters)
{
    EditGrid e(1, 3, {"CAT"});
    e->ClueSettings().Numbering = TNumberingMethod::NoNumbers;
    EXPECT_TRUE(e->IsFillIn());
    e->GetSq(1, 1)->GetMakeClue(true)->TextClue = QStringLiteral("Pet");
    EXPECT_FALSE(e->IsFillIn()); // a written clue
    // With the clue text gone again, the numbering is the only thing left that can make the next
    // check false.
    e->GetSq(1, 1)->Clue(true)->TextClue.clear();
    e->ClueSettings().Numbering = TNumberingMethod::Normal;
    EXPECT_FALSE(e->IsFillIn());
    EXPECT_EQ(e->HintLetters(), 0);
    // Only squares marked visible count as hint letters, so the three letters of "CAT" gave 0
    // until now.
    e->GetSq(2, 1)->SetPuzVisible(true);
    EXPECT_EQ(e->HintLetters(), 1);
}
