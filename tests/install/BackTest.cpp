// The copying step: where each file goes, the replace questions and their
// remembered answers, scrambled files, short names, the installed-files
// list and the language list.

#include "FailingDisk.h"
#include "InstallFixture.h"
#include "TestSupport.h"
#include "base/FileDigest.h"
#include "base/Language.h"
#include "install/Back.h"
#include "install/SetupState.h"
#include "install/XdgFiles.h"
#include "platform/MsgBox.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>
#include <zip.h>

#include <deque>
#include <map>

using namespace qlx;
using namespace qlx::test;

namespace {

// Scripted answers for the questions of the copying step. Each question is noted in asked and
// takes the front answer of its queue. A question the test did not plan for gets No, so it
// replaces nothing but still shows up in asked.
struct FakeBackUi : IBackUi {
    std::deque<int> listAnswers;
    std::deque<int> answers;
    // Both kinds of question land in this one list, in the order they were asked, so its size
    // counts list questions and plain ones together.
    QStringList asked;
    int AskReplaceList(const QString& text) override
    {
        asked << text;
        // front() and pop_front() on an empty deque are undefined, so both are guarded. The answer
        // is read before it is popped.
        const int a = listAnswers.empty() ? kReplaceListNo : listAnswers.front();
        if (!listAnswers.empty())
            listAnswers.pop_front();
        return a;
    }
    int AskReplace(const QString& text) override
    {
        asked << text;
        const int a = answers.empty() ? kReplaceNo : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return a;
    }
    void ShowFile(const QString&) override { }
    void ShowProgress(int) override { }
};

// A worker set up for a per-user install into the root.
struct BackFixture {
    // Members are built in the order they stand here and destroyed in reverse. The worker keeps
    // the address of ui, so ui has to stay above back.
    TSetupRoot r;
    FakeBackUi ui;
    TBack back{&ui};
    // The silent and failed flags are set through free functions and outlive a fixture, so they
    // are set before the worker does anything. The three folders are assigned after FormsDone,
    // which makes the test's paths the ones in force when MakeFolders runs.
    explicit BackFixture(bool silent = false)
    {
        SetSetupSilent(silent);
        SetSetupFailed(false);
        InitLanguageSettings(r.source);
        back.FormsDone(r.source);
        // InstallFolder and DataFolder end in a slash because names are appended to them directly,
        // as in InstallFolder + "README.txt". PuzzleFolder is given without one.
        back.InstallFolder = r.UserInstall() + u'/';
        back.DataFolder = r.UserData() + u'/';
        back.PuzzleFolder = r.documents + QStringLiteral("/Rompecabezas");
        QDir().mkpath(back.InstallFolder);
        back.MakeFolders();
    }
    // A silent fixture must not leave the next test silent. The failed flag is left as it is here,
    // since the next constructor clears it.
    ~BackFixture() { SetSetupSilent(false); }
    QString Src(const QString& name) const { return r.source + u'/' + name; }
};

// Gives the digest as lower-case hex, the form in which it is compared with the lines of
// install_files.txt.
QString Md5(const QByteArray& b)
{
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Md5).toHex());
}

} // namespace

TEST(SetupFiles, DigestsAndForcedCopies)
{
    const QString dir = TempDir();
    WriteTestFile(dir + QStringLiteral("/a"), "abc");
    WriteTestFile(dir + QStringLiteral("/b"), "abc");
    WriteTestFile(dir + QStringLiteral("/c"), "abd");
    EXPECT_EQ(FileMD5(dir + QStringLiteral("/a")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    // A missing file gives a null or empty digest and a size of -1, so it cannot be taken for an
    // empty file, whose size is 0.
    EXPECT_EQ(FileMD5(dir + QStringLiteral("/missing")), QString());
    EXPECT_EQ(GetFileSize(dir + QStringLiteral("/a")), 3);
    EXPECT_EQ(GetFileSize(dir + QStringLiteral("/missing")), -1);
    EXPECT_TRUE(FilesEqual(dir + QStringLiteral("/a"), dir + QStringLiteral("/b")));
    // "abc" and "abd" have the same length, so a comparison by size alone would call them equal.
    EXPECT_FALSE(FilesEqual(dir + QStringLiteral("/a"), dir + QStringLiteral("/c")));
    EXPECT_FALSE(FilesEqual(dir + QStringLiteral("/a"), dir + QStringLiteral("/missing")));
    // A read-only target is replaced.
    QFile::setPermissions(dir + QStringLiteral("/c"), QFileDevice::ReadOwner);
    EXPECT_TRUE(CopyFileForce(dir + QStringLiteral("/a"), dir + QStringLiteral("/c")));
    EXPECT_EQ(ReadTestFile(dir + QStringLiteral("/c")), QByteArray("abc"));
    // The target was read-only before the copy. It must come out writable, or the user could not
    // edit the file afterwards.
    EXPECT_TRUE(QFileInfo(dir + QStringLiteral("/c")).isWritable());
    EXPECT_FALSE(CopyFileForce(dir + QStringLiteral("/missing"), dir + QStringLiteral("/d")));
}

// A forced copy that cannot be completed (a full disk at any byte, a
// missing source) leaves the target byte for byte and nothing beside it.
TEST(SetupFiles, AForcedCopyThatFailsKeepsTheTarget)
{
    const QString dir = TempDir() + QStringLiteral("/copy");
    QDir().mkpath(dir);
    // Large enough that one cut falls well inside the data and another just before its end: the
    // cuts below stop the copy at byte 0, 1, 65536 and 299999, the last one a single byte short of
    // the 300000.
    const QByteArray big(300000, 'n');
    WriteTestFile(dir + QStringLiteral("/new"), big, true);
    WriteTestFile(dir + QStringLiteral("/target"), "old program");
    QFile::setPermissions(dir + QStringLiteral("/target"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Hidden files are listed too, so a temporary file left behind under a dot name would also
    // break the comparison after each cut.
    const QStringList files = QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const long long cut : {0LL, 1LL, 65536LL, 299999LL}) {
        TFailingDisk disk(dir, cut);
        QString why;
        EXPECT_FALSE(CopyFileForce(dir + QStringLiteral("/new"), dir + QStringLiteral("/target"), &why));
        // The reason comes back through the third argument and has to name the full disk, not just
        // say that the copy failed.
        EXPECT_TRUE(why.contains(QStringLiteral("No queda espacio en el disco"))) << why.toStdString();
        // The simulated fault is lifted before the folder is inspected, so the checks see what the
        // failed copy really left.
        disk.Disarm();
        EXPECT_EQ(ReadTestFile(dir + QStringLiteral("/target")), QByteArray("old program")) << "cut at " << cut;
        EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name), files);
    }
    // A missing source must fail before the target is touched, just as a full disk must.
    EXPECT_FALSE(CopyFileForce(dir + QStringLiteral("/missing"), dir + QStringLiteral("/target")));
    EXPECT_EQ(ReadTestFile(dir + QStringLiteral("/target")), QByteArray("old program"));
    // With room the copy replaces it and keeps the source's permissions.
    EXPECT_TRUE(CopyFileForce(dir + QStringLiteral("/new"), dir + QStringLiteral("/target")));
    EXPECT_EQ(ReadTestFile(dir + QStringLiteral("/target")), big);
    EXPECT_TRUE(QFileInfo(dir + QStringLiteral("/target")).isExecutable());
}

// The player's folder is copied as the other files are: a file of it that
// cannot be replaced keeps its old copy, and the setup ends as failed.
TEST(SetupFiles, APlayerFileThatCannotBeCopiedKeepsItsOldCopy)
{
    // The run is silent, so the player file is replaced without a question. In a run with
    // questions the empty answer queue would say No.
    BackFixture f(true);
    WriteTestFile(f.Src(QStringLiteral("QuorlexApp/Quorlex.js")), "old player");
    const QString installed = f.back.InstallFolder + QStringLiteral("QuorlexApp/Quorlex.js");
    f.back.CopyFiles();
    ASSERT_EQ(ReadTestFile(installed), QByteArray("old player"));
    WriteTestFile(f.Src(QStringLiteral("QuorlexApp/Quorlex.js")), "new player");
    {
        // The block limits the fault to one CopyFiles. A limit of 0 refuses the very first byte
        // written below the player's folder.
        TFailingDisk disk(f.back.InstallFolder + QStringLiteral("QuorlexApp"), 0);
        f.back.CopyFiles();
    }
    EXPECT_TRUE(SetupFailed());
    EXPECT_EQ(ReadTestFile(installed), QByteArray("old player"));
    // The old file has to be the only entry, hidden ones included, so no partial copy may remain
    // beside it.
    EXPECT_EQ(QDir(f.back.InstallFolder + QStringLiteral("QuorlexApp")).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Quorlex.js")});
    // The same worker runs again with the disk working. An earlier failure must not stop a later
    // copy from succeeding.
    f.back.CopyFiles();
    EXPECT_EQ(ReadTestFile(installed), QByteArray("new player"));
}

// Sends one file of each kind through InstallFile and checks where it lands. Names matter as well
// as extensions: JDefault.html loses its J and goes to the Java folder, while Default.html goes to
// HTML. A .txt file with no rule of its own, such as Animals.txt, is taken as a theme list.
TEST(SetupFiles, EveryRouteOfTheTable)
{
    BackFixture f;
    // These sources are added to those the root already holds. The odd upper and lower case is on
    // purpose: ANAGINDS.TXT and Web.SET are still recognised, and their extensions come out in
    // lower case.
    WriteTestFile(f.Src(QStringLiteral("ANAGINDS.TXT")), "x");
    WriteTestFile(f.Src(QStringLiteral("IND.txt")), "x"); // not an indicator list by its exact name
    WriteTestFile(f.Src(QStringLiteral("ukacd.txt")), "x");
    WriteTestFile(f.Src(QStringLiteral("Big.cluedatabase")), "x");
    WriteTestFile(f.Src(QStringLiteral("Web.SET")), "x");
    WriteTestFile(f.Src(QStringLiteral("QXIcons.otf")), "x");
    WriteTestFile(f.Src(QStringLiteral("INST.EX_")), "x");
    WriteTestFile(f.Src(QStringLiteral("files.txt")), "x");
    WriteTestFile(f.Src(QStringLiteral("noneng.zip")), "x");
    // All rows share one fixture, so each file is installed into a tree that already holds the
    // results of the rows above it.
    const struct {
        const char* source;
        const char* target; // below the root; empty: not installed
    } cases[] = {
        {"Default.ctm", "home/.local/share/Quorlex 11/Templates/Default.ctm"},
        {"Sample.qlx", "home/Documents/Rompecabezas/Sample.qlx"},
        {"Default.lst", "home/.local/share/Quorlex 11/Word Lists/Default.lst"},
        {"JDefault.html", "home/.local/share/Quorlex 11/Templates/Java/Default.html"},
        {"JDefault.set", "home/.local/share/Quorlex 11/Templates/Java/Default.set"},
        {"Default.html", "home/.local/share/Quorlex 11/Templates/HTML/Default.html"},
        {"Web.SET", "home/.local/share/Quorlex 11/Templates/HTML/Web.set"},
        {"Standard.glb", "home/.local/share/Quorlex 11/Templates/Grids/Standard.glb"},
        {"Clues.csv", "home/.local/share/Quorlex 11/Clue Databases/Clues.csv"},
        {"Big.cluedatabase", "home/.local/share/Quorlex 11/Clue Databases/Big.cluedatabase"},
        {"settings.bin", "home/.local/share/Quorlex 11/settings.bin"},
        {"LETIND.txt", "home/.local/share/Quorlex 11/Custom lookup/LETIND.txt"},
        {"ANAGINDS.TXT", "home/.local/share/Quorlex 11/Custom lookup/ANAGINDS.txt"},
        {"IND.txt", "home/.local/share/Quorlex 11/Word Lists/Themes/IND.txt"},
        {"Animals.txt", "home/.local/share/Quorlex 11/Word Lists/Themes/Animals.txt"},
        {"README.txt", "home/.local/share/Quorlex/README.txt"},
        {"ukacd.txt", "home/.local/share/Quorlex/ukacd.txt"},
        {"QXIcons.otf", "home/.local/share/Quorlex/QXIcons.otf"},
        {"config.ini", "home/.local/share/Quorlex/config.ini"},
        {"qlx", "home/.local/share/Quorlex/qlx"},
        {"uninstall", "home/.local/share/Quorlex/uninstall"},
        {"Spanish.lst_", "home/.local/share/Quorlex 11/Word Lists/Spanish.lst"},
        {"install", ""},
        {"notes", ""},
        {"INST.EX_", ""},
        {"files.txt", ""},
        {"noneng.zip", ""},
    };
    for (const auto& c : cases) {
        // The whole tree is recorded before the call. For a row without a target it must be the
        // same afterwards, which catches a file that lands in any folder, not just an expected
        // one.
        const QString before = f.r.Snapshot().join(u'\n');
        f.back.InstallFile(f.Src(QString::fromUtf8(c.source)));
        if (*c.target == 0) {
            EXPECT_EQ(f.r.Snapshot().join(u'\n').toStdString(), before.toStdString())
                << c.source << " is not installed";
            continue;
        }
        const QString target = f.r.root + u'/' + QString::fromUtf8(c.target);
        EXPECT_TRUE(QFileInfo(target).isFile()) << c.source << " -> " << c.target;
    }
    // No row may cause a message, not even the files that are left out: skipping them is normal
    // and not an error.
    EXPECT_TRUE(MsgBoxes().Asked().empty());
    // Programs are executable; the scrambled list is restored.
    EXPECT_EQ(QFileInfo(f.r.UserInstall() + QStringLiteral("/qlx")).permissions() & 0x7777,
              QFileInfo(f.r.source + QStringLiteral("/qlx")).permissions() & 0x7777);
    EXPECT_TRUE(QFileInfo(f.r.UserInstall() + QStringLiteral("/uninstall")).isExecutable());
    // Spanish.lst_ is stored scrambled. Its installed copy loses the underscore and holds readable
    // text again.
    EXPECT_EQ(ReadTestFile(f.r.UserData() + QStringLiteral("/Word Lists/Spanish.lst")), QByteArray("data"));
}

// Each line of install_files.txt is the full path, an equals sign and the MD5 of the installed
// bytes. For Spanish.lst_ that is the digest of the restored "data", not of the scrambled source.
// settings.bin and qlx are installed as well but get no line.
TEST(SetupFiles, TheListRecordsDataFilesWithTheDigestOfWhatWasInstalled)
{
    BackFixture f;
    for (const char* n : {"Default.ctm", "Spanish.lst_", "README.txt", "settings.bin", "qlx"})
        f.back.InstallFile(f.Src(QString::fromLatin1(n)));
    f.back.SaveInstalledFiles();
    const QString list = QString::fromUtf8(ReadTestFile(f.r.UserInstall() + QStringLiteral("/install_files.txt")));
    const QString data = f.r.UserData();
    EXPECT_EQ(list,
              data + QStringLiteral("/Templates/Default.ctm=") + Md5("template\n") + u'\n' + data
                  + QStringLiteral("/Word Lists/Spanish.lst=") + Md5("data") + u'\n' + f.r.UserInstall()
                  + QStringLiteral("/README.txt=") + Md5("read me\n") + u'\n');
    // A second run keeps the records and replaces the line of a file.
    TBack again;
    // The second worker is given the same folders, so it finds the list the first one saved. It
    // has no question window, which is why the run is made silent before it installs anything.
    again.FormsDone(f.r.source);
    again.InstallFolder = f.back.InstallFolder;
    again.DataFolder = f.back.DataFolder;
    again.PuzzleFolder = f.back.PuzzleFolder;
    SetSetupSilent(true);
    WriteTestFile(f.Src(QStringLiteral("Default.ctm")), "template 2\n");
    // The installed template still has the digest the list records for it, so it counts as the
    // setup's own file and a silent run replaces it. A file without such a record is kept instead.
    again.InstallFile(f.Src(QStringLiteral("Default.ctm")));
    again.SaveInstalledFiles();
    const QStringList lines = QString::fromUtf8(ReadTestFile(f.r.UserInstall() + QStringLiteral("/install_files.txt")))
                                  .split(u'\n', Qt::SkipEmptyParts);
    // Three lines again: the template's line was replaced in its place and not added a second
    // time, and the two files this run did not touch kept theirs.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], data + QStringLiteral("/Templates/Default.ctm=") + Md5("template 2\n"));
}

TEST(SetupFiles, AUserFolderNameIsKeptInUtf8)
{
    BackFixture f;
    f.back.DataFolder = f.r.home + QStringLiteral("/Datos añadidos/");
    // The fixture made its folders for the earlier DataFolder. TemplateFolder follows the new
    // value, so that folder has to be created before the copy.
    QDir().mkpath(f.back.TemplateFolder());
    f.back.InstallFile(f.Src(QStringLiteral("Default.ctm")));
    f.back.SaveInstalledFiles();
    // The literal is split after \xb1 because a hex escape takes in every hex digit that follows:
    // the "ad" of "adidos" would become part of the escape.
    EXPECT_TRUE(ReadTestFile(f.r.UserInstall() + QStringLiteral("/install_files.txt"))
                    .contains("Datos a\xc3\xb1"
                              "adidos"));
}

// The renamed list gets "_old" before its extension, so Basic English.lst becomes Basic
// English_old.lst. With Yes the old words are gone, and with No the new list is not installed.
TEST(SetupReplace, ListAnswers)
{
    const QString listFile = QStringLiteral("/Word Lists/Basic English.lst");
    struct Case {
        int answer;
        const char* expected; // the list afterwards
        bool old; // the old list moved aside
    } cases[] = {
        {kReplaceListYes, "basic list\n", false},
        {kReplaceListNo, "mine\n", false},
        {kReplaceListRename, "basic list\n", true},
    };
    for (const Case& c : cases) {
        // Each answer gets a fresh root, since a list installed or renamed by one case would
        // change what the next one finds.
        BackFixture f;
        WriteTestFile(f.r.UserData() + listFile, "mine\n");
        f.ui.listAnswers = {c.answer};
        f.back.InstallFile(f.Src(QStringLiteral("Basic English.lst")));
        // ASSERT ends the test here if nothing was asked, because asked[0] below would then read
        // outside the list.
        ASSERT_EQ(f.ui.asked.size(), 1);
        EXPECT_EQ(f.ui.asked[0], QStringLiteral("Lista de palabras \"Basic English\" ya existe. ¿Desea remplazarla?"));
        EXPECT_EQ(ReadTestFile(f.r.UserData() + listFile), QByteArray(c.expected));
        EXPECT_EQ(QFileInfo::exists(f.r.UserData() + QStringLiteral("/Word Lists/Basic English_old.lst")), c.old);
    }
    // An identical list is not asked about.
    BackFixture same;
    WriteTestFile(same.r.UserData() + listFile, "basic list\n");
    same.back.InstallFile(same.Src(QStringLiteral("Basic English.lst")));
    EXPECT_TRUE(same.ui.asked.isEmpty());
}

// A silent run asks no one: a list the user changed, which no install
// wrote as it is, stays as it is and the new one is not installed.
TEST(SetupReplace, ASilentInstallKeepsAChangedList)
{
    BackFixture f(true);
    WriteTestFile(f.r.UserData() + QStringLiteral("/Word Lists/Default.lst"), "changed\n");
    f.back.InstallFile(f.Src(QStringLiteral("Default.lst")));
    EXPECT_TRUE(f.ui.asked.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(f.r.UserData() + QStringLiteral("/Word Lists/Default_old.lst")));
    EXPECT_EQ(ReadTestFile(f.r.UserData() + QStringLiteral("/Word Lists/Default.lst")), QByteArray("changed\n"));
    // NewDefaultList tells whether this run put in the default list. A kept list leaves it false.
    EXPECT_FALSE(f.back.NewDefaultList);
}

// A changed list that a new one replaces goes to its "_old" name only once
// the new list is in: on a full disk both names keep what they held, and
// nothing of the attempt stays in the folder. An "_old" list already there
// is the user's too: the list then stays where it is.
TEST(SetupReplace, AListThatCannotBeReplacedStaysWithItsOldCopy)
{
    BackFixture f;
    const QString lists = f.r.UserData() + QStringLiteral("/Word Lists");
    WriteTestFile(lists + QStringLiteral("/Default.lst"), "changed\n");
    const QStringList files = QDir(lists).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // One answer for each of the three InstallFile calls below: the one on the full disk, the one
    // that works and the one that finds an "_old" list in the way.
    f.ui.listAnswers = {kReplaceListRename, kReplaceListRename, kReplaceListRename};
    {
        // The new list is 16 bytes long, so the disk gives out after the first 3 of them, in the
        // middle of the write.
        TFailingDisk disk(lists, 3);
        f.back.InstallFile(f.Src(QStringLiteral("Default.lst")));
    }
    EXPECT_TRUE(SetupFailed());
    EXPECT_EQ(ReadTestFile(lists + QStringLiteral("/Default.lst")), QByteArray("changed\n"));
    EXPECT_EQ(QDir(lists).entryList(QDir::Files | QDir::Hidden, QDir::Name), files);

    // With room, the new list goes in and the changed one becomes the old.
    f.back.InstallFile(f.Src(QStringLiteral("Default.lst")));
    EXPECT_EQ(ReadTestFile(lists + QStringLiteral("/Default.lst")), QByteArray("default list v1\n"));
    EXPECT_EQ(ReadTestFile(lists + QStringLiteral("/Default_old.lst")), QByteArray("changed\n"));

    // Now both names hold words of the user. Renaming would destroy the first "_old" list, so even
    // with the answer Rename neither file may change.
    WriteTestFile(lists + QStringLiteral("/Default.lst"), "changed again\n");
    f.back.InstallFile(f.Src(QStringLiteral("Default.lst")));
    EXPECT_EQ(ReadTestFile(lists + QStringLiteral("/Default.lst")), QByteArray("changed again\n"));
    EXPECT_EQ(ReadTestFile(lists + QStringLiteral("/Default_old.lst")), QByteArray("changed\n"));
    EXPECT_EQ(QDir(lists).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({QStringLiteral("Default.lst"), QStringLiteral("Default_old.lst")}));
}

// A copy that fails part way (the program does not fit) puts back what it
// renamed and replaced before: the user's list under its own name and no
// "_old" copy, the installed list as it was, and no file of the attempt.
TEST(SetupReplace, AFailedCopyPutsBackWhatItRenamedAndReplaced)
{
    BackFixture f;
    // A first complete install gives the state the failed one must return to. The changes below
    // are then made to the user's list and to three source files.
    f.back.CopyFiles();
    ASSERT_FALSE(SetupFailed());
    const QString lists = f.r.UserData() + QStringLiteral("/Word Lists/");
    WriteTestFile(lists + QStringLiteral("Default.lst"), "mis palabras\n");
    WriteTestFile(f.Src(QStringLiteral("Default.lst")), "default list v2\n");
    WriteTestFile(f.Src(QStringLiteral("Basic English.lst")), "basic list v2\n");
    // The program is 4011 bytes and the new lists only 16 and 14. With a limit of 200 the lists
    // can be written before the program runs out of room, so there is something to put back.
    WriteTestFile(f.Src(QStringLiteral("qlx")), "#!/bin/sh\n" + QByteArray(4000, '#') + "\n", true);
    // Taken after the sources are rewritten and just before the second copy, so any difference
    // found at the end comes from that copy alone.
    const std::map<QString, QString> before = DigestListing(f.r);
    f.ui.listAnswers = {kReplaceListYes, kReplaceListRename};
    {
        TFailingDisk disk(f.r.root, 200);
        f.back.CopyFiles();
        // The count must be above zero, which shows that the simulated disk took part. Otherwise
        // the checks below could pass without the intended failure.
        EXPECT_GT(disk.Disarm(), 0);
    }
    EXPECT_TRUE(SetupFailed());
    EXPECT_TRUE(f.ui.asked.contains(QStringLiteral("Lista de palabras \"Default\" ya existe. ¿Desea remplazarla?")));
    EXPECT_EQ(ReadTestFile(lists + QStringLiteral("Default.lst")), QByteArray("mis palabras\n"));
    EXPECT_FALSE(QFileInfo::exists(lists + QStringLiteral("Default_old.lst")));
    EXPECT_EQ(ReadTestFile(lists + QStringLiteral("Basic English.lst")), QByteArray("basic list\n"));
    EXPECT_TRUE(DigestListing(f.r) == before);
}

// The list file records the digest of the shipped default list. While the source still has that
// digest, it is not offered again, even though the user has since changed the installed copy. Once
// the source has other bytes, the question comes back.
TEST(SetupReplace, ARecordedDefaultListIsNotInstalledAgain)
{
    BackFixture f;
    const QString target = f.r.UserData() + QStringLiteral("/Word Lists/Default.lst");
    f.back.InstallFile(f.Src(QStringLiteral("Default.lst")));
    // Saving puts the record on disk, where the second worker finds it through the same
    // InstallFolder.
    f.back.SaveInstalledFiles();
    WriteTestFile(target, "the user's words\n");
    TBack next(&f.ui);
    next.FormsDone(f.r.source);
    next.InstallFolder = f.back.InstallFolder;
    next.DataFolder = f.back.DataFolder;
    next.PuzzleFolder = f.back.PuzzleFolder;
    next.InstallFile(f.Src(QStringLiteral("Default.lst")));
    EXPECT_TRUE(f.ui.asked.isEmpty());
    EXPECT_EQ(ReadTestFile(target), QByteArray("the user's words\n"));
    EXPECT_FALSE(next.NewDefaultList);
    // A new shipped list is offered again.
    WriteTestFile(f.Src(QStringLiteral("Default.lst")), "default list v2\n");
    f.ui.listAnswers = {kReplaceListYes};
    next.InstallFile(f.Src(QStringLiteral("Default.lst")));
    EXPECT_EQ(f.ui.asked.size(), 1);
    EXPECT_EQ(ReadTestFile(target), QByteArray("default list v2\n"));
    // The flag turns true only now. The earlier call on the same worker skipped the list and left
    // it false.
    EXPECT_TRUE(next.NewDefaultList);
}

// An answer "to all" is asked for once and then holds for the other two files. A plain Yes or No
// counts for one file, so all three are asked about.
TEST(SetupReplace, AnswersToAllAreRemembered)
{
    const QStringList files
        = {QStringLiteral("Default.ctm"), QStringLiteral("Standard.glb"), QStringLiteral("Default.html")};
    const QStringList targets
        = {QStringLiteral("/Templates/Default.ctm"), QStringLiteral("/Templates/Grids/Standard.glb"),
           QStringLiteral("/Templates/HTML/Default.html")};
    struct Case {
        int first;
        int asked;
        bool replaced;
    } cases[]
        = {{kReplaceYesToAll, 1, true}, {kReplaceNoToAll, 1, false}, {kReplaceNo, 3, false}, {kReplaceYes, 3, true}};
    for (const Case& c : cases) {
        BackFixture f;
        for (const QString& t : targets)
            WriteTestFile(f.r.UserData() + t, "mine");
        // Three copies, so that a plain answer lasts for all files. After an answer "to all" the
        // other two stay in the queue unused.
        f.ui.answers = {c.first, c.first, c.first};
        for (const QString& s : files)
            f.back.InstallFile(f.Src(s));
        EXPECT_EQ(f.ui.asked.size(), c.asked) << c.first;
        // value(0) gives an empty string when nothing was asked, so the check fails cleanly
        // instead of reading outside the list. The two blanks before the name are part of the
        // expected text.
        EXPECT_EQ(f.ui.asked.value(0), QStringLiteral("El archivo  Default.ctm ya existe. ¿Desea reemplazarlo?"));
        for (const QString& t : targets)
            EXPECT_EQ(ReadTestFile(f.r.UserData() + t) != "mine", c.replaced) << c.first << " " << t.toStdString();
    }
}

// An existing .set file is kept whatever the mode: YesToAll is on, and the run is tried both with
// and without questions. Nothing is asked either, as no answer could change the result.
TEST(SetupReplace, ASetFileIsNeverReplaced)
{
    for (const bool silent : {false, true}) {
        BackFixture f(silent);
        f.back.YesToAll = true;
        const QString target = f.r.UserData() + QStringLiteral("/Templates/Java/Default.set");
        WriteTestFile(target, "my settings");
        f.back.InstallFile(f.Src(QStringLiteral("JDefault.set")));
        EXPECT_EQ(ReadTestFile(target), QByteArray("my settings"));
        EXPECT_TRUE(f.ui.asked.isEmpty());
    }
}

TEST(SetupReplace, IdenticalFilesAndSilentRunsAskNothing)
{
    BackFixture f;
    WriteTestFile(f.r.UserData() + QStringLiteral("/Templates/Default.ctm"), "template\n");
    f.back.InstallFile(f.Src(QStringLiteral("Default.ctm")));
    EXPECT_TRUE(f.ui.asked.isEmpty());
    // A silent run keeps the user's own file without asking.
    BackFixture s(true);
    // Nothing was installed in this root before, so no record marks the file as the setup's own
    // and it has to be kept.
    WriteTestFile(s.r.UserData() + QStringLiteral("/Templates/Default.ctm"), "mine");
    s.back.InstallFile(s.Src(QStringLiteral("Default.ctm")));
    EXPECT_TRUE(s.ui.asked.isEmpty());
    EXPECT_EQ(ReadTestFile(s.r.UserData() + QStringLiteral("/Templates/Default.ctm")), QByteArray("mine"));
}

// Links the user made in the setup's folders: to a folder of his (the theme
// lists, the player's folder) and from installed files to files of his.
// Answering Yes to every question, nothing is written where a link leads:
// a file that is a link is replaced by the new file, the link's file stays;
// nothing new lands in a linked folder, which is told; the rest installs.
TEST(SetupReplace, NothingIsWrittenThroughALinkInTheSetupsFolders)
{
    BackFixture f;
    const QString mine = f.r.documents + QStringLiteral("/Mios");
    const std::map<QString, QByteArray> his = {
        {mine + QStringLiteral("/Temas/Animals.txt"), "mis animales\n"},
        {mine + QStringLiteral("/App/notas.txt"), "notas\n"},
        {mine + QStringLiteral("/leeme.txt"), "mi leeme\n"},
        {mine + QStringLiteral("/plantilla.ctm"), "mi plantilla\n"},
    };
    for (const auto& [path, bytes] : his)
        WriteTestFile(path, bytes);
    const QString themes = f.r.UserData() + QStringLiteral("/Word Lists/Themes");
    // The fixture has already made the themes folder, and a link cannot be created under a name in
    // use. The player's folder does not exist yet, so its link needs no such step.
    ASSERT_TRUE(QDir(themes).removeRecursively());
    ASSERT_TRUE(QFile::link(mine + QStringLiteral("/Temas"), themes));
    ASSERT_TRUE(QFile::link(mine + QStringLiteral("/App"), f.back.InstallFolder + QStringLiteral("QuorlexApp")));
    ASSERT_TRUE(QFile::link(mine + QStringLiteral("/leeme.txt"), f.back.InstallFolder + QStringLiteral("README.txt")));
    ASSERT_TRUE(QFile::link(mine + QStringLiteral("/plantilla.ctm"),
                            f.r.UserData() + QStringLiteral("/Templates/Default.ctm")));
    WriteTestFile(f.Src(QStringLiteral("Nuevo.txt")), "tema nuevo\n");
    WriteTestFile(f.Src(QStringLiteral("QuorlexApp/Quorlex.js")), "player\n");
    // More answers than there are questions. If the queue ran dry, the default No would keep files
    // from being written and hide a write through a link.
    f.ui.answers = std::deque<int>(20, kReplaceYes);
    // Cleared so that the single message expected below can only come from this CopyFiles.
    MsgBoxes().Clear();
    f.back.CopyFiles();

    for (const auto& [path, bytes] : his)
        EXPECT_EQ(ReadTestFile(path), bytes) << path.toStdString();
    // The contents were compared above. The listings show in addition that no new file, hidden or
    // not, was put into the linked folders or beside the user's files.
    EXPECT_EQ(QDir(mine + QStringLiteral("/Temas")).entryList(QDir::Files | QDir::Hidden), QStringList{"Animals.txt"});
    EXPECT_EQ(QDir(mine + QStringLiteral("/App")).entryList(QDir::Files | QDir::Hidden), QStringList{"notas.txt"});
    EXPECT_EQ(QDir(mine).entryList(QDir::Files | QDir::Hidden), (QStringList{"leeme.txt", "plantilla.ctm"}));
    // The files that were links are the new files now; the links to folders stay.
    for (const auto& [installed, bytes] :
         {std::pair{f.back.InstallFolder + QStringLiteral("README.txt"), QByteArray("read me\n")},
          std::pair{f.r.UserData() + QStringLiteral("/Templates/Default.ctm"), QByteArray("template\n")}}) {
        // isSymLink looks at the path itself. Reading the file would not tell a new file from a
        // link to one with the same bytes.
        EXPECT_FALSE(QFileInfo(installed).isSymLink()) << installed.toStdString();
        EXPECT_EQ(ReadTestFile(installed), bytes);
    }
    EXPECT_TRUE(QFileInfo(themes).isSymLink());
    EXPECT_EQ(ReadTestFile(f.back.InstallFolder + QStringLiteral("qlx")), ReadTestFile(f.Src(QStringLiteral("qlx"))));
    // Leaving files out because of a linked folder is reported but does not count as a failed
    // setup. One message names them all.
    EXPECT_FALSE(SetupFailed());
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_TRUE(MsgBoxes().Asked()[0].text.startsWith(
        QStringLiteral("No se instalaron estos archivos y carpetas, porque su carpeta es un enlace que lleva fuera "
                       "de las carpetas del programa:\n")));
    for (const QString& left : {themes + QStringLiteral("/Nuevo.txt"), themes + QStringLiteral("/Animals.txt"),
                                f.back.InstallFolder + QStringLiteral("QuorlexApp/Quorlex.js")})
        EXPECT_TRUE(MsgBoxes().Asked()[0].text.contains(left)) << left.toStdString();
    MsgBoxes().Clear();
}

// With a limit of 12 the name drops its blanks and keeps eight characters before the extension:
// Basic English.lst becomes BasicEnglish, then BasicEng.lst, which is 8 + 4 = 12. In "a b.c.lst"
// the middle part ".c" is dropped too. Under a limit of 37 the 17 characters stay as they are, and
// the folder part is not changed.
TEST(SetupFiles, ShortNames)
{
    EXPECT_EQ(ShortTargetName(QStringLiteral("/l/Basic English.lst"), 12), QStringLiteral("/l/BasicEng.lst"));
    EXPECT_EQ(ShortTargetName(QStringLiteral("/l/a b.c.lst"), 12), QStringLiteral("/l/ab.lst"));
    EXPECT_EQ(ShortTargetName(QStringLiteral("/l/Basic English.lst"), 37), QStringLiteral("/l/Basic English.lst"));
    BackFixture f;
    f.back.FNameLength = 12;
    f.back.InstallFile(f.Src(QStringLiteral("Basic English.lst")));
    EXPECT_TRUE(QFileInfo::exists(f.r.UserData() + QStringLiteral("/Word Lists/BasicEng.lst")));
}

TEST(SetupFiles, AFileThatCannotBeCopiedIsReportedAndTheNextFollows)
{
    BackFixture f;
    // A folder where the template should go makes its copy fail.
    QDir().mkpath(f.r.UserData() + QStringLiteral("/Templates/Default.ctm"));
    // Something already exists under the target's name, so the user is asked first. Without the
    // Yes the default No would skip the copy, and no error would come up.
    f.ui.answers = {kReplaceYes};
    f.back.InstallFile(f.Src(QStringLiteral("Default.ctm")));
    f.back.InstallFile(f.Src(QStringLiteral("Standard.glb")));
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_TRUE(MsgBoxes().Asked()[0].text.startsWith(QStringLiteral("An error occurred copying ")
                                                      + f.Src(QStringLiteral("Default.ctm"))));
    EXPECT_TRUE(MsgBoxes().Asked()[0].text.contains(QStringLiteral("Error code:14, directory:")));
    EXPECT_EQ(MsgBoxes().Asked()[0].caption, QStringLiteral("Error"));
    // One failed file does not stop the others: the second InstallFile still does its work.
    EXPECT_TRUE(QFileInfo::exists(f.r.UserData() + QStringLiteral("/Templates/Grids/Standard.glb")));
}

TEST(SetupFiles, WithoutTheMainProgramNothingIsRegistered)
{
    BackFixture f;
    QFile::remove(f.Src(QStringLiteral("qlx")));
    f.back.CopyFiles();
    ASSERT_FALSE(MsgBoxes().Asked().empty());
    // Only the bits under the mask 0xF0 are compared, so the other flags of the message may change
    // without breaking the test.
    EXPECT_EQ(MsgBoxes().Asked().back().flags & 0xF0, 0x10u);
    EXPECT_TRUE(SetupFailed());
    EXPECT_FALSE(QFileInfo::exists(f.r.userHive));
    EXPECT_FALSE(QFileInfo::exists(f.r.data + QStringLiteral("/applications")));
    EXPECT_FALSE(QFileInfo::exists(f.r.data + QStringLiteral("/mime")));
    // Even when icons are asked for after the failed copy, none may appear, since they would point
    // to a program that is not there.
    f.back.DoMakeIcons({1, 5, 8, -1});
    EXPECT_TRUE(QDir(f.r.desktop).isEmpty());
}

namespace {

// Writes a zip archive with the given names and contents, replacing an archive already at that
// path. The ASSERT inside ends only this helper and not the calling test, and it needs the helper
// to return void.
void MakeZip(const QString& file, const QList<std::pair<const char*, QByteArray>>& entries)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, bytes] : entries) {
        // libzip reads the buffer at close: keep a copy alive until then.
        auto* copy = new QByteArray(bytes);
        // The last argument is 0 so that libzip does not free the buffer, which is owned by the
        // QByteArray and was not allocated for libzip.
        zip_source_t* s = zip_source_buffer(z, copy->constData(), copy->size(), 0);
        zip_file_add(z, name, s, ZIP_FL_OVERWRITE);
    }
    // The archive is written to disk here. Until then the entries are only noted.
    zip_close(z);
}

} // namespace

TEST(SetupLanguage, TheListOfTheUsersLanguage)
{
    BackFixture f;
    const QString lists = f.r.UserData() + QStringLiteral("/Word Lists/");
    WriteTestFile(lists + QStringLiteral("Default.lst"), "english");
    MakeZip(f.Src(QStringLiteral("noneng.zip")), {{"German.lst", "deutsch"}, {"French.lst", "francais"}});
    // With false the list goes in under its own name and Default.lst is left alone.
    f.back.InstallLang(QStringLiteral("French"), false);
    EXPECT_EQ(ReadTestFile(lists + QStringLiteral("French.lst")), QByteArray("francais"));
    EXPECT_EQ(ReadTestFile(lists + QStringLiteral("Default.lst")), QByteArray("english"));
    // As default: the English list keeps its words under its own name.
    f.back.InstallLang(QStringLiteral("German"), true);
    EXPECT_EQ(ReadTestFile(lists + QStringLiteral("Default.lst")), QByteArray("deutsch"));
    EXPECT_EQ(ReadTestFile(lists + QStringLiteral("English.lst")), QByteArray("english"));
    // A language the archive lacks changes nothing.
    const QString before = f.r.Snapshot().join(u'\n');
    // The missing entry is reported by an exception, and Default.lst must not have been renamed to
    // English.lst by then, or the user would be left without a default list.
    EXPECT_THROW(f.back.InstallLang(QStringLiteral("Dutch"), true), std::exception);
    EXPECT_EQ(f.r.Snapshot().join(u'\n').toStdString(), before.toStdString());
    // No archive: nothing at all.
    QFile::remove(f.Src(QStringLiteral("noneng.zip")));
    // Taken again after the archive is removed, because the snapshot also covers the source
    // folder. Without an archive the call returns quietly, whereas a missing language throws.
    const QString withoutArchive = f.r.Snapshot().join(u'\n');
    f.back.InstallLang(QStringLiteral("French"), true);
    EXPECT_EQ(f.r.Snapshot().join(u'\n').toStdString(), withoutArchive.toStdString());
}

// An Exec argument is escaped twice: first for the quoted argument, then as a string value of the
// desktop file. So a quote becomes \" and then \\", and a single backslash ends up as four. A
// percent sign is doubled because it would otherwise start a field code. In the table each
// backslash is doubled once more by C++.
TEST(SetupDesktop, ExecArgumentsAndValuesAreEscaped)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"/opt/Quorlex/qlx", "\"/opt/Quorlex/qlx\""},
        {"/home/a b/qlx", "\"/home/a b/qlx\""},
        {"/x/\"q\"/qlx", "\"/x/\\\\\"q\\\\\"/qlx\""},
        {"/x/$HOME/`id`/qlx", "\"/x/\\\\$HOME/\\\\`id\\\\`/qlx\""},
        {"/x/back\\slash/qlx", "\"/x/back\\\\\\\\slash/qlx\""},
        {"/x/100%/qlx", "\"/x/100%%/qlx\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopExecArg(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    // A line break would end the Exec line in the desktop file, so such a path is refused and not
    // escaped. DesktopValue, for ordinary values, turns it into a backslash and an n.
    EXPECT_THROW(DesktopExecArg(QStringLiteral("/x/a\nb")), std::exception);
    EXPECT_EQ(DesktopValue(QStringLiteral("a\\b\nc")), QStringLiteral("a\\\\b\\nc"));
    // The & of an entity must not be escaped again: if & were handled after <, then < would end up
    // as &amp;lt; instead of &lt;.
    EXPECT_EQ(XmlEscape(QStringLiteral("<a & 'b'>\"")), QStringLiteral("&lt;a &amp; &apos;b&apos;&gt;&quot;"));
}
