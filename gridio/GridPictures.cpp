/*
 * Stores pictures in grid files, decodes them by their stored kind and places, draws and removes
 * them on the grid. A picture read by ReadPasteImage keeps its original bytes; drawing turns them
 * into pixels through DecodePicture, and raster kinds outside a window go through a shared,
 * size-limited store that counts them against a budget first. On the grid a picture turns the
 * squares below it into PictureVoid squares, whose FWideLetter then counts further pictures
 * instead of holding a letter. PlaceImage raises these counts and ReleaseImageSquares lowers them,
 * so a picture already placed must be released before it is placed again. The last part turns
 * images into base64 text and back.
 */
#include "gridio/GridPictures.h"

#include "platform/MetafilePlayer.h"

#include "base/Exceptions.h"
#include "base/Streams.h"
#include "grid/Clue.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "platform/BitmapProcs.h"
#include "platform/Canvas.h"
#include "platform/MsgBox.h"

#include <QSvgRenderer>

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include <QBuffer>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QPen>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>

namespace qlx {

namespace {

// The caller makes sure that four bytes exist at `at`. PNG stores its numbers high byte first,
// while ICO and RIFF, read by the two functions below, store them low byte first.
uint32_t BE32(const QByteArray& d, qint64 at)
{
    return qFromBigEndian<uint32_t>(d.constData() + at);
}
uint32_t LE32(const QByteArray& d, qint64 at)
{
    return qFromLittleEndian<uint32_t>(d.constData() + at);
}
uint16_t LE16(const QByteArray& d, qint64 at)
{
    return qFromLittleEndian<uint16_t>(d.constData() + at);
}

// Never returns, so callers may use it in place of a return value.
[[noreturn]] void Unsupported()
{
    throw SimpleMessageException(UnsupportedPictureFormat());
}

// Raises the unsupported-format message when there is no image or it can't be written, so a caller
// never gets an empty result to store. EncodeAs further down returns empty bytes instead.
QByteArray EncodePng(const QImage& img)
{
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QImageWriter w(&buf, "png");
    if (img.isNull() || !w.write(img))
        Unsupported();
    return out;
}

// Looks ahead without moving the read position. The result is shorter than `n` near the end of the
// stream, so callers check its size before they read fields from it.
QByteArray Peek(QIODevice& S, qint64 n)
{
    return S.peek(std::min(n, RemainingBytes(S)));
}

// A PNG file read chunk by chunk up to its IEND chunk.
QByteArray ReadPng(QIODevice& S)
{
    QByteArray out = ReadBytes(S, 8, "a PNG picture");
    if (out != QByteArray("\x89PNG\r\n\x1a\n", 8))
        throw EReadError(QStringLiteral("Una imagen PNG está dañada."));
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum. The length counts
    // the data alone, hence `len + 4` after the 8 bytes of head. IEND has no data, so it takes 8 +
    // 4 = 12 bytes, and the stream is left right behind it.
    for (;;) {
        const QByteArray head = ReadBytes(S, 8, "a PNG picture");
        const qint64 len = BE32(head, 0);
        out += head;
        out += ReadBytes(S, len + 4, "a PNG picture");
        if (head.mid(4, 4) == "IEND")
            return out;
    }
}

// The bytes of a picture without length: its own length where its format
// tells it, else the rest of the container.
QByteArray ReadLengthless(QIODevice& S, bool icon)
{
    if (icon) {
        const QByteArray head = Peek(S, 6);
        if (head.size() == 6) {
            // The directory is 6 bytes plus 16 per image, so 38 bytes are looked at for two
            // images. If the stream holds fewer, IcoFileLength answers -1 and the rest of the
            // stream is taken below.
            const qint64 n = IcoFileLength(Peek(S, 6 + 16 * qint64(LE16(head, 4))));
            if (n > 0)
                return ReadBytes(S, n, "an icon");
        }
    } else {
        const QByteArray head = Peek(S, 12);
        if (head.startsWith("RIFF") && head.size() == 12) {
            // The RIFF length leaves out its own 8 bytes of head, and an odd total gets one byte
            // of padding: a stored 37 gives 45, then 46. A total beyond the end of the stream
            // isn't used; the rest is read instead.
            qint64 n = qint64(LE32(head, 4)) + 8;
            n += n & 1;
            if (n <= RemainingBytes(S))
                return ReadBytes(S, n, "a picture");
        } else if (head.startsWith("\x89PNG")) {
            return ReadPng(S);
        }
    }
    return ReadBytes(S, RemainingBytes(S), "a picture");
}

} // namespace

// Walks the chunks from the signature to IEND and returns the offset just behind it, or -1 if the
// signature is wrong or a chunk runs past the data. Bytes behind IEND don't matter, which lets
// SaveImage cut them off.
qint64 PngFileLength(const QByteArray& data)
{
    static const char sig[] = "\x89PNG\r\n\x1a\n";
    if (data.size() < 8 || memcmp(data.constData(), sig, 8) != 0)
        return -1;
    qint64 at = 8;
    // 12 bytes are the smallest chunk, one without data. `at` grows by at least that much each
    // round, so the loop ends.
    while (at + 12 <= data.size()) {
        const qint64 len = BE32(data, at);
        // PNG limits a chunk's length to 31 bits. The sum is done in 64 bits and so can't wrap.
        if (len > 0x7FFFFFFF || at + 12 + len > data.size())
            return -1;
        const bool end = memcmp(data.constData() + at + 4, "IEND", 4) == 0;
        at += 12 + len;
        if (end)
            return at;
    }
    return -1;
}

// Needs only the directory, not the images, so the result may be larger than `data`;
// ReadLengthless relies on this when it passes just the bytes it has looked ahead at. Returns -1
// for bytes that aren't an icon (type 1) or cursor (type 2), for no images and for a directory cut
// short.
qint64 IcoFileLength(const QByteArray& data)
{
    if (data.size() < 6 || LE16(data, 0) != 0 || (LE16(data, 2) != 1 && LE16(data, 2) != 2))
        return -1;
    const qint64 count = LE16(data, 4);
    if (count == 0 || 6 + count * 16 > data.size())
        return -1;
    // The file ends where its farthest image ends, since entries may come in another order than
    // their data. One image of 100 bytes at offset 22 gives 122. 64-bit sums keep two large 32-bit
    // fields from wrapping.
    qint64 end = 6 + count * 16;
    for (qint64 i = 0; i < count; ++i) {
        const qint64 entry = 6 + i * 16;
        const qint64 size = LE32(data, entry + 8);
        const qint64 offset = LE32(data, entry + 12);
        end = std::max(end, offset + size);
    }
    return end;
}

// Unlike IcoFileLength, this wants the whole picture in `data`: a padded length beyond the data
// gives -1.
qint64 RiffFileLength(const QByteArray& data)
{
    if (data.size() < 12 || !data.startsWith("RIFF"))
        return -1;
    qint64 n = qint64(LE32(data, 4)) + 8;
    n += n & 1; // chunks are padded to even lengths
    return n <= data.size() ? n : -1;
}

// Writes the kind and then the bytes in the layout ReadImage expects for that kind.
// `lastInContainer` says that nothing follows the picture in its container, which matters for
// kinds written without a length.
void SaveImage(QIODevice& S, const TGridImage& image, bool lastInContainer)
{
    const TGridImage::TPicture& p = image.FilePicture();
    TPictureKind kind = p.Kind;
    QByteArray data = p.Data;
    // Icon and Other are written without a length, and ReadLengthless may take the whole rest of
    // the container for them. With more data to follow they are therefore turned into PNG, whose
    // end can be found. A picture that can't be decoded raises here, before its kind is written.
    if ((kind == TPictureKind::Icon || kind == TPictureKind::Other) && !lastInContainer) {
        kind = TPictureKind::PNG;
        data = EncodePng(DecodePicture(p));
    }
    if (kind == TPictureKind::PNG) {
        // The record's end is the IEND chunk: nothing may follow it.
        const qint64 n = PngFileLength(data);
        // Drops whatever follows IEND, because ReadPng stops there and the next read would start
        // in the leftover bytes. A PNG whose chunks don't add up is decoded and encoded anew.
        data = n > 0 ? data.left(n) : EncodePng(DecodePicture(p));
    }
    // Written only now, as the steps above may have changed the kind to PNG.
    WriteInt32(S, int32_t(kind));
    switch (kind) {
    case TPictureKind::Icon:
    case TPictureKind::PNG:
    case TPictureKind::Other: WriteBytes(S, data); break;
    case TPictureKind::Metafile:
        // The stored length counts its own four bytes: 100 bytes of metafile are written as 104.
        // An empty one is written as 0, not 4.
        WriteInt32(S, data.isEmpty() ? 0 : int32_t(data.size() + 4));
        WriteBytes(S, data);
        break;
    case TPictureKind::Bitmap:
    case TPictureKind::JPEG:
    case TPictureKind::SVG: WriteAnsiString(S, data); break;
    }
}

// Mirrors SaveImage kind by kind; a change to the layout of one has to be made in the other. The
// bytes are only stored here, not decoded.
void ReadImage(QIODevice& S, TGridImage& image)
{
    image.ImgRect = QRect();
    image.AutoSize = false;
    const TPictureKind kind = TGridImage::KindFromInt(ReadInt32(S, "a picture kind"));
    QByteArray data;
    switch (kind) {
    case TPictureKind::Icon: data = ReadLengthless(S, true); break;
    case TPictureKind::Other: data = ReadLengthless(S, false); break;
    case TPictureKind::PNG: data = ReadPng(S); break;
    case TPictureKind::Metafile: {
        const int32_t n = ReadInt32(S, "a picture length");
        // Takes off the four bytes the length counts for itself, so 104 reads 100 bytes. 0, 4 and
        // negative values leave the picture empty.
        if (n > 4)
            data = ReadBytes(S, n - 4, "a picture");
        break;
    }
    case TPictureKind::Bitmap:
    case TPictureKind::JPEG:
    case TPictureKind::SVG: data = ReadAnsiString(S); break;
    }
    image.SetFilePicture(kind, data);
}

// Order and widths of the fields must match ReadPasteImage, as nothing in the record names them.
// The picture comes last because it may be a kind without a length.
void SavePasteImage(QIODevice& S, const TPasteImage& image, bool lastInContainer)
{
    WriteInt32(S, image.ImageX);
    WriteInt32(S, image.ImageY);
    WriteInt32(S, image.ImageW);
    WriteInt32(S, image.ImageH);
    // Bit 1 is the border, 2 visible in the solution, 4 a link that follows later. A bordered
    // picture with a link that the solution hides gives 1 + 4 = 5.
    WriteByte(S, uint8_t((image.Border ? 1 : 0) | (image.VisibleInSolution ? 2 : 0) | (image.URL.isEmpty() ? 0 : 4)));
    WriteByte(S, uint8_t(image.Arrow));
    // This byte exists only for diagonal arrows, so the reader has to know the arrow before it can
    // tell whether to expect it.
    if (image.Arrow == TDirecClue::DiagArrows)
        WriteByte(S, uint8_t(image.DiagArrow));
    WriteInt32(S, image.ArrowPos.x());
    WriteInt32(S, image.ArrowPos.y());
    // One number holds both flags, and Stretch wins: a picture with both set is written as 1 and
    // comes back without Center.
    WriteInt32(S, image.Stretch ? 1 : image.Center ? 2 : 0);
    if (!image.URL.isEmpty())
        WriteStringCS(S, image.URL, kCharsetUTF8);
    SaveImage(S, image, lastInContainer);
}

// Reads the record in the order SavePasteImage writes it. `image` is filled field by field, so it
// is left partly filled when a read or a check raises.
void ReadPasteImage(QIODevice& S, TPasteImage& image)
{
    image.AutoSize = false;
    image.ImageX = ReadInt32(S);
    image.ImageY = ReadInt32(S);
    image.ImageW = ReadInt32(S);
    image.ImageH = ReadInt32(S);
    const uint8_t flags = ReadByte(S);
    image.Border = flags & 1;
    image.VisibleInSolution = flags & 2;
    // The byte is checked against the enum before use, so an unknown value raises an error instead
    // of becoming an arrow that no code handles.
    const auto arrow = EnumFromOrdinal<TDirecClue>(ReadByte(S));
    if (!arrow)
        throw EReadError(QStringLiteral("Una imagen tiene una flecha que no es válida."));
    image.Arrow = *arrow;
    if (image.Arrow == TDirecClue::DiagArrows) {
        const auto diag = EnumFromOrdinal<TDiagClue>(ReadByte(S));
        if (!diag)
            throw EReadError(QStringLiteral("Una imagen tiene una flecha que no es válida."));
        image.DiagArrow = *diag;
    }
    // Read into two variables because C++ doesn't fix the order in which the arguments of a call
    // are evaluated; inside the QPoint call y could be read first.
    const int32_t ax = ReadInt32(S);
    const int32_t ay = ReadInt32(S);
    image.ArrowPos = QPoint(ax, ay);
    const int32_t fit = ReadInt32(S);
    // Any value other than 1 or 2 leaves both flags off.
    image.Stretch = fit == 1;
    image.Center = fit == 2;
    // Without bit 4 no link follows, and one left from earlier use of the object must not stay.
    image.URL.clear();
    if (flags & 4)
        ReadStringCS(S, kCharsetUTF8, image.URL);
    ReadImage(S, image);
}

QImage DecodePicture(const TGridImage::TPicture& picture)
{
    // Metafiles are played by our own checked player into a bitmap: their
    // records never reach our own metafiles as they are.
    if (picture.Kind == TPictureKind::Metafile)
        return MetafilePlayer::Render(picture.Data);
    // Each kind is decoded as what it is stored as, never as what its
    // content claims.
    switch (picture.Kind) {
    case TPictureKind::SVG: return RenderSvg(picture.Data, QSize(), false);
    case TPictureKind::PNG: return DecodeImageAs(picture.Data, "png");
    case TPictureKind::JPEG: return DecodeImageAs(picture.Data, "jpeg");
    case TPictureKind::Bitmap: return DecodeImageAs(picture.Data, "bmp");
    case TPictureKind::Icon: return DecodeImageAsOneOf(picture.Data, {"ico", "cur"});
    case TPictureKind::Other:
    case TPictureKind::Metafile: break;
    }
    // Other names no single format, so each of the allowed raster formats may match.
    return DecodeImageAsOneOf(picture.Data, RasterPictureFormats());
}

namespace {

// Has to agree with the formats DecodePicture uses, so that a size is read from the header in the
// same format the pixels are later decoded in. An empty list marks the vector kinds, which callers
// take as "not a raster picture".
QList<QByteArray> RasterFormatsOf(TPictureKind kind)
{
    switch (kind) {
    case TPictureKind::PNG: return {"png"};
    case TPictureKind::JPEG: return {"jpeg"};
    case TPictureKind::Bitmap: return {"bmp"};
    case TPictureKind::Icon: return {"ico", "cur"};
    case TPictureKind::Other: return RasterPictureFormats();
    case TPictureKind::SVG:
    case TPictureKind::Metafile: break;
    }
    return {};
}

// One picture of the store: its kind and bytes (compared in full, so no two
// pictures share an entry).
struct TStoreKey {
    TPictureKind Kind;
    QByteArray Data;
    bool operator==(const TStoreKey&) const = default;
};
size_t qHash(const TStoreKey& key, size_t seed = 0)
{
    return qHashMulti(seed, int(key.Kind), key.Data);
}
// The same picture at two sizes makes two entries.
struct TSizedKey {
    TStoreKey Picture;
    QSize Size;
    bool operator==(const TSizedKey&) const = default;
};
size_t qHash(const TSizedKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.Picture, key.Size.width(), key.Size.height());
}

// Decoded pictures and the sizes made of them, each kept while the store's
// bytes allow, the least recently used given up first.
class TPictureStore {
public:
    // TEntries does no locking of its own. StoredRasterPicture holds this lock from its first
    // lookup to its last Put, as both tables and Stamp are shared.
    QMutex Lock;

    template <class Key> struct TEntries {
        struct TEntry {
            QImage Image;
            quint64 Used = 0;
        };
        QHash<Key, TEntry> Items;
        qint64 Bytes = 0;
        qint64 Limit = 0;

        // A hit also renews the entry's stamp, which keeps it from being given up early. The
        // pointer is good only until the table changes, so callers copy the QImage, which shares
        // its pixels, before the next Put.
        const QImage* Find(const Key& key, quint64 stamp)
        {
            const auto it = Items.find(key);
            if (it == Items.end())
                return nullptr;
            it->Used = stamp;
            return &it->Image;
        }
        // To be called only after Find has missed for the same key: replacing an entry would leave
        // the old image counted in Bytes.
        void Put(const Key& key, const QImage& image, quint64 stamp)
        {
            // Gives up entries, oldest stamp first, until the new image fits. With a limit of 128
            // MiB, 120 in use and 20 to come, at least 12 MiB must go. An image larger than the
            // whole limit empties the table and is then kept alone.
            while (!Items.isEmpty() && Bytes + image.sizeInBytes() > Limit) {
                auto oldest = Items.begin();
                for (auto it = Items.begin(); it != Items.end(); ++it)
                    if (it->Used < oldest->Used)
                        oldest = it;
                Bytes -= oldest->Image.sizeInBytes();
                Items.erase(oldest);
            }
            Bytes += image.sizeInBytes();
            Items.insert(key, TEntry{image, stamp});
        }
    };

    // 384 MiB for working copies and 128 MiB for scaled ones. The limits are apart, so many sizes
    // of one picture can't push out decoded pictures.
    TEntries<TStoreKey> Decoded{{}, 0, 384LL * 1024 * 1024};
    TEntries<TSizedKey> Sized{{}, 0, 128LL * 1024 * 1024};
    // Goes up once per request and serves both tables; larger means used more recently.
    quint64 Stamp = 0;
};

// Created on the first call and shared by all grids of the process; C++ makes this first creation
// safe between threads.
TPictureStore& Store()
{
    static TPictureStore store;
    return store;
}

// The picture decoded, reduced to the store's working size.
QImage WorkingCopy(const QImage& decoded)
{
    // Multiplied in 64 bits, since the product of two int sides may not fit an int.
    const qint64 pixels = qint64(decoded.width()) * decoded.height();
    if (pixels <= kWorkingPicturePixels)
        return decoded;
    // The root, because both sides shrink by `f` and the area by its square: with four times the
    // allowed pixels `f` is 0.5, and 8000 x 6000 becomes 4000 x 3000. At least 1 is kept per side,
    // or a very thin picture would lose a dimension.
    const double f = std::sqrt(double(kWorkingPicturePixels) / double(pixels));
    return ScaleBitmapWIC(decoded, std::max(1, int(decoded.width() * f)), std::max(1, int(decoded.height() * f)));
}

} // namespace

// An invalid size means a vector kind or a header that told nothing; callers then decode the
// picture or go without.
QSize RasterPictureSize(const TGridImage::TPicture& picture)
{
    const QList<QByteArray> formats = RasterFormatsOf(picture.Kind);
    return formats.isEmpty() ? QSize() : ImageSizeAsOneOf(picture.Data, formats);
}

// Returns the picture at exactly `size`, from the store if it can. A null image has two meanings,
// which `overBudget` tells apart: true if the budget refused the picture, false if there was
// nothing to draw or it couldn't be decoded or scaled.
QImage StoredRasterPicture(const TGridImage::TPicture& picture, QSize size, TPictureBudget* budget, bool* overBudget)
{
    if (overBudget)
        *overBudget = false;
    if (size.isEmpty() || picture.Data.isEmpty() || RasterFormatsOf(picture.Kind).isEmpty())
        return {};
    // Without a budget from the caller, a fresh one holds for this call alone.
    TPictureBudget own;
    TPictureBudget& b = budget ? *budget : own;
    auto refuse = [&] {
        if (overBudget)
            *overBudget = true;
        return QImage();
    };
    // Counted before anything is decoded, from the size the header declares.
    const QSize declared = RasterPictureSize(picture);
    if (declared.isValid() && !b.Admit(picture.Data, qint64(declared.width()) * declared.height()))
        return refuse();
    TPictureStore& store = Store();
    // Held while decoding too: a second thread that wants the same picture waits and then finds it
    // in the store instead of decoding it again.
    QMutexLocker lock(&store.Lock);
    const quint64 stamp = ++store.Stamp;
    const TStoreKey key{picture.Kind, picture.Data};
    // Returned as a copy that shares its pixels, so it stays valid when the store later gives the
    // entry up.
    if (const QImage* sized = store.Sized.Find(TSizedKey{key, size}, stamp))
        return *sized;
    QImage working;
    if (const QImage* kept = store.Decoded.Find(key, stamp)) {
        working = *kept;
    } else {
        const QImage decoded = DecodePicture(picture);
        if (decoded.isNull())
            return {};
        // A header that told nothing: counted by what its decoder made.
        if (!declared.isValid() && !b.Admit(picture.Data, qint64(decoded.width()) * decoded.height()))
            return refuse();
        // Only the reduced copy is kept; the full decode is let go at the end of this block. Later
        // sizes are all scaled from the working copy.
        working = WorkingCopy(decoded);
        store.Decoded.Put(key, working, stamp);
    }
    QImage out = working.size() == size ? working : ScaleBitmapWIC(working, size.width(), size.height());
    // A failed scaling isn't stored, so the next request tries again.
    if (!out.isNull())
        store.Sized.Put(TSizedKey{key, size}, out, stamp);
    return out;
}

// A grey box with a frame and two diagonals, drawn in place of a picture the budget refused.
QImage PicturePlaceholder(QSize size)
{
    if (size.isEmpty())
        return {};
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    // QImage is null when its memory can't be had, and a painter can't work on it.
    if (out.isNull())
        return {};
    out.fill(QColor(0xE8, 0xE8, 0xE8));
    QPainter p(&out);
    p.setPen(QPen(QColor(0x90, 0x90, 0x90), std::max(1, std::min(size.width(), size.height()) / 24)));
    // One less each way, because QPainter draws the right and bottom edge of an outline one pixel
    // beyond the rectangle.
    p.drawRect(QRect(QPoint(0, 0), size).adjusted(0, 0, -1, -1));
    p.drawLine(0, 0, size.width() - 1, size.height() - 1);
    p.drawLine(size.width() - 1, 0, 0, size.height() - 1);
    return out;
}

// ---------------------------------------------------------------- pictures on cells

namespace {

// The picture's own size in pixels (a vector picture: its default size).
QSize PictureSize(const TGridImage::TPicture& p)
{
    // An SVG has no raster header, so its size comes from the renderer, after references to
    // external resources are taken out.
    if (p.Kind == TPictureKind::SVG) {
        QSvgRenderer svg(SvgWithoutExternalResources(p.Data));
        return svg.isValid() ? svg.defaultSize() : QSize();
    }
    // The header is asked first, as that spares a full decode. Metafiles have no raster format and
    // so go the long way.
    const QSize declared = RasterPictureSize(p);
    return declared.isValid() ? declared : DecodePicture(p).size();
}

// The arrow list item of a picture's arrow, and back.
int ArrowItemOf(const TPasteImage& img)
{
    // Items 0 to 12 are the plain directions, and the diagonal ones follow from 13: DiagArrow 2
    // becomes item 15, which SetArrowFromItem turns back into 15 - 13 = 2.
    return img.Arrow == TDirecClue::DiagArrows ? int(img.DiagArrow) + 13 : int(img.Arrow);
}

void SetArrowFromItem(TPasteImage& img, int item)
{
    if (item >= 13 && item <= 20) {
        img.Arrow = TDirecClue::DiagArrows;
        img.DiagArrow = TDiagClue(item - 13);
    } else {
        // An item outside both ranges means no arrow.
        img.Arrow = (item >= 0 && item <= 12) ? TDirecClue(item) : TDirecClue::NoDirec;
    }
}

} // namespace

// The rectangle the picture covers, in logical units. Top and bottom are multiplied by PrintSgn,
// so with a negative sign the top is the larger number; callers that need a width, a height or a
// hit test use Normalized first.
TRect TPasteImage::GetPictRect(int cellSize, const TGrid& grid) const
{
    const int CS = cellSize, lo = grid.Layout().LineWidth / 2, hi = (grid.Layout().LineWidth + 1) / 2,
              BW = grid.Layout().BorderWidth;
    // Cells count from 1. With cells of 40, column 3 and a width of 2 give l = 80 and r = 160.
    int l = CS * (ImageX - 1), t = CS * (ImageY - 1);
    int r = l + CS * ImageW, b = t + CS * ImageH;
    // Grid lines lie centred on the cell edges, `lo` before and `hi` behind. A line of 3 has lo =
    // 1 and hi = 2, so 80 to 160 becomes 82 to 159 and the picture stays clear of the lines
    // DrawPictBorder draws.
    if (Border) {
        l += hi;
        t += hi;
        r -= lo;
        b -= lo;
    } else {
        // An edge picture covers the outer border.
        if (ImageX + ImageW - 1 >= grid.xmax())
            r += hi + BW;
        if (ImageY + ImageH - 1 >= grid.ymax())
            b += hi + BW;
        if (ImageX == 1)
            l -= lo + BW;
        if (ImageY == 1)
            t -= lo + BW;
    }
    return TRect(l, t * grid.Layout().PrintSgn, r, b * grid.Layout().PrintSgn);
}

void TPasteImage::SetPictSize(int cellSize, const TGrid& grid)
{
    // A block outside the grid (a damaged file) gets no copy.
    if (ImageW < 1 || ImageH < 1 || ImageX < 1 || ImageY < 1 || ImageX + ImageW - 1 > grid.xmax()
        || ImageY + ImageH - 1 > grid.ymax())
        return;
    // Normalized, since a negative PrintSgn would make the height negative. ShownCopy is called
    // for the copy it makes, not for its result.
    const TRect r = GetPictRect(cellSize, grid).Normalized();
    ShownCopy(QSize(r.Width(), r.Height()), &grid.PictureBudget());
}

// On a PictureVoid square FWideLetter is no letter but the number of pictures beyond the first: 0
// under one picture, 1 under two. Other squares give -1.
int TGrid::PictureVoidCount(const TSquare& sq)
{
    return sq.BlockType() == TBlock::PictureVoid ? int(sq.FWideLetter) : -1;
}

// Starts at the first selected square in m_squares and measures only along its row and its column,
// so gaps further inside the block go unnoticed. Without a selection `block` is left as it was.
bool TGrid::GetSelectionBlock(QRect& block) const
{
    const TSquare* first = nullptr;
    for (const auto& sq : m_squares)
        if (sq->Selected()) {
            first = sq.get();
            break;
        }
    if (!first)
        return false;
    int w = 1, h = 1;
    while (first->X() + w <= m_xmax && GetSq(first->X() + w, first->Y())->Selected())
        ++w;
    while (first->Y() + h <= m_ymax && GetSq(first->X(), first->Y() + h)->Selected())
        ++h;
    block = QRect(first->X(), first->Y(), w, h);
    return true;
}

// Loads the picture, proposes a block, lets the user change it in the dialog and then places it.
// The picture belongs to `img` until it moves into PasteImages, so every early return frees it.
void TGrid::PasteImage(const QString& name)
{
    auto img = std::make_unique<TPasteImage>();
    img->LoadFromFile(name); // raises: the picture is freed, nothing placed
    IGridDialogs::TPasteImageData d;
    d.Caption = QStringLiteral("Pegar imagen desde el portapapeles");
    QRect block;
    if (GetSelectionBlock(block)) {
        d.Left = block.left();
        d.Top = block.top();
        d.Width = block.width();
        d.Height = block.height();
    } else {
        d.Left = CPos.x();
        d.Top = CPos.y();
        // Sized at its natural pixel size at 100 % zoom; never a division
        // by a cell of no pixels.
        const int cellAt100 = std::max(1, Layout().CellSize * 100 / std::max(1, Look().Zoom));
        const QSize size = PictureSize(img->FilePicture());
        // Rounds up to whole cells: 100 pixels on cells of 40 give 99 / 40 + 1 = 3. The inner max
        // keeps a picture of unknown size at one cell.
        d.Width = (std::max(1, size.width()) - 1) / cellAt100 + 1;
        d.Height = (std::max(1, size.height()) - 1) / cellAt100 + 1;
    }
    d.MaxLeft = m_xmax;
    d.MaxTop = m_ymax;
    // Limits count from the proposed corner: in a grid of 15 columns, Left 14 leaves a width of 2.
    d.MaxWidth = m_xmax - d.Left + 1;
    d.MaxHeight = m_ymax - d.Top + 1;
    d.Width = std::clamp(d.Width, 1, d.MaxWidth);
    d.Height = std::clamp(d.Height, 1, d.MaxHeight);
    d.GridX = d.Left;
    d.GridY = d.Top;
    d.PictureKind = int(img->FilePicture().Kind);
    d.PictureData = img->FilePicture().Data;
    if (!m_dialogs || m_dialogs->PasteImageDialog(*this, d) != IGridDialogs::TPasteImageResult::OK)
        return;
    // Still points to the picture after the move, as moving a unique_ptr doesn't move the object
    // it owns.
    TPasteImage* placed = img.get();
    // Added before it is placed because PlaceImage ends with a redraw, and DrawImages draws what
    // is in PasteImages. If placing is declined, the last entry is this picture and pop_back frees
    // it.
    PasteImages.push_back(std::move(img));
    if (!PlaceImage(d, placed)) {
        PasteImages.pop_back();
        return;
    }
    SetHasChanged(true);
}

// Gives `img` the dialog's values and turns its squares into PictureVoid. It returns false, with
// neither picture nor grid changed, if the block lies outside the grid or the user declines;
// EditImageProperties relies on this to put a picture back. `img` must not cover squares at the
// time of the call.
bool TGrid::PlaceImage(const IGridDialogs::TPasteImageData& d, TPasteImage* img)
{
    // Cut to the grid: Left 14 with Width 4 in 15 columns leaves columns 14 and 15.
    const QRect block = QRect(d.Left, d.Top, std::max(1, d.Width), std::max(1, d.Height)) & QRect(1, 1, m_xmax, m_ymax);
    if (block.isEmpty())
        return false;
    // Covering letters, clue squares or written clues loses them from the
    // grid: the user is asked first.
    bool holds = false;
    for (int y = block.top(); y <= block.bottom() && !holds; ++y)
        for (int x = block.left(); x <= block.right() && !holds; ++x) {
            const TSquare* sq = GetSq(x, y);
            holds = sq->IsNonBlankLetter() || sq->IsClueSquare() || TClue::HasClue(sq->AcClue())
                || TClue::HasClue(sq->DnClue());
        }
    if (holds
        && MsgBox(QStringLiteral("La imagen cubrirá letras o pistas de la grilla. ¿Desea colocarla de todos modos?"),
                  QStringLiteral("Imagen"), MB_YESNO | MB_ICONQUESTION)
            != IDYES)
        return false;

    img->AutoSize = false;
    // m_clueSqCount includes pictures with an arrow. The old arrow is taken off here and the new
    // one added below, so an edit that only turns the arrow leaves the count as it was.
    if (img->Arrow != TDirecClue::NoDirec)
        --m_clueSqCount;
    SetArrowFromItem(*img, d.ArrowItem);
    if (!d.Link.trimmed().isEmpty())
        img->Arrow = TDirecClue::NoDirec; // a picture with a link has no arrow
    if (img->Arrow != TDirecClue::NoDirec)
        ++m_clueSqCount;
    img->ArrowPos = QPoint(d.GridX, d.GridY);
    img->Stretch = true;
    img->Center = false;
    img->Border = d.Border;
    img->VisibleInSolution = d.ShowInSol;
    img->ImageX = block.left();
    img->ImageY = block.top();
    img->ImageW = block.width();
    img->ImageH = block.height();
    img->URL = d.Link.trimmed();
    // Comes after the block and Border are set, since the rectangle is worked out from them.
    img->SetPictSize(Layout().CellSize, *this);

    ClearSelection();
    PauseBackgroundFiller();
    {
        THistOff off(*m_histList);
        for (int y = block.top(); y <= block.bottom(); ++y)
            for (int x = block.left(); x <= block.right(); ++x) {
                TSquare* sq = GetSq(x, y);
                // A square already under a picture was emptied when that one was placed, so only
                // the count goes up.
                if (sq->BlockType() == TBlock::PictureVoid) {
                    ++sq->FWideLetter;
                    continue;
                }
                // Written clues stay as orphans.
                DetachClue(sq, true);
                DetachClue(sq, false);
                // MakePlainSquare returns the square to go on with, and the old pointer must not
                // be used after it.
                if (sq->IsClueSquare())
                    sq = MakePlainSquare(sq);
                sq->SetLocked(false);
                RemoveSquare(sq);
                // Looked up again, so that the lines below change the square the grid now holds at
                // this place.
                sq = GetSq(x, y);
                sq->SetBlockType(TBlock::PictureVoid);
                sq->FLetterText.clear();
                // From here on the field is the count of further pictures, and 0 stands for this
                // one alone.
                sq->FWideLetter = 0;
                UpdateAttribs(sq->Pos());
            }
    }
    // Older undo entries would write into the picture's squares.
    m_histList->Clear();

    // The cursor can't stay under the picture, so it goes to the square left of the block's top
    // row. In column 1 there is none, and the test for it comes first so that GetSq isn't asked
    // for column 0.
    const QPoint leftOf(block.left() - 1, block.top());
    if (block.left() == 1 || GetSq(leftOf.x(), leftOf.y())->BlockType() == TBlock::PictureVoid)
        MoveCursorToFirstSquare();
    else
        SetCursorPos(leftOf);
    UpdateNumbers();
    if (m_view)
        m_view->RedrawAll();
    return true;
}

// First in the order of m_squares. If pictures cover the whole grid, the cursor stays where it is.
void TGrid::MoveCursorToFirstSquare()
{
    for (const auto& sq : m_squares)
        if (sq->BlockType() != TBlock::PictureVoid) {
            SetCursorPos(sq->Pos());
            return;
        }
}

// Reads the picture as a pattern with one pixel per square, so its size must equal the grid's. The
// grid is cleared before that test, also for a picture that then isn't used.
void TGrid::SetPatternFromPicture(const QImage& picture)
{
    DeleteAll();
    RemoveBlanks(true);
    if (picture.width() != m_xmax || picture.height() != m_ymax)
        return;
    // Changed for the loop only and put back after it, so the user's setting survives.
    const bool old = Look().DontDrawLines;
    Look().DontDrawLines = true;
    // Squares count from 1 and pixels from 0. The mask drops alpha, and only pure black matches:
    // 0x000000 gets BlankLetter, 0x010101 doesn't.
    for (int y = 1; y <= m_ymax; ++y)
        for (int x = 1; x <= m_xmax; ++x)
            if ((picture.pixel(x - 1, y - 1) & 0xFFFFFF) == 0)
                PutChar(QString(QChar(BlankLetter)), GetSq(x, y));
    Look().DontDrawLines = old;
    GetNewNumbers();
    if (m_view)
        m_view->RedrawAll();
}

namespace {

// Gives the squares of a picture's block back: one picture fewer on each; a
// square no other picture covers becomes a blank letter square again.
void GiveBackSquares(TGrid& g, const TPasteImage& img, std::vector<QPoint>& freed)
{
    // Only collects the positions of the block that lie in the grid; ReleaseImageSquares then
    // changes the squares themselves.
    for (int y = img.ImageY; y < img.ImageY + img.ImageH; ++y)
        for (int x = img.ImageX; x < img.ImageX + img.ImageW; ++x)
            if (g.IsInGrid(x, y))
                freed.emplace_back(x, y);
}

// The picture's place, size, border, arrow and link as the properties
// dialog shows them.
void TakePlacement(const TPasteImage& img, IGridDialogs::TPasteImageData& d)
{
    d.Left = img.ImageX;
    d.Top = img.ImageY;
    d.Width = img.ImageW;
    d.Height = img.ImageH;
    d.Border = img.Border;
    d.ShowInSol = img.VisibleInSolution;
    // The inverse of what PlaceImage does with ArrowItem, so values taken here and placed again
    // give the same arrow.
    d.ArrowItem = ArrowItemOf(img);
    d.GridX = img.ArrowPos.x();
    d.GridY = img.ArrowPos.y();
    d.Link = img.URL;
}

} // namespace

// Shows the placement in the dialog and then deletes the picture or places it anew. After a call
// `img` may no longer exist, because the dialog can ask for its deletion.
void TGrid::EditImageProperties(TPasteImage* img)
{
    if (!img)
        return;
    ClearSelection();
    IGridDialogs::TPasteImageData d;
    d.Caption = QStringLiteral("Propiedad de imagen");
    d.Editing = true;
    d.MaxLeft = m_xmax;
    d.MaxTop = m_ymax;
    d.MaxWidth = m_xmax - img->ImageX + 1;
    d.MaxHeight = m_ymax - img->ImageY + 1;
    TakePlacement(*img, d);
    d.PictureKind = int(img->FilePicture().Kind);
    d.PictureData = img->FilePicture().Data;
    if (!m_dialogs)
        return;
    switch (m_dialogs->PasteImageDialog(*this, d)) {
    case IGridDialogs::TPasteImageResult::Cancel: return;
    // DeleteImage frees `img`, so nothing below may run.
    case IGridDialogs::TPasteImageResult::Delete: DeleteImage(img); return;
    case IGridDialogs::TPasteImageResult::OK: break;
    }
    SetHasChanged(true);
    // Released first, or squares that old and new block share would count this picture twice and
    // never come free.
    ReleaseImageSquares(*img);
    if (!PlaceImage(d, img)) {
        // Declined: the picture goes back where it was.
        IGridDialogs::TPasteImageData same = d;
        // PlaceImage changes nothing in `img` before it declines, so the old placement can still
        // be read from it.
        TakePlacement(*img, same);
        PlaceImage(same, img);
    }
}

// Undoes the square part of PlaceImage for one picture. m_clueSqCount isn't touched: DeleteImage
// lowers it itself, and PlaceImage settles it when a picture is placed again.
void TGrid::ReleaseImageSquares(const TPasteImage& img)
{
    std::vector<QPoint> cells;
    GiveBackSquares(*this, img, cells);
    PauseBackgroundFiller();
    {
        THistOff off(*m_histList);
        for (const QPoint& p : cells) {
            TSquare* sq = SqAt(p);
            if (sq->BlockType() != TBlock::PictureVoid)
                continue;
            // Another picture still covers the square. Under two pictures the count is 1; the
            // first release makes it 0, and the second goes on to free the square.
            if (sq->FWideLetter > 0) {
                --sq->FWideLetter;
                continue;
            }
            sq->SetBlockType(TBlock::NonBlock);
            // The field holds a letter again from here on, so the count must not stay in it.
            sq->FWideLetter = BlankLetter;
            sq->FLetterText.clear();
            UnRemoveSquare(sq);
            UpdateAttribs(p);
        }
    }
    // As in PlaceImage, older entries were made for squares that have changed since.
    m_histList->Clear();
}

void TGrid::DeleteImage(TPasteImage* img)
{
    // The pointer is only compared, not followed, so null or a picture of another grid is ignored.
    auto it = std::find_if(PasteImages.begin(), PasteImages.end(), [&](const auto& p) { return p.get() == img; });
    if (it == PasteImages.end())
        return;
    if (img->Arrow != TDirecClue::NoDirec)
        --m_clueSqCount;
    // Must come before the erase, which frees the picture whose block is read here.
    ReleaseImageSquares(*img);
    PasteImages.erase(it);
    SetHasChanged(true);
    UpdateNumbers();
    if (m_view)
        m_view->RedrawAll();
}

// Draws the frame as four filled strips centred on the block's outer cell edges, the same places
// GetPictRect leaves free for a bordered picture. The brush is put back at the end, as the canvas
// belongs to the caller.
void TGrid::DrawPictBorder(TCanvas& canvas, const TPasteImage& img)
{
    const int CS = Layout().CellSize, lo = Layout().LineWidth / 2, hi = (Layout().LineWidth + 1) / 2,
              BW = Layout().BorderWidth, S = Layout().PrintSgn;
    // The block's edges: cells of 40, column 3 and width 2 give 80 and 160. With a line of 3 the
    // left strip then runs from 79 to 82.
    const int x0 = CS * (img.ImageX - 1), x1 = CS * (img.ImageX + img.ImageW - 1);
    const int y0 = CS * (img.ImageY - 1), y1 = CS * (img.ImageY + img.ImageH - 1);
    const bool firstCol = img.ImageX == 1, lastCol = img.ImageX + img.ImageW - 1 >= m_xmax;
    const bool firstRow = img.ImageY == 1, lastRow = img.ImageY + img.ImageH - 1 >= m_ymax;
    const bool thick = Look().ThickBorder;
    const TColor oldColour = canvas.BrushColor();
    const TBrushStyle oldStyle = canvas.BrushStyle();
    canvas.SetBrushStyle(bsSolid);
    canvas.SetBrushColor(Look().GridColor);
    // PrintSgn is applied here alone, so the coordinates below can all be thought of as growing
    // downwards.
    auto fill = [&](int l, int t, int r, int b) {
        canvas.FillRect(TRect(l, t * S, r, b * S));
    };
    // Vertical lines reach over the border above or below at the grid's edge.
    int vt = y0 - lo, vb = y1 + hi;
    if (thick && firstRow)
        vt -= BW;
    else if (thick && lastRow)
        vb += BW;
    // At the grid's edge with a thick border the strip grows outwards by BorderWidth and covers
    // the outer border as well.
    fill(x0 - lo - (thick && firstCol ? BW : 0), vt, x0 + hi, vb);
    fill(x1 - lo, vt, x1 + hi + (thick && lastCol ? BW : 0), vb);
    int hl = x0 - lo, hr = x1 + hi;
    if (thick && firstCol)
        hl -= BW;
    else if (thick && lastCol)
        hr += BW;
    fill(hl, y0 - lo - (thick && firstRow ? BW : 0), hr, y0 + hi);
    fill(hl, y1 - lo, hr, y1 + hi + (thick && lastRow ? BW : 0));
    canvas.SetBrushColor(oldColour);
    canvas.SetBrushStyle(oldStyle);
}

// Draws the pictures in the order of PasteImages, so later ones lie on top. A window gets each
// picture's own screen copy; other targets get one made at the target's resolution.
void TGrid::DrawImages(TCanvas& canvas)
{
    for (const auto& img : PasteImages) {
        if (ViewState().SolutionView && !ViewState().FPuzView && !img->VisibleInSolution)
            continue;
        const TRect r = img->GetPictRect(Layout().CellSize, *this);
        // Copies are made in device pixels, so their size comes from the mapped rectangle;
        // Normalized keeps both sides positive if the mapping flips an axis.
        const TRect device = canvas.LPtoDP(r).Normalized();
        const QSize size(device.Width(), device.Height());
        // A repaint of a few cells leaves the pictures elsewhere alone.
        if (canvas.HasClip() && !device.ToQRect().intersects(canvas.LPtoDP(canvas.ClipRect()).Normalized().ToQRect()))
            continue;
        if (Layout().IsWindow) {
            // The copy made for this zoom.
            const QImage& shown = img->ShownCopy(size, &PictureBudget());
            if (!shown.isNull())
                canvas.StretchDraw(r, shown);
            if (img->TakePartialNotice() && Host())
                Host()->StatusMsg(img->FilePicture().Kind == TPictureKind::Metafile ? PictureInPartText()
                                                                                    : PicturesOverBudgetText());
        } else if (!size.isEmpty()) {
            // At the target's own resolution, leaving the screen copy alone.
            const TGridImage::TPicture& p = img->FilePicture();
            // A metafile is played at the size it takes; one larger than a
            // picture may be is played at its own size and scaled.
            TMetafileReport report;
            // Vector kinds are rendered straight at the target size, which keeps them sharp.
            // Raster kinds stay null here and are fetched from the store below.
            QImage out = p.Kind == TPictureKind::SVG ? GraphicToBitmap(p.Data, true, size.width(), size.height())
                : p.Kind == TPictureKind::Metafile   ? MetafilePlayer::Render(p.Data, size, {}, &report)
                                                     : QImage();
            if (report.Partial())
                NotePictureDrawnInPart();
            if (out.isNull() && p.Kind == TPictureKind::Metafile) {
                out = ScaleBitmapWIC(DecodePicture(p), size.width(), size.height());
            } else if (out.isNull() && p.Kind != TPictureKind::SVG) {
                bool over = false;
                // A refused picture shows the placeholder and is noted as drawn in part. One that
                // can't be decoded leaves `over` false and nothing is drawn.
                out = StoredRasterPicture(p, size, &PictureBudget(), &over);
                if (over) {
                    out = PicturePlaceholder(size);
                    NotePictureDrawnInPart();
                }
            }
            if (!out.isNull())
                canvas.StretchDraw(r, out);
        }
        // Comes after the picture, so the lines lie on top of it.
        if (img->Border)
            DrawPictBorder(canvas, *img);
    }
}

// Searches from the end, because the picture drawn last is the one on top. The right and bottom
// edge don't belong to a picture, so a point between two neighbours hits just one. The result
// still belongs to PasteImages and ends with DeleteImage.
TPasteImage* TGrid::PictureAt(int x, int y) const
{
    const int off = DrawOriginOffset();
    for (auto it = PasteImages.rbegin(); it != PasteImages.rend(); ++it) {
        const TRect r = (*it)->GetPictRect(Layout().CellSize, *this).Normalized();
        if (x - off >= r.Left && x - off < r.Right && y - off >= r.Top && y - off < r.Bottom)
            return it->get();
    }
    return nullptr;
}

void TGrid::ImageMouseDown(TPasteImage* img, TMouseButton button)
{
    // `img` may be gone once this returns, as the dialog can delete it.
    if (img && button == TMouseButton::mbRight)
        EditImageProperties(img);
}

// ---------------------------------------------------------------- colours and codecs

namespace {

// The output function giflib calls; UserData is the byte array EncodeGif passes to EGifOpen.
// Returning `len` tells giflib that all bytes were taken.
int WriteToArray(GifFileType* gif, const GifByteType* data, int len)
{
    static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), len);
    return len;
}

// Returns empty bytes on failure and leaves it to the caller whether that is an error.
QByteArray EncodeAs(const QImage& img, const char* format)
{
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QImageWriter w(&buf, format);
    if (img.isNull() || !w.write(img))
        return {};
    return out;
}

} // namespace

// Numbers the colours in the order they first appear, then rewrites the pixels with the new
// numbers. Pixels 7, 2, 7 become 0, 1, 0 with colours 7 and 2 of the old table. Images that aren't
// indexed come back as they are.
QImage WithUsedColoursOnly(const QImage& indexed)
{
    if (indexed.format() != QImage::Format_Indexed8)
        return indexed;
    const QList<QRgb> table = indexed.colorTable();
    std::array<int, 256> remap;
    remap.fill(-1);
    QList<QRgb> used;
    for (int y = 0; y < indexed.height(); ++y) {
        const uchar* line = indexed.constScanLine(y);
        for (int x = 0; x < indexed.width(); ++x) {
            int& to = remap[line[x]];
            if (to < 0) {
                to = int(used.size());
                // A pixel may hold an index the table doesn't have; it becomes black.
                used << (line[x] < table.size() ? table[line[x]] : qRgb(0, 0, 0));
            }
        }
    }
    // If each colour is used and already stands at its place, a copy would change nothing.
    if (used.size() == table.size()) {
        bool same = true;
        for (int i = 0; same && i < int(used.size()); ++i)
            same = remap[size_t(i)] == i;
        if (same)
            return indexed;
    }
    QImage out(indexed.size(), QImage::Format_Indexed8);
    out.setColorTable(used);
    // A new QImage doesn't take over the resolution, so it is copied by hand.
    out.setDotsPerMeterX(indexed.dotsPerMeterX());
    out.setDotsPerMeterY(indexed.dotsPerMeterY());
    for (int y = 0; y < indexed.height(); ++y) {
        const uchar* from = indexed.constScanLine(y);
        uchar* to = out.scanLine(y);
        for (int x = 0; x < indexed.width(); ++x)
            to[x] = uchar(remap[from[x]]);
    }
    return out;
}

// Reduces the image to at most 256 colours, trims its table and writes a single-frame GIF into
// memory. Any failure gives empty bytes, never part of a file.
QByteArray EncodeGif(const QImage& image)
{
    if (image.isNull())
        return {};
    QImage indexed = image;
    if (indexed.format() != QImage::Format_Indexed8 || indexed.colorCount() > 256 || indexed.colorCount() < 1)
        TGrid::ReduceColorDepth(indexed, TColorDepth::cd256);
    if (indexed.format() != QImage::Format_Indexed8)
        return {};
    // The colour map holds the colours the picture uses, in the smallest
    // power of two of entries that GIF allows.
    indexed = WithUsedColoursOnly(indexed);
    // Five colours need 3 bits and so a map of 8 entries; a single colour still gets 1 bit and 2
    // entries. At most 256 colours keep this within the 8 bits of GIF.
    int bits = 1;
    while ((1 << bits) < indexed.colorCount())
        ++bits;
    QByteArray out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, WriteToArray, &error);
    if (!gif)
        return {};
    ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
    bool ok = map != nullptr;
    if (ok) {
        const QList<QRgb> table = indexed.colorTable();
        // Entries beyond the picture's own colours are filled with black, as the whole map is
        // written.
        for (int i = 0; i < (1 << bits); ++i) {
            const QRgb c = i < table.size() ? table[i] : qRgb(0, 0, 0);
            map->Colors[i] = GifColorType{GifByteType(qRed(c)), GifByteType(qGreen(c)), GifByteType(qBlue(c))};
        }
        // Set before the screen description, because giflib writes the version together with it.
        EGifSetGifVersion(gif, true);
        ok = EGifPutScreenDesc(gif, indexed.width(), indexed.height(), bits, 0, map) != GIF_ERROR
            && EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) != GIF_ERROR;
        for (int y = 0; ok && y < indexed.height(); ++y)
            ok = EGifPutLine(gif, const_cast<GifPixelType*>(indexed.constScanLine(y)), indexed.width()) != GIF_ERROR;
        // giflib keeps its own copy of the map, so this one is freed whether or not writing
        // worked.
        GifFreeMapObject(map);
    }
    // Called after a failure too, since it frees `gif`. It also writes the end of the file, so
    // `out` is complete only after it and an error here counts.
    if (EGifCloseFile(gif, &error) == GIF_ERROR)
        ok = false;
    return ok ? out : QByteArray();
}

// The format names are compared exactly, in capitals; an unknown one or a failed encoding gives an
// empty string. JPEG has no transparency, hence the change to RGB32 first.
QString PictureToBase64(const QImage& bitmap, const QString& format)
{
    QByteArray data;
    if (format == QLatin1String("GIF"))
        data = EncodeGif(bitmap);
    else if (format == QLatin1String("JPG"))
        data = EncodeAs(bitmap.convertToFormat(QImage::Format_RGB32), "jpeg");
    else if (format == QLatin1String("PNG"))
        data = EncodeAs(bitmap, "png");
    return QString::fromLatin1(data.toBase64());
}

QString PictureToBase64(const TGridImage::TPicture& graphic, const QString& format)
{
    // Only bitmaps are encoded in the wanted format. Other kinds go out as the bytes they are
    // stored as, and `format` has no say.
    if (graphic.Kind != TPictureKind::Bitmap)
        return QString::fromLatin1(graphic.Data.toBase64());
    return PictureToBase64(DecodePicture(graphic), format);
}

// Reads a GIF into a PNG picture and keeps the other known formats as they are. Pictures the
// budget refuses are kept undecoded instead of raising; a GIF that can't be decoded or an unknown
// format name raises.
void Base64ToPicture(const QString& text, TGridImage& picture, const QString& format, TPictureBudget* budget)
{
    const QString name = format.trimmed().toUpper();
    const QByteArray data = QByteArray::fromBase64(text.toLatin1());
    if (name == QLatin1String("GIF")) {
        const QSize declared = ImageSizeAsOneOf(data, {"gif"});
        if (budget && declared.isValid() && !budget->Admit(data, qint64(declared.width()) * declared.height())) {
            // Keeps the original bytes, so the picture isn't lost although it wasn't decoded.
            picture.SetFilePicture(TPictureKind::Other, data);
            return;
        }
        const QImage img = DecodeImageAs(data, "gif");
        if (img.isNull())
            throw SimpleMessageException(UnsupportedPictureFormat());
        // Counted by what the decoder made: the header tells the first
        // image's size, not the screen's.
        if (budget && !budget->Admit(data + "#screen", qint64(img.width()) * img.height())) {
            picture.SetFilePicture(TPictureKind::Other, data);
            return;
        }
        const QByteArray png = EncodeAs(img, "png");
        if (png.isEmpty())
            throw SimpleMessageException(UnsupportedPictureFormat());
        // Its decode is already counted.
        if (budget)
            budget->Admit(png, 0);
        picture.SetFilePicture(TPictureKind::PNG, png);
        return;
    }
    // "JPEG" is read as well: files written before named it so.
    if (name == QLatin1String("JPG") || name == QLatin1String("JPEG") || name == QLatin1String("PNG")
        || name == QLatin1String("WEBP")) {
        // The picture's own format decides, whatever the name says.
        TPictureKind kind = TPictureKind::Other;
        // Told by the first bytes, so a PNG named "JPG" is stored as PNG. WEBP, and whatever else
        // matches neither signature, stays Other.
        if (data.startsWith("\x89PNG"))
            kind = TPictureKind::PNG;
        else if (data.startsWith("\xFF\xD8"))
            kind = TPictureKind::JPEG;
        picture.SetFilePicture(kind, data);
        return;
    }
    throw SimpleMessageException(QStringLiteral("Unsupported image format ") + name);
}

} // namespace qlx
