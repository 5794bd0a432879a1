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

// What a .puz export leaves the user to know.
struct TAcrossResult {
    int Key = 0; // the four-digit key of a scrambled solution, else 0
    bool FormattingLost = false; // formatted clues went out as plain text
    // Control characters in a clue or text, which the format cannot hold
    // (a NUL ends its text), were left out.
    bool ControlCharsDropped = false;
    // What else the format cannot hold, each named as the warning names it.
    QStringList NotHeld;
};

// Options: "AcScrambleSolution=1" locks the solution with a new four-digit
// key (every letter square must hold one letter A to Z), "AcRestrict=1"
// marks the solution as not to be shown, "AcDiagramless=1" asks the
// solver's program for a diagramless puzzle. A clue carries its word format
// where the puzzle's printout prints it. Text that code page 1252 holds
// and letters that it holds give a version 1.3 file, else 2.0, whose texts and
// multi-letter squares are UTF-8; a letter outside the code page goes to the
// table of multi-letter squares.
QByteArray AcrossFileBytes(TGrid& grid, const QStringList& options, TAcrossResult* result = nullptr);
// Writes the file, then tells the user the key of a scrambled solution and
// warns when clue formatting was lost or control characters were left out.
void ExportAcross(TGrid& grid, const QStringList& options, const QString& fileName);

// Options: "ipuzRestrict=1" leaves the solution out.
QByteArray IPuzFileBytes(TGrid& grid, const QStringList& options);
void ExportIPuz(TGrid& grid, const QStringList& options, const QString& fileName);

} // namespace qlx
