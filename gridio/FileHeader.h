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

// The file being opened and what kind of file the program took it for, for
// the time of one open: a message about a failed open names both
// ("«/ruta/a.puz»: se esperaba un archivo .puz"). Opens nest; the innermost
// file is named.
class TOpeningFileScope {
public:
    TOpeningFileScope(const QString& file, const QString& kind);
    ~TOpeningFileScope();
    TOpeningFileScope(const TOpeningFileScope&) = delete;
    TOpeningFileScope& operator=(const TOpeningFileScope&) = delete;

private:
    QString m_file, m_kind;
};
// The message with the file being opened and the kind expected below it;
// unchanged outside an open.
QString OpeningFileText(const QString& message);
// The kind of file expected for a file name's extension, for the messages
// ("un rompecabezas de Quorlex", "un archivo .puz", ...).
QString ExpectedFileKind(const QString& fileName);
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
