// Undo over every command that changes the grid, in each puzzle kind that
// offers it, driven as a setter drives the program: the command, a further
// letter typed at once, a save, then "Deshacer" step by step. Each step must
// give back exactly the grid, and the file a save writes, from before the
// matching edit, mark the puzzle changed (the screen no longer shows what
// the file holds) and make closing ask; nothing may take more than its own
// step. A command that cannot be undone (a fill that lays out blocks,
// letters and answers together, or one that changes what the undo list does
// not hold: a coded puzzle's code, the keywords) leaves nothing older to undo
// either. Each puzzle's code is compared with its squares. The
// tool bar's "Deshacer" is offered exactly when the menu's is. A puzzle the
// new-puzzle wizard makes, with its theme words or a generated pattern,
// starts with nothing to undo (the wizard's own tests check that).

#include "ModalAnswers.h"
#include "ScriptedFileDialogs.h"
#include "TestSupport.h"
#include "UserClicks.h"
#include "tests/grid/SavedFile.h"
#include "tests/shell/PuzzleWindowFixture.h"
#include "tests/shell/ShellFixture.h"
#include "tests/wordlists/ListHelpers.h"

#include "base/ui/ModalDialogs.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "grid/ui/GridControl.h"
#include "grid/ui/GridEditDialogs.h"
#include "grid/ui/PropertyBox.h"
#include "grid/Clue.h"
#include "grid/Keywords.h"
#include "clues/ui/ClueSqDi.h"
#include "clues/ui/QXRichEdit.h"
#include "fill/ui/StatDi.h"
#include "newpuzzle/ui/KeyWordDi.h"
#include "newpuzzle/ui/SudokuFillForm.h"
#include "newpuzzle/GridLibrary.h"
#include "newpuzzle/ui/GridGeneratorDi.h"
#include "newpuzzle/ui/PatternDialogs.h"
#include "newpuzzle/PatternGenerator.h"
#include "newpuzzle/ui/VocabDi.h"
#include "platform/MsgBox.h"
#include "shell/CWWin.h"
#include "shell/Main.h"
#include "wordlists/ui/AutoFindDi.h"
#include "wordlists/ui/WordFindDi.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QListView>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QToolBar>

#include <gtest/gtest.h>

#include <functional>

using namespace qlx;
using namespace qlx::test;

namespace {

// Every square as the undo list restores it: bars, kind, letter, a circle,
// and a clue square's lines and arrows.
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
            case TBlock::NonBlock:
                s += sq->IsBlank() ? QStringLiteral(".") : sq->LetterText();
                if (sq->BackgroundShape() == TBackgroundShape::shpCircle)
                    s += u'o';
                break;
            }
            s += u' ';
        }
        s += u'\n';
    }
    // The keywords drawn over the letters.
    for (const auto& k : g.KeyWords)
        s += QStringLiteral("%1 %2,%3-%4,%5\n")
                 .arg(k->KWord)
                 .arg(k->StartP.x())
                 .arg(k->StartP.y())
                 .arg(k->EndP.x())
                 .arg(k->EndP.y());
    // A coded puzzle's code: the numbers its letters show, and its hints.
    s += QStringLiteral("code %1 seq %2 hints %3\n")
             .arg(g.Kind().WorkoutSolution.join(u','))
             .arg(g.Kind().SeqCode)
             .arg(g.Kind().CodeHintLetters);
    return s;
}

// A puzzle kind as the table makes it from painted rows, with the letters a
// setter types into it.
struct Kind {
    const char* name;
    std::function<void(TGrid&)> setup;
    QChar typed = u'P'; // typed before the command, its step left open
    QChar further = u'X'; // typed after the command
};

void NoSetup(TGrid&)
{
}

// Arrow words: every block a clue square (or, in a grid without blocks, the
// last square of the top row), pointing down.
void ClueSquares(TGrid& g)
{
    g.SetDefClueBlock(true);
    std::vector<QPoint> at;
    for (int i = 0; i < g.xmaxymax(); ++i)
        if (g.Square(i)->IsBlock())
            at.push_back(g.Square(i)->Pos());
    if (at.empty())
        at.push_back({g.xmax(), 1});
    for (const QPoint& p : at) {
        g.InsertClueSq(g.GetSq(p.x(), p.y()));
        auto* cs = static_cast<TClueSquare*>(g.GetSq(p.x(), p.y()));
        cs->SetClueLines({QStringLiteral("Cama")});
        cs->SetDirecs(DirSet{TDirecClue::DClue});
    }
    g.UpdateNumbers();
}

// A barred grid: words end at bars, not blocks.
void Bars(TGrid& g)
{
    g.ChangeLeftBar(false, g.GetSq(2, g.ymax()), nullptr);
    g.ChangeTopBar(false, g.GetSq(g.xmax(), 2), nullptr);
    g.UpdateNumbers();
}

const Kind kCrossword{"crossword", NoSetup};
const Kind kBarred{"barred", Bars};
const Kind kArrowWords{"arrow words", ClueSquares};
const Kind kCoded{"coded", [](TGrid& g) {
                      g.ClueSettings().Numbering = TNumberingMethod::ByLetter;
                      g.UpdateNumbers();
                  }};
const Kind kWordSearch{"word search", [](TGrid& g) {
                           g.Kind().PuzzleStyle = TPuzzleStyle::pzWordSearch;
                           g.Kind().AlphabetW = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
                       }};
const Kind kSudoku{"sudoku",
                   [](TGrid& g) {
                       g.MakeSudokuGrid(2, 2);
                       g.SetSudoku();
                       g.Kind().AlphabetW = QStringLiteral("1234");
                   },
                   u'4', u'3'};

const std::vector<Kind> kCrosswordKinds = {kCrossword, kBarred, kArrowWords, kCoded};

// The word at the top left a theme word: its across answer marked so.
const Kind kThemed{"crossword with a theme word", [](TGrid& g) {
                       TClue* c = g.GetSq(1, 1)->GetMakeClue(true);
                       c->Solution = QStringLiteral("SOL");
                       c->IsTheme = true;
                   }};

// A word search whose keyword runs along the top row.
const Kind kWordSearchWithKeyword{"word search with a keyword", [](TGrid& g) {
                                      kWordSearch.setup(g);
                                      auto k = std::make_unique<TKeyWord>();
                                      k->StartP = QPoint(1, 1);
                                      k->EndP = QPoint(3, 1);
                                      k->KWord = QStringLiteral("SOL");
                                      k->GridString = g.KeyWordString(*k, true);
                                      g.KeyWords.push_back(std::move(k));
                                  }};

// A coded puzzle with its code drawn, as the wizard leaves one.
const Kind kCodedWithCode{"coded with its code", [](TGrid& g) {
                              kCoded.setup(g);
                              g.Kind().AlphabetW = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
                              g.GenerateWorkoutSolution();
                              g.UpdateNumbers();
                          }};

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
    TCWWin* OpenSaved(const std::vector<QString>& rows, const Kind& kind, int n)
    {
        TCWWin* w = OpenPaintedWindow(*main, rows);
        TGrid& g = *w->TheGrid;
        g.Fill().FillSettings.BaseList = QStringLiteral("Prueba");
        // The lists a word finder settles on: finding a word leaves the
        // puzzle's list settings as they were.
        g.Fill().UseAllLists = true;
        g.SetSymmetry(TSymmetry::NoSym);
        kind.setup(g);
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
    // The tool bar's "Deshacer".
    QAction* UndoButton() const
    {
        return main->findChild<QToolBar*>(QStringLiteral("ToolBar1"))
            ->findChild<QAction*>(QStringLiteral("UndoButton"));
    }
    static void UndoOneStep(TCWWin* w)
    {
        const QString was = State(*w->TheGrid);
        for (int i = 0; i < 3 && State(*w->TheGrid) == was; ++i) {
            if (!UndoOffered(w))
                return;
            w->MenuItem(QStringLiteral("Undo1"))->trigger();
        }
    }
    // An item of the window's menus as a click on it runs it: its menu's
    // opening handler first.
    static void Menu(TCWWin* w, const char* menu, const char* item)
    {
        w->RunOpeningHandler(w->MenuItem(QString::fromLatin1(menu))->menu());
        QAction* a = w->MenuItem(QString::fromLatin1(item));
        EXPECT_TRUE(a->isVisible() && a->isEnabled()) << item;
        a->trigger();
    }

    void RunCase(const UndoCase& c, const Kind& kind, int n);

    // A vocabulary or word-search fill from the Words menu with these words,
    // its first layout accepted from the fill panel.
    // A grid with letters first asks what to clear: `clearing` names the
    // button pressed there.
    TCWWin* FreeFormFill(TCWWin* w, const char* item, const QString& words, const char* clearing = nullptr)
    {
        ModalAnswers setUp([&](QDialog& dialog) {
            if (auto* del = qobject_cast<TVocabDeleteDi*>(&dialog); del && clearing) {
                del->findChild<QPushButton*>(QLatin1String(clearing))->click();
                return del->result();
            }
            auto* d = qobject_cast<TVocabDi*>(&dialog);
            if (!d)
                return int(QDialog::Rejected);
            d->Tabs->setCurrentIndex(TVocabDi::WordsTab);
            d->Strs->setPlainText(words);
            d->AvoidVocabSubwords->setChecked(false);
            d->AvoidSubwords->setChecked(false);
            d->CheckAccidental->setChecked(false);
            d->Alph->setText(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
            return d->OKBtnClick() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        Menu(w, "WordsMenu", item);
        PumpOrDie([&] { return w->Filler && w->Filler->FillShowingNum.load() >= 1; }, "the first layout");
        main->FillPanel->findChild<QAction*>(QStringLiteral("AcceptButton"))->trigger();
        PumpOrDie([&] { return w->FillerState == TFillState::NoFill && !w->Filler; }, "the end of the fill");
        return w;
    }

    // Keyword marking from the tool bar, as a setter turns it on.
    void KeywordMode()
    {
        main->findChild<QAction*>(QStringLiteral("RingBut"))->trigger();
        ASSERT_TRUE(main->ActiveCWWin()->TheGrid->WordSearch().DrawCircleMode);
    }
    // The pixel at the middle of a square.
    static QPoint Middle(const TGrid& g, QPoint at)
    {
        const int offset = g.Layout().BorderWidth + g.Layout().LineWidth / 2;
        const int cell = g.Layout().CellSize;
        return {offset + (at.x() - 1) * cell + cell / 2, offset + (at.y() - 1) * cell + cell / 2};
    }

    // A drag in keyword marking from one square over the others.
    static void Drag(TGrid& g, QPoint from, const std::vector<QPoint>& over)
    {
        const QPoint down = Middle(g, from);
        g.MouseDown(TMouseButton::mbLeft, {TShiftItem::ssShift}, down.x(), down.y());
        QPoint to = down;
        for (QPoint at : over) {
            to = Middle(g, at);
            g.MouseMove({}, to.x(), to.y());
        }
        g.MouseUp(TMouseButton::mbLeft, {}, to.x(), to.y());
    }

    TMain* main = nullptr;
    ScriptedFileDialogs dialogs;
};

// What the undo list holds after the command.
enum class Steps {
    Own, // the command is one step of its own
    Typing, // the command is typing: a letter typed just before joins it, as typing does
    NewWindow, // the command made a new window whose history starts after it
    Cleared, // the command cannot be undone and takes the history before it away
};

struct UndoCase {
    const char* name;
    std::vector<Kind> kinds;
    std::vector<QString> rows;
    // Runs the command in the window; returns the window the setter goes on
    // in (a resize opens a new one).
    std::function<TCWWin*(UndoTable&, TCWWin*)> command;
    // The further edit: a letter typed at this square, at once; (0, 0) for
    // the first letter square of the grid the command left.
    QPoint further{4, 4};
    // Where a letter is typed just before the command, its step still open.
    QPoint typedBefore{3, 4};
    Steps steps = Steps::Own;
    // The letter typed there, when not the kind's own.
    QChar typedLetter;
    // Set where the file keeps something of the command's that no undo of
    // squares gives back: what it is. Only the squares are compared then.
    const char* fileKeeps = nullptr;
};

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
const std::vector<QString> kOpen5 = {".....", ".....", ".....", ".....", "....."};

// A letter typed with its step left open, the command, a letter typed at
// once, a save; then one undo step after the other, each checked against the
// grid from before its edit.
void UndoTable::RunCase(const UndoCase& c, const Kind& kind, int n)
{
    TCWWin* w = OpenSaved(c.rows, kind, n);
    Focus(w);
    TGrid& first = *w->TheGrid;
    std::vector<QString> expected = {State(first)};
    std::vector<QByteArray> files = {FileBytes(first)};
    if (c.steps != Steps::Typing) {
        first.SetCursorPos(c.typedBefore);
        QChar k = c.typedLetter.isNull() ? kind.typed : c.typedLetter;
        first.GridKeyPress(k);
        ASSERT_NE(State(first), expected.back()) << "the letter typed before went nowhere";
        expected.push_back(State(first));
        files.push_back(FileBytes(first));
    }

    TCWWin* cw = c.command(*this, w);
    ASSERT_NE(cw, nullptr);
    TGrid& g = *cw->TheGrid;
    const QString afterCommand = State(g);
    ASSERT_NE(afterCommand, expected.back()) << "the command changed nothing";
    if (c.steps == Steps::NewWindow || c.steps == Steps::Cleared) {
        EXPECT_FALSE(UndoOffered(cw)) << "nothing before the command can be undone";
        EXPECT_FALSE(UndoButton()->isEnabled());
        expected.clear();
        files.clear();
    }
    expected.push_back(afterCommand);
    files.push_back(FileBytes(g));

    QPoint furtherAt = c.further;
    // A fill bounded in time may have made that square a block (the fewer
    // words its search placed, the more squares it closes): the first letter
    // square takes the further letter then.
    if (!furtherAt.isNull() && !g.GetSq(furtherAt.x(), furtherAt.y())->IsLet())
        furtherAt = {};
    for (int i = 0; furtherAt.isNull() && i < g.xmaxymax(); ++i)
        if (g.Square(i)->IsLet())
            furtherAt = g.Square(i)->Pos();
    g.SetCursorPos(furtherAt);
    // A fill bounded in time may have left the kind's further letter there
    // already (which fill depends on how far its search got): another letter
    // is typed then, so that the letter always changes the square.
    QChar k = kind.further;
    if (g.GetSq(furtherAt.x(), furtherAt.y())->LetterText().compare(QString(k), Qt::CaseInsensitive) == 0)
        k = k == u'Q' ? u'Z' : u'Q';
    g.GridKeyPress(k);
    ASSERT_NE(State(g), afterCommand) << "the further letter went nowhere";
    Save(cw, 100 + n);

    static const char* const kStep[]
        = {"undo of the further letter", "undo of the command", "undo of the letter typed before"};
    for (size_t step = 0; step < expected.size(); ++step) {
        SCOPED_TRACE(kStep[step]);
        UndoOneStep(cw);
        EXPECT_EQ(State(g).toStdString(), expected[expected.size() - 1 - step].toStdString());
        // The file a save would write now is the file from before the edit.
        if (!c.fileKeeps) {
            EXPECT_TRUE(FileBytes(g) == files[files.size() - 1 - step]) << "the file differs";
        }
        // The screen no longer shows what the file holds.
        EXPECT_TRUE(cw->windowTitle().endsWith(u'*')) << cw->windowTitle().toStdString();
        // The tool bar's button is offered exactly when the menu's item is.
        EXPECT_EQ(UndoButton()->isEnabled(), UndoOffered(cw));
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
    EXPECT_FALSE(UndoButton()->isEnabled());
    UndoOneStep(cw);
    EXPECT_EQ(State(g).toStdString(), expected.front().toStdString());
}

} // namespace

namespace {

// The kind with half-turn symmetry.
Kind Symmetric(const Kind& k)
{
    Kind s = k;
    s.setup = [base = k.setup](TGrid& g) {
        base(g);
        g.SetSymmetry(TSymmetry::NormSym);
    };
    return s;
}

// An arrow-word grid whose corner clue square points right and down.
const Kind kArrowCorner{"arrow words, clue in the corner", [](TGrid& g) {
                            g.InsertClueSq(g.GetSq(1, 1));
                            auto* cs = static_cast<TClueSquare*>(g.GetSq(1, 1));
                            cs->SetClueLines({QStringLiteral("Felino"), QStringLiteral("-"), QStringLiteral("Cama")});
                            cs->SetDirecs(DirSet{TDirecClue::RClue, TDirecClue::DClue});
                            g.UpdateNumbers();
                        }};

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
    const std::vector<Kind> lettersKinds = {kCrossword, kBarred, kArrowWords, kCoded, kWordSearch};
    const std::vector<QString> kWordRows = {"SOL.", "....", "....", "...."};

    const std::vector<UndoCase> cases = {
        {"letters typed",
         lettersKinds,
         kOpen4,
         [](UndoTable&, TCWWin* w) {
             return Keys(w, {1, 1}, QStringLiteral("SOL"));
         },
         {4, 4},
         {0, 0},
         Steps::Typing},
        {"sudoku digits",
         {kSudoku},
         kOpen4,
         [](UndoTable&, TCWWin* w) {
             return Keys(w, {1, 1}, QStringLiteral("12"));
         },
         {4, 4},
         {0, 0},
         Steps::Typing},
        {"the first block kind (space bar)", kCrosswordKinds, kOpen4,
         [](UndoTable&, TCWWin* w) {
             return Key(w, {2, 2}, Qt::Key_Space);
         }},
        {"the second block kind (Ctrl+space)", kCrosswordKinds, kOpen4,
         [](UndoTable&, TCWWin* w) {
             return Key(w, {3, 3}, Qt::Key_Space, Qt::ControlModifier);
         }},
        {"symmetric blocks",
         {Symmetric(kCrossword), Symmetric(kArrowWords), Symmetric(kCoded)},
         kOpen4,
         [](UndoTable&, TCWWin* w) {
             return Key(w, {1, 2}, Qt::Key_Space);
         },
         {2, 1}},
        {"a void (Ctrl+Delete)", lettersKinds, kOpen4,
         [](UndoTable&, TCWWin* w) {
             return Key(w, {4, 1}, Qt::Key_Delete, Qt::ControlModifier);
         }},
        {"a left bar (Alt+Right)", kCrosswordKinds, kOpen4,
         [](UndoTable&, TCWWin* w) {
             return Key(w, {2, 2}, Qt::Key_Right, Qt::AltModifier);
         }},
        {"a top bar with symmetry (Alt+Down)",
         {Symmetric(kCrossword), Symmetric(kBarred), Symmetric(kCoded)},
         kOpen4,
         [](UndoTable&, TCWWin* w) {
             return Key(w, {3, 2}, Qt::Key_Down, Qt::AltModifier);
         }},
        {"a clue square's arrow taken by a block",
         {kArrowCorner},
         kOpen4,
         [](UndoTable&, TCWWin* w) {
             return Key(w, {2, 1}, Qt::Key_Space);
         }},
        {"a pasted word (Ctrl+V)",
         lettersKinds,
         {"C.T.", "....", "....", "...."},
         [](UndoTable&, TCWWin* w) {
             QApplication::clipboard()->setText(QStringLiteral("cat"));
             w->TheGrid->SetCursorPos({1, 1});
             UndoTable::Menu(w, "EditMenu", "Paste");
             return w;
         }},
        {"pasted digits",
         {kSudoku},
         kOpen4,
         [](UndoTable&, TCWWin* w) {
             QApplication::clipboard()->setText(QStringLiteral("12"));
             w->TheGrid->SetCursorPos({1, 1});
             UndoTable::Menu(w, "EditMenu", "Paste");
             return w;
         }},
        {"a word put in from the find-word window",
         kCrosswordKinds,
         {"C.T#", "....", "....", "...."},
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
         kCrosswordKinds,
         {"C.T#", "....", "....", "...."},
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
         kCrosswordKinds,
         kOpen4,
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
         kCrosswordKinds,
         {"...", ".#.", "..."},
         [](UndoTable& t, TCWWin* w) {
             w->TheGrid->SetCursorPos({1, 1});
             w->MenuItem(QStringLiteral("AutoFillMenu"))->trigger();
             PumpOrDie([&] { return w->FillerState == TFillState::FillQuery; });
             t.main->FillPanel->findChild<QAction*>(QStringLiteral("AcceptButton"))->trigger();
             PumpOrDie([&] { return w->FillerState == TFillState::NoFill && !w->Filler; });
             return w;
         },
         {1, 1},
         {3, 3},
         Steps::Own,
         u'R',
         "the answers the fill gave its words: a word typed over loses its answer at the save"},
        {"a sudoku's random fill",
         {kSudoku},
         kOpen4,
         [](UndoTable&, TCWWin* w) {
             ModalAnswers fillOnly([](QDialog& dialog) {
                 return qobject_cast<TSudokuFillForm*>(&dialog) ? TSudokuFillForm::ResultFillOnly
                                                                : int(QDialog::Rejected);
             });
             UndoTable::Menu(w, "WordsMenu", "AutoFillMenu");
             PumpOrDie([&] { return !w->TheGrid->HasBlanks(); }, "the sudoku fill");
             return w;
         },
         // The digit typed before stays as a given: the further one
         // replaces it.
         {3, 4}},
        {"a resized puzzle (Grilla > Cambiar el tamaño...)",
         {kCrossword, kBarred, kArrowWords, kCoded, kWordSearch},
         {"SOL.", "A...", "L..#", "...."},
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
         {3, 4},
         Steps::NewWindow},
        // Commands beyond the undo list's own: each a step of its own too.
        {"a word cut (Ctrl+X)", kCrosswordKinds, kWordRows,
         [](UndoTable&, TCWWin* w) {
             return Key(w, {1, 1}, Qt::Key_X, Qt::ControlModifier);
         }},
        {"a word deleted (Shift+Delete)", kCrosswordKinds, kWordRows,
         [](UndoTable&, TCWWin* w) {
             return Key(w, {2, 1}, Qt::Key_Delete, Qt::ShiftModifier);
         }},
        {"a letter deleted (Delete)", lettersKinds, kWordRows,
         [](UndoTable&, TCWWin* w) {
             return Key(w, {2, 1}, Qt::Key_Delete);
         }},
        {"a letter's case changed (Ctrl+Y)", lettersKinds, kWordRows,
         [](UndoTable&, TCWWin* w) {
             return Key(w, {2, 1}, Qt::Key_Y, Qt::ControlModifier);
         }},
        {"every letter deleted (Eliminar todo > Letras)", lettersKinds, kWordRows,
         [](UndoTable&, TCWWin* w) {
             MsgBoxes().Queue(IDYES);
             UndoTable::Menu(w, "Deleteall1", "DelLettersMen");
             return w;
         }},
        {"every block deleted (Eliminar todo > Bloques)",
         {kCrossword, kCoded},
         {"....", ".#..", "....", "...."},
         [](UndoTable&, TCWWin* w) {
             UndoTable::Menu(w, "Deleteall1", "RemBlockMen");
             return w;
         }},
        {"every bar deleted (Eliminar todo > Barras)",
         {kBarred},
         kOpen4,
         [](UndoTable&, TCWWin* w) {
             UndoTable::Menu(w, "Deleteall1", "DelBarsMen");
             return w;
         }},
        {"bars round the clue squares",
         {kArrowWords},
         kOpen4,
         [](UndoTable&, TCWWin* w) {
             UndoTable::Menu(w, "GridMenu", "BarsRoundClues");
             return w;
         },
         {4, 4},
         {3, 4},
         Steps::Own,
         {},
         "the thick border the bars come with"},
        {"random letters in the blank squares",
         {kWordSearch},
         kWordRows,
         [](UndoTable&, TCWWin* w) {
             UndoTable::Menu(w, "GridMenu", "FillRandLetMen");
             return w;
         },
         // On the letter typed before, which the random letters leave: a
         // blank square may have drawn the further letter itself.
         {3, 4},
         {3, 4}},
        {"a word search made and accepted (Crear sopa de letras)",
         {kCrossword, kWordSearch},
         kOpen5,
         [](UndoTable& t, TCWWin* w) {
             return t.FreeFormFill(w, "WordSearchMen", QStringLiteral("GATO\nOSO\nSOL\nMAR\nTOS\nLUZ\nRED\nOLA"));
         },
         // On the letter typed before, which no word passes through: a
         // letter of a keyword typed over loses the keyword's word at the
         // next save, which no undo brings back.
         {3, 4},
         {3, 4},
         Steps::Cleared},
        {"a vocabulary puzzle laid over a cleared grid (Crear puzzle de vocabulario)",
         {kCrossword},
         kOpen5,
         [](UndoTable& t, TCWWin* w) {
             return t.FreeFormFill(w, "VocabMen", QStringLiteral("GATO\nOSO\nSOL\nMAR\nPAN\nLUZ\nRED\nOLA"),
                                   "DelAllBut");
         },
         {0, 0},
         {3, 4},
         Steps::Cleared,
         {},
         "the answers the fill gave its words: a word typed over loses its answer at the save"},
        {"a vocabulary puzzle fitted to the grid's shape and letters (Crear puzzle de vocabulario)",
         {kCrossword},
         {"..#..", ".....", "#...#", ".....", "..#.."},
         [](UndoTable& t, TCWWin* w) {
             return t.FreeFormFill(w, "VocabMen", QStringLiteral("GATO\nOSO\nSOL\nMAR\nPAN\nLUZ\nRED\nOLA"), "KeepBut");
         },
         {3, 4},
         {3, 4},
         Steps::Cleared,
         {},
         "the answers the fill gave its words: a word typed over loses its answer at the save"},
        {"letters replaced (Sustituir letras...)",
         lettersKinds,
         kWordRows,
         [](UndoTable&, TCWWin* w) {
             ModalAnswers replace([](QDialog& dialog) {
                 auto* d = qobject_cast<TReplaceLetDi*>(&dialog);
                 if (!d)
                     return int(QDialog::Rejected);
                 d->OldLet->setText(QStringLiteral("O"));
                 d->NewLet->setText(QStringLiteral("A"));
                 d->ChangeGrid->setChecked(true);
                 return int(QDialog::Accepted);
             });
             UndoTable::Menu(w, "EditMenu", "RepLetmen");
             return w;
         },
         {4, 4},
         {3, 4},
         Steps::Cleared},
        {"the pattern turned over its diagonal (Cambiar patrón)",
         {kCrossword, kBarred, kCoded},
         {".#..", "....", "....", "...."},
         [](UndoTable&, TCWWin* w) {
             UndoTable::Menu(w, "GridMenu", "FlipMen");
             return w;
         },
         {4, 4},
         {3, 4},
         Steps::Cleared},
        {"alternate blocks (Rellenar bloques alternos...)",
         {kCrossword, kCoded},
         kOpen5,
         [](UndoTable&, TCWWin* w) {
             ModalAnswers fill([](QDialog& dialog) {
                 auto* d = qobject_cast<TFillBlockDi*>(&dialog);
                 if (!d)
                     return int(QDialog::Rejected);
                 d->FillButtons[0]->click();
                 return d->result();
             });
             UndoTable::Menu(w, "GridMenu", "FillBlocksMen");
             return w;
         },
         {4, 4},
         {3, 4}},
        {"a generated pattern (Generar patrón...)",
         {kCrossword, kCoded},
         std::vector<QString>(9, QStringLiteral(".........")),
         [](UndoTable&, TCWWin* w) {
             ModalAnswers generate([](QDialog& dialog) {
                 auto* d = dynamic_cast<TGridGeneratorDi*>(&dialog);
                 if (!d)
                     return int(QDialog::Rejected);
                 d->GenBut->click();
                 if (d->PatternGen())
                     d->PatternGen()->Wait();
                 return int(QDialog::Rejected);
             });
             UndoTable::Menu(w, "GridMenu", "GenPatternMen");
             return w;
         },
         {0, 0},
         {3, 4}},
        {"the shape made of the letters (Convertir a forma/contorno)",
         {kCrossword, kCoded, kWordSearch},
         {"SOL.", ".#..", "....", "...."},
         [](UndoTable&, TCWWin* w) {
             UndoTable::Menu(w, "GridMenu", "RemoveBlanks1");
             return w;
         },
         {1, 1},
         {3, 4}},
        {"the non-theme words deleted (Eliminar todo > Palabras no temáticas)",
         {kThemed},
         {"SOL.", "....", "MAR.", "...."},
         [](UndoTable&, TCWWin* w) {
             MsgBoxes().Queue(IDYES);
             UndoTable::Menu(w, "Deleteall1", "NonThemeDelMen");
             return w;
         }},
        {"a circle and letters from the square properties (Prop. de cuadrados)", lettersKinds, kWordRows,
         [](UndoTable&, TCWWin* w) {
             ModalAnswers props([](QDialog& dialog) {
                 auto* d = dynamic_cast<TPropertyBox*>(&dialog);
                 if (!d)
                     return int(QDialog::Rejected);
                 d->findChild<QCheckBox*>(QStringLiteral("BackCircle"))->click();
                 auto* letters = d->findChild<QLineEdit*>(QStringLiteral("LetText"));
                 letters->selectAll();
                 QTest::keyClicks(letters, QStringLiteral("Q"));
                 d->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
                 return d->result();
             });
             w->TheGrid->SetCursorPos({2, 1});
             UndoTable::Menu(w, "EditMenu", "Squareproperties1");
             return w;
         }},
        {"selected squares made blocks in the square properties (Prop. de cuadrados)",
         {kCrossword, kBarred, kCoded},
         kWordRows,
         [](UndoTable&, TCWWin* w) {
             ModalAnswers props([](QDialog& dialog) {
                 auto* d = dynamic_cast<TPropertyBox*>(&dialog);
                 if (!d)
                     return int(QDialog::Rejected);
                 d->findChild<QPushButton*>(QStringLiteral("BlockButton"))->click();
                 d->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
                 return d->result();
             });
             TGrid& g = *w->TheGrid;
             g.SetCursorPos({1, 2});
             g.GetSq(1, 2)->SetSelected(true);
             g.GetSq(2, 1)->SetSelected(true);
             UndoTable::Menu(w, "EditMenu", "Squareproperties1");
             return w;
         }},
        {"several letters in one square (Insertar multi-letra (rebus)...)", lettersKinds, kWordRows,
         [](UndoTable&, TCWWin* w) {
             ModalAnswers props([](QDialog& dialog) {
                 auto* d = dynamic_cast<TPropertyBox*>(&dialog);
                 if (!d)
                     return int(QDialog::Rejected);
                 QTest::keyClicks(d->findChild<QLineEdit*>(QStringLiteral("LetText")), QStringLiteral("TRES"));
                 d->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
                 return d->result();
             });
             w->TheGrid->SetCursorPos({2, 2});
             UndoTable::Menu(w, "EditMenu", "MultiLetterMen");
             return w;
         }},
        {"the keywords deleted (Eliminar todo > Palabras clave)",
         {kWordSearchWithKeyword},
         kWordRows,
         [](UndoTable&, TCWWin* w) {
             UndoTable::Menu(w, "Deleteall1", "DelKeyWordsMen");
             return w;
         },
         {4, 4},
         {3, 4},
         Steps::Cleared},
        {"a hidden word in the unused squares (Palabra oculta (cuadrados no usados)...)",
         {kWordSearch, kWordSearchWithKeyword},
         kWordRows,
         [](UndoTable&, TCWWin* w) {
             ModalAnswers hidden([](QDialog& dialog) {
                 auto* d = qobject_cast<THiddenWordDi*>(&dialog);
                 if (!d)
                     return int(QDialog::Rejected);
                 d->Letters->setPlainText(QStringLiteral("MAREAS").repeated(3).left(d->OrigLen));
                 d->Button1->click();
                 return d->result();
             });
             UndoTable::Menu(w, "WordsMenu", "HiddenMen");
             return w;
         },
         {4, 4},
         {3, 4},
         Steps::Cleared},
        {"a clue square's text written (Ctrl+E)",
         {kArrowCorner},
         kOpen4,
         [](UndoTable& t, TCWWin* w) {
             ModalAnswers edit([](QDialog& dialog) {
                 auto* d = qobject_cast<TClueSqDi*>(&dialog);
                 if (!d)
                     return int(QDialog::Rejected);
                 d->Memo1->selectAll();
                 QTest::keyClicks(d->Memo1, QStringLiteral("Felino"));
                 d->OKBtn->click();
                 return d->result();
             });
             t.Focus(w);
             return Key(w, {1, 1}, Qt::Key_E, Qt::ControlModifier);
         }},
        {"a new code (Generar código nuevo)",
         {kCodedWithCode},
         kWordRows,
         [](UndoTable&, TCWWin* w) {
             UndoTable::Menu(w, "GridMenu", "NewCodeMen");
             return w;
         },
         {4, 4},
         {3, 4},
         Steps::Cleared},
        {"the sequential code (Usar código secuencial)",
         {kCodedWithCode},
         kWordRows,
         [](UndoTable&, TCWWin* w) {
             UndoTable::Menu(w, "GridMenu", "SeqCodeMen");
             return w;
         },
         {4, 4},
         {3, 4},
         Steps::Cleared},
        {"a custom code applied (Código personalizado...)",
         {kCodedWithCode},
         kWordRows,
         [](UndoTable&, TCWWin* w) {
             ModalAnswers custom([](QDialog& dialog) {
                 auto* d = qobject_cast<TCodeNumbersDi*>(&dialog);
                 if (!d)
                     return int(QDialog::Rejected);
                 TCodeRows rows = d->Rows();
                 std::swap(rows[0].Value, rows[1].Value);
                 d->SetRows(rows);
                 d->Button1->click();
                 return int(QDialog::Rejected); // "Cerrar"
             });
             UndoTable::Menu(w, "GridMenu", "CustomCodeMen");
             return w;
         },
         {4, 4},
         {3, 4},
         Steps::Cleared},
        {"code hint letters (Letras de indicio de código...)",
         {kCodedWithCode},
         kWordRows,
         [](UndoTable& t, TCWWin* w) {
             t.dialogs.inputs.push_back(QStringLiteral("so"));
             UndoTable::Menu(w, "GridMenu", "CodeHintMen");
             return w;
         },
         {4, 4},
         {3, 4},
         Steps::Cleared},
        {"a keyword marked by dragging over the letters",
         {kWordSearch},
         kWordRows,
         [](UndoTable& t, TCWWin* w) {
             t.KeywordMode();
             Drag(*w->TheGrid, {1, 1}, {{2, 1}, {3, 1}});
             return w;
         },
         {4, 4},
         {3, 4},
         Steps::Cleared},
        {"a keyword taken away by dragging over it again",
         {kWordSearchWithKeyword},
         kWordRows,
         [](UndoTable& t, TCWWin* w) {
             t.KeywordMode();
             Drag(*w->TheGrid, {3, 1}, {{2, 1}, {1, 1}});
             return w;
         },
         {4, 4},
         {3, 4},
         Steps::Cleared},
        {"a keyword marked with Ctrl+clicks and named in its dialog (Palabras clave)",
         {kWordSearch},
         kWordRows,
         [](UndoTable& t, TCWWin* w) {
             t.KeywordMode();
             TGrid& g = *w->TheGrid;
             for (QPoint at : {QPoint(1, 1), QPoint(2, 1), QPoint(3, 1)}) {
                 const QPoint p = Middle(g, at);
                 g.MouseDown(TMouseButton::mbLeft, {TShiftItem::ssCtrl}, p.x(), p.y());
                 g.MouseUp(TMouseButton::mbLeft, {TShiftItem::ssCtrl}, p.x(), p.y());
             }
             int asked = 0;
             ModalAnswers name([&](QDialog& dialog) {
                 auto* d = qobject_cast<TKeyWordDi*>(&dialog);
                 if (!d)
                     return int(QDialog::Rejected);
                 ++asked;
                 d->EditWd->setPlainText(QStringLiteral("sol"));
                 d->CloseBut->click();
                 return d->result();
             });
             QTest::keyRelease(w->Control, Qt::Key_Control);
             EXPECT_EQ(asked, 1) << "the keyword's dialog";
             return w;
         },
         {4, 4},
         {3, 4},
         Steps::Cleared},
        {"a keyword added from the accidental words (Revisar palabras accidentales...)",
         {kWordSearch},
         {"CAT.", "....", "....", "...."},
         [](UndoTable& t, TCWWin* w) {
             UndoTable::Menu(w, "WordsMenu", "CheckAccidMen");
             TStatDi* d = t.main->StatDialog();
             EXPECT_TRUE(d && d->isVisible());
             if (!d)
                 return w;
             d->CheckList->click();
             const QList<QListWidgetItem*> cat = d->AccidentalWords->findItems(QStringLiteral("CAT"), Qt::MatchExactly);
             EXPECT_EQ(cat.size(), 1);
             if (cat.size() == 1)
                 ClickRow(d->AccidentalWords, d->AccidentalWords->row(cat.front()));
             d->AddToKeys->click();
             d->hide();
             return w;
         },
         {4, 4},
         {3, 4},
         Steps::Cleared},
        {"a keyword deleted in its dialog (Palabras clave...)",
         {kWordSearchWithKeyword},
         kWordRows,
         [](UndoTable&, TCWWin* w) {
             ModalAnswers remove([](QDialog& dialog) {
                 auto* d = qobject_cast<TKeyWordDi*>(&dialog);
                 if (!d)
                     return int(QDialog::Rejected);
                 ClickRow(d->WordList, 0);
                 d->DelBut->click();
                 d->CloseBut->click();
                 return d->result();
             });
             UndoTable::Menu(w, "WordsMenu", "KeywordMen");
             return w;
         },
         {4, 4},
         {3, 4},
         Steps::Cleared},
    };

    int n = 0;
    for (const UndoCase& c : cases) {
        for (const Kind& kind : c.kinds) {
            SCOPED_TRACE(std::string(c.name) + " in a " + kind.name + " puzzle");
            RunCase(c, kind, ++n);
            for (TCWWin* x : main->PuzzleWindows()) {
                x->TheGrid->SetHasChanged(false);
                x->close();
            }
            SettleEvents();
            MsgBoxes().Clear();
        }
    }
}
