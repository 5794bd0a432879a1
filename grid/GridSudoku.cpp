// Sudoku grids: the box bars, the box size read back from them, and what the
// grid hands to the solver and takes from it to check, fill or generate a
// sudoku.

#include "base/Hourglass.h"
#include "base/Random.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "platform/MsgBox.h"

#include <QMetaObject>

namespace qlx {

// Sets up sudoku grids and exchanges them with a solver made by the factory given to
// SetSudokuFactory. MakeSudokuGrid draws the boxes as bars; GetSudokuBoxSize reads their size
// back, and SudokuShape uses it to turn away unsuitable grids. CheckSudoku and WMRandomSudoku both
// pass SudokuShape, load ThisState from the letters, run the solver inside RunWithWait and read
// ThisFill. CheckSudoku compares, and for a partly filled grid can queue WMRandomSudoku through
// PostSudokuFill, which writes the letters. SudokuSymbol and SudokuSymbolText convert between a
// square's text and the solver's symbol numbers, which start at 0.
void TGrid::MakeSudokuGrid(int sz_x, int sz_y)
{
    // A box side of 0 would divide by zero, and the solver holds at most
    // MaxSudokuSize symbols: such requests change nothing.
    if (sz_x < 1 || sz_y < 1 || m_xmax != m_ymax || m_xmax > MaxSudokuSize)
        return;
    ClearSelection();
    m_histList->SetEndOp(true);
    // Closes the undo step on every way out, even if a change throws.
    struct CloseOp {
        THistList& h;
        ~CloseOp() { h.SetEndOp(true); }
    } closeOp{*m_histList};
    // A grid with blanks keeps its letters; a complete one loses them along with blocks, bars and
    // voids.
    if (HasBlanks())
        DeleteSet({TRemoveType::RemBlocks, TRemoveType::RemBars, TRemoveType::RemVoids});
    else
        DeleteSet({TRemoveType::RemBlocks, TRemoveType::RemBars, TRemoveType::RemLetters, TRemoveType::RemVoids});
    // The bars join the deletions as one undo step.
    m_histList->SetEndOp(false);
    // Columns are 1-based: with 9 columns and sz_x = 3, a takes 1 and 2, and bars go left of
    // columns 4 and 7. The outer edge gets none.
    for (int a = 1; a < m_xmax / sz_x; ++a)
        for (int i = 1; i <= m_ymax; ++i)
            ChangeLeftBar(false, GetSq(sz_x * a + 1, i), nullptr);
    for (int b = 1; b < m_ymax / sz_y; ++b)
        for (int i = 1; i <= m_xmax; ++i)
            ChangeTopBar(false, GetSq(i, sz_y * b + 1), nullptr);
    if (m_view)
        m_view->RedrawAll();
}

// Looks only along row 1 and column 1 for the first bar: one left of column 4 gives a width of 3.
// Both sizes are written even when the result is false, which means a side had no bar; a 9 by 9
// grid without bars gives 9 and 9.
bool TGrid::GetSudokuBoxSize(int& width, int& height) const
{
    // The scan stops at the grid's edge: a side without a bar is one box.
    int c = 2;
    while (c <= m_xmax && !GetSq(c, 1)->LeftBar())
        ++c;
    int r = 2;
    while (r <= m_ymax && !GetSq(1, r)->TopBar())
        ++r;
    width = c - 1;
    height = r - 1;
    return c <= m_xmax && r <= m_ymax;
}

int TGrid::HintLetters() const
{
    int n = 0;
    for (const auto& sq : m_squares)
        if (sq->IsLet() && sq->PuzVisible())
            ++n;
    return n;
}

bool TGrid::IsFillIn() const
{
    return Kind().PuzzleStyle == TPuzzleStyle::pzCrossword && ClueSettings().Numbering == TNumberingMethod::NoNumbers
        && WrittenClues() == 0 && !HasClueSquares();
}

namespace {

QString Caption()
{
    return QStringLiteral("Sudoku");
}
QString InvalidGrid()
{
    return QStringLiteral("Grilla Sudoku no válida");
}
QString BadSymbols()
{
    return QStringLiteral("La grilla contiene símbolos no válidos o faltantes");
}
QString CannotFill()
{
    return QStringLiteral("Imposible rellenar Sudoku");
}

// Rejected attempts at placing givens before a new full solution is drawn.
constexpr int kMaxGivenAttempts = 1000;

// The static is built on first use, so a factory can be set at any point of start-up. Until then
// it is empty, and both CheckSudoku and WMRandomSudoku test for that and return without a message.
TSudokuFactory& FactorySlot()
{
    static TSudokuFactory factory;
    return factory;
}

void Tell(const QString& text, uint32_t icon)
{
    MsgBox(text, Caption(), icon);
}

} // namespace

void SetSudokuFactory(TSudokuFactory factory)
{
    FactorySlot() = std::move(factory);
}
const TSudokuFactory& SudokuFactory()
{
    return FactorySlot();
}

// SudokuStrings takes precedence when it has entries; otherwise only one-character text can match
// AlphabetW. A symbol beyond the grid's size is refused: in a 4 by 4 grid with the alphabet
// 123456, "5" has index 4 and gives -1.
int TGrid::SudokuSymbol(const QString& text) const
{
    const qsizetype i = !Kind().SudokuStrings.isEmpty() ? Kind().SudokuStrings.indexOf(text)
        : text.size() == 1                              ? Kind().AlphabetW.indexOf(text[0])
                                                        : -1;
    return i >= 0 && i < m_xmax ? int(i) : -1;
}

// The reverse of SudokuSymbol. A number without a symbol gives empty text, which is how
// SudokuShape notices a symbol list that is too short.
QString TGrid::SudokuSymbolText(int symbol) const
{
    if (symbol < 0 || symbol >= m_xmax)
        return QString();
    if (!Kind().SudokuStrings.isEmpty())
        return symbol < Kind().SudokuStrings.size() ? Kind().SudokuStrings[symbol] : QString();
    return symbol < Kind().AlphabetW.size() ? QString(Kind().AlphabetW[symbol]) : QString();
}

namespace {

// The grid as a sudoku: boxes that tile a square grid the solver can hold,
// and a symbol for every one of its sizes. The message is told when not.
bool SudokuShape(const TGrid& g, int& width, int& height)
{
    // GetSudokuBoxSize comes first because it fills width and height for the tests after it. Their
    // product must equal the side: 3 by 2 boxes fit a side of 6, 3 by 3 boxes a side of 9.
    if (!g.GetSudokuBoxSize(width, height) || g.xmax() != g.ymax() || width * height != g.xmax()
        || g.xmax() > TGrid::MaxSudokuSize) {
        Tell(InvalidGrid(), MB_ICONERROR);
        return false;
    }
    for (int k = 0; k < g.xmax(); ++k) {
        if (g.SudokuSymbolText(k).isEmpty()) {
            Tell(BadSymbols(), MB_ICONERROR);
            return false;
        }
    }
    // Makes sure each letter in the grid has a symbol number, so that the shifts by SudokuSymbol
    // in the callers do not get -1.
    for (int i = 0; i < g.xmaxymax(); ++i) {
        const TSquare* sq = g.Square(i);
        if (sq->IsNonBlankLetter() && g.SudokuSymbol(sq->LetterText()) < 0) {
            Tell(BadSymbols(), MB_ICONERROR);
            return false;
        }
    }
    return true;
}

} // namespace

// Looks for a single solution, then compares it with the letters in the grid. Letters that differ
// are selected, not corrected.
void TGrid::CheckSudoku()
{
    if (!IsSudoku())
        return;
    ClearSelection();
    int width = 0, height = 0;
    if (!SudokuShape(*this, width, height) || !SudokuFactory())
        return;
    const bool hasBlanks = HasBlanks();
    THourglassScope hourglass;
    std::unique_ptr<TSudoku> solver = SudokuFactory()(m_xmax, width, height);
    solver->CheckUnique = true;
    // In a partly filled grid every letter is a given; in a complete grid
    // only the letters shown in the puzzle are, and the rest is the answer
    // to check.
    bool anyGiven = false;
    for (int c = 1; c <= m_xmax; ++c) {
        for (int r = 1; r <= m_ymax; ++r) {
            const TSquare* sq = GetSq(c, r);
            // A cell holds the number of symbols still open and their bit mask: a given with
            // symbol 4 has 1 and 1 << 4 = 16, an open cell m_xmax and AllLets.
            TSudoku::TStateRec& cell = solver->ThisState[size_t(solver->Index(c, r))];
            if (sq->IsNonBlankLetter() && (sq->PuzVisible() || hasBlanks)) {
                cell = {1, 1u << SudokuSymbol(sq->LetterText()), false};
                anyGiven = true;
            } else {
                cell = {m_xmax, solver->AllLets, false};
            }
        }
    }
    // With no given there is nothing to constrain the search, so it is not started. An empty grid
    // ends here too.
    if (!anyGiven) {
        Tell(QStringLiteral("Ningún cuadrado está config. para ser visible en el rompecabezas (Prop. de cuadrados)"),
             MB_ICONERROR);
        return;
    }
    bool cancelled = false;
    const auto run = [&](const std::atomic<bool>& cancel) {
        solver->Cancel = &cancel;
        solver->RandomFill();
        solver->Cancel = nullptr;
        cancelled = cancel.load();
    };
    // The code below reads cancelled and the solver straight away, so RunWithWait must not return
    // before run has ended. Without m_dialogs the base class's own RunWithWait is used.
    if (m_dialogs)
        m_dialogs->RunWithWait(*this, QStringLiteral("Comprobar Sudoku..."), run);
    else
        IGridDialogs().RunWithWait(*this, QString(), run);
    if (cancelled)
        return;
    if (solver->FillCount > 1) {
        Tell(QStringLiteral("Existe más de una solución posible"), MB_ICONERROR);
        return;
    }
    if (solver->FillCount < 1) {
        Tell(CannotFill(), MB_ICONERROR);
        return;
    }
    // The hardest technique used sets the rating, so the order of the tests matters: a solve with
    // both Branches and Sectors above 0 is rated very difficult.
    const QString rating = solver->Branches > 0
        ? QStringLiteral("\r\rRellenado muy difícil: requiere lógica multisímbolo extendida.")
        : solver->SubSets > 0 ? QStringLiteral("\r\rRellenado difícil: requiere lógica simple multisímbolo.")
        : solver->Sectors > 0
        ? QStringLiteral("\r\rRellenado medio: requiere eliminar un sector y lógica de símbolo único.")
        : QStringLiteral("\r\rRellenado fácil: sólo requiere lógica de símbolo único.");
    for (int c = 1; c <= m_xmax; ++c) {
        for (int r = 1; r <= m_ymax; ++r) {
            TSquare* sq = GetSq(c, r);
            const size_t i = size_t(solver->Index(c, r));
            // Blank squares have nothing to compare. Givens agree with the solution, as the solver
            // started from them, so only hidden letters of a complete grid can differ.
            if (!sq->IsNonBlankLetter() || i >= solver->ThisFill.size())
                continue;
            const QString want = SudokuSymbolText(solver->ThisFill[i]);
            if (!want.isEmpty() && want != sq->LetterText()) {
                sq->SetSelected(true);
                SquareRedraw(sq->Pos());
                Input().SomeSel = true;
            }
        }
    }
    // The selection was cleared on entry, so SomeSel being set here means the loop found a letter
    // that differs.
    if (Input().SomeSel) {
        Tell(QStringLiteral("El rellenado es posible pero no coincide con los cuadrados no iniciales supuestos"),
             MB_ICONERROR);
    } else if (hasBlanks) {
        const int answer = MsgBox(QStringLiteral("Existe una única solución.") + rating
                                      + QStringLiteral("\r\r¿Desea rellenar la solución y hacer visibles las letras "
                                                       "de inicio en el rompecabezas?"),
                                  Caption(), MB_OKCANCEL | MB_ICONQUESTION);
        // The letters are made visible before the fill, while the givens are the only letters
        // present; afterwards they could not be told from the solution.
        if (answer == IDOK) {
            for (const auto& sq : m_squares)
                if (sq->IsNonBlankLetter())
                    sq->SetPuzVisible(true);
            PostSudokuFill(true);
        }
    } else {
        Tell(QStringLiteral("Sudoku tiene una única solución.") + rating, MB_ICONINFORMATION);
    }
}

// Queued, so the fill runs from the event loop and not inside the caller. With the grid as context
// object, Qt drops the call if the grid is destroyed first.
void TGrid::PostSudokuFill(bool fillSolution)
{
    QMetaObject::invokeMethod(
        this, [this, fillSolution] { WMRandomSudoku(fillSolution); }, Qt::QueuedConnection);
}

// With fillSolution the settings dialog is skipped and no givens are chosen. The shape is tested
// again because the grid may have changed while the call was queued.
void TGrid::WMRandomSudoku(bool fillSolution)
{
    ClearSelection();
    int width = 0, height = 0;
    if (!SudokuShape(*this, width, height) || !SudokuFactory())
        return;
    TSudOpt placement = TSudOpt::SudNoHints;
    int difficulty = 0;
    if (!fillSolution) {
        // A side below 6 offers 2 choices, a side of 6 offers 3, and larger ones 4.
        const int choices = m_xmax < 6 ? 2 : m_xmax < 7 ? 3 : 4;
        // Without m_dialogs there is no choice to read, so only a call with fillSolution gets past
        // this block.
        const std::optional<IGridDialogs::TSudokuFillChoice> choice
            = m_dialogs ? m_dialogs->SudokuFillSettings(*this, choices) : std::nullopt;
        if (!choice)
            return;
        // FillOnly keeps SudNoHints and difficulty 0, so run stops after the full solution.
        if (!choice->FillOnly) {
            placement = choice->Symmetric ? TSudOpt::SudSymm : TSudOpt::SudNonSymm;
            difficulty = std::clamp(choice->Difficulty, 0, 3);
        }
    }
    m_histList->SetEndOp(true);
    // Restores the cursor and closes the undo step on every return below, including cancelled and
    // failed runs.
    struct Finish {
        TGrid& g;
        TSavedCursor cursor;
        ~Finish()
        {
            EndHourglass(cursor);
            g.m_histList->SetEndOp(true);
        }
    } finish{*this, {}};
    // A complete grid is generated afresh; a partly filled one keeps its
    // letters as fixed cells.
    if (!HasBlanks())
        DeleteSet({TRemoveType::RemLetters});
    BeginHourglass(finish.cursor);
    Randomize();
    // The cells as the grid gives them, loaded again when a full solution
    // is given up.
    std::vector<TSudoku::TStateRec> start(static_cast<size_t>(xmaxymax()));
    std::unique_ptr<TSudoku> solver = SudokuFactory()(m_xmax, width, height);
    for (int c = 1; c <= m_xmax; ++c) {
        for (int r = 1; r <= m_ymax; ++r) {
            const TSquare* sq = GetSq(c, r);
            start[size_t(solver->Index(c, r))] = sq->IsNonBlankLetter()
                ? TSudoku::TStateRec{1, 1u << SudokuSymbol(sq->LetterText()), false}
                : TSudoku::TStateRec{m_xmax, solver->AllLets, false};
        }
    }
    // Assigned as a copy, so start stays intact for reloading inside run.
    solver->ThisState = start;
    if (m_host)
        m_host->StatusMsg(QStringLiteral("Crear un Sudoku aleatorio..."));
    solver->Methods = difficulty == 3 ? 3 : difficulty == 2 ? 2 : 0;

    bool filled = false;
    bool cancelled = false;
    const auto run = [&](const std::atomic<bool>& cancel) {
        solver->Cancel = &cancel;
        // The lambda has several returns, so a destructor clears the solver's pointer to a flag
        // that belongs to the caller of run.
        struct Forget {
            TSudoku& s;
            ~Forget() { s.Cancel = nullptr; }
        } forget{*solver};
        filled = solver->RandomFill();
        // A failed fill is either a cancel or a grid that cannot be filled; cancelled tells them
        // apart, and only the second gets a message.
        if (!filled) {
            cancelled = cancel.load();
            return;
        }
        if (placement == TSudOpt::SudNoHints)
            return;
        // Draws givens from the full solution until they suit the difficulty. Difficulty 0 takes
        // the first draw, 1 the first after RemoveExtra, 2 needs Sectors above 0 and 3 needs
        // SubSets above 0. There is no overall limit: the loop ends by acceptance or by a cancel.
        for (int attempts = 0;;) {
            solver->RandomHintsExisting(placement);
            if (difficulty == 0)
                return;
            solver->RemoveExtra(placement);
            if (difficulty == 3 ? solver->SubSets > 0 : difficulty == 2 ? solver->Sectors > 0 : true)
                return;
            if (cancel.load()) {
                cancelled = true;
                return;
            }
            // The cells must go back to start before RandomFill, or the old solution and its
            // givens would still be in them.
            if (++attempts >= kMaxGivenAttempts) {
                solver->ThisState = start;
                solver->RandomFill();
                attempts = 0;
            }
        }
    };
    if (m_dialogs)
        m_dialogs->RunWithWait(*this, QStringLiteral("Crear un Sudoku aleatorio..."), run);
    else
        IGridDialogs().RunWithWait(*this, QString(), run);
    if (filled && cancelled)
        return; // nothing is written
    if (!filled) {
        if (!cancelled)
            Tell(CannotFill(), MB_ICONERROR);
        if (m_host)
            m_host->StatusMsg(QString());
        return;
    }
    solver->SetFill();
    solver->SetHints();
    int shown = 0;
    for (int c = 1; c <= m_xmax; ++c) {
        for (int r = 1; r <= m_ymax; ++r) {
            TSquare* sq = GetSq(c, r);
            const size_t i = size_t(solver->Index(c, r));
            const QString text = i < solver->ThisFill.size() ? SudokuSymbolText(solver->ThisFill[i]) : QString();
            // Writes only where the text differs, so letters that the fill started from are left
            // alone.
            if (!text.isEmpty() && text != sq->LetterText())
                PutChar(text, sq);
            // Set both ways, so visible marks of an earlier puzzle disappear. A fill without
            // givens leaves the marks as they were.
            if (placement != TSudOpt::SudNoHints) {
                const bool given = i < solver->AddHints.size() && solver->AddHints[i];
                GetSq(c, r)->SetPuzVisible(given);
                shown += given ? 1 : 0;
            }
        }
    }
    if (m_view)
        m_view->RedrawAll();
    if (m_host)
        m_host->StatusMsg(QString::number(shown) + QStringLiteral(" supuestos"));
    SetHasChanged(true);
    // Explains how to show letters only when no givens were placed and none were visible before. A
    // fill queued by CheckSudoku has its old letters visible, so it does not get this.
    if (shown == 0 && HintLetters() == 0 && m_host)
        m_host->ShowHintOnceBit(
            Caption(),
            QStringLiteral("Para mostrar letras iniciales en el rompecabezas:\r\r"
                           "1. Seleccionar cuadrados presionando Ctrl y hacer clic con el ratón.\r\r"
                           "2. Usar Propiedades de Cuadrados (menú Editar o barra de herramientas) para config. "
                           "\"Letras visibles en rompecabezas\"\r\r"
                           "Después de configurar las letras de inicio deberá consultar si tiene una única solución "
                           "usando la opción en el menú Grilla."),
            4194304, 116);
}

} // namespace qlx
