#pragma once
// Picture records of the puzzle file: a kind number and the encoded file.
//
// Icons (kind 0) and the other engine formats (kind 6) carry no length in the
// record. The reader takes their length from their own data (the icon
// directory, the RIFF size of WebP) and falls back to the end of the
// enclosing container; it never reads past the stream. The writer stores a
// pasted picture of those kinds as PNG unless it is the last record of the
// file, so no reader has to guess where it ends.

#include "grid/GridFileTypes.h"
#include "grid/Squares.h"

#include <QByteArray>
#include <QImage>

class QIODevice;

namespace qlx {

// Length of the encoded file at the start of the bytes, from its own
// structure; -1 when it cannot be told.
qint64 PngFileLength(const QByteArray& data);
qint64 IcoFileLength(const QByteArray& data);
qint64 RiffFileLength(const QByteArray& data);

// The picture record. lastInContainer: the record is the last thing of its
// container, so a kind without length may stay in its own format.
void SaveImage(QIODevice& S, const TGridImage& image, bool lastInContainer);
void ReadImage(QIODevice& S, TGridImage& image);

void SavePasteImage(QIODevice& S, const TPasteImage& image, bool lastInContainer);
void ReadPasteImage(QIODevice& S, TPasteImage& image);

// Decodes a stored picture with the image readers (null when it cannot be).
QImage DecodePicture(const TGridImage::TPicture& picture);

} // namespace qlx
