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
// Pictures beyond the decoding allocation limit are refused (null).
QImage DecodePicture(const TGridImage::TPicture& picture);
// The size a raster picture declares in its header, read without decoding
// it; invalid when no reader of its kind tells it.
QSize RasterPictureSize(const TGridImage::TPicture& picture);

// The most pixels the store keeps of one decoded picture: a larger one is
// reduced once, as it is decoded, and every size is made from that copy.
constexpr qint64 kWorkingPicturePixels = 8 * 1024 * 1024;
// A raster picture (neither SVG nor metafile) at a size, through the
// program's store of decoded pictures: each distinct picture is decoded once
// and each size made once, however many squares, stacked entries, zoom steps
// and exports show it. The decode is counted against the budget (none given:
// the picture's own alone); a picture the budget refuses sets *overBudget and
// gives a null image.
QImage StoredRasterPicture(const TGridImage::TPicture& picture, QSize size, TPictureBudget* budget,
                           bool* overBudget = nullptr);
// What is drawn where a picture past the budget would be.
QImage PicturePlaceholder(QSize size);

// Pictures inside the XML puzzle format: standard base64 in one line. A
// picture that is not a bitmap keeps its own bytes; a bitmap is written as
// "GIF" (reduced to 256 colours), "JPG" or "PNG" by the format name, and any
// other name writes nothing (an empty text).
QString PictureToBase64(const TGridImage::TPicture& graphic, const QString& format);
QString PictureToBase64(const QImage& bitmap, const QString& format);
// The format name is trimmed and upper-cased: "GIF" becomes a bitmap (kept
// losslessly packed as PNG, so a small GIF declaring a large screen holds
// little), "JPG", "PNG" and "WEBP" are kept as they are; any other name raises
// SimpleMessageException "Unsupported image format " + name. A GIF's decode
// is counted against the puzzle's budget; one past it keeps its own bytes
// undecoded (drawn as the budget's placeholder).
void Base64ToPicture(const QString& text, TGridImage& picture, const QString& format, TPictureBudget* budget = nullptr);

// A GIF file of an image through giflib (indexed images keep their colours,
// others are reduced to 256 colours first); the colour map holds only the
// colours used. Empty when it cannot be written.
QByteArray EncodeGif(const QImage& image);
// An 8-bit picture whose colour table holds only the colours its pixels use,
// in the order of their first use; other pictures as they are.
QImage WithUsedColoursOnly(const QImage& indexed);

} // namespace qlx
