#pragma once
// The .xwd puzzle file: a fixed record with a square grid of at most 23 × 23,
// its letters, the clue numbers per square, up to 179 clue texts and the
// author. Written for plain numbered crosswords only; read back in its short
// layout (14156 bytes, as written here) and in a longer one (16759 bytes,
// longer clue texts).

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qlx {

class TGrid;

constexpr int kCrossdownMaxSide = 23;
constexpr int kCrossdownMaxClues = 179;
constexpr int kCrossdownShortSize = 14156;
constexpr int kCrossdownLongSize = 16759;

// The file's bytes. A puzzle the format cannot hold is refused with the
// foreign-format error box and EAbort before anything is built; also a grid
// larger than 23 × 23 or with more than 179 word starts, which a saved export
// setting can bring here past the dialog's size check. FormattingLost tells
// that a formatted clue went out as plain text.
QByteArray CrossdownFileBytes(TGrid& grid, bool& FormattingLost);
// Writes the file through a temporary file and a rename (an old file stays
// when the write fails), then warns when formatting was lost.
void ExportCrossdown(TGrid& grid, const QStringList& options, const QString& fileName);

// One record as read, in the long layout's terms.
struct TCrossdownFile {
    int size = 0; // columns = rows, 1 to 23
    QByteArray letters; // 23 × 23 bytes, column-major
    QStringList clues; // 179 texts
    QString author;

    uint8_t Letter(int col, int row) const { return uint8_t(letters[(col - 1) * kCrossdownMaxSide + (row - 1)]); }
};

// Reads a record. A file shorter than the short layout, or whose grid size
// is outside 1 to 23, raises SimpleMessageException with the text to show;
// bytes past the long layout are not read.
TCrossdownFile ReadCrossdown(const QByteArray& bytes);
// Writes the record into an empty grid of its size: squares (every letter
// "?" with EmptyGrid), the author and the clues in slot order, across before
// down at each square. Undo recording is off while the squares are written.
void CrossdownToGrid(const TCrossdownFile& file, TGrid& grid, bool EmptyGrid);

} // namespace qlx
