#pragma once
// The grid-pattern libraries the program ships: standard (cryptic) grids,
// American grids, barred grids, arrow-word grids and the shapes of the
// new-puzzle wizard. The files in
// data/Templates/Grids are exactly these bytes (a test compares them and can
// rewrite them).

#include <QByteArray>
#include <QStringList>

#include <memory>

namespace qlx {

class TGrid;
class TGridLibrary;

// "American", "Barred", "Clues in squares", "Shapes", "Standard".
QStringList ShippedLibraryNames();
QByteArray ShippedLibraryBytes(const QString& name);
// The library itself, in memory (an empty one for an unknown name).
std::unique_ptr<TGridLibrary> ShippedLibrary(const QString& name);
// Lays an arrow-word grid from text rows ('C' a clue square, any other
// character a letter square) onto a grid of their size: each clue square
// gets the arrows into the words it starts, the words that begin on the top
// row or the left column get a bent arrow from the clue square beside
// them. No word is left without an arrow when the clue squares of the top
// row and the left column alternate with letters.
void LayArrowWords(TGrid& g, const QStringList& rows);

// The shipped word list ("english", "spanish") a library's patterns are
// made for: each of them fills from it.
QString ShippedLibraryList(const QString& name);

} // namespace qlx
