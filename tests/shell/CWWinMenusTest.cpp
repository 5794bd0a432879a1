// The puzzle window's menus: the states the opening handlers set on fixture
// puzzles, the commands the items run, the items left hidden, the shortcuts
// with the grid focused and the menu bar that follows the active window.

#include "grid/Grid.h"
#include "grid/GridServices.h"
#include "grid/History.h"
#include "grid/ui/GridControl.h"
#include "shell/CWWin.h"
#include "tests/shell/PuzzleWindowFixture.h"
#include "ScriptedFileDialogs.h"
#include "shell/Main.h"
#include "grid/ui/StyleCheckDi.h"
#include "fill/ui/GridInsightDi.h"
#include "tests/grid/GridFakes.h"

#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLibrary>
#include <QClipboard>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QDialog>
#include <QStatusBar>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace qlx;
using namespace qlx::test;

namespace {

class MenusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MsgBoxes().Clear();
        main.show();
    }
    void TearDown() override { MsgBoxes().Clear(); }

    TCWWin* Open(const std::vector<QString>& rows) { return OpenPaintedWindow(main, rows); }

    static QAction* Item(TCWWin* w, const char* name)
    {
        QAction* a = w->MenuItem(QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }

    // Opens a menu as the user does: its opening handler runs.
    static void Opened(TCWWin* w, const char* name) { w->RunOpeningHandler(Item(w, name)->menu()); }
    // Opens every menu and submenu of the window once.
    static void OpenEveryMenu(TCWWin* w)
    {
        for (QMenu* m : w->MenuBarMenus()) {
            w->RunOpeningHandler(m);
            for (QMenu* sub : m->findChildren<QMenu*>())
                w->RunOpeningHandler(sub);
        }
    }
    // Gives the grid of the window the keyboard, as a click on it does.
    void FocusGrid(TCWWin* w)
    {
        main.activateWindow();
        main.MdiArea()->setActiveSubWindow(w);
        w->Control->setFocus();
        QApplication::processEvents();
    }
    // The window's items that have a shortcut.
    static QList<QAction*> KeyedItems(TCWWin* w)
    {
        QList<QAction*> items;
        for (QAction* a : w->findChildren<QAction*>())
            if (!a->shortcut().isEmpty() && !items.contains(a))
                items << a;
        return items;
    }

    static QString Selected(const TGrid& g)
    {
        QString s;
        for (int y = 1; y <= g.ymax(); ++y) {
            for (int x = 1; x <= g.xmax(); ++x)
                s += g.GetSq(x, y)->Selected() ? QLatin1Char('x') : QLatin1Char('.');
            s += QLatin1Char('/');
        }
        return s;
    }

    TMain main;
    ScriptedFileDialogs dialogs;
};

} // namespace

// ---------------------------------------------------------------- opening handlers

namespace {

// A state to expect: 'v' visible, 'h' hidden, 'e' enabled, 'd' disabled,
// 'c' checked, 'u' unchecked; several letters may be given.
struct StateCase {
    const char* fixture;
    const char* item;
    const char* states;
};

} // namespace

TEST_F(MenusTest, OpeningHandlersSetTheStates)
{
    const StateCase cases[] = {
        // A crossword with letters, blanks, a block and one unchecked letter.
        {"crossword", "Undo1", "d"},
        {"crossword", "EditWordSubmenu", "ve"},
        {"crossword", "GridInsightMen", "ve"},
        {"crossword", "DeleteMenu", "e"},
        {"crossword", "SelWord", "e"},
        {"crossword", "ChangecaseMen", "e"},
        {"crossword", "SelectAllMen", "v"},
        {"crossword", "SelSymSqMen", "h"},
        {"crossword", "CopySelectedMen", "h"},
        {"crossword", "MoveNumbersMen", "h"},
        {"crossword", "DoDownMen", "v"},
        {"crossword", "DoAcMen", "h"},
        {"crossword", "SelUncheckedMen", "v"},
        {"crossword", "SelBlocksMen", "e"},
        {"crossword", "SelVoidsMen", "hd"},
        {"crossword", "SelRebusMen", "h"},
        {"crossword", "SelKeyWordMen", "h"},
        {"crossword", "SelFilledLettersMen", "e"},
        {"crossword", "SelUnfilledLetMen", "e"},
        {"crossword", "SymMenu", "v"},
        {"crossword", "Stylechecking1", "v"},
        {"crossword", "LockSubMen", "v"},
        {"crossword", "CheckSudokuMen", "h"},
        {"crossword", "NewCodeMen", "h"},
        {"crossword", "SeqCodeMen", "h"},
        {"crossword", "CodeHintMen", "h"},
        {"crossword", "N3", "h"},
        {"crossword", "BarsRoundClues", "h"},
        {"crossword", "FillRandLetMen", "ve"},
        {"crossword", "RemoveBlanks1", "e"},
        {"crossword", "FlipMen", "v"},
        {"crossword", "USCheck", "u"},
        {"crossword", "LockWordMen", "veu"},
        {"crossword", "LockBlocksMen", "vu"},
        {"crossword", "LockGridMen", "u"},
        {"crossword", "LockBarsMen", "vu"},
        {"crossword", "UnlockMen", "d"},
        {"crossword", "DelLettersMen", "e"},
        {"crossword", "RemBlockMen", "e"},
        {"crossword", "DelBarsMen", "d"},
        {"crossword", "DelKeyWordsMen", "d"},
        {"crossword", "NonThemeDelMen", "h"},
        {"crossword", "AutoFillMenu", "ve"},
        {"crossword", "FillGridMenu", "ve"},
        {"crossword", "VantrelMen", "hd"},
        {"crossword", "ResortMen", "h"},
        {"crossword", "AddPuzCluesMenu", "d"},
        {"crossword", "DelCluesMen", "ve"},
        // A sudoku: no word commands; without a solver no check and no fill.
        {"sudoku", "EditWordSubmenu", "h"},
        {"sudoku", "CheckSudokuMen", "hd"},
        {"sudoku", "SymMenu", "h"},
        {"sudoku", "Stylechecking1", "h"},
        {"sudoku", "FillRandLetMen", "h"},
        {"sudoku", "FillGridMenu", "hd"},
        {"sudoku", "AutoFillMenu", "hd"},
        {"sudoku", "DoDownMen", "h"},
        {"sudoku", "LockWordMen", "h"},
        {"sudoku", "LockBarsMen", "h"},
        {"sudoku", "ClueMenu", "h"},
        {"sudoku", "GridInsightMen", "h"},
        // With a solver installed, the sudoku is checked and filled by it.
        {"sudokusolver", "CheckSudokuMen", "ve"},
        {"sudokusolver", "AutoFillMenu", "ve"},
        // A word search.
        {"wordsearch", "AutoFillMenu", "hd"},
        {"wordsearch", "FillGridMenu", "hd"},
        {"wordsearch", "SymMenu", "h"},
        {"wordsearch", "EditWordSubmenu", "h"},
        {"wordsearch", "FlipMen", "v"},
        {"wordsearch", "ClueMenu", "h"},
        {"wordsearch", "GridInsightMen", "h"},
        // A coded puzzle with a sequential code.
        {"coded", "NewCodeMen", "vd"},
        {"coded", "SeqCodeMen", "vc"},
        {"coded", "CodeHintMen", "v"},
        {"coded", "N3", "v"},
        // A locked grid with a locked square.
        {"locked", "DeleteMenu", "d"},
        {"locked", "ChangecaseMen", "d"},
        {"locked", "SelWord", "e"},
        {"locked", "Undo1", "d"},
        {"locked", "LockGridMen", "c"},
        {"locked", "LockSquareMen", "c"},
        {"locked", "UnlockMen", "e"},
        // The puzzle view: no word editing.
        {"puzview", "EditWordSubmenu", "ve"},
        {"puzview", "DeleteMenu", "d"},
        {"puzview", "SelWord", "d"},
        {"puzview", "SelSymSqMen", "h"},
        // After typing: the undo list has an entry; symmetry normal.
        {"typed", "Undo1", "e"},
        {"typed", "SelSymSqMen", "v"},
        {"typed", "CopySelectedMen", "v"},
        // While a fill runs, the fill commands stay disabled.
        {"filling", "AutoFillMenu", "d"},
        {"filling", "FillGridMenu", "d"},
        {"filling", "DelCluesMen", "d"},
        {"filling", "ResortMen", "d"},
        {"filling", "AddPuzCluesMenu", "d"},
        {"filling", "FlipMen", "d"},
        {"filling", "SymMenu", "d"},
        {"filling", "SelectAllMen", "h"},
        {"filling", "EditWordSubmenu", "d"},
        {"filling", "LockSubMen", "h"},
        {"filling", "Undo1", "d"},
        {"filling", "NewCodeMen", "h"},
        {"filling", "GridInsightMen", "vd"},
    };
    auto make = [&](const std::string& name) {
        TCWWin* w = nullptr;
        if (name == "sudoku" || name == "sudokusolver") {
            // Only whether a solver is installed matters to the menus.
            SetSudokuFactory(name == "sudoku" ? TSudokuFactory() : TSudokuFactory([](int, int, int) {
                return std::unique_ptr<TSudoku>();
            }));
            w = Open({"1..2", "....", "....", "...."});
            w->TheGrid->MakeSudokuGrid(2, 2);
            w->TheGrid->SetSudoku();
        } else if (name == "wordsearch") {
            w = Open({"CAT", "ODD", "XYZ"});
            w->TheGrid->SetWordSearch();
        } else if (name == "coded") {
            w = Open({"CAT", "A.O", "TOE"});
            w->TheGrid->ClueSettings().Numbering = TNumberingMethod::ByLetter;
            w->TheGrid->Kind().SeqCode = true;
        } else if (name == "locked") {
            w = Open({"CAT", "A.#", "TOE"});
            w->TheGrid->EditRules().LockedGrid = true;
            w->TheGrid->GetSq(1, 1)->SetLocked(true);
        } else if (name == "puzview") {
            w = Open({"CAT", "A.#", "TOE"});
            w->TheGrid->ViewState().FPuzView = true;
            w->TheGrid->ViewState().EditView = false;
        } else if (name == "typed") {
            w = Open({"...", "...", "..."});
            w->TheGrid->SetSymmetry(TSymmetry::NormSym);
            QChar c('Q');
            w->TheGrid->GridKeyPress(c);
            w->TheGrid->GetSq(1, 1)->SetSelected(true);
        } else if (name == "filling") {
            w = Open({"CAT", "A.#", "TOE"});
            w->TheGrid->ClueSettings().Numbering = TNumberingMethod::ByLetter;
            w->FillerState = TFillState::Filling;
            w->SetMenuForFill(false);
        } else {
            w = Open({"CAT", "A.#", "TO#"});
        }
        OpenEveryMenu(w);
        return w;
    };
    // Each fixture is a new window, active while its menus open.
    std::string last;
    TCWWin* w = nullptr;
    for (const StateCase& c : cases) {
        if (c.fixture != last) {
            w = make(c.fixture);
            last = c.fixture;
        }
        QAction* a = w->MenuItem(QString::fromLatin1(c.item));
        ASSERT_NE(a, nullptr) << c.item;
        for (const char* s = c.states; *s; ++s) {
            const std::string where = std::string(c.fixture) + " " + c.item + " " + *s;
            switch (*s) {
            case 'v': EXPECT_TRUE(a->isVisible()) << where; break;
            case 'h': EXPECT_FALSE(a->isVisible()) << where; break;
            case 'e': EXPECT_TRUE(a->isEnabled()) << where; break;
            case 'd': EXPECT_FALSE(a->isEnabled()) << where; break;
            case 'c': EXPECT_TRUE(a->isChecked()) << where; break;
            case 'u': EXPECT_FALSE(a->isChecked()) << where; break;
            }
        }
    }
    SetSudokuFactory(nullptr);
}

// ---------------------------------------------------------------- commands

// Removing the word at the cursor from the puzzle's default list: without
// that list open, the user is told and the word stays in the grid.
TEST_F(MenusTest, DeleteFromListWithoutTheDefaultListKeepsTheWord)
{
    TCWWin* w = Open({"SOL", "#A#", "MAR"});
    MsgBoxes().Queue(IDCANCEL);
    w->UpdateEditMenu();
    ASSERT_TRUE(Item(w, "DelWMen")->isEnabled());
    Item(w, "DelWMen")->trigger();
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].text,
              QStringLiteral("La lista de palabras predeterminada actual no existe o ha sido renombrada."));
    EXPECT_EQ(MsgBoxes().Asked()[0].caption, QStringLiteral("Eliminar palabra"));
    EXPECT_FALSE(w->TheGrid->HasChanged());
}

// A command as the user gives it: the menus open, the item is there to
// click, and the click changes what the case looks at.
TEST_F(MenusTest, EachShownCommandDoesItsWork)
{
    const std::vector<QString> puzzle = {"CA.", "A.#", "TO#"};
    using Look = std::function<QString(TCWWin&)>;
    const Look selection = [](TCWWin& w) {
        return Selected(*w.TheGrid);
    };
    const Look rows = [](TCWWin& w) {
        QString s;
        for (int y = 1; y <= w.TheGrid->ymax(); ++y)
            s += RowText(*w.TheGrid, y) + u'/';
        return s;
    };
    const Look clipboardAndRows = [rows](TCWWin& w) {
        return QApplication::clipboard()->text() + QStringLiteral(" | ") + rows(w);
    };
    const auto yesNo = [](bool b) {
        return b ? QStringLiteral("yes") : QStringLiteral("no");
    };
    const Look lockedSquares = [](TCWWin& w) {
        QString s;
        for (int y = 1; y <= w.TheGrid->ymax(); ++y) {
            for (int x = 1; x <= w.TheGrid->xmax(); ++x)
                s += w.TheGrid->GetSq(x, y)->Locked() ? u'L' : u'.';
            s += u'/';
        }
        return s;
    };
    struct Case {
        const char* item;
        std::function<void(TCWWin&)> before; // null: the puzzle as painted
        Look look;
        QString want;
    };
    const Case cases[] = {
        // The cursor starts on the top left square, across.
        {"SelLettersMen", nullptr, selection, "xxx/xx./xx./"},
        {"SelFilledLettersMen", nullptr, selection, "xx./x../xx./"},
        {"SelUnfilledLetMen", nullptr, selection, "..x/.x./.../"},
        {"SelBlocksMen", nullptr, selection, ".../..x/..x/"},
        {"SelWord", nullptr, selection, "xxx/.../.../"},
        {"SelCircledMen", [](TCWWin& w) { w.TheGrid->GetSq(2, 2)->SetBackgroundShape(TBackgroundShape::shpCircle); },
         selection, ".../.x./.../"},
        {"Copy", nullptr, clipboardAndRows, "CA? | CA./A.#/TO#/"},
        {"FlipMen", nullptr, rows, "CAT/A.O/.##/"},
        {"LockPatternMen", nullptr, [yesNo](TCWWin& w) { return yesNo(w.TheGrid->EditRules().LockedGridPattern); },
         "yes"},
        {"LockBarsMen", nullptr, [yesNo](TCWWin& w) { return yesNo(w.TheGrid->EditRules().LockedBars); }, "yes"},
        {"LockBlocksMen", nullptr, lockedSquares, ".../..L/..L/"},
        {"LockSquareMen",
         [](TCWWin& w) {
             w.TheGrid->GetSq(2, 1)->SetSelected(true);
             w.TheGrid->Input().SomeSel = true;
         },
         lockedSquares, ".L./.../.../"},
        {"SeqCodeMen", [](TCWWin& w) { w.TheGrid->ClueSettings().Numbering = TNumberingMethod::ByLetter; },
         [yesNo](TCWWin& w) { return yesNo(w.TheGrid->Kind().SeqCode); }, "yes"},
        {"HideEditNumbersMen", [this](TCWWin&) { main.S.DefShowNumbers = true; },
         [this, yesNo](TCWWin&) { return yesNo(main.S.DefShowNumbers); }, "no"},
        {"DelCluesMen",
         [](TCWWin& w) {
             TClue* c = w.TheGrid->GetSq(1, 1)->GetMakeClue(true);
             c->PlainText = true;
             c->TextClue = QStringLiteral("Felino");
         },
         [yesNo](TCWWin& w) {
             const TClue* c = w.TheGrid->GetSq(1, 1)->Clue(true);
             return yesNo(c && !c->TextClue.isEmpty());
         },
         "no"},
        // Commands that start with a file dialog (cancelled here).
        {"ImportClueMen", nullptr, [this](TCWWin&) { return dialogs.openAsked.value(0).title; }, "Importar Pistas"},
        {"Insertimagefile1", nullptr, [this](TCWWin&) { return dialogs.openAsked.value(0).title; }, "Insertar imagen"},
        // A window of its own.
        {"GridInsightMen", nullptr,
         [yesNo](TCWWin&) { return yesNo(TGridInsightDi::Instance() && TGridInsightDi::Instance()->isVisible()); },
         "yes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        QApplication::clipboard()->clear();
        dialogs.openAsked.clear();
        TCWWin* w = Open(puzzle);
        if (c.before)
            c.before(*w);
        OpenEveryMenu(w);
        QAction* a = Item(w, c.item);
        ASSERT_NE(a, nullptr);
        EXPECT_TRUE(a->isVisible());
        EXPECT_TRUE(a->isEnabled());
        a->trigger();
        EXPECT_EQ(c.look(*w), c.want);
    }
    if (TGridInsightDi* d = TGridInsightDi::Instance())
        d->close();
}

// The symmetry and style-check items set the grid's rule; the menu shows
// the rule in force with one check mark.
TEST_F(MenusTest, RuleItemsSetTheGridAndShowOneCheck)
{
    TCWWin* w = Open({".....", ".....", ".....", ".....", "....."});
    TGrid& g = *w->TheGrid;
    const std::pair<const char*, TSymmetry> symmetries[] = {
        {"NormSymMen", TSymmetry::NormSym},   {"DualSymMen", TSymmetry::DualSym},
        {"LeftRSymMen", TSymmetry::LeftRSym}, {"TopBSymMen", TSymmetry::TopBSym},
        {"MaxSymMen", TSymmetry::MaxSym},     {"DualMirrorSymMen", TSymmetry::DualMirrorSym},
        {"NoSymMen", TSymmetry::NoSym},
    };
    for (const auto& [item, sym] : symmetries) {
        SCOPED_TRACE(item);
        Opened(w, "SymMenu");
        Item(w, item)->trigger();
        EXPECT_EQ(g.EditRules().Sym, sym);
        for (const auto& [other, _] : symmetries)
            EXPECT_EQ(Item(w, other)->isChecked(), qstrcmp(other, item) == 0) << other;
    }
    const std::pair<const char*, TStyleCheck> checks[] = {
        {"USCheck", TStyleCheck::Check_US},
        {"UKCheck", TStyleCheck::Check_UK},
        {"TwoLetCheck", TStyleCheck::Check_2},
    };
    for (const auto& [item, check] : checks) {
        SCOPED_TRACE(item);
        Item(w, item)->trigger();
        EXPECT_EQ(g.Fill().StyleCheck, check);
        EXPECT_EQ(g.Fill().StyleCheckSet, DefaultStyleCheckSet(check));
        Opened(w, "GridMenu");
        for (const auto& [other, _] : checks)
            EXPECT_EQ(Item(w, other)->isChecked(), qstrcmp(other, item) == 0) << other;
    }
}

// A file or the pattern generator sets the symmetry without the menu: the
// check mark follows the grid's rule when the menu opens. A grid that is
// not square keeps only the half turn of the quarter turns, and offers
// neither quarter-turn item.
TEST_F(MenusTest, SymmetryItemFollowsARuleSetElsewhere)
{
    struct Case {
        std::vector<QString> rows;
        TSymmetry set;
        const char* checked;
    };
    const Case cases[] = {
        {{"...", "...", "..."}, TSymmetry::DualSym, "DualSymMen"},
        {{"...", "...", "..."}, TSymmetry::NoSym, "NoSymMen"},
        {{"...", "...", "..."}, TSymmetry::DualMirrorSym, "DualMirrorSymMen"},
        {{"...", "...", "..."}, TSymmetry::MaxSym, "MaxSymMen"},
        {{"....", "....", "...."}, TSymmetry::DualSym, "NormSymMen"},
        {{"....", "....", "...."}, TSymmetry::TopBSym, "TopBSymMen"},
    };
    const char* items[]
        = {"NoSymMen", "NormSymMen", "DualSymMen", "LeftRSymMen", "TopBSymMen", "DualMirrorSymMen", "MaxSymMen"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.checked);
        TCWWin* w = Open(c.rows);
        w->TheGrid->SetSymmetry(c.set);
        Opened(w, "GridMenu");
        for (const char* item : items)
            EXPECT_EQ(Item(w, item)->isChecked(), qstrcmp(item, c.checked) == 0) << item;
        const bool square = w->TheGrid->xmax() == w->TheGrid->ymax();
        EXPECT_EQ(Item(w, "DualSymMen")->isEnabled(), square);
        EXPECT_EQ(Item(w, "MaxSymMen")->isEnabled(), square);
        EXPECT_TRUE(Item(w, "LeftRSymMen")->isEnabled());
    }
}

// Every item of the puzzle window's menus runs a command of its own: no
// item stands in a menu for a command the program does not have.
TEST_F(MenusTest, EveryItemRunsACommand)
{
    TCWWin* w = Open({"CAT", "A.#", "TO#"});
    int items = 0;
    for (QMenu* top : {w->EditMenu, w->GridMenu, w->WordsMenu, w->ClueMenu, w->FillMenu}) {
        for (QAction* a : top->findChildren<QAction*>()) {
            if (a->isSeparator() || a->menu() || a->objectName().isEmpty() || a->property("windowListItem").isValid())
                continue;
            ++items;
            EXPECT_TRUE(TCWWin::HasMenuHandler(a->objectName())) << a->objectName().toStdString();
        }
    }
    EXPECT_GT(items, 100);
}

// ---------------------------------------------------------------- shortcuts

// No two of the program's items in the main window and a puzzle window
// answer the same key: a key bound twice would run neither.
TEST_F(MenusTest, ShortcutsAreUnique)
{
    Open({"CAT", "A.#", "TO#"});
    std::map<QString, QStringList> owners;
    QList<QAction*> seen;
    for (QAction* a : main.findChildren<QAction*>()) {
        if (a->shortcut().isEmpty() || a->objectName().isEmpty() || seen.contains(a))
            continue;
        seen << a;
        for (const QKeySequence& k : a->shortcuts())
            owners[k.toString(QKeySequence::PortableText)] << a->objectName();
    }
    EXPECT_GT(owners.size(), 20u);
    for (const auto& [key, names] : owners)
        EXPECT_EQ(names.size(), 1) << key.toStdString() << ": " << names.join(u',').toStdString();
}

// Each key the user presses with the grid focused runs its own item once
// and no other (what the item then does is the commands' tests' business).
TEST_F(MenusTest, ShortcutsReachTheirCommand)
{
    TCWWin* w = Open({"CAT", "A.#", "TO#"});
    TGrid& g = *w->TheGrid;
    g.SetSymmetry(TSymmetry::NormSym);
    QChar k('C');
    g.GridKeyPress(k); // something to undo
    g.SetCursorPos({1, 1});
    g.SetCurDirec(true);
    QApplication::clipboard()->setText(QStringLiteral("DOG"));
    const QList<QAction*> keyed = KeyedItems(w);
    // Only the routing is under test: the items run nothing.
    for (QAction* a : keyed)
        QObject::disconnect(a, &QAction::triggered, w, nullptr);
    std::map<QAction*, std::unique_ptr<QSignalSpy>> spies;
    for (QAction* a : keyed)
        spies[a] = std::make_unique<QSignalSpy>(a, &QAction::triggered);
    FocusGrid(w);

    const struct {
        QKeyCombination key;
        const char* item;
    } cases[] = {
        {Qt::ALT | Qt::Key_Backspace, "Undo1"},
        {Qt::CTRL | Qt::Key_X, "Cut"},
        {Qt::CTRL | Qt::Key_C, "Copy"},
        {Qt::CTRL | Qt::Key_V, "Paste"},
        {Qt::SHIFT | Qt::Key_Delete, "DeleteMenu"},
        {Qt::CTRL | Qt::Key_D, "DelWMen"},
        {Qt::CTRL | Qt::Key_L, "SelWord"},
        {Qt::CTRL | Qt::ALT | Qt::Key_T, "SetThemeMen"},
        {Qt::ALT | Qt::Key_Return, "Squareproperties1"},
        {Qt::CTRL | Qt::Key_Y, "ChangecaseMen"},
        {Qt::CTRL | Qt::Key_I, "MultiLetterMen"},
        {Qt::CTRL | Qt::Key_M, "SelSymSqMen"},
        {Qt::CTRL | Qt::ALT | Qt::Key_E, "EditViewMen"},
        {Qt::CTRL | Qt::ALT | Qt::Key_P, "PuzViewMen"},
        {Qt::CTRL | Qt::ALT | Qt::Key_S, "SolViewMen"},
        {Qt::CTRL | Qt::Key_F, "AutoFillMenu"},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_F, "FillGridMenu"},
        {Qt::CTRL | Qt::Key_E, "EditClueMenu"},
        {Qt::ALT | Qt::Key_S, "StopMenu"},
        {Qt::ALT | Qt::Key_P, "a1"},
        {Qt::CTRL | Qt::Key_Z, "u1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        QAction* want = Item(w, c.item);
        ASSERT_NE(want, nullptr);
        QTest::keyClick(w->Control, c.key.key(), c.key.keyboardModifiers());
        for (auto& [a, spy] : spies) {
            EXPECT_EQ(spy->count(), a == want ? 1 : 0) << a->objectName().toStdString();
            spy->clear();
        }
    }
}

// Keys of items the puzzle has no use for do nothing: a sudoku check on a
// crossword, the dictionary without the library.
TEST_F(MenusTest, KeysOfAbsentItemsDoNothing)
{
    TCWWin* w = Open({"CAT", "A.#", "TO#"});
    FocusGrid(w);
    for (const char* name : {"CheckSudokuMen", "VantrelMen"}) {
        QAction* a = Item(w, name);
        QSignalSpy ran(a, &QAction::triggered);
        QTest::keySequence(w->Control, a->shortcut());
        EXPECT_FALSE(a->isVisible()) << name;
        EXPECT_EQ(ran.count(), 0) << name;
    }
}

TEST_F(MenusTest, AutoFillOnASudokuAsksTheSolversSettingsNotTheWordFill)
{
    // Records the sudoku settings asked for and cancels them.
    struct SudokuDialogs : IGridDialogs {
        std::vector<int> asked;
        std::optional<TSudokuFillChoice> SudokuFillSettings(TGrid&, int choices) override
        {
            asked.push_back(choices);
            return std::nullopt;
        }
    } sudokuDialogs;
    SetSudokuFactory([](int, int, int) { return std::unique_ptr<TSudoku>(); });
    TCWWin* w = Open({"1..2", "....", "....", "...."});
    w->TheGrid->MakeSudokuGrid(2, 2);
    w->TheGrid->SetSudoku();
    w->TheGrid->Kind().AlphabetW = QStringLiteral("1234");
    IGridDialogs* const windowDialogs = w->TheGrid->Dialogs();
    w->TheGrid->SetDialogs(&sudokuDialogs);
    Opened(w, "WordsMenu");
    MsgBoxes().Clear();
    Item(w, "AutoFillMenu")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(sudokuDialogs.asked, (std::vector<int>{2})) << "a 4 x 4 sudoku offers two difficulties";
    for (const auto& m : MsgBoxes().Asked())
        ADD_FAILURE() << m.text.toStdString();
    EXPECT_EQ(w->FillerState, TFillState::NoFill);
    w->TheGrid->SetDialogs(windowDialogs);
    SetSudokuFactory(nullptr);
}

TEST_F(MenusTest, RebusSelectsTheFirstAndUncheckedSelectsAll)
{
    TCWWin* w = Open({"A#B", "###", "C#D"});
    TGrid& g = *w->TheGrid;
    g.GetSq(3, 1)->SetLetterText(QStringLiteral("TH"));
    g.GetSq(1, 3)->SetLetterText(QStringLiteral("ER"));
    g.GetSq(3, 3)->SetLetterText(QStringLiteral("ON"));
    Item(w, "SelRebusMen")->trigger();
    EXPECT_EQ(Selected(g), "..x/.../.../");
    EXPECT_EQ(g.CursorPos(), QPoint(3, 1));

    // Four unchecked letters: all selected, the cursor on the last.
    g.SetCursorPos({1, 1});
    Item(w, "SelUncheckedMen")->trigger();
    EXPECT_EQ(Selected(g), "x.x/.../x.x/");
    EXPECT_EQ(g.CursorPos(), QPoint(3, 3));

    // Every letter crossed: nothing selected, the cursor stays.
    TCWWin* crossed = Open({"AB", "CD"});
    crossed->TheGrid->SetCursorPos({2, 1});
    crossed->TheGrid->GetSq(1, 1)->SetSelected(true);
    crossed->TheGrid->Input().SomeSel = true;
    Item(crossed, "SelUncheckedMen")->trigger();
    EXPECT_EQ(Selected(*crossed->TheGrid), "../../");
    EXPECT_EQ(crossed->TheGrid->CursorPos(), QPoint(2, 1));
}

TEST_F(MenusTest, MaximumSymmetryShowsTheBreakingSquares)
{
    // Blocks mirrored left-right only.
    TCWWin* w = Open({"#...#", ".....", ".....", ".....", "....."});
    Item(w, "MaxSymMen")->trigger();
    EXPECT_EQ(w->TheGrid->EditRules().Sym, TSymmetry::MaxSym);
    EXPECT_EQ(Selected(*w->TheGrid), "x...x/...../...../...../x...x/");
    EXPECT_TRUE(w->TheGrid->HasChanged());
    // The same grid under the left-right mirror breaks nothing.
    Item(w, "LeftRSymMen")->trigger();
    EXPECT_EQ(Selected(*w->TheGrid), "...../...../...../...../...../");
}

TEST_F(MenusTest, CustomStyleCheck)
{
    TCWWin* w = Open({"CAT", "A.#", "TO#"});
    TGrid& g = *w->TheGrid;
    g.Fill().StyleCheck = TStyleCheck::Check_2;
    g.Fill().StyleCheckSet = DefaultStyleCheckSet(TStyleCheck::Check_2);
    Opened(w, "GridMenu");
    QAction* custom = Item(w, "CustomCheck");
    ASSERT_FALSE(custom->isChecked());

    // Cancelled: nothing changes, the check mark neither.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<TStyleCheckDi*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "Revisión de estilo");
        EXPECT_TRUE(d->CkTwoLet->isChecked());
        EXPECT_FALSE(d->CkUnchecked->isChecked());
        d->CkIsolated->setChecked(true);
        d->CancelBtn->click();
    });
    custom->trigger();
    EXPECT_FALSE(custom->isChecked());
    EXPECT_EQ(g.Fill().StyleCheck, TStyleCheck::Check_2);
    EXPECT_FALSE(g.HasChanged());

    // OK with two boxes: a custom check of those rules.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<TStyleCheckDi*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->CkIsolated->setChecked(true);
        d->OKBtn->click();
    });
    custom->trigger();
    EXPECT_EQ(g.Fill().StyleCheck, TStyleCheck::Check_Custom);
    EXPECT_EQ(g.Fill().StyleCheckSet, (TStyleCheckSet{TStyleCheckItem::CkTwoLet, TStyleCheckItem::CkIsolated}));

    // OK with no box: the check is off.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<TStyleCheckDi*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        for (QCheckBox* b : {d->CkUnchecked, d->CkConsecutiveUnchecked, d->CkTwoLet, d->CkIsolated})
            b->setChecked(false);
        d->OKBtn->click();
    });
    custom->trigger();
    EXPECT_EQ(g.Fill().StyleCheck, TStyleCheck::Check_none);
    EXPECT_TRUE(g.Fill().StyleCheckSet.Empty());
    Opened(w, "GridMenu");
    EXPECT_FALSE(custom->isChecked());

    // A named check: on with its rules, off again on the second click.
    QAction* us = Item(w, "USCheck");
    us->trigger();
    EXPECT_EQ(g.Fill().StyleCheck, TStyleCheck::Check_US);
    EXPECT_EQ(g.Fill().StyleCheckSet, DefaultStyleCheckSet(TStyleCheck::Check_US));
    us->trigger();
    EXPECT_EQ(g.Fill().StyleCheck, TStyleCheck::Check_none);
}

TEST_F(MenusTest, MoveNumbersRightAndBack)
{
    TCWWin* w = Open({"CAT", "A.#", "TO#"});
    TGrid& g = *w->TheGrid;
    g.GetSq(1, 1)->SetTopLeftNumber(QStringLiteral("1"));
    g.GetSq(2, 1)->SetTopLeftNumber(QStringLiteral("2"));
    g.GetSq(1, 1)->SetSelected(true);
    g.GetSq(2, 1)->SetSelected(true);
    g.Input().SomeSel = true;
    Item(w, "MoveNumbersMen")->trigger();
    EXPECT_EQ(g.GetSq(1, 1)->TopRightNumber(), "1");
    EXPECT_EQ(g.GetSq(1, 1)->TopLeftNumber(), "");
    EXPECT_EQ(g.GetSq(2, 1)->TopRightNumber(), "2");
    EXPECT_TRUE(g.GetSq(1, 1)->CustomNumber());
    // All have right-hand numbers now: they go back where the left is free.
    g.GetSq(2, 1)->SetTopLeftNumber(QStringLiteral("9"));
    Item(w, "MoveNumbersMen")->trigger();
    EXPECT_EQ(g.GetSq(1, 1)->TopLeftNumber(), "1");
    EXPECT_EQ(g.GetSq(1, 1)->TopRightNumber(), "");
    EXPECT_EQ(g.GetSq(2, 1)->TopLeftNumber(), "9");
    EXPECT_EQ(g.GetSq(2, 1)->TopRightNumber(), "2");
}

TEST_F(MenusTest, WordsMenuDuringAFillKeepsAutoFillDisabled)
{
    TCWWin* w = Open({"CAT", "A.#", "TO#"});
    w->FillerState = TFillState::Filling;
    w->SetMenuForFill(false);
    EXPECT_TRUE(w->TheGrid->Fill().Filling);
    Opened(w, "WordsMenu");
    EXPECT_FALSE(Item(w, "AutoFillMenu")->isEnabled());
    w->FillerState = TFillState::NoFill;
    w->SetMenuForFill(true);
    EXPECT_FALSE(w->TheGrid->Fill().Filling);
    Opened(w, "WordsMenu");
    EXPECT_TRUE(Item(w, "AutoFillMenu")->isEnabled());
}

TEST_F(MenusTest, LocksAndDeletions)
{
    TCWWin* w = Open({"CAT", "A.#", "TO#"});
    TGrid& g = *w->TheGrid;
    // The word at the cursor, locked and unlocked again.
    Opened(w, "LockSubMen");
    Item(w, "LockWordMen")->trigger();
    EXPECT_TRUE(g.GetSq(1, 1)->Locked() && g.GetSq(2, 1)->Locked() && g.GetSq(3, 1)->Locked());
    Opened(w, "LockSubMen");
    EXPECT_TRUE(Item(w, "LockWordMen")->isChecked());
    Item(w, "LockWordMen")->trigger();
    EXPECT_FALSE(g.GetSq(2, 1)->Locked());
    Item(w, "LockGridMen")->trigger();
    EXPECT_TRUE(g.EditRules().LockedGrid);
    Opened(w, "LockSubMen");
    Item(w, "UnlockMen")->trigger();
    EXPECT_FALSE(g.EditRules().LockedGrid);

    // Deleting all letters asks first.
    MsgBoxes().Queue(IDNO);
    Item(w, "DelLettersMen")->trigger();
    EXPECT_EQ(g.GetSq(1, 1)->LetterText(), "C");
    EXPECT_EQ(MsgBoxes().Asked().back().caption, "Limpiar letras");
    MsgBoxes().Queue(IDYES);
    Item(w, "DelLettersMen")->trigger();
    EXPECT_TRUE(g.GetSq(1, 1)->IsBlank());
    // Blocks go in one undo step.
    Item(w, "RemBlockMen")->trigger();
    EXPECT_FALSE(g.GetSq(3, 2)->IsBlock() || g.GetSq(3, 3)->IsBlock());
    Item(w, "Undo1")->trigger(); // the first undo shows where the change was
    Item(w, "Undo1")->trigger();
    EXPECT_TRUE(g.GetSq(3, 2)->IsBlock() && g.GetSq(3, 3)->IsBlock());
}

TEST_F(MenusTest, CodeHintLettersAndCopySelected)
{
    TCWWin* w = Open({"CAT", "A.#", "TO#"});
    TGrid& g = *w->TheGrid;
    g.ClueSettings().Numbering = TNumberingMethod::ByLetter;
    dialogs.inputs.push_back(QStringLiteral(" at "));
    Item(w, "CodeHintMen")->trigger();
    ASSERT_EQ(dialogs.inputAsked.size(), 1);
    EXPECT_EQ(dialogs.inputAsked[0].caption, "Letras de indicio de código");
    EXPECT_EQ(g.Kind().CodeHintLetters, "AT");
    EXPECT_TRUE(g.HasChanged());
    // Cancelled: the letters stay.
    Item(w, "CodeHintMen")->trigger();
    EXPECT_EQ(dialogs.inputAsked[1].value, "AT");
    EXPECT_EQ(g.Kind().CodeHintLetters, "AT");

    g.ClearSelection();
    for (QPoint p : {QPoint(1, 1), QPoint(2, 2), QPoint(3, 2), QPoint(2, 1)})
        g.GetSq(p.x(), p.y())->SetSelected(true);
    g.Input().SomeSel = true;
    Item(w, "CopySelectedMen")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "CA?");
}

// ---------------------------------------------------------------- undo and keys

TEST_F(MenusTest, TypedWordUndoesInOneStep)
{
    TCWWin* w = Open({"....", "....", "....", "...."});
    TGrid& g = *w->TheGrid;
    w->Control->setFocus();
    QApplication::processEvents();
    for (QChar c : QStringLiteral("SOL")) {
        QChar k = c;
        g.GridKeyPress(k);
    }
    EXPECT_EQ(g.GetSq(3, 1)->LetterText(), "L");
    Opened(w, "EditMenu");
    ASSERT_TRUE(Item(w, "Undo1")->isEnabled());
    Item(w, "Undo1")->trigger();
    for (int x = 1; x <= 3; ++x)
        EXPECT_TRUE(g.GetSq(x, 1)->IsBlank()) << x;
    Opened(w, "EditMenu");
    EXPECT_FALSE(Item(w, "Undo1")->isEnabled());

    // Locked grid and a running fill leave it disabled.
    QChar k('X');
    g.GridKeyPress(k);
    g.EditRules().LockedGrid = true;
    Opened(w, "EditMenu");
    EXPECT_FALSE(Item(w, "Undo1")->isEnabled());
    g.EditRules().LockedGrid = false;
    w->FillerState = TFillState::Filling;
    Opened(w, "EditMenu");
    EXPECT_FALSE(Item(w, "Undo1")->isEnabled());
    w->FillerState = TFillState::NoFill;
}

TEST_F(MenusTest, ShortcutsWithTheGridFocused)
{
    TCWWin* w = Open({"CAT", "A.#", "TO#"});
    TGrid& g = *w->TheGrid;
    main.activateWindow();
    w->Control->setFocus();
    QApplication::processEvents();

    // Menu shortcuts run their command once.
    QTest::keyClick(w->Control, Qt::Key_L, Qt::ControlModifier); // "&Selec. palabra"
    EXPECT_EQ(Selected(g), "xxx/.../.../");
    QTest::keyClick(w->Control, Qt::Key_Y, Qt::ControlModifier); // "C&ambiar min/may" on the selection
    EXPECT_EQ(g.GetSq(2, 1)->LetterText(), "a");
    QTest::keyClick(w->Control, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(g.GetSq(2, 1)->LetterText(), "A");
    g.ClearSelection();
    QTest::keyClick(w->Control, Qt::Key_Delete, Qt::ShiftModifier); // "E&liminar": the word, not one square
    EXPECT_TRUE(g.GetSq(2, 1)->IsBlank());
    EXPECT_EQ(g.GetSq(1, 1)->LetterText(), "C"); // it completes the crossing word
    // "&Deshacer": the first shows where the change was, the second undoes.
    QTest::keyClick(w->Control, Qt::Key_Backspace, Qt::AltModifier);
    QTest::keyClick(w->Control, Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_EQ(g.GetSq(2, 1)->LetterText(), "A");
    EXPECT_EQ(g.GetSq(3, 1)->LetterText(), "T");
    g.SetCursorPos({1, 1});
    g.SetSymmetry(TSymmetry::NormSym);
    QTest::keyClick(w->Control, Qt::Key_M, Qt::ControlModifier); // "Selec. cuadrados si&métricos"
    EXPECT_EQ(Selected(g), "x../.../..x/");
    g.ClearSelection();

    // Keys of the grid that are no menu shortcut still reach it.
    g.SetCursorPos({2, 2});
    QTest::keyClick(w->Control, Qt::Key_E);
    EXPECT_EQ(g.GetSq(2, 2)->LetterText(), "E");
    QTest::keyClick(w->Control, Qt::Key_Z, Qt::ControlModifier); // the hidden fill menu's undo
    EXPECT_TRUE(g.GetSq(2, 2)->IsBlank());
    const bool across = g.CurDirec();
    QTest::keyClick(w->Control, Qt::Key_Tab);
    EXPECT_NE(g.CurDirec(), across);
    g.SetCursorPos({2, 2});
    QTest::keyClick(w->Control, Qt::Key_Return); // down the columns now: the next column's top
    EXPECT_EQ(g.CursorPos(), QPoint(3, 1));
}

TEST_F(MenusTest, WindowKeysWorkAfterADialogClosedWhateverHasTheFocus)
{
    TCWWin* first = Open({"CAT", "A.#", "TO#"});
    TCWWin* w = Open({"DOG", "O.#", "GO#"});
    (void)first;
    FocusGrid(w);
    TGrid& g = *w->TheGrid;
    auto* save = main.FileMenu->findChild<QAction*>(QStringLiteral("Save1"), Qt::FindDirectChildrenOnly);
    ASSERT_NE(save, nullptr);
    QSignalSpy saved(save, &QAction::triggered);

    // A modal dialog takes the activation; once it has closed, the main
    // window has it again without a click.
    {
        QDialog d(&main);
        d.setWindowModality(Qt::ApplicationModal);
        d.show();
        d.activateWindow();
        QApplication::processEvents();
        ASSERT_NE(QApplication::activeWindow(), &main);
        d.close();
    }
    QApplication::setActiveWindow(nullptr); // the window system gave it to no one
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &main);
    ASSERT_EQ(main.ActiveCWWin(), w);

    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &main;
    QTest::keyClick(target, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saved.count(), 1) << "Ctrl+S saves the working puzzle";
    saved.clear();

    // The focus on a control of the main window, not on the grid.
    main.MdiArea()->setFocus();
    main.statusBar()->setFocusPolicy(Qt::StrongFocus);
    main.statusBar()->setFocus();
    QApplication::processEvents();
    g.SetCursorPos({2, 2});
    QChar typed(u'E');
    g.GridKeyPress(typed);
    ASSERT_EQ(g.GetSq(2, 2)->LetterText(), "E");
    QTest::keyClick(main.statusBar(), Qt::Key_Z, Qt::ControlModifier); // the hidden fill menu's undo
    EXPECT_TRUE(g.GetSq(2, 2)->IsBlank()) << "Ctrl+Z undoes in the working puzzle";
    QTest::keyClick(main.statusBar(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(saved.count(), 1);
    QTest::keyClick(main.statusBar(), Qt::Key_Escape);
    for (TCWWin* x : main.PuzzleWindows())
        x->TheGrid->SetHasChanged(false);
}

TEST_F(MenusTest, CtrlWBelongsToTheDictionaryItemOnly)
{
    TCWWin* w = Open({"CAT", "A.#", "TO#"});
    const QKeySequence key(Qt::CTRL | Qt::Key_W);
    QStringList holders;
    for (QAction* a : main.findChildren<QAction*>())
        if (a->shortcuts().contains(key))
            holders << a->objectName();
    EXPECT_EQ(holders, QStringList{"VantrelMen"});
    // Without the dictionary the key closes nothing.
    FocusGrid(w);
    QTest::keyClick(w->Control, Qt::Key_W, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(main.PuzzleWindows().size(), 1);
}

TEST_F(MenusTest, CtrlShiftVPastesAWordIntoTheSlotAndUndoRestoresIt)
{
    TCWWin* w = Open({"........#", "........."});
    TGrid& g = *w->TheGrid;
    main.activateWindow();
    w->Control->setFocus();
    QApplication::processEvents();
    QApplication::clipboard()->setText(QStringLiteral(" ice-cream\n"));
    g.SetCursorPos({1, 1});
    g.SetCurDirec(true);
    // Ctrl+V is the menu's paste; with Shift the grid writes the word into the slot.
    QTest::keyClick(w->Control, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    QString row;
    for (int x = 1; x <= 8; ++x)
        row += g.GetSq(x, 1)->LetterText();
    EXPECT_EQ(row, "ICECREAM");
    ASSERT_NE(g.GetSq(1, 1)->Clue(true), nullptr);
    EXPECT_EQ(g.GetSq(1, 1)->Clue(true)->Solution, "ice-cream");
    Opened(w, "EditMenu");
    ASSERT_TRUE(Item(w, "Undo1")->isEnabled());
    // The word's step ends at its first square, where the cursor stands: the
    // first Undo has nothing to show and undoes the whole word.
    Item(w, "Undo1")->trigger();
    for (int x = 1; x <= 8; ++x)
        EXPECT_TRUE(g.GetSq(x, 1)->IsBlank()) << x;
    Opened(w, "EditMenu");
    EXPECT_FALSE(Item(w, "Undo1")->isEnabled());
}

// ---------------------------------------------------------------- menu bar

TEST_F(MenusTest, WindowMenuListsThePuzzlesAndCascadeKeepsTheirSize)
{
    const std::vector<QString> rows(11, QStringLiteral("..........."));
    TCWWin* a = Open(rows);
    a->setWindowTitle(QStringLiteral("Uno & dos"));
    TCWWin* b = Open(rows);
    b->setWindowTitle(QStringLiteral("Tres"));
    main.MdiArea()->setActiveSubWindow(b);
    emit main.WindowMenu1->aboutToShow();
    QList<QAction*> items;
    for (QAction* x : main.WindowMenu1->actions())
        if (x->objectName().startsWith(QLatin1String("WindowItem")))
            items << x;
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), QStringLiteral("&1 Uno && dos"));
    EXPECT_TRUE(items[0]->isVisible());
    EXPECT_FALSE(items[0]->isChecked());
    EXPECT_TRUE(items[1]->isChecked());
    items[0]->trigger();
    EXPECT_EQ(main.ActiveCWWin(), a);
    emit main.WindowMenu1->aboutToShow(); // built again, not added to
    int listed = 0;
    for (QAction* x : main.WindowMenu1->actions())
        listed += x->objectName().startsWith(QLatin1String("WindowItem"));
    EXPECT_EQ(listed, 2);

    // "Cascada": each window still shows its whole grid.
    main.findChild<QAction*>(QStringLiteral("Cascade1"))->trigger();
    QApplication::processEvents();
    for (TCWWin* w : {a, b}) {
        const QSize grid = w->Control->size();
        EXPECT_GE(w->width(), grid.width()) << w->windowTitle().toStdString();
        EXPECT_GE(w->height(), grid.height()) << w->windowTitle().toStdString();
    }
    EXPECT_NE(a->pos(), b->pos());
}

TEST_F(MenusTest, MenuBarFollowsTheActiveWindow)
{
    auto titles = [this] {
        QStringList t;
        for (QAction* a : main.menuBar()->actions())
            if (a->isVisible())
                t << a->text();
        return t;
    };
    // Without a puzzle the word tools have a menu of their own.
    EXPECT_EQ(titles(), (QStringList{"&Archivo", "Palabras", "&Ventana", "&Opciones", "Ay&uda"}));
    TCWWin* cross = Open({"CAT", "A.#", "TO#"});
    EXPECT_EQ(titles(),
              (QStringList{"&Archivo", "&Editar", "Grilla", "Palabras", "Pista", "&Ventana", "&Opciones", "Ay&uda"}));
    SetSudokuFactory([](int, int, int) { return std::unique_ptr<TSudoku>(); });
    TCWWin* sudoku = Open({"1..2", "....", "....", "...."});
    sudoku->TheGrid->MakeSudokuGrid(2, 2);
    sudoku->TheGrid->SetSudoku();
    EXPECT_EQ(titles(), (QStringList{"&Archivo", "&Editar", "Grilla", "Palabras", "&Ventana", "&Opciones", "Ay&uda"}));
    auto checkVisible = [](TCWWin* w) {
        w->GridMenuClick();
        return w->MenuItem(QStringLiteral("CheckSudokuMen"))->isVisible();
    };
    EXPECT_TRUE(main.menuBar()->actions().contains(sudoku->GridMenu->menuAction()));
    EXPECT_TRUE(checkVisible(sudoku));
    main.MdiArea()->setActiveSubWindow(cross);
    EXPECT_TRUE(main.menuBar()->actions().contains(cross->GridMenu->menuAction()));
    EXPECT_FALSE(main.menuBar()->actions().contains(sudoku->GridMenu->menuAction()));
    EXPECT_FALSE(checkVisible(cross));
    // Only the shown window's shortcuts act.
    cross->TheGrid->SetCursorPos({1, 1});
    sudoku->TheGrid->ClearSelection();
    cross->Control->setFocus();
    QTest::keyClick(cross->Control, Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(cross->TheGrid->GetSq(1, 1)->Selected());
    EXPECT_TRUE(Selected(*sudoku->TheGrid).count(QLatin1Char('x')) == 0);
    QTest::keyClick(cross->Control, Qt::Key_Escape); // no modifier stays held for later tests

    for (TCWWin* w : {sudoku, cross}) {
        w->TheGrid->SetHasChanged(false);
        w->close();
    }
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    EXPECT_TRUE(main.PuzzleWindows().isEmpty());
    // Without a puzzle the word tools have a menu of their own, and the
    // window menu, with no puzzle to arrange, goes.
    EXPECT_EQ(titles(), (QStringList{"&Archivo", "Palabras", "&Opciones", "Ay&uda"}));
    SetSudokuFactory(nullptr);
}

// The puzzle commands of the file menu need a puzzle window that is not
// filling.
TEST_F(MenusTest, FileCommandsFollowThePuzzleWindow)
{
    ASSERT_NE(main.FileMenu, nullptr);
    const QStringList names = {"Save1", "Saveas1", "Close1", "Print1", "Information1"};
    auto enabled = [&] {
        main.FileMenuClick();
        QStringList on;
        for (const QString& n : names) {
            const QAction* a = main.FileMenu->findChild<QAction*>(n, Qt::FindDirectChildrenOnly);
            EXPECT_NE(a, nullptr) << n.toStdString();
            if (a && a->isEnabled())
                on << n;
        }
        return on;
    };
    EXPECT_EQ(enabled(), QStringList());
    TCWWin* w = Open({"CAT", "A.#", "TO#"});
    EXPECT_EQ(enabled(), names);
    w->FillerState = TFillState::Filling;
    EXPECT_EQ(enabled(), QStringList());
    w->FillerState = TFillState::NoFill;
}

TEST_F(MenusTest, ViewsAndTheEditViewCheck)
{
    TCWWin* w = Open({"CA.", "A.#", "TO#"});
    TGrid& g = *w->TheGrid;
    Item(w, "PuzViewMen")->trigger();
    EXPECT_TRUE(g.ViewState().FPuzView);
    EXPECT_FALSE(g.ViewState().EditView);
    EXPECT_FALSE(Item(w, "SelSymSqMen")->isEnabled());
    Opened(w, "Viewpuzzle1");
    EXPECT_TRUE(Item(w, "PuzViewMen")->isChecked());
    // Commands that change the grid say why they do nothing.
    Item(w, "FillRandLetMen")->trigger();
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].caption, "Editar rompecabezas");
    EXPECT_TRUE(g.GetSq(3, 1)->IsBlank());
    Item(w, "SolViewMen")->trigger();
    EXPECT_TRUE(g.ViewState().SolutionView);
    EXPECT_FALSE(g.ClueSettings().Numbered);
    Item(w, "EditViewMen")->trigger();
    EXPECT_TRUE(g.ViewState().EditView);
    EXPECT_TRUE(Item(w, "SelSymSqMen")->isEnabled());
    g.Kind().AlphabetW = QStringLiteral("Z");
    Item(w, "FillRandLetMen")->trigger();
    EXPECT_EQ(g.GetSq(3, 1)->LetterText(), "Z");
    EXPECT_EQ(g.GetSq(2, 2)->LetterText(), "Z");
}

TEST_F(MenusTest, VantrelShowsTheWordAtTheCursor)
{
    TCWWin* w = Open({"CAT", "A.#", "TO#"});
    Opened(w, "WordsMenu");
    EXPECT_FALSE(Item(w, "VantrelMen")->isVisible()); // no dictionary library
    ASSERT_TRUE(main.DictLib.Bind(TestPath(QStringLiteral("dict_full"))));
    QLibrary probe(TestPath(QStringLiteral("dict_full")));
    auto log = reinterpret_cast<const char* (*)()>(probe.resolve("TestDictLog"));
    auto clear = reinterpret_cast<void (*)()>(probe.resolve("TestDictClearLog"));
    ASSERT_TRUE(log && clear);
    clear();
    Opened(w, "WordsMenu");
    ASSERT_TRUE(Item(w, "VantrelMen")->isVisible());
    Item(w, "VantrelMen")->trigger();
    // An incomplete word goes with "?" for its blank.
    w->TheGrid->SetCurDirec(false);
    w->TheGrid->SetCursorPos({2, 1});
    Item(w, "VantrelMen")->trigger();
    EXPECT_EQ(QString::fromLatin1(log()), "tray:cat;box:cat:4242;tray:A?O;box:A?O:4242;");
}
