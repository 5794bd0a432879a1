#pragma once
// TIFF files of one picture: little-endian, LZW-compressed strips of at most
// 64 KiB, the resolution and the program as Software. Pictures with a colour
// table of at most 16 colours become 4-bit palette images, larger tables
// 8-bit ones; everything else 24-bit RGB.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace qlx {

// The TIFF file's bytes. Takes over the bitmap: it is cleared once its
// pixels are read. A one-bit picture is written as a 4-bit palette image.
// EExportError when the picture cannot be encoded.
QByteArray BitmapToTIFF(QImage& bitmap, int dpi);
// Writes the TIFF file whole (a failure leaves an old file as it was).
void SaveBitmapAsTIFF(const QString& fileName, QImage& bitmap, int dpi);

// The strip size of a picture: bytes per strip for rows of rowBytes bytes
// and a total of totalBytes.
qint64 TiffStripBytes(qint64 rowBytes, qint64 totalBytes);

} // namespace qlx
