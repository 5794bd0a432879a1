// The dictionary library: where it may be loaded from, binding by entry
// names, registration and unregistration, words coming back, and the hidden
// commands when it is absent.

#include "ShellFixture.h"
#include "platform/DictLib.h"
#include "shell/Main.h"
#include "shell/Startup.h"
#include "clues/ui/ClueEdit.h"
#include "clues/ui/QXRichEdit.h"
#include "grid/Grid.h"
#include "shell/Backup.h"
#include "shell/NotepadDi.h"
#include "tests/shell/PuzzleWindowFixture.h"

#include <QToolButton>

#include <QCoreApplication>
#include <QFile>

#include <dlfcn.h>
#include <zip.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// Keeps a test library loaded and reads its call log.
class LibProbe {
public:
    // dlopen counts its users: opening a path that TDictLib also binds gives the same loaded copy,
    // so both share one log. The probe's own handle keeps that copy, and its log, in memory after
    // TDictLib lets go. Clearing the log here drops calls left from earlier tests, so a probe must
    // be made before the binding whose calls it is to show.
    explicit LibProbe(const QString& path)
        : m_handle(dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL))
    {
        if (m_handle)
            reinterpret_cast<void (*)()>(dlsym(m_handle, "TestDictClearLog"))();
    }
    ~LibProbe()
    {
        if (m_handle)
            dlclose(m_handle);
    }
    // Needs a library that was opened; see Ok(). The text is copied into a QString, so a result
    // kept by a test does not change with later calls.
    QString Log() const
    {
        return QString::fromLatin1(reinterpret_cast<const char* (*)()>(dlsym(m_handle, "TestDictLog"))());
    }
    // Plays the part of the user choosing a word in the dictionary program. The length is counted
    // in UTF-16 units, without the closing zero.
    void SendWord(const char16_t* w, int len) const
    {
        reinterpret_cast<void (*)(const char16_t*, int)>(dlsym(m_handle, "TestDictSendWord"))(w, len);
    }
    bool Ok() const { return m_handle != nullptr; }

private:
    void* m_handle;
};

} // namespace

TEST(DictLib, LoadsOnlyFromTheInstallFolderOrAnAbsoluteChoice)
{
    // The folder starts without a library, and the order of the checks depends on it: the copy
    // made further down changes what an empty choice gives.
    const QString prefix = TempDir();
    const QString chosen = TestPath(QStringLiteral("dict_full"));
    EXPECT_EQ(TDictLib::LibraryPath(prefix, QString()), QString()) << "nothing installed";
    EXPECT_EQ(TDictLib::LibraryPath(prefix, QString::fromLatin1(kDictLibFileName)), QString())
        << "a bare name is never searched";
    EXPECT_EQ(TDictLib::LibraryPath(prefix, QStringLiteral("libs/x.so")), QString());
    EXPECT_EQ(TDictLib::LibraryPath(prefix, prefix + "/missing.so"), QString());
    EXPECT_EQ(TDictLib::LibraryPath(prefix, chosen), chosen);
    // The install folder itself must be absolute too; a relative one yields no path.
    EXPECT_EQ(TDictLib::LibraryPath(QStringLiteral("relative"), QString()), QString());
    QFile::copy(chosen, prefix + "/" + kDictLibFileName);
    EXPECT_EQ(TDictLib::LibraryPath(prefix, QString()), prefix + "/" + kDictLibFileName);

    // Bind() refuses a bare name by itself, so a caller that skips LibraryPath() cannot start a
    // search through the system's library folders.
    TDictLib lib;
    EXPECT_FALSE(lib.Bind(QString::fromLatin1(kDictLibFileName)));
    EXPECT_FALSE(lib.Loaded());
}

TEST(DictLib, BindsRegistersAndUnregisters)
{
    // Opened before the binding so that "register" is in the log, and outside the block below so
    // that the log can still be read after the unregistration.
    LibProbe probe(TestPath(QStringLiteral("dict_full")));
    ASSERT_TRUE(probe.Ok());
    // Declared outside the library's block because the callback holds a reference to it and must
    // not outlive it.
    QStringList words;
    {
        TDictLib lib;
        lib.onWord = [&](const QString& w) {
            words << w;
        };
        ASSERT_TRUE(lib.Bind(TestPath(QStringLiteral("dict_full"))));
        EXPECT_TRUE(lib.Loaded());
        EXPECT_TRUE(lib.HasWideSetWord());
        // The number the test library hands out when registering. It comes back in the log with
        // the later calls that carry the registration.
        EXPECT_EQ(lib.Registration(), 4242);
        for (int n : {5, 6, 7, 17, 27})
            EXPECT_NE(lib.Lookup(n), nullptr) << n;
        QString form;
        EXPECT_EQ(lib.WordFormat("casa", form), QString()) << "no form, no format";
        EXPECT_TRUE(lib.LookupInVantrel("tren", false)); // shown by the running program
        // Two calls are logged here: "tray:mesa", which finds nothing, then "box:mesa:4242". For
        // "tren" the first call was enough, and with the second argument true the box call is left
        // out.
        EXPECT_FALSE(lib.LookupInVantrel("mesa", false)); // not shown there: the look-up box opens
        EXPECT_FALSE(lib.LookupInVantrel("mesa", true)) << "only if running: never the box";
        lib.ClueCommand();

        probe.SendWord(u"palabra", 7);
        EXPECT_TRUE(words.isEmpty()) << "words arrive through the event loop";
        QCoreApplication::processEvents();
        EXPECT_EQ(words, QStringList{"palabra"});
    }
    // Read after the block has ended, so the last entry shows that TDictLib's destructor
    // unregisters. The whole text is compared, which also fixes the order and rules out extra
    // calls.
    EXPECT_EQ(probe.Log(),
              QStringLiteral(
                  "register;setW:casa:4242;tray:tren;tray:mesa;box:mesa:4242;tray:mesa;clue:4242;unregister:4242;"));
}

TEST(DictLib, TheEightBitWordEntryIsTakenWhenTheWideOneIsMissing)
{
    LibProbe probe(TestPath(QStringLiteral("dict_ansi")));
    TDictLib lib;
    ASSERT_TRUE(lib.Bind(TestPath(QStringLiteral("dict_ansi"))));
    EXPECT_FALSE(lib.HasWideSetWord());
    // Entry 5 answers the format in the ANSI code page.
    QString form;
    // The word is asked about in lower case, as the log shows: "icecream". Its answer splits eight
    // letters into 3 and 5; this entry gives only the format, so the form stays empty.
    EXPECT_EQ(lib.WordFormat("ICECREAM", form), "3-5");
    EXPECT_EQ(form, QString());
    EXPECT_TRUE(probe.Log().contains("five:icecream:4242;"));
    EXPECT_EQ(lib.WordFormat("nochange", form), QString()) << "a format without separators is dropped";
    EXPECT_EQ(lib.WordFormat("control", form), QString()) << "control characters";
    // Taken before the two short words: an unchanged log proves that they were turned away before
    // reaching the library, not merely answered with nothing.
    const QString before = probe.Log();
    EXPECT_EQ(lib.WordFormat("cod", form), QString());
    EXPECT_EQ(lib.WordFormat("a", form), QString()) << "one byte";
    EXPECT_EQ(probe.Log(), before) << "\"cod\" and one-letter words are not asked";
    EXPECT_FALSE(probe.Log().contains("setA")) << "the 8-bit word entry is never called";
}

TEST(DictLib, TheDictionaryFormGivesTheFormatAndBadAnswersAreIgnored)
{
    LibProbe probe(TestPath(QStringLiteral("dict_full")));
    TDictLib lib;
    ASSERT_TRUE(lib.Bind(TestPath(QStringLiteral("dict_full"))));
    // Each format follows from the separators in the form: "ice-cream" has 3 letters, a hyphen and
    // 5 letters, hence "3-5". "ñand-ú" gives "4-1" because letters are counted, not the UTF-8
    // bytes, of which ñ and ú take two each. A rejected answer leaves both strings empty.
    const struct {
        const char* answer;
        const char* format;
        const char* form;
    } cases[] = {
        {"ICECREAM", "3-5", "ice-cream"},
        {"HOTDOG", "", ""}, // a form of another length
        {"BROKEN", "", ""}, // not UTF-8
        {"CONTROL", "", ""}, // a control character
        {"ÑANDÚ", "4-1", "ñand-ú"}, // non-ASCII letters travel as UTF-8 both ways
    };
    for (const auto& c : cases) {
        // New for each case, so that a form left by an earlier word cannot pass for this one's.
        QString form;
        EXPECT_EQ(lib.WordFormat(QString::fromUtf8(c.answer), form), QString::fromUtf8(c.format)) << c.answer;
        EXPECT_EQ(form, QString::fromUtf8(c.form)) << c.answer;
    }
    // A word the ANSI code page cannot hold is not asked about.
    QString form;
    const QString before = probe.Log();
    EXPECT_EQ(lib.WordFormat(QStringLiteral("ЖУК"), form), QString());
    EXPECT_EQ(probe.Log(), before);
}

TEST(DictLib, ChosenWordsReachThePasteTargetOnlyWhileRegistered)
{
    LibProbe probe(TestPath(QStringLiteral("dict_full")));
    TDictLib lib;
    ASSERT_TRUE(lib.Bind(TestPath(QStringLiteral("dict_full"))));
    QStringList got;
    lib.SetVantrelPasteTarget([&](const QString& w) { got << w; });
    probe.SendWord(u"uno", 3);
    QCoreApplication::processEvents();
    // "dos" is sent while the target is set but delivered after its release. It must be dropped,
    // so the target is looked up at delivery and not when the word is sent.
    probe.SendWord(u"dos", 3);
    lib.ReleaseVantrelPasteTarget(); // released before the queued word arrives
    QCoreApplication::processEvents();
    probe.SendWord(u"tres", 4);
    QCoreApplication::processEvents();
    EXPECT_EQ(got, QStringList{"uno"});
}

TEST(DictLib, ALibraryWithoutTheNamedEntriesCountsAsAbsent)
{
    LibProbe probe(TestPath(QStringLiteral("dict_notray")));
    TDictLib lib;
    EXPECT_FALSE(lib.Bind(TestPath(QStringLiteral("dict_notray"))));
    EXPECT_FALSE(lib.Loaded());
    // An empty log means the entries are checked before the library is asked to register, so there
    // is nothing to undo when the binding fails.
    EXPECT_EQ(probe.Log(), QString()) << "no registration with an incomplete library";
}

namespace {

class DictPorts : public IStartupPorts {
public:
    // Counts the calls, so that a test can tell hidden once from hidden repeatedly or not at all.
    int hidden = 0;
    void HideDictionaryCommands() override { ++hidden; }
    TOpenResult OpenDefTemplate(TMain&) override { return TOpenResult::Opened; }
};

using DictStartTest = ShellCommandStartTest<DictPorts>;

} // namespace

TEST_F(DictStartTest, WithoutTheLibraryEveryDictionaryCommandIsHidden)
{
    auto startup = Start(Folder("prog"));
    EXPECT_FALSE(startup->Main()->DictLib.Loaded());
    EXPECT_EQ(ports.hidden, 1);
}

TEST_F(DictStartTest, TheLibraryInTheInstallFolderIsBound)
{
    const QString prog = Folder("prog");
    // Copied before Start(), because the library is looked for during the start.
    ASSERT_TRUE(QFile::copy(TestPath(QStringLiteral("dict_full")), prog + "/" + kDictLibFileName));
    auto startup = Start(prog);
    EXPECT_TRUE(startup->Main()->DictLib.Loaded());
    EXPECT_EQ(ports.hidden, 0);
}

TEST_F(DictStartTest, TheLibraryTheUserChoseIsBound)
{
    {
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(kProductKey, false));
        // An absolute path outside the install folder, which LibraryPath() accepts as the user's
        // choice.
        reg.WriteString("Dictionary library", TestPath(QStringLiteral("dict_full")));
    }
    // Made before the start, since making it clears the log, and kept past End(), so that the log
    // can be read once the program has let the library go.
    LibProbe probe(TestPath(QStringLiteral("dict_full")));
    auto startup = Start(Folder("prog"));
    EXPECT_TRUE(startup->Main()->DictLib.Loaded());
    EXPECT_EQ(ports.hidden, 0);
    startup->End(0);
    EXPECT_TRUE(probe.Log().endsWith("unregister:4242;")) << "shut-down unregisters";
}

TEST_F(DictStartTest, TheClueEditorTakesChosenWordsFromItsButtonToItsHide)
{
    {
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(kProductKey, false));
        reg.WriteString("Dictionary library", TestPath(QStringLiteral("dict_full")));
    }
    LibProbe probe(TestPath(QStringLiteral("dict_full")));
    auto startup = Start(Folder("prog"));
    TEditDi* ed = ClueEditor();
    ASSERT_NE(ed, nullptr) << "the main window makes the one clue editor";
    TGrid g(1, 4);
    for (int x = 1; x <= 4; ++x)
        g.PutChar(QString(QChar(u"CASA"[x - 1])), g.GetSq(x, 1));
    g.UpdateNumbers();
    ed->SetGrid(&g);
    ed->show();
    EXPECT_TRUE(ed->VtlBut->isVisible());
    // The grid's "CASA" is asked in lower case. The running dictionary does not show it, so the
    // look-up box follows, as with "mesa" in the binding test.
    ed->VtlButClick();
    EXPECT_TRUE(probe.Log().contains("tray:casa;box:casa:4242;"));
    probe.SendWord(u"hola", 4);
    QCoreApplication::processEvents();
    // The word was sent as "hola": the clue gets it with a capital first letter.
    EXPECT_EQ(ed->ClueText->toPlainText(), "Hola");
    ed->hide();
    EXPECT_TRUE(probe.Log().endsWith("clue:4242;")) << "hiding tells the library";
    // Sent after the hide, and the event loop is run, so an unchanged clue means the word was
    // refused and not just still waiting.
    probe.SendWord(u"otra", 4);
    QCoreApplication::processEvents();
    EXPECT_EQ(ed->ClueText->toPlainText(), "Hola") << "released at the hide";
}

TEST_F(DictStartTest, WithoutTheLibraryTheEditorHasNoDictionaryButton)
{
    auto startup = Start(Folder("prog"));
    TEditDi* ed = ClueEditor();
    ASSERT_NE(ed, nullptr);
    TGrid g(1, 2);
    g.PutChar(QStringLiteral("A"), g.GetSq(1, 1));
    g.PutChar(QStringLiteral("B"), g.GetSq(2, 1));
    g.UpdateNumbers();
    ed->SetGrid(&g);
    ed->show();
    // Checked while the editor is shown: in a hidden window every button would count as not
    // visible, and the check would prove nothing.
    EXPECT_FALSE(ed->VtlBut->isVisible());
    ed->hide();
}

// The notepad's dictionary button: the selection, or the word at the caret,
// goes to the dictionary program; a looked-up selection is replaced by the
// word chosen there until the notepad hides. Without the library there is
// no button.
TEST_F(DictStartTest, TheNotepadTakesChosenWordsFromItsButtonToItsHide)
{
    // Both cases run in one test with the same registry, each with its own start; the probe made
    // in each round clears the log of the round before.
    for (const bool loaded : {true, false}) {
        SCOPED_TRACE(loaded ? "library loaded" : "no library");
        {
            TRegistry reg(HKEY_CURRENT_USER);
            ASSERT_TRUE(reg.OpenKey(kProductKey, false));
            // The empty string is needed in the second round: it replaces the path that the first
            // round left in the registry.
            reg.WriteString("Dictionary library", loaded ? TestPath(QStringLiteral("dict_full")) : QString());
        }
        LibProbe probe(TestPath(QStringLiteral("dict_full")));
        auto startup = Start(Folder("prog"));
        TMain& main = *startup->Main();
        main.show();
        OpenPaintedWindow(main, {"CASA"});
        main.NotepadMenClick();
        TNotepadDi* notepad = main.Notepad();
        ASSERT_NE(notepad, nullptr);
        EXPECT_EQ(notepad->VtlBut->isVisible(), loaded);
        if (!loaded) {
            notepad->close();
            continue;
        }
        notepad->Memo->setPlainText(QStringLiteral("una casa grande"));
        QTextCursor c = notepad->Memo->textCursor();
        // Position 6 lies inside "casa", which fills positions 4 to 8 of the text, so the whole
        // word must be found around the caret.
        c.setPosition(6);
        notepad->Memo->setTextCursor(c);
        notepad->VtlBut->trigger();
        EXPECT_TRUE(probe.Log().contains("box:casa:4242;")) << probe.Log().toStdString();
        probe.SendWord(u"hola", 4);
        QCoreApplication::processEvents();
        EXPECT_EQ(notepad->Memo->toPlainText(), QStringLiteral("una casa grande")) << "no selection, no word taken";

        // Selects positions 9 to 15, which is "grande". The first call places the anchor and the
        // second moves only the caret; the notepad sees the selection once setTextCursor() hands
        // the copy back.
        c.setPosition(9);
        c.setPosition(15, QTextCursor::KeepAnchor);
        notepad->Memo->setTextCursor(c);
        notepad->VtlBut->trigger();
        EXPECT_TRUE(probe.Log().contains("box:grande:4242;")) << probe.Log().toStdString();
        // Replaces the looked-up selection. The earlier "hola" changed nothing because its look-up
        // came from a bare caret.
        probe.SendWord(u"enorme", 6);
        QCoreApplication::processEvents();
        EXPECT_EQ(notepad->Memo->toPlainText(), QStringLiteral("una casa enorme"));
        notepad->hide();
        probe.SendWord(u"otra", 4);
        QCoreApplication::processEvents();
        EXPECT_EQ(notepad->Memo->toPlainText(), QStringLiteral("una casa enorme")) << "released at the hide";
        notepad->close();
    }
}

// A backup from elsewhere carries a dictionary library among its word lists
// and settings naming it and a dictionary program: after the restore and a
// start, the library is not loaded and no program runs, whatever the user
// clicks in the clue editor.
TEST_F(DictStartTest, ARestoredBackupsLibraryAndProgramNeverRun)
{
    const QString lists = Folder("lists");
    // The file that the backup's dictionary command would create with "touch". Its absence at the
    // end shows that the command did not run.
    const QString marker = root + "/ran";
    TBackupFolders f;
    f.ListDir = lists;
    f.ThemeListDir = lists + "/Themes";
    f.TemplateDir = Folder("templates");
    f.ExportFormatDir = Folder("exports");
    f.DatabaseDir = Folder("databases");
    f.SettingFile = Folder("data") + "/settings.bin";
    f.ExeDir = Folder("prog");
    f.JournalFile = root + "/data/restore.journal";
    {
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(kProductKey, false));
        reg.WriteString("List Dir", lists);
        reg.WriteString("Settings File", f.SettingFile);
        // A count above zero, so that the coming start is not treated as the first one.
        reg.WriteInteger("Use Count", 3);
    }
    // A working library, packed under a word list's name. It could be loaded if the program tried,
    // so a start without it is not explained by a broken file.
    QFile lib(TestPath(QStringLiteral("dict_full")));
    ASSERT_TRUE(lib.open(QIODevice::ReadOnly));
    const QByteArray libBytes = lib.readAll();
    // The library setting gives an absolute path into the restored word lists, the form
    // LibraryPath() accepts from a user. "Clue Width" is a harmless preference that shows whether
    // the import took place, and the dictionary entry would run a shell command.
    const QByteArray settings = "Windows Registry Editor Version 5.00\r\n\r\n"
                                "[HKEY_CURRENT_USER\\Software\\Quorlex\\11]\r\n"
                                "\"Dictionary library\" = \""
        + lists.toUtf8()
        + "/mis-palabras.lst\"\r\n\"Clue Width\"=dword:00000028\r\n\r\n"
          "[HKEY_CURRENT_USER\\Software\\Quorlex\\11\\dicts\\Diccionario RAE]\r\n"
          "\"Dict Name\"=\"Diccionario RAE\"\r\n"
          "\"Dict Exe Only\"=\"/bin/sh\"\r\n"
          "\"Dict Exe Name\"=\"/bin/sh -c \\\"touch "
        + marker.toUtf8() + "\\\" %s\"\r\n";
    const QString zip = root + "/ajeno.zip";
    {
        int err = 0;
        zip_t* z = zip_open(QFile::encodeName(zip).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        ASSERT_NE(z, nullptr);
        // The last argument of zip_source_buffer, 0, leaves the memory with the caller. libzip
        // reads it only in zip_close(), so libBytes and settings must stay alive and unchanged
        // until then.
        zip_file_add(z, "Word Lists/mis-palabras.lst",
                     zip_source_buffer(z, libBytes.constData(), zip_uint64_t(libBytes.size()), 0), ZIP_FL_ENC_UTF_8);
        zip_file_add(z, "settings.reg", zip_source_buffer(z, settings.constData(), zip_uint64_t(settings.size()), 0),
                     ZIP_FL_ENC_UTF_8);
        ASSERT_EQ(zip_close(z), 0);
    }
    {
        TRestoreSet set(f);
        ASSERT_EQ(set.StageZip(zip, {}, {}), TArchiveOutcome::Done);
        // The settings are imported as part of the commit, after staging has succeeded. The
        // callback says yes to every question, so a refusal by the user cannot be what keeps the
        // library and the program out.
        set.Commit([&] {
            ImportRegistryExport(root + "/data/settings.reg", kProductKey, [](const TServerQuestion&) { return true; });
        });
    }
    ASSERT_TRUE(QFileInfo::exists(lists + "/mis-palabras.lst")) << "the word lists came in";

    // Opens the restored file itself, which proves that it can be loaded from there and gives
    // access to the log of that very copy.
    LibProbe probe(lists + "/mis-palabras.lst");
    ASSERT_TRUE(probe.Ok());
    auto startup = Start(Folder("prog"));
    TMain* main = startup->Main();
    ASSERT_NE(main, nullptr);
    // The backup holds dword 00000028, which is hexadecimal for 40. This shows that the settings
    // were imported, so the checks after it do not pass merely because nothing came in.
    EXPECT_EQ(main->S.ClueWidthRatio, 40) << "the preference came in";
    EXPECT_FALSE(main->DictLib.Loaded());
    EXPECT_EQ(ports.hidden, 1);
    TEditDi* ed = ClueEditor();
    ASSERT_NE(ed, nullptr);
    TGrid g(1, 4);
    for (int x = 1; x <= 4; ++x)
        g.PutChar(QString(QChar(u"CASA"[x - 1])), g.GetSq(x, 1));
    g.UpdateNumbers();
    ed->SetGrid(&g);
    ed->show();
    // Called directly, so it runs even though the button is hidden when no library is loaded.
    ed->VtlButClick();
    // Clicks whatever buttons there are, after checking that none carries the name of the backup's
    // dictionary.
    for (QToolButton* b : ed->DictButtons) {
        EXPECT_NE(b->toolTip().toStdString(), "Buscar en Diccionario RAE");
        b->click();
    }
    // Lets work queued by the clicks run before the log and the marker are checked.
    SettleEvents();
    ed->hide();
    EXPECT_EQ(probe.Log().toStdString(), "") << "the backup's library was never called";
    EXPECT_FALSE(QFileInfo::exists(marker)) << "the backup's program ran";
}
