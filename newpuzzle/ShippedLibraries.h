#pragma once
// The grid-pattern libraries the program ships: standard (lattice) grids,
// American grids and the shapes of the new-puzzle wizard. The files in
// data/Templates/Grids are exactly these bytes (a test compares them and can
// rewrite them).

#include <QByteArray>
#include <QStringList>

namespace qlx {

// "American", "Shapes", "Standard".
QStringList ShippedLibraryNames();
QByteArray ShippedLibraryBytes(const QString& name);

} // namespace qlx
