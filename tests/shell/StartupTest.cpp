// The start-up order with fake ports, the deferred start's cases, the batch
// and shell-command arguments, and the shut-down with its restart.

#include "ShellFixture.h"
#include "base/LookupFolder.h"
#include "base/OSProcs.h"
#include "base/WindowPlacement.h"
#include "base/ui/WindowProcs.h"
#include "base/PuzzleTypes.h"
#include "shell/Main.h"
#include "shell/AssistantHost.h"
#include "clues/ui/ClueAssist.h"
#include "platform/SecretStore.h"
#include "shell/Startup.h"
#include "shell/Splash.h"
#include "shell/CWWin.h"
#include "shell/NotepadDi.h"
#include "grid/ui/GridEditDialogs.h"
#include "wordlists/PatternSearch.h"
#include "wordlists/WordList.h"

#include "wordlists/WordList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QDialog>
#include <QElapsedTimer>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QTranslator>
#include <QDateTimeEdit>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>

#include <QEventLoop>
#include <QPointer>

#include <clocale>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>
#include <QLocale>
#include <QLabel>
#include <QAction>
#include <QMdiArea>

using namespace qlx;
using namespace qlx::test;

namespace {

// Stands in for the ports of the start and shut-down. A call writes one line into log, so a test
// checks the order of steps by comparing the list, and the other fields choose what the calls
// answer. The start works on this very object, not on a copy, so a test may change an answer
// between two calls while the program runs.
class FakePorts : public IStartupPorts {
public:
    // Entries are matched by their exact text. Calls with an argument append it after a colon,
    // such as "theme:Dark" or "open:a.qlx", so a new or reworded entry breaks the lists the tests
    // expect.
    QStringList log;
    // The answer of ReopenRecoveryCopies. Any count above 0 is expected to keep the default
    // template and the wizard from opening; the case with 2 shows it.
    int recoveryCopies = 0;
    // File names that OpenFile answers with Failed. The whole argument is compared, so the entry
    // must be spelt as it stands on the command line.
    QStringList unreadable;
    TOpenResult templateResult = TOpenResult::Opened;
    // Runs inside Restart, so a test can look at the stored settings and the windows at that very
    // moment instead of after End has returned.
    std::function<void()> onRestart;
    bool closeAllowed = true;
    bool listsFail = false;
    bool terminateAllowed = true;

    void ApplyTheme(const QString& theme) override { log << "theme:" + theme; }
    void CreateClueEditor(TMain& main) override
    {
        // The suffix tells whether the deferred start of the main window had finished. The fixed
        // order expects "clueEditor(hidden main)", so the editor must be made before Started turns
        // true.
        log << QStringLiteral("clueEditor") + (main.Started() ? "" : "(hidden main)");
    }
    void HideDictionaryCommands() override { log << "hideDictionary"; }
    int ReopenRecoveryCopies(TMain&) override
    {
        log << "recovery";
        return recoveryCopies;
    }
    void SaveRecoveryFiles(TMain&) override { log << "saveRecovery"; }
    bool CloseQuery(TMain&) override
    {
        log << "closeQuery";
        return closeAllowed;
    }
    bool CanTerminateApp(TMain&) override
    {
        log << "canTerminate";
        return terminateAllowed;
    }
    TOpenResult OpenFile(TMain&, const QString& f) override
    {
        log << "open:" + f;
        return unreadable.contains(f) ? TOpenResult::Failed : TOpenResult::Opened;
    }
    TOpenResult OpenDefTemplate(TMain&) override
    {
        log << "defTemplate";
        return templateResult;
    }
    void ShowStartWizard(TMain& main) override
    {
        // The suffix appears when the wizard is asked for too early. The expected lists hold a
        // plain "wizard", which passes only if the main window was visible by then.
        log << QStringLiteral("wizard") + (main.isVisible() ? "" : "(hidden)");
    }
    QStringList LoadWordLists(const QString& listDir) override
    {
        // Logged before the throw, so that a failed load still shows in the order of steps.
        log << "loadLists";
        if (listsFail)
            throw std::runtime_error("unreadable list");
        // The real implementation reads the folder, so the names the tests expect in WordLists
        // come from the files SetUp made and not from a canned answer.
        return IStartupPorts::LoadWordLists(listDir);
    }
    void FreeWordLists() override { log << "freeLists"; }
    void Restart() override
    {
        log << "restart";
        if (onRestart)
            onRestart();
    }
};

// Gives each test a hive of settings, a program folder and a lists folder, then starts the program
// on them through the fake ports. Tests that need other settings write them to the key before they
// call Start, because the start reads them from there.
class StartupTest : public HiveTest {
protected:
    void SetUp() override
    {
        HiveTest::SetUp();
        prog = Folder("prog");
        lists = Folder("lists");
        // Real (empty) lists: a file that is no list is not loaded.
        TWordList::MakeNew(lists + "/Default.lst", QString(), -2);
        // The ending in capitals is deliberate: the start is expected to list this file as "extra"
        // beside "Default", so the search must not depend on the case of the ending.
        TWordList::MakeNew(lists + "/extra.LST", QString(), -2);
        WriteFile(lists + "/Themes/Animals.txt", "x");
        // Lies among the themes but must not be offered as one: the expected theme lists are only
        // Animals and Birds.
        WriteFile(lists + "/Themes/BlackList.txt", "x");
        WriteFile(lists + "/Themes/Birds.txt", "x");
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(kProductKey, true));
        reg.WriteString("Windows theme", "Dark");
        // Written with a closing slash, while the template and puzzle folders go without one, so
        // the start has to cope with both forms.
        reg.WriteString("List Dir", lists + "/");
        reg.WriteString("Settings File", Folder("data") + "/settings.bin");
        reg.WriteString("Template Dir", Folder("templates"));
        reg.WriteString("Puzzle Dir", Folder("puzzles"));
        // A count other than 0 keeps the first-run steps out of these tests. The tests of the
        // first run set it back to 0 themselves.
        reg.WriteInteger("Use Count", 3);
        // The start makes the puzzle folder the current directory of the whole process. TearDown
        // goes back to this one, so that later tests do not run in a folder that belonged to this
        // test.
        savedCwd = QDir::currentPath();
    }
    void TearDown() override { QDir::setCurrent(savedCwd); }

    // Runs the entry up to the shown main window.
    std::unique_ptr<TStartup> Start(const QStringList& args)
    {
        // The second option is the minimum time of the splash in milliseconds. With 0 the splash
        // is gone once the start has finished, which is checked below.
        auto startup = std::make_unique<TStartup>(ports, args, TStartupOptions{prog, 0});
        EXPECT_FALSE(startup->Begin().has_value());
        if (!startup->Main())
            return startup;
        // Begin only queues the rest of the start on the event loop. Work done straight away at
        // creation would turn Started true here, before any event has been processed.
        EXPECT_FALSE(startup->Main()->Started()) << "the deferred start is queued, not run at creation";
        QElapsedTimer guard;
        guard.start();
        // The queued steps run only while events are processed. The time limit turns a start that
        // never finishes into a failed check instead of a test that hangs.
        while (!startup->Main()->Started() && guard.elapsed() < qlx::test::kPatienceMs)
            QCoreApplication::processEvents();
        EXPECT_TRUE(startup->Main()->isVisible());
        EXPECT_EQ(startup->Splash(), nullptr);
        return startup;
    }

    FakePorts ports;
    QString prog, lists, savedCwd;
};

} // namespace

// Compares the whole log, so a missing, added or moved step fails. With no arguments and no
// recovery copies nothing has been opened, and that is why the default template and then the
// wizard end the list.
TEST_F(StartupTest, StartsInTheFixedOrder)
{
    auto startup = Start({});
    EXPECT_EQ(ports.log,
              (QStringList{"theme:Dark", "loadLists", "clueEditor(hidden main)", "hideDictionary", "recovery",
                           "defTemplate", "wizard"}));
    TMain* main = startup->Main();
    EXPECT_EQ(main->OpenNum, 1);
    EXPECT_EQ(main->WordLists, (QStringList{"Default", "extra"}));
    EXPECT_EQ(main->ThemeLists, (QStringList{"Animals", "Birds"}));
    EXPECT_EQ(main->AppDataPath(), root + "/data/");
    EXPECT_EQ(main->objectName(), QStringLiteral("Main"));
    EXPECT_NE(main->MdiArea(), nullptr);
    // Comes from the "Puzzle Dir" value, not from the folder the test was run in.
    EXPECT_EQ(QDir::currentPath(), root + "/puzzles");
    // Two minutes in milliseconds. The timer has its interval after the start but does not run
    // yet.
    EXPECT_EQ(main->AutoBackupTimer->interval(), 120000);
    EXPECT_FALSE(main->AutoBackupTimer->isActive());
    EXPECT_TRUE(MsgBoxes().Asked().empty());
}

// Each row is one complete start. Recovery copies come first, then the files of the command line,
// and the default template opens only if neither gave an open puzzle. The wizard follows the
// template only when "New at start up" is set. A shell command ends the sequence after
// hideDictionary, even when a file name stands behind it.
TEST_F(StartupTest, DeferredStartCases)
{
    struct Case {
        const char* what;
        QStringList args;
        int recovery;
        QStringList unreadable;
        TOpenResult templateResult;
        bool newAtStart;
        QStringList expected; // the log after the clue editor
        // Empty means that no box may appear at all; otherwise exactly one box with this text is
        // expected.
        QString message;
    };
    // In the second row a.qlx fails, so b.qlx is never tried. As nothing was opened, the start
    // falls back to "defTemplate" and "wizard", after one message that names a.qlx.
    const std::vector<Case> cases = {
        {"files open in order",
         {"a.qlx", "b.qlx"},
         0,
         {},
         TOpenResult::Opened,
         true,
         {"hideDictionary", "recovery", "open:a.qlx", "open:b.qlx"},
         ""},
        {"an unreadable file stops the rest",
         {"a.qlx", "b.qlx"},
         0,
         {"a.qlx"},
         TOpenResult::Opened,
         true,
         {"hideDictionary", "recovery", "open:a.qlx", "defTemplate", "wizard"},
         "No se pudo abrir a.qlx"},
        {"recovery copies count as opened", {}, 2, {}, TOpenResult::Opened, true, {"hideDictionary", "recovery"}, ""},
        {"no wizard when not asked",
         {},
         0,
         {},
         TOpenResult::Opened,
         false,
         {"hideDictionary", "recovery", "defTemplate"},
         ""},
        {"a missing default template",
         {},
         0,
         {},
         TOpenResult::Failed,
         false,
         {"hideDictionary", "recovery", "defTemplate"},
         "No se puede abrir la plantilla por defecto: Default"},
        {"shell command in lower case", {"-e", "x.qlx"}, 0, {}, TOpenResult::Opened, true, {"hideDictionary"}, ""},
        {"shell command in upper case", {"-E"}, 0, {}, TOpenResult::Opened, true, {"hideDictionary"}, ""},
        {"-C is a file name", {"-C"}, 0, {}, TOpenResult::Opened, true, {"hideDictionary", "recovery", "open:-C"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh object clears the log and all answers of the row before. This is possible
        // because the startup of that row lived inside the loop body and is already destroyed.
        ports = FakePorts();
        ports.recoveryCopies = c.recovery;
        ports.unreadable = c.unreadable;
        ports.templateResult = c.templateResult;
        MsgBoxes().Clear();
        {
            // The scope closes the key before the start opens it for itself.
            TRegistry reg(HKEY_CURRENT_USER);
            ASSERT_TRUE(reg.OpenKey(kProductKey, false));
            reg.WriteInteger("New at start up", c.newAtStart ? 1 : 0);
        }
        auto startup = Start(c.args);
        // The pattern accepts the entry with or without its suffix. The steps up to the clue
        // editor are the same in every row, so only what follows is compared.
        const qsizetype afterEditor = ports.log.indexOf(QRegularExpression("clueEditor.*"));
        ASSERT_GE(afterEditor, 0);
        EXPECT_EQ(ports.log.mid(afterEditor + 1), c.expected);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(MsgBoxes().Asked().empty());
        } else {
            ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
            EXPECT_EQ(MsgBoxes().Asked().front().text, c.message);
        }
        const bool shellStart = IsShellCommandStart(c.args);
        // The puzzle commands stay hidden in two cases: a shell command start, which opens no
        // puzzle, and a default template that failed to open. In all other rows a puzzle is open,
        // and the commands must show.
        EXPECT_EQ(startup->Main()->PuzzleCommandsShown(), !shellStart && c.templateResult == TOpenResult::Opened);
    }
}

// The port throws a std::runtime_error in the middle of the start. The start must catch it, show
// one box, go on with empty lists and still reach the default template.
TEST_F(StartupTest, AFailedListLoadIsReportedAndStartGoesOn)
{
    ports.listsFail = true;
    auto startup = Start({});
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked().front().text, QStringLiteral("Existe un problema con una de sus listas de palabras"));
    EXPECT_EQ(MsgBoxes().Asked().front().caption, QStringLiteral("Listas de palabras"));
    EXPECT_TRUE(startup->Main()->WordLists.isEmpty());
    EXPECT_TRUE(ports.log.contains("defTemplate"));
}

// Both files are opened, yet only a.qlx leaves the stored list of three. The expected rest is
// b.puz and c.qlx, in their old order, so a file with the .puz ending keeps its place.
TEST_F(StartupTest, OpenedFilesLeaveTheRecentList)
{
    {
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(kProductKey, false));
        reg.WriteInteger("Recent Files", 3);
        reg.WriteString("File_0", "a.qlx");
        reg.WriteString("File_1", "b.puz");
        reg.WriteString("File_2", "c.qlx");
    }
    auto startup = Start({"a.qlx", "b.puz"});
    EXPECT_EQ(startup->Main()->S.RecentFiles, (QStringList{"b.puz", "c.qlx"}));
}

// The new program reads the settings as it starts, so they must be in the key before Restart is
// called. The callback checks that from inside End, where a wrong order would show: ".htm" must be
// stored already and the main window must be gone.
TEST_F(StartupTest, ShutDownWritesSettingsBeforeTheRestart)
{
    auto startup = Start({});
    startup->Main()->S.HTMLExtension = ".htm";
    bool settingsWritten = false;
    ports.onRestart = [&] {
        TRegistry reg(HKEY_CURRENT_USER, KEY_READ);
        settingsWritten = reg.OpenKeyReadOnly(kProductKey) && reg.ReadString("HTML Ext") == ".htm";
        EXPECT_EQ(MainForm(), nullptr) << "the old main window is gone";
    };
    startup->Main()->close();
    // Asked for after the close was accepted. A request made before a close that is then refused
    // is dropped, as the next test shows.
    RequestRestart();
    EXPECT_EQ(startup->End(0), 0);
    EXPECT_TRUE(settingsWritten);
    // End uses up the request, so it cannot cause a second restart.
    EXPECT_FALSE(RestartRequested());
    // Cuts off the steps of the start and the close query, leaving the recovery files, the release
    // of the lists and the restart, in this order.
    EXPECT_EQ(ports.log.mid(ports.log.indexOf("saveRecovery")), (QStringList{"saveRecovery", "freeLists", "restart"}));
}

TEST_F(StartupTest, ARefusedCloseKeepsTheProgramRunning)
{
    auto startup = Start({});
    // Drops the entries of the start, so that the comparisons below hold only the steps of
    // closing.
    ports.log.clear();
    ports.closeAllowed = false;
    // A restart asked for (the theme dialog) waits for this close: refused,
    // a later exit must not restart.
    RequestRestart();
    EXPECT_FALSE(startup->Main()->close());
    EXPECT_FALSE(RestartRequested());
    EXPECT_TRUE(startup->Main()->isVisible());
    EXPECT_EQ(ports.log, QStringList{"closeQuery"});
    ports.closeAllowed = true;
    EXPECT_TRUE(startup->Main()->close());
    // The log was not cleared between the two attempts. The first entry is the refused close,
    // which wrote nothing; the other two are the accepted one, which saves the recovery files only
    // after the query has agreed.
    EXPECT_EQ(ports.log, (QStringList{"closeQuery", "closeQuery", "saveRecovery"}));
}

// Which question is asked depends on AutoBackUpSeconds. Above 0 the recovery files stand in for
// the save questions: canTerminate decides, and closeQuery is not asked even where it would
// refuse. With 0 there are no copies to fall back on, so the answer of closeQuery is the result.
TEST_F(StartupTest, EndOfSession)
{
    struct Case {
        const char* what;
        int64_t autoBackupSeconds;
        bool terminateAllowed;
        bool closeAllowed;
        bool mayEnd;
        QStringList log;
    };
    const std::vector<Case> cases = {
        {"recovery copies instead of save questions", 120, true, false, true, {"canTerminate", "saveRecovery"}},
        {"a puzzle refuses: nothing is written", 120, false, true, false, {"canTerminate"}},
        {"without recovery copies the close query asks", 0, true, false, false, {"closeQuery"}},
    };
    // One running program serves all rows, as QueryEndSession only answers and leaves the main
    // window in place.
    auto startup = Start({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ports.log.clear();
        ports.terminateAllowed = c.terminateAllowed;
        ports.closeAllowed = c.closeAllowed;
        startup->Main()->S.AutoBackUpSeconds = c.autoBackupSeconds;
        EXPECT_EQ(startup->Main()->QueryEndSession(), c.mayEnd);
        EXPECT_EQ(ports.log, c.log);
    }
}

TEST_F(StartupTest, AModalDialogIsNoticed)
{
    auto startup = Start({});
    TMain* main = startup->Main();
    EXPECT_FALSE(main->FHasModal);
    QDialog dialog(main);
    dialog.setWindowModality(Qt::ApplicationModal);
    // show returns at once, where exec would block until the dialog is closed, so the flag can be
    // read while the dialog is up. Events have to be processed before each of the two checks.
    dialog.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(main->FHasModal);
    dialog.hide();
    QCoreApplication::processEvents();
    EXPECT_FALSE(main->FHasModal);
}

TEST_F(StartupTest, NoSaveSettingsKeepsTheKeyAsItWas)
{
    auto startup = Start({});
    // The value changed on the next line was never stored in the key, so its absence after End
    // proves that nothing was written. The rest of the shut-down still runs, as the release of the
    // lists shows.
    startup->Main()->NoSaveSettings = true;
    startup->Main()->S.HTMLExtension = ".htm";
    startup->End(0);
    TRegistry reg(HKEY_CURRENT_USER, KEY_READ);
    ASSERT_TRUE(reg.OpenKeyReadOnly(kProductKey));
    EXPECT_FALSE(reg.ValueExists("HTML Ext"));
    EXPECT_TRUE(ports.log.contains("freeLists"));
}

TEST_F(StartupTest, TheMainWindowReopensWhereItWasLeft)
{
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    // Measured from the free area of the screen, so the window lies clear of panels and the
    // reopened window has no cause to be moved.
    const QRect where(work.x() + 20, work.y() + 30, 500, 400);
    {
        auto startup = Start({});
        startup->Main()->setGeometry(where);
        startup->End(0);
    }
    {
        TRegistry reg(HKEY_CURRENT_USER, KEY_READ);
        ASSERT_TRUE(reg.OpenKeyReadOnly(kProductKey));
        // The key holds placement units and not pixels: the rectangle is converted with the pixels
        // per inch of the screen before it is encoded. Comparing the bytes fixes the stored form,
        // which a round trip alone would not do.
        EXPECT_EQ(reg.ReadBinary("Pos Main"),
                  EncodePlacement(PixelsToPlacementUnits(PlacementFromQRect(where), ScreenPixelsPerInch())));
    }
    // The first program has ended and been destroyed at the end of its scope, so the geometry can
    // come only from the stored value.
    auto again = Start({});
    EXPECT_EQ(again->Main()->geometry(), where);
}

TEST_F(StartupTest, TheNotepadReopensWhereItWasLeftAlsoAfterARestart)
{
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect where(work.x() + 40, work.y() + 50, 420, 260);
    // "Bloc de notas..." on a puzzle of the running program.
    const auto openNotepad = [](TMain* main) -> TNotepadDi* {
        // The notepad is opened on a puzzle, so one of 5 by 5 is made if none is active. The
        // second call in the same run finds the first puzzle still there and uses it again.
        if (!main->ActiveCWWin()) {
            auto* w = new TCWWin(main, 5, 5);
            main->MdiArea()->addSubWindow(w);
            w->show();
            main->MdiArea()->setActiveSubWindow(w);
        }
        // Goes through the menu item, found by its object name, so the test also covers the link
        // from the menu to the notepad.
        QAction* item = main->findChild<QAction*>(QStringLiteral("NotepadMen"));
        EXPECT_NE(item, nullptr);
        if (item)
            item->trigger();
        return main->Notepad();
    };
    const auto end = [](TStartup& startup) {
        // Marks each puzzle as unchanged first, so that End meets no unsaved work.
        for (TCWWin* w : startup.Main()->PuzzleWindows())
            w->TheGrid->SetHasChanged(false);
        startup.End(0);
    };
    {
        auto startup = Start({});
        TNotepadDi* notepad = openNotepad(startup->Main());
        ASSERT_NE(notepad, nullptr);
        notepad->setGeometry(where);
        notepad->close();
        // Shown again in the same run: where it was left.
        notepad = openNotepad(startup->Main());
        ASSERT_NE(notepad, nullptr);
        EXPECT_EQ(notepad->geometry(), where);
        end(*startup);
    }
    {
        // Looks at the stored bytes between the two runs, which tells a placement that was saved
        // wrongly from one that was read back wrongly.
        TRegistry reg(HKEY_CURRENT_USER, KEY_READ);
        ASSERT_TRUE(reg.OpenKeyReadOnly(kProductKey));
        EXPECT_EQ(reg.ReadBinary("Pos Notepad"),
                  EncodePlacement(PixelsToPlacementUnits(PlacementFromQRect(where), ScreenPixelsPerInch())));
    }
    auto again = Start({});
    TNotepadDi* notepad = openNotepad(again->Main());
    ASSERT_NE(notepad, nullptr);
    EXPECT_EQ(notepad->geometry(), where);
    end(*again);
}

TEST_F(StartupTest, NoSaveSettingsKeepsThePlacementsAsTheyWere)
{
    // What a restore put into the key stays, also from windows that close
    // after the main window.
    auto startup = Start({});
    TMain* main = startup->Main();
    QWidget info;
    info.resize(300, 200);
    // Saved while saving is still allowed, so this value plays the part of the restored one and
    // must survive the shut-down.
    main->SaveSize(&info, "Info");
    main->NoSaveSettings = true;
    main->SaveSize(&info, "Stats");
    startup->End(0);
    // The free function runs after End and still has to respect NoSaveSettings, so the choice must
    // outlast the main window it was set on. The next test makes the same kind of call without the
    // flag and expects the value to be written.
    SaveSize(&info, "AddWords");
    TRegistry reg(HKEY_CURRENT_USER, KEY_READ);
    ASSERT_TRUE(reg.OpenKeyReadOnly(kProductKey));
    EXPECT_TRUE(reg.ValueExists("Pos Info"));
    EXPECT_FALSE(reg.ValueExists("Pos Main"));
    EXPECT_FALSE(reg.ValueExists("Pos Stats"));
    EXPECT_FALSE(reg.ValueExists("Pos AddWords"));
}

TEST_F(StartupTest, WindowsClosingAfterTheMainWindowStillSaveTheirPlace)
{
    auto startup = Start({});
    startup->End(0);
    QWidget editor;
    editor.setGeometry(10, 20, 300, 200);
    SaveSize(&editor, "ClueEditor");
    TRegistry reg(HKEY_CURRENT_USER, KEY_READ);
    ASSERT_TRUE(reg.OpenKeyReadOnly(kProductKey));
    EXPECT_TRUE(reg.ValueExists("Pos ClueEditor"));
}

TEST_F(StartupTest, FirstRunMarksTheUseCount)
{
    {
        // Puts back the 3 that SetUp wrote to 0, which makes this start the first. The key exists
        // by now, so it is opened without leave to create it.
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(kProductKey, false));
        reg.WriteInteger("Use Count", 0);
    }
    auto startup = Start({});
    EXPECT_EQ(startup->Main()->ReadRegInt("Use Count", 0), 1);
}

TEST_F(StartupTest, FirstEnglishStartSetsTheVariantsScoresOnce)
{
    // The shipped list marks its scores per English variant: the first start
    // sets them for the chosen variant (here the United States), later starts
    // leave them alone.
    {
        // The list and the key are closed at the end of this scope, before the start works on the
        // same file.
        TWordList l(lists + "/Default.lst");
        l.WriteWords({{"cat", 53}, {"colour", 58}, {"ute", 80}});
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(kProductKey, false));
        reg.WriteInteger("Use Count", 0);
        reg.WriteInteger("British English", 0);
    }
    // Opens the list anew each time, so the scores come from the file and not from an object that
    // was in memory during the start.
    const auto scores = [&] {
        TWordList l(lists + "/Default.lst");
        return std::vector<int>{l.GetWordScore("cat"), l.GetWordScore("colour"), l.GetWordScore("ute")};
    };
    {
        auto startup = Start({});
        startup->End(0);
    }
    // The first start turns 53 into 50 for "cat", and 58 and 80 into 3 for "colour" and "ute". The
    // second start must leave exactly these numbers.
    EXPECT_EQ(scores(), (std::vector<int>{50, 3, 3}));
    {
        auto startup = Start({});
        startup->End(0);
    }
    EXPECT_EQ(scores(), (std::vector<int>{50, 3, 3}));
}

TEST_F(StartupTest, RegistryHelpersOpenTheKeyAnew)
{
    auto startup = Start({});
    TMain* main = startup->Main();
    main->SaveRegString("Some text", "abc");
    main->SaveReg("Some flag", true);
    main->SaveRegInt("Some number", -4);
    EXPECT_EQ(main->ReadRegString("Some text"), QStringLiteral("abc"));
    EXPECT_EQ(main->ReadRegInt("Some flag", 0), 1);
    EXPECT_EQ(main->ReadRegInt("Some number", 0), -4);
    // A read of a missing number is not free of effects: it returns the default and also writes it
    // to the key, as the next line checks. A missing text gives an empty string.
    EXPECT_EQ(main->ReadRegInt("Missing number", 9), 9);
    EXPECT_EQ(main->Registry()->ReadInteger("Missing number"), 9) << "the default was written";
    EXPECT_EQ(main->ReadRegString("Missing text"), QString());
}

TEST_F(StartupTest, SplashStaysForItsMinimumTime)
{
    // Built by hand, because Start uses a minimum time of 0 and expects the splash to be gone.
    // "-E" keeps the start short: no file, template or wizard follows.
    auto startup = std::make_unique<TStartup>(ports, QStringList{"-E"}, TStartupOptions{prog, 60});
    QElapsedTimer clock;
    // Started before Begin, so the measured time covers the whole life of the splash.
    clock.start();
    ASSERT_FALSE(startup->Begin().has_value());
    ASSERT_NE(startup->Splash(), nullptr);
    EXPECT_EQ(startup->Splash()->objectName(), QStringLiteral("AboutDi"));
    EXPECT_TRUE(startup->Splash()->isVisible());
    while (!startup->Main()->Started())
        QCoreApplication::processEvents();
    EXPECT_GE(clock.elapsed(), 60);
    EXPECT_EQ(startup->Splash(), nullptr);
}

// Only the first argument decides. "-c" counts in lower case alone, as "-C" is taken for a file
// name, while the shell command is known as "-e" and as "-E".
TEST(StartArguments, BatchAndShellCommandAreRecognised)
{
    EXPECT_TRUE(IsBatchStart({"-c"}));
    EXPECT_TRUE(IsBatchStart({"-c", "cmds.json"}));
    EXPECT_FALSE(IsBatchStart({"-C"}));
    EXPECT_FALSE(IsBatchStart({}));
    EXPECT_FALSE(IsBatchStart({"x", "-c"}));
    EXPECT_TRUE(IsShellCommandStart({"-e"}));
    EXPECT_TRUE(IsShellCommandStart({"-E", "x"}));
    EXPECT_FALSE(IsShellCommandStart({"x", "-E"}));
}

// The batch mode converts word files into lists, from a command file or
// standard input, and touches no settings.
TEST(StartArguments, BatchModeConvertsWordFiles)
{
    const QString dir = TempDir();
    QFile words(dir + "/words.txt");
    ASSERT_TRUE(words.open(QIODevice::WriteOnly));
    words.write("casa;70\nperro\n");
    words.close();
    // An unknown command stands before the conversion in each document. The runs below still
    // expect exit code 0, so the program must pass over it and carry out the next one.
    const auto command = [&](const QString& out, const QString& charset) {
        return QStringLiteral("{\"commands\":[{\"command\":\"other\"},{\"command\":\"convert_list\",\"options\":"
                              "{\"infile\":\"%1\",\"outfile\":\"%2\",\"charset\":\"%3\"}}]}")
            .arg(dir + "/words.txt", out, charset)
            .toUtf8();
    };
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    // The hives and the configuration folder point into a folder that does not exist yet. If the
    // batch mode touched any settings the folder would appear, and the last check of this test
    // would find it.
    e.insert("QLX_USER_HIVE", dir + "/hive/user.reg");
    e.insert("QLX_MACHINE_HIVE", dir + "/hive/machine.reg");
    e.insert("XDG_CONFIG_HOME", dir + "/hive/config");
    e.insert("QT_QPA_PLATFORM", "offscreen");
    const auto run
        = [&](const QStringList& args, const QByteArray& input, QByteArray* out = nullptr, QByteArray* err = nullptr) {
              QProcess p;
              p.setProcessEnvironment(e);
              p.start(TestPath(QStringLiteral("app")), args);
              p.write(input);
              // Gives the program the end of its standard input. Without it, a run that reads its
              // commands from there would wait for more.
              p.closeWriteChannel();
              EXPECT_TRUE(p.waitForFinished(qlx::test::kPatienceMs));
              if (out)
                  *out = p.readAllStandardOutput();
              if (err)
                  *err = p.readAllStandardError();
              return p.exitCode();
          };
    QFile cmd(dir + "/cmds.json");
    ASSERT_TRUE(cmd.open(QIODevice::WriteOnly));
    cmd.write(command(dir + "/a.lst", "utf-8"));
    cmd.close();
    EXPECT_EQ(run({"-c", dir + "/cmds.json"}, {}), 0);
    EXPECT_EQ(TWordList(dir + "/a.lst").GetWordScore(QStringLiteral("casa")), 70);
    EXPECT_EQ(run({"-c"}, command(dir + "/b.lst", "cyrillic")), 0);
    // The charset name given in the command must arrive in the list as its font number.
    EXPECT_EQ(TWordList(dir + "/b.lst").FontID, 204);
    // An unknown charset name is an error and leaves no output file behind, not even an empty one.
    EXPECT_NE(run({"-c"}, command(dir + "/c.lst", "klingon")), 0);
    EXPECT_FALSE(QFile::exists(dir + "/c.lst"));
    QByteArray out;
    EXPECT_EQ(run({"-c", dir + "/missing.json"}, {}, &out), 1);
    EXPECT_EQ(out, QByteArray("Error opening json file\n"));
    // A document that names no commands did nothing: that is no success.
    for (const QByteArray& doc : {QByteArray("{}"), QByteArray("{\"version\":1,\"commands\":{}}")}) {
        EXPECT_EQ(run({"-c"}, doc, &out), 1) << doc.constData();
        // The second document does have "commands", but as an object and not as a list, which
        // counts as naming none.
        EXPECT_EQ(out, QByteArray("No hay comandos en el archivo JSON\n")) << doc.constData();
    }
    EXPECT_EQ(run({"-c"}, "{\"commands\":[]}", &out), 0) << "an empty list is a list";
    // Scores after a tab are found without being named; lines that share no
    // separator fail, naming the line, and write nothing.
    const auto convert = [&](const QByteArray& text, const QString& out) {
        // Each call overwrites the same input file, so its document must be run before the next
        // call. No charset is given here, so the program has to work out the encoding as well as
        // the separator.
        QFile f(dir + "/scored.txt");
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        return QStringLiteral("{\"commands\":[{\"command\":\"convert_list\",\"options\":"
                              "{\"infile\":\"%1\",\"outfile\":\"%2\"}}]}")
            .arg(dir + "/scored.txt", out)
            .toUtf8();
    };
    // The literal is split after \x91 because the "a" that follows is a hexadecimal digit and
    // would be read as part of the escape.
    EXPECT_EQ(run({"-c"},
                  convert("casa\t70\nperro\t5\n\xC3\x91"
                          "and\xC3\xBA\t100\n",
                          dir + "/tab.lst")),
              0);
    EXPECT_EQ(TWordList(dir + "/tab.lst").GetWordScore(QStringLiteral("Ñandú")), 100);
    QByteArray err;
    EXPECT_EQ(run({"-c"}, convert("casa\t70\nper\tro|5\n", dir + "/mixed.lst"), nullptr, &err), 1);
    // The message shows the tab of the second line as an arrow, so that it can be seen. The first
    // line reads well as "casa" and 70, but behind the tab of the second stands "ro|5", which is
    // no number.
    EXPECT_TRUE(err.contains("2 del archivo: per\xE2\x86\x92ro|5")) << err.constData();
    EXPECT_FALSE(QFile::exists(dir + "/mixed.lst"));
    // Words that end in a blank and a number read as well without scores:
    // exit 1, both readings named with the first line they part on.
    err.clear();
    // "Apolo 11" can be the word "Apolo" with the score 11 or a word that ends in a number. The
    // program must not choose by itself, so it fails and writes nothing.
    EXPECT_EQ(run({"-c"}, convert("Apolo 11\nApolo 13\nF\xC3\xB3rmula 1\n", dir + "/apolo.lst"), nullptr, &err), 1);
    EXPECT_TRUE(err.contains("sin puntajes")) << err.constData();
    EXPECT_TRUE(err.contains("l\xC3\xADnea 1: Apolo 11")) << err.constData();
    EXPECT_FALSE(QFile::exists(dir + "/apolo.lst"));
    // Every line a letter and a number, as the export writes such words
    // without scores: the words as they stand, exit 0.
    EXPECT_EQ(run({"-c"}, convert("A4\r\nB12\r\nMP3\r\n", dir + "/a4.lst")), 0);
    // 50 is the score a word gets when its line gives none; the 3 at the end of "MP3" must not be
    // taken for one.
    EXPECT_EQ(TWordList(dir + "/a4.lst").GetWordScore(QStringLiteral("MP3")), 50);
    // A single line without a line end must be read in the same way.
    EXPECT_EQ(run({"-c"}, convert("A4", dir + "/a4alone.lst")), 0);
    EXPECT_EQ(TWordList(dir + "/a4alone.lst").GetWordScore(QStringLiteral("A4")), 50);
    // Words with a verse, a version: exit 1, each reading named.
    err.clear();
    // A colon could part "Juan 3" from 16, so this reading has to be named beside the others. The
    // bytes around the colon in the expected text are the quotation marks « and ».
    EXPECT_EQ(run({"-c"}, convert("Juan 3:16\r\nv2.0\r\n", dir + "/verse.lst"), nullptr, &err), 1);
    EXPECT_TRUE(err.contains("separador \xC2\xAB:\xC2\xBB")) << err.constData();
    EXPECT_FALSE(QFile::exists(dir + "/verse.lst"));
    // Eight-bit text that the code pages read as other words: exit 1, each
    // reading named with the first line they part on.
    err.clear();
    EXPECT_EQ(run({"-c"}, convert("perro;10\ncaf\xE9;80\n", dir + "/cp.lst"), nullptr, &err), 1);
    EXPECT_TRUE(err.contains("l\xC3\xADnea 2:")) << err.constData();
    EXPECT_TRUE(err.contains("(1251): \xC2\xAB"
                             "caf\xD0\xB9;80\xC2\xBB"))
        << err.constData();
    EXPECT_FALSE(QFile::exists(dir + "/cp.lst"));
    EXPECT_FALSE(QDir(dir + "/hive").exists()) << "no hive and no settings file were made";
}

TEST(ToolkitTranslations, StandardButtonsSpeakTheEditionsLanguage)
{
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_es.qm")))
        GTEST_SKIP() << "the toolkit's Spanish translations are not installed";
    // The program's translators are found as direct children of the application object, so an
    // installed one shows up as one more entry.
    const auto translators = [] {
        return QCoreApplication::instance()->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly);
    };
    const QList<QTranslator*> before = translators();
    // English and no language install nothing: the toolkit speaks English.
    EXPECT_FALSE(InstallToolkitTranslations(QStringLiteral("en")));
    EXPECT_FALSE(InstallToolkitTranslations(QString()));
    EXPECT_EQ(translators(), before);
    {
        QMessageBox box;
        EXPECT_EQ(box.addButton(QMessageBox::Yes)->text(), QStringLiteral("&Yes"));
    }

    ASSERT_TRUE(InstallToolkitTranslations(QStringLiteral("es")));
    // Installed before a busy box and again by the start: one translator.
    ASSERT_TRUE(InstallToolkitTranslations(QStringLiteral("es")));
    // The second call for Spanish also reports success but must not add another translator.
    EXPECT_EQ(translators().size(), before.size() + 1);
    {
        QMessageBox box;
        EXPECT_EQ(box.addButton(QMessageBox::Yes)->text(), QStringLiteral("&Sí"));
        EXPECT_EQ(box.addButton(QMessageBox::No)->text(), QStringLiteral("&No"));
    }
    // The file dialog's type column names a folder in Spanish too.
    EXPECT_EQ(QCoreApplication::translate("QAbstractFileIconProvider", "Folder", "All other platforms"),
              QStringLiteral("Carpeta"));
    // The other tests of this program expect the untranslated toolkit.
    for (QTranslator* t : translators()) {
        // Translators that were there before this test stay; only those it brought in are removed
        // and deleted.
        if (!before.contains(t)) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
    }
}

TEST(ProgramLocale, DateBoxesOfTheDialogsSpeakTheProgramsLanguage)
{
    // Keeps the present default locale. The default holds for the whole process, so the last line
    // puts it back for the tests that follow.
    const QLocale saved;
    ASSERT_TRUE(ApplyProgramLocale(QStringLiteral("ES")));
    EXPECT_EQ(QLocale().language(), QLocale::Spanish);
    EXPECT_EQ(QLocale().monthName(12), QStringLiteral("diciembre"));
    // Made after the locale was set, since widgets take up the default locale when they are
    // created. The box is then expected to write month 12 as "dic".
    TUseDataCluesDi d(nullptr, {QStringLiteral("Pistas")});
    d.ClueDate->setDate(QDate(2026, 12, 14));
    EXPECT_EQ(d.ClueDate->text(), QStringLiteral("14 dic 2026"));
    EXPECT_FALSE(ApplyProgramLocale(QStringLiteral("zz")));
    EXPECT_EQ(QLocale().language(), QLocale::Spanish) << "an unknown code keeps the locale";
    QLocale::setDefault(saved);
}

// The child run of the test below asks, before its application object
// exists, for the language its parent names.
bool g_childTimeLocaleTaken = false;
// The variable exists for the sake of its initialiser, which hands over the step before main runs.
// In an ordinary run the environment variable is empty and the step changes nothing.
[[maybe_unused]] const bool kChildTimeLocaleStep = BeforeApplication([] {
    const QString code = qEnvironmentVariable("QLX_TIME_LOCALE_CHILD");
    if (!code.isEmpty())
        g_childTimeLocaleTaken = ApplyToolkitTimeLocale(code);
});

// Does its work only in the child process that the next test starts; in a normal run it skips
// itself. The locale must have been chosen before the application object was made, which a test
// within a running program can no longer do.
TEST(ToolkitTimeLocale, ChildShowsFileDatesInTheProgramsLanguage)
{
    if (qEnvironmentVariableIsEmpty("QLX_TIME_LOCALE_CHILD"))
        GTEST_SKIP() << "run as the child of FileDialogDatesFollowTheProgramsLanguage";
    EXPECT_TRUE(g_childTimeLocaleTaken);
    // The parent took LC_TIME out of the environment, so a value found here could only have been
    // left by the step that set the locale.
    EXPECT_FALSE(qEnvironmentVariableIsSet("LC_TIME")) << "the environment is left as it was";
    // Called with a null pointer, setlocale only reports the current setting. The parent passed
    // its own value along for the comparison.
    EXPECT_EQ(QByteArray(std::setlocale(LC_CTYPE, nullptr)), qgetenv("QLX_PARENT_CTYPE"))
        << "the C library keeps the character set it was started with";

    const QString dir = TempDir();
    QFile file(dir + QStringLiteral("/a.cwp"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QDateTime when(QDate(2026, 12, 14), QTime(13, 5));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    file.close();
    QFileSystemModel model;
    QSignalSpy loaded(&model, &QFileSystemModel::directoryLoaded);
    model.setRootPath(dir);
    // The model reads the folder in the background, so the row of the file can be relied on only
    // after this signal.
    ASSERT_TRUE(loaded.wait(10000));
    // Column 3 of the file system model is the date of the last change, the same column a file
    // dialog shows.
    const QModelIndex date = model.index(file.fileName()).siblingAtColumn(3);
    EXPECT_EQ(date.data().toString(), QLocale(QLocale::Spanish, QLocale::Spain).toString(when, QLocale::ShortFormat));
    // Makes sure the check before it means something: the Spanish form must differ from the one
    // the toolkit would show without any language.
    EXPECT_NE(date.data().toString(), QLocale::c().toString(when, QLocale::ShortFormat));
}

// Needs a new process, because the toolkit reads its locale once and has already done so here. The
// child is this same test program, unless QLX_TEST_HELPER names another, with a filter that leaves
// only the test above.
TEST(ToolkitTimeLocale, FileDialogDatesFollowTheProgramsLanguage)
{
    if (!qEnvironmentVariableIsEmpty("LC_ALL"))
        GTEST_SKIP() << "LC_ALL forces one locale for everything";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("LC_TIME"));
    env.insert(QStringLiteral("QLX_TIME_LOCALE_CHILD"), QStringLiteral("ES"));
    env.insert(QStringLiteral("QLX_PARENT_CTYPE"), QString::fromLatin1(std::setlocale(LC_CTYPE, nullptr)));
    QProcess child;
    child.setProcessEnvironment(env);
    // Puts both outputs of the child into one text, so that a failed check prints all it said.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(qEnvironmentVariable("QLX_TEST_HELPER", QCoreApplication::applicationFilePath()),
                {QStringLiteral("--gtest_filter=ToolkitTimeLocale.ChildShowsFileDatesInTheProgramsLanguage")});
    ASSERT_TRUE(child.waitForFinished(qlx::test::kPatienceMs));
    const QByteArray out = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    // The exit code is not enough, since a skipped test also ends with 0. Only a test that really
    // ran and passed is counted in this line.
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
}

TEST(ToolkitTimeLocale, UnknownCodesAForcedLocaleOrALateCallChangeNothing)
{
    // qgetenv returns an empty value both for an unset and for an empty variable, so whether it
    // was set has to be remembered separately.
    const bool had = qEnvironmentVariableIsSet("LC_TIME");
    const QByteArray saved = qgetenv("LC_TIME");
    const QByteArray savedAll = qgetenv("LC_ALL");
    for (const char* code : {"", "zz"})
        EXPECT_FALSE(ApplyToolkitTimeLocale(QString::fromLatin1(code))) << code;
    qputenv("LC_ALL", "C.UTF-8");
    EXPECT_FALSE(ApplyToolkitTimeLocale(QStringLiteral("ES"))) << "LC_ALL wins";
    // With LC_ALL out of the way, the refusal below can come only from the late call.
    qunsetenv("LC_ALL");
    // Here the toolkit has read its locale already.
    EXPECT_FALSE(ApplyToolkitTimeLocale(QStringLiteral("ES")));
    if (!savedAll.isEmpty())
        qputenv("LC_ALL", savedAll);
    EXPECT_EQ(qEnvironmentVariableIsSet("LC_TIME"), had);
    EXPECT_EQ(qgetenv("LC_TIME"), saved);
}

TEST(AboutBox, SplashAndAboutBoxGiveOneVersion)
{
    TSplash splash(QStringLiteral("Quorlex 11"));
    TAboutDi about(QStringLiteral("Quorlex 11"));
    about.show();
    const auto* shown = splash.findChild<QLabel*>(QStringLiteral("VersionLabel"));
    ASSERT_NE(shown, nullptr);
    // Fixes the text itself. The next line then ties the splash to the same text, so that the two
    // cannot drift apart.
    EXPECT_EQ(about.VersionLab->text(), QStringLiteral("Versión: 11.35"));
    EXPECT_EQ(shown->text(), about.VersionLab->text());
    about.close();
}

// Uses the base class's Start, which returns the main window and keeps the running program in
// startup. A test that starts twice resets startup and lets the events settle in between.
class StartSettingsTest : public StartedMainTest { };

TEST_F(StartSettingsTest, NoURLsAndTheFindScoreTakeEffectAtStart)
{
    // Each start takes the stored values over whatever held before.
    const struct {
        int noUrls;
        int minFindScore;
        // The opposite of the stored value in both rows, so a start that ignored the key would be
        // noticed. For the same reason the find score is set to 5 below, which is neither 37 nor
        // 12.
        bool before;
    } cases[] = {{1, 37, false}, {0, 12, true}};
    for (const auto& c : cases) {
        {
            TRegistry reg(HKEY_CURRENT_USER);
            ASSERT_TRUE(reg.OpenKey(kProductKey, true));
            reg.WriteInteger("No URLs", c.noUrls);
            TListUsageRec usage;
            usage.MinFindWordScore = c.minFindScore;
            reg.WriteBinary("List Usage", usage.ToBytes());
        }
        SetNoURLs(c.before);
        DefaultFindMinScore = 5;
        TMain* main = Start();
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(NoURLs(), c.noUrls == 1) << c.noUrls;
        EXPECT_EQ(DefaultFindMinScore.load(), c.minFindScore);
        startup.reset();
        SettleEvents();
    }
    // Both settings belong to the whole process and are set back for the tests that follow.
    SetNoURLs(false);
    DefaultFindMinScore = 5;
}

// The start's clean-up, over every folder it looks in: a user's files stay
// byte for byte whatever their names look like (random-looking endings,
// names of the program's own extensions, hidden files, names beside an
// existing file, names close to the program's own); only what the program
// made under its own names, of a process that has ended, goes, and the
// start says what went. A running program's files stay.
TEST_F(StartSettingsTest, TheStartRemovesOnlyWhatAnEndedRunOfTheProgramMade)
{
    const QString docs = Folder("docs");
    const QString db = Folder("db");
    const QString listBackups = Folder("listbackups");
    const QString gridLib = Folder("gridlib");
    {
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(kProductKey, true));
        reg.WriteString("Database Dir", db);
        reg.WriteString("List Backup Dir", listBackups);
        reg.WriteString("Grid Library", gridLib);
        // The folder of the last backup is looked in too. Here this path is the only setting that
        // leads the start to docs.
        reg.WriteString("Last list backup", docs + "/copia.zip");
    }
    const QStringList folders = {
        root + "/lists",
        root + "/lists/Themes",
        db,
        data + "/Exports",
        data,
        LookupFolderFor(templates),
        docs,
        listBackups,
        puzzles,
        templates,
        templates + "/Sub/Deeper",
        gridLib + "/Cruces",
    };
    // The number of a process that has ended marks files the clean-up may remove. The parent
    // process, whose number is used next, still runs while the test does, so files under its
    // number must stay.
    const QString dead = QString::number(EndedProcessId());
    const QString running = QString::number(::getppid());
    // The later names each miss the program's own form by one detail: no process number, no
    // leading dot, five instead of six characters at the end, a longer prefix, an added ending, or
    // the form placed behind another file name. All of them belong to the user and must stay.
    const QStringList userNames = {
        "informe.pdf.241231",
        "informe.pdf",
        "foto.jpg.Final2",
        "foto.jpg",
        "Lista.lst.Ab3xYz",
        "puzzle.qlx.q1W2e3",
        "puzzle.qlx",
        "copia.cluedatabase.A1b2C3",
        "plantilla.ctm.Q1w2E3",
        ".oculto.Zz9Yy8",
        "notas.txt.BACKUP",
        ".qlxtmp-nopid-Ab3xYz",
        "qlxtmp-" + dead + "-Ab3xYz",
        ".qlxtmp-" + dead + "-Ab3xY",
        ".qlxtmpx-" + dead + "-Ab3xYz",
        ".qlxrestore-" + dead + "-Ab3xYz.doc",
        "informe.pdf.qlxtmp-" + dead + "-Ab3xYz",
    };
    const QStringList runningNames = {".qlxtmp-" + running + "-Ab3xYz", ".qlxrestore-" + running + "-Ab3xYz",
                                      ".qlxold-" + running + "-2-Lista.lst"};
    // The last entry is a folder with a file in it, and the whole folder has to go.
    const QStringList endedNames = {".qlxtmp-" + dead + "-Ab3xYz",
                                    ".qlxtmp-" + dead + "-Zz9Yy8.tmp",
                                    ".qlxtmp-" + dead + "-Zz9Yy8.tmp-journal",
                                    ".qlxrestore-" + dead + "-Ab3xYz",
                                    ".qlxold-" + dead + "-2-Lista.lst",
                                    ".qlxtmp-" + dead + "-Pd4Fg5/out.pdf"};
    std::map<QString, QByteArray> kept;
    QStringList gone;
    for (const QString& folder : folders) {
        for (const QString& name : userNames + runningNames) {
            const QString path = folder + "/" + name;
            // Every byte value, so that nothing but the very bytes passes.
            QByteArray bytes = path.toUtf8();
            for (int b = 0; b < 256; ++b)
                bytes += char(b);
            WriteFile(path, bytes);
            kept[path] = bytes;
        }
        for (const QString& name : endedNames) {
            WriteFile(folder + "/" + name, "partial");
            // Keeps only the part before the first slash, so for the entry with out.pdf the folder
            // itself is expected to be gone.
            gone << folder + "/" + name.section('/', 0, 0);
        }
    }
    MsgBoxes().Clear();
    ASSERT_NE(Start(), nullptr);
    int intact = 0;
    for (const auto& [path, bytes] : kept) {
        EXPECT_EQ(ReadFile(path), bytes) << path.toStdString();
        intact += ReadFile(path) == bytes;
    }
    EXPECT_EQ(intact, int(kept.size()));
    for (const QString& path : gone)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    // The start told what went, each path named.
    const QStringList asked = AskedTexts();
    const auto told = std::find_if(asked.begin(), asked.end(),
                                   [](const QString& t) { return t.contains("archivos temporales que dejó"); });
    ASSERT_NE(told, asked.end());
    // Twenty are named, the rest counted.
    const auto named = std::count_if(gone.begin(), gone.end(), [&](const QString& path) {
        // The line end behind the path matters: without it the name ending in ".tmp" would also be
        // found inside the one ending in ".tmp-journal" and be counted when it was not listed.
        return told->contains(QDir::toNativeSeparators(path) + u'\n');
    });
    EXPECT_EQ(named, 20);
    // Twelve folders with six leftovers each give 72 paths; 20 are named, so the message must end
    // with a count of 52.
    EXPECT_TRUE(told->contains(QStringLiteral("y %1 más").arg(gone.size() - 20)));

    // A start with nothing of the program's left says nothing of it.
    startup.reset();
    SettleEvents();
    MsgBoxes().Clear();
    ASSERT_NE(Start(), nullptr);
    for (const QString& t : AskedTexts())
        EXPECT_FALSE(t.contains("archivos temporales")) << t.toStdString();
    // The second start must spare the kept files as well, now that nothing else is left to remove.
    for (const auto& [path, bytes] : kept)
        EXPECT_EQ(ReadFile(path), bytes) << path.toStdString();
}

// The assistant's key is a secret as the web password is: a key put in the
// settings file moves into the desktop's store at start and the assistant
// reads it there; without a store it stays in the owner's file and the user
// is told once that it is kept on disk.
TEST_F(StartSettingsTest, TheAssistantKeyLivesInTheSecretStore)
{
    for (const bool storeRuns : {true, false}) {
        // Shared with the program, so the test can look into the secrets the start has put there.
        auto store = std::make_shared<TFakeSecretStore>(storeRuns);
        SetSecretStore(store);
        {
            TRegistry reg(HKEY_CURRENT_USER);
            ASSERT_TRUE(reg.OpenKey(kProductKey, true));
            reg.WriteString("Assistant key", "clave-123");
        }
        MsgBoxes().Clear();
        TMain* main = Start();
        ASSERT_NE(main, nullptr);
        {
            TRegistry reg(HKEY_CURRENT_USER);
            ASSERT_TRUE(reg.OpenKey(kProductKey, false));
            // With a working store the key must have left the settings; without one it must still
            // be there, as it would otherwise be lost.
            EXPECT_EQ(reg.ValueExists("Assistant key"), !storeRuns) << storeRuns;
        }
        EXPECT_EQ(store->Secrets.size(), storeRuns ? 1 : 0);
        const std::unique_ptr<IAssistantHost> host = MakeAssistantHost(*main);
        EXPECT_EQ(host->Setting("Assistant key"), "clave-123") << storeRuns;
        // Read a second time on purpose: the notice about the key on disk must appear once, not at
        // each reading.
        EXPECT_EQ(host->Setting("Assistant key"), "clave-123") << storeRuns;
        EXPECT_EQ(AskedTexts().count(SecretOnDiskText()), storeRuns ? 0 : 1) << storeRuns;
        startup.reset();
        SettleEvents();
    }
    // Leaves a fake store that does not run in place, so that later tests do not meet the one of
    // the last round with its contents.
    SetSecretStore(std::make_shared<TFakeSecretStore>(false));
}

// A program asked to end (SIGTERM) ends, also while a box of its start
// waits for an answer no one gives: the box closes unanswered and the
// session ends as at a log-off.
TEST_F(StartSettingsTest, TheEndSignalEndsAStartThatWaitsOnAnErrorBox)
{
    // With the default template gone, the start has to show its error box, and that is the box the
    // signal is meant to meet.
    QFile::remove(templates + "/Default.ctm");
    qint64 waited = -1;
    bool limitReached = false;
    MsgBoxes().decide = [&](const MsgBoxRequest& r) {
        if (!r.text.contains("plantilla por defecto"))
            return 0;
        // The box as a user sees it: modal, with no one to answer.
        QDialog box;
        box.setWindowModality(Qt::ApplicationModal);
        box.show();
        QEventLoop loop;
        // The nested loop ends only when the dialog is finished, so the code behind it runs once
        // something has closed the box.
        QObject::connect(&box, &QDialog::finished, &loop, &QEventLoop::quit);
        // The test's own limit, far above what the quit on SIGTERM needs.
        QTimer::singleShot(qlx::test::kPatienceMs, &box, [&] {
            limitReached = true;
            box.reject();
        });
        // Sent to this very process a little later, when the nested loop is already running and
        // the start is truly waiting inside the box.
        QTimer::singleShot(20, [] { ::kill(::getpid(), SIGTERM); });
        QElapsedTimer clock;
        clock.start();
        loop.exec();
        waited = clock.elapsed();
        return IDOK;
    };
    // The window may be destroyed while the loop below processes events. The QPointer then turns
    // null, where a plain pointer would be left dangling.
    QPointer<TMain> main = Start();
    ASSERT_FALSE(main.isNull());
    QElapsedTimer guard;
    guard.start();
    while (main && main->isVisible() && guard.elapsed() < qlx::test::kPatienceMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The function refers to local variables of this test, so it must not stay set after they are
    // gone.
    MsgBoxes().decide = nullptr;
    // The value is still -1 if the box was never shown; without this check the test would pass
    // without having tried the signal.
    ASSERT_GE(waited, 0) << "the start showed no box";
    EXPECT_FALSE(limitReached) << "the box outlived the SIGTERM";
    EXPECT_TRUE(main.isNull() || !main->isVisible());
}
