// Undo gives back the puzzle as it was after the puzzle window's own
// commands too: the grid's undo model, given through the window, adds the
// menus a setter uses (delete a word, clear the letters or those of words
// not marked as theme, mark a theme word, remove every block or bar, bars
// round the clue squares) and the automatic fill, accepted at once,
// accepted after browsing to the next fill, or stopped. Undo is the
// "Deshacer" item of the edit menu.

#include "TestSupport.h"
#include "tests/grid/UndoModel.h"
#include "tests/shell/PuzzleWindowFixture.h"

#include "fill/AutoFill.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "platform/MsgBox.h"
#include "shell/CWWin.h"
#include "shell/Main.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// A menu item as a click runs it: the menus that hold it opened first (their
// items follow the puzzle then), and only when it is shown and enabled.
bool Click(TCWWin& w, const char* name)
{
    QAction* a = w.MenuItem(QLatin1String(name));
    if (!a)
        return false;
    std::vector<QMenu*> chain;
    for (QAction* at = a; at;) {
        QMenu* holder = nullptr;
        for (QObject* o : at->associatedObjects())
            if ((holder = qobject_cast<QMenu*>(o)))
                break;
        if (!holder)
            break;
        chain.insert(chain.begin(), holder);
        at = holder->menuAction();
    }
    for (QMenu* m : chain) {
        Q_EMIT m->aboutToShow();
        if (!m->menuAction()->isVisible() || !m->menuAction()->isEnabled())
            return false;
    }
    if (!a->isVisible() || !a->isEnabled())
        return false;
    a->trigger();
    return true;
}

// A main window with the fill's word list, kept for every sequence of a
// property; each sequence gets a puzzle window of its own.
class WindowSession : public UndoDriver {
public:
    WindowSession()
    {
        MakeThreeLetterList(dir);
        main.S.ListDir = dir;
        EXPECT_TRUE(main.SyncWordLists(dir));
        main.S.GridInsightOptions.Enabled = false;
        main.show();
        previous = SetMsgBoxResponder(&boxes);
        // "Sí" to the questions before clearing letters; "No" to filling
        // again a grid that cannot be filled; the notices closed.
        boxes.decide = [](const MsgBoxRequest& r) {
            if (r.text.contains(QStringLiteral("nuevamente")))
                return IDNO;
            return (r.flags & MB_YESNO) == MB_YESNO ? IDYES : IDOK;
        };
    }
    ~WindowSession() override { SetMsgBoxResponder(previous); }

    void Sequence(const KindModel& kind, const Raw& raw)
    {
        w = OpenPaintedWindow(main, kind.pattern);
        w->TheGrid->Fill().FillSettings.BaseList = QStringLiteral("Prueba");
        struct Close {
            TCWWin*& w;
            ~Close()
            {
                w->TheGrid->SetHasChanged(false);
                w->close();
                QApplication::processEvents();
                w = nullptr;
            }
        } close{w};
        RunUndoModel(*this, kind, raw);
    }

    TGrid& Grid() override { return *w->TheGrid; }
    int Ops() const override { return int(Op::Count); }
    void Undo() override { Click(*w, "Undo1"); }
    void Run(const Command& c) override
    {
        switch (c.op) {
        case Op::Keyword: DragKeyword(Grid(), c); break;
        case Op::DeleteWord: Click(*w, "DeleteMenu"); break;
        case Op::ClearLetters: Click(*w, c.pick % 2 ? "NonThemeDelMen" : "DelLettersMen"); break;
        case Op::Theme: Click(*w, "SetThemeMen"); break;
        case Op::RemoveAll: Click(*w, c.pick % 2 ? "DelBarsMen" : "RemBlockMen"); break;
        case Op::BarsRoundClues: Click(*w, "BarsRoundClues"); break;
        case Op::Fill: Fill(c.pick % 3); break;
        default: break;
        }
    }

private:
    QAction* Panel(const char* name) { return main.FillPanel->findChild<QAction*>(QLatin1String(name)); }
    // The fill from the menu: its first fill accepted (0), the next one
    // browsed to and accepted (1), or the fill stopped (2).
    void Fill(int how)
    {
        // A sudoku's fill is posted to its solver, which asks for its
        // settings first (the sequence's dialogs cancel it).
        const bool clicked = Click(*w, "AutoFillMenu");
        QApplication::processEvents();
        if (!clicked || w->FillerState == TFillState::NoFill)
            return;
        PumpOrDie([&] { return w->FillerState != TFillState::Filling; });
        if (w->FillerState == TFillState::FillQuery && how == 1) {
            // The engine searches again and shows the next fill, or ends.
            bool resumed = false;
            const auto watch = QObject::connect(w, &TCWWin::fillStateChanged,
                                                [&] { resumed = resumed || w->FillerState == TFillState::Filling; });
            Panel("NextButton")->trigger();
            PumpOrDie([&] {
                return w->FillerState == TFillState::NoFill || (resumed && w->FillerState == TFillState::FillQuery);
            });
            QObject::disconnect(watch);
        }
        if (w->FillerState == TFillState::FillQuery)
            Panel(how == 2 ? "CancelButton" : "AcceptButton")->trigger();
        PumpOrDie([&] { return w->FillerState == TFillState::NoFill && !w->Filler; });
        // A grid the fill could not fill asks whether to try again.
        QApplication::processEvents();
    }

    QString dir = TempDir();
    TMain main;
    TCWWin* w = nullptr;
    TestMsgBoxResponder boxes;
    IMsgBoxResponder* previous = nullptr;
};

// A crossword the fill's list fills in more than one way, and a coded
// puzzle of the same squares, whose code follows the letters filled.
const KindModel kFilledCrossword{{"CAT", "A#E", "RAN"}, ClueEveryWord, QStringLiteral("ATRÑ")};
const KindModel kFilledCoded{{"CAT", "A#E", "RAN"}, kCodedModel.setup, QStringLiteral("ATRÑ")};

void CheckKind(const KindModel& kind, int cases)
{
    WindowSession s;
    CheckProperty([&](const Raw& raw) { s.Sequence(kind, raw); }, cases);
}

// Sequences the properties found, kept as they shrank.
TEST(UndoWindowModel, FoundSequences)
{
    WindowSession s;
    const auto op = [](Op o) {
        return uint8_t(o);
    };
    const std::pair<const KindModel*, Raw> found[] = {
        // A word deleted and the fill accepted, both undone: the fill's
        // answers stayed in the clues.
        {&kFilledCrossword, {{op(Op::DeleteWord), 0, 0, 0}, {op(Op::Fill), 0, 0, 0}}},
        // A word marked as theme: no undo step took the mark back.
        {&kCrosswordModel, {{op(Op::Theme), 0, 0, 0}}},
        // A block removed with every block, undone: the square came back
        // a block without what it held beside its kind.
        {&kWordSearchModel, {{op(Op::Block), 0, 0, 0}, {op(Op::RemoveAll), 0, 0, 0}}},
        // Bars round the clue squares, undone: the border stayed thick.
        {&kArrowModel, {{op(Op::BarsRoundClues), 0, 0, 0}}},
        // Then a block under a clue square: its undo lost the bar above.
        {&kArrowModel, {{op(Op::BarsRoundClues), 0, 0, 0}, {op(Op::Block), 0, 5, 0}}},
    };
    for (const auto& [kind, raw] : found)
        CheckProperty([&s, kind, raw] { s.Sequence(*kind, raw); }, 1);
}

TEST(UndoWindowModel, FilledCrossword)
{
    CheckKind(kFilledCrossword, 60);
}
TEST(UndoWindowModel, FilledCoded)
{
    CheckKind(kFilledCoded, 40);
}
TEST(UndoWindowModel, Crossword)
{
    CheckKind(kCrosswordModel, 30);
}
TEST(UndoWindowModel, Barred)
{
    CheckKind(kBarredModel, 30);
}
TEST(UndoWindowModel, ArrowWords)
{
    CheckKind(kArrowModel, 30);
}
TEST(UndoWindowModel, Coded)
{
    CheckKind(kCodedModel, 30);
}
TEST(UndoWindowModel, WordSearch)
{
    CheckKind(kWordSearchModel, 30);
}
TEST(UndoWindowModel, Sudoku)
{
    CheckKind(kSudokuModel, 30);
}
TEST(UndoWindowModel, Shape)
{
    CheckKind(kShapeModel, 30);
}

} // namespace
