// Opening .puz and iPuz files in the running program: from the command line
// and from File › Abrir, the unlock dialog of a scrambled solution (wrong
// code, right code, limited opening, cancel), iPuz sudokus from the sudoku
// template, and damaged files, which open nothing and leave the open puzzle
// as it was.

#include "grid/ui/GridControl.h"
#include "ShellFixture.h"
#include "ForeignPuzzleFixtures.h"
#include "formats/CrossdownFile.h"
#include "formats/ForeignWriters.h"
#include "formats/MaestroFile.h"
#include "formats/PuzFile.h"
#include "export/WebExporter.h"
#include "export/ui/ExportDialog.h"
#include "gridio/XmlPuzzle.h"
#include "formats/ui/UnlockPuzDi.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "gridio/FileHeader.h"
#include "shell/CWWin.h"
#include "shell/DefaultTemplate.h"
#include "ScriptedFileDialogs.h"
#include "shell/Main.h"
#include "shell/Startup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QTimer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QRadioButton>
#include <QLineEdit>
#include <QPushButton>

#include <deque>
#include <functional>
#include <optional>

#include <zip.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// Stands in for the unlock dialog. Ask() records the code it is handed before it looks at the
// queue, so a question too many still shows in `previous` although no reply is left for it.
class ScriptedUnlock : public IUnlockPuzResponder {
public:
    // Taken from the front, one for each question; a test fills it before the file is opened,
    // since the question comes while opening runs.
    std::deque<TUnlockReply> replies;
    QStringList previous;
    TUnlockReply Ask(QWidget*, const QString& previousCode) override
    {
        previous << previousCode;
        // An empty queue gives a default-made reply instead of reading front() of an empty deque,
        // which would be undefined behaviour.
        if (replies.empty())
            return {};
        auto r = replies.front();
        replies.pop_front();
        return r;
    }
};

// A 3 × 3 .puz: CAT / A.E / BED, circle on (1,1), rebus DOG on (3,3).
QByteArray SmallPuz(bool lock)
{
    TPuzzle p;
    p.width = 3;
    p.height = 3;
    // Row by row, nine cells for 3 × 3, with "." as the block in the middle. `fill` must have the
    // same length and the same block, so both change together with width and height.
    p.solution = "CATA.EBED";
    p.fill = "----.----";
    p.title = "Prueba Note: Lea despacio";
    p.author = "Yo";
    // In the order of the numbered squares, across before down: 1 across, 1 down, 2 down, 3
    // across. "Cama" is therefore the clue of the row that starts at (1,3).
    p.clues = {"Gato", "Taxi", "Nombre", "Cama"};
    // One byte per cell in row order. Eight zero bytes skip to the ninth cell, (3,3), whose value
    // 1 is the table key plus one, so it points to entry 0, "DOG", in RTBL.
    p.SetExtension("GRBS", QByteArray(8, '\0') + '\x01');
    p.SetExtension("RTBL", " 0:DOG;");
    // The mark sits in the first byte, so it belongs to cell (1,1); eight zero bytes fill up the
    // other cells.
    p.SetExtension("GEXT", QByteArray(1, '\x80') + QByteArray(8, '\0'));
    // Locking comes after the solution is set, because it scrambles the letters that are there at
    // that moment. Codes other than 1234 must fail to open the result.
    if (lock)
        p.lock_solution(1234);
    return p.tostring();
}

QString ImportedRow(const TGrid& g, int y)
{
    // Squares count from 1. A rebus square adds its whole text, so a row's string can be longer
    // than the grid is wide: B, E and DOG give "BEDOG" for three squares.
    QString s;
    for (int x = 1; x <= g.xmax(); ++x) {
        const TSquare* sq = g.GetSq(x, y);
        // Void is asked for before IsBlock(), so a void square reads ":" whatever IsBlock() says
        // of it.
        s += sq->BlockType() == TBlock::Void ? QStringLiteral(":")
            : sq->IsBlock()                  ? QStringLiteral("#")
                                             : sq->LetterText();
    }
    return s;
}

// Each test gets its own template and puzzle folders, a registry that points to them, and scripted
// answers in place of the file and unlock dialogs. A test writes its files and replies first, then
// calls Start(), because a file on the command line is opened during the start itself.
class ImportFilesTest : public HiveTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first, since the folders and the registry writes below build on
        // it.
        HiveTest::SetUp();
        templates = Folder("templates");
        puzzles = Folder("puzzles");
        // Both templates must be on disk before a program starts: imported crosswords and sudokus
        // start from different ones, and the sudoku test expects the name "Sudoku" in the grid's
        // file state.
        WriteFile(templates + "/Default.ctm", DefaultTemplateBytes());
        WriteFile(templates + "/Sudoku.ctm", SudokuTemplateBytes());
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(kProductKey, true));
        reg.WriteString("List Dir", Folder("lists"));
        reg.WriteString("Settings File", Folder("data") + "/settings.bin");
        reg.WriteString("Template Dir", templates);
        reg.WriteString("Puzzle Dir", puzzles);
        reg.WriteInteger("Use Count", 3);
        reg.WriteInteger("New at start up", 0);
        // The responder is shared by the whole program, so the one in place is kept and TearDown()
        // puts it back. Otherwise a pointer to this fixture's member would stay behind after the
        // fixture is gone.
        previousUnlock = SetUnlockPuzResponder(&unlock);
    }
    void TearDown() override
    {
        SetUnlockPuzResponder(previousUnlock);
        // The started program ends here, while the ports and the scripted dialogs it was given are
        // still alive.
        startup.reset();
    }

    // `startup` is a member rather than a local, so what was started stays up after this returns
    // and until TearDown().
    TMain* Start(const QStringList& args = {}) { return StartMain(startup, ports, args, Folder("prog")); }

    // Returns the full path as written, which tests later compare with the FName of the opened
    // grid.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = puzzles + QLatin1Char('/') + name;
        WriteFile(path, bytes);
        return path;
    }

    // Null only when no window is open. With several windows it notes a failure but still returns
    // the first grid, as an ASSERT cannot be used in a function that returns a value; callers
    // check for null themselves.
    TGrid* OnlyGrid(TMain* main)
    {
        const QList<TCWWin*> w = main->PuzzleWindows();
        EXPECT_EQ(w.size(), 1);
        return w.isEmpty() ? nullptr : w[0]->TheGrid;
    }

    IStartupPorts ports;
    ScriptedFileDialogs dialogs;
    ScriptedUnlock unlock;
    IUnlockPuzResponder* previousUnlock = nullptr;
    // Declared after the ports and the dialogs, so that it is destroyed before them even without
    // the reset in TearDown().
    std::unique_ptr<TStartup> startup;
    QString templates, puzzles;
};

} // namespace

// Follows one unlocked file through the whole import: letters, block, circle, rebus, clues and the
// split title, with no question asked on the way.
TEST_F(ImportFilesTest, OpensAPuzFileFromTheCommandLine)
{
    const QString file = Write("small.puz", SmallPuz(false));
    TMain* main = Start({file});
    TGrid* g = OnlyGrid(main);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(ImportedRow(*g, 1), QStringLiteral("CAT"));
    EXPECT_EQ(ImportedRow(*g, 2), QStringLiteral("A#E"));
    EXPECT_EQ(ImportedRow(*g, 3), QStringLiteral("BEDOG"));
    // The file has a single title, "Prueba Note: Lea despacio". The import cuts it at "Note:" and
    // what follows becomes the instructions.
    EXPECT_EQ(g->Texts().TitleText, QStringLiteral("Prueba"));
    EXPECT_EQ(g->Texts().Instructions, QStringLiteral("Lea despacio"));
    EXPECT_EQ(g->GetSq(1, 1)->BackgroundShape(), TBackgroundShape::shpCircle);
    // The fourth clue of the file must land on the across word of row 3, which shows that clues
    // are dealt out in numbering order.
    ASSERT_NE(g->GetSq(1, 3)->Clue(true), nullptr);
    EXPECT_EQ(g->GetSq(1, 3)->Clue(true)->TextClue, QStringLiteral("Cama"));
    // The word's solution takes the rebus text in full, five letters for three squares.
    EXPECT_EQ(g->GetSq(1, 3)->Clue(true)->Solution, QStringLiteral("BEDOG"));
    EXPECT_EQ(g->FileState().FName, file);
    // Filling the grid must not count as an edit, and history must be on again for the edits the
    // user makes next.
    EXPECT_FALSE(g->HasChanged());
    EXPECT_TRUE(g->HistList()->HistOn);
    EXPECT_TRUE(MsgBoxes().Asked().empty()) << AskedTexts().join("|").toStdString();
    EXPECT_FALSE(main->IsNonQXFormat);
}

// Two wrong codes and then the right one: each new question carries the code that failed before
// it, and the file opens without any message.
TEST_F(ImportFilesTest, LockedPuzAsksUntilTheCodeIsRight)
{
    const QString file = Write("locked.puz", SmallPuz(true));
    // "1235" has the right form but is the wrong number; "12 4" is not four digits at all. Both
    // must lead to another question, not to a refusal of the file.
    unlock.replies = {{TUnlockAnswer::Code, "1235"}, {TUnlockAnswer::Code, "12 4"}, {TUnlockAnswer::Code, "1234"}};
    TMain* main = Start({file});
    // Three entries mean exactly three questions. The first has no earlier code to show, hence the
    // empty string.
    EXPECT_EQ(unlock.previous, (QStringList{"", "1235", "12 4"}));
    TGrid* g = OnlyGrid(main);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(ImportedRow(*g, 1), QStringLiteral("CAT"));
    EXPECT_TRUE(MsgBoxes().Asked().empty()) << AskedTexts().join("|").toStdString();
}

// A limited opening gives up the scrambled letters only: blocks, clues and rebus text are still
// read, and one message tells the user of the restriction.
TEST_F(ImportFilesTest, LimitedOpeningHidesTheLettersAndSaysSo)
{
    const QString file = Write("locked.puz", SmallPuz(true));
    unlock.replies = {{TUnlockAnswer::Limited, {}}};
    TMain* main = Start({file});
    TGrid* g = OnlyGrid(main);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(ImportedRow(*g, 1), QStringLiteral("???"));
    EXPECT_EQ(ImportedRow(*g, 2), QStringLiteral("?#?"));
    // The first two letters come from the scrambled solution and are hidden. DOG comes from the
    // rebus table, which locking leaves readable.
    EXPECT_EQ(ImportedRow(*g, 3), QStringLiteral("??DOG")) << "the rebus text is shown";
    ASSERT_NE(g->GetSq(1, 1)->Clue(true), nullptr);
    EXPECT_EQ(g->GetSq(1, 1)->Clue(true)->TextClue, QStringLiteral("Gato"));
    // The whole list is compared, so a second message would fail the test as well.
    EXPECT_EQ(AskedTexts(), (QStringList{"La solución a este rompecabezas está restringida"}));
}

// Cancelling is the user's own choice, so it ends the opening with neither a window nor a message.
TEST_F(ImportFilesTest, CancelledUnlockOpensNothing)
{
    TMain* main = Start();
    // Counted before the opening, so the check does not depend on whether the start itself left a
    // window open.
    const int before = int(main->PuzzleWindows().size());
    unlock.replies = {{TUnlockAnswer::Cancel, {}}};
    dialogs.ChooseFiles({Write("locked.puz", SmallPuz(true))});
    main->Open1Click();
    EXPECT_EQ(main->PuzzleWindows().size(), before);
    EXPECT_TRUE(MsgBoxes().Asked().empty());
    // The flag must not stay set after an opening that was given up.
    EXPECT_FALSE(main->IsNonQXFormat);
}

// Checks the file types the open dialog was asked to offer, then that a file chosen in it opens by
// its iPuz content.
TEST_F(ImportFilesTest, OpenDialogOffersBothFormats)
{
    TMain* main = Start();
    dialogs.ChooseFiles({Write("a.ipuz", R"({"kind": ["http://ipuz.org/crossword#1"],
        "dimensions": {"width": 2, "height": 1}, "puzzle": [[1, 0]], "solution": [["N", "O"]],
        "clues": {"Across": [[1, "No"]]}})")});
    main->Open1Click();
    SettleEvents();
    // Must stop the test here, as openAsked[0] is read next.
    ASSERT_FALSE(dialogs.openAsked.isEmpty());
    QStringList masks;
    for (const TFileType& t : dialogs.openAsked[0].fileTypes)
        masks << t.masks;
    EXPECT_TRUE(masks.contains("*.puz"));
    EXPECT_TRUE(masks.contains("*.ipuz"));
    TGrid* g = OnlyGrid(main);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(ImportedRow(*g, 1), QStringLiteral("NO"));
    EXPECT_TRUE(g->HistList()->HistOn);
}

// The file gives one row of nine cells and no "dimensions". The grid must still come out nine
// wide, with 3 × 3 boxes, from the sudoku template.
TEST_F(ImportFilesTest, IPuzSudokuWithoutDimensionsOpensFromTheSudokuTemplate)
{
    const QString file = Write("s.ipuz", R"({"kind": ["http://ipuz.org/sudoku#1"],
        "puzzle": [[5, 0, 0, 0, 0, 0, 0, 0, 0]], "solution": [[5, 1, 2, 3, 4, 6, 7, 8, 9]]})");
    TMain* main = Start({file});
    TGrid* g = OnlyGrid(main);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->xmax(), 9);
    EXPECT_TRUE(g->IsSudoku());
    EXPECT_EQ(g->FileState().OrigTemplate, QStringLiteral("Sudoku"));
    // The digits come from "solution", not from "puzzle", which holds only the leading 5 and
    // zeros.
    EXPECT_EQ(ImportedRow(*g, 1), QStringLiteral("512346789"));
    // The 5 stands in "puzzle" too, so it is a given digit and must be visible to the solver.
    EXPECT_TRUE(g->GetSq(1, 1)->PuzVisible());
    int w = 0, h = 0;
    g->GetSudokuBoxSize(w, h);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 3);
}

// Opens a sound puzzle, then tries every damaged file through the open dialog of the same running
// program. Each must give exactly one message with the reason, the path and the expected kind, and
// leave the first window alone.
TEST_F(ImportFilesTest, DamagedFilesOpenNothingAndLeaveTheOpenPuzzleAlone)
{
    const QByteArray good = SmallPuz(false);
    QByteArray badSum = good;
    // The file begins with its global checksum. Flipping the lowest bit of the first byte makes
    // that sum wrong while all the content stays intact.
    badSum[0] = char(badSum[0] ^ 1);
    TPuzzle w0;
    // 0 × 3 needs no cells, so the empty solution agrees with the header and only the side itself
    // can be refused.
    w0.width = 0;
    w0.height = 3;
    const QByteArray zero = w0.tostring();
    TPuzzle w51;
    // One more than the 50 admitted, with a solution and fill of matching length, so that the size
    // and not a length mismatch is the reason.
    w51.width = 51;
    w51.height = 1;
    w51.solution = w51.fill = QByteArray(51, 'A');
    const QByteArray wide = w51.tostring();
    // The largest grid the format holds, well formed: too large here, not
    // damaged.
    TPuzzle w255;
    // Each side is one byte in the header, hence 255 at most, and 255 × 255 = 65025 cells.
    w255.width = 255;
    w255.height = 255;
    w255.solution = w255.fill = QByteArray(255 * 255, 'A');
    const QByteArray largest = w255.tostring();
    // 2000 brackets open and 2000 close, and the last brace ends the object, so the text is
    // balanced and only its depth stands against it.
    QByteArray deep = QByteArray(R"({"kind": ["http://ipuz.org/crossword#1"], "x": )") + QByteArray(2000, '[')
        + QByteArray(2000, ']') + "}";
    // An object left open after its first member. Each case below finishes it, or fails to, in its
    // own way.
    const QByteArray head = R"({"kind": ["http://ipuz.org/crossword#1"], )";
    const QString size = QStringLiteral("se admiten de 1 a 50");
    const QString json = QStringLiteral("no se puede traducir a JSON");
    struct Case {
        // The extension matters: it decides the reader, and further down the kind the message is
        // expected to name.
        const char* name;
        QByteArray bytes;
        QString message;
    };
    // The first two cases cut the same good file: 40 bytes end inside the header, while 20 bytes
    // off the end fall in the extension sections. The iPuz cases keep a valid head and break one
    // thing each; 1e300 is valid JSON but fits no integer, so it must be refused by size before
    // any conversion.
    const std::vector<Case> cases = {
        {"short.puz", good.left(40), "No es un archivo Across v1"},
        {"cut.puz", good.left(good.size() - 20), "Archivo .puz incompleto o dañado"},
        {"sum.puz", badSum, "global checksum fail"},
        {"zero.puz", zero, size},
        {"wide.puz", wide, size},
        {"largest.puz", largest, "La grilla del archivo (255 × 255) es demasiado grande"},
        {"utf8.ipuz", head + "\"title\": \"\xff\xfe\", \"dimensions\": {\"width\": 3, \"height\": 3}}", json},
        {"cut.ipuz", head + "\"dimensions\": {\"width\": 3,", json},
        {"comment.ipuz", head + "// x\n\"dimensions\": {\"width\": 3, \"height\": 3}}", json},
        {"comma.ipuz", head + "\"dimensions\": {\"width\": 3, \"height\": 3},}", json},
        {"deep.ipuz", deep, json},
        {"nodims.ipuz", head + "\"title\": \"x\"}", "Archivo iPuz no soportado (rompecabezas sin dimensiones)"},
        {"kind.ipuz", R"({"kind": ["http://ipuz.org/acrostic#1"], "dimensions": {"width": 3, "height": 3}})",
         "Tipo de rompecabezas iPuz no soportado"},
        {"nokind.ipuz", R"({"kind": "x", "dimensions": {"width": 3, "height": 3}})",
         "Tipo de rompecabezas iPuz no soportado"},
        {"huge.ipuz", head + "\"dimensions\": {\"width\": 1e300, \"height\": 3}}", size},
        {"side0.ipuz", head + "\"dimensions\": {\"width\": 0, \"height\": 3}}", size},
    };
    const QString mine = Write("mine.puz", good);
    TMain* main = Start({mine});
    TGrid* g = OnlyGrid(main);
    ASSERT_NE(g, nullptr);
    for (const Case& c : cases) {
        // Without this the messages of earlier cases would pile up and the count of one below
        // would fail from the second case on.
        MsgBoxes().Clear();
        dialogs.ChooseFiles({Write(c.name, c.bytes)});
        main->Open1Click();
        EXPECT_EQ(main->PuzzleWindows().size(), 1) << c.name;
        // Stops the test when there is no message, since Asked()[0] is read next.
        ASSERT_EQ(MsgBoxes().Asked().size(), 1u) << c.name;
        EXPECT_TRUE(MsgBoxes().Asked()[0].text.contains(c.message))
            << c.name << ": " << MsgBoxes().Asked()[0].text.toStdString();
        // The file and the kind it was taken for are named.
        const QString path = QDir::toNativeSeparators(QFileInfo(puzzles + "/" + c.name).absoluteFilePath());
        // Worked out from the case's name, so a new case with any other extension would be
        // expected to name an iPuz file.
        const QString kind = QString::fromLatin1(c.name).endsWith(".puz") ? QStringLiteral("un archivo .puz")
                                                                          : QStringLiteral("un archivo .ipuz");
        EXPECT_TRUE(MsgBoxes().Asked()[0].text.contains(QStringLiteral("«%1»: se esperaba %2").arg(path, kind)))
            << c.name << ": " << MsgBoxes().Asked()[0].text.toStdString();
        EXPECT_FALSE(main->IsNonQXFormat) << c.name;
    }
    // `g` still points to the grid opened before the loop, so the window must not have been
    // replaced, not even by one with the same content.
    EXPECT_EQ(ImportedRow(*g, 1), QStringLiteral("CAT"));
    EXPECT_FALSE(g->HasChanged());
}

// 1 across of a small crossword goes on in 3 across; the continuation's clue.
TClue* LinkFirstAcrossToThird(TGrid& g)
{
    // A link is kept at both ends: this clue names where the word goes on, and the clue at (1,3)
    // names where it came from. Position and direction belong together, as one square can start
    // two words.
    TClue* head = g.GetSq(1, 1)->GetMakeClue(true);
    head->Links = std::make_unique<TLink>();
    head->Links->NextPos = {1, 3};
    head->Links->NextDirec = true;
    TClue* tail = g.GetSq(1, 3)->GetMakeClue(true);
    tail->Links = std::make_unique<TLink>();
    tail->Links->PreviousPos = {1, 1};
    tail->Links->PreviousDirec = true;
    // Handed back so that a caller can change the continuation's clue, as the web-puzzle test does
    // when it empties it.
    return tail;
}

// A notice the opening of a file gives ("Vincular Pistas" on a linked
// clue's number text) comes once the new window stands painted, never over a
// window that is still being drawn nor before the main window shows: for a
// file of the command line and one of the open dialog.
TEST_F(ImportFilesTest, ANoticeOnOpeningWaitsUntilTheWindowIsPainted)
{
    auto src = SmallCrossword();
    LinkFirstAcrossToThird(*src);
    // The same bytes under two names: the content asks for the notice both times, and the name
    // tells which opening made the active window.
    const QStringList files
        = {Write("vinculado.cmo", MaestroFileBytes(*src, {})), Write("otro.cmo", MaestroFileBytes(*src, {}))};

    // The starting values stand for no window found, so a notice that comes before any window with
    // the linked puzzle exists fails the checks below.
    struct Seen {
        bool mainShown = false;
        bool shown = false;
        int paints = 0;
        bool grid = false;
    };
    // Empty until the notice has been asked; the wait in the loop ends when it is filled.
    std::optional<Seen> seen;
    TMain* main = nullptr;
    // Runs at the moment the message box would appear, so it catches the windows as they stand
    // then and not as they are once opening has finished.
    MsgBoxes().decide = [&](const MsgBoxRequest& r) {
        // Other messages are not recorded here, but they still count in AskedTexts(), where the
        // loop expects a single one.
        if (r.caption != QStringLiteral("Vincular Pistas"))
            return 0;
        // The newest window with the linked puzzle, as it stands when asked.
        Seen now;
        // Asked for afresh instead of using `main`, which is still null while Start() runs and the
        // first file may already give its notice.
        const TMain* m = MainForm();
        now.mainShown = m && m->isVisible();
        for (TCWWin* w : m ? m->PuzzleWindows() : QList<TCWWin*>()) {
            const TClue* c = w->TheGrid ? w->TheGrid->GetSq(1, 1)->Clue(true) : nullptr;
            // When the second file opens, the first window has a linked clue too. The last match
            // in the list overwrites the earlier ones.
            if (c && c->Links) {
                now.shown = w->isVisible();
                now.paints = w->Control->PaintCount();
                now.grid = !w->Control->BackBuffer().isNull();
            }
        }
        seen = now;
        return IDOK;
    };
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        seen.reset();
        MsgBoxes().Clear();
        // The first turn goes by way of the command line, the second through the open dialog of
        // the program already running.
        if (!main) {
            main = Start({file});
            ASSERT_NE(main, nullptr);
        } else {
            dialogs.ChooseFiles({file});
            main->Open1Click();
        }
        // The notice may come after Open1Click() or Start() has returned, so events are pumped
        // until it arrives or the wait gives up.
        ASSERT_TRUE(PumpPatiently([&] { return seen.has_value(); })) << AskedTexts().join("|").toStdString();
        EXPECT_TRUE(seen->mainShown);
        EXPECT_TRUE(seen->shown);
        EXPECT_GT(seen->paints, 0);
        EXPECT_TRUE(seen->grid);
        // Asked once, and the window opened with its puzzle.
        EXPECT_EQ(AskedTexts().size(), 1) << AskedTexts().join("|").toStdString();
        TCWWin* opened = main->ActiveCWWin();
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->TheGrid->FileState().FName, file);
    }
    // The handler holds references to this test's locals, so it is taken away before they go out
    // of scope.
    MsgBoxes().decide = {};
}

// The same small crossword comes in by all three ways, and each adds a window beside those already
// open: one, then two, then three.
TEST_F(ImportFilesTest, OpensXwdAndCmoFilesFromTheCommandLineTheOpenDialogAndDrops)
{
    auto src = SmallCrossword();
    bool lost = false;
    const QString xwd = Write("tres.xwd", CrossdownFileBytes(*src, lost));
    const QString cmo = Write("tres.cmo", MaestroFileBytes(*src, {}));
    TMain* main = Start({xwd});
    TGrid* g = OnlyGrid(main);
    ASSERT_NE(g, nullptr);
    // An ASSERT inside leaves only this lambda; the test goes on with the next step.
    auto check = [&](TGrid* g, bool withTitle) {
        EXPECT_EQ(ImportedRow(*g, 1), QStringLiteral("CAT"));
        EXPECT_EQ(ImportedRow(*g, 2), QStringLiteral("A#O"));
        EXPECT_EQ(ImportedRow(*g, 3), QStringLiteral("BOW"));
        EXPECT_EQ(g->Texts().AuthorText, QStringLiteral("Autora"));
        // The title does not come back from the .xwd file and must then be empty; the .cmo file
        // carries it.
        EXPECT_EQ(g->Texts().TitleText, withTitle ? QStringLiteral("Tres") : QString());
        ASSERT_NE(g->GetSq(3, 1)->Clue(false), nullptr);
        EXPECT_EQ(g->GetSq(3, 1)->Clue(false)->TextClue, QStringLiteral("Pista 3"));
        EXPECT_EQ(g->GetSq(3, 1)->TopLeftNumber(), QStringLiteral("2"));
        EXPECT_FALSE(g->HasChanged());
        EXPECT_TRUE(g->HistList()->HistOn);
    };
    check(g, false);
    // The grid keeps the path of the foreign file it was read from, under its own extension.
    EXPECT_EQ(g->FileState().FName, xwd);

    dialogs.ChooseFiles({cmo});
    main->Open1Click();
    SettleEvents();
    ASSERT_EQ(main->PuzzleWindows().size(), 2);
    TCWWin* opened = main->ActiveCWWin();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->TheGrid->FileState().FName, cmo);
    check(opened->TheGrid, true);

    main->DropFiles({Write("dropped.xwd", CrossdownFileBytes(*src, lost))});
    SettleEvents();
    EXPECT_EQ(main->PuzzleWindows().size(), 3);
    EXPECT_TRUE(MsgBoxes().Asked().empty()) << AskedTexts().join("|").toStdString();
    EXPECT_FALSE(main->IsNonQXFormat);
}

// The counterpart of the damaged .puz and iPuz test for the other readers. Text files report under
// their own caption, so the caption is checked along with the message.
TEST_F(ImportFilesTest, DamagedXwdCmoAndTextFilesOpenNothing)
{
    auto src = SmallCrossword();
    bool lost = false;
    const QByteArray xwd = CrossdownFileBytes(*src, lost);
    const QByteArray cmo = MaestroFileBytes(*src, {});
    QByteArray bigSide = xwd;
    // The first byte is read as the side of the grid; 30 lies above the 23 admitted, while the
    // rest of the file stays as it was.
    bigSide[0] = 30;
    QByteArray otherName = cmo;
    otherName[1] = 'X';
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
        // Holds for the cases that name no caption of their own; the text cases override it.
        QString caption = QStringLiteral("Archivo abierto");
    };
    const QString badText = QStringLiteral("Formato de texto no válido.");
    const QString textCaption = QStringLiteral("Abrir rompecabezas");
    // The text cases fail in different ways: rows of 2 and 3 letters form no rectangle, rows of 60
    // are too wide, and the last is a single line of 5 MiB.
    const std::vector<Case> cases = {
        {"cut.xwd", xwd.left(5000), "Archivo Crossdown incompleto o dañado"},
        {"side.xwd", bigSide, "se admiten de 1 a 23"},
        {"empty.cmo", {}, "Este archivo no es de Crucigrama Maestro"},
        {"name.cmo", otherName, "Este archivo no es de Crucigrama Maestro"},
        {"cut.cmo", cmo.left(120), "Este archivo no es de Crucigrama Maestro"},
        {"nogrid.txt", "AB\r\nCDE\r\n", badText, textCaption},
        {"wide.txt", QByteArray(60, 'A') + "\n" + QByteArray(60, 'A') + "\n" + QByteArray(60, 'A'), badText,
         textCaption},
        {"huge.txt", QByteArray(5 * 1024 * 1024, 'A'), badText, textCaption},
    };
    // An .xwd file is the open puzzle this time, and it must survive every refusal in the loop.
    TMain* main = Start({Write("mine.xwd", xwd)});
    TGrid* g = OnlyGrid(main);
    ASSERT_NE(g, nullptr);
    for (const Case& c : cases) {
        MsgBoxes().Clear();
        dialogs.ChooseFiles({Write(c.name, c.bytes)});
        main->Open1Click();
        EXPECT_EQ(main->PuzzleWindows().size(), 1) << c.name;
        ASSERT_EQ(MsgBoxes().Asked().size(), 1u) << c.name;
        EXPECT_TRUE(MsgBoxes().Asked()[0].text.contains(c.message))
            << c.name << ": " << MsgBoxes().Asked()[0].text.toStdString();
        EXPECT_EQ(MsgBoxes().Asked()[0].caption, c.caption) << c.name;
        EXPECT_FALSE(main->IsNonQXFormat) << c.name;
    }
    EXPECT_EQ(ImportedRow(*g, 1), QStringLiteral("CAT"));
    EXPECT_FALSE(g->HasChanged());
}

// The file starts with a UTF-8 byte order mark and uses CRLF line ends; neither may end up in the
// title or the grid.
TEST_F(ImportFilesTest, OpensATextPuzzleWithItsClues)
{
    const QString file = Write("tres.txt",
                               "\xEF\xBB\xBF<TITLE>\r\nTres\r\n<AUTHOR>\r\nBy Núria\r\n\r\n"
                               "CAT\r\nA#O\r\nBOW\r\n\r\nACROSS\r\n1 Felino\r\n3 Arco\r\n"
                               "DOWN\r\n1 Taxi\r\n2 Dedo\r\n");
    TMain* main = Start({file});
    TGrid* g = OnlyGrid(main);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(ImportedRow(*g, 2), QStringLiteral("A#O"));
    EXPECT_EQ(g->Texts().TitleText, QStringLiteral("Tres"));
    // The leading "By " of the author line is dropped, and the accented letter shows that the file
    // was read as UTF-8.
    EXPECT_EQ(g->Texts().AuthorText, QStringLiteral("Núria"));
    ASSERT_NE(g->GetSq(3, 1)->Clue(false), nullptr);
    // "2 Dedo" names only a number and a direction; the import must find that 2 down starts at
    // (3,1).
    EXPECT_EQ(g->GetSq(3, 1)->Clue(false)->TextClue, QStringLiteral("Dedo"));
    EXPECT_EQ(g->FileState().FName, file);
    EXPECT_FALSE(g->HasChanged());
    EXPECT_TRUE(MsgBoxes().Asked().empty()) << AskedTexts().join("|").toStdString();
}

TEST_F(ImportFilesTest, ExportedXwdAndCmoFilesOpenAgain)
{
    // 11 × 11, blocks where row and column are both even.
    auto src = std::make_unique<TGrid>(11, 11);
    // A space makes a block. The letters run with x + y, from C at (1,1) to W at (11,11), so
    // neighbours differ and a row or column that slipped would show.
    for (int y = 1; y <= 11; ++y)
        for (int x = 1; x <= 11; ++x)
            src->PutChar(x % 2 == 0 && y % 2 == 0 ? QStringLiteral(" ") : QString(QChar(u'A' + (x + y) % 26)),
                         src->GetSq(x, y));
    // Numbering comes after the last block is placed, and before the loop below gives each start
    // its clue.
    src->GetNewNumbers();
    int n = 0;
    for (int i = 0; i < src->xmaxymax(); ++i)
        for (const bool across : {true, false})
            if (src->Square(i)->IsLet() && src->Square(i)->HasStart(across))
                src->Square(i)->GetMakeClue(across)->TextClue = QStringLiteral("Pista %1").arg(++n);
    src->Texts().AuthorText = QStringLiteral("Autora");
    bool lost = false;
    const QString file = Write("once.xwd", CrossdownFileBytes(*src, lost));
    TMain* main = Start({file});
    ASSERT_NE(OnlyGrid(main), nullptr);

    // Each turn exports the open puzzle by way of the dialog, reads the result back and compares
    // it with `src`, which has by then passed through two files.
    for (const TExportFormat format : {ExfCrossdown, ExfMaestro}) {
        const QString target = puzzles + (format == ExfCrossdown ? "/out.xwd" : "/out.cmo");
        dialogs.saves.push_back(target);
        // trigger() does not return while the modal dialog is up, so the dialog has to be worked
        // from a timer that fires within its event loop.
        auto* timer = new QTimer(main);
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [timer, format] {
            auto* dlg = qobject_cast<TExportDi*>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            // Stopped before the dialog is used: saving may run events of its own, and another
            // tick would then press the button again.
            timer->stop();
            timer->deleteLater();
            dlg->SelectFormat(format);
            // With the button disabled nothing is saved, but the dialog is still closed below. The
            // test then fails on the missing file instead of hanging.
            if (dlg->findChild<QAbstractButton*>("FileBut")->isEnabled())
                dlg->FileButClick();
            dlg->reject();
        });
        timer->start();
        main->findChild<QAction*>("Export1")->trigger();
        SettleEvents();
        ASSERT_TRUE(QFile::exists(target)) << target.toStdString() << AskedTexts().join("|").toStdString();

        TCWWin* form = nullptr;
        // `form` is filled by the call with the new window and stays null if none was opened.
        main->OpenFile(target, false, false, form);
        ASSERT_NE(form, nullptr);
        TGrid* g = form->TheGrid;
        for (int y = 1; y <= 11; ++y)
            EXPECT_EQ(ImportedRow(*g, y), ImportedRow(*src, y)) << y;
        EXPECT_EQ(g->Texts().AuthorText, QStringLiteral("Autora"));
        ASSERT_NE(g->GetSq(11, 1)->Clue(false), nullptr);
        EXPECT_EQ(g->GetSq(11, 1)->Clue(false)->TextClue, src->GetSq(11, 1)->Clue(false)->TextClue);
        // The copy is closed so that the next turn exports the first puzzle again and not the one
        // just read back.
        form->close();
        SettleEvents();
    }
}

// The exported file holds the format ticked in the export dialog, and its
// name says so: a name typed with another extension gets the format's, a
// name with the format's own extension (in any case) stays as typed.
TEST_F(ImportFilesTest, AnExportedFileIsNamedForTheFormatItHolds)
{
    bool lost = false;
    TMain* main = Start({Write("mine.xwd", CrossdownFileBytes(*SmallCrossword(), lost))});
    ASSERT_NE(OnlyGrid(main), nullptr);
    // What is typed, what must be on disk afterwards, and the first bytes that prove the format. A
    // foreign extension is kept and the right one added, as in "a.puz" to "a.puz.rtf", while
    // "b.RTF" already fits in spite of its case.
    const struct {
        TExportFormat format;
        const char* typed;
        const char* written;
        QByteArray start;
    } cases[] = {
        {ExfRichText, "a.puz", "a.puz.rtf", "{\\rtf"},
        {ExfRichText, "b.RTF", "b.RTF", "{\\rtf"},
        {ExfXML, "c.rtf", "c.rtf.xml", "<?xml"},
        {ExfPDF, "d", "d.pdf", "%PDF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs.saves.push_back(puzzles + u'/' + QString::fromLatin1(c.typed));
        auto* timer = new QTimer(main);
        timer->setInterval(5);
        // `c` is captured by reference, which holds because trigger() below stays within this turn
        // of the loop until the dialog closes.
        QObject::connect(timer, &QTimer::timeout, [timer, &c] {
            auto* dlg = qobject_cast<TExportDi*>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            timer->stop();
            timer->deleteLater();
            dlg->SelectFormat(c.format);
            if (dlg->findChild<QAbstractButton*>("FileBut")->isEnabled())
                dlg->FileButClick();
            dlg->reject();
        });
        timer->start();
        main->findChild<QAction*>("Export1")->trigger();
        SettleEvents();
        const QString written = puzzles + u'/' + QString::fromLatin1(c.written);
        QFile f(written);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << written.toStdString() << AskedTexts().join("|").toStdString();
        EXPECT_TRUE(f.read(16).trimmed().startsWith(c.start)) << written.toStdString();
        // When the name was changed, nothing may be left under the name as typed, or a file would
        // carry the wrong extension.
        if (QString::fromLatin1(c.typed) != QString::fromLatin1(c.written)) {
            EXPECT_FALSE(QFile::exists(puzzles + u'/' + QString::fromLatin1(c.typed)));
        }
    }
}

// The export dialog opens its pictures on the type last exported.
TEST_F(ImportFilesTest, TheNextExportOffersThePictureTypeLastUsed)
{
    bool lost = false;
    TMain* main = Start({Write("mine.xwd", CrossdownFileBytes(*SmallCrossword(), lost))});
    ASSERT_NE(OnlyGrid(main), nullptr);
    // In the dialog as it opens: the picture type offered, then what the
    // user does.
    auto exportOnce = [&](const std::function<void(TExportDi&)>& act) {
        // Stays -1 when no picture type is ticked, which matches none of the indexes the test
        // looks for.
        int offered = -1;
        auto* timer = new QTimer(main);
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, [timer, &offered, &act] {
            auto* dlg = qobject_cast<TExportDi*>(QApplication::activeModalWidget());
            if (!dlg)
                return;
            timer->stop();
            timer->deleteLater();
            // Pictures must be chosen before the types are read, and the types are read before
            // `act` can change them.
            dlg->SelectFormat(ExfPicture);
            const QList<QRadioButton*> types = dlg->findChild<QGroupBox*>("PicFormat")->findChildren<QRadioButton*>();
            for (int i = 0; i < types.size(); ++i)
                if (types[i]->isChecked())
                    offered = i;
            act(*dlg);
            dlg->reject();
        });
        timer->start();
        main->findChild<QAction*>("Export1")->trigger();
        SettleEvents();
        return offered;
    };
    // Typed without an extension; the picture type chosen in the dialog adds ".jpg".
    dialogs.saves.push_back(puzzles + QStringLiteral("/dibujo"));
    const int first = exportOnce([](TExportDi& d) {
        d.findChild<QGroupBox*>("PicFormat")->findChildren<QRadioButton*>()[3]->click(); // JPEG
        d.FileButClick();
    });
    // If JPEG were offered from the start, the last check would pass without anything having been
    // remembered.
    EXPECT_NE(first, 3);
    QFile jpeg(puzzles + QStringLiteral("/dibujo.jpg"));
    ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly)) << AskedTexts().join("|").toStdString();
    // A JPEG file begins with these three bytes. This shows that the type clicked is the one
    // written, not merely the one in the name.
    EXPECT_TRUE(jpeg.read(3) == QByteArray("\xFF\xD8\xFF", 3));
    // The second dialog is only looked at and then closed, with nothing saved.
    EXPECT_EQ(exportOnce([](TExportDi&) {}), 3);
}

// ---------------------------------------------------------------- web-puzzle files

// The grid's letters, clues and links, one line each.
QStringList WebPuzzleSummary(const TGrid& g)
{
    // Two grids are alike for these tests when their lists are equal. Joined with line breaks, a
    // mismatch shows which row or clue differs.
    QStringList s;
    for (int y = 1; y <= g.ymax(); ++y)
        s << ImportedRow(g, y);
    for (int i = 0; i < g.xmaxymax(); ++i)
        for (const bool across : {true, false}) {
            const TClue* c = g.Square(i)->Clue(across);
            if (!c)
                continue;
            // The clue text goes in last, so a "%1" within a clue could not be taken for a marker
            // still to be filled. An across clue at (1,1) reads "1,1 1 'Gato'".
            QString line = QStringLiteral("%1,%2 %3 '%4'")
                               .arg(g.Square(i)->Pos().x())
                               .arg(g.Square(i)->Pos().y())
                               .arg(across)
                               .arg(c->TextClue);
            // Unlinked clues get no tail, so a link lost or made up on the way changes the line.
            if (c->Links)
                line += QStringLiteral(" next %1,%2 %3 prev %4,%5 %6")
                            .arg(c->Links->NextPos.x())
                            .arg(c->Links->NextPos.y())
                            .arg(c->Links->NextDirec)
                            .arg(c->Links->PreviousPos.x())
                            .arg(c->Links->PreviousPos.y())
                            .arg(c->Links->PreviousDirec);
            s << line;
        }
    return s;
}

// One puzzle is written in the web formats and read back under five names; each must give the same
// letters, clues and links as the source.
TEST_F(ImportFilesTest, WebPuzzleFilesOpenAsThePuzzleTheyCameFrom)
{
    auto src = SmallCrossword();
    src->PutChar(QStringLiteral("Ñ"), src->GetSq(1, 1));
    src->GetSq(1, 1)->Clue(true)->TextClue = QStringLiteral("Barra \\ y eñe \\u00f1 \"citada\"");
    TClue* tail = LinkFirstAcrossToThird(*src);
    tail->TextClue.clear(); // a continuation shows its link, not a clue
    // Taken after the last change to the source, as it is what every file is compared with.
    const QStringList expected = WebPuzzleSummary(*src);

    SilentWebPort port;
    TJavaAppProps props;
    props.JavaIncSol = true;
    TWebExporter web(&port, src.get(), &props);
    web.GetXML(puzzles + "/web.js", true, false, nullptr, true, true);
    web.GetXML(puzzles + "/web.xml", false, false, nullptr, false, false);
    ASSERT_TRUE(QFile::exists(puzzles + "/web.jpz"));
    // A plain document under ".jpz" and an archive under ".xml" open too.
    ASSERT_TRUE(QFile::copy(puzzles + "/web.xml", puzzles + "/plano.jpz"));
    // The extension and the content disagree on purpose, so the reader has to tell an archive from
    // a plain document by its bytes.
    ASSERT_TRUE(QFile::copy(puzzles + "/web.jpz", puzzles + "/zip.xml"));
    const QByteArray js = ReadFile(puzzles + "/web.js");
    // Makes sure the script really holds a doubled backslash, without which reading it back would
    // prove nothing about escapes.
    ASSERT_TRUE(js.contains("\\\\")) << js.constData();

    TMain* main = Start();
    for (const char* name : {"web.js", "web.jpz", "web.xml", "plano.jpz", "zip.xml"}) {
        SCOPED_TRACE(name);
        TCWWin* form = nullptr;
        main->OpenFile(puzzles + "/" + name, false, false, form);
        SettleEvents();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(WebPuzzleSummary(*form->TheGrid).join(u'\n').toStdString(), expected.join(u'\n').toStdString());
        EXPECT_FALSE(form->TheGrid->HasChanged());
        EXPECT_FALSE(main->IsNonQXFormat);
        EXPECT_TRUE(MsgBoxes().Asked().empty()) << AskedTexts().join("|").toStdString();
    }
    // The untouched start-up puzzle gave way to the first file.
    EXPECT_EQ(main->PuzzleWindows().size(), 5);

    // "\u" escapes in a data file name their characters.
    const QByteArray escaped = QByteArray(js).replace("\xC3\x91", "\\u00d1");
    // The two bytes replaced are Ñ in UTF-8. If the script did not hold them, the replacement
    // would do nothing and the check after it would be empty.
    ASSERT_TRUE(escaped.contains("\\u00d1"));
    TCWWin* form = nullptr;
    main->OpenFile(Write("escapado.js", escaped), false, false, form);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->TheGrid->GetSq(1, 1)->LetterText(), QStringLiteral("Ñ"));
}

// Each file fails at a different stage: the script's opening text, the XML, the search for a
// puzzle, and the unpacked size.
TEST_F(ImportFilesTest, RefusedWebPuzzleFilesOpenNoWindow)
{
    const QString notScript
        = QStringLiteral("El fichero no es un fichero válido de applet javascript XML para Quorlex");
    // An archive whose entry unpacks past the limit, though it is small itself.
    QByteArray big;
    {
        const QString zipName = puzzles + "/grande.zip";
        int err = 0;
        zip_t* z = zip_open(QFile::encodeName(zipName).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        ASSERT_NE(z, nullptr);
        // Ten bytes past the limit and all of one character, so it packs down to a small archive.
        // Only the unpacked size can give it away.
        const QByteArray zeros(qsizetype(TXMLLimits::MaxFileBytes) + 10, '<');
        // The final 0 leaves the buffer with the caller: libzip neither copies nor frees it, so it
        // must live until zip_close(), which does the reading.
        zip_source_t* src = zip_source_buffer(z, zeros.constData(), zip_uint64_t(zeros.size()), 0);
        ASSERT_GE(zip_file_add(z, "grande.xml", src, 0), 0);
        // The archive is written only on closing, so the file can be read back only after this.
        ASSERT_EQ(zip_close(z), 0);
        big = ReadFile(zipName);
    }
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
    };
    // The first has another variable name, the second ends right after the opening quote. The two
    // "nopuzzle" files are sound XML that holds no rectangular puzzle.
    const std::vector<Case> cases = {
        {"prefix.js", "var Otro = \"<quorlex><rectangular-puzzle/></quorlex>\";", notScript},
        {"short.js", "var CrosswordPuzzleData = \"", notScript},
        {"tiny.js", "var CrosswordPuzzleData = \"<a/>\";", "No es un archivo XML válido"},
        {"nopuzzle.js", "var CrosswordPuzzleData = \"<quorlex><other width=\\\"3\\\" height=\\\"3\\\"/></quorlex>\";",
         "Datos de rompecabezas rectangulares no hallados en archivo"},
        {"nopuzzle.jpz", "<quorlex><grid width=\"3\" height=\"3\"/></quorlex>",
         "Datos de rompecabezas rectangulares no hallados en archivo"},
        {"grande.jpz", big, "demasiado grande"},
    };
    TMain* main = Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MsgBoxes().Clear();
        // Counted anew for each case, so the check is that this one refusal adds and removes
        // nothing.
        const int before = int(main->PuzzleWindows().size());
        TCWWin* form = nullptr;
        // Called directly, OpenFile() lets the EAbort through to the caller. The user has been
        // told by then, in the single message checked below.
        EXPECT_THROW(main->OpenFile(Write(c.name, c.bytes), false, false, form), EAbort);
        SettleEvents();
        EXPECT_EQ(form, nullptr);
        EXPECT_EQ(int(main->PuzzleWindows().size()), before);
        ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
        EXPECT_TRUE(MsgBoxes().Asked()[0].text.contains(c.message)) << MsgBoxes().Asked()[0].text.toStdString();
        EXPECT_EQ(MsgBoxes().Asked()[0].caption, QStringLiteral("Archivo abierto"));
        EXPECT_FALSE(main->IsNonQXFormat);
    }
}

// Needs neither the registry nor a running program, so it is a plain TEST on the dialog itself,
// worked through its child widgets by name.
TEST(UnlockPuzDi, OKOnlyWithFourDigits)
{
    TUnlockPuzDi di(nullptr);
    auto* code = di.findChild<QLineEdit*>("Code");
    auto* ok = di.findChild<QPushButton*>("OKBtn");
    ASSERT_NE(code, nullptr);
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(di.findChild<QPushButton*>("Button1"), nullptr);
    ASSERT_NE(di.findChild<QPushButton*>("Button2"), nullptr);
    EXPECT_EQ(di.windowTitle(), QStringLiteral("Desbloquear archivo .puz"));
    EXPECT_FALSE(ok->isEnabled());
    code->setText("12");
    EXPECT_FALSE(ok->isEnabled());
    code->setText("1234");
    EXPECT_TRUE(ok->isEnabled());
    // The fifth digit is not taken, so the code stays "1234" rather than becoming too long to
    // accept.
    code->setText("12345");
    EXPECT_EQ(di.CodeText(), QStringLiteral("1234"));
}
