// The .puz format, as the open command reads it: the shortest file, the
// parse, the grid size, a scrambled solution tried with one key, then the
// puzzle into a grid of its size.

#include "FuzzSupport.h"

#include "gridio/FileHeader.h"
#include "formats/PuzFile.h"
#include "formats/PuzImport.h"
#include "grid/Grid.h"

QLX_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 50)
        return 0;
    const QByteArray bytes = qlx::fuzz::Bytes(data, size);
    qlx::fuzz::Refusing([&] {
        qlx::TPuzzle puzzle;
        puzzle.Load(bytes);
        if (puzzle.width < 1 || puzzle.height < 1 || puzzle.width > qlx::kMaxGridSide
            || puzzle.height > qlx::kMaxGridSide)
            return;
        if (puzzle.solution_state & 4)
            puzzle.unlock_solution(int(size % 10000));
        qlx::TGrid grid(puzzle.width, puzzle.height);
        qlx::PuzzleToGrid(puzzle, grid, false, size % 2 == 0);
    });
    return 0;
}
