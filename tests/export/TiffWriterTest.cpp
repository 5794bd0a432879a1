// The TIFF writer: the fields a reader sees (size, strips, compression,
// resolution, software, colour map), pixels read back by libtiff equal to
// the source, and the picture export's TIFF, GIF and WebP files and EPS
// preview as the installed readers see them.

#include "export/TiffWriter.h"

#include "export/Exporter.h"
#include "grid/Grid.h"
#include "tests/common/TestSupport.h"
#include "tests/grid/GridFakes.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <gtest/gtest.h>
#include <tiffio.h>

namespace qlx {
namespace {

// An empty array stands for a file that cannot be opened as well as for an empty one, so callers
// that index the bytes check the size first.
QByteArray TiffReadFile(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The ASSERT macros return from the function they stand in, so this one must be void, and a failed
// write ends only this helper: the calling test goes on. The file is closed when f goes out of
// scope, so the bytes can be read back as soon as this returns.
void TiffWriteFile(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// The fields of a TIFF file and its pixels, as libtiff reads them.
struct TTiffRead {
    // Turns true only once the pixels are decoded. The other fields start at zero, so a tag that
    // libtiff does not find shows up as 0 in a comparison.
    bool ok = false;
    uint32_t width = 0, height = 0, rowsPerStrip = 0, strips = 0;
    uint16_t bits = 0, samples = 0, compression = 0, photometric = 0;
    float xres = 0, yres = 0;
    uint16_t unit = 0;
    QString software;
    // Entries in each of the three channel arrays, worked out from the bit depth; 0 when the file
    // has no colour map.
    int colorMapEntries = 0;
    QImage pixels;
};

// libtiff opens files by name, so the bytes go through read.tif in the test directory, which each
// call overwrites. On failure the result comes back with ok false, and callers that need the
// pixels assert on it.
TTiffRead TiffRead(const QByteArray& bytes)
{
    TTiffRead r;
    const QString file = test::TempDir() + QStringLiteral("/read.tif");
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return r;
    // Closing flushes what QFile still buffers; without it libtiff could open a file that lacks
    // its tail.
    f.close();
    // The "c" turns off libtiff's strip chopping, which presents a single uncompressed strip as
    // several small ones. With chopping on, the strip counts would not be those written in the
    // file, as for the uncompressed noise picture.
    TIFF* tif = TIFFOpen(QFile::encodeName(file).constData(), "rc");
    if (!tif)
        return r;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &r.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &r.height);
    TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &r.rowsPerStrip);
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &r.bits);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &r.samples);
    TIFFGetField(tif, TIFFTAG_COMPRESSION, &r.compression);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &r.photometric);
    TIFFGetField(tif, TIFFTAG_XRESOLUTION, &r.xres);
    TIFFGetField(tif, TIFFTAG_YRESOLUTION, &r.yres);
    TIFFGetField(tif, TIFFTAG_RESOLUTIONUNIT, &r.unit);
    char* software = nullptr;
    // The string belongs to libtiff and lasts no longer than the open file, so it is copied before
    // TIFFClose.
    if (TIFFGetField(tif, TIFFTAG_SOFTWARE, &software) && software)
        r.software = QString::fromLatin1(software);
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    // libtiff hands over three arrays without a length; each has 2 to the power of the bits per
    // sample, so 16 for 4 bits and 256 for 8. The bits must therefore be read before this.
    if (TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue))
        r.colorMapEntries = 1 << r.bits;
    r.strips = TIFFNumberOfStrips(tif);
    QImage img(int(r.width), int(r.height), QImage::Format_ARGB32);
    // The cast comes before the product so that width times height is not computed in 32 bits.
    std::vector<uint32_t> raster(size_t(r.width) * r.height);
    // Top-left orientation makes row 0 of the raster the top row, as in QImage; libtiff's plain
    // RGBA call puts the bottom row first.
    if (TIFFReadRGBAImageOriented(tif, r.width, r.height, raster.data(), ORIENTATION_TOPLEFT, 0)) {
        for (uint32_t y = 0; y < r.height; ++y)
            for (uint32_t x = 0; x < r.width; ++x) {
                const uint32_t p = raster[size_t(y) * r.width + x];
                // The raster packs red in the low byte while QRgb has blue there, so the channels
                // are taken apart and put together again. Copying the word would swap red and
                // blue.
                img.setPixel(int(x), int(y), qRgb(int(TIFFGetR(p)), int(TIFFGetG(p)), int(TIFFGetB(p))));
            }
        r.pixels = img;
        r.ok = true;
    }
    TIFFClose(tif);
    return r;
}

// True when every pixel of a equals b's, alpha aside.
bool TiffSamePixels(const QImage& a, const QImage& b)
{
    // Sizes come first because pixel() needs coordinates inside both images. Two null images count
    // as equal, so a failed read has to be ruled out before this is called.
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF))
                return false;
    return true;
}

// Diagonal bands: pictures that compress, as grids do.
QImage TiffBands(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB888);
    // Of every 24 steps along x + y, the first 8 are black and the other 16 light. Blue drops by
    // 10 every 50 columns, so x = 120 gives 235; from x = 1300 the value is negative and qRgb
    // keeps its low eight bits, -5 becoming 251.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, ((x + y) / 8) % 3 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255 - (x / 50) * 10));
    return img;
}

// Random pixels give LZW no repeats to shorten, which is how the raw, uncompressed case is
// reached. The fixed seed makes the same picture on every run.
QImage TiffNoise(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB888);
    QRandomGenerator r(7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(int(r.bounded(256)), int(r.bounded(256)), int(r.bounded(256))));
    return img;
}

// An indexed picture whose pixels are table positions, kept in range by the modulo. Callers pass
// at most 256 colours, the limit of an 8-bit index. Green falls below zero from entry 37 on and
// wraps to its low byte: 255 - 259 = -4 gives 252.
QImage TiffPalette(int w, int h, int colours)
{
    QImage img(w, h, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < colours; ++i)
        table << qRgb(i * 255 / colours, 255 - i * 7, (i * 37) % 256);
    img.setColorTable(table);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, uint((x / 3 + y) % colours));
    return img;
}

// A strip holds as many whole rows as fit in 65,536 bytes, but at least one row and no more than
// the whole picture.
TEST(TiffWriter, StripSizes)
{
    struct Case {
        qint64 row, total, strip;
    };
    // With rows of 9,000 bytes, 65,536 / 9,000 leaves 7 whole rows, or 63,000 bytes. A 4-bit row
    // of 1,001 pixels takes 501 bytes, two pixels to a byte rounded up, and 130 such rows make
    // 65,130.
    const std::vector<Case> cases = {
        {300, 30000, 30000}, // 100 × 100 RGB: one strip
        {9000, 27000000, 63000}, // 3000 × 3000 RGB: strips of 7 rows
        {501, 501 * 200, 65130}, // 4-bit, 1,001 wide: 130 rows
        {70000, 700000, 70000}, // a row longer than 64 KiB is a strip
        {65536, 65536 * 3, 65536}, {1, 10, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TiffStripBytes(c.row, c.total), c.strip) << c.row << " " << c.total;
}

// Each picture is written, read back by libtiff and compared field by field, then pixel by pixel.
// The strip counts follow from the strip size: 200 rows at 130 a strip need 2 strips, and 3,000
// rows at 7 need 429.
TEST(TiffWriter, FieldsAndPixels)
{
    struct Case {
        const char* name;
        QImage image;
        int dpi;
        uint32_t strips, rowsPerStrip;
        uint16_t bits, samples, compression, photometric;
        int colorMap;
    };
    // In this format setPixel takes a table position, 0 for white and 1 for black, so one pixel in
    // five is black. The file is expected to hold it at 4 bits with a 16-entry map.
    QImage mono(40, 10, QImage::Format_Mono);
    mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 40; ++x)
            mono.setPixel(x, y, uint((x + y) % 5 == 0));
    // The colour map is counted by bit depth and not by colours used, so the 200-colour picture
    // expects 256 entries.
    const std::vector<Case> cases = {
        {"100 × 100 RGB", TiffBands(100, 100), 300, 1, 100, 8, 3, COMPRESSION_LZW, PHOTOMETRIC_RGB, 0},
        {"4-bit 1,001 wide", TiffPalette(1001, 200, 16), 96, 2, 130, 4, 1, COMPRESSION_LZW, PHOTOMETRIC_PALETTE, 16},
        {"8-bit", TiffPalette(300, 50, 200), 72, 1, 50, 8, 1, COMPRESSION_LZW, PHOTOMETRIC_PALETTE, 256},
        {"one bit as four", mono, 150, 1, 10, 4, 1, COMPRESSION_LZW, PHOTOMETRIC_PALETTE, 16},
        {"noise", TiffNoise(100, 100), 300, 1, 100, 8, 3, COMPRESSION_NONE, PHOTOMETRIC_RGB, 0},
        {"3000 × 3000", TiffBands(3000, 3000), 300, 429, 7, 8, 3, COMPRESSION_LZW, PHOTOMETRIC_RGB, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // BitmapToTIFF leaves its argument null, as checked below, so it gets a copy and c.image
        // remains as the reference for size and pixels.
        QImage bitmap = c.image;
        const QByteArray bytes = BitmapToTIFF(bitmap, c.dpi);
        EXPECT_TRUE(bitmap.isNull());
        // "II" marks little-endian byte order, and the asterisk is the low byte of TIFF's number
        // 42.
        ASSERT_TRUE(bytes.startsWith("II*"));
        const TTiffRead r = TiffRead(bytes);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.width, uint32_t(c.image.width()));
        EXPECT_EQ(r.height, uint32_t(c.image.height()));
        EXPECT_EQ(r.strips, c.strips);
        EXPECT_EQ(r.rowsPerStrip, c.rowsPerStrip);
        EXPECT_EQ(r.bits, c.bits);
        EXPECT_EQ(r.samples, c.samples);
        EXPECT_EQ(r.compression, c.compression);
        EXPECT_EQ(r.photometric, c.photometric);
        EXPECT_EQ(r.colorMapEntries, c.colorMap);
        EXPECT_FLOAT_EQ(r.xres, float(c.dpi));
        EXPECT_FLOAT_EQ(r.yres, float(c.dpi));
        EXPECT_EQ(r.unit, RESUNIT_INCH);
        EXPECT_EQ(r.software, QStringLiteral("Quorlex"));
        EXPECT_TRUE(TiffSamePixels(r.pixels, c.image.convertToFormat(QImage::Format_RGB32)));
    }
    // LZW shortens the bands far below the raw 30,000 bytes.
    QImage small = TiffBands(100, 100);
    EXPECT_LT(BitmapToTIFF(small, 300).size(), 10000);
}

// A null picture must throw before the target is touched: the file keeps its earlier content,
// "old", after the failed save.
TEST(TiffWriter, NoPictureNoFile)
{
    QImage none;
    EXPECT_THROW(BitmapToTIFF(none, 300), EExportError);
    const QString file = test::TempDir() + QStringLiteral("/none.tif");
    TiffWriteFile(file, "old");
    QImage again;
    EXPECT_THROW(SaveBitmapAsTIFF(file, again, 300), EExportError);
    EXPECT_EQ(TiffReadFile(file), QByteArray("old"));
}

// ---------------------------------------------------------------- through the export

QString TiffReaderPath(const char* name)
{
    // Empty when the program is not on the search path, which the tests take as the signal to
    // skip.
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// Returns standard output alone and ignores the exit code, so callers judge the text. A program
// that does not start or runs past the time limit yields an empty string.
QString TiffReaderOutput(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(qlx::test::kPatienceMs)) {
        p.kill();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Google Test builds a new fixture for each test, so a title or other change made to the grid in
// one test does not reach the next.
class TiffPictureFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::Paint(g, {"CAT#.", "A#O..", "RAT#S", ".#...", "DOG.."});
        g.UpdateNumbers();
        dir = test::TempDir();
    }
    // The format name is put into the option list and read back from it, so one list both selects
    // the format and configures the export. The solution is always switched on, which is why tests
    // compare with ExpSolution bitmaps.
    QString Export(const char* format, const QString& name, const QStringList& more)
    {
        TExporter ex(nullptr);
        ex.TheGrid = &g;
        QStringList o{QStringLiteral("format=") + QString::fromUtf8(format), QStringLiteral("Solución=1")};
        o << more;
        const QString file = dir + u'/' + name;
        ex.ExportFormat(ExportFormatFromName(OptionValue(o, QStringLiteral("format"))), o, file);
        return file;
    }
    TGrid g{5, 5};
    QString dir;
};

TEST_F(TiffPictureFiles, TiffGifAndWebPAsTheReadersSeeThem)
{
    const QString identify = TiffReaderPath("identify");
    if (identify.isEmpty())
        GTEST_SKIP() << "ImageMagick (identify) is not installed";
    // Zero bits marks a format other than TIFF, for which the libtiff checks are passed over.
    struct Case {
        const char* name;
        const char* colours;
        const char* format;
        const char* kind; // PseudoClass: a palette image
        uint16_t bits, samples; // of a TIFF
    };
    const std::vector<Case> cases = {
        {"c0.tif", "PicColors=0", "TIFF", "PseudoClass", 4, 1},
        {"c2.tif", "PicColors=2", "TIFF", "DirectClass", 8, 3},
        {"c3.gif", "PicColors=3", "GIF", "PseudoClass", 0, 0},
        {"c3.webp", "PicColors=3", "WEBP", "DirectClass", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = Export("Imagen", QString::fromLatin1(c.name), {"PicRes=96", c.colours});
        // The ImageMagick escapes ask for format, storage class, number of distinct colours and
        // width, with bars between them so the answer splits into three parts.
        const QString out
            = TiffReaderOutput(identify, {QStringLiteral("-format"), QStringLiteral("%m %r|%k|%w"), file}).simplified();
        EXPECT_TRUE(out.startsWith(QString::fromLatin1(c.format) + u' ' + QString::fromLatin1(c.kind)))
            << out.toStdString();
        const QStringList parts = out.split(u'|');
        ASSERT_EQ(parts.size(), 3) << out.toStdString();
        EXPECT_LE(parts[1].toInt(), 256);
        // PicRes=96 in the export and 96 here must agree, or the widths would differ.
        EXPECT_EQ(parts[2].toInt(), g.GetBitmap(ExpSolution, 96).width());
        if (c.bits) {
            const TTiffRead r = TiffRead(TiffReadFile(file));
            EXPECT_EQ(r.bits, c.bits);
            EXPECT_EQ(r.samples, c.samples);
            EXPECT_EQ(r.colorMapEntries, c.bits == 4 ? 16 : 0);
            EXPECT_EQ(r.software, QStringLiteral("Quorlex"));
        }
    }
    // The GIF's colour table holds the picture's colours, at most 256.
    const QByteArray gif = TiffReadFile(dir + QStringLiteral("/c3.gif"));
    // A GIF's signature and screen descriptor take 13 bytes. Byte 10 holds the descriptor's flags,
    // whose top bit says that a global colour table follows.
    ASSERT_GT(gif.size(), 13);
    EXPECT_TRUE(gif.startsWith("GIF89a"));
    EXPECT_TRUE(uint8_t(gif[10]) & 0x80);
    // At 300 dots per inch a TIFF of the 5 × 5 puzzle is no longer raw.
    const QString big = Export("Imagen", QStringLiteral("r.tif"), {"PicRes=300", "PicColors=2"});
    EXPECT_LT(QFileInfo(big).size(), 100000);
    const TTiffRead r = TiffRead(TiffReadFile(big));
    EXPECT_EQ(r.compression, COMPRESSION_LZW);
    EXPECT_FLOAT_EQ(r.xres, 300.0f);
}

// An EPS with a preview starts with a binary header that gives the place and length of each part.
// The test cuts the TIFF out by those numbers, compares it with a freshly drawn bitmap, and has
// Ghostscript render the whole file.
TEST_F(TiffPictureFiles, EpsPreviewIsATiffTheReadersOpen)
{
    const QString gs = TiffReaderPath("gs");
    if (gs.isEmpty())
        GTEST_SKIP() << "Ghostscript (gs) is not installed";
    const QString eps = Export("EPS", QStringLiteral("p.eps"), {"EPSBasicPS=1", "EPSIncTiffPrev=1"});
    const QByteArray bytes = TiffReadFile(eps);
    ASSERT_GT(bytes.size(), 30);
    ASSERT_TRUE(bytes.startsWith("\xC5\xD0\xD3\xC6"));
    // Each byte goes through uint8_t because char may be signed: 0xFF would otherwise widen to
    // 0xFFFFFFFF and spoil the higher bytes.
    auto le32 = [&](int at) {
        return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8
            | uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
    };
    const uint32_t tiffAt = le32(20), tiffLen = le32(24);
    // The preview must be the last part and end exactly at the end of the file. The sum is done in
    // 64 bits so that large header values cannot wrap round to a match.
    ASSERT_EQ(qint64(tiffAt) + tiffLen, bytes.size());
    const QByteArray preview = bytes.mid(tiffAt, tiffLen);
    const TTiffRead r = TiffRead(preview);
    ASSERT_TRUE(r.ok);
    EXPECT_FLOAT_EQ(r.xres, 72.0f);
    EXPECT_EQ(r.software, QStringLiteral("Quorlex"));
    QImage drawn = g.GetBitmap(ExpSolution, 72, -1, false, TColorDepth::cd24bit);
    EXPECT_TRUE(TiffSamePixels(r.pixels, drawn.convertToFormat(QImage::Format_RGB32)));
    const QString tiffinfo = TiffReaderPath("tiffinfo");
    // tiffinfo is an optional second reader; without it just this block is left out.
    if (!tiffinfo.isEmpty()) {
        TiffWriteFile(dir + QStringLiteral("/preview.tif"), preview);
        const QString info = TiffReaderOutput(tiffinfo, {dir + QStringLiteral("/preview.tif")});
        EXPECT_TRUE(info.contains(QStringLiteral("Software: Quorlex"))) << info.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral("Compression Scheme: LZW"))) << info.toStdString();
    }
    // Ghostscript renders the PostScript part of the file.
    const QString png = dir + QStringLiteral("/eps.png");
    QProcess p;
    // -dBATCH makes Ghostscript quit after the file instead of waiting at its prompt until the
    // time limit, and -dEPSCrop cuts the page to the bounding box.
    p.start(
        gs,
        {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-sDEVICE=png16m", "-r72", "-sOutputFile=" + png, eps});
    ASSERT_TRUE(p.waitForFinished(qlx::test::kPatienceMs));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_FALSE(QImage(png).isNull());
}

// With a title the header runs PS-Adobe, Title, Creator, CreationDate. Without one Creator moves
// up to the second line, yet the date must stay on the fourth.
TEST_F(TiffPictureFiles, GeneralEpsIsDatedOnLineFourWithOrWithoutATitle)
{
    if (TiffReaderPath("gs").isEmpty())
        GTEST_SKIP() << "Ghostscript (gs) is not installed";
    for (const bool titled : {true, false}) {
        SCOPED_TRACE(titled);
        // Both passes share one grid, so the untitled pass has to clear the title explicitly.
        g.Texts().TitleText = titled ? QStringLiteral("Cinco") : QString();
        const QString eps = Export("EPS", QStringLiteral("adv.eps"), {"EPSAdvancedPS=1"});
        const QList<QByteArray> lines = TiffReadFile(eps).split('\n');
        ASSERT_GT(lines.size(), 4);
        EXPECT_TRUE(lines[0].startsWith("%!PS-Adobe"));
        EXPECT_EQ(lines[1].startsWith("%%Title: Cinco"), titled);
        EXPECT_TRUE(lines[titled ? 2 : 1].startsWith("%%Creator: Quorlex 11"));
        EXPECT_TRUE(lines[3].startsWith("%%CreationDate: "));
        // Counting over the whole file catches a second date line, which the check of the fourth
        // line alone would miss.
        int dates = 0;
        for (const QByteArray& l : lines)
            dates += l.startsWith("%%CreationDate:");
        EXPECT_EQ(dates, 1);
    }
}

} // namespace
} // namespace qlx
