// The puzzle windows of the running program: the untitled puzzle of the
// default template, opening from the command line, the open dialog, recent
// files and drops, saving (native file, backup copy, Save As, templates),
// header errors and the close query. Dialogs are answered by responders.

#include "ShellFixture.h"
#include "ScriptedFileDialogs.h"
#include "base/Exceptions.h"
#include "base/Hints.h"
#include "clues/ui/ClueEdit.h"
#include "clues/ui/QXRichEdit.h"
#include "print/ui/PrintDialogs.h"
#include "grid/Grid.h"
#include "grid/ui/GridControl.h"
#include "gridio/FileHeader.h"
#include "shell/CWWin.h"
#include "gridio/ui/PasteDi.h"
#include "shell/DefaultTemplate.h"
#include "clues/ui/InfoDi.h"
#include "base/ui/ModalDialogs.h"
#include "ModalAnswers.h"
#include "shell/Main.h"
#include "shell/StartWizardHost.h"
#include "shell/Startup.h"

#include <QBuffer>
#include <QDialog>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QToolButton>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>
#include <QtEndian>
#include <QKeyEvent>
#include <QStatusBar>
#include <QTimer>

#include <deque>
#include <functional>

using namespace qlx;
using namespace qlx::test;

namespace {

// Joins the letters of squares (1,1) to (n,1); grid coordinates count from 1, column first. A
// blank square adds nothing, so the result may be shorter than n and hides gaps: "A", blank, "B"
// reads as "AB". Tests use this to check a cleared row against an empty string. n has to stay
// within the grid's width, since nothing here limits it.
QString FirstRow(const TGrid& g, int n)
{
    QString s;
    for (int x = 1; x <= n; ++x)
        s += g.GetSq(x, 1)->LetterText();
    return s;
}

// Takes the bytes by value and patches that copy, so one good puzzle can serve several cases. The
// two numbers are little-endian 32-bit fields at offsets 4 and 8, so the array must hold at least
// 12 bytes. WithHeader(good, 11, 10) makes a file of version 11 that asks its reader for no more
// than version 10.
QByteArray WithHeader(QByteArray bytes, int32_t version, int32_t minVersion)
{
    qToLittleEndian<qint32>(version, bytes.data() + 4);
    qToLittleEndian<qint32>(minVersion, bytes.data() + 8);
    return bytes;
}

// Gives each test its own folders, templates and registry values, but does not start the program.
// A test first writes its puzzle files or changes settings, then calls Start, so that the program
// meets them as it comes up. Dialog and message box answers are queued before the action that
// raises them, because the action runs to its end without a user.
class PuzzleWindowTest : public HiveTest {
protected:
    void SetUp() override
    {
        HiveTest::SetUp();
        templates = Folder("templates");
        puzzles = Folder("puzzles");
        // Both templates must be on disk before the program starts. Tests compare the loaded list
        // with exactly "Default", "Small" and pick "Small" as index 1 in the open dialog, so
        // another template added here would break them.
        WriteFile(templates + "/Default.ctm", DefaultTemplateBytes());
        WriteFile(templates + "/Small.ctm", PuzzleBytes(5, 4, QString(), "Small template"));
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(kProductKey, true));
        reg.WriteString("List Dir", Folder("lists"));
        reg.WriteString("Settings File", Folder("data") + "/settings.bin");
        reg.WriteString("Template Dir", templates);
        reg.WriteString("Puzzle Dir", puzzles);
        reg.WriteInteger("Use Count", 3);
        // With 0 here, a start without file names opens one untitled puzzle of the default
        // template. Tests that call Start() without arguments take that window as their first.
        reg.WriteInteger("New at start up", 0);
        // The save tests expect a .BAK file beside the puzzle and depend on this setting.
        reg.WriteInteger("Make backups", 1);
        // The current folder belongs to the whole process, and the open dialog moves it to the
        // folder of the chosen files. It is kept here so that TearDown can put it back for the
        // next test.
        savedCwd = QDir::currentPath();
    }
    void TearDown() override
    {
        // The program is ended first, while the ports, the scripted dialogs and the test's current
        // folder are still in place.
        startup.reset();
        QDir::setCurrent(savedCwd);
    }

    // Fills startup and returns the main window. After startup.reset() a second call acts as a
    // restart of the program, with the folders and registry values the first run left behind.
    TMain* Start(const QStringList& args = {}) { return StartMain(startup, ports, args, Folder("prog")); }

    // Runs the events that are waiting. Tests call it between an action and a check of the window
    // list, the layout or the painted pixels, as Qt does queued work only when events run.
    static void Settle() { SettleEvents(); }

    // Titles in the order of PuzzleWindows(), so a comparison with a list checks the order as well
    // as the names. A changed puzzle's title carries a star, which shows up here too.
    QStringList Captions(TMain* main) const
    {
        QStringList c;
        for (TCWWin* w : main->PuzzleWindows())
            c << w->windowTitle();
        return c;
    }

    // The texts of the message boxes raised since the last Clear(), oldest first. Comparing them
    // with an exact list also proves that no other box came up.
    QStringList AskedTexts() const
    {
        QStringList t;
        for (const MsgBoxRequest& r : MsgBoxes().Asked())
            t << r.text;
        return t;
    }

    // Declared before startup, so it is destroyed after it: members go in reverse order, and the
    // program is started with these ports.
    IStartupPorts ports;
    // Holds the queued answers in opens, saves and templates, and records what was asked in
    // openAsked, saveAsked and templateAsked. An open answer pairs the file names with a template
    // index, -1 for no template; a save answer of nullopt stands for Cancel.
    ScriptedFileDialogs dialogs;
    std::unique_ptr<TStartup> startup;
    QString templates, puzzles, savedCwd;
};

} // namespace

// Compares the two template files in the data folder byte for byte with what the writer produces
// now, then reads each back for its size. A change in the file format therefore fails here until
// the files are written again.
TEST(DefaultTemplate, ShippedFilesAreWhatOurWriterMakes)
{
    struct Shipped {
        const char* name;
        QByteArray bytes;
        QPoint size;
    };
    for (const Shipped& t : {Shipped{"Default.ctm", DefaultTemplateBytes(), QPoint(15, 15)},
                             Shipped{"Sudoku.ctm", SudokuTemplateBytes(), QPoint(9, 9)}}) {
        const QString shipped = qlx::test::DataFile(QStringLiteral("../../data/Templates/") + t.name);
        // The file object of this block closes at its end, which flushes the bytes before the
        // second object opens the same path to read. The comparison and the size check still run
        // after writing.
        if (qEnvironmentVariableIsSet("QLX_WRITE_DEFAULT_TEMPLATE")) {
            QFile f(shipped);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(t.bytes);
        }
        QFile f(shipped);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "missing " << shipped.toStdString();
        // The arrays are compared inside EXPECT_TRUE so that a difference prints the message
        // below; EXPECT_EQ would print both contents.
        EXPECT_TRUE(f.readAll() == t.bytes)
            << "data/Templates/" << t.name << " differs from the writer's output; rerun this test with "
            << "QLX_WRITE_DEFAULT_TEMPLATE=1 to regenerate it";
        EXPECT_EQ(TTemplate(shipped).GetDefSizes(), t.size);
    }
}

TEST_F(PuzzleWindowTest, StartsWithAnUntitledPuzzleOfTheDefaultTemplate)
{
    TMain* main = Start();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->TemplateList.Names(), (QStringList{"Default", "Small"}));
    const QList<TCWWin*> windows = main->PuzzleWindows();
    // A fatal check, because the lines below index the list and need an entry to be there. The
    // other tests use ASSERT for the same reason before they follow a pointer or take a first
    // window.
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows[0]->windowTitle(), QStringLiteral("Sin título"));
    EXPECT_EQ(windows[0]->TheGrid->xmax(), 15);
    EXPECT_EQ(windows[0]->TheGrid->ymax(), 15);
    EXPECT_EQ(windows[0]->TheGrid->FileState().OrigTemplate, QStringLiteral("Default"));
    EXPECT_NE(windows[0]->findChild<QWidget*>("Grid"), nullptr);
    EXPECT_EQ(main->OpenNum, 1);
    // A plain start must not ask or report anything; one unexpected box fails the test.
    EXPECT_TRUE(MsgBoxes().Asked().empty());
}

TEST_F(PuzzleWindowTest, OpensFilesNamedOnTheCommandLine)
{
    const QString file = puzzles + "/one.qlx";
    WriteFile(file, PuzzleBytes(7, 5, "HOLA"));
    TMain* main = Start({file, puzzles + "/two"}); // "two" means two.qlx, which is missing
    ASSERT_NE(main, nullptr);
    const QList<TCWWin*> windows = main->PuzzleWindows();
    ASSERT_EQ(windows.size(), 1) << "no untitled puzzle beside an opened file";
    // The full path is kept as the puzzle's file name, while the title shows just the base name
    // without folder or extension.
    EXPECT_EQ(windows[0]->TheGrid->FileState().FName, file);
    EXPECT_EQ(windows[0]->windowTitle(), QStringLiteral("one"));
    EXPECT_EQ(windows[0]->TheGrid->xmax(), 7);
    EXPECT_EQ(FirstRow(*windows[0]->TheGrid, 4), QStringLiteral("HOLA"));
    EXPECT_FALSE(windows[0]->TheGrid->HasChanged());
    EXPECT_TRUE(windows[0]->SavedTime.isValid());
    // The message repeats the name as it was given, without the extension that was tried. As the
    // list must match exactly, it also shows that the file that opened caused no message.
    EXPECT_EQ(AskedTexts(), (QStringList{"No se pudo abrir " + puzzles + "/two"}));
}

TEST_F(PuzzleWindowTest, OpenDialogOpensFilesAndTheUnchangedUntitledPuzzleGoes)
{
    const QString a = puzzles + "/a.qlx";
    const QString b = puzzles + "/b.qlx";
    WriteFile(a, PuzzleBytes(6, 6, "AB"));
    WriteFile(b, PuzzleBytes(6, 6, "CD"));
    TMain* main = Start();
    ASSERT_EQ(main->PuzzleWindows().size(), 1);

    // Two files in one answer, with -1 to open them without taking a template's settings.
    dialogs.opens.push_back(TOpenDialogResult{{a, b}, -1});
    main->Open1Click();
    Settle();
    ASSERT_EQ(dialogs.openAsked.size(), 1);
    EXPECT_EQ(dialogs.openAsked[0].comboItems, (QStringList{"Default", "Small"}));
    EXPECT_EQ(dialogs.openAsked[0].comboCaption, QStringLiteral("Abrir con config. desde:"));
    EXPECT_EQ(dialogs.openAsked[0].title, QStringLiteral("Abrir Archivo de Crucigrama"));
    EXPECT_TRUE(dialogs.openAsked[0].multiSelect);
    // Both files are listed in the order chosen, and the untitled puzzle is gone because nothing
    // had been typed in it.
    EXPECT_EQ(Captions(main), (QStringList{"a", "b"}));
    // Opening through the dialog moves the process to the folder of the files, which later decides
    // how recent file names are shortened.
    EXPECT_EQ(QDir::currentPath(), puzzles);

    // A file already open: Cancel skips it, OK opens a copy.
    MsgBoxes().Queue(IDCANCEL);
    dialogs.opens.push_back(TOpenDialogResult{{a}, -1});
    main->Open1Click();
    // Still two windows: after Cancel the file that was already open gets no second one.
    EXPECT_EQ(main->PuzzleWindows().size(), 2);
    EXPECT_TRUE(AskedTexts().join("|").contains("ya está abierto"));
    MsgBoxes().Queue(IDOK);
    dialogs.opens.push_back(TOpenDialogResult{{a}, -1});
    main->Open1Click();
    // Two windows before and one more now, so the copy stands beside the window that already shows
    // the file.
    EXPECT_EQ(main->PuzzleWindows().size(), 3);
}

TEST_F(PuzzleWindowTest, ChangedUntitledPuzzleStaysWhenAFileOpens)
{
    const QString a = puzzles + "/a.qlx";
    WriteFile(a, PuzzleBytes(6, 6, "AB"));
    TMain* main = Start();
    TGrid* untitled = main->PuzzleWindows()[0]->TheGrid;
    // One typed letter marks the puzzle as changed. That is the only difference from the test
    // above, where the untitled window goes away.
    untitled->PutChar("Z", untitled->GetSq(1, 1));
    ASSERT_TRUE(untitled->HasChanged());
    dialogs.opens.push_back(TOpenDialogResult{{a}, -1});
    main->Open1Click();
    Settle();
    // One untitled window plus one for the file. Closing the untitled one here would lose the
    // typed letter.
    EXPECT_EQ(main->PuzzleWindows().size(), 2);
}

TEST_F(PuzzleWindowTest, OpenWithTemplateTakesTheTemplatesSettingsAndKeepsTheGrid)
{
    const QString a = puzzles + "/a.qlx";
    WriteFile(a, PuzzleBytes(6, 6, "AB", "Mine"));
    TMain* main = Start();
    dialogs.opens.push_back(TOpenDialogResult{{a}, 1}); // "Small"
    main->Open1Click();
    Settle();
    const QList<TCWWin*> windows = main->PuzzleWindows();
    ASSERT_EQ(windows.size(), 1);
    TGrid* g = windows[0]->TheGrid;
    // The template is 5 by 4 and the file 6 by 6, so a width of 6 can only come from the file.
    EXPECT_EQ(g->xmax(), 6) << "the template's size is not taken";
    EXPECT_EQ(FirstRow(*g, 2), QStringLiteral("AB"));
    EXPECT_EQ(g->FileState().OrigTemplate, QStringLiteral("Small"));
    // The puzzle keeps its own path although its settings came from a template; with the
    // template's path here, a save would aim at the template.
    EXPECT_EQ(g->FileState().FName, a);
}

// Each refused case spoils one thing in an otherwise good 5 by 5 file or gives it a wrong
// extension, and must end the same way: one message that names the file, EAbort, a null form and
// an unchanged number of windows.
TEST_F(PuzzleWindowTest, HeaderErrorsGiveTheirMessagesAndOpenNothing)
{
    const QByteArray good = PuzzleBytes(5, 5, "X");
    QByteArray badMagic = good;
    // Changing a single byte of the four that open a native file is enough for it to be refused.
    badMagic[0] = 0x12;
    QByteArray tooWide = good;
    // Width is stored at offset 12 and height at 16, behind the two version numbers. With 1 to 50
    // allowed, 51 and 0 are the nearest values outside the range, so a limit that is off by one
    // shows up.
    qToLittleEndian<qint32>(51, tooWide.data() + 12);
    QByteArray zeroHigh = good;
    qToLittleEndian<qint32>(0, zeroHigh.data() + 16);
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message; // empty: opens
    };
    const QString sizeMessage = QStringLiteral("se admiten de 1 a 50");
    // The version pairs differ only in the second number: 11/11 is refused and 11/10 opens, so the
    // version the file asks for decides, not the one it was written with. The file cut to 30 bytes
    // keeps its version and size fields, which end at byte 20, and fails in what follows. The .doc
    // holds good bytes and is refused for its extension.
    const std::vector<Case> cases = {
        {"magic.qlx", badMagic, "Archivo Quorlex no válido"},
        {"newer.qlx", WithHeader(good, 11, 11), "El archivo necesita una versión superior del Quorlex"},
        {"readable.qlx", WithHeader(good, 11, 10), ""},
        {"wide.qlx", tooWide, sizeMessage},
        {"flat.qlx", zeroHigh, sizeMessage},
        {"body.qlx", good.left(30), "No se pudo abrir el archivo."},
        {"notes.doc", good, "No es un archivo de crucigrama"},
    };
    TMain* main = Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Boxes add up over a test, so the list is emptied for each case; otherwise the count of
        // one below would hold for the first case only.
        MsgBoxes().Clear();
        const QString file = puzzles + "/" + c.name;
        WriteFile(file, c.bytes);
        // Counted anew for each case, so the check does not depend on the windows that earlier
        // cases left.
        const int before = int(main->PuzzleWindows().size());
        TCWWin* form = nullptr;
        if (c.message.isEmpty()) {
            main->OpenFile(file, false, false, form);
            EXPECT_NE(form, nullptr);
            EXPECT_TRUE(MsgBoxes().Asked().empty());
            form->close();
            Settle();
            continue;
        }
        // The user has already been told when EAbort leaves OpenFile, so the exception only
        // carries the failure to the caller. The form variable must stay null, as there is no
        // window to point to.
        EXPECT_THROW(main->OpenFile(file, false, false, form), EAbort);
        Settle();
        EXPECT_EQ(form, nullptr);
        EXPECT_EQ(int(main->PuzzleWindows().size()), before);
        ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
        const QString text = MsgBoxes().Asked()[0].text;
        EXPECT_TRUE(text.contains(c.message)) << text.toStdString();
        // Which file, and what the program took it for.
        EXPECT_TRUE(text.contains(QStringLiteral("«%1»").arg(QDir::toNativeSeparators(file)))) << text.toStdString();
        // The phrase naming the expected kind of file is checked for the .qlx cases alone; the
        // .doc is turned away for its name.
        if (file.endsWith(QStringLiteral(".qlx"))) {
            EXPECT_TRUE(text.contains(QStringLiteral("se esperaba un rompecabezas de Quorlex"))) << text.toStdString();
        }
    }
}

// A file of zero bytes is not an error. It opens as a new 15 by 15 puzzle of the default template,
// but keeps the path it was opened with instead of being untitled.
TEST_F(PuzzleWindowTest, EmptyFileOpensTheDefaultTemplateUnderItsName)
{
    const QString file = puzzles + "/empty.qlx";
    WriteFile(file, QByteArray());
    TMain* main = Start({file});
    const QList<TCWWin*> windows = main->PuzzleWindows();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows[0]->TheGrid->xmax(), 15);
    EXPECT_EQ(windows[0]->TheGrid->FileState().FName, file);
    EXPECT_EQ(windows[0]->windowTitle(), QStringLiteral("empty"));
}

TEST_F(PuzzleWindowTest, RecentFilesFollowClosedWindowsAndPersist)
{
    TMain* main = Start();
    QStringList files;
    // Each window is closed before the next file opens, since a file joins the recent list when
    // its window closes.
    for (int i = 1; i <= 6; ++i) {
        files << puzzles + QStringLiteral("/p%1.qlx").arg(i);
        WriteFile(files.last(), PuzzleBytes(4, 4, "A"));
        TCWWin* form = nullptr;
        main->OpenFile(files.last(), false, false, form);
        ASSERT_NE(form, nullptr);
        form->close();
        Settle();
    }
    // Six files closed but five kept, newest first: p6, p5, p4, p3, p2. The oldest, p1, has fallen
    // off the end.
    EXPECT_EQ(main->S.RecentFiles, (QStringList{files[5], files[4], files[3], files[2], files[1]}));
    main->FileMenuClick();
    auto* first = main->FileMenu->findChild<QAction*>("Recent1");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    // The "&1" makes the digit the menu entry's shortcut key.
    EXPECT_EQ(first->text(), QStringLiteral("&1 p6")); // the current folder is the puzzle folder

    // A file that disappeared is dropped when the menu opens.
    QFile::remove(files[4]);
    main->FileMenuClick();
    // Five entries less the removed p5 leaves four: p6, p4, p3, p2. The entry for p1 does not come
    // back to fill the gap.
    EXPECT_EQ(main->S.RecentFiles.size(), 4);

    // Reopening takes the entry off the list until its window closes again.
    main->ReopenFile(0);
    Settle();
    EXPECT_FALSE(main->S.RecentFiles.contains(files[5]));
    startup->Main()->PuzzleWindows().last()->close();
    Settle();
    // Closing puts p6 at the front again, so the list is back at the four entries that are then
    // stored.
    EXPECT_EQ(main->S.RecentFiles.first(), files[5]);

    // Calls the main window's shut-down work directly, so that what it stores can be read from the
    // registry while the test still holds the program.
    main->DoOnDestroy();
    TRegistry reg(HKEY_CURRENT_USER);
    ASSERT_TRUE(reg.OpenKey(kProductKey, false));
    // The count is stored beside the names, which are numbered from 0 in list order. A reader
    // needs the count to know how many File_ values belong to the list.
    EXPECT_EQ(reg.ReadInteger("Recent Files"), 4);
    EXPECT_EQ(reg.ReadString("File_0"), files[5]);
}

// As a user does it: a saved puzzle's window closed, the program closed
// and started again; the File menu and the wizard offer the puzzle.
TEST_F(PuzzleWindowTest, AClosedPuzzleIsARecentFileAfterARestart)
{
    const QString file = puzzles + QStringLiteral("/reciente.qlx");
    WriteFile(file, PuzzleBytes(4, 4, "A"));
    {
        TMain* main = Start();
        ASSERT_NE(main, nullptr);
        TCWWin* form = nullptr;
        main->OpenFile(file, false, false, form);
        ASSERT_NE(form, nullptr);
        form->close();
        Settle();
        main->close();
        Settle();
        // The first program must be gone completely before the second starts, so that the recent
        // file can only come from what was stored.
        startup.reset();
        Settle();
    }
    TMain* main = Start();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->S.RecentFiles, QStringList{file});
    main->FileMenuClick();
    auto* first = main->FileMenu->findChild<QAction*>("Recent1");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    // Only the end is compared, because the folder part shown before the name depends on the
    // current folder.
    EXPECT_TRUE(first->text().endsWith(QStringLiteral("reciente"))) << first->text().toStdString();
    TMainWizardHost host(main);
    // The start wizard gets its recent files through this host, so the stored entry has to reach
    // it as well as the menu.
    EXPECT_EQ(host.RecentFiles().size(), 1);
}

TEST_F(PuzzleWindowTest, SaveWritesTheNativeFileAndReplacesTheBackupEachTime)
{
    const QString file = puzzles + "/s.qlx";
    const QString bak = puzzles + "/s.BAK";
    WriteFile(file, PuzzleBytes(5, 5, "A"));
    // A backup left from earlier must not stop the save or survive it; the first save below has to
    // replace it.
    WriteFile(bak, "stale backup");
    TMain* main = Start({file});
    TCWWin* w = main->PuzzleWindows().first();
    // Read before the save, since afterwards these bytes exist only in the backup.
    const QByteArray original = ReadFile(file);

    w->TheGrid->PutChar("B", w->TheGrid->GetSq(2, 1));
    ASSERT_TRUE(w->FileSave(false));
    EXPECT_FALSE(w->TheGrid->HasChanged());
    EXPECT_EQ(ReadFile(bak), original) << "the backup is the previous file";
    const QByteArray second = ReadFile(file);

    w->TheGrid->PutChar("C", w->TheGrid->GetSq(3, 1));
    ASSERT_TRUE(w->FileSave(false));
    // The backup holds one step back: after the second save it is the result of the first, "AB",
    // while the file itself has "ABC".
    EXPECT_EQ(ReadFile(bak), second) << "the backup follows every save";

    // What was written opens again with the letters.
    TCWWin* again = nullptr;
    // The file is still open in the first window, so opening it again raises the question that
    // this answer is for.
    MsgBoxes().Queue(IDOK); // open a second copy
    main->OpenFile(file, false, false, again);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(FirstRow(*again->TheGrid, 3), QStringLiteral("ABC"));
    // No temporary files are left beside the puzzle.
    EXPECT_EQ(QDir(puzzles).entryList(QDir::Files), (QStringList{"s.BAK", "s.qlx"}));
}

TEST_F(PuzzleWindowTest, SaveAsksBeforeOverwritingAFileChangedOnDisk)
{
    const QString file = puzzles + "/c.qlx";
    WriteFile(file, PuzzleBytes(5, 5, "A"));
    TMain* main = Start({file});
    TCWWin* w = main->PuzzleWindows().first();
    const QByteArray other = PuzzleBytes(5, 5, "OTHER");
    // Stands for another program writing the file while the puzzle is open.
    WriteFile(file, other);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The time is moved five seconds ahead because the write above can fall so close to the
    // opening that the two times might not differ. Qt changes a file's time only through an open
    // file, hence the open before it.
    f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
    f.close();
    w->TheGrid->PutChar("B", w->TheGrid->GetSq(2, 1));

    MsgBoxes().Queue(IDNO);
    // No leaves everything as it was: the other program's bytes stay on disk and the puzzle still
    // counts as changed, so nothing is lost on either side.
    EXPECT_FALSE(w->FileSave(false));
    EXPECT_TRUE(AskedTexts().join("|").contains("El archivo ha cambiado en el disco"));
    EXPECT_EQ(ReadFile(file), other);
    EXPECT_TRUE(w->TheGrid->HasChanged());

    MsgBoxes().Queue(IDYES);
    EXPECT_TRUE(w->FileSave(false));
    // Yes overwrites the foreign contents with the puzzle.
    EXPECT_NE(ReadFile(file), other);
}

TEST_F(PuzzleWindowTest, SaveAsNamesTheUntitledPuzzleAndAFailedSaveKeepsTheOldName)
{
    TMain* main = Start();
    TCWWin* w = main->PuzzleWindows().first();
    // The name that Save As proposes for a puzzle without a file; it is checked in the recorded
    // request below.
    w->TheGrid->FileState().DefFName = "Mi puzzle";
    w->TheGrid->PutChar("Q", w->TheGrid->GetSq(1, 1));

    // Cancelled: nothing changes.
    dialogs.saves.push_back(std::nullopt);
    EXPECT_FALSE(w->FileSave(false)) << "an untitled puzzle goes to Save As";
    ASSERT_EQ(dialogs.saveAsked.size(), 1);
    EXPECT_EQ(dialogs.saveAsked[0].fileName, QStringLiteral("Mi puzzle"));
    EXPECT_EQ(dialogs.saveAsked[0].title, QStringLiteral("Guardar Como"));
    // A cancelled Save As must leave the untitled name in place, or the next save would take the
    // puzzle for one that has a file.
    EXPECT_EQ(w->TheGrid->FileState().FName, QStringLiteral("Sin título"));

    // A folder that does not exist: the error, then Save As again (cancelled).
    dialogs.saves.push_back(puzzles + "/missing/x.qlx");
    dialogs.saves.push_back(std::nullopt);
    // Uses up both queued answers: the first path cannot be written, so after the error the dialog
    // comes up a second time and is cancelled there.
    EXPECT_FALSE(w->Saveas1Click());
    EXPECT_EQ(w->TheGrid->FileState().FName, QStringLiteral("Sin título"));
    EXPECT_TRUE(w->TheGrid->HasChanged());
    // One box for the whole test so far, which is the write error; the two cancelled dialogs
    // raised none.
    EXPECT_EQ(MsgBoxes().Asked().size(), 1u);

    // A name without extension gets ".qlx".
    dialogs.saves.push_back(puzzles + "/named");
    EXPECT_TRUE(w->Saveas1Click());
    // The stored name is the one with the extension added, and it changes only with this
    // successful save.
    EXPECT_EQ(w->TheGrid->FileState().FName, puzzles + "/named.qlx");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("named"));
    EXPECT_FALSE(w->TheGrid->HasChanged());
    // The first four bytes mark a native puzzle file, so the added extension and the written
    // format agree.
    EXPECT_EQ(ReadFile(puzzles + "/named.qlx").left(4), QByteArray::fromHex("a544ef01"));
}

TEST_F(PuzzleWindowTest, SaveAsTemplateWritesATemplateAndClearsOnlyTheCopy)
{
    const QString file = puzzles + "/t.qlx";
    WriteFile(file, PuzzleBytes(6, 5, "ABC", "Title"));
    TMain* main = Start({file});
    TCWWin* w = main->PuzzleWindows().first();
    w->TheGrid->PutChar("D", w->TheGrid->GetSq(4, 1));
    ASSERT_TRUE(w->TheGrid->HasChanged());

    // A typed name with a folder in it is refused.
    dialogs.templates.push_back(TTemplateDialogResult{"../evil", false, false});
    w->SaveasTem();
    // The name would lead one folder up from the templates; nothing may be written there, and the
    // user gets one message.
    EXPECT_FALSE(QFile::exists(templates + "/../evil.ctm"));
    EXPECT_EQ(MsgBoxes().Asked().size(), 1u);

    // The second field asks for a cleared template. The clearing is done on a copy of the puzzle,
    // so the checks below look at both the template and the window that was left.
    dialogs.templates.push_back(TTemplateDialogResult{"Empty", true, true});
    w->SaveasTem();
    ASSERT_EQ(dialogs.templateAsked.size(), 2);
    EXPECT_TRUE(dialogs.templateAsked[1].clearAllEnabled);
    EXPECT_TRUE(main->TemplateList.Contains("Empty"));
    // The size comes back as width and then height; 6 by 5 would show the two being swapped, which
    // a square puzzle could not.
    EXPECT_EQ(TTemplate(templates + "/Empty.ctm").GetDefSizes(), QPoint(6, 5));
    // The puzzle itself keeps everything, its name and its changed state.
    EXPECT_EQ(FirstRow(*w->TheGrid, 4), QStringLiteral("ABCD"));
    EXPECT_EQ(w->TheGrid->Texts().TitleText, QStringLiteral("Title"));
    EXPECT_EQ(w->TheGrid->FileState().FName, file);
    EXPECT_TRUE(w->TheGrid->HasChanged());
    EXPECT_EQ(main->PuzzleWindows().size(), 1) << "the hidden copy is gone";

    // Makes a new puzzle from the template by its index in the list, to see what the template
    // really holds rather than trust the saved file's presence.
    TCWWin* t = main->GetNewForm(main->TemplateList.IndexOf("Empty"), QPoint(0, 0), QString());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(FirstRow(*t->TheGrid, 4), QString());
    EXPECT_EQ(t->TheGrid->Texts().TitleText, QString());
    EXPECT_EQ(t->TheGrid->FileState().OrigTemplate, QStringLiteral("Empty"));
    EXPECT_TRUE(t->windowTitle().startsWith(QStringLiteral("Sin título")));

    // Without clearing, and replacing the name: the question, then the file.
    MsgBoxes().Clear();
    MsgBoxes().Queue(IDYES);
    // The name differs from the existing "Empty" only in its case, yet it counts as taken and the
    // user is asked before it is replaced.
    dialogs.templates.push_back(TTemplateDialogResult{"empty", false, false});
    w->SaveasTem();
    EXPECT_TRUE(AskedTexts().join("|").contains("reemplazar empty"));
    // A list loaded afresh from the folder, so the check rests on the files and not on what the
    // running program remembers.
    TTemplateList list;
    list.Load(templates);
    EXPECT_TRUE(list.Contains("empty"));
    EXPECT_TRUE(w->TheGrid->HasChanged());
}

// Saving a template writes another file: the puzzle's own file has not
// changed on disk, and the next save of the puzzle goes ahead unasked.
TEST_F(PuzzleWindowTest, SavingATemplateLeavesThePuzzlesNextSaveUnasked)
{
    const QString file = puzzles + "/u.qlx";
    WriteFile(file, PuzzleBytes(5, 5, "ABC"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The puzzle's file is made an hour old. If saving a template stored the template's time as
    // the puzzle's, the two would differ by that hour and the next save would ask about a change
    // on disk.
    f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    f.close();
    TMain* main = Start({file});
    TCWWin* w = main->PuzzleWindows().first();
    // Covers the two ways a template is written: first from the puzzle itself, then from a cleared
    // copy.
    for (const bool clear : {false, true}) {
        SCOPED_TRACE(clear ? "cleared copy" : "the puzzle itself");
        dialogs.templates.push_back(TTemplateDialogResult{clear ? "Cleared" : "Kept", clear, false});
        w->SaveasTem();
        ASSERT_TRUE(QFile::exists(templates + (clear ? "/Cleared.ctm" : "/Kept.ctm")));
        MsgBoxes().Clear();
        // The first round adds "D" in column 4 and the second "E" in column 5, so each save has
        // something to write and the file ends as "ABCDE".
        w->TheGrid->PutChar(clear ? "E" : "D", w->TheGrid->GetSq(clear ? 5 : 4, 1));
        EXPECT_TRUE(w->FileSave(false));
        EXPECT_TRUE(MsgBoxes().Asked().empty()) << AskedTexts().join("|").toStdString();
    }
    // What the two saves wrote opens again.
    TCWWin* again = nullptr;
    MsgBoxes().Queue(IDOK);
    main->OpenFile(file, false, false, again);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(FirstRow(*again->TheGrid, 5), QStringLiteral("ABCDE"));
}

TEST_F(PuzzleWindowTest, ApplyingABadTemplateKeepsTheWindowItsNameAndCaption)
{
    const QString file = puzzles + "/k.qlx";
    WriteFile(file, PuzzleBytes(5, 5, "KEEP"));
    // Listed like any template because of its extension; its contents fail only when it is
    // applied.
    WriteFile(templates + "/Broken.ctm", "not a template at all");
    TMain* main = Start({file});
    main->LoadTemplateLists();
    TCWWin* w = main->PuzzleWindows().first();
    dialogs.templates.push_back(TTemplateDialogResult{"Broken", false, false});
    w->ApplyTem();
    Settle();
    ASSERT_EQ(main->PuzzleWindows().size(), 1);
    // The same window object has to survive, not a new one with the same title.
    EXPECT_EQ(main->PuzzleWindows().first(), w);
    EXPECT_EQ(w->TheGrid->FileState().FName, file);
    // Only the start is compared, so that a star for a changed puzzle does not matter here.
    EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("k")));
    EXPECT_EQ(FirstRow(*w->TheGrid, 4), QStringLiteral("KEEP"));
    EXPECT_TRUE(AskedTexts().join("|").contains("Archivo Quorlex no válido"));

    // A good template is laid over the puzzle.
    MsgBoxes().Clear();
    dialogs.templates.push_back(TTemplateDialogResult{"Small", false, false});
    w->ApplyTem();
    EXPECT_EQ(w->TheGrid->FileState().OrigTemplate, QStringLiteral("Small"));
    EXPECT_EQ(w->TheGrid->FileState().FName, file);
    EXPECT_EQ(FirstRow(*w->TheGrid, 4), QStringLiteral("KEEP"));
    // Applying a template changes the puzzle's settings, so it counts as a change to be saved even
    // though no letter moved.
    EXPECT_TRUE(w->TheGrid->HasChanged());
    EXPECT_TRUE(MsgBoxes().Asked().empty());
}

TEST_F(PuzzleWindowTest, CloseQueryKeepsTheWindowUnlessThePuzzleIsSavedOrGivenUp)
{
    TMain* main = Start();
    TCWWin* w = main->PuzzleWindows().first();
    w->TheGrid->PutChar("A", w->TheGrid->GetSq(1, 1));

    MsgBoxes().Queue(IDCANCEL);
    // A false result means the window refused to close. Cancel keeps the window and asks for no
    // file name.
    EXPECT_FALSE(w->close());
    EXPECT_EQ(MsgBoxes().Asked().back().caption, QStringLiteral("El rompecabezas ha cambiado"));
    EXPECT_EQ(MsgBoxes().Asked().back().text, QStringLiteral("¿Desea guardar Sin título?"));

    // Yes, but Save As is cancelled: the puzzle is not on disk, the window stays.
    MsgBoxes().Queue(IDYES);
    // An untitled puzzle goes from Yes to Save As, so this close needs two answers: one for the
    // question and one for the dialog.
    dialogs.saves.push_back(std::nullopt);
    EXPECT_FALSE(w->close());
    Settle();
    ASSERT_EQ(main->PuzzleWindows().size(), 1);

    // Yes and a successful save: closed, and listed as recent.
    MsgBoxes().Queue(IDYES);
    dialogs.saves.push_back(puzzles + "/closing.qlx");
    EXPECT_TRUE(w->close());
    Settle();
    EXPECT_TRUE(main->PuzzleWindows().isEmpty());
    EXPECT_TRUE(QFile::exists(puzzles + "/closing.qlx"));
    // value(0) gives an empty string when the list is empty, so a failure shows as a wrong name
    // instead of stopping the program.
    EXPECT_EQ(main->S.RecentFiles.value(0), puzzles + "/closing.qlx");
}

TEST_F(PuzzleWindowTest, CloseWithoutSavingLosesOnlyWhatTheUserGaveUp)
{
    TMain* main = Start();
    TCWWin* w = main->PuzzleWindows().first();
    w->TheGrid->PutChar("A", w->TheGrid->GetSq(1, 1));
    MsgBoxes().Queue(IDNO);
    // With No the window closes without any file dialog; no save answer is queued for one.
    EXPECT_TRUE(w->close());
    Settle();
    EXPECT_TRUE(main->PuzzleWindows().isEmpty());
    EXPECT_TRUE(main->S.RecentFiles.isEmpty()) << "an untitled puzzle is not a recent file";
}

TEST_F(PuzzleWindowTest, DroppedFileOpensAndAnUnknownOneIsRefused)
{
    const QString a = puzzles + "/drop.qlx";
    WriteFile(a, PuzzleBytes(5, 5, "D"));
    TMain* main = Start();
    // Only the first of the two opens. The exact list of messages at the end of the test shows
    // that the second, which is not on disk, raises none.
    main->DropFiles({a, puzzles + "/ignored.qlx"});
    Settle();
    EXPECT_EQ(Captions(main), (QStringList{"drop"}));
    main->PuzzleWindows().first()->close();
    Settle();
    main->DropFiles({puzzles + "/picture.png"});
    EXPECT_EQ(AskedTexts(),
              (QStringList{QStringLiteral("No es un archivo de crucigrama\n\n«%1»")
                               .arg(QDir::toNativeSeparators(puzzles + "/picture.png"))}));
}

TEST_F(PuzzleWindowTest, ADroppedPictureIsPlacedThroughTheDialogAndDeletedByDoubleClick)
{
    const QString png = puzzles + "/photo.png";
    // The width of 61 and height of 30 feed the size calculation further down, so they have to
    // change together with it.
    QImage photo(61, 30, QImage::Format_RGB32);
    photo.fill(Qt::darkCyan);
    ASSERT_TRUE(photo.save(png));
    TMain* main = Start();
    TCWWin* w = main->PuzzleWindows().first();
    TGrid& g = *w->TheGrid;
    g.SetCursorPos({2, 2});
    // The paste dialog comes up sized from the picture; OK places it.
    QString caption;
    // The button of the dialog the test presses, and what the dialog was.
    const char* press = "Button1";
    // One responder serves both dialogs of the test. It reads press and writes caption through
    // references, so changing press later makes it push another button. An unexpected dialog is
    // rejected, which ends it instead of leaving the test waiting.
    ModalAnswers paste([&](QDialog& dialog) {
        auto* d = qobject_cast<TPasteDi*>(&dialog);
        EXPECT_TRUE(d) << dialog.objectName().toStdString();
        if (!d)
            return int(QDialog::Rejected);
        caption = d->windowTitle();
        d->findChild<QPushButton*>(QString::fromLatin1(press))->click();
        return d->result();
    });
    main->DropFiles({png});
    Settle();
    EXPECT_EQ(caption, "Pegar imagen desde el portapapeles");
    ASSERT_EQ(g.PasteImages.size(), 1u);
    const TPasteImage& p = *g.PasteImages[0];
    // The cell size at 100 % zoom, kept at 1 or more because the next line divides by it.
    const int cell = std::max(1, g.Layout().CellSize * 100 / g.Look().Zoom);
    // Rounds the picture up to whole squares and limits it to the room from square 2 on. With a
    // cell of 30, 61 pixels need (61 - 1) / 30 + 1 = 3 columns and 30 pixels need 29 / 30 + 1 = 1
    // row. In a 15 by 15 grid at most 14 fit, columns 2 to 15.
    const int w0 = std::min((61 - 1) / cell + 1, g.xmax() - 1), h0 = std::min((30 - 1) / cell + 1, g.ymax() - 1);
    EXPECT_EQ(QRect(p.ImageX, p.ImageY, p.ImageW, p.ImageH), QRect(2, 2, w0, h0));
    EXPECT_EQ(g.GetSq(2, 2)->BlockType(), TBlock::PictureVoid);

    // A double-click on the picture opens its properties; "&Eliminar"
    // frees its squares.
    caption.clear();
    // From here on the responder presses the delete button. The caption was emptied first, so text
    // in it proves that a dialog came up again.
    press = "DeleteButton";
    const int o = g.DrawOriginOffset();
    // The middle of square (2,2): past the grid's origin, one whole cell for square 1 and then
    // half a cell. This is the square where the picture begins.
    const QPoint at(o + g.Layout().CellSize + g.Layout().CellSize / 2,
                    o + g.Layout().CellSize + g.Layout().CellSize / 2);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(at), QPointF(w->Control->mapToGlobal(at)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w->Control, &dbl);
    Settle();
    EXPECT_FALSE(caption.isEmpty()) << "the properties did not open";
    EXPECT_TRUE(g.PasteImages.empty());
    // The square was a picture void before; deleting the picture must turn it back into a usable
    // blank square.
    EXPECT_TRUE(g.GetSq(2, 2)->IsBlank());
}

TEST_F(PuzzleWindowTest, FileNamesOfTheCommandLineAreTakenFromTheStartingFolder)
{
    // Changes the folder that relative names are resolved against; TearDown sets the old one
    // again.
    QDir::setCurrent(puzzles);
    // Relative names are joined to the current folder, also with a subfolder in them, while an
    // absolute name passes through unchanged.
    EXPECT_EQ(AbsoluteFileArgs({"a.qlx", "sub/b.qlx", "/abs/c.qlx"}),
              (QStringList{puzzles + "/a.qlx", puzzles + "/sub/b.qlx", "/abs/c.qlx"}));
    // After "-E" come macro lines, not file names.
    EXPECT_EQ(AbsoluteFileArgs({"-E", "[OPEN(\"a.qlx\")]", "b"}), (QStringList{"-E", "[OPEN(\"a.qlx\")]", "b"}));
    // A name that starts with "-" is a name too; "--" ends the options
    // once, so a file called "-E" or "--" can be named after it.
    EXPECT_EQ(AbsoluteFileArgs({"-t.xml"}), (QStringList{puzzles + "/-t.xml"}));
    EXPECT_EQ(AbsoluteFileArgs({"--", "-E", "--"}), (QStringList{puzzles + "/-E", puzzles + "/--"}));
    EXPECT_EQ(AbsoluteFileArgs({"a.qlx", "--", "-b"}), (QStringList{puzzles + "/a.qlx", puzzles + "/-b"}));
    WriteFile(puzzles + "/rel.qlx", PuzzleBytes(5, 5, "R"));
    // Runs the conversion together with a real start, to show that the result is a name the
    // program can open.
    TMain* main = Start(AbsoluteFileArgs({"rel.qlx"}));
    ASSERT_EQ(main->PuzzleWindows().size(), 1);
    EXPECT_EQ(main->PuzzleWindows()[0]->TheGrid->FileState().FName, puzzles + "/rel.qlx");
}

TEST(RecentFilesDisplay, ShortFormOfNames)
{
    // This test runs without the fixture, so it keeps the current folder and restores it itself at
    // the end.
    const QString cwd = QDir::currentPath();
    const QString here = TempDir();
    ASSERT_TRUE(QDir::setCurrent(here));
    const struct {
        QString name, shown;
    } cases[] = {
        {here + "/here.qlx", "here"},
        {"/tmp/x.qlx", "/tmp/x"},
        {"/home/someone/puzzles/2024/june.qlx", "/home/someone/.../june"},
        {"/averyveryverylongfolder/june.qlx", "/averyveryveryl/.../june"},
    };
    // The cases go from short to long: a file in the current folder shows as its bare name, and a
    // short path only loses its extension. Longer paths keep their beginning and the file name
    // with "/.../" between them. "/home/someone" ends at a whole folder, while the last case is
    // cut after 15 characters because its first folder alone is longer.
    for (const auto& c : cases)
        EXPECT_EQ(ShortenPathForDisplay(c.name), c.shown) << c.name.toStdString();
    QDir::setCurrent(cwd);
}

TEST_F(PuzzleWindowTest, StyleCheckColoursATypedTwoLetterWordAfterTheWait)
{
    // A puzzle stored with the American style rules: its top row holds a
    // two-letter slot.
    TGrid stored(3, 4);
    // A space puts a block on the square. The grid has 3 rows and 4 columns, so the block in
    // column 3 leaves columns 1 and 2 as a two-letter slot in the top row.
    stored.PutChar(QStringLiteral(" "), stored.GetSq(3, 1));
    stored.Fill().StyleCheck = TStyleCheck::Check_US;
    stored.Fill().StyleCheckSet = DefaultStyleCheckSet(TStyleCheck::Check_US);
    const QString file = puzzles + "/style.qlx";
    WriteFile(file, GridBytes(stored));

    TMain* main = Start({file});
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(main->PuzzleWindows().size(), 1);
    TCWWin* win = main->PuzzleWindows()[0];
    TGrid* g = win->TheGrid;
    // The rules travel inside the puzzle file; without them the colouring below could not happen.
    ASSERT_EQ(g->Fill().StyleCheck, TStyleCheck::Check_US);
    QWidget* control = win->findChild<QWidget*>("Grid");
    ASSERT_NE(control, nullptr);
    g->SetCursorPos({1, 1});
    g->SetCurDirec(true);
    for (const char* key : {"A", "T"}) {
        // The key code is 0 and only the text carries the letter, so this checks that typing goes
        // by the text of the event.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromLatin1(key));
        QCoreApplication::sendEvent(control, &press);
    }
    EXPECT_EQ(FirstRow(*g, 2), QStringLiteral("AT"));
    EXPECT_EQ(g->GetSq(1, 1)->StatusColor(), clNone); // not before the wait
    ASSERT_NE(g->ChangeTimer(), nullptr);
    EXPECT_TRUE(g->ChangeTimer()->isActive());
    EXPECT_EQ(g->ChangeTimer()->interval(), 400);
    // Calls the handler directly instead of waiting the 400 ms, so the result does not depend on
    // the clock.
    g->ChangeTimerTimer();
    // Both squares of the short word are coloured, not just the one typed last.
    EXPECT_EQ(g->GetSq(1, 1)->StatusColor(), main->S.StyleCheckCol);
    EXPECT_EQ(g->GetSq(2, 1)->StatusColor(), main->S.StyleCheckCol);
    EXPECT_EQ(main->statusBar()->currentMessage(),
              QStringLiteral("Violaciones resaltadas de estilo de grilla (Opción menú grilla)"));
}

// ---------------------------------------------------------------- the window as a user meets it

namespace {

// Builds a puzzle in memory, lets setUp change it and returns its file bytes, so a test can set
// options that PuzzleBytes has no argument for. The grid's constructor takes the height first,
// hence the swapped order.
QByteArray GridFileBytes(int w, int h, const std::function<void(TGrid&)>& setUp)
{
    TGrid g(h, w);
    setUp(g);
    return GridBytes(g);
}

// Sends a key press and its release straight to the widget; both are handled before the function
// returns, whatever window has the focus. Letters and digits have to be passed as text too,
// because the text is empty by default.
void Press(QWidget* target, int key, const QString& text = QString(), Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QCoreApplication::sendEvent(target, &release);
}

// The cursor cell lies wholly inside the part of the window that shows the grid.
bool CursorCellShown(TCWWin* w)
{
    // Returns false without a scroll area, so a renamed widget fails the test rather than passing
    // it.
    auto* area = w->findChild<QScrollArea*>(QStringLiteral("GridScroll"));
    if (!area)
        return false;
    QWidget* viewport = area->viewport();
    const TGrid& g = *w->TheGrid;
    const int cs = g.Layout().CellSize, off = g.DrawOriginOffset();
    const QPoint c = g.CursorPos();
    // The cursor counts from 1, so its cell starts (x - 1) cells after the origin: with cells of
    // 30, column 3 starts 60 past it. The point is mapped to the viewport, which takes the
    // scrolling into account, and contains() then asks for the entire cell.
    const QRect cell(w->Control->mapTo(viewport, QPoint(off + (c.x() - 1) * cs, off + (c.y() - 1) * cs)),
                     QSize(cs, cs));
    return viewport->rect().contains(cell);
}

} // namespace

TEST_F(PuzzleWindowTest, TypingAndArrowsKeepTheCursorInViewOnALargeGrid)
{
    const QString file = puzzles + "/big.qlx";
    WriteFile(file, PuzzleBytes(25, 25, QString()));
    TMain* main = Start({file});
    // Small enough that 25 columns and rows cannot fit; the check on the grid's width below
    // confirms it, as otherwise nothing would scroll and the test would prove nothing.
    main->resize(420, 360);
    Settle();
    TCWWin* w = main->PuzzleWindows().first();
    ASSERT_GT(w->Control->width(), 420) << "the grid must not fit";
    auto* area = w->findChild<QScrollArea*>(QStringLiteral("GridScroll"));
    ASSERT_TRUE(area);
    // One step of a scroll bar is one cell, so the grid moves by whole squares.
    EXPECT_EQ(area->horizontalScrollBar()->singleStep(), w->TheGrid->Layout().CellSize);
    EXPECT_EQ(area->verticalScrollBar()->singleStep(), w->TheGrid->Layout().CellSize);

    // Each letter moves the cursor one column, so 24 letters take it from column 1 to 25. The view
    // is checked after each one, because a cursor that leaves it for a moment would not show at
    // the end.
    for (int i = 0; i < 24; ++i) {
        Press(w->Control, Qt::Key_A, QStringLiteral("a"));
        ASSERT_TRUE(CursorCellShown(w)) << "typing, column " << w->TheGrid->CursorPos().x();
    }
    EXPECT_EQ(w->TheGrid->CursorPos(), QPoint(25, 1));
    EXPECT_GT(area->horizontalScrollBar()->value(), 0);
    Press(w->Control, Qt::Key_Down); // turns the direction first
    // With the direction turned by the key before, 24 steps lead from row 1 to row 25.
    for (int i = 0; i < 24; ++i) {
        Press(w->Control, Qt::Key_Down);
        ASSERT_TRUE(CursorCellShown(w)) << "down, row " << w->TheGrid->CursorPos().y();
    }
    EXPECT_EQ(w->TheGrid->CursorPos(), QPoint(25, 25));
    // Only the view is checked on the way left; the Ctrl+Home that follows sets a known position
    // again.
    for (int i = 0; i < 24; ++i) {
        Press(w->Control, Qt::Key_Left);
        ASSERT_TRUE(CursorCellShown(w)) << "left, column " << w->TheGrid->CursorPos().x();
    }
    Press(w->Control, Qt::Key_Home, QString(), Qt::ControlModifier);
    EXPECT_EQ(w->TheGrid->CursorPos(), QPoint(1, 1));
    EXPECT_TRUE(CursorCellShown(w));
    Press(w->Control, Qt::Key_End, QString(), Qt::ControlModifier);
    EXPECT_EQ(w->TheGrid->CursorPos(), QPoint(25, 25));
    EXPECT_TRUE(CursorCellShown(w));
}

TEST_F(PuzzleWindowTest, RightWhileGoingDownTurnsTheDirectionUnlessSwitchedOff)
{
    TMain* main = Start();
    TCWWin* w = main->PuzzleWindows().first();
    TGrid& g = *w->TheGrid;
    g.SetCursorPos(QPoint(3, 3));
    g.SetCurDirec(false);
    // The first Right only turns the direction and leaves the cursor on (3,3); the second one
    // moves it to column 4.
    Press(w->Control, Qt::Key_Right);
    EXPECT_TRUE(g.CurDirec());
    EXPECT_EQ(g.CursorPos(), QPoint(3, 3));
    Press(w->Control, Qt::Key_Right);
    EXPECT_EQ(g.CursorPos(), QPoint(4, 3));

    main->S.RightDownToggle = false;
    g.SetCurDirec(false);
    // With the option off, the same key moves at once, from column 4 to 5, and the direction stays
    // down.
    Press(w->Control, Qt::Key_Right);
    EXPECT_FALSE(g.CurDirec());
    EXPECT_EQ(g.CursorPos(), QPoint(5, 3));
}

TEST_F(PuzzleWindowTest, CtrlWithADigitOrPlusTypesNothing)
{
    TMain* main = Start();
    TCWWin* w = main->PuzzleWindows().first();
    TGrid& g = *w->TheGrid;
    g.SetCursorPos(QPoint(2, 2));
    // The events carry the character as text, so it is the Ctrl key that keeps it out of the grid
    // and not a lack of text.
    Press(w->Control, Qt::Key_1, QStringLiteral("1"), Qt::ControlModifier);
    Press(w->Control, Qt::Key_Plus, QStringLiteral("+"), Qt::ControlModifier);
    Press(w->Control, Qt::Key_Equal, QStringLiteral("="), Qt::ControlModifier);
    EXPECT_EQ(g.GetSq(2, 2)->LetterText(), QString());
    EXPECT_EQ(g.CursorPos(), QPoint(2, 2));
    // The same key without Ctrl does type, which shows that the square and the events were fit for
    // typing all along.
    Press(w->Control, Qt::Key_1, QStringLiteral("1"));
    EXPECT_EQ(g.GetSq(2, 2)->LetterText(), QStringLiteral("1"));
}

TEST_F(PuzzleWindowTest, NumberedSidesShowTheirLabelsAndTheCopyrightLine)
{
    const QString labelled = puzzles + "/labels.qlx";
    WriteFile(labelled, GridFileBytes(6, 5, [](TGrid& g) {
                  g.Look().NumberedSides = true;
                  g.Look().CopyrightBelowGrid = true;
                  g.Texts().CopyText = QStringLiteral("© Ana 2026");
              }));
    const QString plain = puzzles + "/plain.qlx";
    // The same grid without labels, for comparison: its strips must hold no dark pixel at all.
    WriteFile(plain, GridFileBytes(6, 5, [](TGrid&) {}));
    TMain* main = Start({labelled, plain});
    Settle();
    ASSERT_EQ(main->PuzzleWindows().size(), 2);

    // Dark pixels in the strip above the grid and in the one left of it.
    auto inkAround = [](TCWWin* w) {
        QWidget* view = w->findChild<QScrollArea*>(QStringLiteral("GridScroll"))->viewport();
        const QImage img = view->grab().toImage();
        // The grid's place in the viewport gives the size of the strips: at.y() rows above it and
        // at.x() columns to its left. Each pixel darker than middle grey adds 1, and the upper
        // limits keep the reading inside the picture.
        const QPoint at = w->Control->mapTo(view, QPoint(0, 0));
        int ink = 0;
        for (int y = 0; y < at.y(); ++y)
            for (int x = at.x(); x < std::min(img.width(), at.x() + w->Control->width()); ++x)
                ink += qGray(img.pixel(x, y)) < 128;
        for (int y = at.y(); y < std::min(img.height(), at.y() + w->Control->height()); ++y)
            for (int x = 0; x < at.x(); ++x)
                ink += qGray(img.pixel(x, y)) < 128;
        return ink;
    };
    TCWWin* withLabels = main->PuzzleWindows()[0];
    TCWWin* without = main->PuzzleWindows()[1];
    // More than 20 dark pixels is a low bar that asks for real digits, without fixing their font
    // or exact shape.
    EXPECT_GT(inkAround(withLabels), 20);
    EXPECT_EQ(inkAround(without), 0);

    auto* label = withLabels->findChild<QLabel*>(QStringLiteral("CopyrightLabel"));
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->isVisibleTo(withLabels));
    EXPECT_EQ(label->text(), QStringLiteral("© Ana 2026"));
    // Under the grid, its right edge on the grid's right edge.
    const QRect grid(withLabels->Control->mapTo(withLabels, QPoint(0, 0)), withLabels->Control->size());
    // Both rectangles are in the window's coordinates, so their edges can be compared. bottom()
    // and right() of a QRect name the last row and column inside it, so a label directly under the
    // grid starts one below grid.bottom().
    const QRect text(label->mapTo(withLabels, QPoint(0, 0)), label->size());
    EXPECT_GE(text.top(), grid.bottom());
    EXPECT_EQ(text.right(), grid.right());
    EXPECT_EQ(without->findChild<QLabel*>(QStringLiteral("CopyrightLabel")), nullptr);
}

// Scrolled, the column labels stay at the window's top edge and the row
// labels at its left edge; each strip follows the grid along its own side.
TEST_F(PuzzleWindowTest, SideLabelsStayAtTheWindowsEdgesWhenScrolled)
{
    const QString labelled = puzzles + "/big.qlx";
    WriteFile(labelled, GridFileBytes(25, 25, [](TGrid& g) { g.Look().NumberedSides = true; }));
    TMain* main = Start({labelled});
    Settle();
    ASSERT_EQ(main->PuzzleWindows().size(), 1);
    TCWWin* w = main->PuzzleWindows()[0];
    main->resize(420, 360);
    Settle();
    auto* scroll = w->findChild<QScrollArea*>(QStringLiteral("GridScroll"));
    QWidget* view = scroll->viewport();
    const int cs = w->TheGrid->Layout().CellSize;
    // Scroll bars hold their value within their range; with less than three cells of room the
    // moves below would be cut short.
    ASSERT_GE(scroll->verticalScrollBar()->maximum(), 3 * cs);
    ASSERT_GE(scroll->horizontalScrollBar()->maximum(), 3 * cs);
    // Measured against the page and not the viewport, so the offset is the size of the label
    // strips, whatever the scroll position is.
    const QPoint at = w->Control->mapTo(w->findChild<QWidget*>(QStringLiteral("GridPage")), QPoint(0, 0));
    ASSERT_GT(at.x(), 0);
    ASSERT_GT(at.y(), 0);
    // The strip above the grid (right of the corner) and the one left of it.
    auto top = [&] {
        return view->grab().toImage().copy(at.x(), 0, view->width() - at.x(), at.y());
    };
    // Like top, this leaves the corner out, so that each picture holds the labels of one side
    // only.
    auto left = [&] {
        return view->grab().toImage().copy(0, at.y(), at.x(), view->height() - at.y());
    };
    auto ink = [](const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                n += qGray(img.pixel(x, y)) < 128;
        return n;
    };
    const QImage top0 = top(), left0 = left();
    ASSERT_GT(ink(top0), 20);
    ASSERT_GT(ink(left0), 20);

    // Down by three cells: the column labels have not moved, the row labels
    // moved up with the rows and still stand in their strip.
    scroll->verticalScrollBar()->setValue(3 * cs);
    Settle();
    // Pixel for pixel the same as before, so a label strip that moved or was half repainted would
    // fail.
    EXPECT_EQ(top(), top0);
    EXPECT_NE(left(), left0);
    EXPECT_GT(ink(left()), 20);
    // Right by three cells as well: now the row labels stay as they are.
    const QImage leftDown = left();
    scroll->horizontalScrollBar()->setValue(3 * cs);
    Settle();
    // Compared with the picture taken after the move down, not the first one, since the row labels
    // had already moved with the rows.
    EXPECT_EQ(left(), leftDown);
    EXPECT_NE(top(), top0);
    EXPECT_GT(ink(top()), 20);
}

TEST_F(PuzzleWindowTest, AHintSwitchedOffStaysOffAfterARestart)
{
    Start();
    MsgBoxes().Clear();
    // The box answers that the hint shall be switched off, yet the caller still gets IDOK, so code
    // that shows a hint goes on as usual.
    MsgBoxes().Queue(IDHINTOFF);
    EXPECT_EQ(ShowHintDlg(QStringLiteral("Pista"), QStringLiteral("Un consejo"), 3, QString()), IDOK);
    MsgBoxes().Queue(IDHINTOFF);
    // A hint is known either by a number or, with -1 as the number, by a name; the two kinds are
    // kept apart, as the two resets below show.
    ShowHintDlg(QStringLiteral("Pista"), QStringLiteral("Otro consejo"), -1, QStringLiteral("OtroConsejo"));
    EXPECT_TRUE(IsHintOff(3, QString()));
    startup.reset(); // the settings are written at shut-down
    // What is switched off is also held in the running process. It is emptied here so that the
    // second start can only know it from the stored settings.
    SetHintsOffMask(0);
    SetHintsOffNames({});

    Start();
    EXPECT_TRUE(IsHintOff(3, QString()));
    EXPECT_TRUE(IsHintOff(-1, QStringLiteral("OtroConsejo")));
    // A hint that nobody switched off, to show that the stored value did not turn off others as
    // well.
    EXPECT_FALSE(IsHintOff(4, QString()));
    MsgBoxes().Clear();
    EXPECT_EQ(ShowHintDlg(QStringLiteral("Pista"), QStringLiteral("Un consejo"), 3, QString()), IDOK);
    EXPECT_TRUE(MsgBoxes().Asked().empty()) << "a hint switched off is not shown";
    // Leaves nothing behind for the tests that run later in the same process.
    SetHintsOffMask(0);
    SetHintsOffNames({});
}

TEST_F(PuzzleWindowTest, TemplateSavedWithClearingKeepsItsVoids)
{
    const QString file = puzzles + "/shape.qlx";
    WriteFile(file, PuzzleBytes(6, 5, "ABC"));
    TMain* main = Start({file});
    TCWWin* w = main->PuzzleWindows().first();
    TGrid& g = *w->TheGrid;
    // Changes four squares in three ways: two removed squares in the bottom corners, a block and a
    // bar. In the template the voids stay as part of the puzzle's shape, while the block, the bar
    // and the letters are cleared.
    g.RemoveSquare(g.GetSq(1, 5));
    g.RemoveSquare(g.GetSq(6, 5));
    g.PutBlock(g.GetSq(3, 3));
    g.GetSq(4, 2)->SetLeftBar(true);
    dialogs.templates.push_back(TTemplateDialogResult{"Forma", true, false});
    w->SaveasTem();
    TCWWin* t = main->GetNewForm(main->TemplateList.IndexOf("Forma"), QPoint(0, 0), QString());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->TheGrid->GetSq(1, 5)->BlockType(), TBlock::Void);
    EXPECT_EQ(t->TheGrid->GetSq(6, 5)->BlockType(), TBlock::Void);
    EXPECT_EQ(t->TheGrid->GetSq(3, 3)->BlockType(), TBlock::NonBlock);
    EXPECT_FALSE(t->TheGrid->GetSq(4, 2)->LeftBar());
    EXPECT_EQ(FirstRow(*t->TheGrid, 3), QString());
}

TEST_F(PuzzleWindowTest, SaveShortcutWorksForAReopenedRecentFileWithoutOpeningTheMenu)
{
    const QString file = puzzles + "/recent.qlx";
    WriteFile(file, PuzzleBytes(5, 5, "R"));
    TMain* main = Start({file});
    main->PuzzleWindows().first()->close();
    Settle();
    ASSERT_TRUE(main->PuzzleWindows().isEmpty());
    // Only a direct child of the File menu is accepted, so an action of the same name deeper down
    // cannot be tested by mistake.
    auto* save = main->FileMenu->findChild<QAction*>(QStringLiteral("Save1"), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(save);
    EXPECT_FALSE(save->isEnabled());
    main->ReopenFile(0);
    Settle();
    ASSERT_EQ(main->PuzzleWindows().size(), 1);
    // Qt ignores the shortcut of a disabled action. The action therefore has to be enabled as soon
    // as the window opens, since the user may press the keys without opening the menu first.
    EXPECT_TRUE(save->isEnabled());
}

TEST_F(PuzzleWindowTest, AFileThatCannotBeOpenedFromTheCommandLineIsReportedOnce)
{
    QByteArray bad = PuzzleBytes(5, 5, "X");
    bad[0] = 0x12;
    const QString file = puzzles + "/bad.qlx";
    WriteFile(file, bad);
    MsgBoxes().Clear();
    TMain* main = Start({file});
    // The failure passes through both the opening of the file and the handling of the command
    // line; only one of them may report it.
    EXPECT_EQ(AskedTexts().size(), 1) << AskedTexts().join("|").toStdString();
    // The default template opens in its place; the program goes on.
    EXPECT_EQ(main->PuzzleWindows().size(), 1);
    // The start with a bad file must leave the application able to end when its last window
    // closes.
    EXPECT_TRUE(QGuiApplication::quitOnLastWindowClosed());
}

TEST_F(PuzzleWindowTest, TheMaximizedPuzzleNamesItselfInTheMainTitleOnce)
{
    TMain* main = Start();
    Settle();
    TCWWin* w = main->PuzzleWindows().first();
    // A maximized child window's title is shown in the title of the main window; the exact text
    // below would fail if the name stood there twice.
    EXPECT_TRUE(w->isMaximized());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Sin título"));
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Quorlex - [Sin título]"));
    w->TheGrid->PutChar(QStringLiteral("A"), w->TheGrid->GetSq(1, 1));
    // The caption is refreshed by hand here, so the star is checked without waiting for the
    // program to do it.
    w->UpdateCaption();
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Quorlex - [Sin título*]"));
}

// ---------------------------------------------------------------- XML puzzle files

namespace {

// Writes a small XML puzzle with the letters in row 1, one cell element each and x counted from 1:
// width 4 with "FGH" gives cells 1 to 3 and leaves column 4 blank. Letters beyond the width are
// left out. They go in without escaping, so callers must pass plain letters.
QByteArray XmlPuzzleBytes(int w, int h, const QString& letters)
{
    QByteArray cells;
    for (int i = 0; i < letters.size() && i < w; ++i)
        cells += QStringLiteral("<cell x=\"%1\" y=\"1\" solution=\"%2\"/>").arg(i + 1).arg(letters[i]).toUtf8();
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quorlex><rectangular-puzzle><crossword>"
                          "<grid width=\"%1\" height=\"%2\">")
               .arg(w)
               .arg(h)
               .toUtf8()
        + cells + "</grid></crossword></rectangular-puzzle></quorlex>";
}

} // namespace

TEST_F(PuzzleWindowTest, XmlFilesOpenFromTheCommandLineTheDialogAndADrop)
{
    const QString lower = puzzles + "/uno.xml";
    const QString upper = puzzles + "/DOS.XML";
    const QString own = puzzles + "/tres.qlxx";
    WriteFile(lower, XmlPuzzleBytes(6, 4, "ABC"));
    // The extension in capitals has to be recognised too, and each of the three names takes a
    // different way in: command line, dialog and drop.
    WriteFile(upper, XmlPuzzleBytes(5, 3, "DE"));
    WriteFile(own, XmlPuzzleBytes(4, 4, "FGH"));
    TMain* main = Start({lower});
    ASSERT_EQ(Captions(main), (QStringList{"uno"}));
    TGrid* g = main->PuzzleWindows().first()->TheGrid;
    EXPECT_EQ(g->xmax(), 6);
    EXPECT_EQ(FirstRow(*g, 3), QStringLiteral("ABC"));
    EXPECT_FALSE(g->HasChanged());
    EXPECT_EQ(g->FileState().FName, lower);

    dialogs.opens.push_back(TOpenDialogResult{{upper}, -1});
    main->Open1Click();
    Settle();
    ASSERT_EQ(main->PuzzleWindows().size(), 2);
    EXPECT_EQ(FirstRow(*main->PuzzleWindows().last()->TheGrid, 2), QStringLiteral("DE"));
    // The program's own XML extension must be among the masks of the first file type, or the
    // dialog would hide such files at first.
    EXPECT_TRUE(dialogs.openAsked.last().fileTypes.first().masks.contains("*.qlxx"));

    main->DropFiles({own});
    Settle();
    ASSERT_EQ(main->PuzzleWindows().size(), 3);
    EXPECT_EQ(FirstRow(*main->PuzzleWindows().last()->TheGrid, 3), QStringLiteral("FGH"));
    EXPECT_TRUE(MsgBoxes().Asked().empty());
}

TEST_F(PuzzleWindowTest, BadXmlFilesGiveTheirMessagesAndOpenNoWindow)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
    };
    // Each entry fails at another point: text that is not well formed, a DOCTYPE, no puzzle under
    // the expected root, a width too long for a 32-bit number, a width of 51 against the limit of
    // 50, no crossword element, and a cell position that is not a number. The size and position
    // cases start from a good file and change a single value.
    const std::vector<Case> cases = {
        {"short.xml", "<a/>", "No es un archivo XML válido"},
        {"broken.xml", "<quorlex><rectangular-puzzle><grid></quorlex>", "no es un documento XML válido"},
        {"doctype.xml", "<!DOCTYPE q [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><quorlex>&e;</quorlex>", "DOCTYPE"},
        {"nopuzzle.xml", "<quorlex><other width=\"3\" height=\"3\"/></quorlex>",
         "Datos de rompecabezas rectangulares no hallados en archivo"},
        {"bare.xml", "<rectangular-puzzle><crossword><grid width=\"3\" height=\"3\"/></crossword></rectangular-puzzle>",
         "Datos de rompecabezas rectangulares no hallados en archivo"},
        {"wide.xml", XmlPuzzleBytes(3, 3, "A").replace("width=\"3\"", "width=\"99999999999\""), "width"},
        {"big.xml", XmlPuzzleBytes(51, 3, "A"), "se admiten de 1 a 50"},
        {"kind.xml", "<quorlex><rectangular-puzzle><grid width=\"3\" height=\"3\"/></rectangular-puzzle></quorlex>",
         "Tipo de rompecabezas no soportado o faltante"},
        {"cell.xml", XmlPuzzleBytes(3, 3, "A").replace("x=\"1\"", "x=\"uno\""), "posición válida"},
    };
    TMain* main = Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MsgBoxes().Clear();
        const QString file = puzzles + "/" + c.name;
        WriteFile(file, c.bytes);
        const int before = int(main->PuzzleWindows().size());
        TCWWin* form = nullptr;
        // The XML reader keeps the same contract as the native one: the message first, then
        // EAbort, with no window and a null form.
        EXPECT_THROW(main->OpenFile(file, false, false, form), EAbort);
        Settle();
        EXPECT_EQ(form, nullptr);
        EXPECT_EQ(int(main->PuzzleWindows().size()), before);
        ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
        const QString text = MsgBoxes().Asked()[0].text;
        EXPECT_TRUE(text.contains(c.message)) << text.toStdString();
        // Which file, and what the program took it for.
        EXPECT_TRUE(text.contains(QStringLiteral("«%1»").arg(QDir::toNativeSeparators(file)))) << text.toStdString();
        if (file.endsWith(QStringLiteral(".qlx"))) {
            EXPECT_TRUE(text.contains(QStringLiteral("se esperaba un rompecabezas de Quorlex"))) << text.toStdString();
        }
    }
}

TEST_F(PuzzleWindowTest, SaveAsXmlThenReopenGivesTheSamePuzzle)
{
    TMain* main = Start();
    TCWWin* w = main->PuzzleWindows().first();
    TGrid* g = w->TheGrid;
    g->PutChar(QStringLiteral("S"), g->GetSq(1, 1));
    g->PutChar(QStringLiteral("O"), g->GetSq(2, 1));
    g->PutChar(QStringLiteral(" "), g->GetSq(3, 1));
    // The last character lies outside the 16-bit range and takes two units in a QString, so it
    // shows whether the writer treats the pair as one character.
    g->Texts().TitleText = QString::fromUcs4(U"Cara \U0001F600");
    g->GetNewNumbers();
    TClue* c = g->GetSq(1, 1)->GetMakeClue(true);
    c->TextClue = QStringLiteral("Astro");
    c->Format = QStringLiteral("2");
    const QString file = puzzles + "/guardado.xml";
    dialogs.saves.push_back(file);
    ASSERT_TRUE(w->Saveas1Click());
    EXPECT_EQ(dialogs.saveAsked.last().fileTypes.size(), 2);
    EXPECT_EQ(dialogs.saveAsked.last().fileTypes.last().name, QStringLiteral("Rompecabezas XML"));
    EXPECT_FALSE(g->HasChanged());
    const QByteArray bytes = ReadFile(file);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // The pair is written as one character reference and not as raw UTF-8 bytes, which the next
    // check rules out.
    EXPECT_TRUE(bytes.contains("&#x1F600;"));
    EXPECT_FALSE(bytes.contains("\xF0\x9F\x98\x80"));
    // The save command keeps the XML format.
    g->PutChar(QStringLiteral("L"), g->GetSq(4, 1));
    ASSERT_TRUE(w->FileSave(false));
    // The first save created the file, so this backup comes from the second one; XML files get
    // backups like native ones.
    EXPECT_TRUE(QFile::exists(puzzles + "/guardado.BAK"));
    // Closed before the file is opened again, so that no question about an already open file comes
    // up.
    w->close();
    Settle();

    TCWWin* form = nullptr;
    main->OpenFile(file, false, false, form);
    ASSERT_NE(form, nullptr);
    TGrid* r = form->TheGrid;
    EXPECT_EQ(r->Texts().TitleText, QString::fromUcs4(U"Cara \U0001F600"));
    EXPECT_EQ(FirstRow(*r, 2), QStringLiteral("SO"));
    // The block was typed as a space and has to come back from the XML as a block, not as a blank
    // square.
    EXPECT_TRUE(r->GetSq(3, 1)->IsBlock());
    EXPECT_EQ(r->GetSq(4, 1)->LetterText(), QStringLiteral("L"));
    // Clue() can return null where no clue was made, so this is checked before the text is read.
    ASSERT_NE(r->GetSq(1, 1)->Clue(true), nullptr);
    EXPECT_EQ(r->GetSq(1, 1)->Clue(true)->TextClue, QStringLiteral("Astro"));
    EXPECT_FALSE(r->HasChanged());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("guardado"));
}

TEST_F(PuzzleWindowTest, ClueMenuDeletesAllCluesAfterAsking)
{
    TMain* main = Start();
    ASSERT_NE(main, nullptr);
    TGrid* g = main->PuzzleWindows()[0]->TheGrid;
    // Makes the clue first, so there is something for the command to delete and for Cancel to
    // keep.
    g->GetSq(1, 1)->GetMakeClue(true)->TextClue = QStringLiteral("Written");
    auto* del = main->findChild<QAction*>(QStringLiteral("DelCluesMen"));
    ASSERT_NE(del, nullptr);
    MsgBoxes().Queue(IDCANCEL);
    del->trigger();
    EXPECT_EQ(g->GetSq(1, 1)->Clue(true)->TextClue, QStringLiteral("Written"));
    MsgBoxes().Queue(IDOK);
    del->trigger();
    EXPECT_EQ(MsgBoxes().Asked().back().text,
              QStringLiteral("¿Está seguro que desea eliminar todas las pistas en este rompecabezas?"));
    EXPECT_FALSE(TClue::HasClue(g->GetSq(1, 1)->Clue(true)));
    EXPECT_TRUE(g->HasChanged());
}

TEST_F(PuzzleWindowTest, CtrlEOpensTheClueEditorOnTheCursorWord)
{
    TMain* main = Start();
    ASSERT_NE(main, nullptr);
    TCWWin* win = main->PuzzleWindows().value(0);
    ASSERT_NE(win, nullptr);
    TGrid& g = *win->TheGrid;
    const QString word = QStringLiteral("SOL");
    for (int x = 1; x <= 3; ++x)
        g.PutChar(word.mid(x - 1, 1), g.GetSq(x, 1));
    // The block in column 4 ends the word, so the slot is exactly "SOL", columns 1 to 3.
    g.PutChar(QStringLiteral(" "), g.GetSq(4, 1));
    g.UpdateNumbers();
    // The cursor stands in the middle of the word. The editor still has to find the slot's start
    // at (1,1), which the title "1 Horizontal" and the stored clue confirm.
    g.SetCursorPos({2, 1});
    g.SetCurDirec(true);
    QAction* edit = win->findChild<QAction*>("EditClueMenu");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
    QString title, answer;
    // The editor is modal: it is looked at and closed while it shows.
    bool shown = false;
    ModalAnswers editor([&](QDialog& d) {
        auto* ed = qobject_cast<TEditDi*>(&d);
        // Anything but the program's own clue editor is rejected, and shown then stays false and
        // fails the test.
        if (!ed || ed != ClueEditor())
            return int(QDialog::Rejected);
        shown = true;
        title = ed->windowTitle();
        answer = ed->TheLight->text();
        ed->ClueText->setPlainText("Estrella");
        // Text set by code does not count as an edit by the user, so the document is marked as
        // changed by hand, as typing would have done.
        ed->ClueText->document()->setModified(true);
        ed->OkButClick();
        return ed->result();
    });
    // Returns only after the dialog has closed, so the values the responder collected are complete
    // here.
    edit->trigger();
    EXPECT_TRUE(shown);
    EXPECT_EQ(title, "Editar Pista: 1 Horizontal");
    EXPECT_EQ(answer, "sol");
    ASSERT_NE(g.GetSq(1, 1)->Clue(true), nullptr);
    EXPECT_EQ(g.GetSq(1, 1)->Clue(true)->TextClue, "Estrella");
    EXPECT_TRUE(win->windowTitle().endsWith('*')) << "the puzzle shows it changed";
}

TEST_F(PuzzleWindowTest, PrintCommandOpensTheDialogSavesAPdfAndNeedsAPrinterToPrint)
{
    TMain* main = Start();
    ASSERT_NE(main, nullptr);
    ASSERT_NE(main->ActiveCWWin(), nullptr);
    QAction* print = main->FileMenu->findChild<QAction*>(QStringLiteral("Print1"), Qt::FindDirectChildrenOnly);
    ASSERT_NE(print, nullptr);
    for (const char* name : {"Headers1", "Pagesetup1", "Printersetup1"})
        EXPECT_NE(main->FileMenu->findChild<QAction*>(QLatin1String(name), Qt::FindDirectChildrenOnly), nullptr)
            << name;

    // The dialog opens without any printer; "Guardar PDF..." writes the file
    // and closes it without printing.
    const QString pdf = Folder("out") + QStringLiteral("/puzzle.pdf");
    // The answer for the save dialog that the PDF button opens; it must be queued before the
    // command runs.
    dialogs.saves.push_back(pdf);
    bool shown = false;
    // The button the test presses in the print dialog.
    bool toPdf = true;
    // Presses the PDF or the OK button depending on toPdf, which is read through a reference, so
    // the same responder serves both runs of the command.
    ModalAnswers answer([&](QDialog& dialog) {
        auto* d = qobject_cast<TThePrintDi*>(&dialog);
        EXPECT_NE(d, nullptr) << dialog.objectName().toStdString();
        if (!d)
            return int(QDialog::Rejected);
        shown = true;
        if (toPdf) {
            d->PDFBut->click();
        } else {
            d->OKBtn->click();
        }
        return d->result();
    });
    print->trigger();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(QFile::exists(pdf));
    // The main window must accept input again once the dialog is done.
    EXPECT_TRUE(main->isEnabled());

    // The rest checks the message for a computer without printers, so it applies only where none
    // is installed.
    if (main->HasPrinter())
        return;
    MsgBoxes().Clear();
    toPdf = false;
    print->trigger();
    EXPECT_TRUE(AskedTexts().join(QString()).contains(QStringLiteral("No se encontraron impresoras instaladas")));
}

TEST_F(PuzzleWindowTest, WorksheetCommandGivesCodedAndSudokuGridsThePrintDialog)
{
    // A worksheet lists clues; grids without word clues print as puzzles.
    SetSudokuFactory([](int, int, int) { return std::unique_ptr<TSudoku>(); });
    TMain* main = Start();
    ASSERT_NE(main, nullptr);
    for (const bool sudoku : {true, false}) {
        SCOPED_TRACE(sudoku ? "sudoku" : "coded");
        const QString file = puzzles + (sudoku ? "/s.qlx" : "/c.qlx");
        WriteFile(file, PuzzleBytes(4, 4, "CAT"));
        dialogs.opens.push_back(TOpenDialogResult{{file}, -1});
        main->Open1Click();
        TCWWin* w = main->ActiveCWWin();
        ASSERT_NE(w, nullptr);
        // Makes sure the active window shows the file just opened before it is turned into a
        // sudoku or a coded puzzle.
        ASSERT_TRUE(w->TheGrid->FileState().FName.endsWith(file.section('/', -1)));
        if (sudoku) {
            // Boxes of 2 by 2 give a sudoku of 4 by 4, the size of the file written above.
            w->TheGrid->MakeSudokuGrid(2, 2);
            w->TheGrid->SetSudoku();
        } else {
            // Numbering by letter is what makes this puzzle a coded one, whose grid has no word
            // clues to list.
            w->TheGrid->ClueSettings().Numbering = TNumberingMethod::ByLetter;
        }
        QAction* sheet = main->FileMenu->findChild<QAction*>(QStringLiteral("WordPrintMen"));
        ASSERT_NE(sheet, nullptr);
        QString shown;
        ModalAnswers answer([&shown](QDialog& d) {
            shown = d.objectName();
            return int(QDialog::Rejected);
        });
        sheet->trigger();
        // The name of the dialog that came up tells which way the command went; the dialog itself
        // is rejected, so nothing is printed.
        EXPECT_EQ(shown.toStdString(), "ThePrintDi");
        w->close();
    }
    // The factory is shared by the whole process and would otherwise stay in force for later
    // tests.
    SetSudokuFactory(nullptr);
}

TEST_F(PuzzleWindowTest, InfoOnOpenShowsTheInformationOfASingleOpenedPuzzle)
{
    const QString a = puzzles + "/a.qlx";
    const QString b = puzzles + "/b.qlx";
    WriteFile(a, PuzzleBytes(6, 6, "AB", "Primero"));
    WriteFile(b, PuzzleBytes(6, 6, "CD"));
    TMain* main = Start();
    main->S.ShowInfoOnOpen = 1;
    QStringList shown;
    // Notes the title shown by each information dialog and rejects every dialog, so a second one
    // would add an entry to the list.
    SetModalResponder([&shown](QDialog& d) {
        if (auto* info = dynamic_cast<TInfoDi*>(&d))
            shown << info->Title->text();
        return int(QDialog::Rejected);
    });
    dialogs.opens.push_back(TOpenDialogResult{{a}, -1});
    main->Open1Click();
    EXPECT_EQ(shown, QStringList{"Primero"});
    // Several files at once: no information.
    dialogs.opens.push_back(TOpenDialogResult{{b, a}, -1});
    // The first file is still open from before, so opening it again asks a question, which this
    // answers.
    MsgBoxes().Queue(IDOK);
    main->Open1Click();
    EXPECT_EQ(shown, QStringList{"Primero"});
    // The responder refers to a local variable of this test and has to be removed before that
    // variable goes away.
    SetModalResponder(nullptr);
}

// Text from a puzzle is shown as the letters it holds wherever the puzzle
// window shows it: markup in it is never read, so an image it names is
// never loaded (a device that never ends once froze the program).
TEST_F(PuzzleWindowTest, PuzzleTextsShowAsPlainTextEverywhere)
{
    const QString markup = QStringLiteral("<img src=\"/dev/zero\"><b>Ana</b> & <i>Luis</i>");
    const QString file = puzzles + "/markup.qlx";
    WriteFile(file, GridFileBytes(6, 5, [&](TGrid& g) {
                  g.Look().CopyrightBelowGrid = true;
                  g.Texts().CopyText = markup;
                  g.Texts().TitleText = markup;
                  g.Texts().AuthorText = markup;
              }));
    TMain* main = Start({file});
    Settle();
    ASSERT_EQ(main->PuzzleWindows().size(), 1);
    TCWWin* w = main->PuzzleWindows()[0];
    auto* label = w->findChild<QLabel*>(QStringLiteral("CopyrightLabel"));
    ASSERT_TRUE(label);
    // The label returns the text with its tags untouched, so nothing was stripped or replaced on
    // the way.
    EXPECT_EQ(label->text(), markup);
    // Every label and tool tip of the program's windows that shows the text.
    for (QWidget* widget : QApplication::allWidgets()) {
        SCOPED_TRACE(widget->objectName().toStdString());
        // A QLabel left at its default format guesses from the text and would read this as rich
        // text, so each label that holds it must be set to plain text.
        if (auto* l = qobject_cast<QLabel*>(widget); l && l->text().contains(QStringLiteral("<img"))) {
            EXPECT_EQ(l->textFormat(), Qt::PlainText);
        }
        // Tool tips have no plain text setting: Qt shows a text that looks like markup as rich
        // text. The raw tag must therefore not appear in one at all.
        EXPECT_FALSE(widget->toolTip().contains(QStringLiteral("<img")));
    }
}
