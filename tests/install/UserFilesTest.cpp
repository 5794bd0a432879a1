// What the setup leaves of the user's files. Installs into an empty folder,
// into a folder of the user's own files and over an earlier install; the
// user then changes and adds files of every kind the install writes; then
// an uninstall (silent, or answering No), a repair, a newer edition, or a
// newer edition on a disk that fills up half way. Every row compares the
// digests of the user's files before and after: nothing of his is gone or
// changed. The setup programs that refuse or fail say why in their own
// words, with and without a runtime folder.

#include "FailingDisk.h"
#include "InstallFixture.h"
#include "Property.h"
#include "TestSupport.h"
#include "base/FileDigest.h"
#include "base/Language.h"
#include "install/SetupState.h"
#include "install/ui/MainInstallDi.h"
#include "platform/MsgBox.h"
#include "platform/Registry.h"
#include "install/Uninstall.h"

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace qlx;
using namespace qlx::test;

namespace {

// The files of every kind the install writes (a path below the install
// folder starts with "@"), each changed or added by the user.
struct TUserFile {
    const char* path;
    const char* bytes;
};
const TUserFile kUserWork[] = {
    {"home/.local/share/Quorlex 11/Word Lists/Default.lst", "mis palabras\n"},
    {"home/.local/share/Quorlex 11/Word Lists/Mia.lst", "propia\n"},
    {"home/.local/share/Quorlex 11/Word Lists/Themes/Animals.txt", "gato\n"},
    {"home/.local/share/Quorlex 11/Templates/Default.ctm", "mi plantilla\n"},
    {"home/.local/share/Quorlex 11/Templates/Mia.ctm", "otra plantilla\n"},
    {"home/.local/share/Quorlex 11/Templates/Grids/Standard.glb", "mi biblioteca\n"},
    {"home/.local/share/Quorlex 11/Templates/Grids/Mia.glb", "otra biblioteca\n"},
    {"home/.local/share/Quorlex 11/Templates/Fill Settings/Mis ajustes.ini", "[Fill]\n"},
    {"home/.local/share/Quorlex 11/Templates/HTML/Default.html", "<html>mia</html>\n"},
    {"home/.local/share/Quorlex 11/Templates/HTML/Mia.html", "<html>otra</html>\n"},
    {"home/.local/share/Quorlex 11/Templates/Java/Default.html", "<html>java mia</html>\n"},
    {"home/.local/share/Quorlex 11/Custom lookup/LETIND.txt", "mis indicadores\n"},
    {"home/.local/share/Quorlex 11/Custom lookup/Mis índices.txt", "uno\n"},
    {"home/.local/share/Quorlex 11/settings.bin", "mis ajustes"},
    {"home/Documents/Rompecabezas/Sample.qlx", "mi rompecabezas"},
    {"home/Documents/Rompecabezas/Blank mio.qlx", "en blanco, mio"},
    {"home/.local/share/Quorlex 11/Clue Databases/Clues.csv", "c,d\n"},
    {"home/.local/share/Quorlex 11/Clue Databases/Mine.cluedatabase", "mis pistas"},
    {"@/README.txt", "leido\n"},
    {"@/notas.txt", "notas\n"},
    {"@/.oculto", "oculto\n"},
};

// The user's own files in the folder before any install.
const TUserFile kUsersFolder[] = {
    {"@/carta.txt", "querida\n"},
    {"@/foto.png", "\x89PNG"},
    {"@/.oculto", "oculto\n"},
    {"@/config.ini.mio", "Language=ES\n"},
    {"@/viejo/apuntes.txt", "apuntes\n"},
};

QString PathOf(const TSetupRoot& r, const QString& installFolder, const char* path)
{
    const QString p = QString::fromUtf8(path);
    return p.startsWith(u'@') ? installFolder + p.mid(1) : r.root + u'/' + p;
}

// Writes the files; returns them with their digests, by their path.
std::map<QString, QString> WriteUserFiles(const TSetupRoot& r, const QString& installFolder,
                                          const std::vector<TUserFile>& files)
{
    std::map<QString, QString> written;
    for (const TUserFile& f : files) {
        const QString path = PathOf(r, installFolder, f.path);
        WriteTestFile(path, QByteArray(f.bytes));
        written[path] = FileMD5(path);
    }
    return written;
}

// The files of the map that are gone or no longer hold what they held.
QStringList LostOf(const std::map<QString, QString>& files)
{
    QStringList lost;
    for (const auto& [path, digest] : files) {
        if (FileMD5(path) != digest)
            lost << path;
    }
    return lost;
}

void AnswerEveryQuestion(int answer)
{
    MsgBoxes().decide = [answer](const MsgBoxRequest& q) {
        return (q.flags & 0xF0) == 0x20 ? answer : IDOK;
    };
}

int SilentInstall(const TSetupRoot& r)
{
    return RunSetupAs(r.source + QStringLiteral("/install"), {}, QStringLiteral("-s1"));
}

// The wizard installs into folder, the question about a folder of other
// files answered Yes; -1 when it stayed on its folder page.
int WizardInstall(const TSetupRoot& r, const QString& folder)
{
    SetSetupSilent(false);
    SetSetupFailed(false);
    InitLanguageSettings(r.source);
    AnswerEveryQuestion(IDYES);
    const TProgramStarter old = SetProgramStarter([](const QString&) { return true; });
    int code = -1;
    {
        TMainInstallDi wizard(r.source);
        wizard.findChild<QLineEdit*>(QStringLiteral("DirEdit"))->setText(folder);
        auto* ok = wizard.findChild<QPushButton*>(QStringLiteral("OKBtn"));
        auto* pages = wizard.findChild<QStackedWidget*>(QStringLiteral("Pages"));
        ok->click();
        if (pages->currentWidget()->objectName() == QStringLiteral("IconTab")) {
            ok->click();
            ok->click();
            code = SetupFailed() ? 1 : 0;
        }
    }
    SetProgramStarter(old);
    MsgBoxes().decide = nullptr;
    return code;
}

int RunUninstall(const QString& installFolder, bool silent)
{
    return RunSetupAs(installFolder + QStringLiteral("/uninstall"),
                      {silent ? QStringLiteral("-uninstsilent") : QStringLiteral("-uninsttmp"), installFolder + u'/'});
}

// A newer edition in the setup's folder: every kind of file changed.
void NewEdition(const TSetupRoot& r)
{
    for (const char* name :
         {"Default.lst", "Basic English.lst", "Default.ctm", "Standard.glb", "Default.html", "JDefault.html",
          "LETIND.txt", "Animals.txt", "README.txt", "settings.bin", "Sample.qlx", "Clues.csv", "config.ini"}) {
        const QString file = r.source + u'/' + QLatin1String(name);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("\n# 2\n");
    }
    WriteTestFile(r.source + QStringLiteral("/qlx"), "#!/bin/sh\n# edition 2\n" + QByteArray(4000, '#') + "\n", true);
}

enum class TStart { EmptyFolder, UsersFolder, EarlierInstall };
enum class TStep { UninstallSilently, UninstallAnsweringNo, Repair, NewerEdition, NewerEditionOnAFullDisk };

struct TRow {
    TStart start;
    TStep step;
};

const char* NameOf(TStart s)
{
    switch (s) {
    case TStart::EmptyFolder: return "empty folder";
    case TStart::UsersFolder: return "folder of the user's files";
    case TStart::EarlierInstall: return "earlier install";
    }
    return "";
}

const char* NameOf(TStep s)
{
    switch (s) {
    case TStep::UninstallSilently: return "uninstall silently";
    case TStep::UninstallAnsweringNo: return "uninstall answering No";
    case TStep::Repair: return "repair";
    case TStep::NewerEdition: return "newer edition";
    case TStep::NewerEditionOnAFullDisk: return "newer edition on a full disk";
    }
    return "";
}

// Installs as the row starts; the user's files of the folder, if any.
std::map<QString, QString> StartRow(const TSetupRoot& r, TStart start)
{
    const QString folder = r.UserInstall();
    std::map<QString, QString> users;
    switch (start) {
    case TStart::EmptyFolder: EXPECT_EQ(SilentInstall(r), 0); break;
    case TStart::UsersFolder:
        users = WriteUserFiles(r, folder, {std::begin(kUsersFolder), std::end(kUsersFolder)});
        EXPECT_EQ(WizardInstall(r, folder), 0);
        break;
    case TStart::EarlierInstall:
        EXPECT_EQ(SilentInstall(r), 0);
        EXPECT_EQ(SilentInstall(r), 0);
        break;
    }
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/qlx")).isExecutable());
    return users;
}

// The user opened a puzzle in a folder of his own, which the program then
// names as its puzzle folder; his files there, with their digests.
std::map<QString, QString> MovePuzzleDir(const TSetupRoot& r)
{
    const std::map<QString, QString> files
        = WriteUserFiles(r, r.UserInstall(),
                         {{"home/Documents/Trabajo/encargo.qlx", "encargo"},
                          {"home/Documents/Trabajo/Web/index.html", "<html>mio</html>"},
                          {"home/Documents/Trabajo/Web/foto.jpg", "foto"}});
    TRegistry reg(HKEY_CURRENT_USER);
    RC_ASSERT(reg.OpenKey(QStringLiteral("\\Software\\Quorlex\\11"), false));
    reg.WriteString(QStringLiteral("Puzzle Dir"), r.documents + QStringLiteral("/Trabajo"));
    return files;
}

// The install as an older setup left it: its record only, "path=digest"
// for every file it wrote.
void ToOlderRecord(const TSetupRoot& r)
{
    const QString manifest = r.UserInstall() + QStringLiteral("/install_manifest.txt");
    QByteArray record;
    for (const QByteArray& line : ReadTestFile(manifest).split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() == 3)
            record += fields[2] + '=' + fields[1] + '\n';
    }
    WriteTestFile(r.UserInstall() + QStringLiteral("/install_files.txt"), record);
    RC_ASSERT(QFile::remove(manifest));
}

} // namespace

TEST(SetupUserFiles, NothingOfTheUsersIsGoneOrChanged)
{
    const TStart starts[] = {TStart::EmptyFolder, TStart::UsersFolder, TStart::EarlierInstall};
    const TStep steps[] = {TStep::UninstallSilently, TStep::UninstallAnsweringNo, TStep::Repair, TStep::NewerEdition,
                           TStep::NewerEditionOnAFullDisk};
    for (const TStart start : starts) {
        for (const TStep step : steps) {
            SCOPED_TRACE(std::string(NameOf(start)) + ", " + NameOf(step));
            TSetupRoot r;
            const QString folder = r.UserInstall();
            std::map<QString, QString> users = StartRow(r, start);
            const std::map<QString, QString> work
                = WriteUserFiles(r, folder, {std::begin(kUserWork), std::end(kUserWork)});
            users.insert(work.begin(), work.end());
            SetSetupFailed(false);
            MsgBoxes().Clear();
            switch (step) {
            case TStep::UninstallSilently:
            case TStep::UninstallAnsweringNo: {
                const bool silent = step == TStep::UninstallSilently;
                AnswerEveryQuestion(IDNO);
                EXPECT_EQ(RunUninstall(folder, silent), 0);
                MsgBoxes().decide = nullptr;
                // What the install wrote and nobody changed is gone.
                EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/qlx")));
                EXPECT_FALSE(QFileInfo::exists(r.UserData() + QStringLiteral("/Word Lists/Basic English.lst")));
                EXPECT_FALSE(QFileInfo::exists(r.userHive));
                break;
            }
            case TStep::Repair:
                QFile::remove(folder + QStringLiteral("/qlx"));
                QFile::remove(r.UserData() + QStringLiteral("/Word Lists/Basic English.lst"));
                EXPECT_EQ(SilentInstall(r), 0);
                EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/qlx")).isExecutable());
                EXPECT_EQ(ReadTestFile(r.UserData() + QStringLiteral("/Word Lists/Basic English.lst")),
                          QByteArray("basic list\n"));
                break;
            case TStep::NewerEdition:
                NewEdition(r);
                EXPECT_EQ(SilentInstall(r), 0);
                // The files as installed take the new edition.
                EXPECT_EQ(ReadTestFile(folder + QStringLiteral("/qlx")),
                          ReadTestFile(r.source + QStringLiteral("/qlx")));
                EXPECT_EQ(ReadTestFile(r.UserData() + QStringLiteral("/Word Lists/Basic English.lst")),
                          QByteArray("basic list\n\n# 2\n"));
                break;
            case TStep::NewerEditionOnAFullDisk: {
                NewEdition(r);
                // Cut at the first byte, among the data files, at the program.
                for (const long long cut : {0LL, 20LL, 2000LL}) {
                    const std::map<QString, QString> before = DigestListing(r);
                    int code = 0;
                    {
                        TFailingDisk disk(r.root, cut);
                        code = SilentInstall(r);
                        EXPECT_GT(disk.Disarm(), 0) << "cut at " << cut;
                    }
                    EXPECT_EQ(code, 1) << "cut at " << cut;
                    // Every file the run replaced or renamed is back.
                    EXPECT_TRUE(DigestListing(r) == before) << "cut at " << cut;
                }
                break;
            }
            }
            EXPECT_EQ(LostOf(users), QStringList());
        }
    }
}

// Generated sets of the user's changes and new files before an uninstall,
// silent or answering No or Yes; with the puzzle folder the program last
// used moved to a folder of the user's (he opened a puzzle there), with an
// install that holds only the older record, and with links inside the
// setup's folders to a folder of the user's that holds copies of installed
// files. Each file of the user's outside the folders the setup made stays
// as he left it; answering No, every one of them does.
QLX_PROP(SetupUserFiles, AnUninstallKeepsAnyUserWork, 16,
         (const std::vector<std::pair<int, int>>& picks, bool silent, bool yes, bool moved, bool older, bool link))
{
    TSetupRoot r;
    RC_ASSERT(SilentInstall(r) == 0);
    const int kinds = static_cast<int>(std::size(kUserWork));
    std::vector<TUserFile> chosen;
    std::vector<QByteArray> contents;
    contents.reserve(picks.size());
    for (const auto& [kind, content] : picks) {
        const TUserFile& f = kUserWork[static_cast<unsigned>(kind) % static_cast<unsigned>(kinds)];
        contents.push_back("mine " + QByteArray::number(content));
        chosen.push_back({f.path, contents.back().constData()});
    }
    // The same file picked twice holds the last content written.
    const std::map<QString, QString> users = WriteUserFiles(r, r.UserInstall(), chosen);
    // Files of the user's that no question is about.
    std::map<QString, QString> elsewhere;
    if (moved)
        elsewhere = MovePuzzleDir(r);
    if (older)
        ToOlderRecord(r);
    if (link) {
        // A folder of the install replaced by a link to the user's copies.
        const QString themes = r.UserData() + QStringLiteral("/Word Lists/Themes");
        const QString copies = r.documents + QStringLiteral("/Copias");
        for (const QString& name : QDir(themes).entryList(QDir::Files)) {
            WriteTestFile(copies + u'/' + name, ReadTestFile(themes + u'/' + name));
            elsewhere[copies + u'/' + name] = FileMD5(copies + u'/' + name);
        }
        QDir(themes).removeRecursively();
        RC_ASSERT(QFile::link(copies, themes));
    }
    AnswerEveryQuestion(yes ? IDYES : IDNO);
    const int code = RunUninstall(r.UserInstall(), silent);
    MsgBoxes().decide = nullptr;
    RC_ASSERT(code == 0);
    RC_ASSERT(LostOf(elsewhere).isEmpty());
    if (silent || !yes)
        RC_ASSERT(LostOf(users).isEmpty());
    // The program itself is gone, whichever record it had.
    RC_ASSERT(!QFileInfo::exists(r.UserInstall() + QStringLiteral("/qlx")));
}

namespace {

// Every file below the folders with its bytes; links are not followed.
std::map<QString, QByteArray> BytesBelow(const QStringList& folders)
{
    std::map<QString, QByteArray> out;
    for (const QString& folder : folders) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!it.fileInfo().isSymLink())
                out[path] = ReadTestFile(path);
        }
    }
    return out;
}

// The number of a process that has ended.
long EndedProcess()
{
    QProcess p;
    p.start(QStringLiteral("true"), QStringList());
    const long pid = p.waitForStarted() ? long(p.processId()) : 0;
    p.waitForFinished();
    return pid;
}

// The files below the folders, by their names, links not followed.
QStringList FilesBelow(const QStringList& folders)
{
    QStringList out;
    for (const QString& folder : folders) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next();
    }
    out.sort();
    return out;
}

} // namespace

// A first install killed at any point leaves some of its files, under their
// names or the setup's own staged ones, and no record, key or uninstaller.
// A silent run again takes the folder as the earlier install it is, records
// every file it finds already written, and its uninstaller then removes
// them all; the user's files elsewhere stay.
QLX_PROP(SetupUserFiles, AFirstInstallKilledAnywhereIsTakenUpAgain, 8, (const std::vector<int>& kept, bool staged))
{
    TSetupRoot r;
    RC_ASSERT(SilentInstall(r) == 0);
    const std::map<QString, QString> users
        = WriteUserFiles(r, r.UserInstall(), {std::begin(kUserWork) + 14, std::begin(kUserWork) + 16});
    // What the killed run had not written yet, and what it never got to.
    QStringList written;
    QDirIterator it(r.UserInstall(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        written << it.next();
    written.sort();
    for (const QString& record :
         {QStringLiteral("install_manifest.txt"), QStringLiteral("install_files.txt"), QStringLiteral("uninstall")})
        QFile::remove(r.UserInstall() + u'/' + record);
    QFile::remove(r.userHive);
    std::set<int> keep;
    for (const int k : kept)
        keep.insert(k % std::max<int>(1, written.size()));
    int n = 0;
    for (const QString& f : written) {
        if (!QFileInfo::exists(f))
            continue;
        if (!keep.contains(n++))
            QFile::remove(f);
    }
    // A file the kill caught half written, under the setup's own name.
    if (staged)
        WriteTestFile(r.UserInstall() + QStringLiteral("/.qlxtmp-%1-qLx4Ab").arg(EndedProcess()), "half");
    RC_LOG() << "left: " << keep.size() << " of " << written.size() << " files\n";
    MsgBoxes().Clear();
    RC_ASSERT(SilentInstall(r) == 0);
    RC_ASSERT(QFileInfo(r.UserInstall() + QStringLiteral("/uninstall")).isFile());
    AnswerEveryQuestion(IDNO);
    RC_ASSERT(RunUninstall(r.UserInstall(), true) == 0);
    MsgBoxes().decide = nullptr;
    // Every file of the program went with it, the half-written one too.
    QStringList left;
    QDirIterator after(r.UserInstall(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (after.hasNext())
        left << after.next();
    for (const QString& f : left)
        RC_LOG() << "left behind: " << f.toStdString() << "\n";
    RC_ASSERT(left.isEmpty());
    RC_ASSERT(LostOf(users).isEmpty());
}

// What a killed setup or program left under their own staging names (a
// half-written file, the setup's second name of a file it replaced) is
// theirs: the uninstaller takes it and does not name it among the user's
// files. A running program's staging file, and a user's file whose name
// only looks like one, stay.
TEST(SetupUserFiles, StagedFilesOfAKilledRunAreNotTheUsers)
{
    TSetupRoot r;
    ASSERT_EQ(SilentInstall(r), 0);
    const long ended = EndedProcess();
    ASSERT_GT(ended, 0);
    const QString lists = r.UserData() + QStringLiteral("/Word Lists");
    const QStringList theirs = {
        r.UserInstall() + QStringLiteral("/.qlxtmp-%1-Ab12Cd").arg(ended),
        r.UserInstall() + QStringLiteral("/.qlxsetup-%1-qlx").arg(ended),
        lists + QStringLiteral("/.qlxtmp-%1-Zx98Yw").arg(ended),
    };
    for (const QString& f : theirs)
        WriteTestFile(f, "a medias");
    const std::map<QString, QString> kept
        = WriteUserFiles(r, r.UserInstall(),
                         {{"@/.qlxtmp-notas", "mias"},
                          {"home/.local/share/Quorlex 11/Word Lists/.qlxtmp-1-Ab12Cd", "de un programa que sigue"}});
    MsgBoxes().Clear();
    AnswerEveryQuestion(IDNO);
    EXPECT_EQ(RunUninstall(r.UserInstall(), false), 0);
    MsgBoxes().decide = nullptr;
    for (const QString& f : theirs)
        EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
    EXPECT_EQ(LostOf(kept), QStringList());
    ASSERT_FALSE(MsgBoxes().Asked().empty());
    const QString done = MsgBoxes().Asked().back().text;
    EXPECT_TRUE(done.startsWith(QStringLiteral("Desinstalación completa.")));
    for (const QString& f : theirs)
        EXPECT_FALSE(done.contains(QFileInfo(f).fileName())) << done.toStdString();
    for (const auto& [f, digest] : kept)
        EXPECT_TRUE(done.contains(QFileInfo(f).fileName())) << done.toStdString();
    MsgBoxes().Clear();
}

// Generated histories before a newer edition: the user's changes and new
// files; the puzzle folder the program last used moved to a folder of his
// (he opened a puzzle there); an install that holds only the older record;
// a folder of the install made a link to a folder of his (holding copies of
// installed files and his own), or an installed file a link to a file of
// his; an earlier run of the newer edition killed at a generated point (the
// files before it new, their old contents under the setup's second names,
// the next one half written under its staging name, the record as before).
// The newer edition, run silently, replaces the program and changes nothing
// of the user's, and nothing where a link leads; the uninstaller then takes
// every file of the setup's, leaving only the user's.
QLX_PROP(SetupUserFiles, ANewerEditionReplacesTheProgramAndNothingOfTheUsers, 12,
         (const std::vector<std::pair<int, int>>& picks, bool moved, bool older, int link, int killedAt))
{
    TSetupRoot r;
    RC_ASSERT(SilentInstall(r) == 0);
    const QStringList own = {r.UserInstall(), r.UserData(), r.documents + QStringLiteral("/Rompecabezas")};
    const int kinds = static_cast<int>(std::size(kUserWork));
    std::vector<TUserFile> chosen;
    std::vector<QByteArray> contents;
    contents.reserve(picks.size());
    for (const auto& [kind, content] : picks) {
        const TUserFile& f = kUserWork[static_cast<unsigned>(kind) % static_cast<unsigned>(kinds)];
        contents.push_back("mine " + QByteArray::number(content));
        chosen.push_back({f.path, contents.back().constData()});
    }
    std::map<QString, QString> users = WriteUserFiles(r, r.UserInstall(), chosen);
    std::map<QString, QString> elsewhere;
    if (moved)
        elsewhere = MovePuzzleDir(r);
    const QString mine = r.documents + QStringLiteral("/Mios");
    switch ((link % 3 + 3) % 3) {
    case 1: {
        // The theme lists' folder a link to a folder of his.
        const QString themes = r.UserData() + QStringLiteral("/Word Lists/Themes");
        for (const QString& name : QDir(themes).entryList(QDir::Files)) {
            WriteTestFile(mine + u'/' + name, ReadTestFile(themes + u'/' + name));
            users.erase(themes + u'/' + name);
        }
        WriteTestFile(mine + QStringLiteral("/propio.txt"), "propio\n");
        QDir(themes).removeRecursively();
        RC_ASSERT(QFile::link(mine, themes));
        break;
    }
    case 2: {
        // Installed files links to files of his.
        for (const QString& installed : {r.UserInstall() + QStringLiteral("/README.txt"),
                                         r.UserData() + QStringLiteral("/Templates/Default.ctm")}) {
            const QString his = mine + u'/' + QFileInfo(installed).fileName();
            WriteTestFile(his, "suyo\n");
            QFile::remove(installed);
            RC_ASSERT(QFile::link(his, installed));
            users[installed] = FileMD5(installed);
        }
        break;
    }
    default: break;
    }
    for (const QString& f : FilesBelow({mine}))
        elsewhere[f] = FileMD5(f);
    const QStringList elsewhereFolders = {mine, r.documents + QStringLiteral("/Trabajo")};
    const QStringList elsewhereBefore = FilesBelow(elsewhereFolders);
    NewEdition(r);
    WriteTestFile(r.source + QStringLiteral("/Nuevo.txt"), "tema nuevo\n");

    if (killedAt >= 0) {
        // The run that was killed: what it changes, in the order it does.
        const std::map<QString, QByteArray> before = BytesBelow(own);
        MsgBoxes().Clear();
        RC_ASSERT(SilentInstall(r) == 0);
        const std::map<QString, QByteArray> after = BytesBelow(own);
        QStringList changed;
        for (const auto& [path, bytes] : after) {
            const QString name = QFileInfo(path).fileName();
            const auto was = before.find(path);
            if ((was == before.end() || was->second != bytes) && name != QStringLiteral("install_manifest.txt")
                && name != QStringLiteral("install_files.txt"))
                changed << path;
        }
        for (const auto& [path, bytes] : before)
            WriteTestFile(path, bytes, QFileInfo(path).isExecutable());
        const int cut = changed.isEmpty() ? 0 : killedAt % (changed.size() + 1);
        const long pid = EndedProcess();
        RC_ASSERT(pid > 0);
        for (int i = 0; i < changed.size(); ++i) {
            const QString& path = changed[i];
            const QFileInfo info(path);
            const auto was = before.find(path);
            if (i < cut) {
                if (was != before.end())
                    WriteTestFile(info.path() + QStringLiteral("/.qlxsetup-%1-").arg(pid) + info.fileName(),
                                  was->second);
                WriteTestFile(path, after.at(path), info.isExecutable());
            } else if (was == before.end()) {
                QFile::remove(path);
            }
        }
        if (cut < changed.size())
            WriteTestFile(QFileInfo(changed[cut]).path() + QStringLiteral("/.qlxtmp-%1-Ab12Cd").arg(pid),
                          after.at(changed[cut]).left(3));
        RC_LOG() << "killed after " << cut << " of " << changed.size() << " files\n";
    }
    if (older)
        ToOlderRecord(r);

    MsgBoxes().Clear();
    RC_ASSERT(SilentInstall(r) == 0);
    // The program is the newer edition's, wherever its old copy was.
    const QString program = r.UserInstall() + QStringLiteral("/qlx");
    RC_ASSERT(!QFileInfo(program).isSymLink());
    RC_ASSERT(ReadTestFile(program) == ReadTestFile(r.source + QStringLiteral("/qlx")));
    for (const QString& f : LostOf(users))
        RC_LOG() << "changed: " << f.toStdString() << "\n";
    RC_ASSERT(LostOf(users).isEmpty());
    RC_ASSERT(LostOf(elsewhere).isEmpty());
    RC_ASSERT(FilesBelow(elsewhereFolders) == elsewhereBefore);

    // The uninstaller leaves the user's files and nothing else.
    AnswerEveryQuestion(IDNO);
    RC_ASSERT(RunUninstall(r.UserInstall(), true) == 0);
    MsgBoxes().decide = nullptr;
    QStringList others;
    for (const QString& f : FilesBelow(own))
        if (!users.contains(f) && !elsewhere.contains(f))
            others << f;
    for (const QString& f : others)
        RC_LOG() << "left behind: " << f.toStdString() << "\n";
    RC_ASSERT(others.isEmpty());
    RC_ASSERT(LostOf(users).isEmpty());
    RC_ASSERT(LostOf(elsewhere).isEmpty());
}

// The setup programs that refuse or fail, run as their own processes: each
// ends with 1 and says why on its error output in its own words, whether the
// runtime folder is set or not (the toolkit's own warning is not the
// reason), and changes no file.
TEST(SetupUserFiles, EveryFailingSetupSaysWhy)
{
    const std::optional<QStringList> launcher = AloneLauncher();
    if (!launcher) {
        if (!qEnvironmentVariableIsEmpty("CI"))
            FAIL() << "a program named qlx runs and no private PID namespace is allowed: the real setup cannot run";
        GTEST_SKIP() << "a program named qlx runs and no private PID namespace is allowed here";
    }
    const QString setup = TestPath(QStringLiteral("setup"));
    ASSERT_TRUE(QFileInfo(setup).isExecutable());
    const QString failingDisk = TestPath(QStringLiteral("faildisk"));
    ASSERT_TRUE(QFileInfo(failingDisk).isFile());
    enum class TCase {
        SilentInstallIntoUsersFolder,
        NewerEditionOnAFullDisk,
        UninstallWhenGone,
        UninstallFromTheSetupFolder
    };
    const std::pair<TCase, const char*> cases[] = {
        {TCase::SilentInstallIntoUsersFolder, "silent install into a folder of the user's files"},
        {TCase::NewerEditionOnAFullDisk, "newer edition on a full disk"},
        {TCase::UninstallWhenGone, "uninstall -s1 when already gone"},
        {TCase::UninstallFromTheSetupFolder, "uninstall -s1 from the setup folder"},
    };
    for (const auto& [c, name] : cases) {
        for (const bool runtimeFolder : {true, false}) {
            SCOPED_TRACE(std::string(name) + (runtimeFolder ? ", XDG_RUNTIME_DIR set" : ", XDG_RUNTIME_DIR unset"));
            TSetupRoot r;
            for (const char* name : {"install", "uninstall"}) {
                QFile::remove(r.source + u'/' + QLatin1String(name));
                ASSERT_TRUE(QFile::copy(setup, r.source + u'/' + QLatin1String(name)));
            }
            QProcessEnvironment env = SetupEnvironment(r);
            const QString runtime = r.root + QStringLiteral("/run");
            QDir().mkpath(runtime);
            QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            if (runtimeFolder)
                env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
            else
                env.remove(QStringLiteral("XDG_RUNTIME_DIR"));

            QStringList command;
            QString expected;
            switch (c) {
            case TCase::SilentInstallIntoUsersFolder:
                WriteUserFiles(r, r.UserInstall(), {std::begin(kUsersFolder), std::end(kUsersFolder)});
                env.insert(QStringLiteral("sfxcmd"), QStringLiteral("-s1"));
                command = {r.source + QStringLiteral("/install"), QStringLiteral("go")};
                expected = QStringLiteral("Instalar: La carpeta %1 no está vacía y no es una instalación anterior del "
                                          "Quorlex: no se instala en ella sin preguntar. Elija una carpeta vacía o "
                                          "nueva.\n")
                               .arg(r.UserInstall());
                break;
            case TCase::NewerEditionOnAFullDisk:
                ASSERT_EQ(SilentInstall(r), 0);
                WriteTestFile(r.source + QStringLiteral("/qlx"), "#!/bin/sh\n# edition 2\nexit 0\n", true);
                env.insert(QStringLiteral("sfxcmd"), QStringLiteral("-s1"));
                env.insert(QStringLiteral("LD_PRELOAD"), failingDisk);
                env.insert(QStringLiteral("QLX_FAILING_DISK"),
                           QStringLiteral("0:") + QFileInfo(r.home).canonicalFilePath());
                command = {r.source + QStringLiteral("/install"), QStringLiteral("go")};
                expected
                    = QStringLiteral("Error: An error occurred copying %1/qlx.\nError code:14, directory:%2/qlx\nNo "
                                     "se pudo copiar el archivo: No queda espacio en el disco\n")
                          .arg(r.source, r.UserInstall());
                break;
            case TCase::UninstallWhenGone: {
                ASSERT_EQ(SilentInstall(r), 0);
                TRegistry reg(HKEY_CURRENT_USER);
                DeleteRegKeyTree(reg, QStringLiteral("\\Software\\Quorlex\\11"));
                command = {r.UserInstall() + QStringLiteral("/uninstall"), QStringLiteral("-s1")};
                expected = QStringLiteral("Desinstalar Quorlex: Parece que ya está desinstalado.\n");
                break;
            }
            case TCase::UninstallFromTheSetupFolder:
                ASSERT_EQ(SilentInstall(r), 0);
                command = {r.source + QStringLiteral("/uninstall"), QStringLiteral("-s1")};
                expected = QStringLiteral("Desinstalar Quorlex: La carpeta de instalación «%1» no es la de este "
                                          "desinstalador (%2). No se ha eliminado nada.\n")
                               .arg(r.UserInstall(), r.source);
                break;
            }
            const std::map<QString, QString> before = DigestListing(r);
            QProcess p;
            p.setProcessEnvironment(env);
            p.start(launcher->isEmpty() ? command.first() : launcher->first(),
                    launcher->isEmpty() ? command.mid(1) : launcher->mid(1) + command);
            ASSERT_TRUE(p.waitForFinished(kPatienceMs));
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p.exitCode(), 1);
            // The program's own lines (blank ones aside): the toolkit's
            // warnings left out.
            QString own;
            for (const QString& line : QString::fromUtf8(p.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts)) {
                if (!line.startsWith(QStringLiteral("QStandardPaths: "))
                    && !line.startsWith(QStringLiteral("This plugin does not support")))
                    own += line + u'\n';
            }
            EXPECT_EQ(own, expected);
            EXPECT_TRUE(DigestListing(r) == before);
        }
    }
}

// The choice of all users takes the folder for all users, also where this
// user has an install of his own.
TEST(SetupUserFiles, TheAllUsersChoiceTakesTheAllUsersFolder)
{
    TSetupRoot r;
    ASSERT_EQ(SilentInstall(r), 0);
    SetSetupSilent(false);
    InitLanguageSettings(r.source);
    TMainInstallDi wizard(r.source);
    auto* dir = wizard.findChild<QLineEdit*>(QStringLiteral("DirEdit"));
    EXPECT_EQ(dir->text(), r.UserInstall());
    wizard.findChild<QCheckBox*>(QStringLiteral("AllUsers"))->setChecked(true);
    EXPECT_EQ(dir->text(), r.MachineInstall());
    wizard.findChild<QCheckBox*>(QStringLiteral("AllUsers"))->setChecked(false);
    EXPECT_EQ(dir->text(), r.UserInstall());
}

// The wizard's folder of the user's own files is asked about, naming it; No
// keeps the wizard on its folder page and writes nothing there.
TEST(SetupUserFiles, AnInstallIntoAFolderOfOtherFilesAsksFirst)
{
    TSetupRoot r;
    const QString folder = r.root + QStringLiteral("/Mis cosas");
    const std::map<QString, QString> users
        = WriteUserFiles(r, folder, {std::begin(kUsersFolder), std::end(kUsersFolder)});
    SetSetupSilent(false);
    InitLanguageSettings(r.source);
    TMainInstallDi wizard(r.source);
    wizard.findChild<QLineEdit*>(QStringLiteral("DirEdit"))->setText(folder);
    MsgBoxes().Queue(IDNO);
    wizard.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(
        MsgBoxes().Asked()[0].text,
        QStringLiteral("La carpeta %1 no está vacía y no es una instalación anterior del Quorlex. Sus archivos se "
                       "conservan. ¿Desea instalar en ella?")
            .arg(folder));
    EXPECT_EQ(MsgBoxes().Asked()[0].caption, QStringLiteral("Instalar"));
    EXPECT_EQ(wizard.findChild<QStackedWidget*>(QStringLiteral("Pages"))->currentWidget()->objectName(),
              QStringLiteral("DirTab"));
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(),
              static_cast<int>(std::size(kUsersFolder))); // four files and the folder of the fifth
    EXPECT_FALSE(QFileInfo::exists(r.UserData()));
    EXPECT_EQ(LostOf(users), QStringList());
    EXPECT_FALSE(SetupFailed());
}
