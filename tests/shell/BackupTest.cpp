// Backup and restore: the archive layout, a round trip that gives the files
// back byte for byte, refused and damaged archives that change nothing, a
// full disk that keeps the old backup, the product key's import, and the
// two Options commands of the running program.

#include "CabFixture.h"
#include "FailingDisk.h"
#include "ScriptedFileDialogs.h"
#include "ShellFixture.h"
#include "UserFolders.h"

#include "base/LookupFolder.h"
#include "base/OSProcs.h"
#include "clues/ClueDatabase.h"
#include "platform/MsgBox.h"
#include "platform/Registry.h"
#include "shell/Backup.h"
#include "shell/BackupDialogs.h"
#include "shell/CWWin.h"

#include <QAction>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>

#include <sqlite3.h>
#include <zip.h>

#include <algorithm>
#include <cstring>
#include <map>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// File names with their size and digest, readable in a failure.
using TTree = std::map<std::string, std::string>;

// Every file below folder (hidden ones too).
TTree TreeOf(const QString& folder)
{
    // Folders themselves are not recorded, so a folder left empty or newly made does not show in a
    // comparison of two trees. A test that cares about a folder has to look for it separately.
    TTree tree;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        QFile f(it.filePath());
        // A file that cannot be opened still gets an entry, with the text <unread> as its content,
        // so it shows up as a difference from a readable file instead of dropping out of the map.
        const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : "<unread>";
        // The key is relative to folder, so the trees of two computers below different roots can
        // be compared directly: pc1/lists/English.lst and pc2/lists/English.lst both become
        // lists/English.lst. The map sorts its keys, so the order in which the iterator meets the
        // files does not matter.
        tree[QDir(folder).relativeFilePath(it.filePath()).toStdString()] = std::to_string(bytes.size()) + " "
            + QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toStdString();
    }
    return tree;
}

// Describes bytes in the same form as a value of TreeOf, so expected content can be checked
// against a tree without writing it to a file. "changed list" gives "12 " followed by its MD5
// digest. The two functions have to keep the same format.
std::string Sum(const QByteArray& bytes)
{
    return std::to_string(bytes.size()) + " "
        + QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toStdString();
}

// Bytes that deflate does not shrink much, so a damaged byte lands in data.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unread>");
}

// The same n and seed give the same bytes in each run, so file contents can be told apart by seed
// and repeated at will. Each of the 26 letters carries about 4.7 bits, so 3000 of them still need
// about 1760 bytes once deflated.
QByteArray NoiseBytes(int n, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray b(n, '\0');
    for (char& c : b)
        c = char('a' + gen.bounded(26));
    return b;
}

// An archive of these entries, written as another program may write it.
QString ZipWith(const QString& path, const QList<std::pair<QByteArray, QByteArray>>& entries,
                const QByteArray& linkName = QByteArray())
{
    int err = 0;
    // ZIP_TRUNCATE drops whatever archive is already at path, so a caller may use one name again
    // and gets just the entries of this call.
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    EXPECT_NE(z, nullptr);
    // zip_source_buffer does not copy, and libzip reads the buffers as late as zip_close. The
    // vector holds a reference to each QByteArray until then. When it grows, the QByteArray
    // objects move but their character data stays where it is, so the pointers already handed over
    // remain valid.
    std::vector<QByteArray> keep;
    for (const auto& [name, data] : entries) {
        keep.push_back(data);
        zip_source_t* src = zip_source_buffer(z, keep.back().constData(), zip_uint64_t(data.size()), 0);
        // libzip checks the name against the UTF-8 flag and returns -1 for one it does not accept.
        // After a failed call the source still belongs to the caller, so the second attempt below
        // may use the same src.
        zip_int64_t i = zip_file_add(z, name.constData(), src, ZIP_FL_ENC_UTF_8);
        // Control characters go in as raw bytes, as another program may
        // store them.
        if (i < 0)
            i = zip_file_add(z, name.constData(), src, 0);
        // Marks the entry as a symbolic link. For ZIP_OPSYS_UNIX the file mode sits in the upper
        // 16 bits of the attributes, and octal 0120777 is the link type (0120000) with permissions
        // 0777. With the default empty linkName no named entry matches.
        if (name == linkName)
            zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, (0120777u) << 16);
    }
    // The entries are read and written here, so this has to happen before keep goes out of scope.
    // EXPECT is used because ASSERT cannot return from a function with a result.
    EXPECT_EQ(zip_close(z), 0);
    return path;
}

// The user's files of one computer below root.
struct TUserTree {
    // Works out the folder paths for root and leaves the files to Fill and Put. A tree that is not
    // filled serves as the other computer, the one that receives a restore.
    explicit TUserTree(const QString& root)
        : Root(root)
        , F(UserFoldersBelow(root))
    {
    }

    // Creates missing parent folders and replaces the content of an existing file. The bytes are
    // on disk when the call returns, because f closes at the end of the function. A failed open
    // ends this helper with a recorded failure, but the calling test goes on.
    void Put(const QString& path, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // One file of every kind, a template in a subfolder, and files a backup
    // leaves out.
    void Fill()
    {
        // Each noise file has its own seed, so two files that got swapped would differ in their
        // digests. Tests rely on these sizes: the two lists hold 3000 and 2000 bytes.
        Put(F.ListDir + "/English.lst", NoiseBytes(3000, 1));
        Put(F.ListDir + "/Spanish.lst", NoiseBytes(2000, 2));
        Put(F.ListDir + "/notes.txt", "not a list");
        Put(F.ThemeListDir + "/animals.txt", "cat\ndog\n");
        Put(F.TemplateDir + "/Default.ctm", NoiseBytes(500, 3));
        Put(F.TemplateDir + "/Grids/Cryptic.ctm", NoiseBytes(400, 4));
        Put(F.TemplateDir + "/half.$$M", "unfinished");
        Put(F.ExportFormatDir + "/Web.exf", "format");
        Put(F.DatabaseDir + "/Main.cluedatabase", NoiseBytes(1500, 5));
        Put(F.DatabaseDir + "/readme.txt", "not a database");
        // On disk the folder is called Custom lookup, while its entries in the archive go under
        // Búsqueda personalizada. A restore therefore has to translate the name back.
        const QString lookup = Root + "/user/Custom lookup/sinonimos.txt";
        Put(lookup, "lookup");
        // Look-up lists are named one by one with their full paths, where the other kinds are
        // simply placed in their folders. A look-up file added to this tree needs an entry here as
        // well.
        F.LookupFiles = QStringList{lookup};
        Put(F.SettingFile, "settings");
    }

    QString Root;
    TBackupFolders F;
};

class BackupLogicTest : public HiveTest {
protected:
    // Archives every candidate of t, with no progress callback, and returns the archive's path.
    // The archive goes to root/out, outside the tree of the computer, so it does not appear in
    // TreeOf(t.Root). An earlier archive of the same name is replaced.
    QString MakeBackup(const TUserTree& t, const QString& name = "backup.zip")
    {
        const QString zip = root + "/out/" + name;
        QDir().mkpath(root + "/out");
        EXPECT_EQ(WriteBackupArchive(zip, BackupCandidates(t.F, false), {}), TArchiveOutcome::Done);
        return zip;
    }
};

// Names crafted for every folder: each folder takes only names of its own
// kind. A database's side file would be taken by the database for its own,
// a folder in other letters is no folder of ours, and two entries landing
// on one name would overwrite each other: all refused, all named, and a
// restore of nothing but them takes nothing.
TEST_F(BackupLogicTest, CraftedNamesInEveryFolderAreRefusedAndNamed)
{
    TUserTree pc(root + "/pc");
    // The files the crafted names aim at have to exist, otherwise a wrongly accepted entry would
    // overwrite nothing of the user's and the reason for refusing it would not be put to the test.
    pc.Fill();
    const QList<QByteArray> files = {"Word Lists/English.lst",
                                     "Word Lists/Themes/animals.txt",
                                     "Exportar Formatos/Web.exf",
                                     "Templates/Default.ctm",
                                     "Templates/Grids/Cryptic.ctm",
                                     "Clue Databases/Main.cluedatabase",
                                     "Búsqueda personalizada/sinonimos.txt"};
    // Each element is the list of names of one archive. There are 43: seven files with four
    // side-file endings (28), seven names in the wrong letter case or form, and eight pairs or
    // single names added one by one.
    std::vector<QList<QByteArray>> cases;
    for (const QByteArray& f : files)
        for (const char* side : {"-journal", "-wal", "-shm", "-JOURNAL"})
            cases.push_back({f + side});
    // Six folder names in the wrong letter case, and a last name without a folder that has .REG in
    // its middle but ends in .txt, so it is not an exported settings file.
    for (const QByteArray& f : {QByteArray("word lists/English.lst"), QByteArray("WORD LISTS/Themes/animals.txt"),
                                QByteArray("exportar formatos/Web.exf"), QByteArray("templates/Default.ctm"),
                                QByteArray("clue databases/Main.cluedatabase"),
                                QByteArray("búsqueda personalizada/sinonimos.txt"), QByteArray("Settings.REG.txt")})
        cases.push_back({f});
    // Word lists are stored without their subfolder, so a/English.lst and b/English.lst would both
    // land on English.lst in the list folder. The pairs for themes, formats, databases and look-up
    // lists collide in the same way.
    cases.push_back({"Word Lists/a/English.lst", "Word Lists/b/English.lst"});
    cases.push_back({"Word Lists/Themes/a/animals.txt", "Word Lists/Themes/b/animals.txt"});
    cases.push_back({"Exportar Formatos/a/Web.exf", "Exportar Formatos/b/Web.exf"});
    // Templates keep their subfolders, so a collision needs folders that differ only in letter
    // case.
    cases.push_back({"Templates/a/Default.ctm", "Templates/A/Default.ctm"});
    cases.push_back({"Clue Databases/Notas/Main.cluedatabase", "Clue Databases/Otras/Main.cluedatabase"});
    cases.push_back({"Búsqueda personalizada/a/sinonimos.txt", "Búsqueda personalizada/b/sinonimos.txt"});
    cases.push_back({"Word Lists/English.lst", "Word Lists/english.lst"});
    // A list name with the shape of the program's own temporary files. RemoveLeftovers deletes
    // names of the form .qlxtmp-number- once that process has ended, so a list restored under such
    // a name could vanish at a later start.
    cases.push_back({"Word Lists/.qlxtmp-4711-Ab3xYz.lst"});
    const TTree before = TreeOf(pc.Root);
    int n = 0;
    for (const QList<QByteArray>& names : cases) {
        SCOPED_TRACE(names.join(" + ").toStdString());
        QList<std::pair<QByteArray, QByteArray>> entries;
        // The content contains the entry's name, so no two entries carry the same bytes and no
        // entry matches a file of the user. An accepted entry would change a digest in the tree.
        for (const QByteArray& name : names)
            entries.push_back({name, "theirs " + name});
        // Every case gets its own archive, crafted1.zip, crafted2.zip and so on. They lie beside
        // the computer's folder, so they do not disturb the comparison with before.
        const QString zip = ZipWith(root + QStringLiteral("/crafted%1.zip").arg(++n), entries);
        TRestoreSet set(pc.F);
        // An archive in which every entry is refused is no error: StageZip returns Empty instead
        // of throwing, and the reasons wait in Refused().
        EXPECT_EQ(set.StageZip(zip, {}, {}), TArchiveOutcome::Empty);
        EXPECT_EQ(set.Destinations(), QStringList());
        const QStringList refused = set.Refused();
        // One line for each refused name, in the form "name: reason". In a colliding pair both
        // names are listed, so neither of the two wins by its position in the archive.
        EXPECT_EQ(refused.size(), names.size()) << refused.join(u'\n').toStdString();
        for (const QByteArray& name : names)
            EXPECT_TRUE(refused.join(u'\n').contains(QString::fromUtf8(name) + ": ")) << name.toStdString();
        // Commit on a set that took nothing has to leave the tree as it is, without a check by the
        // caller.
        set.Commit();
        EXPECT_EQ(TreeOf(pc.Root), before);
        // The emptiness test comes first because the size check above does not stop the test, and
        // front() on an empty list is not allowed.
        EXPECT_TRUE(!refused.isEmpty() && NothingRestoredText(refused).contains(refused.front()));
    }
}

// Beside the refused names, the rest of a backup comes in.
TEST_F(BackupLogicTest, TheRestOfABackupComesInBesideItsRefusedNames)
{
    TUserTree pc(root + "/pc");
    pc.Fill();
    const QString zip = ZipWith(root + "/mixed.zip",
                                {{"Clue Databases/Main.cluedatabase-journal", "hostile"},
                                 {"Word Lists/Nueva.lst", "nueva"},
                                 {"Templates/Grids/Nuevo.ctm", "plantilla"}});
    TRestoreSet set(pc.F);
    // One accepted entry is enough for Done: here two of three come in. A caller that wants to
    // know about the refused one has to ask Refused() as well.
    ASSERT_EQ(set.StageZip(zip, {}, {}), TArchiveOutcome::Done);
    EXPECT_EQ(set.Refused(),
              QStringList{"Clue Databases/Main.cluedatabase-journal: es un archivo auxiliar de una base de datos"});
    // Staging alone puts nothing in the user's folders under its final name; the two accepted
    // files appear with this call.
    set.Commit();
    EXPECT_EQ(ReadFile(pc.F.ListDir + "/Nueva.lst"), "nueva");
    EXPECT_EQ(ReadFile(pc.F.TemplateDir + "/Grids/Nuevo.ctm"), "plantilla");
    EXPECT_FALSE(QFileInfo::exists(pc.F.DatabaseDir + "/Main.cluedatabase-journal"));
    EXPECT_TRUE(RestoreReportText(set.Refused(), {}).contains("Main.cluedatabase-journal"));
}

TEST_F(BackupLogicTest, ProposedNamesCarryTheDate)
{
    // A day and a month below 10, so the test also covers the leading zeros: 9 March gives 03_09,
    // which keeps the names in order of date when sorted as text.
    const QDate day(2024, 3, 9);
    EXPECT_EQ(BackupFileProposal(day, false), "Quorlex_backup_2024_03_09");
    EXPECT_EQ(BackupFileProposal(day, true), "word_list_backup_2024_03_09");
}

TEST_F(BackupLogicTest, CandidatesFollowTheArchiveLayout)
{
    TUserTree t(root + "/pc1");
    t.Fill();
    QStringList names;
    for (const TBackupEntry& e : BackupCandidates(t.F, false))
        names << e.EntryName;
    // Eight of the twelve files of Fill. The note beside the lists, the unfinished template, the
    // text beside the database and the settings file are not offered. The comparison covers the
    // order too, so the sequence of folders and of names within them is part of the layout.
    EXPECT_EQ(names,
              (QStringList{"Word Lists/English.lst", "Word Lists/Spanish.lst", "Word Lists/Themes/animals.txt",
                           "Exportar Formatos/Web.exf", "Templates/Default.ctm", "Templates/Grids/Cryptic.ctm",
                           "Clue Databases/Main.cluedatabase", "Búsqueda personalizada/sinonimos.txt"}));
    QStringList listsOnly;
    for (const TBackupEntry& e : BackupCandidates(t.F, true))
        listsOnly << e.EntryName;
    // The lists-only backup takes the themes as well, since they are stored below Word Lists.
    EXPECT_EQ(listsOnly,
              (QStringList{"Word Lists/English.lst", "Word Lists/Spanish.lst", "Word Lists/Themes/animals.txt"}));
}

TEST_F(BackupLogicTest, RoundTripGivesEveryFileBackOnAnotherComputer)
{
    TUserTree pc1(root + "/pc1");
    pc1.Fill();
    const QString zip = MakeBackup(pc1);
    // Lets another program test the archive, so an archive that only this program could read would
    // fail. QProcess::execute returns -2 when unzip cannot be started, so the test needs unzip on
    // the machine.
    EXPECT_EQ(QProcess::execute("unzip", {"-tq", zip}), 0);

    // This tree is not filled, so the restore also has to create the folders.
    TUserTree pc2(root + "/pc2");
    {
        // The block destroys the set before the tree is read. TreeOf lists hidden files too, so a
        // staging file left behind by the set would make the comparison fail.
        TRestoreSet set(pc2.F);
        ASSERT_EQ(set.StageZip(zip, {}, {}), TArchiveOutcome::Done);
        set.Commit();
    }
    // What should arrive is the first computer's tree less the files that a backup leaves out. The
    // look-up list must turn up under user/Custom lookup again, though the archive calls the
    // folder by another name.
    TTree want = TreeOf(pc1.Root);
    want.erase("lists/notes.txt");
    want.erase("user/Templates/half.$$M");
    want.erase("user/Clue Databases/readme.txt");
    want.erase("user/settings.bin"); // no settings in this backup
    EXPECT_EQ(TreeOf(pc2.Root), want);
}

TEST_F(BackupLogicTest, RestoreReplacesChangedFilesAndKeepsCopiesOfReplacedLists)
{
    TUserTree pc(root + "/pc");
    pc.Fill();
    // Taken before the backup and before the changes below, so it is both what the archive holds
    // and what the restore has to bring back: one changed list, one changed template and one
    // deleted database.
    const TTree before = TreeOf(pc.Root);
    const QString zip = MakeBackup(pc);
    pc.Put(pc.F.ListDir + "/English.lst", "changed list");
    pc.Put(pc.F.TemplateDir + "/Grids/Cryptic.ctm", "changed template");
    QFile::remove(pc.F.DatabaseDir + "/Main.cluedatabase");
    {
        TRestoreSet set(pc.F);
        ASSERT_EQ(set.StageZip(zip, {}, {}), TArchiveOutcome::Done);
        set.Commit();
    }
    TTree after = TreeOf(pc.Root);
    std::map<std::string, std::string> copies;
    for (auto it = after.begin(); it != after.end();) {
        if (it->first.starts_with("listbackups/")) {
            // Takes the list's name out of the path of its copy. "listbackups/" has 12 characters,
            // so in a path that begins listbackups/English. the first dot is at 19 and substr(12,
            // 7) gives English. What follows the dot is not compared, so the test does not depend
            // on how copies are named.
            copies[it->first.substr(12, it->first.find('.') - 12)] = it->second;
            it = after.erase(it);
        } else {
            ++it;
        }
    }
    // With the copies moved out of the way the whole tree is compared, so files outside the
    // archive, such as notes.txt, must have been left alone too.
    EXPECT_EQ(after, before);
    // Each list the restore replaced is kept as it was just before.
    EXPECT_EQ(copies,
              (std::map<std::string, std::string>{{"English", Sum("changed list")},
                                                  {"Spanish", before.at("lists/Spanish.lst")}}));
}

// Names that differ only in letter case or in the Unicode form of their
// letters are one name: a restored list replaces the user's list of that
// name (kept first), never lands beside it; where the folder holds two such
// names already, the restore names them and takes neither.
TEST_F(BackupLogicTest, ARestoredNameReplacesTheListOfTheSameNameHoweverSpelt)
{
    // The letter n followed by a combining tilde (U+0303). The composed form in the rows below is
    // the single character U+00F1. Both look alike on screen, but their UTF-8 bytes differ, so the
    // file system sees two names.
    const QString decomposed = QStringLiteral("Espan\u0303ol.lst");
    struct Row {
        const char* what;
        QStringList existing; // the user's lists
        QString entry; // the archive's name
        QString replaced; // the list that takes the restored bytes; empty: refused
    };
    // The last row needs a file system that distinguishes letter case, since spanish.lst and
    // Spanish.lst have to exist side by side.
    const std::vector<Row> rows = {
        {"letter case", {"spanish.lst"}, "SPANISH.lst", "spanish.lst"},
        {"Unicode form", {decomposed}, QStringLiteral("Espa\u00f1ol.lst"), decomposed},
        {"both", {decomposed}, QStringLiteral("ESPA\u00d1OL.lst"), decomposed},
        {"two of one name already", {"spanish.lst", "Spanish.lst"}, "SPANISH.lst", QString()},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Each row works below its own root (same0, same1 and so on), so lists and copies of one
        // row cannot satisfy the checks of the next.
        TUserTree pc(root + QStringLiteral("/same%1").arg(n++));
        QDir().mkpath(pc.F.ListBackupDir);
        // The content carries the list's own name, so a kept copy can be recognised by its bytes.
        for (const QString& name : row.existing)
            pc.Put(pc.F.ListDir + u'/' + name, "de la usuaria " + name.toUtf8());
        const QString source = pc.Root + QStringLiteral("/restored.lst");
        pc.Put(source, "restaurada");
        const QString zip = pc.Root + QStringLiteral("/r.zip");
        // The entry is put together by hand: BackupCandidates would use the name a list has on
        // disk, while here the name in the archive has to differ from the user's. The source lies
        // outside the list folder, so it does not count among the lists.
        ASSERT_EQ(WriteBackupArchive(zip, {{kBackupListFolder + u'/' + row.entry, source}}, {}), TArchiveOutcome::Done);
        TRestoreSet set(pc.F);
        const TArchiveOutcome outcome = set.StageZip(zip, {}, {});
        if (row.replaced.isEmpty()) {
            EXPECT_EQ(outcome, TArchiveOutcome::Empty);
            // A single refusal for the single entry, and its text has to mention both existing
            // lists, so that the user can see which names are in conflict.
            ASSERT_EQ(set.Refused().size(), 1);
            for (const QString& name : row.existing)
                EXPECT_TRUE(set.Refused().front().contains(name)) << set.Refused().front().toStdString();
            QStringList names = QDir(pc.F.ListDir).entryList(QDir::Files, QDir::Name);
            QStringList expected = row.existing;
            // entryList returns the names sorted, and the row gives them in another order. Sorting
            // by character code puts Spanish.lst before spanish.lst on both sides.
            expected.sort();
            EXPECT_EQ(names, expected);
            continue;
        }
        ASSERT_EQ(outcome, TArchiveOutcome::Done);
        set.Commit();
        // Exactly one file is left, and it has the spelling the user's list had, not that of the
        // archive. The restored bytes are checked next, the replaced ones after that.
        EXPECT_EQ(QDir(pc.F.ListDir).entryList(QDir::Files), QStringList{row.replaced});
        EXPECT_EQ(ReadAll(pc.F.ListDir + u'/' + row.replaced), QByteArray("restaurada"));
        // Searches the copies by content, because this test makes no assumption about the name a
        // copy gets.
        bool kept = false;
        for (const QString& f : QDir(pc.F.ListBackupDir).entryList(QDir::Files))
            kept = kept || ReadAll(pc.F.ListBackupDir + u'/' + f) == "de la usuaria " + row.replaced.toUtf8();
        EXPECT_TRUE(kept);
    }
}

// Restored files have the permissions of a new file of the program, not
// those of the private files they were staged in.
TEST_F(BackupLogicTest, RestoredFilesGetTheModesOfNewFiles)
{
    TUserTree pc(root + "/pc");
    pc.Fill();
    const QString zip = MakeBackup(pc);
    TUserTree other(root + "/other");
    // Two masks, to show that the mode follows the user's setting and is not a fixed value: 0666
    // without 022 is 0644, and without 027 it is 0640. In the second round the files already
    // exist, so replacing a file is covered as well as creating one.
    for (const mode_t mask : {mode_t(022), mode_t(027)}) {
        // The umask belongs to the whole process, so it is set only around the restore and put
        // back before the modes are read.
        const mode_t previous = ::umask(mask);
        {
            TRestoreSet set(other.F);
            ASSERT_EQ(set.StageZip(zip, {}, {}), TArchiveOutcome::Done);
            set.Commit();
        }
        ::umask(previous);
        for (const QString& file : {other.F.ListDir + "/English.lst", other.F.TemplateDir + "/Grids/Cryptic.ctm",
                                    other.F.DatabaseDir + "/Main.cluedatabase"}) {
            struct stat st { };
            ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0) << file.toStdString();
            // The lower nine bits are the permissions; the rest of st_mode holds the file type and
            // special bits, which are masked off.
            EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << file.toStdString();
        }
    }
}

TEST_F(BackupLogicTest, DestinationsOfEntries)
{
    TUserTree t(root + "/pc");
    const QString above = root + "/pc/user";
    // An empty destination means that the entry is not restored. The rows show the rules by
    // folder: templates keep their subfolder, a database loses it, a backslash counts as a
    // separator, and any .reg file at the top goes to the one name settings.reg whatever it was
    // called.
    const struct {
        const char* entry;
        QString dest;
    } cases[] = {
        {"Word Lists/English.lst", t.F.ListDir + "/English.lst"},
        {"Word Lists/Themes/animals.txt", t.F.ListDir + "/Themes/animals.txt"},
        {"Exportar Formatos/Web.exf", t.F.ExportFormatDir + "/Web.exf"},
        {"Templates/Grids/Cryptic.ctm", t.F.TemplateDir + "/Grids/Cryptic.ctm"},
        {"Clue Databases/sub/Main.cluedatabase", t.F.DatabaseDir + "/Main.cluedatabase"},
        {"Búsqueda personalizada/a.txt", above + "/Custom lookup/a.txt"},
        {"Fill Settings/fill.ini", above + "/Fill Settings/fill.ini"},
        {"Templates\\Old.ctm", t.F.TemplateDir + "/Old.ctm"},
        {"Other Folder/x.txt", QString()},
        {"settings.bin", t.F.SettingFile},
        {"anything.reg", root + "/pc/user/settings.reg"},
        {"readme.txt", QString()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RestoreDestination(QString::fromUtf8(c.entry), t.F), c.dest) << c.entry;
}

TEST_F(BackupLogicTest, DestinationsOfCabinetFiles)
{
    TUserTree t(root + "/pc");
    const QString above = root + "/pc/user";
    // A path that no rule would produce by itself, so a row that expects it shows that the
    // function fell back to the place proposed by the caller.
    const QString proposed = t.F.ListDir + "/proposed.txt";
    // Two things differ from the zip rules. An unknown folder keeps the proposed place instead of
    // being dropped, and a text file in the database folder is reported through oldDatabase. A
    // file without a folder that is no settings file is dropped here too.
    const struct {
        const char* stored;
        bool mayWriteProgram;
        QString dest;
        bool oldDatabase;
    } cases[] = {
        {"Word Lists\\English.lst", false, t.F.ListDir + "/English.lst", false},
        {"Word Lists\\Themes\\animals.txt", false, t.F.ListDir + "/Themes/animals.txt", false},
        {"Exportar Formatos\\Web.exf", false, t.F.ExportFormatDir + "/Web.exf", false},
        {"Templates\\Grids\\Cryptic.ctm", false, t.F.TemplateDir + "/Grids/Cryptic.ctm", false},
        {"Clue Databases\\sub\\Main.txt", false, t.F.DatabaseDir + "/Main.txt", true},
        {"Búsqueda personalizada\\a.txt", false, above + "/Custom lookup/a.txt", false},
        // The sample puzzles go to the program folder only where it may be
        // written; otherwise, like folders a cabinet alone does not know
        // (zip-only ones too), they keep the proposed place.
        {"Rompecabezas\\Sample.puz", true, t.F.ExeDir + "/Rompecabezas/Sample.puz", false},
        {"Rompecabezas\\Sample.puz", false, proposed, false},
        {"Fill Settings\\fill.ini", false, proposed, false},
        {"Other Folder\\x.txt", false, proposed, false},
        {"settings.bin", false, t.F.SettingFile, false},
        {"anything.reg", false, root + "/pc/user/settings.reg", false},
        {"readme.txt", false, QString(), false},
    };
    for (const auto& c : cases) {
        // A copy for each row, so the permission to write the program folder does not carry over
        // to the next one.
        TBackupFolders f = t.F;
        f.MayWriteProgramFolder = c.mayWriteProgram;
        // Starts with the opposite of the expected value, so the check below passes only if
        // CabinetDestination sets the flag itself, for false as well as for true.
        bool oldDatabase = !c.oldDatabase;
        EXPECT_EQ(CabinetDestination(QString::fromUtf8(c.stored), proposed, f, &oldDatabase), c.dest) << c.stored;
        EXPECT_EQ(oldDatabase, c.oldDatabase) << c.stored;
    }
    // The zip archives of this version know no sample-puzzle folder.
    TBackupFolders f = t.F;
    // Write permission is granted here so that the empty result can only come from the folder
    // being unknown to the zip rules.
    f.MayWriteProgramFolder = true;
    EXPECT_EQ(RestoreDestination(QStringLiteral("Rompecabezas/Sample.puz"), f), QString());
}

TEST_F(BackupLogicTest, UnsafeArchivesAreRefusedWhole)
{
    TUserTree pc(root + "/pc");
    pc.Fill();
    // Covers all of root and not just the computer's folder, so that a file written a level or two
    // above the lists would be noticed.
    const TTree before = TreeOf(root);
    // The name with \x01 is split into two literals because a hexadecimal escape takes in every
    // hex digit that follows: in one piece, \x01b would be read as the single character 0x1B,
    // which is the escape case further down.
    const struct {
        const char* what;
        QByteArray name;
        bool link;
    } cases[] = {
        {"parent folder", "Word Lists/../../evil.lst", false},
        {"absolute path", "/tmp/evil.lst", false},
        {"drive path", "C:/evil.lst", false},
        {"backslash parent", "Templates\\..\\..\\evil.ctm", false},
        {"link", "Word Lists/link.lst", true},
        {"line break in a list's name", "Word Lists/evil\nname.lst", false},
        {"tab in a folder's name", "Templates/ev\til/x.ctm", false},
        {"control character",
         "Word Lists/a\x01"
         "b.lst",
         false},
        {"escape", "Word Lists/a\x1b[31m.lst", false},
        {"delete character", "Word Lists/a\x7f.lst", false},
        {"carriage return at the end", "Word Lists/a.lst\r", false},
    };
    for (const auto& c : cases) {
        // The harmless entry comes first. By the time the second one is met, good.lst may already
        // have been staged, and refusing the archive whole means that it has to go as well.
        const QString zip = ZipWith(root + "/evil.zip", {{"Word Lists/good.lst", "good"}, {c.name, "evil"}},
                                    c.link ? c.name : QByteArray());
        // Taken with the archive in place. The archive is deleted at the end of the round, so the
        // final comparison can use the tree from before the loop.
        const TTree withZip = TreeOf(root);
        // Declared outside the try block, so the set is still alive when the tree is compared. The
        // staged files therefore have to be gone when StageZip throws, not just when the set is
        // destroyed.
        TRestoreSet set(pc.F);
        try {
            set.StageZip(zip, {}, {});
            ADD_FAILURE() << c.what;
        } catch (const EBackupError& e) {
            // The name shown holds no control character.
            EXPECT_FALSE(std::any_of(e.Message().begin(), e.Message().end(), [](QChar ch) {
                return ch.unicode() < 0x20 && ch != u'\n';
            })) << c.what;
        }
        EXPECT_EQ(TreeOf(root), withZip) << c.what;
        QFile::remove(zip);
    }
    EXPECT_EQ(TreeOf(root), before);
}

namespace {

// An entry of `size` zero bytes made as the archive is written, so the
// test never holds it in memory: a few hundred kilobytes of archive.
struct TZeroSource {
    // The length reported to libzip and the number of bytes already handed out. pos does not go
    // past size.
    zip_uint64_t size = 0;
    zip_uint64_t pos = 0;
    zip_error_t error{};

    // The callback through which libzip reads the entry. It asks for the supported commands and
    // the size, then opens, reads until it gets 0, and closes. self is the TZeroSource given to
    // zip_source_function.
    static zip_int64_t Call(void* self, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        auto* z = static_cast<TZeroSource*>(self);
        switch (cmd) {
        // Starting again from 0 on each open lets libzip read the source more than once.
        case ZIP_SOURCE_OPEN: z->pos = 0; return 0;
        case ZIP_SOURCE_READ: {
            // Hands out what is left, at most len. With 10 bytes left and room for 4096 it returns
            // 10, and the next call returns 0, which libzip takes for the end of the data.
            const zip_uint64_t n = std::min(len, z->size - z->pos);
            std::memset(data, 0, size_t(n));
            z->pos += n;
            return zip_int64_t(n);
        }
        case ZIP_SOURCE_CLOSE: return 0;
        // libzip looks only at the fields named in valid, so the size needs its flag. The
        // command's result is the number of bytes filled in.
        case ZIP_SOURCE_STAT: {
            auto* st = static_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            st->size = z->size;
            st->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR: return zip_error_to_data(&z->error, data, len);
        // Nothing to release: the object belongs to the test and lives on its stack.
        case ZIP_SOURCE_FREE: return 0;
        // libzip asks this to learn which commands it may send. The list of arguments has to end
        // with -1.
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default: return -1;
        }
    }
};

} // namespace

TEST_F(BackupLogicTest, AListPastTheLargestUsableSizeIsRefused)
{
    TUserTree pc(root + "/pc");
    pc.Fill();
    const QString zipName = root + "/bomba.zip";
    {
        int err = 0;
        zip_t* z = zip_open(QFile::encodeName(zipName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        ASSERT_NE(z, nullptr);
        // libzip keeps a pointer to this object and reads from it during zip_close, so it has to
        // stay in scope until then.
        TZeroSource zeros;
        // One byte past the limit, the smallest size that must be refused. The expected message
        // gives the limit as 256 MB.
        zeros.size = zip_uint64_t(kMaxWordListBytes) + 1;
        zip_source_t* src = zip_source_function(z, &TZeroSource::Call, &zeros);
        ASSERT_GE(zip_file_add(z, "Word Lists/Bomba.lst", src, ZIP_FL_ENC_UTF_8), 0);
        ASSERT_EQ(zip_close(z), 0);
    }
    // Zeros deflate about a thousandfold, so the archive stays below 2 MiB (2 << 20 is 2097152).
    // The refusal must therefore come from the size of the unpacked list and not from that of the
    // archive.
    EXPECT_LT(QFileInfo(zipName).size(), 2 << 20);
    const TTree before = TreeOf(root);
    // Staging and commit share the try block, so the test does not fix which of the two refuses
    // the list. The set is destroyed before the tree is compared.
    try {
        TRestoreSet set(pc.F);
        set.StageZip(zipName, {}, {});
        set.Commit();
        ADD_FAILURE() << "the list was restored";
    } catch (const EBackupError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("pasa de 256 MB"))) << e.Message().toStdString();
    }
    EXPECT_EQ(TreeOf(root), before);
}

TEST_F(BackupLogicTest, DamagedOrCutBackupRestoresNothingAndSaysSo)
{
    TUserTree pc(root + "/pc");
    pc.Fill();
    const QString zip = MakeBackup(pc);
    QFile f(zip);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    f.close();
    // The second entry's data: after its local header (30 bytes, name, extra).
    const qsizetype second = good.indexOf("PK\x03\x04", 4);
    ASSERT_GT(second, 0);
    // The lengths of the name and of the extra field are stored in two bytes each, the low byte
    // first. For a name of 22 characters, such as Word Lists/Spanish.lst, the bytes are 16 00,
    // which gives 22.
    const int nameLen = uchar(good[second + 26]) | uchar(good[second + 27]) << 8;
    const int extraLen = uchar(good[second + 28]) | uchar(good[second + 29]) << 8;
    QByteArray damaged = good;
    // 40 bytes into the compressed data. The position must lie beyond the header, the name and the
    // extra field, otherwise the damage would hit the entry's description and not its content.
    const qsizetype dataAt = second + 30 + nameLen + extraLen + 40;
    // XOR with 0x55 flips four bits, so the byte changes whatever its value was.
    damaged[dataAt] = char(damaged[dataAt] ^ 0x55);

    pc.Put(pc.F.ListDir + "/English.lst", "changed list"); // restore would replace it
    pc.Put(pc.F.ListDir + "/Spanish.lst", "changed too");
    // Damage in the middle, a missing end and a file that was never an archive. A zip file keeps
    // its directory at the end, so cutting off the last third removes it.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"damaged", damaged},
        {"cut", good.left(good.size() * 2 / 3)},
        {"no archive", QByteArray(4096, 'x')},
    };
    // Several reasons are accepted because the same damage can surface in different ways: a
    // changed byte may stop the decompression, or get through it and fail the checksum.
    const QStringList reasons = {
        QStringLiteral("la suma de comprobación no coincide"), QStringLiteral("los datos comprimidos tienen un error"),
        QStringLiteral("los datos comprimidos no son válidos"), QStringLiteral("no es un archivo ZIP"),
        QStringLiteral("el archivo comprimido no es coherente")};
    for (const auto& c : cases) {
        pc.Put(zip, c.bytes);
        const TTree before = TreeOf(root);
        const QString hive = ReadFile(root + "/user.reg");
        try {
            // Inside the try block, so the set is gone before the tree is compared.
            TRestoreSet set(pc.F);
            set.StageZip(zip, {}, {});
            set.Commit();
            ADD_FAILURE() << c.what << " archive was restored";
        } catch (const EBackupError& e) {
            EXPECT_TRUE(e.Message().startsWith("El archivo de respaldo está dañado o incompleto; no se restauró nada."))
                << e.Message().toStdString();
            // The archive library's reason, in the program's language.
            const QString reason = e.Message().section(QStringLiteral(": "), -1);
            EXPECT_TRUE(reasons.contains(reason)) << c.what << ": " << e.Message().toStdString();
        }
        EXPECT_EQ(TreeOf(root), before) << c.what;
        EXPECT_EQ(ReadFile(root + "/user.reg"), hive) << c.what;
    }
}

TEST_F(BackupLogicTest, FailedCommitPutsEveryOldFileBack)
{
    TUserTree pc(root + "/pc");
    pc.Fill();
    const QString zip = MakeBackup(pc);
    pc.Put(pc.F.ListDir + "/English.lst", "changed list");
    pc.Put(pc.F.ListDir + "/Spanish.lst", "changed too");
    // rmdir takes a folder away only if it is empty. Without it the commit also has to cope with a
    // missing folder for the list copies.
    QDir().rmdir(pc.F.ListBackupDir);
    const struct {
        const char* what;
        bool lastFails;
    } cases[] = {{"a destination that cannot be replaced", false}, {"the registry import failing", true}};
    for (const auto& c : cases) {
        // A folder where a template should go cannot be replaced by a file.
        if (!c.lastFails) {
            QFile::remove(pc.F.ExportFormatDir + "/Web.exf");
            // The subfolder makes Web.exf a folder with content, which a rename cannot replace by
            // a file. Staging still succeeds, so the failure comes in the middle of the commit,
            // with other files possibly in place already.
            QDir().mkpath(pc.F.ExportFormatDir + "/Web.exf/sub");
        }
        TTree before = TreeOf(pc.Root);
        // Copies of the lists may stay behind after a failed commit, so they are taken out of both
        // trees and not counted as a change.
        std::erase_if(before, [](const auto& kv) { return kv.first.starts_with("listbackups/"); });
        TRestoreSet set(pc.F);
        ASSERT_EQ(set.StageZip(zip, {}, {}), TArchiveOutcome::Done);
        // The function given to Commit is its last step, the place of the registry import. An
        // exception thrown there must undo the files that were already replaced and then reach the
        // caller as EBackupError.
        EXPECT_THROW(set.Commit([&] {
            if (c.lastFails)
                throw EBackupError("import failed");
        }),
                     EBackupError)
            << c.what;
        TTree after = TreeOf(pc.Root);
        std::erase_if(after, [](const auto& kv) { return kv.first.starts_with("listbackups/"); });
        EXPECT_EQ(after, before) << c.what;
        // Puts the format file back for the next round, in which the commit has to get as far as
        // the last step.
        QDir(pc.F.ExportFormatDir + "/Web.exf").removeRecursively();
        pc.Put(pc.F.ExportFormatDir + "/Web.exf", "format");
    }
}

namespace {

// A process number that has just ended.
// The files of a tree whose names the program hides while it works.
QStringList HiddenCopies(const QString& root)
{
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // Names the program uses for its own files during a restore, and the journal of the
        // commit. SQLite's side files end in -journal with a hyphen and are not matched here.
        if (it.fileName().startsWith(".qlx") || it.fileName().endsWith(".journal"))
            out << it.filePath();
    }
    return out;
}

} // namespace

// A restore killed before any rename of its commit, between any two of them
// or before the registry import: the next start leaves every file as it was
// before the restore, and no hidden copy behind. Killed nowhere, it
// restores every file.
TEST_F(BackupLogicTest, CommitKilledAtEveryRenameIsUndoneAtTheNextStart)
{
    TUserTree pc(root + "/pc");
    pc.Fill();
    const QString zip = MakeBackup(pc);
    // The tree that a complete restore has to give, taken before the user's files are changed
    // below.
    const TTree restored = TreeOf(pc.Root);
    // Changed lists, a missing database and a missing template folder: old
    // files set aside, new files and a new folder.
    pc.Put(pc.F.ListDir + "/English.lst", "old English");
    pc.Put(pc.F.ListDir + "/Spanish.lst", "old Spanish");
    pc.Put(pc.F.ThemeListDir + "/animals.txt", "old theme");
    QFile::remove(pc.F.DatabaseDir + "/Main.cluedatabase");
    QDir(pc.F.TemplateDir + "/Grids").removeRecursively();
    QDir().rmdir(pc.F.ListBackupDir);
    // An interrupted restore may leave copies of the lists behind; they are extra files and no
    // change to the user's data. The tree is passed by value, so the caller's map is not altered.
    const auto withoutCopies = [](TTree t) {
        std::erase_if(t, [](const auto& kv) { return kv.first.starts_with("listbackups/"); });
        return t;
    };
    // What every undone restore must return to. As each round ends in this state again, the next
    // one starts from the same files without preparing them anew.
    const TTree before = TreeOf(pc.Root);
    bool through = false;
    // Round 0 stops at the first observed step, round 1 at the second, and so on, until stop is
    // larger than the last step and the commit runs through. The test needs no knowledge of how
    // many steps there are; 100 is only a bound against an endless loop.
    for (int stop = 0; !through && stop < 100; ++stop) {
        // The restore runs in a child process, because it has to die in the middle. The observer
        // is set in the child alone, so the parent's own calls are not affected by it.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // _exit ends the process without running destructors, so the set cannot tidy up and
            // the files stay as a killed program would leave them. Exit status 0 means stopped at
            // the wanted step, 2 an exception and 3 a complete commit.
            SetRestoreCommitObserver([stop](int step) {
                if (step == stop)
                    ::_exit(0);
            });
            try {
                TRestoreSet set(pc.F);
                set.StageZip(zip, {}, {});
                set.Commit();
            } catch (...) {
                ::_exit(2);
            }
            ::_exit(3);
        }
        int status = 0;
        // The parent waits until the child has ended. RemoveLeftovers further down removes only
        // files that carry the number of an ended process.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_NE(WEXITSTATUS(status), 2) << "stop " << stop;
        through = WEXITSTATUS(status) == 3;
        // The two values must differ: after an interrupted commit the journal exists, after a
        // complete one it is gone. Since this holds for stop 0 too, the journal has to be on disk
        // before the first observed step.
        EXPECT_NE(QFileInfo::exists(RestoreJournalOf(pc.F)), through) << "stop " << stop;
        // The next start.
        EXPECT_EQ(RecoverInterruptedRestore(RestoreJournalOf(pc.F)), QString()) << "stop " << stop;
        // The folders in the first list are searched themselves, those in the second with their
        // subfolders, which is why the templates stand apart.
        RemoveLeftovers({pc.F.ListDir, pc.F.ThemeListDir, pc.F.DatabaseDir, pc.F.ExportFormatDir}, {pc.F.TemplateDir});
        EXPECT_EQ(HiddenCopies(pc.Root), QStringList()) << "stop " << stop;
        EXPECT_EQ(withoutCopies(TreeOf(pc.Root)), withoutCopies(through ? restored : before)) << "stop " << stop;
        // Checked by itself because TreeOf sees files only. An undo that removed the templates but
        // left the new empty folder would otherwise pass.
        EXPECT_EQ(QFileInfo::exists(pc.F.TemplateDir + "/Grids"), through) << "stop " << stop;
    }
    // Fails if the loop reached its bound without one complete commit.
    EXPECT_TRUE(through);
}

// What a killed program leaves beside the user's files goes at the next
// start: only what carries the program's own names with the number of a
// program that has ended. A name that merely looks like a temporary file is
// a user's, and stays.
TEST_F(BackupLogicTest, LeftoversOfAKilledRunGoAtTheNextStart)
{
    const QString lists = root + "/lists";
    const QString templates = root + "/templates";
    const QString temp = root + "/tmp";
    for (const QString& d : {lists, templates + "/Grids", temp})
        QDir().mkpath(d);
    // The program's temporary folder is found through TMPDIR, so it is pointed at a folder of this
    // test. The old value is kept and set again at the end, as the environment is shared by the
    // whole process.
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temp));
    // The number of a process that has ended, against the number of this running test. The names
    // in the two lists below differ in this number where a leftover has to be told from a file
    // still in use.
    const QString dead = QString::number(EndedProcessId());
    const QString alive = QString::number(::getpid());
    const auto put = [](const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write("x");
    };
    // One name for each kind of file the program makes for itself, with the side file of a
    // temporary database among them, and one inside a template subfolder.
    const QStringList ours = {
        lists + "/.qlxrestore-" + dead + "-Ab3xYz",
        lists + "/.qlxold-" + dead + "-4-English.lst",
        lists + "/.qlxtmp-" + dead + "-Ab3xYz",
        lists + "/.qlxtmp-" + dead + "-q1W2e3.tmp-journal",
        lists + "/.qlxsetup-" + dead + "-langAb3xYz.tmp",
        templates + "/Grids/.qlxtmp-" + dead + "-QQ1zz9",
        temp + "/qlx-backup-" + dead + "-Kq81Zd/backup.zip",
    };
    // Everything that must stay: the program's own names with the number of a running process,
    // user files with a random-looking ending but without the program's prefix, and a temporary
    // folder with a foreign prefix.
    const QStringList theirs = {
        lists + "/English.lst",
        lists + "/.qlxrestore-" + alive + "-Ab3xYz",
        lists + "/.qlxold-" + alive + "-4-English.lst",
        lists + "/.qlxtmp-" + alive + "-Ab3xYz",
        lists + "/.qlxsetup-" + alive + "-English.lst",
        lists + "/English.lst.backup",
        lists + "/English.lst.Ab3xYz",
        lists + "/Nueva.lst.q1W2e3",
        lists + "/photo.jpg.Ab3xYz",
        lists + "/Spanish.lst.Zz9Yy8",
        templates + "/Grids/Cryptic.ctm",
        templates + "/Grids/Cryptic.ctm.QQ1zz9",
        temp + "/qlx-backup-" + alive + "-Kq81Zd/backup.zip",
        temp + "/other-" + dead + "-Kq81Zd/backup.zip",
    };
    for (const QString& f : ours + theirs) {
        QDir().mkpath(QFileInfo(f).path());
        put(f);
    }
    // Only lists and templates are passed in. The backup folder below temp has to be found through
    // TMPDIR.
    const QStringList removed = RemoveLeftovers({lists}, {templates});
    for (const QString& f : ours)
        EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
    // The folder itself must go, not just the archive in it.
    EXPECT_FALSE(QFileInfo::exists(temp + "/qlx-backup-" + dead + "-Kq81Zd"));
    for (const QString& f : theirs)
        EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
    // Seven names are expected to be removed. The temporary backup folder counts as one, for the
    // archive it contains.
    EXPECT_EQ(removed.size(), ours.size());
    qputenv("TMPDIR", oldTemp);
}

TEST_F(BackupLogicTest, CancelledBackupLeavesTheOldArchive)
{
    TUserTree pc(root + "/pc");
    pc.Fill();
    const QString zip = MakeBackup(pc);
    const QByteArray old = ReadFile(zip);
    // Includes hidden files, so an unfinished archive left beside the old one would show up in the
    // second listing.
    const QStringList listing = QDir(root + "/out").entryList(QDir::Files | QDir::Hidden);
    // The progress callback answers false at its first call, which asks the writer to stop.
    EXPECT_EQ(WriteBackupArchive(zip, BackupCandidates(pc.F, false), [](const QString&) { return false; }),
              TArchiveOutcome::Cancelled);
    // With nothing to write, the old archive has to stay too, and must not be replaced by one
    // without entries.
    EXPECT_EQ(WriteBackupArchive(zip, {}, {}), TArchiveOutcome::Empty);
    EXPECT_EQ(ReadFile(zip), old);
    EXPECT_EQ(QDir(root + "/out").entryList(QDir::Files | QDir::Hidden), listing);
}

TEST_F(BackupLogicTest, FullDiskDuringBackupKeepsTheOldArchive)
{
    TUserTree pc(root + "/pc");
    pc.Fill();
    const QString zip = MakeBackup(pc);
    // The larger list makes the new archive long enough for every cut below. The noise files now
    // hold 24400 letters, which need about 14300 bytes even when deflated, so the cut at 12000
    // still falls before the end.
    pc.Put(pc.F.ListDir + "/English.lst", NoiseBytes(20000, 9));
    const auto entries = BackupCandidates(pc.F, false);
    // The function runs one backup and returns its error message, or an empty text if nothing was
    // thrown, so a failure that goes unreported can be told from a reported one.
    ExpectFullDiskKeeps(zip,
                        [&]() -> QString {
                            try {
                                WriteBackupArchive(zip, entries, {});
                            } catch (const EBackupError& e) {
                                return e.Message();
                            }
                            return QString();
                        },
                        {0, 100, 5000, 12000});
}

TEST_F(BackupLogicTest, FullDiskDuringRestoreChangesNothing)
{
    TUserTree pc(root + "/pc");
    pc.Fill();
    const QString zip = MakeBackup(pc);
    pc.Put(pc.F.ListDir + "/English.lst", "changed list");
    const TTree before = TreeOf(pc.Root);
    // The two word lists of the backup hold 3000 and 2000 bytes, 5000 together, so each of the
    // three cuts comes before the last byte of the lists.
    for (const long long cut : {0LL, 1000LL, 4000LL}) {
        QString message;
        {
            // In a block of its own, so the disk works normally again before the tree is read. The
            // set inside the try block is destroyed while the disk is still full, so tidying up
            // must not need free space.
            TFailingDisk disk(pc.F.ListDir, cut);
            try {
                TRestoreSet set(pc.F);
                set.StageZip(zip, {}, {});
                set.Commit();
            } catch (const EBackupError& e) {
                message = e.Message();
            }
        }
        EXPECT_TRUE(message.contains("No queda espacio en el disco")) << cut << ": " << message.toStdString();
        EXPECT_EQ(TreeOf(pc.Root), before) << cut;
    }
}

// ---------------------------------------------------------------- registry

const QString kOldExport = QStringLiteral("Windows Registry Editor Version 5.00\r\n"
                                          "\r\n"
                                          "[HKEY_CURRENT_USER\\Software\\Quorlex\\10]\r\n"
                                          "\"Settings File\"=\"C:\\\\Other\\\\settings.bin\"\r\n"
                                          "\"List Dir\"=\"C:\\\\Other\\\\Lists\"\r\n"
                                          "\"Clue Width\"=dword:0000002c\r\n"
                                          "\"Path\"=\"[HKEY_CURRENT_USER\\\\Software\\\\Quorlex\\\\10]\"\r\n"
                                          "\r\n"
                                          "[HKEY_CURRENT_USER\\Software\\Quorlex\\10\\Grid]\r\n"
                                          "\"Cell\"=dword:00000010\r\n"
                                          "\r\n"
                                          "[HKEY_CURRENT_USER\\Software\\Quorlex\\10\\Dicts]\r\n"
                                          "\"Dict Name\"=\"Vocab\"\r\n"
                                          "\"Dict Exe Name\"=\"/usr/bin/vocab \\\"%s\\\"\"\r\n"
                                          "\"Dict Name1\"=\"Web\"\r\n"
                                          "\"Dict Exe Name1\"=\"\"\r\n"
                                          "\r\n"
                                          "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
                                          "\"X\"=\"y\"\r\n");

// An export of an older version lands in this version's key; only the
// settings the program reads come in, this computer's folders and
// dictionary programs stay, and keys of other programs are left alone.
TEST_F(BackupLogicTest, OldExportLandsInThisKeyKeepingThisComputersFolders)
{
    {
        // The values are written in a block of their own, so this handle on the key is gone before
        // the import changes it.
        TRegistry reg(HKEY_CURRENT_USER);
        // Starts from an empty key, so that what is found later was either written here or came in
        // with the import.
        reg.DeleteKey(kProductKey);
        ASSERT_TRUE(reg.OpenKey(kProductKey, true));
        reg.WriteString("Settings File", "/home/me/settings.bin");
        reg.WriteString("List Dir", "/home/me/lists");
    }
    const QString file = root + "/settings.reg";
    WriteFile(file, kOldExport.toUtf8());
    int questions = 0;
    // The comma operator counts the question and then answers yes. The count must stay 0, because
    // the export names no server or account of the user.
    ImportRegistryExport(file, kProductKey, [&](const TServerQuestion&) { return ++questions, true; });
    EXPECT_EQ(questions, 0);
    // The import deletes the exported file once it is done with it; a caller that still needs the
    // file has to keep a copy.
    EXPECT_FALSE(QFileInfo::exists(file));
    TRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey(kProductKey, false));
    EXPECT_EQ(reg.ReadString("Settings File"), "/home/me/settings.bin");
    EXPECT_EQ(reg.ReadString("List Dir"), "/home/me/lists");
    // The export stores the number in hexadecimal: 0000002c is 44. It was saved under key 10 and
    // has to turn up in the product key.
    EXPECT_EQ(reg.ReadInteger("Clue Width"), 44);
    // The value's text looks like the heading of a key. It must neither start a new key while the
    // file is read nor come in as a setting.
    EXPECT_FALSE(reg.ValueExists("Path"));
    EXPECT_FALSE(reg.KeyExists(kProductKey + "\\Grid"));
    EXPECT_FALSE(reg.KeyExists(kProductKey + "\\Dicts"));
    EXPECT_FALSE(reg.KeyExists("\\Software\\Other"));
}

// A backup made elsewhere names its own web server and account: they come
// in only when the user, told the server, agrees.
TEST_F(BackupLogicTest, WebAccountOfAnotherComputerNeedsConsent)
{
    const QString other = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n"
                                         "[HKEY_CURRENT_USER\\Software\\Quorlex\\11]\r\n"
                                         "\"Clue Width\"=dword:0000002e\r\n"
                                         "\"Web service\"=\"https://otro.example.net\"\r\n"
                                         "\"username\"=\"ajeno\"\r\n"
                                         "\"Web_password\"=\"robada\"\r\n");
    struct Case {
        const char* what;
        bool ask, agree;
        QString service, user, password;
    };
    // Clue Width comes in for each row, so a refused server does not stop the other preferences.
    // The expected account always comes as a whole, either three values of this computer or three
    // of the other.
    const Case cases[] = {
        {"no one to ask: this computer's account stays", false, false, "https://mio.example.org", "yo", "mia"},
        {"the user says no", true, false, "https://mio.example.org", "yo", "mia"},
        {"the user agrees", true, true, "https://otro.example.net", "ajeno", "robada"},
    };
    for (const Case& c : cases) {
        {
            TRegistry reg(HKEY_CURRENT_USER);
            reg.DeleteKey(kProductKey);
            ASSERT_TRUE(reg.OpenKey(kProductKey, true));
            reg.WriteString("Web service", "https://mio.example.org");
            reg.WriteString("username", "yo");
            reg.WriteString("Web_password", "mia");
        }
        const QString file = root + "/settings.reg";
        WriteFile(file, other.toUtf8());
        QStringList asked;
        // Left empty in the first row: without a function to ask, the import has to behave as if
        // the answer were no.
        std::function<bool(const TServerQuestion&)> ask;
        if (c.ask)
            ask = [&](const TServerQuestion& q) {
                EXPECT_EQ(q.Group, TServerGroup::WebAccount);
                EXPECT_TRUE(q.Account);
                asked << q.Servers;
                return c.agree;
            };
        ImportRegistryExport(file, kProductKey, ask);
        // One question for the whole account, though the export brings the server, the name and
        // the password.
        EXPECT_EQ(asked, c.ask ? QStringList{"https://otro.example.net"} : QStringList()) << c.what;
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(kProductKey, false));
        // Hexadecimal 2e is 46.
        EXPECT_EQ(reg.ReadInteger("Clue Width"), 46) << c.what;
        EXPECT_EQ(reg.ReadString("Web service"), c.service) << c.what;
        EXPECT_EQ(reg.ReadString("username"), c.user) << c.what;
        EXPECT_EQ(reg.ReadString("Web_password"), c.password) << c.what;
    }
    // An export without an account asks nothing.
    const QString file = root + "/settings.reg";
    WriteFile(file, kOldExport.toUtf8());
    bool asked = false;
    // The assignment also gives the answer, true, so a question would be both noted and agreed to.
    ImportRegistryExport(file, kProductKey, [&](const TServerQuestion&) { return asked = true; });
    EXPECT_FALSE(asked);
}

// Every setting that names a server, an account or a key: a backup made on
// another computer brings it in only with the user's yes to a question that
// names the server (No being the default answer); a backup of this computer
// never holds a secret, and its files are its owner's alone. A backup whose
// account name is empty asks nothing and changes nothing.
TEST_F(BackupLogicTest, ServersAccountsAndKeysOfAnotherComputerComeOnlyWithAYes)
{
    struct Case {
        const char* value;
        QString theirs;
        TServerGroup group;
        QString named; // the server the question names
    };
    // Where the export brings an account but no server address, the question has a fixed text in
    // brackets instead of a server. The assistant has one of its own, since its key can come
    // without a URL.
    const Case cases[] = {
        {"Web service", "https://otro.example.net", TServerGroup::WebAccount, "https://otro.example.net"},
        {"username", "ajeno", TServerGroup::WebAccount, "(servidor predeterminado)"},
        {"Web_password", "robada", TServerGroup::WebAccount, "(servidor predeterminado)"},
        {"domain", "otro.example.net", TServerGroup::WebAccount, "(servidor predeterminado)"},
        {"Assistant URL", "https://ia.otro.example.net/v1", TServerGroup::Assistant, "https://ia.otro.example.net/v1"},
        {"Assistant key", "clave-ajena", TServerGroup::Assistant, "(ninguna dirección)"},
        {"Def Web Lookup", "https://otro.example.net/q?%s", TServerGroup::Addresses, "https://otro.example.net/q?%s"},
        {"Help address", "https://otro.example.net/ayuda", TServerGroup::Addresses, "https://otro.example.net/ayuda"},
    };
    const QString mine = QStringLiteral("mio");
    for (const Case& c : cases) {
        // Eight settings with both answers, sixteen imports in all, each starting from a freshly
        // deleted key.
        for (const bool agree : {false, true}) {
            const QString what = QStringLiteral("%1, %2").arg(c.value, agree ? "yes" : "no");
            {
                TRegistry reg(HKEY_CURRENT_USER);
                reg.DeleteKey(kProductKey);
                ASSERT_TRUE(reg.OpenKey(kProductKey, true));
                reg.WriteString(c.value, mine);
            }
            // The web account comes with its user, whatever value the case is.
            QString other = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n"
                                           "[HKEY_CURRENT_USER\\Software\\Quorlex\\11]\r\n"
                                           "\"Clue Width\"=dword:0000002e\r\n");
            // The user name is added to the other account settings but not to its own case, where
            // it would stand in the file twice. For domain the export holds Clue Width, username
            // and domain.
            if (c.group == TServerGroup::WebAccount && QString(c.value) != "username")
                other += "\"username\"=\"ajeno\"\r\n";
            // arg() with two arguments replaces both markers in one pass, so a percent sign in the
            // imported text is not mistaken for another marker.
            other += QStringLiteral("\"%1\"=\"%2\"\r\n").arg(c.value, c.theirs);
            const QString file = root + "/settings.reg";
            WriteFile(file, other.toUtf8());
            std::vector<TServerQuestion> asked;
            ImportRegistryExport(file, kProductKey, [&](const TServerQuestion& q) {
                asked.push_back(q);
                return agree;
            });
            // Values of one group share a single question, so the user is not asked once for the
            // name and again for the password. The assertion stops the test here because asked[0]
            // is read next.
            ASSERT_EQ(asked.size(), 1u) << what.toStdString();
            EXPECT_EQ(asked[0].Group, c.group) << what.toStdString();
            EXPECT_TRUE(ServerQuestionText(asked[0]).contains(c.named)) << what.toStdString();
            TRegistry reg(HKEY_CURRENT_USER);
            ASSERT_TRUE(reg.OpenKey(kProductKey, false));
            EXPECT_EQ(reg.ReadInteger("Clue Width"), 46) << what.toStdString();
            EXPECT_EQ(reg.ReadString(c.value), agree ? c.theirs : mine) << what.toStdString();
        }
    }

    // Only an empty account name: nothing to ask, this computer's account stays.
    {
        TRegistry reg(HKEY_CURRENT_USER);
        reg.DeleteKey(kProductKey);
        ASSERT_TRUE(reg.OpenKey(kProductKey, true));
        reg.WriteString("username", "yo");
        reg.WriteString("Assistant URL", "https://ia.mia.example.org");
    }
    const QString file = root + "/settings.reg";
    WriteFile(file,
              QByteArray("Windows Registry Editor Version 5.00\r\n\r\n"
                         "[HKEY_CURRENT_USER\\Software\\Quorlex\\11]\r\n"
                         "\"username\"=\"\"\r\n\"Web service\"=\"\"\r\n\"Assistant URL\"=\"\"\r\n"
                         "\"Clue Width\"=dword:0000002f\r\n"));
    int questions = 0;
    ImportRegistryExport(file, kProductKey, [&](const TServerQuestion&) {
        ++questions;
        return true;
    });
    // An empty value names no server, so there is nothing to agree to. It must not erase the value
    // of this computer either, as the checks below show.
    EXPECT_EQ(questions, 0);
    {
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(kProductKey, false));
        EXPECT_EQ(reg.ReadInteger("Clue Width"), 47);
        EXPECT_EQ(reg.ReadString("username"), "yo");
        EXPECT_EQ(reg.ReadString("Assistant URL"), "https://ia.mia.example.org");
    }

    // This computer's backup: no secret in any of its files, each of mode 0600.
    {
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(kProductKey, true));
        // Both secrets contain the word secreto, so one search finds either of them. The
        // assistant's address is set as well, to show that the export drops the secrets and not
        // everything that belongs to the account.
        reg.WriteString("Web_password", "secreto-web");
        reg.WriteString("Assistant key", "secreto-ia");
        reg.WriteString("Assistant URL", "https://ia.mia.example.org");
    }
    const QString exported = root + "/key.reg";
    ExportProductKey(kProductKey, exported);
    TUserTree pc(root + "/pc");
    pc.Fill();
    std::vector<TBackupEntry> entries = BackupCandidates(pc.F, false);
    // BackupCandidates does not offer the settings, so the exported key is added by hand under the
    // name that a restore recognises.
    entries.push_back({"settings.reg", exported});
    const QString zip = root + "/out/copia.zip";
    QDir().mkpath(root + "/out");
    ASSERT_EQ(WriteBackupArchive(zip, entries, {}), TArchiveOutcome::Done);
    for (const QString& f : {exported, zip}) {
        const QByteArray bytes = ReadFile(f);
        EXPECT_FALSE(bytes.contains("secreto")) << f.toStdString();
        struct stat st { };
        ASSERT_EQ(::stat(QFile::encodeName(f).constData(), &st), 0);
        // Readable and writable by the owner alone, for the exported text as well as for the
        // archive that contains it.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << f.toStdString();
    }
    EXPECT_TRUE(ReadFile(exported).contains("https://ia.mia.example.org"));
    // The archive's entries are deflated: each is read back as a restore
    // would read it, and none holds a secret either.
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(zip).constData(), ZIP_RDONLY, &err);
    ASSERT_NE(z, nullptr);
    bool settingsRead = false;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        ASSERT_EQ(zip_stat_index(z, zip_uint64_t(i), 0, &st), 0);
        zip_file_t* zf = zip_fopen_index(z, zip_uint64_t(i), 0);
        ASSERT_NE(zf, nullptr);
        // The size in the entry's description is the unpacked one, so the buffer takes the entry
        // whole and one read is expected to fill it.
        QByteArray bytes(qsizetype(st.size), '\0');
        EXPECT_EQ(zip_fread(zf, bytes.data(), st.size), zip_int64_t(st.size));
        zip_fclose(zf);
        EXPECT_FALSE(bytes.contains("secreto")) << st.name;
        if (QByteArray(st.name) == "settings.reg") {
            // Makes sure that the entry really is compressed, and so that searching the raw bytes
            // of the archive above would not have been enough.
            EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
            EXPECT_TRUE(bytes.contains("https://ia.mia.example.org"));
            settingsRead = true;
        }
    }
    zip_close(z);
    // Without this, an archive that lacks the settings entry would pass the loop unnoticed.
    EXPECT_TRUE(settingsRead);
}

TEST_F(BackupLogicTest, ExportLeavesPasswordsOut)
{
    {
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(kProductKey, true));
        reg.WriteString("Web_password", "secret");
        reg.WriteString("Web user", "me");
    }
    const QString file = root + "/key.reg";
    ExportProductKey(kProductKey, file);
    const QByteArray text = ReadFile(file);
    // An ordinary setting of the same key is exported, so the missing password is not just the
    // result of an empty export.
    EXPECT_TRUE(text.contains("\"Web user\"=\"me\""));
    EXPECT_FALSE(text.contains("secret"));
    // The value's name has to be missing too: an export with an empty password would overwrite the
    // real one when imported.
    EXPECT_FALSE(text.contains("Web_password"));
}

// ---------------------------------------------------------------- cabinets

TEST_F(BackupLogicTest, CabinetRestoreMapsFolders)
{
    TUserTree pc(root + "/pc");
    const QString cab = root + "/old.cab";
    pc.Put(cab,
           MakeCabinet({{"Word Lists\\English.lst", "list"},
                        {"Templates\\Grids\\Old.ctm", "template"},
                        {"Clue Databases\\Main.csv", "a,b"},
                        {"Exportar Formatos\\Web.exf", "format"},
                        {"readme.txt", "skipped"},
                        {"Unknown\\x.txt", "kept below the lists"}}));
    TRestoreSet set(pc.F);
    ASSERT_EQ(set.StageCabinet(cab, {}), TArchiveOutcome::Done);
    // Nothing of the cabinet is in the user's folders before this call. The target tree was not
    // filled, so the folders have to be made as well.
    set.Commit();
    EXPECT_EQ(ReadFile(pc.F.ListDir + "/English.lst"), "list");
    EXPECT_EQ(ReadFile(pc.F.TemplateDir + "/Grids/Old.ctm"), "template");
    EXPECT_EQ(ReadFile(pc.F.DatabaseDir + "/Main.csv"), "a,b");
    EXPECT_EQ(ReadFile(pc.F.ExportFormatDir + "/Web.exf"), "format");
    // A folder the rules do not know keeps its name below the list folder, whereas readme.txt,
    // which has no folder, is left out.
    EXPECT_EQ(ReadFile(pc.F.ListDir + "/Unknown/x.txt"), "kept below the lists");
    EXPECT_FALSE(QFileInfo::exists(pc.F.ListDir + "/readme.txt"));
    // The old clue file is restored like any other and also reported with its full path, so that
    // the caller can offer to convert it.
    EXPECT_EQ(set.OldDatabaseFiles(), QStringList{pc.F.DatabaseDir + "/Main.csv"});
}

TEST_F(BackupLogicTest, BrokenCabinetRestoresNothing)
{
    TUserTree pc(root + "/pc");
    pc.Fill();
    TCabFixtureSet bad;
    bad.BadChecksum = true;
    QByteArray badSignature = MakeCabinet({{"Word Lists\\English.lst", "new"}});
    // A cabinet starts with the letters MSCF; changing the first one makes it unrecognisable from
    // the start.
    badSignature[0] = 'X';
    // In the last row, and possibly in the first, a good entry is read before the bad one is met,
    // so the test also covers the removal of what was already staged.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"corrupt block", MakeCabinet({{"Word Lists\\English.lst", "new"}, {"Templates\\a.ctm", "t"}}, bad)},
        {"bad signature", badSignature},
        {"parent folder", MakeCabinet({{"Word Lists\\English.lst", "new"}, {"..\\evil.txt", "evil"}})},
    };
    for (const auto& c : cases) {
        const QString cab = root + "/old.cab";
        pc.Put(cab, c.bytes);
        const TTree before = TreeOf(root);
        // The set is still alive when the trees are compared, so StageCabinet has to remove its
        // staged files itself before it throws.
        TRestoreSet set(pc.F);
        EXPECT_THROW(set.StageCabinet(cab, {}), EBackupError) << c.what;
        EXPECT_EQ(TreeOf(root), before) << c.what;
    }
}

// An old cabinet whose entry states a size past the limit of its kind (the
// data may be few bytes): refused before that entry is written, and what
// was read before it goes.
TEST_F(BackupLogicTest, ACabinetEntryPastItsLimitRestoresNothing)
{
    TUserTree pc(root + "/pc");
    pc.Fill();
    // The list comes first so that something has been staged before the oversized template is
    // reached. Its data is only the four bytes of "poco"; just the stated size will be changed.
    QByteArray cab = MakeCabinet({{"Word Lists\\Nueva.lst", "lista"}, {"Templates\\Enorme.ctm", "poco"}});
    // The entry's record: its size, offset, folder, date, time and
    // attributes (16 bytes) before its name.
    const qsizetype name = cab.indexOf("Templates\\Enorme.ctm");
    ASSERT_GT(name, 16);
    // 3 GiB, 3221225472 bytes. The loop writes the number with the lowest byte first, as the
    // cabinet stores it: 00 00 00 C0.
    const quint32 stated = 3u << 30;
    for (int i = 0; i < 4; ++i)
        cab[name - 16 + i] = char((stated >> (8 * i)) & 0xFF);
    const QString file = root + "/enorme.cab";
    pc.Put(file, cab);
    const TTree before = TreeOf(root);
    TRestoreSet set(pc.F);
    try {
        set.StageCabinet(file, {});
        ADD_FAILURE() << "the cabinet was staged";
    } catch (const EBackupError& e) {
        EXPECT_TRUE(e.Message().contains("pasa de 64 MB")) << e.Message().toStdString();
    }
    EXPECT_EQ(TreeOf(root), before);
}

// ---------------------------------------------------------------- windows

TEST(BackupListFormTest, MarkAllTicksAllThenNone)
{
    TBackupListForm form(nullptr);
    for (const char* n : {"a", "b", "c"}) {
        // The list widget given to the constructor takes the item in and owns it, so nothing has
        // to be deleted here.
        auto* item = new QListWidgetItem(n, form.ListBox);
        item->setCheckState(Qt::Checked);
    }
    // One line without a tick, so the first click starts from a mixed state and must tick
    // everything. Only when all lines are ticked does the next click clear them.
    form.ListBox->item(1)->setCheckState(Qt::Unchecked);
    const auto states = [&] {
        QList<Qt::CheckState> s;
        for (int i = 0; i < form.ListBox->count(); ++i)
            s << form.ListBox->item(i)->checkState();
        return s;
    };
    form.findChild<QPushButton*>("CheckAllBox")->click();
    EXPECT_EQ(states(), (QList<Qt::CheckState>{Qt::Checked, Qt::Checked, Qt::Checked}));
    form.findChild<QPushButton*>("CheckAllBox")->click();
    EXPECT_EQ(states(), (QList<Qt::CheckState>{Qt::Unchecked, Qt::Unchecked, Qt::Unchecked}));
    EXPECT_EQ(form.windowTitle(), "Seleccionar archivos");
    EXPECT_EQ(form.findChild<QCheckBox*>("IncSettings")->text(), "Configuración del programa");
}

// Answers the list window with every line as it is offered and records it.
class FakeBackupWindows : public IBackupWindows {
public:
    // Puts itself in place of the current windows and remembers those, and the destructor puts
    // them back. Objects of this class therefore have to end in the reverse order of their
    // creation.
    FakeBackupWindows()
        : m_previous(SetBackupWindows(this))
    {
    }
    ~FakeBackupWindows() override { SetBackupWindows(m_previous); }
    // Leaves the ticks as the program set them and answers yes. includeSettings is null when the
    // window offers no choice about the settings, and that is what SettingsShown records.
    bool ChooseFiles(QWidget*, const QStringList& names, std::vector<bool>&, bool* includeSettings) override
    {
        Offered << names;
        SettingsShown << (includeSettings != nullptr);
        return true;
    }
    void BeginWait(QWidget*, const QString& caption) override { Captions << caption; }
    // true lets the work go on; false would cancel it.
    bool Progress(const QString&) override { return true; }
    void EndWait() override { }

    // One element for each time the list window was opened. In a test that backs up and then
    // restores, index 0 is the backup and index 1 the restore.
    QList<QStringList> Offered;
    QList<bool> SettingsShown;
    QStringList Captions;

private:
    IBackupWindows* m_previous;
};

class BackupCommandsTest : public StartedMainTest {
protected:
    // Prepares the registry and the files before any test calls Start, so the program finds its
    // folders in place when it comes up. The base class has to be set up first, as it provides
    // root, templates and data.
    void SetUp() override
    {
        StartedMainTest::SetUp();
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(kProductKey, true));
        reg.WriteString("Database Dir", Folder("databases"));
        reg.WriteString("List Backup Dir", Folder("listbackups"));
        WriteFile(root + "/lists/English.lst", NoiseBytes(2000, 7));
        WriteFile(root + "/lists/Themes/animals.txt", "cat\n");
        WriteFile(templates + "/Grids/Cryptic.ctm", NoiseBytes(300, 8));
        WriteFile(root + "/databases/Main.cluedatabase", NoiseBytes(900, 9));
        WriteFile(data + "/settings.bin", "settings");
    }

    // Runs the command through its menu action, found by object name. If the action is missing,
    // only this helper returns; the calling test goes on and fails at its next check.
    void Trigger(TMain* main, const char* name)
    {
        QAction* a = main->findChild<QAction*>(name);
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    }

    ScriptedFileDialogs dialogs;
    FakeBackupWindows windows;
};

TEST_F(BackupCommandsTest, OptionsItemsBackUpAndRestoreThenTheProgramEnds)
{
    TMain* main = Start();
    ASSERT_NE(main, nullptr);
    const TTree before = TreeOf(root + "/lists");
    const TTree templatesBefore = TreeOf(templates);
    const QString zip = root + "/out/full.zip";
    QDir().mkpath(root + "/out");
    // The answer to the save dialog has to be queued before the command runs, because the command
    // asks during the call.
    dialogs.saves.push_back(zip);
    Trigger(main, "BackupMen");
    ASSERT_TRUE(QFileInfo::exists(zip));
    EXPECT_EQ(QProcess::execute("unzip", {"-tq", zip}), 0);
    EXPECT_EQ(main->ReadRegString("Last list backup"), zip);
    ASSERT_EQ(dialogs.saveAsked.size(), 1);
    EXPECT_TRUE(dialogs.saveAsked[0].fileName.startsWith("Quorlex_backup_"));

    WriteFile(root + "/lists/English.lst", "changed");
    // One file changed and one deleted, so the restore has to both replace and create.
    QFile::remove(templates + "/Grids/Cryptic.ctm");
    {
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(kProductKey, false));
        // Changed after the backup, so the check at the end shows whether the registry was
        // restored along with the files.
        reg.WriteInteger("New at start up", 1);
    }
    dialogs.ChooseFiles({zip});
    MsgBoxes().Clear();
    // Answers are used up in the order of the questions, so the sequence has to match that of the
    // command.
    MsgBoxes().Queue(IDOK); // replace the files
    MsgBoxes().Queue(IDOK); // restart
    // The restore ends the program, which may delete the main window. The QPointer turns null in
    // that case, so the checks below can tell whether there is still a window to look at.
    QPointer<TMain> alive(main);
    Trigger(main, "RestoreMen");
    EXPECT_TRUE(AskedTexts().contains("Debe reiniciar el Quorlex.")) << AskedTexts().join("|").toStdString();
    ASSERT_EQ(windows.SettingsShown.size(), 2);
    EXPECT_TRUE(windows.SettingsShown[1]); // the archive holds settings
    ASSERT_FALSE(windows.Offered[1].isEmpty());
    EXPECT_EQ(windows.Captions.back(), "Abortar");
    if (alive) {
        EXPECT_TRUE(alive->NoSaveSettings);
        EXPECT_FALSE(alive->isVisible());
    }
    TTree after = TreeOf(root + "/lists");
    EXPECT_EQ(after, before);
    EXPECT_EQ(TreeOf(templates), templatesBefore);
    TRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey(kProductKey, false));
    EXPECT_EQ(reg.ReadInteger("New at start up"), 0); // the key as it was backed up
    // The exported key is unpacked to this file for the import and has to be gone afterwards.
    EXPECT_FALSE(QFileInfo::exists(data + "/settings.reg"));
}

// The restore command with a backup from elsewhere: the user is asked
// before its server, with No as the default answer, and told which server;
// answered no, only its preferences come in and nothing is deleted.
TEST_F(BackupCommandsTest, ARestoreFromElsewhereAsksBeforeItsServerWithNoAsTheDefault)
{
    TMain* main = Start();
    ASSERT_NE(main, nullptr);
    {
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(kProductKey, false));
        reg.WriteString("Assistant URL", "https://ia.mia.example.org");
        // The same object moves on to a subkey, which it creates. The dictionary stored there is
        // the one that the received file tries to delete.
        ASSERT_TRUE(reg.OpenKey(kProductKey + "\\Dicts\\Mio", true));
        reg.WriteString("Dict Exe Name", "/usr/bin/mio %s");
    }
    // Written the way a foreign program or a hand might do it: a heading that deletes a key, a
    // doubled backslash in its path, spaces around the equals sign and a value name in lower case.
    const QByteArray settings = "Windows Registry Editor Version 5.00\r\n\r\n"
                                "[-HKEY_CURRENT_USER\\Software\\Quorlex\\11\\\\Dicts]\r\n\r\n"
                                "[HKEY_CURRENT_USER\\Software\\Quorlex\\11]\r\n"
                                "\"Assistant URL\" = \"https://ia.otro.example.net\"\r\n"
                                "\"List Dir\" = \"/otro/listas\"\r\n"
                                "\"clue width\"=dword:00000028\r\n";
    const QString zip = root + "/ajeno.zip";
    {
        int err = 0;
        zip_t* z = zip_open(QFile::encodeName(zip).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        ASSERT_NE(z, nullptr);
        zip_file_add(z, "settings.reg", zip_source_buffer(z, settings.constData(), zip_uint64_t(settings.size()), 0),
                     ZIP_FL_ENC_UTF_8);
        ASSERT_EQ(zip_close(z), 0);
    }
    dialogs.ChooseFiles({zip});
    MsgBoxes().Clear();
    MsgBoxes().Queue(IDOK); // replace the files
    MsgBoxes().Queue(IDNO); // the assistant's server
    MsgBoxes().Queue(IDOK); // restart
    main->RestoreFiles(main, false);
    const auto asked = MsgBoxes().Asked();
    // Looks for the question by the server it names, so the check does not depend on its place
    // among the other messages.
    const auto question = std::find_if(asked.begin(), asked.end(), [](const MsgBoxRequest& r) {
        return r.text.contains("https://ia.otro.example.net");
    });
    ASSERT_NE(question, asked.end()) << AskedTexts().join("|").toStdString();
    EXPECT_TRUE(question->text.contains("asistente")) << question->text.toStdString();
    EXPECT_EQ(MsgBoxDefaultButton(question->flags), IDNO);
    EXPECT_TRUE(AskedTexts().contains("Debe reiniciar el Quorlex.")) << AskedTexts().join("|").toStdString();
    TRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey(kProductKey, false));
    EXPECT_EQ(reg.ReadString("Assistant URL"), "https://ia.mia.example.org");
    EXPECT_EQ(reg.ReadString("List Dir"), root + "/lists");
    // Hexadecimal 28 is 40. The file spells the name in lower case, so value names have to match
    // without regard to case.
    EXPECT_EQ(reg.ReadInteger("Clue Width"), 40);
    ASSERT_TRUE(reg.OpenKey(kProductKey + "\\Dicts\\Mio", false));
    // The deletion heading in the file had no effect on this computer's dictionaries.
    EXPECT_EQ(reg.ReadString("Dict Exe Name"), "/usr/bin/mio %s");
}

TEST_F(BackupCommandsTest, ListsOnlyRestoreKeepsTheProgramRunning)
{
    TMain* main = Start();
    ASSERT_NE(main, nullptr);
    const QByteArray list = ReadFile(root + "/lists/English.lst");
    const QString zip = root + "/lists.zip";
    dialogs.saves.push_back(zip);
    main->BackupFiles(main, true);
    ASSERT_EQ(windows.Offered.size(), 1);
    // Neither templates nor databases are offered, although SetUp wrote one of each.
    EXPECT_EQ(windows.Offered[0], (QStringList{"Word Lists/English.lst", "Word Lists/Themes/animals.txt"}));
    EXPECT_FALSE(windows.SettingsShown[0]);

    WriteFile(root + "/lists/English.lst", "changed");
    dialogs.ChooseFiles({zip});
    MsgBoxes().Clear();
    // One answer is enough here, as a restore of lists needs no restart and so asks no second
    // question.
    MsgBoxes().Queue(IDOK);
    main->RestoreFiles(main, true);
    EXPECT_EQ(ReadFile(root + "/lists/English.lst"), list);
    EXPECT_FALSE(main->NoSaveSettings);
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(AskedTexts().contains("Debe reiniciar el Quorlex."));
}

// The look-up lists that the preferences add live in the clue editor's
// look-up folder and are kept there by their bare names: the backup finds
// them there, as it does lists kept by their full names.
TEST_F(BackupCommandsTest, BackupTakesTheLookUpListsWhereTheClueEditorReadsThem)
{
    TMain* main = Start();
    ASSERT_NE(main, nullptr);
    // LookupFilesDir() ends with a slash, so the file name is appended directly.
    WriteFile(main->LookupFilesDir() + "Mis índices.txt", "uno\n");
    WriteFile(root + "/elsewhere/Otra.txt", "dos\n");
    {
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(kProductKey, false));
        // The number of entries and their numbered values belong together: Lookup0 is given by its
        // bare name and Lookup1 by its full path, the two forms that the backup has to resolve.
        reg.WriteInteger("Lookup Count", 2);
        reg.WriteString("Lookup0", "Mis índices.txt");
        reg.WriteString("Lookup Capt0", "Mis &índices");
        reg.WriteString("Lookup1", root + "/elsewhere/Otra.txt");
        reg.WriteString("Lookup Capt1", "Otra");
    }
    const QString zip = root + "/all.zip";
    dialogs.saves.push_back(zip);
    main->BackupFiles(main, false);
    ASSERT_EQ(windows.Offered.size(), 1);
    EXPECT_TRUE(windows.Offered[0].contains("Búsqueda personalizada/Mis índices.txt"))
        << windows.Offered[0].join("|").toStdString();
    EXPECT_TRUE(windows.Offered[0].contains("Búsqueda personalizada/Otra.txt"))
        << windows.Offered[0].join("|").toStdString();

    // Restored, the lists land where the clue editor reads them.
    QFile::remove(main->LookupFilesDir() + "Mis índices.txt");
    {
        TRestoreSet set(main->BackupFolders());
        // The first function chooses the entries to restore. Taking just the look-up folder leaves
        // lists, templates and settings of the running program alone.
        ASSERT_EQ(set.StageZip(zip, [](const QString& name) { return name.startsWith(kBackupLookupFolder); }, {}),
                  TArchiveOutcome::Done);
        set.Commit();
    }
    const auto lookups = main->CustomLookupFiles();
    ASSERT_EQ(lookups.size(), 2);
    EXPECT_EQ(ReadFile(lookups[0].first), "uno\n");
    EXPECT_EQ(lookups[0].first, main->LookupFilesDir() + "Mis índices.txt");
    // This list came from another folder. The archive stores only its bare name, so it comes back
    // into the look-up folder.
    EXPECT_EQ(ReadFile(main->LookupFilesDir() + "Otra.txt"), "dos\n");
}

// Lists an older version restored beside the templates under another name
// move into the look-up folder at the next start, and entries naming them
// by their old full names follow.
TEST_F(BackupCommandsTest, LookUpListsOfTheOldFolderMoveIn)
{
    const QString old = QFileInfo(templates).path() + "/Búsqueda personalizada/";
    WriteFile(old + "Viejos.txt", "tres\n");
    WriteFile(old + "Listos.txt", "cuatro\n");
    {
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(kProductKey, true));
        reg.WriteInteger("Lookup Count", 2);
        // One entry by its old full path, which has to be rewritten when the file moves, and one
        // by its bare name, which becomes right through the move alone. Both are written before
        // Start, since the move happens while the program starts.
        reg.WriteString("Lookup0", old + "Viejos.txt");
        reg.WriteString("Lookup1", "Listos.txt");
    }
    TMain* main = Start();
    ASSERT_NE(main, nullptr);
    // The old folder itself must be gone, not just emptied.
    EXPECT_FALSE(QFileInfo::exists(old));
    const auto lookups = main->CustomLookupFiles();
    ASSERT_EQ(lookups.size(), 2);
    EXPECT_EQ(lookups[0].first, main->LookupFilesDir() + "Viejos.txt");
    EXPECT_EQ(ReadFile(lookups[0].first), "tres\n");
    EXPECT_EQ(ReadFile(lookups[1].first), "cuatro\n");
    EXPECT_EQ(main->LookupFilesDir(), LookupFolderFor(templates));
}

TEST_F(BackupCommandsTest, DamagedBackupIsToldAndNothingChanges)
{
    TMain* main = Start();
    ASSERT_NE(main, nullptr);
    const QString zip = root + "/full.zip";
    dialogs.saves.push_back(zip);
    main->BackupFiles(main, false);
    const QByteArray bytes = ReadFile(zip);
    // The zip directory is at the end of the file, so half an archive has none. The tree for the
    // comparison is read after this change and that of the list.
    WriteFile(zip, bytes.left(bytes.size() / 2));
    WriteFile(root + "/lists/English.lst", "changed");
    const TTree before = TreeOf(root);
    dialogs.ChooseFiles({zip});
    MsgBoxes().Clear();
    main->RestoreFiles(main, false);
    // back() may not be called on an empty list, so the test stops here if no message was shown.
    ASSERT_FALSE(AskedTexts().isEmpty());
    EXPECT_TRUE(AskedTexts().back().startsWith("El archivo de respaldo está dañado o incompleto"));
    EXPECT_EQ(TreeOf(root), before);
    EXPECT_FALSE(main->NoSaveSettings);
}

} // namespace

namespace {

TEST_F(BackupCommandsTest, CabinetRestoreMapsFoldersAndConvertsOldClueFiles)
{
    TMain* main = Start();
    ASSERT_NE(main, nullptr);
    const QString cab = root + "/old.cab";
    WriteFile(cab,
              MakeCabinet({{"Word Lists\\Old.lst", "old list"},
                           {"Templates\\Grids\\Old.ctm", "old template"},
                           {"Clue Databases\\Viejas.csv", "CASA,Hogar\nPERRO,Animal\n"}}));
    dialogs.ChooseFiles({cab});
    MsgBoxes().Clear();
    MsgBoxes().Queue(IDOK); // replace the files
    MsgBoxes().Queue(IDYES); // convert the old clue files
    MsgBoxes().Queue(IDOK); // restart
    main->RestoreFiles(main, false);
    EXPECT_EQ(ReadFile(root + "/lists/Old.lst"), "old list");
    EXPECT_EQ(ReadFile(templates + "/Grids/Old.ctm"), "old template");
    // Both lines could be converted, so the old file is no longer needed and is removed.
    EXPECT_FALSE(QFileInfo::exists(root + "/databases/Viejas.csv"));
    EXPECT_TRUE(QFileInfo(root + "/databases/Viejas.cluedatabase").size() > 0);
    EXPECT_TRUE(AskedTexts().contains("Debe reiniciar el Quorlex.")) << AskedTexts().join("|").toStdString();
}

// A line the conversion refuses is only in the old file, which therefore
// stays beside the new database.
TEST_F(BackupCommandsTest, AnOldClueFileWithRefusedLinesIsKept)
{
    TMain* main = Start();
    ASSERT_NE(main, nullptr);
    const QString cab = root + "/old.cab";
    // The middle line opens a quotation mark and does not close it, so the conversion refuses it
    // while CASA still goes into the database.
    const QByteArray csv = "CASA,Hogar\nGATO,\"Felino\nPERRO,Animal\n";
    WriteFile(cab, MakeCabinet({{"Clue Databases\\Viejas.csv", csv}}));
    dialogs.ChooseFiles({cab});
    MsgBoxes().Clear();
    MsgBoxes().Queue(IDOK); // replace the files
    MsgBoxes().Queue(IDYES); // convert the old clue files
    MsgBoxes().Queue(IDOK); // restart
    main->RestoreFiles(main, false);
    EXPECT_TRUE(QFileInfo(root + "/databases/Viejas.cluedatabase").size() > 0);
    // The old file is compared byte for byte, so the refused line is still there as the user wrote
    // it.
    EXPECT_EQ(ReadFile(root + "/databases/Viejas.csv"), csv);
}

namespace {

// Runs statements on a database file through SQLite itself.
void RunSql(sqlite3* db, const char* sql)
{
    // Stays null if the statement succeeds, hence the check before it is printed. sqlite3_free
    // accepts null, so it can be called in either case.
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "") << " in " << sql;
    sqlite3_free(err);
}

const char* const kClueTable
    = "create table tblClues(id integer primary key autoincrement, EQUIV VARCHAR(50) not null, Word TEXT NOT NULL, "
      "Clue TEXT NULL, Date DATE NULL, Citation TEXT NULL)";

// A clue database of `clues` rows at path.
void MakeClueFile(const QString& path, int clues)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    RunSql(db, kClueTable);
    // The recursive query counts from 1 to clues and makes one row for each number, Pista 1, Pista
    // 2 and so on. A single statement is a single transaction, which keeps 3000 rows fast. The
    // query starts with 1 in any case, so clues has to be at least 1.
    RunSql(db,
           QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i < %1) "
                          "insert into tblClues(EQUIV, Word, Clue) select 'SOL', 'sol', 'Pista ' || i from n")
               .arg(clues)
               .toUtf8()
               .constData());
    sqlite3_close(db);
}

// The rollback journal of a sender's one-clue database in the middle of a
// change: beside another database of the same name, SQLite takes it for
// that database's unfinished change and rolls it back into it.
QByteArray SendersHotJournal(const QString& folder)
{
    const QString path = folder + "/Default.cluedatabase";
    MakeClueFile(path, 1);
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    // Without syncing, SQLite writes a complete journal header at once instead of finishing it at
    // the next sync. The bytes copied below are therefore already a journal that SQLite would
    // accept and roll back.
    RunSql(db, "pragma synchronous = off");
    RunSql(db, "begin");
    // Deleting and inserting inside an open transaction changes pages of the file, and SQLite
    // saves their old content in the journal first.
    RunSql(db, "delete from tblClues");
    RunSql(db, "insert into tblClues(EQUIV, Word, Clue) select 'X', 'x', zeroblob(100000)");
    // Has to be read while the transaction is open, because the rollback below removes the
    // journal.
    QFile journal(path + "-journal");
    EXPECT_TRUE(journal.open(QIODevice::ReadOnly));
    const QByteArray bytes = journal.readAll();
    journal.close();
    RunSql(db, "rollback");
    sqlite3_close(db);
    return bytes;
}

} // namespace

// As a user would: a received backup holds a journal under the name of the
// user's clue database. The restore refuses it, says it took nothing and
// asks for no restart, and the user's clues are all there.
TEST_F(BackupCommandsTest, ARestoredJournalBesideTheUsersDatabaseLeavesEveryClue)
{
    const QString users = root + "/databases/Default.cluedatabase";
    // 3000 clues against the single clue of the sender, so a journal that was rolled back into
    // this file would show in the count.
    MakeClueFile(users, 3000);
    const QByteArray journal = SendersHotJournal(Folder("sender"));
    // The header of a journal fills at least one sector of 512 bytes. More than that means that
    // saved pages follow it, without which there would be nothing to roll back.
    ASSERT_GT(journal.size(), 512);
    TMain* main = Start();
    ASSERT_NE(main, nullptr);
    // The subfolder Notas is dropped for databases, so an accepted entry would land right beside
    // the user's file, as Default.cluedatabase-journal.
    const QString zip = ZipWith(root + "/ajeno.zip", {{"Clue Databases/Notas/Default.cluedatabase-journal", journal}});
    dialogs.ChooseFiles({zip});
    MsgBoxes().Clear();
    MsgBoxes().Queue(IDOK); // replace the files
    MsgBoxes().Queue(IDOK); // what was refused
    main->RestoreFiles(main, false);
    EXPECT_FALSE(QFileInfo::exists(users + "-journal"));
    EXPECT_FALSE(AskedTexts().contains("Debe reiniciar el Quorlex.")) << AskedTexts().join("|").toStdString();
    EXPECT_TRUE(AskedTexts().join("|").contains("Notas/Default.cluedatabase-journal"))
        << AskedTexts().join("|").toStdString();
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(main->NoSaveSettings);
    // Opening the database is the moment at which SQLite would apply a journal lying beside it, so
    // the count is taken after that.
    TClueDatabase db(users, false);
    EXPECT_EQ(db.ClueCount(), 3000);
}

// A backup whose folders are spelt in other letters restores nothing: the
// restore says so and the program keeps running.
TEST_F(BackupCommandsTest, ARestoreThatTakesNothingSaysSoAndAsksForNoRestart)
{
    TMain* main = Start();
    ASSERT_NE(main, nullptr);
    // Both folders exist in the archive layout, but with capital letters. Neither entry is taken,
    // and nothing else is in the archive.
    const QString zip = ZipWith(root + "/out-of-case.zip",
                                {{"templates/Grids/Otro.ctm", "plantilla"}, {"word lists/Otra.lst", "lista"}});
    const TTree withZip = TreeOf(root);
    dialogs.ChooseFiles({zip});
    MsgBoxes().Clear();
    MsgBoxes().Queue(IDOK); // replace the files
    MsgBoxes().Queue(IDOK); // nothing restored
    main->RestoreFiles(main, false);
    EXPECT_FALSE(AskedTexts().contains("Debe reiniciar el Quorlex.")) << AskedTexts().join("|").toStdString();
    // Only the first 40 characters are compared, because the message shown goes on with the
    // refused names while the text made here has none.
    EXPECT_TRUE(AskedTexts().join("|").contains(NothingRestoredText({}).left(40)))
        << AskedTexts().join("|").toStdString();
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(main->NoSaveSettings);
    EXPECT_EQ(TreeOf(root), withZip);
}

TEST_F(BackupCommandsTest, TheFirstStartOffersOnceToConvertOldClueFiles)
{
    const QString dbs = root + "/databases";
    // An old file alone; one beside the user's own database of that name;
    // one beside the sample database the setup installed, unchanged.
    WriteFile(dbs + "/Viejas.csv", "CASA,Hogar\nPERRO,Animal\n");
    WriteFile(dbs + "/Viejas.~ix", "side");
    WriteFile(dbs + "/Main.csv", "GATO,Felino\n");
    WriteFile(dbs + "/Muestra.csv", "SOL,Astro\n");
    const QByteArray sample = NoiseBytes(700, 3);
    WriteFile(dbs + "/Muestra.cluedatabase", sample);
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(sample, QCryptographicHash::Md5).toHex());
    // Each line of this file is a path, an equals sign and the MD5 digest that the file had when
    // it was installed. A matching digest shows that the user has not changed the sample, so it
    // may be replaced.
    WriteFile(Folder("prog") + "/install_files.txt", (dbs + "/Muestra.cluedatabase=" + md5 + "\n").toUtf8());
    // The user's own database has no line in the list of installed files, so it must not be
    // replaced by the conversion of Main.csv.
    const QByteArray mine = ReadFile(dbs + "/Main.cluedatabase");
    {
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(kProductKey, true));
        // Marks a start after which the question is still due. The program sets it to 1 once it
        // has asked, which is why the second start further down stays silent.
        reg.WriteInteger("V11fullinst", -1);
    }
    MsgBoxes().Clear();
    MsgBoxes().Queue(IDYES);
    ASSERT_NE(Start(), nullptr);
    // One question covers all the old files, whatever becomes of each of them.
    ASSERT_EQ(AskedTexts().size(), 1) << AskedTexts().join("|").toStdString();
    EXPECT_TRUE(AskedTexts()[0].startsWith("¿Desea convertir automáticamente los archivos de la base de datos"));
    // Converted, the old file and its side file kept aside.
    EXPECT_GT(QFileInfo(dbs + "/Viejas.cluedatabase").size(), 0);
    EXPECT_FALSE(QFileInfo::exists(dbs + "/Viejas.csv"));
    EXPECT_EQ(ReadFile(dbs + "/Old CSV Databases/Viejas.csv"), "CASA,Hogar\nPERRO,Animal\n");
    EXPECT_EQ(ReadFile(dbs + "/Old CSV Databases/Viejas.~ix"), "side");
    // The user's own database stays; its old file waits.
    EXPECT_EQ(ReadFile(dbs + "/Main.cluedatabase"), mine);
    EXPECT_TRUE(QFileInfo::exists(dbs + "/Main.csv"));
    // The untouched sample made way for the user's old clues.
    EXPECT_NE(ReadFile(dbs + "/Muestra.cluedatabase"), sample);
    EXPECT_TRUE(QFileInfo::exists(dbs + "/Old CSV Databases/Muestra.csv"));
    {
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(kProductKey, false));
        EXPECT_EQ(reg.ReadInteger("V11fullinst"), 1);
    }
    // Asked once only.
    startup.reset();
    MsgBoxes().Clear();
    ASSERT_NE(Start(), nullptr);
    EXPECT_TRUE(AskedTexts().isEmpty()) << AskedTexts().join("|").toStdString();
}

TEST_F(BackupCommandsTest, CancelledCabinetRestoreChangesNothing)
{
    TMain* main = Start();
    ASSERT_NE(main, nullptr);
    const QString cab = root + "/old.cab";
    WriteFile(cab, MakeCabinet({{"Word Lists\\English.lst", "old list"}}));
    // The user's folders, not the hives (the machine hive's write check may
    // make its file).
    const auto userFiles = [this] {
        TTree t = TreeOf(root);
        std::erase_if(t, [](const auto& kv) { return kv.first.starts_with("machine.reg"); });
        return t;
    };
    const TTree before = userFiles();
    dialogs.ChooseFiles({cab});
    MsgBoxes().Clear();
    // Cancels the first question, so the restore ends before any file is replaced.
    MsgBoxes().Queue(IDCANCEL);
    main->RestoreFiles(main, false);
    EXPECT_EQ(userFiles(), before);
    EXPECT_FALSE(main->NoSaveSettings);
    EXPECT_TRUE(main->isVisible());
}

} // namespace

namespace {

TEST_F(BackupCommandsTest, PuzzleKeptOpenCancelsAFullRestore)
{
    TMain* main = Start({puzzles + "/a.qlx"});
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(main->PuzzleWindows().size(), 1);
    const QString zip = root + "/full.zip";
    dialogs.saves.push_back(zip);
    main->BackupFiles(main, false);
    // Changed after the backup, so a restore that went ahead in spite of the open puzzle would
    // show in the tree.
    WriteFile(root + "/lists/English.lst", "changed");
    TCWWin* w = main->PuzzleWindows().front();
    // The puzzle needs an unsaved change, otherwise it could be closed without a question and
    // there would be nothing to cancel.
    w->TheGrid->PutChar("Z", w->TheGrid->GetSq(5, 5));
    w->TheGrid->SetHasChanged(true);
    const TTree before = TreeOf(root);
    dialogs.ChooseFiles({zip});
    MsgBoxes().Clear();
    MsgBoxes().Queue(IDOK); // replace the files
    MsgBoxes().Queue(IDCANCEL); // keep the changed puzzle open
    main->RestoreFiles(main, false);
    // Exactly two questions, so the restart message did not appear. The assertion also guards the
    // access to the second one below.
    ASSERT_EQ(MsgBoxes().Asked().size(), 2u);
    EXPECT_TRUE(MsgBoxes().Asked()[1].text.startsWith("¿Desea guardar "));
    // The puzzles have to be dealt with before the first file is replaced: once the user cancels
    // there, everything is still as it was.
    EXPECT_EQ(TreeOf(root), before);
    EXPECT_FALSE(main->NoSaveSettings);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->PuzzleWindows().size(), 1);
}

} // namespace
