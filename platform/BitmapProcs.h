#pragma once
// Bitmap helpers of the picture code: halving by 2×2 means, a high-quality
// cubic (Catmull–Rom) rescale of our own (Qt's smooth scaling is bilinear),
// any picture drawn into a bitmap of a given size, and WebP writing.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

class QSvgRenderer;

namespace qlx {

// Dest gets half of Source's width and height (truncated); each pixel is the
// rounded mean of its 2×2 source pixels per channel, (a + b + c + d + 2) / 4.
// An indexed (8-bit) source is averaged in true colour and the result put
// back onto its palette.
void HalveBitmap(QImage& Dest, const QImage& Source);

// Source rescaled to Width × Height with a separable Catmull–Rom cubic
// filter (widened when shrinking, so that every source pixel counts). A
// shrink by more than 64 times along an axis first averages whole boxes of
// pixels, so the work stays near one pass over the source however tall or
// wide it claims to be. The result is 32-bit premultiplied ARGB; null for an
// empty size or source.
QImage ScaleBitmapWIC(const QImage& Source, int Width, int Height);

// A picture's bytes as a 24-bit bitmap of Width × Height: a vector picture
// rendered at that size, any other decoded and rescaled by the cubic filter
// (or, if that fails, drawn at twice the size and halved). Null when the
// bytes cannot be decoded.
QImage GraphicToBitmap(const QByteArray& Graphic, bool vector, int Width, int Height);

// A copy at Width × Height (-1: the picture's own size); a bitmap already of
// that size is copied unchanged.
QImage ResizedBitmapCopy(const QImage& Graphic, int Width, int Height);

// Writes the bitmap as a WebP file of that quality (0..100); false when it
// could not be written.
bool SaveBitmapAsWebP(const QImage& Bitmap, const QString& FileName, int Quality);

// Decoding of untrusted picture bytes: images above this many megabytes of
// pixels are refused rather than allocated. Set for every image reader.
constexpr int PictureAllocationLimitMB = 128;
void LimitPictureAllocation();

// A picture decoded as the one format given, the decoder's plug-in never
// chosen from the content: bytes stored as one kind are never read as
// another (an SVG document stored as a PNG picture stays undecoded).
QImage DecodeImageAs(const QByteArray& bytes, const char* format);
// The first of the formats that reads the bytes.
QImage DecodeImageAsOneOf(const QByteArray& bytes, const QList<QByteArray>& formats);
// The size the first of the formats that takes the bytes reads from their
// header, without decoding the pixels; invalid when none tells it.
QSize ImageSizeAsOneOf(const QByteArray& bytes, const QList<QByteArray>& formats);
// The raster formats a picture of no kind of its own may be: never a vector
// format, whose documents may name other files.
inline QList<QByteArray> RasterPictureFormats()
{
    return {"png", "jpeg", "bmp", "gif", "webp", "tiff", "ico"};
}

// A clean copy of SVG text (compressed SVG is unpacked first), rebuilt
// element by element: no document type (so no entity and no attribute
// default it supplies), no comment, processing instruction, script or
// foreign content; a reference outside the document is dropped, and a
// "data:" picture is kept only as a raster picture of the kind it names,
// decoded and written again as PNG (so no document nests inside). Empty
// when the text is not well-formed XML.
QByteArray SvgWithoutExternalResources(const QByteArray& svg);
// The clean copy drawn at size (its own default size when size is
// invalid) on white, or transparent; null when it cannot be.
QImage RenderSvg(const QByteArray& svg, QSize size, bool transparent);

} // namespace qlx
