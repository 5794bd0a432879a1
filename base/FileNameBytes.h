#pragma once
// File names on this system are bytes; the program holds them as text. The
// toolkit decodes a name that is not UTF-8 (a Latin-1 "é", a cut sequence)
// with replacement characters, after which the file can no longer be
// found or written under its own name. Here each byte that does not decode
// becomes one character of a private range (byte 0x80..0xFF as
// U+EF80..U+EFFF), so the text goes back to exactly the bytes it came
// from. The text is ordinary Unicode: it survives the settings, the recent
// files and the requests between two running programs unchanged.
//
// The toolkit's file classes cannot reach such a name; the calls here open
// and look at files by their exact bytes, and for every other name they
// behave as the toolkit's classes do.

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QFile>
#include <QString>

namespace qlx {

// The text of a file name's bytes (valid UTF-8 reads as UTF-8).
QString FileNameFromBytes(QByteArrayView bytes);
// The bytes of a file name's text: the inverse of FileNameFromBytes.
QByteArray FileNameToBytes(QStringView name);
// Whether the name holds bytes that are not UTF-8.
bool HoldsRawBytes(QStringView name);
// The name as a person reads it: the bytes that are not UTF-8 shown as
// U+FFFD.
QString FileNameForDisplay(const QString& name);
// The name made absolute against the current folder (read as bytes too)
// and cleaned of "." and ".." parts.
QString AbsoluteFileName(const QString& name);

// What the system says of the file a name leads to (links followed).
struct TFileFacts {
    bool exists = false;
    bool isFile = false;
    bool isDir = false;
    bool writable = false; // the current user may write it
    QDateTime modified; // local time, to the millisecond
};
TFileFacts FileFacts(const QString& name);

// What a thing that is not a file is, by its mode, as a sentence names it
// ("una tubería", "una carpeta", "un dispositivo", "un archivo especial").
QString NotRegularFileKind(unsigned mode);

// Opens file for reading the file of that exact name: only a file (links
// followed), never a pipe, device or folder. False with the
// system's reason (in Spanish) in *reason when it cannot be opened.
bool OpenFileForReading(QFile& file, const QString& name, QString* reason = nullptr);
// The same for a puzzle the user opens: EFOpenError ("No se pudo abrir el
// archivo ...", with the system's reason) when it cannot be opened.
void OpenPuzzleFileForReading(QFile& file, const QString& name);

} // namespace qlx
