#include "gridio/GridPictures.h"

#include "platform/MetafilePlayer.h"

#include "base/Exceptions.h"
#include "base/Streams.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QtEndian>

namespace qlx {

namespace {

uint32_t BE32(const QByteArray& d, qint64 at) { return qFromBigEndian<uint32_t>(d.constData() + at); }
uint32_t LE32(const QByteArray& d, qint64 at) { return qFromLittleEndian<uint32_t>(d.constData() + at); }
uint16_t LE16(const QByteArray& d, qint64 at) { return qFromLittleEndian<uint16_t>(d.constData() + at); }

[[noreturn]] void Unsupported()
{
    throw SimpleMessageException(UnsupportedPictureFormat());
}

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

QByteArray Peek(QIODevice& S, qint64 n)
{
    return S.peek(std::min(n, RemainingBytes(S)));
}

// A PNG file read chunk by chunk up to its IEND chunk.
QByteArray ReadPng(QIODevice& S)
{
    QByteArray out = ReadBytes(S, 8, "a PNG picture");
    if (out != QByteArray("\x89PNG\r\n\x1a\n", 8))
        throw EReadError(QStringLiteral("A PNG picture is damaged."));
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
            const qint64 n = IcoFileLength(Peek(S, 6 + 16 * qint64(LE16(head, 4))));
            if (n > 0)
                return ReadBytes(S, n, "an icon");
        }
    } else {
        const QByteArray head = Peek(S, 12);
        if (head.startsWith("RIFF") && head.size() == 12) {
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

qint64 PngFileLength(const QByteArray& data)
{
    static const char sig[] = "\x89PNG\r\n\x1a\n";
    if (data.size() < 8 || memcmp(data.constData(), sig, 8) != 0)
        return -1;
    qint64 at = 8;
    while (at + 12 <= data.size()) {
        const qint64 len = BE32(data, at);
        if (len > 0x7FFFFFFF || at + 12 + len > data.size())
            return -1;
        const bool end = memcmp(data.constData() + at + 4, "IEND", 4) == 0;
        at += 12 + len;
        if (end)
            return at;
    }
    return -1;
}

qint64 IcoFileLength(const QByteArray& data)
{
    if (data.size() < 6 || LE16(data, 0) != 0 || (LE16(data, 2) != 1 && LE16(data, 2) != 2))
        return -1;
    const qint64 count = LE16(data, 4);
    if (count == 0 || 6 + count * 16 > data.size())
        return -1;
    qint64 end = 6 + count * 16;
    for (qint64 i = 0; i < count; ++i) {
        const qint64 entry = 6 + i * 16;
        const qint64 size = LE32(data, entry + 8);
        const qint64 offset = LE32(data, entry + 12);
        end = std::max(end, offset + size);
    }
    return end;
}

qint64 RiffFileLength(const QByteArray& data)
{
    if (data.size() < 12 || !data.startsWith("RIFF"))
        return -1;
    qint64 n = qint64(LE32(data, 4)) + 8;
    n += n & 1; // chunks are padded to even lengths
    return n <= data.size() ? n : -1;
}

void SaveImage(QIODevice& S, const TGridImage& image, bool lastInContainer)
{
    const TGridImage::TPicture& p = image.FilePicture();
    TPictureKind kind = p.Kind;
    QByteArray data = p.Data;
    if ((kind == TPictureKind::Icon || kind == TPictureKind::Other) && !lastInContainer) {
        kind = TPictureKind::PNG;
        data = EncodePng(DecodePicture(p));
    }
    if (kind == TPictureKind::PNG) {
        // The record's end is the IEND chunk: nothing may follow it.
        const qint64 n = PngFileLength(data);
        data = n > 0 ? data.left(n) : EncodePng(DecodePicture(p));
    }
    WriteInt32(S, int32_t(kind));
    switch (kind) {
    case TPictureKind::Icon:
    case TPictureKind::PNG:
    case TPictureKind::Other:
        WriteBytes(S, data);
        break;
    case TPictureKind::Metafile:
        WriteInt32(S, data.isEmpty() ? 0 : int32_t(data.size() + 4));
        WriteBytes(S, data);
        break;
    case TPictureKind::Bitmap:
    case TPictureKind::JPEG:
    case TPictureKind::SVG:
        WriteAnsiString(S, data);
        break;
    }
}

void ReadImage(QIODevice& S, TGridImage& image)
{
    image.ImgRect = QRect();
    image.AutoSize = false;
    const TPictureKind kind = TGridImage::KindFromInt(ReadInt32(S, "a picture kind"));
    QByteArray data;
    switch (kind) {
    case TPictureKind::Icon:
        data = ReadLengthless(S, true);
        break;
    case TPictureKind::Other:
        data = ReadLengthless(S, false);
        break;
    case TPictureKind::PNG:
        data = ReadPng(S);
        break;
    case TPictureKind::Metafile: {
        const int32_t n = ReadInt32(S, "a picture length");
        if (n > 4)
            data = ReadBytes(S, n - 4, "a picture");
        break;
    }
    case TPictureKind::Bitmap:
    case TPictureKind::JPEG:
    case TPictureKind::SVG:
        data = ReadAnsiString(S);
        break;
    }
    image.SetFilePicture(kind, data);
}

void SavePasteImage(QIODevice& S, const TPasteImage& image, bool lastInContainer)
{
    WriteInt32(S, image.ImageX);
    WriteInt32(S, image.ImageY);
    WriteInt32(S, image.ImageW);
    WriteInt32(S, image.ImageH);
    WriteByte(S, uint8_t((image.Border ? 1 : 0) | (image.VisibleInSolution ? 2 : 0) | (image.URL.isEmpty() ? 0 : 4)));
    WriteByte(S, uint8_t(image.Arrow));
    if (image.Arrow == TDirecClue::DiagArrows)
        WriteByte(S, uint8_t(image.DiagArrow));
    WriteInt32(S, image.ArrowPos.x());
    WriteInt32(S, image.ArrowPos.y());
    WriteInt32(S, image.Stretch ? 1 : image.Center ? 2 : 0);
    if (!image.URL.isEmpty())
        WriteStringCS(S, image.URL, kCharsetUTF8);
    SaveImage(S, image, lastInContainer);
}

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
    const auto arrow = EnumFromOrdinal<TDirecClue>(ReadByte(S));
    if (!arrow)
        throw EReadError(QStringLiteral("A picture has an arrow that is not valid."));
    image.Arrow = *arrow;
    if (image.Arrow == TDirecClue::DiagArrows) {
        const auto diag = EnumFromOrdinal<TDiagClue>(ReadByte(S));
        if (!diag)
            throw EReadError(QStringLiteral("A picture has an arrow that is not valid."));
        image.DiagArrow = *diag;
    }
    const int32_t ax = ReadInt32(S);
    const int32_t ay = ReadInt32(S);
    image.ArrowPos = QPoint(ax, ay);
    const int32_t fit = ReadInt32(S);
    image.Stretch = fit == 1;
    image.Center = fit == 2;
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
    QByteArray data = picture.Data;
    QBuffer buf(&data);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

} // namespace qlx
