#pragma once
// The rules behind the puzzle window's small dialogs, kept apart from the
// widgets: letter replacement, the new-size copy, alternate blocks and the
// custom letter code.

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace qlx {

class TGrid;

// ---- letter replacement

// Every occurrence of Old in W, matched without regard to case character by
// character (so a letter whose capital is longer never shifts the cut),
// replaced from left to right by New in the case of the text it replaces;
// a replacement is never searched again. An empty New deletes.
QString ReplaceInAnswer(const QString& W, const QString& Old, const QString& New);

// "Sustituir Letras": with changeGrid, squares holding exactly Old (a single
// space or nothing: empty squares) get New; with changeSol, the answers and
// keywords have Old replaced as above. Answers the grid spells completely
// are first stored in their clues. True when anything was replaced (the
// puzzle is then renumbered and marked changed). Not undoable.
bool ReplaceLetters(TGrid& g, const QString& Old, const QString& New, bool changeGrid, bool changeSol);

// ---- new size

// The rectangle (columns and rows, inclusive) worth keeping: the selection
// when there is one, else every square that is not a void; the whole grid
// when nothing counts.
QRect ResizeContentRect(const TGrid& g);

struct TResizeRequest {
    int NewW = 0, NewH = 0;
    int FromL = 1, FromT = 1; // the old grid's first column and row kept
    int NewL = 1, NewT = 1; // where they go in the new grid
    bool Voids = true; // squares without a source become voids
};

// The old squares a request keeps (inclusive, clipped to the grid).
QRect ResizeKeptRect(const TGrid& g, const TResizeRequest& r);
// Whether the new grid needs squares the old one cannot supply.
bool ResizeNeedsNewSquares(const TGrid& g, const TResizeRequest& r);
// Fills a fresh grid of the new size, read from a copy of the old puzzle
// (all its settings), with the old squares, bars, keywords and clues.
void CopyIntoResized(TGrid& newGrid, const TGrid& old, const TResizeRequest& r);

// ---- alternate blocks

// Makes a block of every letter square in every second column and row from
// (1, 1), (2, 1), (1, 2) or (2, 2) for type 0 to 3, as one undo step.
// Returns the number of blocks made.
int FillAlternateBlocks(TGrid& g, int type);

// ---- custom letter code

struct TCodeRow {
    QString Name; // the code number
    QString Value; // its letter
};
using TCodeRows = std::vector<TCodeRow>;

TCodeRows CodeRowsOf(const QStringList& nameValues);
QStringList CodeRowLines(const TCodeRows& rows);
// The alphabet's letters that no row holds yet, added as rows numbered on
// from the row count.
void AddAlphabetRows(TCodeRows& rows, const QString& alphabet);
// The letter-to-number view: each alphabet letter with its first number,
// red when no row or several rows hold it; then rows whose letter is not in
// the alphabet.
QString InverseMapHtml(const TCodeRows& rows, const QString& alphabet);
// The first fault of the rows as its message ("Valor de código duplicado: …",
// "Sin valor para la letra de código: …", "Letra de código duplicada: …").
std::optional<QString> CheckCodeRows(const TCodeRows& rows);
// Applies the checked rows and alphabet to the grid (raises
// SimpleMessageException on a fault, leaving the grid as it was).
void ApplyCode(TGrid& g, const TCodeRows& rows, const QString& alphabet);

} // namespace qlx
