#pragma once
// Writers of the foreign puzzle files that this program also reads: the .puz
// file and the iPuz file. Each takes the export option list (name=value
// lines) and the target, checks that the puzzle fits the format before
// anything is written, and writes through a temporary file and a rename.
// A puzzle that does not fit raises SimpleMessageException; nothing is
// written then.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qlx {

class TGrid;

// Options: "AcRestrict=1" marks the solution as not to be shown,
// "AcDiagramless=1" asks the solver's program for a diagramless puzzle.
// Text that code page 1252 holds gives a version 1.3 file, else 2.0.
QByteArray AcrossFileBytes(TGrid& grid, const QStringList& options);
void ExportAcross(TGrid& grid, const QStringList& options, const QString& fileName);

// Options: "ipuzRestrict=1" leaves the solution out.
QByteArray IPuzFileBytes(TGrid& grid, const QStringList& options);
void ExportIPuz(TGrid& grid, const QStringList& options, const QString& fileName);

} // namespace qlx
