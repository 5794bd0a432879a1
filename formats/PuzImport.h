#pragma once
// Copying a loaded .puz file into a puzzle grid of the same size.

#include <QStringList>

namespace qlx {

class TGrid;
class TPuzzle;

// Writes the puzzle's squares, texts, circles, rebus squares and clues into
// an empty grid of the same size. With EmptyGrid (or a solution that must not
// be shown) the letters become "?"; with LengthsAsFormats a clue without its
// own enumeration gets its slot's length as format. Undo recording is off
// while the squares are written, and on again afterwards whatever happens.
// Returns what the file holds that the puzzle cannot (the diagramless type,
// the solver's letters, marks and clock, clues without a slot and slots
// without a clue), one item a line as the user is told.
QStringList PuzzleToGrid(TPuzzle& puzzle, TGrid& grid, bool EmptyGrid, bool LengthsAsFormats);

} // namespace qlx
