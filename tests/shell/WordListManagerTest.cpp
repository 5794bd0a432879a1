// The word-list manager as the program offers it: "Palabras > Administrador
// de Lista de Palabras..." shows the main window's lists modally, and its
// edits reach the list files when it closes.

#include "tests/wordlists/ListHelpers.h"
#include "UserClicks.h"

#include "ShellFixture.h"
#include "TestSupport.h"
#include "base/ui/ModalDialogs.h"
#include "shell/CWWin.h"
#include "shell/Main.h"
#include "platform/Registry.h"
#include "wordlists/WordListChange.h"
#include "wordlists/ui/AutoBackupDi.h"
#include "wordlists/ui/WordListDi.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QListWidget>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

TEST(WordListManager, TheWordsMenuOpensItAndItsEditsAreSavedOnClosing)
{
    MsgBoxes().Clear();
    TMain main;
    const QString dir = TempDir();
    // Points the program at the test's own folder, so the edits saved on closing land there.
    main.S.ListDir = dir;
    main.LoadedLists.AddSorted(
        QStringLiteral("spanish"),
        MakeList(dir + "/spanish.lst", kCharsetUTF8, {{"casa", 50}, {"cosa", 40}, {"mesa", 60}}));
    // Kept so that the scores can be read after the manager has closed.
    TWordList* list = main.LoadedLists.GetList(0);

    int opened = 0;
    // The responder answers the dialog from inside trigger(). It captures locals by reference, so
    // the previous one must be put back before the test ends.
    const TModalResponder previous = SetModalResponder([&](QDialog& d) {
        auto* man = qobject_cast<TWordListDi*>(&d);
        // ASSERT can't be used in a lambda that returns a value, so the check is an EXPECT
        // followed by an early return.
        EXPECT_NE(man, nullptr);
        if (!man)
            return int(QDialog::Rejected);
        // Counted here and checked at the end, because the checks in this lambda would prove
        // nothing if it were not run.
        ++opened;
        EXPECT_EQ(main.WordManDi(), man);
        EXPECT_EQ(man->windowTitle(), QStringLiteral("Administrador de Lista de Palabras"));
        EXPECT_EQ(man->TheLists->count(), 1);
        ClickRow(man->TheLists, 0);
        EXPECT_EQ(man->SortList.Count(), 3);
        // "cosa" deleted: pending until the window closes and Yes saves it.
        ClickIndex(man->TheWords, man->TheWords->model()->index(1, 0));
        // Acts on the row just clicked: in casa, cosa, mesa, row 1 is "cosa".
        man->DeleteSelectedWord();
        // The answer has to be queued before reject(), which asks the question while it closes the
        // window.
        MsgBoxes().Queue(IDYES);
        man->reject();
        return man->result();
    });
    QAction* item = main.findChild<QAction*>(QStringLiteral("MainWordListManMen"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    SetModalResponder(previous);

    EXPECT_EQ(opened, 1);
    EXPECT_EQ(main.WordManDi(), nullptr);
    EXPECT_EQ(list->GetWordScore(QStringLiteral("casa")), 50);
    // "cosa" had 40; a score below zero tells that the list no longer holds the word.
    EXPECT_LT(list->GetWordScore(QStringLiteral("cosa")), 0);
    MsgBoxes().Clear();
}

// A list restored or copied in beside the user's under a name that differs
// only in capitals: both are listed, and each row shows its own words.
TEST(WordListManager, ListsWhoseNamesDifferOnlyInCapitalsAreBothReached)
{
    MsgBoxes().Clear();
    TMain main;
    const QString dir = TempDir();
    main.S.ListDir = dir;
    MakeList(dir + "/spanish.lst", kCharsetUTF8, {{"casa", 50}, {"cosa", 40}, {"mesa", 60}});
    // Needs a file system that tells capitals apart; elsewhere both names would mean one file.
    MakeList(dir + "/SPANISH.lst", kCharsetUTF8, {{"perro", 50}});
    // True reports that the set of lists changed; a second call on the same folder gives false.
    ASSERT_TRUE(main.SyncWordLists(dir));
    EXPECT_EQ(main.WordLists, (QStringList{"SPANISH", "spanish"}));
    for (const QString& name : {QStringLiteral("spanish"), QStringLiteral("SPANISH")}) {
        const int at = main.LoadedLists.IndexOf(name);
        // Stops the test before a negative index reaches Name and GetList.
        ASSERT_GE(at, 0);
        EXPECT_EQ(main.LoadedLists.Name(at), name);
        EXPECT_EQ(QFileInfo(main.LoadedLists.GetList(at)->FileName).fileName(), name + ".lst");
    }
    // Another spelling still finds a list of that name.
    EXPECT_GE(main.LoadedLists.IndexOf(QStringLiteral("Spanish")), 0);
    EXPECT_FALSE(main.SyncWordLists(dir)); // both stay as they are

    // Filled by the responder and compared after the window has closed. The lists differ in
    // length, one word against three, so a row showing the other list's words would be noticed.
    std::vector<std::pair<QString, int>> shown;
    const TModalResponder previous = SetModalResponder([&](QDialog& d) {
        auto* man = qobject_cast<TWordListDi*>(&d);
        if (!man)
            return int(QDialog::Rejected);
        for (int row = 0; row < man->TheLists->count(); ++row) {
            ClickRow(man->TheLists, row);
            shown.push_back({man->TheLists->item(row)->text(), man->SortList.Count()});
        }
        man->reject();
        return man->result();
    });
    main.findChild<QAction*>(QStringLiteral("MainWordListManMen"))->trigger();
    SetModalResponder(previous);
    EXPECT_EQ(shown, (std::vector<std::pair<QString, int>>{{"SPANISH", 1}, {"spanish", 3}}));

    // The restored one deleted: the user's stays listed.
    ASSERT_TRUE(QFile::remove(dir + "/SPANISH.lst"));
    // The file is gone, so this counts as a change again and just the missing list is dropped.
    EXPECT_TRUE(main.SyncWordLists(dir));
    EXPECT_EQ(main.WordLists, (QStringList{"spanish"}));
    MsgBoxes().Clear();
}

namespace {
// A suite name of its own: GoogleTest doesn't let TEST and TEST_F share one.
class WordListManagerHive : public HiveTest { };
} // namespace

TEST_F(WordListManagerHive, BackupSettingsOfTheHistoryAreStoredAndOffStaysOff)
{
    MakeUserKey();
    MsgBoxes().Clear();
    TMain main;
    const QString dir = TempDir();
    main.S.ListDir = dir;
    main.S.ThemeListDir = dir + "/Themes";
    const QString backups = dir + "/Backups/";
    main.S.ListBackupDir = backups;
    // The folder is held in two places, the main window's settings and the word lists' own
    // setting; turning backups off must empty both.
    SetListBackupFolder(backups);

    // Opened from the manager's settings item: backups turned off.
    const TModalResponder previous = SetModalResponder([&](QDialog& d) {
        // This responder is entered twice, one call inside the other: first for the manager, whose
        // menu item opens the history dialog, which then arrives here too and falls through to the
        // part below.
        if (auto* man = qobject_cast<TWordListDi*>(&d)) {
            man->AutoBackMen->trigger();
            return int(QDialog::Rejected);
        }
        auto* history = qobject_cast<TAutoBackupDi*>(&d);
        EXPECT_NE(history, nullptr);
        if (!history)
            return int(QDialog::Rejected);
        // Opened from the settings item, the history must start on its settings page, with backups
        // still on.
        EXPECT_EQ(history->Pages->currentWidget(), history->SettingsTab);
        EXPECT_TRUE(history->UseBackup->isChecked());
        history->UseBackup->setChecked(false);
        // Set together with the switch, to show that the other settings are stored even when
        // backups go off.
        history->MaxAgeMonths->setValue(2);
        history->OKSettingButClick();
        return history->result();
    });
    main.ShowWordMan();
    SetModalResponder(previous);

    EXPECT_TRUE(main.S.ListBackupDir.isEmpty());
    EXPECT_TRUE(ListBackupFolder().isEmpty());
    EXPECT_EQ(main.S.ListAutoBackupOptions.MaxAgeMonths, 2);
    const std::unique_ptr<TRegistry> reg = main.Registry();
    // An absent value and an empty one both read as empty text, so existence is checked first: a
    // stored empty value is what keeps backups off at the next start.
    EXPECT_TRUE(reg->ValueExists(QStringLiteral("List Backup Dir")));
    EXPECT_TRUE(reg->ReadString(QStringLiteral("List Backup Dir")).isEmpty()) << "off is stored as off";
    EXPECT_EQ(reg->ReadFloat(QStringLiteral("List backup max age")), 2);
    // The timer may not exist at all, hence the pointer test before isActive().
    EXPECT_FALSE(main.ListBackupTimer && main.ListBackupTimer->isActive()) << "no folder: no trim";
}
