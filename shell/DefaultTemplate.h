#pragma once
// The default template the program ships: an empty 15 × 15 crossword with the
// settings of a new grid, written by the program's own puzzle writer. The
// shipped file data/Templates/Default.ctm is exactly these bytes (a test
// compares them and can rewrite the file).

#include <QByteArray>

namespace qlx {

constexpr int kDefaultTemplateSide = 15;

QByteArray DefaultTemplateBytes();

} // namespace qlx
