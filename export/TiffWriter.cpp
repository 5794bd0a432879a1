// The TIFF writer on libtiff, written in memory through client procedures
// so that the EPS preview and the picture file share one path.

#include "export/TiffWriter.h"

#include "base/CheckedFile.h"
#include "base/Exceptions.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace qlx {

namespace {

// The aim for one strip's uncompressed bytes, not a hard limit: TiffStripBytes exceeds it when a
// single row is longer.
constexpr qint64 kTiffMaxStrip = 65536;

// The in-memory file that the client procedures below work on; libtiff passes its address back as
// the handle. The position may lie beyond the end after a seek, which the read procedure allows
// for.
struct TTiffMemory {
    QByteArray data;
    qint64 pos = 0;
};

tsize_t TiffMemRead(thandle_t h, tdata_t buf, tsize_t size)
{
    auto* m = static_cast<TTiffMemory*>(h);
    // The clamp turns a position past the end into a read of 0 bytes instead of a negative length,
    // and cuts a read near the end to what is left.
    const qint64 n = std::clamp<qint64>(m->data.size() - m->pos, 0, size);
    if (n > 0)
        std::memcpy(buf, m->data.constData() + m->pos, size_t(n));
    m->pos += n;
    return tsize_t(n);
}

tsize_t TiffMemWrite(thandle_t h, tdata_t buf, tsize_t size)
{
    auto* m = static_cast<TTiffMemory*>(h);
    // Grows only when the write runs past the end. libtiff also goes back to patch offsets it
    // wrote earlier, and those writes must overwrite in place without shortening the data.
    if (m->pos + size > m->data.size())
        m->data.resize(m->pos + size);
    std::memcpy(m->data.data() + m->pos, buf, size_t(size));
    m->pos += size;
    return size;
}

toff_t TiffMemSeek(thandle_t h, toff_t off, int whence)
{
    auto* m = static_cast<TTiffMemory*>(h);
    qint64 to = qint64(off);
    if (whence == SEEK_CUR)
        to += m->pos;
    else if (whence == SEEK_END)
        to += m->data.size();
    // A target before the start is refused and the position stays as it was.
    if (to < 0)
        return toff_t(-1);
    m->pos = to;
    return toff_t(to);
}

// Nothing to release: the buffer belongs to EncodeTiff, which takes the bytes out after TIFFClose.
int TiffMemClose(thandle_t)
{
    return 0;
}

toff_t TiffMemSize(thandle_t h)
{
    return toff_t(static_cast<TTiffMemory*>(h)->data.size());
}

// Zero tells libtiff that mapping is not available, so it uses the read procedure instead.
int TiffMemMap(thandle_t, tdata_t*, toff_t*)
{
    return 0;
}

void TiffMemUnmap(thandle_t, tdata_t, toff_t)
{
}

// The picture as packed rows: palette indexes of 4 or 8 bits, or RGB bytes.
struct TTiffPixels {
    int width = 0, height = 0;
    // Bits for a whole pixel; 24 also serves as the mark for "no palette" in EncodeTiff.
    int bits = 24; // 4 or 8 for a palette image
    QList<QRgb> palette;
    qint64 rowBytes = 0;
    std::vector<uchar> data;
};

TTiffPixels PackTiffPixels(const QImage& source)
{
    TTiffPixels p;
    p.width = source.width();
    p.height = source.height();
    QImage img = source;
    // One-bit images become indexed ones with a table of two colours, and so take the 4-bit path
    // below.
    if (img.format() == QImage::Format_Mono || img.format() == QImage::Format_MonoLSB)
        img = img.convertToFormat(QImage::Format_Indexed8);
    // An indexed image without a colour table has nothing to write as a palette and goes on to the
    // RGB path.
    if (img.format() == QImage::Format_Indexed8 && img.colorCount() > 0) {
        p.palette = img.colorTable();
        p.bits = p.palette.size() <= 16 ? 4 : 8;
        // Two pixels share a byte at 4 bits, with an odd last pixel taking a byte of its own:
        // width 5 gives (5 + 1) / 2 = 3 bytes.
        p.rowBytes = p.bits == 8 ? p.width : (qint64(p.width) + 1) / 2;
        // The zero fill is needed because the 4-bit loop ORs each half into its byte. The even
        // column goes into the high half, so indexes 3 and 10 become 0x3A.
        p.data.assign(size_t(p.rowBytes * p.height), 0);
        for (int y = 0; y < p.height; ++y) {
            const uchar* src = img.constScanLine(y);
            uchar* dst = p.data.data() + y * p.rowBytes;
            if (p.bits == 8)
                std::memcpy(dst, src, size_t(p.width));
            else
                for (int x = 0; x < p.width; ++x)
                    dst[x / 2] |= uchar((src[x] & 0x0F) << (x % 2 ? 0 : 4));
        }
        return p;
    }
    img = img.convertToFormat(QImage::Format_RGB888);
    p.rowBytes = qint64(p.width) * 3;
    p.data.resize(size_t(p.rowBytes * p.height));
    // Copied row by row because QImage pads its scan lines to 4 bytes, while the strips need rows
    // without gaps: 5 RGB pixels are 15 bytes here but 16 in the image.
    for (int y = 0; y < p.height; ++y)
        std::memcpy(p.data.data() + y * p.rowBytes, img.constScanLine(y), size_t(p.rowBytes));
    return p;
}

// One encoding of the pixels; false when libtiff refused. singleStripBytes
// receives the stored size of a lone strip.
bool EncodeTiff(const TTiffPixels& p, int dpi, bool lzw, QByteArray& out, qint64* singleStripBytes)
{
    TTiffMemory mem;
    // "l" forces little-endian output on any machine. The name opens no file; it only labels
    // libtiff's messages.
    TIFF* tif = TIFFClientOpen("picture.tif", "wl", &mem, TiffMemRead, TiffMemWrite, TiffMemSeek, TiffMemClose,
                               TiffMemSize, TiffMemMap, TiffMemUnmap);
    if (!tif)
        return false;
    const qint64 total = p.rowBytes * p.height;
    const qint64 strip = TiffStripBytes(p.rowBytes, total);
    // The strip is a whole number of rows, so this divides evenly. Rows of 3000 bytes give strips
    // of 63000 bytes, or 21 rows.
    const uint32_t rowsPerStrip = uint32_t(std::min<qint64>(strip / p.rowBytes, p.height));
    const bool palette = p.bits != 24;
    bool ok = TIFFSetField(tif, TIFFTAG_SUBFILETYPE, 0) && TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(p.width))
        && TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(p.height))
        && TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, palette ? p.bits : 8)
        && TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, palette ? 1 : 3)
        && TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, palette ? PHOTOMETRIC_PALETTE : PHOTOMETRIC_RGB)
        && TIFFSetField(tif, TIFFTAG_COMPRESSION, lzw ? COMPRESSION_LZW : COMPRESSION_NONE)
        && TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip) && TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(dpi))
        && TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(dpi)) && TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH)
        && TIFFSetField(tif, TIFFTAG_SOFTWARE, "Quorlex")
        && TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    std::vector<uint16_t> red, green, blue;
    if (ok && palette) {
        // The colour map must have 2 to the power of bits entries, 16 or 256, whatever the
        // palette's size. Entries past the palette stay black.
        const int entries = 1 << p.bits;
        red.assign(size_t(entries), 0);
        green.assign(size_t(entries), 0);
        blue.assign(size_t(entries), 0);
        for (int i = 0; i < entries && i < p.palette.size(); ++i) {
            red[size_t(i)] = uint16_t(qRed(p.palette[i]) << 8);
            green[size_t(i)] = uint16_t(qGreen(p.palette[i]) << 8);
            blue[size_t(i)] = uint16_t(qBlue(p.palette[i]) << 8);
        }
        ok = TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
    }
    // Rounded up, so the last strip may be shorter: 300000 bytes in strips of 63000 make 5, the
    // last with 48000.
    const qint64 strips = (total + strip - 1) / strip;
    for (qint64 s = 0; ok && s < strips; ++s) {
        const qint64 from = s * strip;
        const qint64 n = std::min(strip, total - from);
        ok = TIFFWriteEncodedStrip(tif, uint32_t(s), const_cast<uchar*>(p.data.data() + from), tmsize_t(n)) >= 0;
    }
    // Asked before TIFFWriteDirectory, which resets the current directory and with it the strip
    // sizes.
    if (ok && singleStripBytes && strips == 1)
        *singleStripBytes = qint64(TIFFGetStrileByteCount(tif, 0));
    ok = ok && TIFFWriteDirectory(tif);
    // Closed on failure too, to free the handle, and before the bytes are moved out, since closing
    // may still write. The caller's out changes only on success.
    TIFFClose(tif);
    if (ok)
        out = std::move(mem.data);
    return ok;
}

} // namespace

qint64 TiffStripBytes(qint64 rowBytes, qint64 totalBytes)
{
    // Guards the division below. With the final max the result is at least 1, so EncodeTiff can
    // divide by it.
    if (rowBytes <= 0)
        return std::max<qint64>(totalBytes, 1);
    // As many whole rows as fit in 64 KiB, or a single row when it alone is longer. Rows of 70000
    // bytes give strips of 70000.
    qint64 strip = rowBytes > kTiffMaxStrip ? rowBytes : kTiffMaxStrip / rowBytes * rowBytes;
    if (totalBytes < strip)
        strip = totalBytes;
    return std::max<qint64>(strip, 1);
}

QByteArray BitmapToTIFF(QImage& bitmap, int dpi)
{
    // The copy shares the pixels, so emptying the caller's image loses nothing here. The caller's
    // image is gone even when an exception follows.
    const QImage source = bitmap;
    bitmap = QImage();
    const auto fail = []() {
        return EExportError(QStringLiteral("No se pudo crear la imagen TIFF."));
    };
    if (source.isNull() || source.width() <= 0 || source.height() <= 0)
        throw fail();
    const TTiffPixels pixels = PackTiffPixels(source);
    // Nothing on libtiff's standard error: a failure is reported here.
    const TIFFErrorHandler oldError = TIFFSetErrorHandler(nullptr);
    const TIFFErrorHandler oldWarning = TIFFSetWarningHandler(nullptr);
    QByteArray bytes;
    // Stays -1 when there are several strips, so the comparison below fails and the LZW version is
    // kept.
    qint64 stored = -1;
    bool ok = EncodeTiff(pixels, dpi, true, bytes, &stored);
    // A lone strip that LZW makes no shorter is stored as it is.
    if (ok && stored >= pixels.rowBytes * pixels.height)
        ok = EncodeTiff(pixels, dpi, false, bytes, nullptr);
    TIFFSetErrorHandler(oldError);
    TIFFSetWarningHandler(oldWarning);
    if (!ok)
        throw fail();
    return bytes;
}

void SaveBitmapAsTIFF(const QString& fileName, QImage& bitmap, int dpi)
{
    // Encoding is finished before the file is touched, so a picture that cannot be encoded leaves
    // an existing file alone.
    const QByteArray bytes = BitmapToTIFF(bitmap, dpi);
    QString reason;
    if (!WriteFileChecked(fileName, bytes, &reason))
        throw EExportError(QStringLiteral("No se puede escribir el archivo ") + fileName
                           + QStringLiteral("\n\n(%1)").arg(reason));
}

} // namespace qlx
