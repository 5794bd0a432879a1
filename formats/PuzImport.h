#pragma once
// Copying a loaded .puz file into a puzzle grid of the same size.

namespace qlx {

class TGrid;
class TPuzzle;

// Writes the puzzle's squares, texts, circles, rebus squares and clues into
// an empty grid of the same size. With EmptyGrid (or a solution that must not
// be shown) the letters become "?"; with LengthsAsFormats a clue without its
// own enumeration gets its slot's length as format. Undo recording is off
// while the squares are written, and on again afterwards whatever happens.
void PuzzleToGrid(TPuzzle& puzzle, TGrid& grid, bool EmptyGrid, bool LengthsAsFormats);

} // namespace qlx
