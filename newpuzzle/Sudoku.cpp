/*
 * Solves and generates sudokus on bit masks: a cell holds the symbols it can still take, a column,
 * row or box the symbols not yet placed in it. Deduction goes from cheap singles to costlier
 * eliminations, and the search guesses only where deduction stops. The first full solution is
 * stored; choosing and thinning out the givens reads it, so a successful fill comes first. All
 * steps work on the same cells, which a solve overwrites, and the line masks are rebuilt whenever
 * the cells are reset or restored.
 */
#include "newpuzzle/Sudoku.h"

#include <bit>
#include <stdexcept>

namespace qlx {

TSudokuSolver::TSudokuSolver(int size, int ax, int ay, uint32_t seed)
    : m_szX(ax)
    , m_szY(ay)
    , m_rand(seed)
{
    if (size < 1 || size > 32 || ax < 1 || ay < 1 || ax * ay != size)
        throw std::invalid_argument("las cajas del sudoku deben cubrir una grilla de 32 símbolos como máximo");
    Size = size;
    // Shifting a 32-bit value by 32 is undefined in C++, so the mask for size 32 is written out;
    // size 9 gives 0x1FF.
    AllLets = size == 32 ? 0xFFFFFFFFu : (1u << size) - 1u;
    const size_t cells = size_t(size) * size_t(size);
    ThisState.assign(cells, TStateRec{});
    ThisFill.assign(cells, -1);
    AddHints.assign(cells, false);
    m_fillBits.assign(cells, 0);
    m_cellLines.assign(cells, {});
    m_lines.assign(size_t(3 * size), TStateLine{});
    for (int c = 0; c < size; ++c) {
        for (int r = 0; r < size; ++r) {
            const int cell = c * size + r;
            m_lines[size_t(c)].Cells[size_t(r)] = cell;
            m_lines[size_t(size + r)].Cells[size_t(c)] = cell;
            m_cellLines[size_t(cell)][0] = c;
            m_cellLines[size_t(cell)][1] = size + r;
        }
    }
    // Boxes left to right, then down; each box's cells row by row.
    int box = 0;
    for (int b = 0; b < size / ay; ++b) {
        for (int bc = 0; bc < size / ax; ++bc, ++box) {
            TStateLine& line = m_lines[size_t(2 * size + box)];
            int k = 0;
            for (int r = b * ay; r < (b + 1) * ay; ++r) {
                for (int c = bc * ax; c < (bc + 1) * ax; ++c) {
                    const int cell = c * size + r;
                    line.Cells[size_t(k++)] = cell;
                    m_cellLines[size_t(cell)][2] = 2 * size + box;
                }
            }
        }
    }
    EmptyFillState();
    SetAllLets();
}

void TSudokuSolver::EmptyFillState()
{
    for (TStateRec& s : ThisState)
        s = {Size, AllLets, false};
}

// Marks every symbol as unplaced, whatever the cells hold. The next singles pass takes out the
// symbols of decided cells, which is how the masks catch up after ThisState was changed directly.
void TSudokuSolver::SetAllLets()
{
    for (TStateLine& line : m_lines)
        line.RemainingLets = AllLets;
}

// The symbol m leaves every unsolved cell of the line and the line's open
// symbols.
bool TSudokuSolver::Eliminate(TStateLine& line, uint32_t m, bool& changed)
{
    if (line.RemainingLets == 0)
        return true;
    for (int k = 0; k < Size; ++k) {
        TStateRec& s = ThisState[size_t(line.Cells[size_t(k)])];
        // Decided cells are skipped, so the cell SolveCell has just set keeps its symbol. Only
        // cells with two or more candidates lose one, so none becomes empty here.
        if (s.Count > 1 && (s.Bits & m)) {
            s.Bits &= ~m;
            --s.Count;
            changed = true;
        }
    }
    if (line.RemainingLets & m) {
        line.RemainingLets &= ~m;
        changed = true;
    }
    return true;
}

// Fails without touching anything when m is no longer a candidate of the cell. Neighbours left
// with one candidate are not followed up here; a later singles pass does that.
bool TSudokuSolver::SolveCell(int cell, uint32_t m)
{
    TStateRec& s = ThisState[size_t(cell)];
    if (!(s.Bits & m))
        return false;
    s.Count = 1;
    s.Bits = m;
    bool changed = false;
    for (int l : m_cellLines[size_t(cell)])
        if (!Eliminate(m_lines[size_t(l)], m, changed))
            return false;
    return true;
}

// The first loop collects the symbols of decided cells, the second takes them from the undecided
// ones. A cell that drops to one candidate in the second loop is not in placed yet; setting
// changed is what gets it handled in another round.
bool TSudokuSolver::NakedSinglesLine(TStateLine& line, bool& changed)
{
    if (line.RemainingLets == 0)
        return true;
    uint32_t placed = 0;
    for (int k = 0; k < Size; ++k) {
        const TStateRec& s = ThisState[size_t(line.Cells[size_t(k)])];
        if (s.Count == 1) {
            if (placed & s.Bits)
                return false; // one symbol twice in the line
            placed |= s.Bits;
        }
    }
    for (int k = 0; k < Size; ++k) {
        TStateRec& s = ThisState[size_t(line.Cells[size_t(k)])];
        if (s.Count > 1 && (s.Bits & placed)) {
            s.Bits &= ~placed;
            s.Count = std::popcount(s.Bits);
            changed = true;
            if (s.Count == 0)
                return false;
        }
    }
    if (line.RemainingLets & placed) {
        line.RemainingLets &= ~placed;
        changed = true;
    }
    return true;
}

bool TSudokuSolver::NakedSingles(bool& changed)
{
    for (TStateLine& line : m_lines)
        if (!NakedSinglesLine(line, changed))
            return false;
    return true;
}

bool TSudokuSolver::HiddenSingles(int firstLine, bool& changed)
{
    for (int l = firstLine; l < firstLine + Size; ++l) {
        TStateLine& line = m_lines[size_t(l)];
        // Walks a copy of the mask from the lowest bit up, since SolveCell changes the line's own
        // mask meanwhile. With rest 0110, m is 0010.
        for (uint32_t rest = line.RemainingLets; rest != 0; rest &= rest - 1) {
            const uint32_t m = rest & (~rest + 1);
            if (!(line.RemainingLets & m))
                continue; // placed meanwhile
            int found = -1;
            int count = 0;
            for (int k = 0; k < Size && count < 2; ++k) {
                const int cell = line.Cells[size_t(k)];
                if (ThisState[size_t(cell)].Bits & m) {
                    found = cell;
                    ++count;
                }
            }
            if (count == 0)
                return false; // no place left for the symbol
            if (count == 1) {
                // The cell may already be down to this candidate; the call still matters, because
                // it takes the symbol out of the masks of its three lines.
                if (!SolveCell(found, m))
                    return false;
                changed = true;
            }
        }
    }
    return true;
}

// Naked singles run only in a round where hidden singles found nothing. True means that neither
// finds anything more, not that the grid is solved.
bool TSudokuSolver::Singles()
{
    for (;;) {
        bool changed = false;
        for (int set = 0; set < 3; ++set)
            if (!HiddenSingles(set * Size, changed))
                return false;
        if (!changed && !NakedSingles(changed))
            return false;
        if (!changed)
            return true;
    }
}

// Locked candidates: a symbol confined to one box within a row or column
// leaves the rest of the box, and one confined to a row or column within a
// box leaves the rest of that line.
bool TSudokuSolver::SectorsPass(bool& changed)
{
    bool any = false;
    const auto drop = [&](int cell, uint32_t m) {
        TStateRec& s = ThisState[size_t(cell)];
        if (!(s.Bits & m))
            return true;
        s.Bits &= ~m;
        --s.Count;
        any = true;
        return s.Count > 0;
    };
    // Rows and columns into boxes.
    for (int l = 0; l < 2 * Size; ++l) {
        const TStateLine& line = m_lines[size_t(l)];
        for (uint32_t rest = line.RemainingLets; rest != 0; rest &= rest - 1) {
            const uint32_t m = rest & (~rest + 1);
            int count = 0;
            int box = -1;
            bool oneBox = true;
            for (int k = 0; k < Size; ++k) {
                const int cell = line.Cells[size_t(k)];
                if (!(ThisState[size_t(cell)].Bits & m))
                    continue;
                ++count;
                const int b = m_cellLines[size_t(cell)][2];
                if (box < 0)
                    box = b;
                else if (b != box)
                    oneBox = false;
            }
            // A symbol with a single place is left to the hidden singles. In a 9 × 9 grid, a row
            // whose 5 fits only in two cells of one box rules out 5 in that box's six cells on
            // other rows.
            if (count < 2 || !oneBox)
                continue;
            const TStateLine& boxLine = m_lines[size_t(box)];
            const int kind = l < Size ? 0 : 1;
            for (int k = 0; k < Size; ++k) {
                const int cell = boxLine.Cells[size_t(k)];
                if (m_cellLines[size_t(cell)][size_t(kind)] != l && !drop(cell, m))
                    return false;
            }
        }
    }
    // Boxes into rows and columns.
    for (int l = 2 * Size; l < 3 * Size; ++l) {
        const TStateLine& line = m_lines[size_t(l)];
        for (uint32_t rest = line.RemainingLets; rest != 0; rest &= rest - 1) {
            const uint32_t m = rest & (~rest + 1);
            int count = 0;
            int col = -1, row = -1;
            bool oneCol = true, oneRow = true;
            for (int k = 0; k < Size; ++k) {
                const int cell = line.Cells[size_t(k)];
                if (!(ThisState[size_t(cell)].Bits & m))
                    continue;
                ++count;
                const int c = m_cellLines[size_t(cell)][0];
                const int r = m_cellLines[size_t(cell)][1];
                if (count == 1) {
                    col = c;
                    row = r;
                } else {
                    oneCol = oneCol && c == col;
                    oneRow = oneRow && r == row;
                }
            }
            if (count < 2 || (!oneRow && !oneCol))
                continue;
            const TStateLine& target = m_lines[size_t(oneRow ? row : col)];
            for (int k = 0; k < Size; ++k) {
                const int cell = target.Cells[size_t(k)];
                if (m_cellLines[size_t(cell)][2] != l && !drop(cell, m))
                    return false;
            }
        }
    }
    if (any) {
        ++Sectors;
        changed = true;
        bool dummy = false;
        // Cells cut down to one candidate are checked against their lines at once, so a clash
        // shows up here. changed is already set, hence the dummy.
        return NakedSingles(dummy);
    }
    return true;
}

// Hidden subsets: when the c symbols of a cell's mask lie wholly in c cells
// of a line and nowhere else in it, those cells hold only these symbols.
bool TSudokuSolver::SubsetsPass(bool& changed)
{
    for (TStateLine& line : m_lines) {
        if (line.RemainingLets == 0)
            continue;
        // Each undecided cell offers its own mask as the set, so a subset is found only if some
        // cell holds exactly its symbols. With {3, 7} in one cell, {3, 7, 9} in another and
        // neither 3 nor 7 elsewhere in the line, the second becomes {3, 7}.
        for (int q = 0; q < Size; ++q) {
            const TStateRec& sq = ThisState[size_t(line.Cells[size_t(q)])];
            const uint32_t set = sq.Bits;
            const int c = sq.Count;
            if (c < 2)
                continue;
            int holders = 0;
            bool partial = false;
            for (int k = 0; k < Size && !partial; ++k) {
                if (k == q)
                    continue;
                const uint32_t overlap = ThisState[size_t(line.Cells[size_t(k)])].Bits & set;
                if (overlap == set)
                    ++holders;
                else if (overlap != 0)
                    partial = true;
            }
            // Cell q is itself a holder, so c - 1 others are needed. A cell with only part of the
            // set could take one of its symbols.
            if (partial || holders != c - 1)
                continue;
            for (int k = 0; k < Size; ++k) {
                TStateRec& s = ThisState[size_t(line.Cells[size_t(k)])];
                if (k != q && (s.Bits & set) == set && s.Bits != set) {
                    s.Bits = set;
                    s.Count = c;
                    ++SubSets;
                    changed = true;
                }
            }
        }
    }
    return true;
}

bool TSudokuSolver::Solved() const
{
    for (int l = 0; l < Size; ++l)
        if (m_lines[size_t(l)].RemainingLets != 0)
            return false;
    return true;
}

// Every elimination leads back to the singles, so the costlier passes run only when the cheaper
// ones are stuck. In Methods, 2 allows the sector pass and 1 the subset pass; with neither, only
// singles are used.
TSudokuSolver::TLogicResult TSudokuSolver::Logic()
{
    for (;;) {
        if (!Singles())
            return TLogicResult::Contradiction;
        if (Solved())
            return TLogicResult::Solved;
        bool changed = false;
        if ((Methods & 2) && !SectorsPass(changed))
            return TLogicResult::Contradiction;
        if (!changed && (Methods & 1) && !SubsetsPass(changed))
            return TLogicResult::Contradiction;
        if (!changed)
            return TLogicResult::Open;
    }
}

// Counts each solution but keeps only the first, so the search for a second one cannot overwrite
// the stored grid.
void TSudokuSolver::RecordSolution()
{
    ++FillCount;
    if (FillCount != 1)
        return;
    for (size_t i = 0; i < ThisState.size(); ++i) {
        m_fillBits[i] = ThisState[i].Bits;
        ThisFill[i] = std::popcount(ThisState[i].Bits) == 1 ? std::countr_zero(ThisState[i].Bits) : -1;
    }
}

// Depth-first search over the cell with the fewest candidates, starting at
// a random one of them. The levels live on the heap: a 32 × 32 grid may
// branch a thousand levels deep.
bool TSudokuSolver::Search()
{
    struct TLevel {
        std::vector<TStateRec> Saved;
        int Cell = 0;
        int Start = 0;
        int Count = 0;
        int Tried = -1;
    };
    std::vector<TLevel> levels;
    bool result = false;
    bool entering = true;
    for (;;) {
        if (entering) {
            entering = false;
            const TLogicResult logic = Cancelled() ? TLogicResult::Contradiction : Logic();
            if (logic == TLogicResult::Contradiction) {
                result = false;
            } else if (logic == TLogicResult::Solved) {
                RecordSolution();
                result = true;
            } else {
                int best = -1;
                // Fewer candidates mean fewer branches, and an undecided cell has at least two, so
                // the scan can stop at the first pair.
                for (size_t i = 0; i < ThisState.size(); ++i) {
                    const int n = ThisState[i].Count;
                    if (n > 1 && (best < 0 || n < ThisState[size_t(best)].Count)) {
                        best = int(i);
                        if (n == 2)
                            break;
                    }
                }
                if (best < 0) {
                    result = false;
                    if (levels.empty())
                        return false;
                    continue;
                }
                TLevel level;
                level.Cell = best;
                level.Count = ThisState[size_t(best)].Count;
                level.Start = int(m_rand.Below(uint32_t(level.Count)));
                level.Saved = ThisState;
                ++Branches;
                levels.push_back(std::move(level));
                result = false;
            }
        }
        if (levels.empty())
            return result;
        TLevel& level = levels.back();
        if (level.Tried >= 0) {
            // Without CheckUnique the first solution ends the search. With it, a first solution is
            // treated like a failed attempt, and the other candidates are tried until FillCount
            // reaches 2.
            if (result && !(CheckUnique && FillCount < 2)) {
                levels.pop_back();
                continue; // success travels up
            }
            ThisState = level.Saved;
            // Only the cells are saved per level, so the line masks are filled up and then reduced
            // to match the restored cells.
            SetAllLets();
            bool changed = false;
            NakedSingles(changed);
        }
        if (Cancelled() || ++level.Tried >= level.Count) {
            if (Cancelled())
                result = false;
            levels.pop_back();
            continue;
        }
        // The ((Start + Tried) mod Count + 1)-th candidate in ascending order.
        int nth = (level.Start + level.Tried) % level.Count;
        // Clearing the lowest bit nth times leaves the wanted candidate lowest. For candidates {1,
        // 4, 6} and Start 2, the first attempt takes 6 and the second wraps round to 1.
        uint32_t bits = ThisState[size_t(level.Cell)].Bits;
        while (nth-- > 0)
            bits &= bits - 1;
        const uint32_t m = bits & (~bits + 1);
        if (SolveCell(level.Cell, m))
            entering = true;
        else
            result = false;
    }
}

// Completes the cells as they stand, so symbols set beforehand are kept, and clashing ones end it
// before the search. FillCount decides the result: 0 means no solution, 2 more than one.
bool TSudokuSolver::RandomFill()
{
    Sectors = SubSets = Branches = FillCount = 0;
    std::fill(ThisFill.begin(), ThisFill.end(), -1);
    SetAllLets();
    bool changed = false;
    if (!NakedSingles(changed))
        return false;
    Search();
    return FillCount == 1;
}

// Turns the cell half a turn about the centre: in a 9 × 9 grid, 0 goes with 80, and 40 is its own
// partner.
int TSudokuSolver::Partner(int cell) const
{
    return Size * Size - 1 - cell;
}

// Gives away random undecided cells of the stored solution until logic can finish the grid.
// m_fillBits must hold a solution by then, as after a successful RandomFill.
void TSudokuSolver::RandomHintsExisting(TSudOpt opt)
{
    EmptyFillState();
    Sectors = SubSets = 0;
    SetAllLets();
    const auto give = [this](int cell) {
        ThisState[size_t(cell)].Hint = true;
        SolveCell(cell, m_fillBits[size_t(cell)]);
    };
    while (Logic() == TLogicResult::Open) {
        int cell = 0;
        do {
            const int c = int(m_rand.Below(uint32_t(Size)));
            const int r = int(m_rand.Below(uint32_t(Size)));
            cell = c * Size + r;
        } while (ThisState[size_t(cell)].Count <= 1);
        give(cell);
        if (opt == TSudOpt::SudSymm && Partner(cell) != cell)
            give(Partner(cell));
    }
}

bool TSudokuSolver::TestLogic()
{
    Sectors = SubSets = 0;
    SetAllLets();
    return Logic() == TLogicResult::Solved;
}

bool TSudokuSolver::RemoveExtra(TSudOpt opt)
{
    const bool symm = opt == TSudOpt::SudSymm;
    std::vector<int> givens;
    const int half = (Size * Size + 1) / 2;
    for (int i = 0; i < Size * Size; ++i) {
        TStateRec& s = ThisState[size_t(i)];
        if (s.Hint) {
            s.Count = 1;
            s.Bits = m_fillBits[size_t(i)];
            // In symmetric mode a given stands for its partner too, so only the first half is
            // listed, including the centre: size 9 gives half 41, cells 0 to 40.
            if (!symm || i + 1 <= half)
                givens.push_back(i);
        } else {
            s = {Size, AllLets, false};
        }
    }
    std::vector<TStateRec> kept = ThisState;
    const auto clear = [this, symm](int cell) {
        ThisState[size_t(cell)] = {Size, AllLets, false};
        if (symm)
            ThisState[size_t(Partner(cell))] = {Size, AllLets, false};
    };
    const int n = int(givens.size());
    const int start = n > 0 ? int(m_rand.Below(uint32_t(n))) : 0;
    for (int j = 0; j < n; ++j) {
        const int cell = givens[size_t((start + j) % n)];
        clear(cell);
        const bool solvable = TestLogic();
        // The test overwrote ThisState, so the kept cells come back before the removal is made for
        // good.
        ThisState = kept;
        if (solvable) {
            clear(cell);
            kept = ThisState;
        }
    }
    ThisState = kept;
    // Solves the final set of givens, which leaves ThisState filled in for SetFill, the Hint flags
    // intact for SetHints, and the technique counts matching this grid.
    return TestLogic();
}

// Writes the position of a cell's single bit as its symbol, counting from 0, and -1 for an
// undecided cell.
void TSudokuSolver::SetFill()
{
    for (size_t i = 0; i < ThisState.size(); ++i)
        ThisFill[i] = std::popcount(ThisState[i].Bits) == 1 ? std::countr_zero(ThisState[i].Bits) : -1;
}

void TSudokuSolver::SetHints()
{
    for (size_t i = 0; i < ThisState.size(); ++i)
        AddHints[i] = ThisState[i].Hint;
}

void RegisterSudokuSolver()
{
    SetSudokuFactory([](int size, int ax, int ay) -> std::unique_ptr<TSudoku> {
        return std::make_unique<TSudokuSolver>(size, ax, ay, GlobalRandom().Next());
    });
}

} // namespace qlx
