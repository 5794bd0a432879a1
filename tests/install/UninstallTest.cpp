// The uninstaller's helpers, its launcher, and the shortcuts that an
// earlier setup left in either product folder.

#include "InstallFixture.h"
#include "TestSupport.h"
#include "base/Language.h"
#include "install/Back.h"
#include "install/SetupState.h"
#include "install/Uninstall.h"
#include "install/ui/MainInstallDi.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

TEST(SetupRemoval, MasksIgnoreLetterCaseAndLinksAreNotFollowed)
{
    const QString dir = TempDir();
    // Three spellings of one extension and a file of another: the mask "*.LST" has to take A.LST,
    // b.lst and c.Lst and leave d.txt.
    for (const char* n : {"A.LST", "b.lst", "c.Lst", "d.txt"})
        WriteTestFile(dir + QStringLiteral("/lists/") + QString::fromLatin1(n), "x");
    EXPECT_TRUE(DeleteFilesByMask(dir + QStringLiteral("/lists/*.LST")));
    EXPECT_EQ(QDir(dir + QStringLiteral("/lists")).entryList(QDir::Files), QStringList({QStringLiteral("d.txt")}));
    // A mask that matches nothing counts as success.
    EXPECT_TRUE(DeleteFilesByMask(dir + QStringLiteral("/lists/*.none")));

    // A tree holding links to a folder and a file outside it.
    WriteTestFile(dir + QStringLiteral("/outside/keep.txt"), "keep");
    WriteTestFile(dir + QStringLiteral("/tree/sub/a.js"), "a");
    QFile::link(dir + QStringLiteral("/outside"), dir + QStringLiteral("/tree/sub/linked"));
    QFile::link(dir + QStringLiteral("/outside/keep.txt"), dir + QStringLiteral("/tree/file-link"));
    DeleteTree(dir + QStringLiteral("/tree"), QStringLiteral("*"), true);
    // rmdir removes nothing but an empty folder, so the tree can vanish here just if DeleteTree
    // has already taken away the subfolder and both links.
    QDir().rmdir(dir + QStringLiteral("/tree"));
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/tree")));
    // The links went, but the file behind them must still have its content.
    EXPECT_EQ(ReadTestFile(dir + QStringLiteral("/outside/keep.txt")), QByteArray("keep"));
    // A link given as the tree itself is left alone.
    QFile::link(dir + QStringLiteral("/outside"), dir + QStringLiteral("/tree2"));
    DeleteTree(dir + QStringLiteral("/tree2"), QStringLiteral("*"), true);
    EXPECT_EQ(ReadTestFile(dir + QStringLiteral("/outside/keep.txt")), QByteArray("keep"));

    // A mask whose folder is a link deletes nothing it leads to.
    QFile::link(dir + QStringLiteral("/outside"), dir + QStringLiteral("/themes-link"));
    // The mask would match keep.txt, as letter case is ignored, so the file survives because the
    // folder is a link. The call still reports success.
    EXPECT_TRUE(DeleteFilesByMask(dir + QStringLiteral("/themes-link/*.TXT")));
    EXPECT_EQ(ReadTestFile(dir + QStringLiteral("/outside/keep.txt")), QByteArray("keep"));

    // RemoveFolderFiles empties and removes one level.
    WriteTestFile(dir + QStringLiteral("/flat/x"), "x");
    RemoveFolderFiles(dir + QStringLiteral("/flat"));
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/flat")));
}

TEST(SetupRemoval, TheLauncherRestartsTheProgramWithItsFolder)
{
    // The blank in the folder name is deliberate: if the path were split on its way to the
    // program, args.txt would show an additional line.
    const QString dir = TempDir() + QStringLiteral("/Quorlex dir");
    const QString log = dir + QStringLiteral("/args.txt");
    // A program that writes down how it was started: no shell parses the
    // folder, blanks and all.
    WriteTestFile(
        dir + QStringLiteral("/uninstall"),
        QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.txt\"\nexit 3\n").toUtf8(), true);
    SetSetupSilent(false);
    MsgBoxes().Queue(IDNO);
    // With "No" queued as the answer the launcher returns 0, and the missing log proves that the
    // program was never started.
    EXPECT_EQ(StartUninstall(dir + QStringLiteral("/uninstall"), false), 0);
    EXPECT_FALSE(QFileInfo::exists(log));
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].text, QStringLiteral("Esto eliminará el Quorlex. \n\n¿Desea continuar?"));
    EXPECT_EQ(MsgBoxes().Asked()[0].caption, QStringLiteral("Desinstalar Quorlex"));

    // A removal that ends with a status of neither success nor a told
    // failure ended abnormally: the launcher says so and fails.
    MsgBoxes().Clear();
    MsgBoxes().Queue(IDYES);
    // The script writes its arguments and exits with 3, which is neither 0 nor 1, so the launcher
    // turns it into 1. The log can be read straight away because the launcher waits for the
    // program to end.
    EXPECT_EQ(StartUninstall(dir + QStringLiteral("/uninstall"), false), 1);
    EXPECT_EQ(ReadTestFile(log), (QStringLiteral("-uninsttmp\n") + dir + QStringLiteral("/\n")).toUtf8());
    // Two boxes now: the question at index 0, then the message about the abnormal end at index 1.
    ASSERT_EQ(MsgBoxes().Asked().size(), 2u);
    EXPECT_EQ(MsgBoxes().Asked()[1].text, QStringLiteral("La desinstalación terminó de forma anormal."));

    MsgBoxes().Clear();
    SetSetupSilent(true);
    // The same exit status 3 gives 1 again, but with neither question nor message. The script
    // overwrites its log, so the "-uninstsilent" read below comes from this run.
    EXPECT_EQ(StartUninstall(dir + QStringLiteral("/uninstall"), true), 1);
    // The silent setting outlives the call, so it is put back before the checks.
    SetSetupSilent(false);
    EXPECT_TRUE(MsgBoxes().Asked().empty());
    EXPECT_EQ(ReadTestFile(log), (QStringLiteral("-uninstsilent\n") + dir + QStringLiteral("/\n")).toUtf8());
}

TEST(SetupShortcuts, OldShortcutsGoFromBothProductFoldersPastFailures)
{
    TSetupRoot r;
    InitLanguageSettings(r.source);
    const QString apps = r.data + QStringLiteral("/applications/");
    // The same shortcut in four places: loose among the applications, in each of the two product
    // folders, and on the desktop.
    for (const QString& f :
         {apps + QStringLiteral("Quorlex 11.desktop"), apps + QStringLiteral("Quorlex/Quorlex 11.desktop"),
          apps + QStringLiteral("Quorlex 11/Quorlex 11.desktop"), r.desktop + QStringLiteral("/Quorlex 11.desktop")})
        WriteTestFile(f, "[Desktop Entry]\n");
    // The old product folder holds something else: it stays, the rest goes.
    WriteTestFile(apps + QStringLiteral("Quorlex/Other.desktop"), "[Desktop Entry]\n");
    TBack back;
    back.initDoIcons();
    // AllEntries lists files and folders together, so this one check shows that the loose entry is
    // gone and that the emptied "Quorlex 11" folder was removed, while "Quorlex" stays for its
    // other file.
    EXPECT_EQ(QDir(apps).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({QStringLiteral("Quorlex")}));
    EXPECT_EQ(QDir(apps + QStringLiteral("Quorlex")).entryList(QDir::Files),
              QStringList({QStringLiteral("Other.desktop")}));
    EXPECT_FALSE(QFileInfo::exists(r.desktop + QStringLiteral("/Quorlex 11.desktop")));
}

TEST(SetupShortcuts, EveryTickedPlaceGetsItsEntry)
{
    TSetupRoot r;
    InitLanguageSettings(r.source);
    TBack back;
    // The folder is given with its closing slash; the Exec line checked below has a single slash
    // before qlx.
    back.InstallFolder = r.UserInstall() + u'/';
    QDir().mkpath(r.UserInstall());
    QFile::copy(r.source + QStringLiteral("/qlx"), r.UserInstall() + QStringLiteral("/qlx"));
    back.DoMakeIcons({1, 8, -1});
    const QString apps = r.data + QStringLiteral("/applications/");
    EXPECT_TRUE(QFileInfo::exists(r.desktop + QStringLiteral("/Quorlex 11.desktop")));
    EXPECT_TRUE(QFileInfo::exists(apps + QStringLiteral("Quorlex 11.desktop")));
    EXPECT_TRUE(QFileInfo::exists(apps + QStringLiteral("Quorlex 11/Quorlex 11.desktop")));
    const QString entry = QString::fromUtf8(ReadTestFile(r.desktop + QStringLiteral("/Quorlex 11.desktop")));
    // The quotes keep a path with blanks together as one word, and the line break right after them
    // shows that no arguments follow the program.
    EXPECT_TRUE(entry.contains(QStringLiteral("Exec=\"") + r.UserInstall() + QStringLiteral("/qlx\"\n")))
        << entry.toStdString();
    EXPECT_TRUE(entry.contains(QStringLiteral("Name=Quorlex 11\n")));
    // Without a desktop folder that shortcut is simply missing.
    QFile::remove(r.desktop + QStringLiteral("/Quorlex 11.desktop"));
    // This works because the shortcut was removed first: rmdir refuses a folder that still holds
    // something.
    QDir().rmdir(r.desktop);
    back.DoMakeIcons({1});
    // The call must neither fail nor make the desktop folder again.
    EXPECT_FALSE(QFileInfo::exists(r.desktop));
}

TEST(SetupQuestions, TheReplaceDialogsAnswerByTheirButtons)
{
    const struct {
        bool list;
        int button;
    } cases[] = {{true, kReplaceListYes}, {true, kReplaceListNo},    {true, kReplaceListRename}, {false, kReplaceYes},
                 {false, kReplaceNo},     {false, kReplaceYesToAll}, {false, kReplaceNoToAll}};
    for (const auto& c : cases) {
        // Both dialogs are held as a QDialog, so the title, click and result checks are shared by
        // the two kinds.
        std::unique_ptr<QDialog> d;
        if (c.list)
            d = std::make_unique<TReplaceListDi>(QStringLiteral("¿?"));
        else
            d = std::make_unique<TReplaceDi>(QStringLiteral("¿?"));
        EXPECT_EQ(d->windowTitle(), c.list ? QStringLiteral("Sustituir Lista") : QStringLiteral("Instalar"));
        // The click has to be queued before exec(), which does not return until the dialog closes;
        // the timer fires once exec() runs its event loop. The captured references stay valid
        // because exec() returns within the same turn of the loop.
        QTimer::singleShot(0, d.get(),
                           [&d, &c] { d->findChild<QPushButton*>(QStringLiteral("Btn%1").arg(c.button))->click(); });
        // The dialog's result is the number of the pressed button, the same number that completes
        // the button's object name "Btn%1".
        EXPECT_EQ(d->exec(), c.button);
    }
}
