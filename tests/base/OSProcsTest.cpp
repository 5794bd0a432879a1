/*
 * Checks the operating-system helpers against real files, child processes and environment
 * variables. Most tests build their input in a folder from test::TempDir(), call a helper, then
 * look at the disk again to see what it did. Several helpers read settings that hold for the whole
 * process, such as the URL opener, the power-supply root, the meminfo path or XDG_DATA_DIRS, so a
 * test that changes one puts a normal value back for the tests that follow. Questions to the user
 * are answered from a queue that must be filled before the call that asks.
 */
#include "base/Exceptions.h"
#include "base/GeneralProcs.h"
#include "base/OSProcs.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace qlx;

namespace {

// Opening with WriteOnly empties an existing file, so a second call replaces the content. A failed
// ASSERT leaves only this helper, not the calling test, which then goes on without the file.
void WriteFile(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A missing file and an empty one both give an empty array. Comparing with non-empty bytes
// therefore also proves that the file exists.
QByteArray ReadFile(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Call this after WriteFile, since writing sets the modification time to now. ReadWrite keeps the
// content, where WriteOnly would empty the file.
void SetDate(const QString& file, const QDateTime& when)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

// Records the addresses that would be opened.
class UrlRecorder {
public:
    // The installed function holds a pointer to this object and answers true, so OpenURL sees a
    // successful opening while nothing is really opened. SetUrlOpener hands back the opener it
    // replaces, which is kept for the destructor.
    UrlRecorder()
    {
        m_old = SetUrlOpener([this](const QUrl& u) {
            opened.push_back(u.toString());
            return true;
        });
    }
    ~UrlRecorder()
    {
        // The opener must go back before this object dies, or a later OpenURL would call into a
        // destroyed recorder.
        SetUrlOpener(m_old);
        // Also cleared here, so that a test which leaves early through a failed ASSERT does not
        // keep addresses switched off for the next one.
        SetNoURLs(false);
    }
    std::vector<QString> opened;

private:
    UrlOpener m_old;
};

} // namespace

// ---- Folders and files ---------------------------------------------------------

TEST(OSProcs, SpecialFoldersFollowTheUserFolders)
{
    // The helper adds the closing slash that writableLocation leaves out, so a file name can be
    // appended directly.
    EXPECT_EQ(GetSpecialFolder(1), QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/");
    EXPECT_EQ(GetSpecialFolder(4), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/");
    EXPECT_TRUE(GetSpecialFolder(20).endsWith('/'));
    EXPECT_TRUE(QFileInfo(GetSpecialFolder(20)).isDir());
    // A known number without a folder gives an empty string, while a number the helper cannot
    // resolve, 25 below, throws.
    EXPECT_EQ(GetSpecialFolder(5), ""); // no favourites here
    try {
        GetSpecialFolder(25);
        // Reached only when nothing was thrown; FAIL then ends the test.
        FAIL() << "no error";
    } catch (const SimpleMessageException& e) {
        EXPECT_EQ(e.Message(), "GetSpecialFolder: Error on ShGetSpecialFolderPath (25)");
    }
}

TEST(OSProcs, TempFilesAreNewEmptyAndUnpredictable)
{
    // GetTempFile creates the file and does not just choose a name, so the caller has to delete
    // it, as the loop does.
    const QString a = GetTempFile();
    const QString b = GetTempFile();
    EXPECT_NE(a, b);
    for (const QString& f : {a, b}) {
        const QFileInfo fi(f);
        EXPECT_TRUE(fi.isFile());
        EXPECT_EQ(fi.size(), 0);
        EXPECT_TRUE(fi.fileName().startsWith("tmp"));
        // The prefix has three characters, so nine leave at least six for the rest of the name.
        EXPECT_GE(fi.fileName().size(), 9); // a random part follows the prefix
        // Canonical paths are compared because the temporary folder may be reached through a
        // symbolic link.
        EXPECT_EQ(QDir(fi.absolutePath()).canonicalPath(), QDir(QDir::tempPath()).canonicalPath());
        QFile::remove(f);
    }
}

TEST(OSProcs, StaleWorkFoldersOfEndedRunsGoOthersStay)
{
    const QString root = test::TempDir();
    // A process that has ended: its id runs no more.
    QProcess child;
    child.start(QStringLiteral("true"), {});
    ASSERT_TRUE(child.waitForFinished());
    // QProcess reports 0 as the id once its process has finished; 999999 is the id used then.
    const qint64 gone = child.processId() > 0 ? child.processId() : 999999;
    // Builds a work folder holding one document and, if a mark is given, an owner file with a
    // process id in decimal digits.
    const auto folder = [&](const QString& name, const QByteArray& mark) {
        const QString path = root + u'/' + name;
        EXPECT_TRUE(QDir().mkpath(path));
        QFile f(path + QStringLiteral("/Hoja de trabajo.rtf"));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // Null, not empty, means "no owner file": QByteArray() leaves the folder unmarked.
        if (!mark.isNull()) {
            QFile m(path + QStringLiteral("/.quorlex-owner"));
            EXPECT_TRUE(m.open(QIODevice::WriteOnly));
            m.write(mark);
        }
        return path;
    };
    const QString ended = folder(QStringLiteral("Quorlex-ended1"), QByteArray::number(gone));
    const QString running
        = folder(QStringLiteral("Quorlex-alive1"), QByteArray::number(QCoreApplication::applicationPid()));
    // Without an owner file nothing tells whether the folder is still in use, so it has to stay.
    const QString unmarked = folder(QStringLiteral("Quorlex-other1"), QByteArray());
    const QString otherName = folder(QStringLiteral("Other-ended1"), QByteArray::number(gone));
    // Only one of the four qualifies: the name starts with "Quorlex-" and the marked process has
    // ended. The folder still holds a document, so removal must take the contents too.
    EXPECT_EQ(RemoveStaleTempFolders(root), 1);
    EXPECT_FALSE(QFileInfo::exists(ended));
    for (const QString& kept : {running, unmarked, otherName})
        EXPECT_TRUE(QFileInfo::exists(kept)) << kept.toStdString();

    // A folder made for another program stays until the program ends.
    const QString made = MakeKeptTempFolder();
    ASSERT_FALSE(made.isEmpty());
    EXPECT_TRUE(QFileInfo(made).fileName().startsWith(QStringLiteral("Quorlex-")));
    // The sweep runs over the folder's own parent, so this folder is a candidate by its name and
    // must still survive.
    RemoveStaleTempFolders(QFileInfo(made).absolutePath());
    EXPECT_TRUE(QFileInfo::exists(made));
    // Removes the kept folders of this process, which the sweep above had to leave alone.
    RemoveKeptTempFolders();
    EXPECT_FALSE(QFileInfo::exists(made));
}

TEST(OSProcs, RunProgramPassesArgumentsWithoutAShell)
{
    const QString dir = test::TempDir();
    const QString out = dir + "/out.txt";
    // Shell syntax inside an argument stays plain text.
    const QString tricky = "a b; touch " + dir + "/pwned $(id) `x` | >";
    // After -c and the script, "sh" fills $0, so the tricky text arrives as $1 and the output path
    // as $2. printf '%s' adds no newline, so the file can be compared exactly. It is read right
    // after the call, so RunProgram must have waited for the program to end.
    EXPECT_TRUE(RunProgram("/bin/sh", {"-c", "printf '%s' \"$1\" > \"$2\"", "sh", tricky, out}, true, true));
    EXPECT_EQ(QString::fromUtf8(ReadFile(out)), tricky);
    // This file would appear if a shell had parsed the text and run the part after the semicolon.
    EXPECT_FALSE(QFileInfo::exists(dir + "/pwned"));

    // One string holding program and arguments is a program name, not a command line.
    EXPECT_FALSE(RunProgram("/bin/touch " + dir + "/x", {}, true, true));
    EXPECT_FALSE(QFileInfo::exists(dir + "/x"));
    // A program that cannot be started gives false, and so does an empty name.
    EXPECT_FALSE(RunProgram(dir + "/missing-program", {}, false, true));
    EXPECT_FALSE(RunProgram("", {}, false, false));
}

TEST(OSProcs, FileOperations)
{
    const QString dir = test::TempDir();
    WriteFile(dir + "/ro.txt", "x");
    // Leaves the owner with read permission only; ForceDeleteFile must remove the file all the
    // same.
    QFile(dir + "/ro.txt").setPermissions(QFileDevice::ReadOwner);
    EXPECT_TRUE(ForceDeleteFile(dir + "/ro.txt"));
    EXPECT_FALSE(QFileInfo::exists(dir + "/ro.txt"));
    // The file is gone by now, and deleting a missing file counts as a failure.
    EXPECT_FALSE(ForceDeleteFile(dir + "/ro.txt"));

    WriteFile(dir + "/a.txt", "a");
    EXPECT_TRUE(SafeFileExists(dir + "/a.txt", false));
    EXPECT_FALSE(SafeFileExists(dir + "/none.txt", true));
    EXPECT_TRUE(GetFileDate(dir + "/a.txt").isValid());
    // A missing file gives an invalid date, so callers must test isValid() before using the
    // result.
    EXPECT_FALSE(GetFileDate(dir + "/none.txt").isValid());
    EXPECT_GT(GetDiskFree(dir), 0);
    EXPECT_TRUE(GetBuildDate().isValid());

    QDir().mkdir(dir + "/dest");
    // The target is an existing folder, so the copy goes inside it under the source's own name.
    // Further down the target is a full file path, and the file there is replaced.
    EXPECT_TRUE(ShellCopy(dir + "/a.txt", dir + "/dest"));
    EXPECT_EQ(ReadFile(dir + "/dest/a.txt"), "a");
    WriteFile(dir + "/a.txt", "changed");
    EXPECT_TRUE(ShellCopy(dir + "/a.txt", dir + "/dest/a.txt")); // replaces
    EXPECT_EQ(ReadFile(dir + "/dest/a.txt"), "changed");
    EXPECT_FALSE(ShellCopy(dir + "/none.txt", dir + "/dest"));
}

TEST(OSProcs, DeleteToRecycleBinAsksUnlessTold)
{
    const QString dir = test::TempDir();
    WriteFile(dir + "/gone.txt", "x");
    // The answer has to be queued before the call, because the message box takes it from the
    // queue.
    test::MsgBoxes().Queue(IDNO);
    EXPECT_FALSE(DeleteToRecycleBin(nullptr, dir + "/gone.txt", false));
    EXPECT_TRUE(QFileInfo::exists(dir + "/gone.txt"));
    ASSERT_EQ(test::MsgBoxes().Asked().size(), 1u);
    EXPECT_TRUE(test::MsgBoxes().Asked()[0].text.contains("gone.txt"));
    // With true no question is asked, and a file that does not exist still gives false.
    EXPECT_FALSE(DeleteToRecycleBin(nullptr, dir + "/never.txt", true));
    // Either result is accepted, but true must mean that the file has left its folder.
    if (DeleteToRecycleBin(nullptr, dir + "/gone.txt", true)) { // the trash may be unavailable
        EXPECT_FALSE(QFileInfo::exists(dir + "/gone.txt"));
    }
}

TEST(OSProcs, CopyFilesByMask)
{
    const QString src = test::TempDir();
    const QString dest = test::TempDir();
    WriteFile(src + "/a.lst", "new a");
    WriteFile(src + "/b.lst", "new b");
    WriteFile(src + "/c.txt", "c");
    WriteFile(dest + "/a.lst", "old a");

    // The last argument skips files that already exist: a.lst keeps "old a", b.lst is copied, and
    // the skipped file does not turn the result into false.
    EXPECT_TRUE(CopyFilesByMask(src + "/*.lst", dest, false, true));
    EXPECT_EQ(ReadFile(dest + "/a.lst"), "old a"); // skipped
    EXPECT_EQ(ReadFile(dest + "/b.lst"), "new b");
    EXPECT_FALSE(QFileInfo::exists(dest + "/c.txt"));

    // Without skipping, the existing a.lst is overwritten.
    EXPECT_TRUE(CopyFilesByMask(src + "/*.lst", dest, false, false));
    EXPECT_EQ(ReadFile(dest + "/a.lst"), "new a");

    // The third argument turns the copy into a move. Only files matching the mask leave the source
    // folder, so c.txt stays.
    EXPECT_TRUE(CopyFilesByMask(src + "/*.lst", dest, true, false));
    EXPECT_FALSE(QFileInfo::exists(src + "/a.lst"));
    EXPECT_FALSE(QFileInfo::exists(src + "/b.lst"));
    EXPECT_TRUE(QFileInfo::exists(src + "/c.txt"));
}

TEST(OSProcs, CopyFilesByMaskStopsAtTheFirstFailure)
{
    const QString src = test::TempDir();
    WriteFile(src + "/a.lst", "a");
    WriteFile(src + "/b.lst", "b");
    // The target folder does not exist, so no copy can succeed. A move may delete a source only
    // after its copy has succeeded; otherwise both lists would be lost here.
    EXPECT_FALSE(CopyFilesByMask(src + "/*.lst", src + "/missing-folder", true, false));
    EXPECT_TRUE(QFileInfo::exists(src + "/a.lst"));
    EXPECT_TRUE(QFileInfo::exists(src + "/b.lst"));
}

// ---- Word-list backups --------------------------------------------------------------

TEST(OSProcs, ListBackupNameIsDecidedByContentNeverByTheCopysTime)
{
    const QString lists = test::TempDir();
    // This subfolder does not exist yet; asking for a name creates it, as checked below.
    const QString backup = test::TempDir() + "/Backup";
    WriteFile(lists + "/English.lst", "words");
    const QDateTime when(QDate(2024, 5, 1), QTime(10, 0));
    SetDate(lists + "/English.lst", when);

    // The name is made of the list's base name, its modification date and a counter. English.lst
    // dated 1 May 2024 gives English.2024-05-01-1.lst. Only the name is returned, so the test
    // writes the file itself.
    const QString first = GetListBackupName(backup, lists + "/English.lst");
    EXPECT_EQ(first, backup + "/English.2024-05-01-1.lst");
    EXPECT_TRUE(QFileInfo(backup).isDir());
    WriteFile(first, "words");
    // Forty days older than the list, so a comparison by date would take the backup for outdated.
    SetDate(first, when.addDays(-40));
    // The same bytes: that backup keeps this version, whatever its date.
    EXPECT_EQ(GetListBackupName(backup, lists + "/English.lst"), first);

    // Other bytes of the same date and time are another version: a name of
    // their own, never the backup written over.
    WriteFile(lists + "/English.lst", "wordz");
    // "wordz" is as long as "words" and gets the same time, so size and date cannot tell the two
    // versions apart; only reading the bytes can.
    SetDate(lists + "/English.lst", when);
    SetDate(first, when);
    EXPECT_EQ(GetListBackupName(backup, lists + "/English.lst"), backup + "/English.2024-05-01-2.lst");
    // Number 2 was handed out above but never written, so it is still free for this version.
    WriteFile(lists + "/English.lst", "more words");
    SetDate(lists + "/English.lst", when);
    EXPECT_EQ(GetListBackupName(backup, lists + "/English.lst"), backup + "/English.2024-05-01-2.lst");

    // Kept: copied once; kept again, the backup that holds it is dated now.
    EXPECT_TRUE(KeepListBackup(backup, lists + "/English.lst"));
    EXPECT_EQ(ReadFile(backup + "/English.2024-05-01-2.lst"), QByteArray("more words"));
    // Set back to 2024 so that the second KeepListBackup visibly moves the date to now, without
    // making a number 3.
    SetDate(backup + "/English.2024-05-01-2.lst", when);
    EXPECT_TRUE(KeepListBackup(backup, lists + "/English.lst"));
    EXPECT_GT(QFileInfo(backup + "/English.2024-05-01-2.lst").lastModified(), when.addDays(1));
    EXPECT_FALSE(QFileInfo::exists(backup + "/English.2024-05-01-3.lst"));
    EXPECT_EQ(ReadFile(first), QByteArray("words"));
}

TEST(OSProcs, ListBackupNameInTheListFolderItselfEndsSilently)
{
    const QString lists = test::TempDir();
    WriteFile(lists + "/English.lst", "words");
    // With the backup folder equal to the list's own folder no name is returned; the call ends
    // with EAbort.
    EXPECT_THROW(GetListBackupName(lists, lists + "/English.lst"), EAbort);
}

TEST(OSProcs, ListBackupNameDropsTheOldestWhenAllNumbersAreTaken)
{
    const QString lists = test::TempDir();
    const QString backup = test::TempDir();
    WriteFile(lists + "/E.lst", "words");
    const QDateTime day(QDate(2024, 5, 1), QTime(23, 0));
    SetDate(lists + "/E.lst", day);
    // Takes all the numbers from 1 to 99. The content "old" differs from "words", so none of these
    // backups can count as holding the list already.
    for (int n = 1; n <= 99; ++n) {
        const QString f = backup + QStringLiteral("/E.2024-05-01-%1.lst").arg(n);
        // The times run from 01:01 for number 1 to 02:39 for number 99, while number 42 gets
        // 00:50. All lie before the list's 23:00.
        WriteFile(f, "old");
        // Every backup older than the list; number 42 is the oldest.
        SetDate(f, QDateTime(QDate(2024, 5, 1), QTime(1, 0)).addSecs(n == 42 ? -600 : n * 60));
    }
    const QString name = GetListBackupName(backup, lists + "/E.lst");
    EXPECT_EQ(name, backup + "/E.2024-05-01-42.lst");
    // The oldest backup is deleted before its name is returned, so the caller finds the name free.
    EXPECT_FALSE(QFileInfo::exists(name));
    EXPECT_TRUE(QFileInfo::exists(backup + "/E.2024-05-01-41.lst"));
}

// ---- System state --------------------------------------------------------------------

TEST(OSProcs, BatteryStateFromThePowerSupplyFolder)
{
    // One made-up power state with the expected answer. The battery must be under the limit and
    // the machine must run on it: 15 against 20 is true with mains at 0 but false with mains at 1.
    // Without a mains entry the status decides, so 10 is true for "Discharging" and false for
    // "Full".
    struct Case {
        const char* mainsOnline; // nullptr: no mains entry
        const char* capacity; // nullptr: no battery
        const char* status;
        int percent;
        bool below;
    } cases[] = {
        {"0", "15", "Discharging", 20, true},     {"1", "15", "Charging", 20, false},
        {"0", "20", "Discharging", 20, false}, // not below
        {nullptr, "10", "Discharging", 20, true}, {nullptr, "10", "Full", 20, false},
        {"0", nullptr, nullptr, 20, false}, // no battery: power state unknown
    };
    for (const Case& c : cases) {
        // A new root for each case keeps the entries of the previous one out.
        const QString root = test::TempDir();
        if (c.mainsOnline) {
            QDir(root).mkdir("AC");
            // The values end in a newline, as in the kernel's own files, so the reader has to cope
            // with it.
            WriteFile(root + "/AC/type", "Mains\n");
            WriteFile(root + "/AC/online", QByteArray(c.mainsOnline) + "\n");
        }
        if (c.capacity) {
            QDir(root).mkdir("BAT0");
            WriteFile(root + "/BAT0/type", "Battery\n");
            WriteFile(root + "/BAT0/capacity", QByteArray(c.capacity) + "\n");
            WriteFile(root + "/BAT0/status", QByteArray(c.status) + "\n");
        }
        SetPowerSupplyRoot(root);
        EXPECT_EQ(IsBatteryBelow(c.percent), c.below)
            << (c.mainsOnline ? c.mainsOnline : "-") << " " << (c.capacity ? c.capacity : "-");
    }
    // A root that does not exist means no battery is known, so even a limit of 100 gives false.
    SetPowerSupplyRoot(test::TempDir() + "/none");
    EXPECT_FALSE(IsBatteryBelow(100));
    SetPowerSupplyRoot("/sys/class/power_supply");
}

TEST(OSProcs, AvailableMemoryFromMeminfoWithinTheCap)
{
    const QString dir = test::TempDir();
    // MemAvailable wins over MemFree: the result is 2000 kB, or 2,048,000 bytes, not 1000 kB.
    WriteFile(dir + "/small", "MemTotal:  8000 kB\nMemFree:  1000 kB\nMemAvailable:  2000 kB\n");
    WriteFile(dir + "/big", "MemTotal:  64000000 kB\nMemAvailable:  32000000 kB\n");
    // Has no MemAvailable line, so the helper falls back to MemFree.
    WriteFile(dir + "/old", "MemTotal:  8000 kB\nMemFree:  1000 kB\n");
    SetMemInfoFile(dir + "/small");
    EXPECT_EQ(GetAvailMemory(), 2000u * 1024);
    SetMemInfoFile(dir + "/big");
    EXPECT_EQ(GetAvailMemory(), kMemoryCap);
    // 32,000,000 kB are 32,768,000,000 bytes, more than 32 bits can hold, hence the 64-bit factor.
    EXPECT_EQ(GetAvailMemoryBytes(), 32000000ull * 1024); // the uncapped figure
    SetMemInfoFile(dir + "/old");
    EXPECT_EQ(GetAvailMemory(), 1000u * 1024);
    SetMemInfoFile("/proc/meminfo");
    EXPECT_GT(GetAvailMemory(), 0u);
}

TEST(OSProcs, TotalMemoryIsNotCapped)
{
    const QString dir = test::TempDir();
    WriteFile(dir + "/big", "MemTotal:  64000000 kB\nMemAvailable:  32000000 kB\n");
    WriteFile(dir + "/none", "MemFree:  1000 kB\n");
    SetMemInfoFile(dir + "/big");
    EXPECT_EQ(GetTotalMemory(), 64000000ull * 1024);
    // Without a MemTotal line the total is 0.
    SetMemInfoFile(dir + "/none");
    EXPECT_EQ(GetTotalMemory(), 0u);
    SetMemInfoFile("/proc/meminfo");
    // Real figures differ between machines, so only a rough relation between the two is checked.
    EXPECT_GT(GetTotalMemory(), GetAvailMemory() / 2);
}

TEST(OSProcs, MachineKeyTestUsesTheMachineHive)
{
    // The test main points the machine hive into a writable temporary
    // folder. The answer leaves nothing there: no hive, no lock.
    const QString hive = qEnvironmentVariable("QLX_MACHINE_HIVE");
    const QString folder = QFileInfo(hive).absolutePath();
    // The check must start without a hive, or one left by another test would hide that the call
    // created it.
    QFile::remove(hive);
    // Hidden entries are listed too, so a leftover lock file with a leading dot would show up.
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_TRUE(CanWriteMachineKey());
    EXPECT_TRUE(CanWriteMachineKey()); // remembered
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

TEST(OSProcs, FitRectToWorkArea)
{
    const QRect work(0, 0, 1000, 700);
    // 1200 is wider than the area, so the width is cut to 1000 and the left edge moves to 0; top
    // and height already fit.
    EXPECT_EQ(FitRectToWorkArea(QRect(100, 50, 1200, 300), work), QRect(0, 50, 1000, 300));
    // The size fits, so the rectangle only moves: 900 + 200 passes 1000 by 100, giving 800, and
    // 650 + 100 passes 700 by 50, giving 600.
    EXPECT_EQ(FitRectToWorkArea(QRect(900, 650, 200, 100), work), QRect(800, 600, 200, 100));
    EXPECT_EQ(FitRectToWorkArea(QRect(-50, -20, 200, 100), work), QRect(0, 0, 200, 100));
    EXPECT_EQ(FitRectToWorkArea(QRect(10, 10, 200, 100), work), QRect(10, 10, 200, 100));
    // The work area need not start at 0: with its left edge at 1000, x moves from 10 to 1000 and y
    // stays.
    EXPECT_EQ(FitRectToWorkArea(QRect(10, 10, 200, 100), QRect(1000, 0, 800, 600)), QRect(1000, 10, 200, 100));
}

// ---- Opening addresses ----------------------------------------------------------------

TEST(OSProcs, OpenURLAddsSchemeAndTag)
{
    UrlRecorder rec;
    // An address without a scheme gets https, while a given http stays. The tag is added only
    // where no query exists yet, after a slash if the address is a bare host. Mail addresses are
    // never tagged, and outer blanks are dropped.
    struct {
        const char* url;
        bool tag;
        const char* opened;
    } cases[] = {
        {"example.com", true, "https://example.com/?QX"},
        {"example.com/page", true, "https://example.com/page?QX"},
        {"http://example.com/p?a=1", true, "http://example.com/p?a=1"},
        {"example.com/p?a=1", true, "https://example.com/p?a=1"},
        {"http://example.com", false, "http://example.com"},
        {"  https://example.com/x  ", false, "https://example.com/x"},
        {"mailto:someone@example.com", false, "mailto:someone@example.com"},
        {"MAILTO:someone@example.com", true, "mailto:someone@example.com"},
    };
    for (const auto& c : cases) {
        // One recorder serves all the cases; after clearing it, a size of 1 means that this call
        // opened exactly one address.
        rec.opened.clear();
        EXPECT_TRUE(OpenURL(c.url, c.tag)) << c.url;
        ASSERT_EQ(rec.opened.size(), 1u) << c.url;
        EXPECT_EQ(rec.opened[0], c.opened) << c.url;
    }
}

TEST(OSProcs, OpenURLRefusesLocalAndOtherSchemes)
{
    UrlRecorder rec;
    // Local paths, foreign schemes, blank texts and schemes with nothing after them. Each is tried
    // with and without the tag, since adding https or the tag must not make one acceptable.
    for (const char* url :
         {"file:///etc/passwd", "/etc/passwd", "./page.htm", "\\\\server\\share", "..\\x", "ftp://example.com/f",
          "javascript:alert(1)", "smb://host/share", "", "   ", "https://", "mailto:"}) {
        EXPECT_FALSE(OpenURL(url, false)) << url;
        EXPECT_FALSE(OpenURL(url, true)) << url;
    }
    // A false result alone would not prove that the opener was never called.
    EXPECT_TRUE(rec.opened.empty());
}

TEST(OSProcs, NoURLsFlagOpensNothing)
{
    UrlRecorder rec;
    SetNoURLs(true);
    EXPECT_FALSE(OpenURL("https://example.com", false));
    EXPECT_TRUE(rec.opened.empty());
    // The same address opens once the flag is cleared, so the flag was the reason for the refusal.
    SetNoURLs(false);
    EXPECT_TRUE(OpenURL("https://example.com", false));
    EXPECT_EQ(rec.opened.size(), 1u);
}

TEST(OSProcs, CommonProgramsLieInTheFirstSharedDataFolder)
{
    const QByteArray old = qgetenv("XDG_DATA_DIRS");
    // Only the first folder of the colon-separated list counts, and its closing slash must not be
    // doubled in the result.
    qputenv("XDG_DATA_DIRS", "/srv/share/:/usr/share");
    EXPECT_EQ(GetSpecialFolder(17), QStringLiteral("/srv/share/applications/"));
    EXPECT_EQ(GetSpecialFolder(18), QStringLiteral("/srv/share/applications/"));
    // An empty variable counts as unset, so the standard default /usr/local/share applies.
    qputenv("XDG_DATA_DIRS", "");
    EXPECT_EQ(GetSpecialFolder(17), QStringLiteral("/usr/local/share/applications/"));
    qputenv("XDG_DATA_DIRS", old);
}
