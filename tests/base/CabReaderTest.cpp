/*
 * Checks the cabinet reader against small cabinets that MakeCabinet builds in memory and WriteCab
 * puts into a temporary folder. The tests extract or list them with handlers that record, change
 * or stop the work, then compare the files on disk with the fixture's data. Damaged cabinets,
 * names that lead out of the target folder and aborts must raise ESTCabinet. The fixture class
 * pins the ANSI code page, because entry names are stored as bytes and their accents depend on it.
 */
#include "base/CabReader.h"
#include "platform/Locale.h"

#include "CabFixture.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// Creates the folder if needed. It uses EXPECT because ASSERT cannot be used in a function that
// returns a value. The file is closed, and so flushed, when f goes out of scope, before a reader
// opens it.
QString WriteCab(const QString& folder, const QString& name, const QByteArray& bytes)
{
    QDir().mkpath(folder);
    const QString path = folder + u'/' + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// The marker makes a missing file differ from an empty one in a comparison.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Gives paths relative to folder with forward slashes, sorted by name at each level. Folders
// appear only through their files, so an empty or missing folder gives an empty list, and hidden
// files are left out.
QStringList FilesBelow(const QString& folder)
{
    QStringList out;
    QDir dir(folder);
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (fi.isDir()) {
            for (const QString& sub : FilesBelow(fi.filePath()))
                out << fi.fileName() + u'/' + sub;
        } else {
            out << fi.fileName();
        }
    }
    return out;
}

class CabReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = TempDir();
        // The code page outlives a single test, so the former one is kept and put back in
        // TearDown.
        savedCodePage = SystemAnsiCodePage();
        SetSystemAnsiCodePage(1252);
    }
    void TearDown() override { SetSystemAnsiCodePage(savedCodePage); }
    QString dir;
    uint32_t savedCodePage = 1252;
};

// The bytes ed and f3 are í and ó in code page 1252. A hex escape runs on over any hex digit that
// follows, which the p and n after them are not. The second entry's data has an explicit length
// because its zero byte would otherwise end it after two bytes.
const QList<TCabFixtureEntry> kCabFixtureEntries = {
    {"Default.lst", "casa;50\nperro;40\n"},
    {"Plantillas\\Cr\xedptico.ctm", QByteArray("\x01\x02\x00\x03", 4)},
    {"Canci\xf3n.txt", "la la la"},
};

} // namespace

TEST_F(CabReaderTest, ExtractsOneCabinetWithItsFoldersAndNames)
{
    const QString cab = WriteCab(dir, "old.cab", MakeCabinet(kCabFixtureEntries));
    TSTCabReader reader;
    QStringList infos;
    reader.OnCabinetInfo = [&](const QString& next, const QString&, const QString&, int setId, int cabNo, bool&) {
        // "7 0 []" below reads as set 7, cabinet 0 and no next cabinet.
        infos << QStringLiteral("%1 %2 [%3]").arg(setId).arg(cabNo).arg(next);
    };
    QStringList closed;
    reader.OnCloseFile = [&](const QString& src, uint16_t, uint16_t, uint16_t, int, const QString& dst, bool&) {
        closed << src + " -> " + QFileInfo(dst).fileName();
    };
    reader.ExtractFiles(cab, dir + "/out");
    EXPECT_EQ(infos, QStringList{"7 0 []"});
    // The backslash in the stored name has become a folder, and the accents are decoded from the
    // code page.
    EXPECT_EQ(FilesBelow(dir + "/out"),
              (QStringList{QStringLiteral("Canción.txt"), "Default.lst", QStringLiteral("Plantillas/Críptico.ctm")}));
    EXPECT_EQ(ReadAll(dir + "/out/Default.lst"), kCabFixtureEntries[0].Data);
    EXPECT_EQ(ReadAll(dir + QStringLiteral("/out/Plantillas/Críptico.ctm")), kCabFixtureEntries[1].Data);
    EXPECT_EQ(ReadAll(dir + QStringLiteral("/out/Canción.txt")), kCabFixtureEntries[2].Data);
    EXPECT_EQ(closed.size(), 3);
    // Cabinets store times in steps of two seconds, so an even second is needed for an exact
    // match.
    EXPECT_EQ(QFileInfo(dir + "/out/Default.lst").lastModified(), QDateTime(QDate(2020, 5, 17), QTime(12, 30, 10)));
}

// Listing reports names as the header has them, with the backslash kept, where extraction turns it
// into a folder.
TEST_F(CabReaderTest, ListsTheEntriesOfTheHeader)
{
    const QString cab = WriteCab(dir, "old.cab", MakeCabinet(kCabFixtureEntries));
    TSTCabReader reader;
    QStringList seen;
    EXPECT_TRUE(reader.EnumFilesEntries(
        cab, [&](const QString& name, uint32_t size, uint16_t, uint16_t, uint16_t, uint16_t attrs, bool&) {
            seen << QStringLiteral("%1 %2 %3").arg(name).arg(size).arg(attrs);
        }));
    // Name, size and attributes: the first file has 8 + 9 = 17 bytes, line ends included.
    EXPECT_EQ(seen,
              (QStringList{"Default.lst 17 32", QStringLiteral("Plantillas\\Críptico.ctm 4 32"),
                           QStringLiteral("Canción.txt 8 32")}));
    // The callback may stop the listing.
    int calls = 0;
    reader.EnumFilesEntries(cab, [&](const QString&, uint32_t, uint16_t, uint16_t, uint16_t, uint16_t, bool& abort) {
        ++calls;
        abort = true;
    });
    // One call out of three entries shows that the flag takes effect straight after the first.
    EXPECT_EQ(calls, 1);
    const QString notCab = WriteCab(dir, "plain.txt", "hello, this is no cabinet at all....................");
    // A file in another format gives false here and no exception.
    EXPECT_FALSE(reader.EnumFilesEntries(notCab, [](auto&&...) {}));
}

TEST_F(CabReaderTest, IsCabinetReadsTheHeader)
{
    TCabFixtureSet set;
    // Only a next name is set, so hasnext is true and hasprev false, although index 2 is not the
    // first of a set.
    set.NextName = "next.cab";
    set.Index = 2;
    const QString cab = WriteCab(dir, "old.cab", MakeCabinet(kCabFixtureEntries, set));
    TSTCabReader reader;
    TFDICABINETINFO info;
    ASSERT_TRUE(reader.IsCabinet(cab, info));
    EXPECT_EQ(info.cFiles, 3);
    EXPECT_EQ(info.cFolders, 1);
    EXPECT_EQ(info.setID, 7);
    EXPECT_EQ(info.iCabinet, 2);
    EXPECT_TRUE(info.hasnext);
    EXPECT_FALSE(info.hasprev);
    // Wrong content is answered with false, while a file that is not there raises, as the next
    // step checks.
    EXPECT_FALSE(reader.IsCabinet(WriteCab(dir, "x.bin", QByteArray(64, 'x')), info));
    try {
        reader.IsCabinet(dir + "/missing.cab", info);
        FAIL() << "a missing file raises";
    } catch (const ESTCabinet& e) {
        EXPECT_EQ(e.FCabError, FDIERROR_CABINET_NOT_FOUND);
        // Only the beginning is compared; more text may follow the code.
        EXPECT_TRUE(e.Message().startsWith("Cabinet not found [0x0001]")) << e.Message().toStdString();
    }
}

// Both cabinets are on disk in both cases, so a missing b.txt in the second case comes from the
// option and not from a missing file.
TEST_F(CabReaderTest, ASetIsReadOnceEachAndOneVolumeStopsAfterTheFirst)
{
    struct Case {
        const char* what;
        uint32_t options;
        QStringList files;
        int infos;
    };
    const Case cases[] = {
        {"the whole set", 0, {"a.txt", "b.txt"}, 2},
        {"one cabinet then stop", cefsoProcessOnlyOneVolume, {"a.txt"}, 1},
    };
    for (const Case& c : cases) {
        // The option's number names the folder, which keeps one case's output from being counted
        // in the other.
        const QString folder = dir + "/" + QString::number(c.options);
        TCabFixtureSet first;
        first.NextName = "two.cab";
        TCabFixtureSet second;
        second.PrevName = "one.cab";
        second.Index = 1;
        const QString cab = WriteCab(folder, "one.cab", MakeCabinet({{"a.txt", "first"}}, first));
        WriteCab(folder, "two.cab", MakeCabinet({{"b.txt", "second"}}, second));
        TSTCabReader reader;
        int infos = 0;
        reader.OnCabinetInfo = [&](auto&&...) {
            ++infos;
        };
        reader.ExtractFiles(cab, folder + "/out", c.options);
        EXPECT_EQ(FilesBelow(folder + "/out"), c.files) << c.what;
        EXPECT_EQ(infos, c.infos) << c.what;
    }
}

// The next name leads back to the same file. Following it blindly would never end, so one info and
// one copy show that the chain stops at a cabinet already read.
TEST_F(CabReaderTest, ACabinetNamingItselfIsReadOnce)
{
    TCabFixtureSet set;
    set.NextName = "self.cab";
    const QString cab = WriteCab(dir, "self.cab", MakeCabinet({{"a.txt", "once"}}, set));
    TSTCabReader reader;
    int infos = 0, copies = 0;
    reader.OnCabinetInfo = [&](auto&&...) {
        ++infos;
    };
    reader.OnCopyFile = [&](auto&&...) {
        ++copies;
    };
    reader.ExtractFiles(cab, dir + "/out");
    EXPECT_EQ(infos, 1);
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(ReadAll(dir + "/out/a.txt"), "once");
}

// Clearing the destination leaves out that one file without an error, and the later entries are
// still extracted.
TEST_F(CabReaderTest, AnEmptiedDestinationSkipsTheFile)
{
    const QString cab = WriteCab(dir, "old.cab", MakeCabinet(kCabFixtureEntries));
    TSTCabReader reader;
    reader.OnCopyFile = [](const QString& src, uint32_t, uint16_t, uint16_t, uint16_t, int, QString& dst, bool&) {
        if (src == "Default.lst")
            dst.clear();
    };
    reader.ExtractFiles(cab, dir + "/out");
    EXPECT_FALSE(QFileInfo::exists(dir + "/out/Default.lst"));
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/out/Canción.txt")));
}

// The option decides whether a read-only file already in place survives. In both cases the other
// entries must still come out, so a kept file is no reason to stop.
TEST_F(CabReaderTest, ReadOnlyTargets)
{
    struct Case {
        const char* what;
        uint32_t options;
        QByteArray expected;
    };
    const Case cases[] = {
        {"kept", croDontOverwriteReadOnlyFiles, "mine"},
        {"replaced", 0, kCabFixtureEntries[0].Data},
    };
    for (const Case& c : cases) {
        const QString out = dir + "/out" + QString::number(c.options);
        QDir().mkpath(out);
        QFile mine(out + "/Default.lst");
        ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
        mine.write("mine");
        // Closed before the permissions change, so that "mine" is on disk when the reader meets
        // the file.
        mine.close();
        QFile::setPermissions(out + "/Default.lst", QFileDevice::ReadOwner);
        const QString cab = WriteCab(dir, "old.cab", MakeCabinet(kCabFixtureEntries));
        TSTCabReader reader;
        // The options go in through the member here, not through the third argument of
        // ExtractFiles.
        reader.FOptions = c.options;
        reader.ExtractFiles(cab, out);
        EXPECT_EQ(ReadAll(out + "/Default.lst"), c.expected) << c.what;
        EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/Canción.txt"))) << c.what;
    }
}

// Each kind of damage has its own code and text. Cutting the cabinet to 40 bytes leaves the
// signature intact, so it counts as corrupt and not as a foreign format.
TEST_F(CabReaderTest, BrokenCabinetsRaiseTheirTexts)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        int code;
        const char* text;
    };
    QByteArray badSignature = MakeCabinet(kCabFixtureEntries);
    badSignature[0] = 'X';
    TCabFixtureSet bad;
    bad.BadChecksum = true;
    const Case cases[] = {
        {"bad signature", badSignature, FDIERROR_NOT_A_CABINET,
         "Cabinet file does not have the correct format [0x0002]"},
        {"corrupt block", MakeCabinet(kCabFixtureEntries, bad), FDIERROR_CORRUPT_CABINET,
         "Cabinet file is corrupt [0x0004]"},
        {"cut short", MakeCabinet(kCabFixtureEntries).left(40), FDIERROR_CORRUPT_CABINET,
         "Cabinet file is corrupt [0x0004]"},
    };
    for (const Case& c : cases) {
        // Each case has its own folder, such as "out_bad_signature", so leftovers can be traced to
        // it.
        const QString out = dir + "/out_" + QString::fromLatin1(c.what).replace(' ', '_');
        const QString cab = WriteCab(dir, "broken.cab", c.bytes);
        TSTCabReader reader;
        try {
            reader.ExtractFiles(cab, out);
            // Records the failure and goes on, so that the remaining cases still run.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const ESTCabinet& e) {
            EXPECT_EQ(e.FCabError, c.code) << c.what;
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.text)) << c.what;
        }
        // Nothing half-written is left.
        for (const QString& f : FilesBelow(out))
            EXPECT_FALSE(f.endsWith(".~cab")) << c.what << " " << f.toStdString();
    }
}

// The names climb out of the folder directly or by way of a subfolder, start at a root with either
// slash, carry a drive letter, or are 257 bytes long.
TEST_F(CabReaderTest, UnsafeNamesRefuseTheCabinetBeforeAnythingIsWritten)
{
    const QByteArray longName = QByteArray(257, 'a');
    const QList<QByteArray> names
        = {"..\\evil.txt", "sub\\..\\..\\evil.txt", "\\etc\\evil.txt", "/tmp/evil.txt", "C:\\evil.txt", longName};
    for (const QByteArray& name : names) {
        const QString out = dir + "/out";
        // Cleared for each name, so that a file left by one round cannot affect the next.
        QDir(out).removeRecursively();
        // The harmless entry comes first on purpose: an empty output folder then shows that the
        // names were checked before any file was written.
        const QString cab = WriteCab(dir, "evil.cab", MakeCabinet({{"good.txt", "good"}, {name, "evil"}}));
        TSTCabReader reader;
        EXPECT_THROW(reader.ExtractFiles(cab, out), ESTCabinet) << name.toStdString();
        EXPECT_TRUE(FilesBelow(out).isEmpty()) << name.toStdString();
        // This is where "..\evil.txt" and "sub\..\..\evil.txt" would land when resolved from the
        // out folder.
        EXPECT_FALSE(QFileInfo::exists(dir + "/evil.txt"));
    }
}

// A destination set by the handler is held to the target folder as well: the entry's own name is
// harmless here, and "elsewhere" lies beside "out".
TEST_F(CabReaderTest, ADestinationChangedToOutsideIsRefused)
{
    const QString cab = WriteCab(dir, "old.cab", MakeCabinet({{"a.txt", "x"}}));
    TSTCabReader reader;
    reader.OnCopyFile = [&](const QString&, uint32_t, uint16_t, uint16_t, uint16_t, int, QString& dst, bool&) {
        dst = dir + "/elsewhere/a.txt";
    };
    EXPECT_THROW(reader.ExtractFiles(cab, dir + "/out"), ESTCabinet);
    EXPECT_FALSE(QFileInfo::exists(dir + "/elsewhere/a.txt"));
}

// The flag is raised at the first file, so nothing may be left in the output folder. The abort
// reaches the caller as an ESTCabinet with its own text.
TEST_F(CabReaderTest, AnAbortFromAHandlerStops)
{
    const QString cab = WriteCab(dir, "old.cab", MakeCabinet(kCabFixtureEntries));
    TSTCabReader reader;
    reader.OnCopyFile = [](const QString&, uint32_t, uint16_t, uint16_t, uint16_t, int, QString&, bool& abort) {
        abort = true;
    };
    try {
        reader.ExtractFiles(cab, dir + "/out");
        FAIL() << "no error";
    } catch (const ESTCabinet& e) {
        EXPECT_EQ(e.Message(), "Backup aborted [0x000b]");
    }
    EXPECT_TRUE(FilesBelow(dir + "/out").isEmpty());
}

TEST(CabReaderTexts, ErrorTexts)
{
    EXPECT_EQ(CabErrorText(0), "No error");
    EXPECT_EQ(CabErrorText(9), "Cabinets in a set do not have the same RESERVE sizes");
    // 12 and -1 lie on either side of the known codes and share one text.
    EXPECT_EQ(CabErrorText(12), "Unknown extract error");
    EXPECT_EQ(CabErrorText(-1), "Unknown extract error");
    // An exception without an error code reads "Unknown extract error", not the "No error" that
    // CabErrorText gives for 0.
    EXPECT_EQ(ESTCabinet(FDIERROR_NONE).Message(), "Unknown extract error");
    EXPECT_TRUE(
        ESTCabinet(FDIERROR_TARGET_FILE, 28).Message().startsWith("Failure writing to target file [0x0008].\n"));
    // The second argument is a system error, shown in hex at the end: 28 is 0x1c. The wording
    // between depends on the system, so only the start and the end are compared.
    EXPECT_TRUE(ESTCabinet(FDIERROR_TARGET_FILE, 28).Message().endsWith(" [0x001c]."));
}
