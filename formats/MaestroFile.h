#pragma once
// The .cmo puzzle file: texts, the grid's cells (blocks, voids, letters, bars
// on the right and bottom edges) and one clue record per word start, all
// across starts first. Linked answers travel in the clue texts: the head's
// text begins with its link ("/12d/14a. clue") and each continuation's text
// is "(see N)".

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace qlx {

class TGrid;

// Options: "MaestroRestrict=1" leaves the solution letters out,
// "MaestroCryptic=1" adds each clue's enumeration to its text, as cryptic
// clues show it, "MaestroBarred=1" marks the file as a barred puzzle. The
// three choices are also kept in the file's puzzle-type bytes. Bars are
// always written: they decide where the words start, and so which clue
// record belongs to which slot. notHeld gets what the format could not hold
// (texts cut at 255 bytes, letters outside code page 1252 written "?", the
// letters after the first of a multi-letter square), one item a line.
QByteArray MaestroFileBytes(TGrid& grid, const QStringList& options, QStringList* notHeld = nullptr);
// Writes through a temporary file and a rename: an old file stays when the
// write fails; then names what the file could not hold.
void ExportMaestro(TGrid& grid, const QStringList& options, const QString& fileName);

struct TMaestroCell {
    bool block = false;
    bool inGrid = true;
    bool rightBar = false;
    bool bottomBar = false;
    uint8_t letter = 0; // the letter the reader takes, 0 for none
};

struct TMaestroFile {
    QString title, copyright, author, notes;
    int width = 0, height = 0;
    std::vector<TMaestroCell> cells; // row by row
    QStringList clues; // the clue texts, as many as the file holds whole

    const TMaestroCell& Cell(int x, int y) const { return cells[size_t((y - 1) * width + (x - 1))]; }
};

// The message of a file that is not a .cmo file (too short, another program's
// name, or cut inside its cells).
QString MaestroNotOursMessage();
// Reads a file; every read is bounded by the bytes there are. Raises
// SimpleMessageException with MaestroNotOursMessage for a file that is not a
// .cmo file, and with the grid-size message for a side outside 1 to 50.
// Clue records cut short end the list.
TMaestroFile ReadMaestro(const QByteArray& bytes);
// Writes the file into an empty grid of its size: squares (letters "?" with
// EmptyGrid), bars, texts, then the clues and their links.
void MaestroToGrid(const TMaestroFile& file, TGrid& grid, bool EmptyGrid);

} // namespace qlx
