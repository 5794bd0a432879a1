// A whole install and uninstall in a temporary root: the silent per-user
// install, the wizard's pages for all users, the desktop's view of the file
// types, and what an uninstall leaves of the user's work.

#include "FailingDisk.h"
#include "InstallFixture.h"
#include "base/OwnIcons.h"
#include "TestSupport.h"
#include "install/SetupStart.h"
#include "install/SetupState.h"
#include "platform/Registry.h"
#include "base/Language.h"
#include "install/XdgFiles.h"
#include "install/ui/MainInstallDi.h"
#include "base/ui/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeDatabase>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

#include <unistd.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// Records the program the wizard starts at its end instead of starting it.
struct StarterGuard {
    QStringList started;
    TProgramStarter old;
    StarterGuard()
    {
        // The starter holds a pointer to this guard, so the guard has to stay where it was built
        // and live through every start; its destructor then hands the old starter back.
        old = SetProgramStarter([this](const QString& p) {
            started << p;
            return true;
        });
    }
    ~StarterGuard() { SetProgramStarter(std::move(old)); }
};

// Standard output and error of a tool, with its exit status.
struct ToolRun {
    // Stays -1 when the tool does not start or does not finish in time, so a check for status 0
    // fails then too.
    int code = -1;
    QString out;
};
ToolRun RunWithOutput(const QString& tool, const QStringList& args)
{
    QProcess p;
    // Both streams land in one text, so a search for "error" finds it whichever stream the tool
    // wrote to.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool, args);
    ToolRun r;
    if (!p.waitForFinished(qlx::test::kPatienceMs))
        return r;
    r.code = p.exitCode();
    r.out = QString::fromUtf8(p.readAll());
    return r;
}

int AnswerQuestions(int answer)
{
    // The mask 0xF0 picks the icon bits of the message box flags, and 0x20 is the question icon.
    // Flags of 0x24 (a question with Yes and No) get the given answer; 0x10 (an error) gets IDOK.
    // The answer holds for each later question until another one is set.
    MsgBoxes().decide = [answer](const MsgBoxRequest& r) {
        return (r.flags & 0xF0) == 0x20 ? answer : IDOK;
    };
    return 0;
}

// The user's work after an install: a changed theme list and default list,
// a puzzle and a clue database of his own, and an index of it.
QStringList ChangeUserWork(const TSetupRoot& r)
{
    const QString data = r.UserData();
    WriteTestFile(data + QStringLiteral("/Word Lists/Themes/Animals.txt"), "cat\ndog\nowl\n");
    WriteTestFile(data + QStringLiteral("/Word Lists/Default.lst"), "my words\n");
    WriteTestFile(r.documents + QStringLiteral("/Rompecabezas/Mine.qlx"), "my puzzle");
    WriteTestFile(data + QStringLiteral("/Clue Databases/Mine.cluedatabase"), "my clues");
    // The index and the empty database below are missing from the returned list: the uninstall is
    // expected to delete both, the index because it can be made anew from the database and the
    // empty one because it holds no work.
    WriteTestFile(data + QStringLiteral("/Clue Databases/Mine.~ix"), "index");
    WriteTestFile(data + QStringLiteral("/Clue Databases/Empty.cluedatabase"), "");
    // Written the way Snapshot() writes paths, relative and with a slash after folders, so the
    // list can be merged with a snapshot. The folders are named as well, since they have to stay
    // for the files in them.
    return {
        QStringLiteral("home/.local/share/Quorlex 11/"),
        QStringLiteral("home/.local/share/Quorlex 11/Clue Databases/"),
        QStringLiteral("home/.local/share/Quorlex 11/Clue Databases/Mine.cluedatabase"),
        QStringLiteral("home/.local/share/Quorlex 11/Word Lists/"),
        QStringLiteral("home/.local/share/Quorlex 11/Word Lists/Default.lst"),
        QStringLiteral("home/.local/share/Quorlex 11/Word Lists/Themes/"),
        QStringLiteral("home/.local/share/Quorlex 11/Word Lists/Themes/Animals.txt"),
        QStringLiteral("home/Documents/Rompecabezas/"),
        QStringLiteral("home/Documents/Rompecabezas/Mine.qlx"),
    };
}

// Gives the list that Snapshot() would give for both sets together: each path once, and sorted.
// Without the sort, equal trees would compare as different.
QStringList Merged(QStringList a, const QStringList& b)
{
    a += b;
    a.removeDuplicates();
    a.sort();
    return a;
}

// Runs the uninstall in this process: the path only tells the setup which program it is, and the
// small script stored there is not executed. The folder argument ends in a slash and is the one
// the uninstaller lies in, which the setup insists on.
int RunUninstall(const QString& installFolder, bool silent)
{
    return RunSetupAs(installFolder + QStringLiteral("/uninstall"),
                      {silent ? QStringLiteral("-uninstsilent") : QStringLiteral("-uninsttmp"), installFolder + u'/'});
}

} // namespace

// The "-s1" in sfxcmd makes the run silent, with no arguments at all. Many later tests start from
// this same run, so a failure here usually explains theirs.
TEST(SetupFlow, SilentPerUserInstall)
{
    TSetupRoot r;
    StarterGuard starter;
    ASSERT_EQ(RunSetupAs(r.source + QStringLiteral("/install"), {}, QStringLiteral("-s1")), 0);
    EXPECT_TRUE(MsgBoxes().Asked().empty());

    // TextOf() puts "@ROOT@" for the root, so the stored text fits whichever temporary folder and
    // root number this run got.
    EXPECT_EQ(r.TextOf(r.userHive).toStdString(),
              ReadTestFile(DataFile(QStringLiteral("install/user.reg"))).toStdString());
    EXPECT_EQ(r.TextOf(r.UserInstall() + QStringLiteral("/install_files.txt")),
              QString::fromUtf8(ReadTestFile(DataFile(QStringLiteral("install/user_install_files.txt")))));
    EXPECT_TRUE(QFileInfo(r.UserInstall() + QStringLiteral("/qlx")).isExecutable());
    // The setup leaves its own program behind in the source; only the uninstaller and the
    // product's programs belong in the install folder.
    EXPECT_FALSE(QFileInfo::exists(r.UserInstall() + QStringLiteral("/install")));

    // Shortcuts of the defaults: the desktop and the programs.
    EXPECT_TRUE(QFileInfo::exists(r.desktop + QStringLiteral("/Quorlex 11.desktop")));
    EXPECT_TRUE(QFileInfo::exists(r.data + QStringLiteral("/applications/Quorlex 11.desktop")));
    // The entry inside a folder of its own belongs to the "IconFolder" choice, which the defaults
    // leave out and the wizard test ticks.
    EXPECT_FALSE(QFileInfo::exists(r.data + QStringLiteral("/applications/Quorlex 11/Quorlex 11.desktop")));

    // The desktop reads the entries and knows the puzzle type as ours.
    const QString validate = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    // The tool is not on every machine; without it this part is passed over and the checks of the
    // file's text further down still run.
    if (!validate.isEmpty()) {
        for (const QString& f : {r.data + QStringLiteral("/applications/Quorlex.11.ES.desktop"),
                                 r.data + QStringLiteral("/applications/Quorlex 11.desktop"),
                                 r.desktop + QStringLiteral("/Quorlex 11.desktop")}) {
            const ToolRun v = RunWithOutput(validate, {f});
            EXPECT_EQ(v.code, 0) << f.toStdString() << "\n" << v.out.toStdString();
            // The status alone is not relied on: a line of output that speaks of an error fails
            // the test even when the tool returns 0.
            EXPECT_FALSE(v.out.contains(QStringLiteral("error"))) << v.out.toStdString();
        }
    }
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (!gio.isEmpty()) {
        // The file lies outside the root, so its type has to come from the type database. The tool
        // inherits the variables that the fixture set and so reads the database below r.data,
        // where the install put its type.
        const QString puzzle = TempDir() + QStringLiteral("/Saved.qlx");
        WriteTestFile(puzzle, "puzzle");
        const ToolRun info = RunWithOutput(
            gio, {QStringLiteral("info"), QStringLiteral("-a"), QStringLiteral("standard::content-type"), puzzle});
        EXPECT_TRUE(info.out.contains(QStringLiteral("standard::content-type: application/x-quorlex-puzzle")))
            << info.out.toStdString();
        const ToolRun mime
            = RunWithOutput(gio, {QStringLiteral("mime"), QStringLiteral("application/x-quorlex-puzzle")});
        EXPECT_TRUE(mime.out.contains(QStringLiteral("Quorlex.11.ES.desktop"))) << mime.out.toStdString();
    }
    const QString handler
        = QString::fromUtf8(ReadTestFile(r.data + QStringLiteral("/applications/Quorlex.11.ES.desktop")));
    // The path is quoted because an install folder may contain spaces, and %F stands for the files
    // to open. NoDisplay keeps this entry out of the menus, where the shortcut "Quorlex
    // 11.desktop" already stands for the program.
    EXPECT_TRUE(handler.contains(QStringLiteral("Exec=\"") + r.UserInstall() + QStringLiteral("/qlx\" %F\n")));
    EXPECT_TRUE(handler.contains(QStringLiteral("NoDisplay=true\n")));
    EXPECT_TRUE(starter.started.contains(r.UserInstall() + QStringLiteral("/qlx")));

    // The program icon in the icon theme, named by every entry and by the
    // puzzle type.
    EXPECT_EQ(ReadTestFile(r.data + QStringLiteral("/icons/hicolor/scalable/apps/quorlex.svg")), ProgramIconSvg());
    // Without this line the comparison above would also hold for a missing icon file and an empty
    // icon, since ReadTestFile() gives an empty array for a missing file.
    EXPECT_FALSE(ProgramIconSvg().isEmpty());
    for (const QString& f : {r.data + QStringLiteral("/applications/Quorlex.11.ES.desktop"),
                             r.data + QStringLiteral("/applications/Quorlex 11.desktop"),
                             r.desktop + QStringLiteral("/Quorlex 11.desktop")})
        EXPECT_TRUE(QString::fromUtf8(ReadTestFile(f)).contains(QStringLiteral("\nIcon=quorlex\n"))) << f.toStdString();
    const QString package
        = QString::fromUtf8(ReadTestFile(r.data + QStringLiteral("/mime/packages/Quorlex.11.ES.xml")));
    // Matched as one block with its line breaks, so the Spanish comment and the icon are known to
    // belong to the puzzle type and not to another type in the package.
    EXPECT_TRUE(package.contains(QStringLiteral("<mime-type type=\"application/x-quorlex-puzzle\">\n"
                                                "    <comment>Archivo de rompecabezas</comment>\n"
                                                "    <icon name=\"quorlex\"/>")))
        << package.toStdString();
    // The file mime/icons is made by update-mime-database from the packages, so it can be expected
    // only where that tool is installed.
    if (!QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty()) {
        EXPECT_TRUE(QString::fromUtf8(ReadTestFile(r.data + QStringLiteral("/mime/icons")))
                        .contains(QStringLiteral("application/x-quorlex-puzzle:quorlex")));
    }
}

// A reinstall of a newer edition on a disk that fills up part way fails and
// says so, and leaves the old install working: the old program in place,
// its shortcuts and file type naming it, the user's changed list where it
// was, and no file of the attempt behind. Cut at the first byte, inside the
// program and after it.
TEST(SetupFlow, AReinstallOnAFullDiskKeepsTheOldInstallWorking)
{
    TSetupRoot r;
    StarterGuard starter;
    ASSERT_EQ(RunSetupAs(r.source + QStringLiteral("/install"), {}, QStringLiteral("-s1")), 0);
    // The returned list is not needed; the call is here for the changed files, above all the
    // user's own Default.lst, which is checked after each cut.
    ChangeUserWork(r);
    const QString program = r.UserInstall() + QStringLiteral("/qlx");
    const QByteArray oldProgram = ReadTestFile(program);
    // The new program is 10 + 16 + 200000 + 1 = 200027 bytes long, more than the largest cut of
    // 150000. The content also differs from the old program's, so a replaced or half-written file
    // shows at once.
    WriteTestFile(r.source + QStringLiteral("/qlx"), "#!/bin/sh\n# newer edition\n" + QByteArray(200000, '#') + "\n",
                  true);
    // A list the user changed, which a silent setup keeps under its "_old"
    // name once the new one is in.
    const QString lists = r.UserData() + QStringLiteral("/Word Lists/");
    WriteTestFile(lists + QStringLiteral("Basic English.lst"), "my basic words\n");
    // Taken after the user's changes and after the source has its newer program, because the
    // source lies below the root too and would otherwise show up as a difference.
    const QStringList before = r.Snapshot();
    // Every file's bytes, by name.
    const auto contents = [&r] {
        // Snapshot() sees names only; this adds the bytes, in hex so that a file of any content
        // fits into a text list. Folders are left out, having no bytes to read.
        QStringList out;
        for (const QString& name : r.Snapshot())
            if (!name.endsWith(u'/'))
                out << name + u'=' + QString::fromLatin1(ReadTestFile(r.root + u'/' + name).toHex());
        return out;
    };
    const QStringList contentsBefore = contents();
    const QString shortcut = r.desktop + QStringLiteral("/Quorlex 11.desktop");
    const QString handler = r.data + QStringLiteral("/applications/Quorlex.11.ES.desktop");
    const QByteArray shortcutBytes = ReadTestFile(shortcut);
    const QByteArray handlerBytes = ReadTestFile(handler);
    // Makes the later comparison worth something: the shortcut names the old program's path, so
    // unchanged bytes mean that it still starts that program.
    ASSERT_TRUE(shortcutBytes.contains(program.toUtf8()));

    // The passes share one root and no fresh install is made between them, so each pass has to
    // leave the tree as it found it for the next one.
    for (const long long cut : {0LL, 1000LL, 150000LL}) {
        MsgBoxes().Clear();
        int code = 0;
        {
            // The failing disk lasts only for this block. The checks below read files and may
            // write one back, which has to work as usual again.
            TFailingDisk disk(r.root, cut);
            code = RunSetupAs(r.source + QStringLiteral("/install"), {}, QStringLiteral("-s1"));
        }
        EXPECT_NE(code, 0) << "cut at " << cut; // the silent run's failure
        EXPECT_EQ(ReadTestFile(program), oldProgram) << "cut at " << cut;
        EXPECT_TRUE(QFileInfo(program).isExecutable());
        EXPECT_EQ(ReadTestFile(shortcut), shortcutBytes) << "cut at " << cut;
        EXPECT_EQ(ReadTestFile(handler), handlerBytes) << "cut at " << cut;
        EXPECT_EQ(ReadTestFile(r.UserData() + QStringLiteral("/Word Lists/Default.lst")), QByteArray("my words\n"));
        // The changed list is never without its name: either it stays
        // where it was with no "_old" copy, or the new list took its name
        // and it is the "_old" one.
        const QByteArray basic = ReadTestFile(lists + QStringLiteral("Basic English.lst"));
        // Which outcome occurs depends on how far the run came before the room ran out, so both
        // are allowed, but nothing in between: the name has to hold either the user's words or the
        // whole new list.
        if (basic == "my basic words\n") {
            EXPECT_FALSE(QFileInfo::exists(lists + QStringLiteral("Basic English_old.lst"))) << "cut at " << cut;
            // In this case the names have to match as a whole, which also rules out temporary
            // files of the attempt.
            EXPECT_EQ(r.Snapshot(), before) << "cut at " << cut;
        } else {
            EXPECT_EQ(basic, QByteArray("basic list\n")) << "cut at " << cut;
            EXPECT_EQ(ReadTestFile(lists + QStringLiteral("Basic English_old.lst")), QByteArray("my basic words\n"));
            // Puts the starting state back for the next cut. Left as it is, the next pass would
            // find the setup's list under this name and take it for the user's.
            WriteTestFile(lists + QStringLiteral("Basic English.lst"), "my basic words\n");
            QFile::remove(lists + QStringLiteral("Basic English_old.lst"));
        }
        // With no room at all, not one byte of the install changed.
        if (cut == 0) {
            // Equal names are not enough here: a file rewritten in place would keep its name, and
            // only the bytes show it.
            EXPECT_EQ(contents(), contentsBefore);
        }
    }
}

TEST(SetupFlow, AnotherProgramKeepsItsJpzDefault)
{
    TSetupRoot r;
    StarterGuard starter;
    // The type of a .jpz file depends on the machine. When its database knows the ending, the
    // first type it gives is used, otherwise the type that the setup brings itself; the test then
    // holds on both kinds of machine.
    QList<QMimeType> known = QMimeDatabase().mimeTypesForFileName(QStringLiteral("x.jpz"));
    const QString jpz = known.isEmpty() ? OwnJpzMimeType() : known.first().name();
    // The user's choice lies in the configuration folder, while the setup writes its defaults to
    // the list below the data folder. The first goes before the second, but the test also wants
    // the second to stay silent about this type.
    WriteTestFile(r.config + QStringLiteral("/mimeapps.list"),
                  QStringLiteral("[Default Applications]\n%1=other.desktop;\n").arg(jpz).toUtf8());
    ASSERT_EQ(RunSetupAs(r.source + QStringLiteral("/install"), {}, QStringLiteral("-s1")), 0);
    EXPECT_EQ(DefaultApplicationFor(jpz, false), QStringLiteral("other.desktop"));
    EXPECT_EQ(DefaultApplicationFor(PuzzleMimeType(), false), QStringLiteral("Quorlex.11.ES.desktop"));
    const QString ours = QString::fromUtf8(ReadTestFile(r.data + QStringLiteral("/applications/mimeapps.list")));
    // Checked in the file itself: the lookup above would still give "other.desktop" if the setup
    // had added an entry of lower rank, which would take effect once the user dropped his choice.
    EXPECT_FALSE(ours.contains(jpz)) << ours.toStdString();
    // The entry still offers to open it.
    EXPECT_TRUE(
        QString::fromUtf8(ReadTestFile(r.data + QStringLiteral("/applications/Quorlex.11.ES.desktop"))).contains(jpz));
    // Without another default it becomes ours.
    TSetupRoot fresh;
    // Making the second root has already moved the environment to it, so this run and the lookup
    // after it see a home without any choice for the type. The name in jpz is still the one found
    // above.
    ASSERT_EQ(RunSetupAs(fresh.source + QStringLiteral("/install"), {}, QStringLiteral("-s1")), 0);
    EXPECT_EQ(DefaultApplicationFor(jpz, false), QStringLiteral("Quorlex.11.ES.desktop"));
}

// The user's own default application for the puzzle type comes back with
// the uninstall, unless he chose another one since the install.
TEST(SetupFlow, UninstallPutsBackTheUsersDefaultApplication)
{
    for (const bool changedSince : {false, true}) {
        SCOPED_TRACE(changedSince ? "changed since" : "as the install left it");
        TSetupRoot r;
        StarterGuard starter;
        const QString list = r.data + QStringLiteral("/applications/mimeapps.list");
        // Written to the very list that the setup changes, so the install has to take over an
        // entry and remember it. The text/plain line is a bystander: it has to survive install,
        // repair and uninstall unchanged.
        WriteTestFile(list,
                      QStringLiteral("[Default Applications]\n%1=mio.desktop;\ntext/plain=editor.desktop;\n")
                          .arg(PuzzleMimeType())
                          .toUtf8());
        ASSERT_EQ(RunSetupAs(r.source + QStringLiteral("/install"), {}, QStringLiteral("-s1")), 0);
        EXPECT_EQ(DefaultApplicationFor(PuzzleMimeType(), false), QStringLiteral("Quorlex.11.ES.desktop"));
        // A repair keeps what the first install took over.
        ASSERT_EQ(RunSetupAs(r.source + QStringLiteral("/install"), {}, QStringLiteral("-s1")), 0);
        // Stands for a choice made after the install. At this point the list names a third
        // program, neither the setup's entry nor the one it remembered, and the uninstall has to
        // notice that.
        if (changedSince)
            WriteTestFile(list,
                          QStringLiteral("[Default Applications]\n%1=otro.desktop;\ntext/plain=editor.desktop;\n")
                              .arg(PuzzleMimeType())
                              .toUtf8());
        AnswerQuestions(IDNO);
        EXPECT_EQ(RunUninstall(r.UserInstall(), true), 0);
        // Following the two passes: mio, Quorlex, Quorlex again, then mio; or mio, Quorlex,
        // Quorlex, otro, and still otro. If the repair had remembered the setup's own entry, the
        // first pass would end with Quorlex instead of mio.
        EXPECT_EQ(DefaultApplicationFor(PuzzleMimeType(), false),
                  changedSince ? QStringLiteral("otro.desktop") : QStringLiteral("mio.desktop"));
        EXPECT_EQ(DefaultApplicationFor(QStringLiteral("text/plain"), false), QStringLiteral("editor.desktop"));
        // The remembered defaults are kept in a file beside the list while the program is
        // installed; once they are put back, that file has to go too.
        EXPECT_FALSE(QDir(r.data + QStringLiteral("/applications"))
                         .entryList(QDir::Files)
                         .join(u' ')
                         .contains(QStringLiteral("taken-defaults")));
    }
}

TEST(SetupFlow, UninstallKeepsTheUsersWork)
{
    for (const bool silent : {false, true}) {
        TSetupRoot r;
        StarterGuard starter;
        // The tree before the install. Afterwards it has to be exactly this plus the user's work,
        // so a forgotten program file, shortcut, type or hive shows up as an extra line.
        const QStringList skeleton = r.Snapshot();
        ASSERT_EQ(RunSetupAs(r.source + QStringLiteral("/install"), {}, QStringLiteral("-s1")), 0);
        const QStringList kept = ChangeUserWork(r);
        // Forgets what came before, so that the boxes counted below are those of the uninstall
        // alone.
        MsgBoxes().Clear();
        AnswerQuestions(IDNO);
        EXPECT_EQ(RunUninstall(r.UserInstall(), silent), 0);
        EXPECT_EQ(r.Snapshot().join(u'\n').toStdString(), (Merged(skeleton, kept)).join(u'\n').toStdString())
            << (silent ? "silent" : "No");
        // A silent uninstall asks nothing, and it still keeps the same files as a No to each
        // question does: the comparison above is the same for both passes.
        if (silent) {
            EXPECT_TRUE(MsgBoxes().Asked().empty());
        } else {
            QStringList texts;
            for (const MsgBoxRequest& b : MsgBoxes().Asked()) {
                texts << b.text;
                EXPECT_EQ(b.caption, QStringLiteral("Desinstalar Quorlex"));
            }
            // The report names every file it left.
            QStringList left;
            // The report gives full paths and files only. An entry
            // "home/Documents/Rompecabezas/Mine.qlx" becomes the root, a slash and that path,
            // while the folder entries are passed over.
            for (const QString& k : kept)
                if (!k.endsWith(u'/'))
                    left << r.root + u'/' + k;
            left.sort();
            // Compares the whole sequence: word lists, puzzles, clue database, then the report. An
            // extra question, a missing one or another order fails, and so does a file left out of
            // the report.
            EXPECT_EQ(texts,
                      QStringList({QStringLiteral("¿Desea eliminar todas sus listas de palabras?"),
                                   QStringLiteral("¿Desea eliminar todos sus rompecabezas?\n\n") + r.documents
                                       + QStringLiteral("/Rompecabezas"),
                                   QStringLiteral("¿Desea eliminar su base de datos de pistas?"),
                                   QStringLiteral("Desinstalación completa.\n\nSe han conservado estos archivos, que "
                                                  "usted creó o cambió:\n")
                                       + left.join(u'\n')}));
        }
    }
}

// Yes to every question leaves only the user's files that no question
// named: here the look-up lists the user put beside the settings.
TEST(SetupFlow, UninstallWithYesLeavesOnlyWhatNoQuestionNamed)
{
    TSetupRoot r;
    StarterGuard starter;
    const QStringList skeleton = r.Snapshot();
    ASSERT_EQ(RunSetupAs(r.source + QStringLiteral("/install"), {}, QStringLiteral("-s1")), 0);
    ChangeUserWork(r);
    // What the program writes beside its settings as it runs.
    WriteTestFile(r.UserData() + QStringLiteral("/iconcache_v10.bin"), "dictionary buttons");
    // A look-up list the preferences copied in, and one an older version
    // restored beside it.
    WriteTestFile(r.UserData() + QStringLiteral("/Custom lookup/Mis índices.txt"), "uno\n");
    // A name with an accent, so the test also covers folders whose names are not plain ASCII, both
    // when the tree is walked and when it is compared.
    WriteTestFile(r.UserData() + QStringLiteral("/Búsqueda personalizada/Viejos.txt"), "dos\n");
    AnswerQuestions(IDYES);
    EXPECT_EQ(RunUninstall(r.UserInstall(), false), 0);
    // The data folder stays for the sake of the look-up lists alone. The word lists, puzzles and
    // clues are gone through the answers, and the button cache is gone although no question named
    // it, being the program's own file.
    EXPECT_EQ(r.Snapshot().join(u'\n').toStdString(),
              Merged(skeleton,
                     {QStringLiteral("home/.local/share/Quorlex 11/"),
                      QStringLiteral("home/.local/share/Quorlex 11/Custom lookup/"),
                      QStringLiteral("home/.local/share/Quorlex 11/Custom lookup/Mis índices.txt"),
                      QStringLiteral("home/.local/share/Quorlex 11/Búsqueda personalizada/"),
                      QStringLiteral("home/.local/share/Quorlex 11/Búsqueda personalizada/Viejos.txt")})
                  .join(u'\n')
                  .toStdString());

    // Once more: it is gone already.
    MsgBoxes().Clear();
    // The first run removed the install folder. It is made again, empty, so the second run finds
    // its folder but no installation, and has to say so in a single box and return 1.
    QDir().mkpath(r.UserInstall());
    EXPECT_EQ(RunUninstall(r.UserInstall(), false), 1);
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].text, QStringLiteral("Parece que ya está desinstalado."));
}

TEST(SetupFlow, AnInstallRootThatIsNotTheUninstallersDeletesNothing)
{
    TSetupRoot r;
    StarterGuard starter;
    ASSERT_EQ(RunSetupAs(r.source + QStringLiteral("/install"), {}, QStringLiteral("-s1")), 0);
    // Three wrong values, each of a different kind: a folder above the installation, a path that
    // is not absolute, and a real folder of the product that is not the install folder.
    for (const QString& root : {r.home + u'/', QStringLiteral("relative/Quorlex/"), r.UserData() + u'/'}) {
        {
            // The block closes the key before the hive is read as text below.
            TRegistry reg(HKEY_CURRENT_USER);
            ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Quorlex\\11"), false));
            reg.WriteString(QStringLiteral("InstallRoot"), root);
        }
        const QStringList before = r.Snapshot();
        // Kept beside the snapshot, which sees names only: a refused uninstall must not change a
        // value in the hive either.
        const QString hive = r.TextOf(r.userHive);
        // Yes to everything, so if a question did come up it would give leave to delete. That
        // nothing disappears is then due to the refusal and not to a cautious answer.
        AnswerQuestions(IDYES);
        MsgBoxes().Clear();
        EXPECT_EQ(RunUninstall(r.UserInstall(), false), 1);
        EXPECT_EQ(r.Snapshot().join(u'\n').toStdString(), (before).join(u'\n').toStdString()) << root.toStdString();
        EXPECT_EQ(r.TextOf(r.userHive), hive);
        ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
        // 0x10 is the error icon, under the same mask as in AnswerQuestions(). The one box has to
        // be an error and not a question that could be answered with Yes.
        EXPECT_EQ(MsgBoxes().Asked()[0].flags & 0xF0, 0x10u);
    }
    // Nor does a folder argument other than the uninstaller's own.
    {
        // Puts the right value back, so that the refusal below can come only from the folder
        // argument.
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Quorlex\\11"), false));
        reg.WriteString(QStringLiteral("InstallRoot"), r.UserInstall() + u'/');
    }
    const QStringList before = r.Snapshot();
    // Called directly because RunUninstall() would pass the install folder itself. Here the
    // program lies in the install folder but the argument names the home.
    EXPECT_EQ(RunSetupAs(r.UserInstall() + QStringLiteral("/uninstall"), {QStringLiteral("-uninsttmp"), r.home + u'/'}),
              1);
    EXPECT_EQ(r.Snapshot().join(u'\n').toStdString(), (before).join(u'\n').toStdString());
}

TEST(SetupFlow, ListedFilesOutsideTheInstallationStay)
{
    TSetupRoot r;
    StarterGuard starter;
    ASSERT_EQ(RunSetupAs(r.source + QStringLiteral("/install"), {}, QStringLiteral("-s1")), 0);
    // Lies in the home, outside both the install folder and the data folder, so nothing the setup
    // made contains it.
    const QString outside = r.home + QStringLiteral("/precious.txt");
    WriteTestFile(outside, "keep");
    const QString linked = r.UserData() + QStringLiteral("/Word Lists/Themes/Linked.txt");
    // The link's own path lies among the installed lists while its target does not, so looking at
    // the path alone would take it for an installed file.
    QFile::link(outside, linked);
    QFile list(r.UserInstall() + QStringLiteral("/install_files.txt"));
    ASSERT_TRUE(list.open(QIODevice::Append));
    // The true digest of the file's bytes. The rule that a file still as written may be deleted
    // would therefore allow it, and only the place of the file can keep it.
    const QByteArray digest = QCryptographicHash::hash("keep", QCryptographicHash::Md5).toHex();
    list.write((outside + u'=').toUtf8() + digest + '\n');
    list.write((r.UserData() + QStringLiteral("/../precious.txt=")).toUtf8() + digest + '\n');
    list.write((linked + u'=').toUtf8() + digest + '\n');
    // Closed before the uninstall starts, so that the added lines are on the disk when the record
    // is read.
    list.close();
    AnswerQuestions(IDNO);
    EXPECT_EQ(RunUninstall(r.UserInstall(), false), 0);
    EXPECT_EQ(ReadTestFile(outside), QByteArray("keep"));
}

// "Puzzle Dir" follows the files the user opens: the question about the
// puzzles is asked of the folder the program made, named in it, never of a
// folder the user merely opened a puzzle from.
TEST(SetupFlow, UninstallAsksAboutThePuzzleFolderTheProgramMade)
{
    TSetupRoot r;
    StarterGuard starter;
    ASSERT_EQ(RunSetupAs(r.source + QStringLiteral("/install"), {}, QStringLiteral("-s1")), 0);
    const QString work = r.documents + QStringLiteral("/Trabajo");
    // Besides a puzzle, the kinds of files that a web export might also contain, so a delete that
    // goes by file endings would show up here.
    const QStringList mine = {work + QStringLiteral("/encargo.qlx"), work + QStringLiteral("/Web/index.html"),
                              work + QStringLiteral("/Web/foto.jpg"), work + QStringLiteral("/Web/estilo.css")};
    for (const QString& f : mine)
        WriteTestFile(f, "del usuario");
    const QString made = r.documents + QStringLiteral("/Rompecabezas");
    WriteTestFile(made + QStringLiteral("/propio.qlx"), "hecho en el programa");
    {
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Quorlex\\11"), false));
        // From here on the setting names the user's own folder, as if he had opened a puzzle from
        // it. An uninstall that believed the setting would ask about this folder and, with the Yes
        // below, empty it.
        reg.WriteString(QStringLiteral("Puzzle Dir"), work);
    }
    MsgBoxes().Clear();
    AnswerQuestions(IDYES);
    EXPECT_EQ(RunUninstall(r.UserInstall(), false), 0);
    for (const QString& f : mine)
        EXPECT_EQ(ReadTestFile(f), QByteArray("del usuario")) << f.toStdString();
    // The Yes does count for the folder that the program made, which shows that the files above
    // were spared by their place and not because nothing was deleted.
    EXPECT_FALSE(QFileInfo::exists(made + QStringLiteral("/propio.qlx")));
    QStringList puzzleQuestions;
    for (const MsgBoxRequest& b : MsgBoxes().Asked())
        if (b.text.startsWith(QStringLiteral("¿Desea eliminar todos sus rompecabezas?")))
            puzzleQuestions << b.text;
    // Exactly one question, with the folder's full path after a blank line. A second question
    // about the other folder would make the list longer and fail.
    EXPECT_EQ(puzzleQuestions, QStringList{QStringLiteral("¿Desea eliminar todos sus rompecabezas?\n\n") + made});
}

// An install made by an older setup holds only its older record
// (install_files.txt, "path=digest"): a silent newer edition replaces the
// program, and the uninstall deletes what is still as written.
TEST(SetupFlow, AnOlderRecordIsReadAsTheManifest)
{
    TSetupRoot r;
    StarterGuard starter;
    ASSERT_EQ(RunSetupAs(r.source + QStringLiteral("/install"), {}, QStringLiteral("-s1")), 0);
    // Takes the newer record away, so that the next run has only the older one to go by. The check
    // also tells whether the first install wrote it at all.
    ASSERT_TRUE(QFile::remove(r.UserInstall() + QStringLiteral("/install_manifest.txt")));
    // The older record named the program files too.
    {
        QFile older(r.UserInstall() + QStringLiteral("/install_files.txt"));
        ASSERT_TRUE(older.open(QIODevice::Append));
        for (const QString& name : QDir(r.UserInstall()).entryList(QDir::Files)) {
            const QString path = r.UserInstall() + u'/' + name;
            // Leaves out the text files, among them the record itself, whose digest would be wrong
            // as soon as a line is added. Of the rest only programs are taken.
            if (name.endsWith(QStringLiteral(".txt")) || !QFileInfo(path).isExecutable())
                continue;
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            // The digest is taken from the installed bytes, so the record says what an older setup
            // would have said: this program is still as it was written.
            older.write((path + u'=').toUtf8() + QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex()
                        + '\n');
        }
    }
    WriteTestFile(r.source + QStringLiteral("/qlx"), "#!/bin/sh\n# edition 2\n", true);
    ASSERT_EQ(RunSetupAs(r.source + QStringLiteral("/install"), {}, QStringLiteral("-s1")), 0);
    // A setup that did not read the older record could not tell its own program from a changed
    // one. With the digest matching, the new edition takes the old one's place.
    EXPECT_EQ(ReadTestFile(r.UserInstall() + QStringLiteral("/qlx")), QByteArray("#!/bin/sh\n# edition 2\n"));

    // Again from an older record only, then an uninstall.
    ASSERT_TRUE(QFile::remove(r.UserInstall() + QStringLiteral("/install_manifest.txt")));
    {
        // The second install ran with the edition 2 program, so its line needs the digest of those
        // bytes. They are written out here and are the ones that the check above found in place.
        QFile older(r.UserInstall() + QStringLiteral("/install_files.txt"));
        ASSERT_TRUE(older.open(QIODevice::Append));
        older.write((r.UserInstall() + QStringLiteral("/qlx=")).toUtf8()
                    + QCryptographicHash::hash("#!/bin/sh\n# edition 2\n", QCryptographicHash::Md5).toHex() + '\n');
    }
    AnswerQuestions(IDNO);
    EXPECT_EQ(RunUninstall(r.UserInstall(), true), 0);
    // Both files go without a question, the program by the line just added and the word list by
    // the line that the install wrote itself; neither was changed since.
    EXPECT_FALSE(QFileInfo::exists(r.UserInstall() + QStringLiteral("/qlx")));
    EXPECT_FALSE(QFileInfo::exists(r.UserData() + QStringLiteral("/Word Lists/Basic English.lst")));
}

// A link inside the program folder leads nowhere the setup did not write:
// a file it reaches elsewhere stays, whatever it holds.
TEST(SetupFlow, ALinkInsideTheSetupsFoldersLeadsNoDeleteOutside)
{
    TSetupRoot r;
    StarterGuard starter;
    ASSERT_EQ(RunSetupAs(r.source + QStringLiteral("/install"), {}, QStringLiteral("-s1")), 0);
    // The user's folder holds a copy of an installed file, reached through a
    // link that replaced a folder of the install.
    const QString outside = r.documents + QStringLiteral("/Copias");
    const QString app = r.UserData() + QStringLiteral("/Word Lists/Themes");
    QStringList recorded;
    // The copies keep their names and bytes, so through the link each would have the recorded path
    // and the recorded digest. Nothing but the link itself tells them from the installed files.
    for (const QString& name : QDir(app).entryList(QDir::Files)) {
        WriteTestFile(outside + u'/' + name, ReadTestFile(app + u'/' + name));
        recorded << name;
    }
    // Without a single installed theme list, the loop at the end would check nothing and the test
    // would pass for no reason.
    ASSERT_FALSE(recorded.isEmpty());
    // The folder has to be gone first, since a link is not made over an existing path.
    ASSERT_TRUE(QDir(app).removeRecursively());
    ASSERT_TRUE(QFile::link(outside, app));
    AnswerQuestions(IDNO);
    EXPECT_EQ(RunUninstall(r.UserInstall(), true), 0);
    for (const QString& name : recorded)
        EXPECT_TRUE(QFileInfo::exists(outside + u'/' + name)) << name.toStdString();
}

TEST(SetupFlow, TheWizardInstallsForAllUsers)
{
    TSetupRoot r;
    StarterGuard starter;
    SetSetupSilent(false);
    // Comes before the wizard is built, because its captions and pages follow the edition
    // described in the source folder.
    InitLanguageSettings(r.source);
    const QStringList skeleton = r.Snapshot();
    {
        TMainInstallDi wizard(r.source);
        // The widgets are found by their object names, so the test does not depend on the language
        // or the layout. Renaming one in the wizard breaks the lookups here.
        auto* pages = wizard.findChild<QStackedWidget*>(QStringLiteral("Pages"));
        auto* ok = wizard.findChild<QPushButton*>(QStringLiteral("OKBtn"));
        auto* allUsers = wizard.findChild<QCheckBox*>(QStringLiteral("AllUsers"));
        auto* dir = wizard.findChild<QLineEdit*>(QStringLiteral("DirEdit"));
        ASSERT_TRUE(pages && ok && allUsers && dir);
        EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("DirTab"));
        EXPECT_EQ(ok->text(), QStringLiteral("Instalar"));
        EXPECT_EQ(dir->text(), r.UserInstall());
        EXPECT_FALSE(allUsers->isHidden());
        allUsers->setChecked(true);
        // Ticking the box changes the proposed folder from the one below the home to the shared
        // one, although nobody typed in the field.
        EXPECT_EQ(dir->text(), r.MachineInstall());
        // This click does the whole copy before it returns; by then the wizard has already gone on
        // to the page of the shortcuts.
        ok->click();
        // Spanish edition: no language page.
        EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("IconTab"));
        EXPECT_EQ(ok->text(), QStringLiteral("Siguiente >"));
        // Asks for the entry in a folder of its own, which the silent install does not make; it is
        // looked for further down.
        wizard.findChild<QCheckBox*>(QStringLiteral("IconFolder"))->setChecked(true);
        ok->click();
        EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("DoneTab"));
        EXPECT_EQ(ok->text(), QStringLiteral("Cerrar"));
        // With the copy done there is nothing left to cancel.
        EXPECT_FALSE(wizard.findChild<QPushButton*>(QStringLiteral("CancelBtn"))->isEnabled());
        ok->click();
        EXPECT_TRUE(MsgBoxes().Asked().empty());
        // The wizard starts the program from the shared folder, once, and only when it is closed.
        EXPECT_EQ(starter.started, QStringList({r.MachineInstall() + QStringLiteral("/qlx")}));
    }
    EXPECT_EQ(r.TextOf(r.machineHive),
              QString::fromUtf8(ReadTestFile(DataFile(QStringLiteral("install/machine.reg")))));
    EXPECT_EQ(r.TextOf(r.MachineInstall() + QStringLiteral("/install_files.txt")),
              QString::fromUtf8(ReadTestFile(DataFile(QStringLiteral("install/machine_install_files.txt")))));
    // An install for all users leaves its settings in the machine's hive and writes none for the
    // user who ran it.
    EXPECT_FALSE(QFileInfo::exists(r.userHive));
    // Types and shortcuts in the shared folder; the shared desktop does not exist here.
    EXPECT_TRUE(QFileInfo::exists(r.sysData + QStringLiteral("/applications/Quorlex.11.ES.desktop")));
    EXPECT_TRUE(QFileInfo::exists(r.sysData + QStringLiteral("/applications/Quorlex 11.desktop")));
    EXPECT_TRUE(QFileInfo::exists(r.sysData + QStringLiteral("/applications/Quorlex 11/Quorlex 11.desktop")));
    EXPECT_TRUE(QFileInfo::exists(r.sysData + QStringLiteral("/mime/packages/Quorlex.11.ES.xml")));
    // The shortcuts and types belong in the shared folder alone; one left in the user's own folder
    // would hide the shared one from him.
    EXPECT_FALSE(QFileInfo::exists(r.data + QStringLiteral("/applications")));
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (!gio.isEmpty()) {
        const QString puzzle = TempDir() + QStringLiteral("/Saved.qlx");
        WriteTestFile(puzzle, "puzzle");
        const ToolRun info = RunWithOutput(
            gio, {QStringLiteral("info"), QStringLiteral("-a"), QStringLiteral("standard::content-type"), puzzle});
        EXPECT_TRUE(info.out.contains(QStringLiteral("application/x-quorlex-puzzle"))) << info.out.toStdString();
    }

    AnswerQuestions(IDYES);
    EXPECT_EQ(RunUninstall(r.MachineInstall(), false), 0);
    // No file of the user's was added, so with Yes to each question the tree has to be the
    // starting one again, without the machine's hive, which lies in the install folder.
    EXPECT_EQ(r.Snapshot().join(u'\n').toStdString(), (skeleton).join(u'\n').toStdString());
}

TEST(SetupFlow, EnterGoesOnToTheNextPageAfterTheCopy)
{
    TSetupRoot r;
    StarterGuard starter;
    SetSetupSilent(false);
    InitLanguageSettings(r.source);
    TMainInstallDi wizard(r.source);
    wizard.show();
    // Keys go to the focus widget, and there is one only while a window of the program is active.
    // Without this line focusWidget() could be null below.
    QApplication::setActiveWindow(&wizard);
    auto* pages = wizard.findChild<QStackedWidget*>(QStringLiteral("Pages"));
    auto* ok = wizard.findChild<QPushButton*>(QStringLiteral("OKBtn"));
    ASSERT_TRUE(pages && ok);
    ok->setFocus(); // as a mouse click on "Instalar" leaves it
    ok->click();
    ASSERT_EQ(pages->currentWidget()->objectName(), QStringLiteral("IconTab"));
    // The copy disables or hides widgets on its way, which can push the focus elsewhere. If it
    // ended up on the cancel button, Enter would bring the question about cancelling, which the
    // next line rules out.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(MsgBoxes().Asked().empty()) << "no question to cancel the installation";
    EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("DoneTab"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(starter.started, QStringList({r.UserInstall() + QStringLiteral("/qlx")}));
}

TEST(SetupFlow, TheWizardStaysOnItsFolderPageWhenTheFolderCannotBeMade)
{
    TSetupRoot r;
    StarterGuard starter;
    SetSetupSilent(false);
    InitLanguageSettings(r.source);
    // A plain file where a folder is needed. Making a folder below it fails for any user, even the
    // super-user, which taking away permissions would not achieve.
    WriteTestFile(r.root + QStringLiteral("/file"), "x");
    TMainInstallDi wizard(r.source);
    wizard.findChild<QLineEdit*>(QStringLiteral("DirEdit"))->setText(r.root + QStringLiteral("/file/Quorlex"));
    wizard.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].text,
              QStringLiteral("No se pudo crear directorio. Por favor revise su entrada de directorio."));
    // The wizard has not moved on, so the user can correct the folder and try again.
    EXPECT_EQ(wizard.findChild<QStackedWidget*>(QStringLiteral("Pages"))->currentWidget()->objectName(),
              QStringLiteral("DirTab"));
    // Cancelling asks first; No keeps the wizard.
    MsgBoxes().Clear();
    MsgBoxes().Queue(IDNO);
    // The window has to be visible before the click; otherwise the check that it is still visible
    // after a No would mean nothing.
    wizard.show();
    wizard.findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_EQ(MsgBoxes().Asked()[0].text, QStringLiteral("¿Está seguro que quiere cancelar la instalación?"));
    MsgBoxes().Queue(IDYES);
    wizard.findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_TRUE(starter.started.isEmpty());
}

TEST(SetupFlow, TheRealProgramInstallsSilentlyAndFailsLoudly)
{
    // Other programs named qlx of this user (another session, another
    // checkout) would make the real setup refuse; the setup runs where it
    // sees none of them.
    const std::optional<QStringList> launcher = AloneLauncher();
    // On a build machine the test fails instead of being skipped, so that it cannot drop out
    // unnoticed. On a developer's machine, where the program may well be running, it is skipped.
    if (!launcher) {
        if (!qEnvironmentVariableIsEmpty("CI"))
            FAIL() << "a program named qlx runs and no private PID namespace is allowed: the real setup cannot run";
        GTEST_SKIP() << "a program named qlx runs and no private PID namespace is allowed here";
    }
    // With a launcher of three words, the first is started and the other two come before the
    // setup's path and its arguments. With an empty launcher the setup is started itself.
    const auto start = [&launcher](QProcess& p, const QString& program, const QStringList& args) {
        if (launcher->isEmpty())
            p.start(program, args);
        else
            p.start(launcher->first(), launcher->mid(1) + QStringList{program} + args);
    };
    TSetupRoot r;
    const QString setup = TestPath(QStringLiteral("setup"));
    ASSERT_TRUE(QFileInfo(setup).isExecutable());
    // QFile::copy() does not replace an existing file, so the fixture's small script has to go
    // before the real setup can take its name.
    QFile::remove(r.source + QStringLiteral("/install"));
    ASSERT_TRUE(QFile::copy(setup, r.source + QStringLiteral("/install")));
    // Read after the fixture was made, so it already carries the folders of r; only the two values
    // below are missing.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("sfxcmd"), QStringLiteral("-s1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    auto run = [&] {
        QProcess p;
        p.setProcessEnvironment(env);
        start(p, r.source + QStringLiteral("/install"), {QStringLiteral("go")});
        EXPECT_TRUE(p.waitForFinished(qlx::test::kPatienceMs));
        return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAllStandardError()));
    };
    auto [code, err] = run();
    EXPECT_EQ(code, 0) << err.toStdString();
    EXPECT_TRUE(QFileInfo(r.UserInstall() + QStringLiteral("/qlx")).isExecutable());
    EXPECT_TRUE(QFileInfo::exists(r.userHive));

    // Without the main program: an error on standard error and a failing status.
    TSetupRoot broken;
    QFile::remove(broken.source + QStringLiteral("/qlx"));
    QFile::remove(broken.source + QStringLiteral("/install"));
    ASSERT_TRUE(QFile::copy(setup, broken.source + QStringLiteral("/install")));
    // The copy in env still names the folders of r, since making the second root changed the
    // process and not the copy. Without these lines the failing run would work on the first
    // installation, where the program and the hive already exist.
    env.insert(QStringLiteral("HOME"), broken.home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), broken.config);
    env.insert(QStringLiteral("XDG_DATA_HOME"), broken.data);
    env.insert(QStringLiteral("XDG_DATA_DIRS"), broken.sysData);
    env.insert(QStringLiteral("QLX_USER_HIVE"), broken.userHive);
    env.insert(QStringLiteral("QLX_MACHINE_HIVE"), broken.machineHive);
    QProcess p;
    p.setProcessEnvironment(env);
    start(p, broken.source + QStringLiteral("/install"), {QStringLiteral("go")});
    ASSERT_TRUE(p.waitForFinished(qlx::test::kPatienceMs));
    EXPECT_NE(p.exitCode(), 0);
    // The message has to name the file that could not be installed, by its full path in the
    // install folder.
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(broken.UserInstall() + QStringLiteral("/qlx")));
    // The failure comes before the hive is written, so nothing claims that the product is
    // installed.
    EXPECT_FALSE(QFileInfo::exists(broken.userHive));
}

// Without any screen the wizard cannot be shown: the setup program says why
// and fails at once, whatever its arguments, instead of the toolkit's abort.
TEST(SetupFlow, WithoutAScreenTheWizardSaysWhy)
{
    TSetupRoot r;
    const QString setup = TestPath(QStringLiteral("setup"));
    ASSERT_TRUE(QFileInfo(setup).isExecutable());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too: with "offscreen" the toolkit would start without any screen and
    // the case under test would not arise.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "sfxcmd"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), r.home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), r.config);
    env.insert(QStringLiteral("XDG_DATA_HOME"), r.data);
    env.insert(QStringLiteral("XDG_DATA_DIRS"), r.sysData);
    env.insert(QStringLiteral("QLX_USER_HIVE"), r.userHive);
    env.insert(QStringLiteral("QLX_MACHINE_HIVE"), r.machineHive);
    // No argument, an unknown one and the uninstaller's, because the test for a screen has to come
    // before the arguments are looked at.
    for (const QStringList& args :
         {QStringList{}, QStringList{QStringLiteral("--ayuda")}, QStringList{QStringLiteral("-uninsttmp")}}) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(setup, args);
        ASSERT_TRUE(p.waitForFinished(qlx::test::kPatienceMs));
        // An abort in the toolkit would end the process by a signal and count as a crash; a normal
        // exit shows that the setup stopped by itself.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 1);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(err.contains(QStringLiteral("No hay pantalla (ni DISPLAY ni WAYLAND_DISPLAY están definidas)")))
            << err.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(r.userHive));
}

TEST(SetupFlow, TheEnglishEditionAsksForTheVarietyOfEnglish)
{
    TSetupRoot r;
    StarterGuard starter;
    SetSetupSilent(false);
    // Replaces the Spanish file of the fixture. It has to be in place before
    // InitLanguageSettings() reads the source.
    WriteTestFile(r.source + QStringLiteral("/config.ini"), "ProgNameRoot=Quorlex\nLanguage=EN\nLangName=English\n");
    WriteTestFile(r.source + QStringLiteral("/Basic American.lst"), "american list\n");
    WriteTestFile(r.source + QStringLiteral("/American.ctm"), "american template\n");
    InitLanguageSettings(r.source);
    TMainInstallDi wizard(r.source);
    auto* pages = wizard.findChild<QStackedWidget*>(QStringLiteral("Pages"));
    auto* ok = wizard.findChild<QPushButton*>(QStringLiteral("OKBtn"));
    ok->click();
    ASSERT_EQ(pages->currentWidget()->objectName(), QStringLiteral("EngTab"));
    // British is chosen beforehand, so the test has to pick the American variety itself.
    EXPECT_TRUE(wizard.findChild<QRadioButton*>(QStringLiteral("UKEng"))->isChecked());
    wizard.findChild<QRadioButton*>(QStringLiteral("UsEng"))->setChecked(true);
    ok->click();
    EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("IconTab"));

    const QString data = r.UserData();
    // The chosen list is installed under the common name, and no second copy stays under the
    // American one. The template goes the same way: American.ctm becomes Default.ctm.
    EXPECT_EQ(ReadTestFile(data + QStringLiteral("/Word Lists/Basic English.lst")), QByteArray("american list\n"));
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/Word Lists/Basic American.lst")));
    EXPECT_EQ(ReadTestFile(data + QStringLiteral("/Templates/Default.ctm")), QByteArray("american template\n"));
    TRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\Software\\Quorlex\\11")));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("British English")), 0);
    EXPECT_EQ(reg.ReadString(QStringLiteral("DefListLang")), QStringLiteral("English"));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Lookup Count")), 4);
    EXPECT_EQ(reg.ReadString(QStringLiteral("Lookup2")), QStringLiteral("GROUPIND.TXT"));
    // The same edition installed again with the British variety drops the
    // American list.
    TSetupRoot again;
    WriteTestFile(again.source + QStringLiteral("/config.ini"), "Language=EN\n");
    WriteTestFile(again.source + QStringLiteral("/Basic American.lst"), "american list\n");
    InitLanguageSettings(again.source);
    TMainInstallDi british(again.source);
    // The first click leads to the page with the varieties and the second accepts the British one,
    // which is already chosen.
    british.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
    british.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
    EXPECT_EQ(ReadTestFile(again.UserData() + QStringLiteral("/Word Lists/Basic English.lst")),
              QByteArray("basic list\n"));
    EXPECT_FALSE(QFileInfo::exists(again.UserData() + QStringLiteral("/Word Lists/Basic American.lst")));
}

TEST(SetupFlow, AnEarlierInstallForAllUsersTicksTheBox)
{
    // Read together, the cases say that version 11 and version 10 for all users tick the box,
    // while an older version 9 or another product's key does not, even when it has an author.
    const struct {
        const char* key;
        bool author;
        bool ticked;
    } cases[] = {{"\\Software\\Quorlex\\11", false, true},
                 {"\\Software\\Quorlex\\10", true, true},
                 {"\\Software\\Quorlex\\9", false, false},
                 {"\\Software\\Other\\11", true, false}};
    for (const auto& c : cases) {
        // A new root for each case, so that a key from the case before cannot tick the box.
        TSetupRoot r;
        InitLanguageSettings(r.source);
        {
            TRegistry machine(HKEY_LOCAL_MACHINE);
            // The true makes the key when it is missing. This has to happen before the wizard is
            // built, since the box is already ticked or not when the test first looks at it.
            ASSERT_TRUE(machine.OpenKey(QString::fromLatin1(c.key), true));
            if (c.author)
                machine.WriteString(QStringLiteral("Author"), QStringLiteral("someone"));
        }
        TMainInstallDi wizard(r.source);
        EXPECT_EQ(wizard.findChild<QCheckBox*>(QStringLiteral("AllUsers"))->isChecked(), c.ticked) << c.key;
        // The folder has to follow the box from the start, not only when somebody clicks it.
        EXPECT_EQ(wizard.findChild<QLineEdit*>(QStringLiteral("DirEdit"))->text(),
                  c.ticked ? r.MachineInstall() : r.UserInstall())
            << c.key;
    }
}

TEST(SetupFlow, BrowsingForAFolderAddsTheProductFolder)
{
    TSetupRoot r;
    InitLanguageSettings(r.source);
    TMainInstallDi wizard(r.source);
    QString title;
    QString start;
    // Stands in for the folder dialog: it notes what was asked and answers with a folder. It
    // refers to local variables of this test, so the old responder has to be put back before they
    // go.
    FileDialogResponder old = SetFileDialogResponder([&](const FileDialogRequest& q) -> std::optional<QString> {
        title = q.title;
        start = q.directory;
        return r.root + QStringLiteral("/opt");
    });
    wizard.findChild<QPushButton*>(QStringLiteral("BrowseBtn"))->click();
    SetFileDialogResponder(std::move(old));
    EXPECT_EQ(title, QStringLiteral("Instalar carpeta"));
    // The dialog opens at the folder that the field shows at the moment.
    EXPECT_EQ(start, r.UserInstall());
    // The picked folder is taken as the parent: root/opt becomes root/opt/Quorlex 11, so the files
    // do not land loose among other programs.
    EXPECT_EQ(wizard.findChild<QLineEdit*>(QStringLiteral("DirEdit"))->text(),
              r.root + QStringLiteral("/opt/Quorlex 11"));
}

TEST(SetupFlow, ACancelDuringTheCopyEndsTheRun)
{
    TSetupRoot r;
    StarterGuard starter;
    SetSetupSilent(false);
    InitLanguageSettings(r.source);
    TMainInstallDi wizard(r.source);
    wizard.show();
    // The user cancels while the first file is copied and confirms.
    MsgBoxes().decide = [&](const MsgBoxRequest& q) {
        // Yes goes to this one question; any other box is merely closed with OK, so the run cannot
        // end through an answer meant for something else.
        return q.text == QStringLiteral("¿Está seguro que quiere cancelar la instalación?") ? IDYES : IDOK;
    };
    bool asked = false;
    // The timer fires as soon as events are handled again. Nothing here runs an event loop, so
    // that happens inside the copy started by the OK click below, and the cancel click arrives in
    // the middle of it.
    QTimer::singleShot(0, &wizard, [&] {
        asked = true;
        wizard.findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
    });
    wizard.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
    // Proves that the copy handles events while it runs; if it did not, the timer would still be
    // waiting and the checks below would test nothing.
    EXPECT_TRUE(asked);
    EXPECT_FALSE(wizard.isVisible());
    // The wizard stopped on the page shown during the copy. Had the run gone on after the cancel,
    // it would have reached the page of the shortcuts.
    EXPECT_EQ(wizard.findChild<QStackedWidget*>(QStringLiteral("Pages"))->currentWidget()->objectName(),
              QStringLiteral("WaitTab"));
    EXPECT_TRUE(starter.started.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(r.desktop + QStringLiteral("/Quorlex 11.desktop")));
}
