// Undo over every command the undo list covers, in each puzzle kind that
// offers it, driven as a setter drives the program: the command, a further
// letter typed at once, a save, then "Deshacer" step by step. Each step must
// give back exactly the grid from before the matching edit, mark the puzzle
// changed (the screen no longer shows what the file holds) and make closing
// ask; nothing may take more than its own step.

#include "ModalAnswers.h"
#include "ScriptedFileDialogs.h"
#include "TestSupport.h"
#include "UserClicks.h"
#include "tests/shell/PuzzleWindowFixture.h"
#include "tests/shell/ShellFixture.h"
#include "tests/wordlists/ListHelpers.h"

#include "base/ui/ModalDialogs.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "grid/ui/GridControl.h"
#include "grid/ui/GridEditDialogs.h"
#include "newpuzzle/GridLibrary.h"
#include "newpuzzle/ui/PatternDialogs.h"
#include "platform/MsgBox.h"
#include "shell/CWWin.h"
#include "shell/Main.h"
#include "wordlists/ui/AutoFindDi.h"
#include "wordlists/ui/WordFindDi.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QListView>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>

using namespace qlx;
using namespace qlx::test;

namespace {

// Every square as the undo list restores it: bars, kind, letter, and a clue
// square's lines and arrows.
QString State(const TGrid& g)
{
    QString s;
    for (int y = 1; y <= g.ymax(); ++y) {
        for (int x = 1; x <= g.xmax(); ++x) {
            const TSquare* sq = g.GetSq(x, y);
            if (sq->LeftBar())
                s += u'|';
            if (sq->TopBar())
                s += u'^';
            switch (sq->BlockType()) {
            case TBlock::Block: s += u'#'; break;
            case TBlock::Void:
            case TBlock::PictureVoid: s += u'~'; break;
            case TBlock::ClueBlock: {
                const auto* cs = static_cast<const TClueSquare*>(sq);
                s += QStringLiteral("@[%1:%2]").arg(cs->ClueLines().join(u'/')).arg(cs->Direcs().Bits());
                break;
            }
            case TBlock::NonBlock: s += sq->IsBlank() ? QStringLiteral(".") : sq->LetterText(); break;
            }
            s += u' ';
        }
        s += u'\n';
    }
    return s;
}

struct UndoCase;

class UndoTable : public StartedMainTest {
public:
    void SetUp() override
    {
        StartedMainTest::SetUp();
        MsgBoxes().Clear();
        main = Start();
        ASSERT_NE(main, nullptr);
        main->S.GridInsightOptions.Enabled = false;
        // One list for the fill, the finder and the suggestions.
        const QString lists = Folder("lists");
        MakeList(lists + QStringLiteral("/Prueba.lst"), kCharsetUTF8,
                 {{"NOR", 50},
                  {"TEN", 50},
                  {"NAT", 50},
                  {"RAN", 50},
                  {"CAT", 50},
                  {"COT", 50},
                  {"CUT", 60},
                  {"TAR", 50},
                  {"CAR", 50},
                  {"RAT", 50},
                  {"TEA", 50}});
        main->S.ListDir = lists;
        ASSERT_TRUE(main->SyncWordLists(lists));
        main->WordLists = QStringList{QStringLiteral("Prueba")};
        main->show();
    }
    void TearDown() override
    {
        SetModalResponder(nullptr);
        for (TCWWin* w : main->PuzzleWindows())
            w->TheGrid->SetHasChanged(false);
        MsgBoxes().Clear();
        StartedMainTest::TearDown();
    }

    // A puzzle window of the kind, saved to its own file: nothing to undo,
    // nothing unsaved.
    TCWWin* OpenSaved(const std::vector<QString>& rows, const std::function<void(TGrid&)>& kind, int n)
    {
        TCWWin* w = OpenPaintedWindow(*main, rows);
        TGrid& g = *w->TheGrid;
        g.Fill().FillSettings.BaseList = QStringLiteral("Prueba");
        g.SetSymmetry(TSymmetry::NoSym);
        if (kind)
            kind(g);
        g.SetCursorPos({1, 1});
        g.SetCurDirec(true);
        g.HistList()->Clear();
        Save(w, n);
        return w;
    }
    void Save(TCWWin* w, int n)
    {
        w->TheGrid->FileState().FName = puzzles + QStringLiteral("/undo%1.qlx").arg(n);
        ASSERT_TRUE(w->FileSave(false));
        ASSERT_FALSE(w->TheGrid->HasChanged());
    }
    void Focus(TCWWin* w)
    {
        main->activateWindow();
        main->MdiArea()->setActiveSubWindow(w);
        w->Control->setFocus();
        QApplication::processEvents();
    }
    // "Deshacer" from the Edit menu as its opening handler leaves it; false
    // when it is not offered.
    static bool UndoOffered(TCWWin* w)
    {
        w->RunOpeningHandler(w->MenuItem(QStringLiteral("EditMenu"))->menu());
        return w->MenuItem(QStringLiteral("Undo1"))->isEnabled();
    }
    // Presses "Deshacer" until the squares change (the first press after a
    // closed operation only shows where it was); at most three presses.
    static void UndoOneStep(TCWWin* w)
    {
        const QString was = State(*w->TheGrid);
        for (int i = 0; i < 3 && State(*w->TheGrid) == was; ++i) {
            if (!UndoOffered(w))
                return;
            w->MenuItem(QStringLiteral("Undo1"))->trigger();
        }
    }

    void RunCase(const UndoCase& c, int n);

    TMain* main = nullptr;
    ScriptedFileDialogs dialogs;
};

struct UndoCase {
    const char* name;
    std::vector<QString> rows;
    std::function<void(TGrid&)> kind;
    // Runs the command in the window; returns the window the setter goes on
    // in (a resize opens a new one).
    std::function<TCWWin*(UndoTable&, TCWWin*)> command;
    // The further edit: this letter typed at this square, at once.
    QPoint further{4, 4};

    QChar letter = u'X';
    // The command made a new window whose history starts after it.
    bool newHistory = false;
};

void Crossword(TGrid&)
{
}

void Sudoku(TGrid& g)
{
    g.MakeSudokuGrid(2, 2);
    g.SetSudoku();
}

void Coded(TGrid& g)
{
    g.ClueSettings().Numbering = TNumberingMethod::ByLetter;
}

void WordSearch(TGrid& g)
{
    g.Kind().PuzzleStyle = TPuzzleStyle::pzWordSearch;
}

// An arrow-word grid: a clue square in the corner pointing right and down.
void ArrowWords(TGrid& g)
{
    g.InsertClueSq(g.GetSq(1, 1));
    auto* cs = static_cast<TClueSquare*>(g.GetSq(1, 1));
    cs->SetClueLines({QStringLiteral("Felino"), QStringLiteral("-"), QStringLiteral("Cama")});
    cs->SetDirecs(DirSet{TDirecClue::RClue, TDirecClue::DClue});
    g.UpdateNumbers();
}

TCWWin* Keys(TCWWin* w, QPoint at, const QString& text)
{
    w->TheGrid->SetCursorPos(at);
    for (QChar c : text) {
        QChar k = c;
        w->TheGrid->GridKeyPress(k);
    }
    // Tab ends the typed word (the letters of a word undo together).
    QTest::keyClick(w->Control, Qt::Key_Tab);
    QTest::keyClick(w->Control, Qt::Key_Tab);
    return w;
}

TCWWin* Key(TCWWin* w, QPoint at, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    w->TheGrid->SetCursorPos(at);
    QTest::keyClick(w->Control, key, mods);
    return w;
}

const std::vector<QString> kOpen4 = {"....", "....", "....", "...."};

// The command, a letter typed at once, a save; then one undo step after the
// other, each checked against the grid from before its edit.
void UndoTable::RunCase(const UndoCase& c, int n)
{
    TCWWin* w = OpenSaved(c.rows, c.kind, n);
    Focus(w);
    const QString before = State(*w->TheGrid);

    TCWWin* cw = c.command(*this, w);
    ASSERT_NE(cw, nullptr);
    TGrid& g = *cw->TheGrid;
    const QString afterCommand = State(g);
    ASSERT_NE(afterCommand, before) << "the command changed nothing";
    if (c.newHistory) {
        EXPECT_FALSE(UndoOffered(cw)) << "the new window has nothing to undo";
    }

    g.SetCursorPos(c.further);
    QChar k = c.letter;
    g.GridKeyPress(k);
    ASSERT_NE(State(g), afterCommand) << "the further letter went nowhere";
    Save(cw, 100 + n);

    const std::vector<QString> expected
        = c.newHistory ? std::vector<QString>{afterCommand} : std::vector<QString>{afterCommand, before};
    for (size_t step = 0; step < expected.size(); ++step) {
        SCOPED_TRACE(step == 0 ? "undo of the further letter" : "undo of the command");
        UndoOneStep(cw);
        EXPECT_EQ(State(g).toStdString(), expected[step].toStdString());
        // The screen no longer shows what the file holds.
        EXPECT_TRUE(cw->windowTitle().endsWith(u'*')) << cw->windowTitle().toStdString();
        EXPECT_TRUE(g.HasChanged());
        if (!g.HasChanged())
            continue; // a close would not ask: the window would be gone
        // Closing asks, and Cancel keeps the window.
        MsgBoxes().Clear();
        MsgBoxes().Queue(IDCANCEL);
        EXPECT_FALSE(cw->close());
        ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
        EXPECT_TRUE(MsgBoxes().Asked()[0].text.startsWith(QStringLiteral("¿Desea guardar")));
    }
    // Nothing further back: the history held exactly these steps, and one
    // more undo takes nothing away.
    EXPECT_FALSE(UndoOffered(cw));
    UndoOneStep(cw);
    EXPECT_EQ(State(g).toStdString(), expected.back().toStdString());
}

} // namespace

TEST_F(UndoTable, EveryUndoableCommandUndoesStepByStepAndStaysMarkedChanged)
{
    const QString libDir = main->S.GridLibraryDir;
    QDir().mkpath(libDir);
    {
        TGridLibrary lib(main->GridLibraryFile(QStringLiteral("Mine")));
        TGrid pattern(4, 4);
        Paint(pattern, {"#...", "....", "....", "...#"});
        lib.Add(QStringLiteral("corners"), pattern, false);
        lib.SaveToFile();
    }

    const std::vector<UndoCase> cases = {
        {"letters typed in a crossword", kOpen4, Crossword,
         [](UndoTable&, TCWWin* w) {
             return Keys(w, {1, 1}, QStringLiteral("SOL"));
         }},
        {"a block (space bar)", kOpen4, Crossword,
         [](UndoTable&, TCWWin* w) {
             return Key(w, {2, 2}, Qt::Key_Space);
         }},
        {"symmetric blocks",
         kOpen4,
         [](TGrid& g) {
             Crossword(g);
             g.SetSymmetry(TSymmetry::NormSym);
         },
         [](UndoTable&, TCWWin* w) {
             return Key(w, {1, 2}, Qt::Key_Space);
         },
         {2, 1}},
        {"a void (Ctrl+Delete)", kOpen4, Crossword,
         [](UndoTable&, TCWWin* w) {
             return Key(w, {4, 1}, Qt::Key_Delete, Qt::ControlModifier);
         }},
        {"a left bar (Alt+Right)", kOpen4, Crossword,
         [](UndoTable&, TCWWin* w) {
             return Key(w, {2, 2}, Qt::Key_Right, Qt::AltModifier);
         }},
        {"a top bar with symmetry (Alt+Down)", kOpen4, [](TGrid& g) { g.SetSymmetry(TSymmetry::NormSym); },
         [](UndoTable&, TCWWin* w) {
             return Key(w, {3, 2}, Qt::Key_Down, Qt::AltModifier);
         }},
        {"a clue square (Ctrl+space)", kOpen4, ArrowWords,
         [](UndoTable&, TCWWin* w) {
             return Key(w, {3, 3}, Qt::Key_Space, Qt::ControlModifier);
         }},
        {"a clue square's arrow taken by a block", kOpen4, ArrowWords,
         [](UndoTable&, TCWWin* w) {
             return Key(w, {2, 1}, Qt::Key_Space);
         }},
        {"a pasted word (Ctrl+V)",
         {"C.T.", "....", "....", "...."},
         Crossword,
         [](UndoTable&, TCWWin* w) {
             QApplication::clipboard()->setText(QStringLiteral("cat"));
             w->TheGrid->SetCursorPos({1, 1});
             w->RunOpeningHandler(w->MenuItem(QStringLiteral("EditMenu"))->menu());
             w->MenuItem(QStringLiteral("Paste"))->trigger();
             return w;
         }},
        {"a word put in from the find-word window",
         {"C.T#", "....", "....", "...."},
         Crossword,
         [](UndoTable& t, TCWWin* w) {
             t.Focus(w);
             w->TheGrid->SetCursorPos({1, 1});
             QTest::keyClick(w->Control, Qt::Key_A, Qt::AltModifier | Qt::ShiftModifier);
             TWordFindDiQX* finder = t.main->GetWordFindDi();
             EXPECT_EQ(finder->MatchList.Words(), (QStringList{"CAT", "COT", "CUT"}));
             ClickIndex(finder->Matches, finder->Matches->model()->index(2, 0));
             finder->CopyButton->click();
             return w;
         }},
        {"a word picked in the suggestion window (Ctrl+A)",
         {"C.T#", "....", "....", "...."},
         Crossword,
         [](UndoTable& t, TCWWin* w) {
             t.Focus(w);
             w->TheGrid->SetCursorPos({1, 1});
             ModalAnswers pick([](QDialog& dialog) {
                 auto* d = qobject_cast<TAutoFindDi*>(&dialog);
                 if (!d)
                     return int(QDialog::Rejected);
                 ClickIndex(d->MatchList, d->MatchList->model()->index(1, 0));
                 d->OkBtn->click();
                 return d->result();
             });
             QTest::keyClick(w->Control, Qt::Key_A, Qt::ControlModifier);
             return w;
         }},
        {"a library pattern applied",
         kOpen4,
         Crossword,
         [](UndoTable&, TCWWin* w) {
             ModalAnswers use([](QDialog& dialog) {
                 auto* d = dynamic_cast<TUseLibGridDi*>(&dialog);
                 if (!d)
                     return int(QDialog::Rejected);
                 ClickRow(d->PatNames, 0);
                 return int(QDialog::Accepted);
             });
             w->MenuItem(QStringLiteral("UseGridLibMen"))->trigger();
             return w;
         },
         {2, 2}},
        {"an accepted fill",
         {"...", ".#.", "..."},
         Crossword,
         [](UndoTable& t, TCWWin* w) {
             w->MenuItem(QStringLiteral("AutoFillMenu"))->trigger();
             PumpOrDie([&] { return w->FillerState == TFillState::FillQuery; });
             t.main->FillPanel->findChild<QAction*>(QStringLiteral("AcceptButton"))->trigger();
             PumpOrDie([&] { return w->FillerState == TFillState::NoFill && !w->Filler; });
             return w;
         },
         {1, 1}},
        {"a resized puzzle (Grilla > Cambiar el tamaño...)",
         {"SOL.", "A...", "L..#", "...."},
         Crossword,
         [](UndoTable& t, TCWWin* w) {
             const int before = int(t.main->PuzzleWindows().size());
             ModalAnswers size([](QDialog& dialog) {
                 auto* d = qobject_cast<TResizeDi*>(&dialog);
                 if (!d)
                     return int(QDialog::Rejected);
                 d->NewW->setValue(5);
                 d->NewH->setValue(5);
                 d->NewHChange();
                 d->OKBtn->click();
                 return d->result();
             });
             w->MenuItem(QStringLiteral("Resize1"))->trigger();
             EXPECT_EQ(int(t.main->PuzzleWindows().size()), before + 1);
             return t.main->ActiveCWWin();
         },
         {2, 2},
         u'X',
         true},
        {"sudoku digits",
         kOpen4,
         Sudoku,
         [](UndoTable&, TCWWin* w) {
             return Keys(w, {1, 1}, QStringLiteral("12"));
         },
         {4, 4},
         u'3'},
        {"letters of a coded puzzle", kOpen4, Coded,
         [](UndoTable&, TCWWin* w) {
             return Keys(w, {1, 2}, QStringLiteral("ROSA"));
         }},
        {"a word of a word search", kOpen4, WordSearch,
         [](UndoTable&, TCWWin* w) {
             return Keys(w, {1, 3}, QStringLiteral("GATO"));
         }},
    };

    int n = 0;
    for (const UndoCase& c : cases) {
        SCOPED_TRACE(c.name);
        RunCase(c, ++n);
        for (TCWWin* x : main->PuzzleWindows()) {
            x->TheGrid->SetHasChanged(false);
            x->close();
        }
        SettleEvents();
        MsgBoxes().Clear();
    }
}
