#pragma once
// The sudoku solver and generator: candidate masks per cell, logic
// techniques (singles, locked candidates in sectors, hidden subsets), a
// randomised search that counts solutions up to two, and the choice of
// givens that logic alone can solve.
//
// The grid makes one solver per command on the main thread; the search may
// then run on another thread. The solver therefore owns its random
// generator, seeded when it is made, and never draws the shared one.

#include "base/Random.h"
#include "grid/GridServices.h"

#include <array>
#include <cstdint>
#include <vector>

namespace qlx {

class TSudokuSolver : public TSudoku {
public:
    // size symbols per row (at most 32), boxes ax columns wide and ay rows
    // high; seed starts the solver's own random generator. Every cell starts
    // empty.
    TSudokuSolver(int size, int ax, int ay, uint32_t seed);

    bool RandomFill() override;
    void RandomHintsExisting(TSudOpt opt) override;
    bool RemoveExtra(TSudOpt opt) override;
    void SetFill() override;
    void SetHints() override;

    // Can the current cells be solved by logic alone, without guessing?
    // Sectors and SubSets count the techniques it needed.
    bool TestLogic();
    // Every cell empty: all symbols possible, no given.
    void EmptyFillState();

    // The first solution found by RandomFill, as a symbol mask per cell.
    const std::vector<uint32_t>& FillBits() const { return m_fillBits; }
    int BoxWidth() const { return m_szX; }
    int BoxHeight() const { return m_szY; }

private:
    // A column, row or box: its cells in reading order and the symbols not
    // yet placed in it.
    struct TStateLine {
        uint32_t RemainingLets = 0;
        std::array<int, 32> Cells{};
    };
    enum class TLogicResult { Contradiction, Open, Solved };

    void SetAllLets();
    bool Eliminate(TStateLine& line, uint32_t m, bool& changed);
    bool SolveCell(int cell, uint32_t m);
    bool NakedSinglesLine(TStateLine& line, bool& changed);
    bool NakedSingles(bool& changed);
    bool HiddenSingles(int firstLine, bool& changed);
    bool Singles();
    bool SectorsPass(bool& changed);
    bool SubsetsPass(bool& changed);
    TLogicResult Logic();
    bool Solved() const;
    void RecordSolution();
    bool Search();
    bool Cancelled() const { return Cancel && Cancel->load(std::memory_order_relaxed); }
    int Partner(int cell) const;

    int m_szX = 0;
    int m_szY = 0;
    TRandom m_rand;
    // Columns, then rows, then boxes: 3 × Size lines.
    std::vector<TStateLine> m_lines;
    // Each cell's column, row and box line.
    std::vector<std::array<int, 3>> m_cellLines;
    std::vector<uint32_t> m_fillBits;
};

// Installs the solver as the grid's sudoku factory; each solver is seeded
// from the shared generator on the calling (main) thread.
void RegisterSudokuSolver();

} // namespace qlx
