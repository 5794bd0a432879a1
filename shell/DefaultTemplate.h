#pragma once
// The default template the program ships: an empty 15 × 15 crossword with the
// settings of a new grid, written by the program's own puzzle writer. The
// shipped file data/Templates/Default.ctm is exactly these bytes (a test
// compares them and can rewrite the file).

#include <QByteArray>

namespace qlx {

constexpr int kDefaultTemplateSide = 15;

QByteArray DefaultTemplateBytes();

// The sudoku template data/Templates/Sudoku.ctm: an empty 9 × 9 sudoku with
// boxes of 3 × 3 and the digits as its symbols. Sudoku files open from it.
constexpr int kSudokuTemplateSide = 9;
QByteArray SudokuTemplateBytes();

} // namespace qlx
