#pragma once
// The templates the program ships: the default template (an empty 15 × 15
// crossword with the settings of a new grid) and those of the new-puzzle
// wizard's buttons, written by the program's own puzzle writer. The shipped
// files in data/Templates are exactly these bytes (a test compares them and
// can rewrite the files).

#include <QByteArray>
#include <QStringList>

namespace qlx {

constexpr int kDefaultTemplateSide = 15;

QByteArray DefaultTemplateBytes();

// The wizard's templates: "American", "Barred", "Clues in squares",
// "Coded", "Shape", "Standard", "Word Search".
QStringList BuiltInTemplateNames();
QByteArray BuiltInTemplateBytes(const QString& name);

// The sudoku template data/Templates/Sudoku.ctm: an empty 9 × 9 sudoku with
// boxes of 3 × 3 and the digits as its symbols. Sudoku files open from it.
constexpr int kSudokuTemplateSide = 9;
QByteArray SudokuTemplateBytes();

} // namespace qlx
