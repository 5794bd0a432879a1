// Text puzzles, as the open command reads them: at most 4 MB, the text in
// the encoding its bytes announce, the parse, then the puzzle into a grid of
// its size.

#include "FuzzSupport.h"

#include "base/GeneralProcs.h"
#include "gridio/FileHeader.h"
#include "formats/TextPuzzleFile.h"
#include "grid/Grid.h"

QLX_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4 * 1024 * 1024)
        return 0;
    const QString name = qlx::fuzz::ScratchFile(qlx::fuzz::Bytes(data, size), QStringLiteral(".txt"));
    qlx::fuzz::Refusing([&] {
        QString text = qlx::LoadTextFile(name);
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        const qlx::TTextPuzzle puzzle = qlx::ParseTextPuzzle(text.split(QLatin1Char('\n')));
        if (puzzle.width < 1 || puzzle.height < 1 || puzzle.width > qlx::kMaxGridSide
            || puzzle.height > qlx::kMaxGridSide)
            return;
        qlx::TGrid grid(puzzle.width, puzzle.height);
        qlx::TextPuzzleToGrid(puzzle, grid);
    });
    return 0;
}
