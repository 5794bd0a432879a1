#pragma once
// A puzzle written as plain text: optional <TITLE>, <AUTHOR> and <COPYRIGHT>
// sections, a grid of at least three lines of equal width (one character a
// square, a multi-letter square between two "|"), then clue lists under an
// across heading.

#include <QString>
#include <QStringList>

#include <vector>

namespace qlx {

class TGrid;

struct TTextCell {
    enum Kind { Empty, Block, Void, Letters } kind = Empty;
    QString text; // Letters only
};

struct TTextPuzzle {
    QString title, author, copyright;
    int width = 0, height = 0;
    std::vector<std::vector<TTextCell>> rows; // a short line gives a short row
    QStringList after; // the lines after the grid
};

// The message of a file without a usable grid.
QString TextPuzzleBadMessage();
// Reads the sections and the grid. No run of three lines of equal, non-zero
// width, or a grid over 50 rows or columns, raises SimpleMessageException
// with TextPuzzleBadMessage.
TTextPuzzle ParseTextPuzzle(const QStringList& lines);
// Writes the squares and texts into an empty grid of the puzzle's size
// (undo recording off), then the clues found under the across heading
// through the grid's clue import; without a heading the grid is only
// numbered. A clue import that refuses the lines has told the user why; the
// grid stays as written, numbered.
void TextPuzzleToGrid(const TTextPuzzle& puzzle, TGrid& grid);

} // namespace qlx
