// Every kind of export, the web pictures, print headers, template settings
// and saved export settings on a disk that fills up: the old file stays byte
// for byte and the error names the cause.

#include "FailingDisk.h"
#include "TestSupport.h"
#include "base/CheckedFile.h"
#include "base/Exceptions.h"
#include "export/Exporter.h"
#include "export/JavaAppProps.h"
#include "print/Printout.h"
#include "export/WebExporter.h"
#include "grid/Grid.h"
#include "gridio/XmlPuzzle.h"
#include "tests/grid/GridFakes.h"
#include "FakeExportHost.h"
#include "WebFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <pugixml.hpp>

#include <gtest/gtest.h>

#include <sstream>

#include <cerrno>
#include <unistd.h>

namespace qlx::test {
namespace {

// Where the disk is to fill up, in bytes: at once, halfway and one byte short of the old file's
// size. A 1000-byte file gives 0, 500 and 999. The file must exist and hold something, since a
// size of 0 would make the last cut -1. Callers pass the result as an argument, so it is worked
// out before the failing writes begin.
std::vector<long long> Cuts(const QString& file)
{
    const long long size = QFileInfo(file).size();
    return {0, size / 2, size - 1};
}

} // namespace

// Each kind is exported once for real and then again over its own result while the disk fills up.
// The same kinds are then tried on folders that cannot take a file, where the message has to carry
// the system's reason.
TEST(ExportWriteFailure, EveryKindKeepsTheOldFile)
{
    FakeGridHost host;
    TGrid g(9, 9, &host);
    Paint(g,
          {"CAT#DOGS.", "A#O......", "BOW......", ".........", "....#....", ".........", ".........", ".........",
           "........."});
    g.GetNewNumbers();
    g.ClueSettings().ClueFont = TFont(QStringLiteral("DejaVu Sans"), 10);
    g.Look().Font = TFont(QStringLiteral("DejaVu Sans"), 10);
    g.Texts().TitleText = QStringLiteral("Título");
    const QString dir = TempDir();
    QDir().mkpath(dir + QStringLiteral("/Exports"));
    FakeExportHost eh(dir + QStringLiteral("/Exports"));
    TExporter e(&eh);
    e.TheGrid = &g;
    struct Kind {
        const char* name;
        QStringList options;
    };
    // The "filter" line matters as much as the "format" line: "picture" and "bitmap" have the same
    // format, Imagen, and differ only in PNG and BMP.
    const std::vector<Kind> kinds = {
        {"text", OptionLines({"format=Texto sin formato", "filter=Texto sin formato|*.txt", "Solución=1"})},
        {"rich text", OptionLines({"format=Texto enriquecido", "filter=Texto enriquecido|*.rtf", "Puzzle=1"})},
        {"PDF", OptionLines({"format=PDF", "filter=PDF|*.pdf", "Puzzle=1"})},
        {"picture", OptionLines({"format=Imagen", "filter=PNG|*.png", "Puzzle=1"})},
        {"bitmap", OptionLines({"format=Imagen", "filter=BMP|*.bmp", "Puzzle=1"})},
        {"EPS", OptionLines({"format=EPS", "filter=EPS|*.eps", "Puzzle=1"})},
        {"metafile", OptionLines({"format=Metarchivo", "filter=Metarchivo|*.emf", "Puzzle=1"})},
        {"XML", OptionLines({"format=Rompecabezas XML", "filter=Rompecabezas XML|*.xml", "Datos de rompecabezas=1"})},
        {"Across Lite",
         OptionLines({"format=Across Lite (puz)", "filter=Across Lite|*.puz", "Datos de rompecabezas=1"})},
        {"ipuz", OptionLines({"format=ipuz", "filter=ipuz|*.ipuz", "Datos de rompecabezas=1"})},
        {"Crossdown", OptionLines({"format=Crossdown", "filter=Crossdown|*.xwd", "Datos de rompecabezas=1"})},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        // Gives each kind its own target, so no kind writes over another's file: "rich text"
        // becomes out_rich_text.qlx.
        const QString target
            = dir + QStringLiteral("/out_") + QString::fromLatin1(k.name).replace(u' ', u'_') + QStringLiteral(".qlx");
        QString file;
        // The checks go on with the path the export returns, not with the target handed in.
        ASSERT_NO_THROW(file = e.ExportFileOptions(k.options, QString(), target));
        ASSERT_TRUE(QFileInfo(file).size() > 0);
        ExpectFullDiskKeeps(
            file, [&] { return MessageOf([&] { e.ExportFileOptions(k.options, QString(), target); }); }, Cuts(file));
    }

    // A folder the program may not write in: every kind gives the system's
    // reason, never a guess that the file is open elsewhere, and writes
    // nothing. Run as root, a folder's modes do not stop a write: a read-only
    // file system does, and so do a missing folder and a file in the way.
    QString readOnly = dir + QStringLiteral("/readonly");
    QDir().mkpath(readOnly);
    // The && order counts: errno tells why access failed only once that call has returned an
    // error. If /proc/sys is no read-only file system either, the name is cleared and the loop
    // below skips this folder.
    if (::geteuid() != 0)
        QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner);
    else if (::access("/proc/sys", W_OK) != 0 && errno == EROFS)
        readOnly = QStringLiteral("/proc/sys");
    else
        readOnly.clear();
    {
        // The inner block ends the QFile's life and so closes it before the exports try to use
        // "afile" as a folder.
        QFile f(dir + QStringLiteral("/afile"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    for (const QString& folder : {readOnly, dir + QStringLiteral("/missing"), dir + QStringLiteral("/afile")}) {
        if (folder.isEmpty())
            continue;
        // The reason is asked for x.txt while the exports go to x.qlx, so the exact match below
        // holds only if the reason depends on the folder and not on the file name.
        const QString reason = WhyNotReplaceable(folder + QStringLiteral("/x.txt"));
        ASSERT_FALSE(reason.isEmpty()) << folder.toStdString();
        for (const Kind& k : kinds) {
            SCOPED_TRACE(k.name);
            const QString message = MessageOf([&] { e.ExportFileOptions(k.options, QString(), folder + "/x.qlx"); });
            EXPECT_EQ(message, QStringLiteral("No puede escribir en el archivo: %1.").arg(reason))
                << folder.toStdString();
            // Judged apart from the match above, which would still pass if the reason itself
            // blamed another program.
            EXPECT_FALSE(message.contains(QStringLiteral("otro programa")));
        }
    }
    if (::geteuid() != 0)
        QFile::setPermissions(dir + QStringLiteral("/readonly"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // A saved export setting, and a setting name that is no file name.
    e.SaveSetting(QStringLiteral("Mío"), kinds[0].options);
    const QString setting = e.ExportFileFileName(QStringLiteral("Mío"));
    // Saving again under the same name has to replace the file from the first save, which gives
    // the full disk an old file to spare.
    ExpectFullDiskKeeps(
        setting, [&] { return MessageOf([&] { e.SaveSetting(QStringLiteral("Mío"), kinds[0].options); }); },
        Cuts(setting));
    // Both names mean a folder on disk, so no settings file can be called that.
    for (const char* name : {"..", "."})
        EXPECT_THROW(e.SaveSetting(QString::fromLatin1(name), kinds[0].options), EExportError) << name;
    // Hidden files are listed too, so a temporary file left by a failed save or a refused name
    // would show up here.
    EXPECT_EQ(QDir(dir + QStringLiteral("/Exports")).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Mío.exp")});
}

// The web pictures (below and above 16 KiB), print headers and template
// settings files.
TEST(ExportWriteFailure, PicturesHeadersAndSettingsFiles)
{
    const QString dir = TempDir();
    for (const int side : {40, 400}) {
        QImage image(side, side, QImage::Format_RGB32);
        // Colours that change from pixel to pixel keep the pictures from packing down small. At x
        // = 7 the red is 259 & 255 = 3.
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                image.setPixel(x, y, qRgb((x * 37) & 255, (y * 91) & 255, (x * y) & 255));
        const QString png = dir + QStringLiteral("/p%1.png").arg(side);
        const QString gif = dir + QStringLiteral("/p%1.gif").arg(side);
        WritePNG(image, png);
        // The GIF writer gets its own QImage, so the pixels of image stay as they are for the
        // later writes, whatever the call does to its argument.
        QImage forGif = image;
        SaveBitmapAsGIF(forGif, gif);
        if (side == 400) {
            ASSERT_GT(QFileInfo(png).size(), 16384);
            ASSERT_GT(QFileInfo(gif).size(), 16384);
        }
        ExpectFullDiskKeeps(
            png, [&] { return MessageOf([&] { WritePNG(image, png); }); }, Cuts(png));
        ExpectFullDiskKeeps(
            gif,
            [&] {
                return MessageOf([&] {
                    // A new copy for each attempt lets every cut start from the same picture.
                    QImage copy = image;
                    SaveBitmapAsGIF(copy, gif);
                });
            },
            Cuts(gif));
    }

    const QString headers = dir + QStringLiteral("/settings.bin");
    WriteDefaultHeaders(headers, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    ExpectFullDiskKeeps(
        headers,
        [&] {
            // The second write carries other texts than the first, so a replaced file would differ
            // from the old one even if it were complete.
            return MessageOf([&] {
                WriteDefaultHeaders(headers, {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")});
            });
        },
        Cuts(headers));

    // The interactive puzzle's zipped file.
    const QString jpz = dir + QStringLiteral("/Puz.jpz");
    QByteArray xml("<?xml version=\"1.0\"?><crossword-compiler-applet>");
    // Numbers without a simple pattern give the zip something to store: i = 126 gives 997794, and
    // i = 127 gives 1005713 - 1000003 = 5710.
    for (int i = 0; i < 2000; ++i)
        xml += QByteArray::number(i * 7919 % 1000003) + ' ';
    xml += "</crossword-compiler-applet>";
    WriteJPZ(jpz, xml);
    ASSERT_GT(QFileInfo(jpz).size(), 100);
    ExpectFullDiskKeeps(
        jpz, [&] { return MessageOf([&] { WriteJPZ(jpz, xml + "<!-- 2 -->"); }); }, Cuts(jpz));
    // The failed writes carried an extra comment at the end; reading back the plain xml shows that
    // the first file is still there and still unpacks.
    EXPECT_EQ(XmlFromAppletFile(ReadBytes(jpz)), xml);

    const QString set = dir + QStringLiteral("/Mine.set");
    TJavaAppProps props;
    WriteJavaSetFile(set, props);
    ExpectFullDiskKeeps(
        set, [&] { return MessageOf([&] { WriteJavaSetFile(set, props); }); }, Cuts(set));
}

} // namespace qlx::test
