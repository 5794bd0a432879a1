#pragma once
// The 12-byte header of the program's puzzle file and the grid size after it.

#include <QString>
#include <QtGlobal>

#include <cstdint>

class QIODevice;

namespace qlx {

constexpr int32_t kNativeMagic = 0x01EF44A5;
// The version this program writes and the newest it reads in full.
constexpr int32_t kNativeFileVersion = 10;
// The largest grid side a puzzle file may announce.
constexpr int32_t kMaxGridSide = 50;

struct TFileHeader {
    int32_t Version = kNativeFileVersion;
    int32_t MinVersion = kNativeFileVersion;
};

// Caption of the boxes shown while a puzzle opens.
QString OpenPuzzleCaption();
QString InvalidFileMessage(); // wrong magic
QString NeedsNewerVersionMessage(); // version and minimum version above ours
QString OpenFailedMessage(const QString& reason);
// A grid side outside 1..kMaxGridSide, as every opener reports it.
QString GridSizeMessage(qint64 columns, qint64 rows);
// The same for sides as a file wrote them (a number too large for a side).
QString GridSizeMessage(const QString& columns, const QString& rows);

void WriteFileHeader(QIODevice& S);
// Reads and checks the header. A wrong magic or a file that needs a newer
// reader shows its message and raises EAbort.
TFileHeader ReadFileHeader(QIODevice& S);
// Reads the column and row counts after the header; a size outside
// 1..kMaxGridSide shows a message and raises EAbort.
void ReadGridSize(QIODevice& S, int& columns, int& rows);

} // namespace qlx
