// The block-pattern generator dialog from the puzzle window's menu and from
// the block-fill dialog; its saved settings, its length checks, Escape; and
// a random sudoku made, checked and rated through the solver.

#include "base/ui/ModalDialogs.h"
#include "grid/Grid.h"
#include "grid/GridServices.h"
#include "grid/ui/GridEditDialogs.h"
#include "newpuzzle/Sudoku.h"
#include "newpuzzle/ui/GridGeneratorDi.h"
#include "newpuzzle/ui/SudokuFillForm.h"
#include "shell/CWWin.h"
#include "shell/Main.h"
#include "tests/shell/PuzzleWindowFixture.h"
#include "tests/shell/ShellFixture.h"

#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// Drives the pattern generator and sudoku dialogs with no user present. A test opens a window on
// owner and installs a modal responder, which is handed each dialog as it comes up, acts on its
// controls and returns its result. What the run left behind is then read from the grid, the saved
// settings or the recorded message boxes. The responder and the message boxes are shared by all
// tests, so both are reset around each one.
class PatternDialogTest : public HiveTest {
protected:
    void SetUp() override
    {
        HiveTest::SetUp();
        MakeUserKey();
        MsgBoxes().Clear();
        owner = std::make_unique<TMain>();
        owner->show();
    }
    // The responder goes first: OnDialog leaves its lambda installed, with references to locals
    // that are gone by now, so a dialog raised while owner is torn down must not reach it.
    void TearDown() override
    {
        SetModalResponder(nullptr);
        MsgBoxes().Clear();
        owner.reset();
    }

    // Builds height rows of width dots, an empty grid without blocks, so blocks counted later come
    // from the run under test.
    TCWWin* Open(int width, int height)
    {
        return OpenPaintedWindow(*owner, std::vector<QString>(size_t(height), QString(width, '.')));
    }

    // Opens the generator on the window; f acts on the dialog.
    void OnDialog(TCWWin* w, const std::function<void(TGridGeneratorDi&)>& f)
    {
        // Without this flag a menu item that opened no generator would skip f, and all the
        // expectations inside it would pass unseen.
        bool seen = false;
        SetModalResponder([&](QDialog& d) {
            auto* gen = dynamic_cast<TGridGeneratorDi*>(&d);
            // Any other dialog that comes up on the way is turned down, so it cannot hold up the
            // test.
            if (!gen)
                return int(QDialog::Rejected);
            seen = true;
            f(*gen);
            return gen->result();
        });
        w->MenuItem(QStringLiteral("GenPatternMen"))->trigger();
        EXPECT_TRUE(seen);
    }

    // Sends the key straight to the widget, so keyboard focus plays no part. sendEvent returns
    // after the key is handled, and the caller can check the effect on its next line.
    static void PressEscape(QWidget& w)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&w, &press);
    }

    // Squares are numbered from 1, so both loops run up to and including ymax and xmax.
    static int Blocks(const TGrid& g)
    {
        int n = 0;
        for (int y = 1; y <= g.ymax(); ++y)
            for (int x = 1; x <= g.xmax(); ++x)
                n += g.GetSq(x, y)->IsBlock() ? 1 : 0;
        return n;
    }

    std::unique_ptr<TMain> owner;
};

} // namespace

// The text is compared byte for byte: lines end in \r\n and a true flag is written as -1. No
// FillBlock line appears, as the American style has no base pattern. The grid's symmetry is fixed
// beforehand because the dialog starts from it.
TEST_F(PatternDialogTest, SavedDefaultsAreTheGoldenText)
{
    TCWWin* w = Open(15, 15);
    w->TheGrid->SetSymmetry(TSymmetry::NormSym);
    OnDialog(w, [](TGridGeneratorDi& d) { d.SaveConfigAction->trigger(); });
    EXPECT_EQ(owner->ReadRegString(QStringLiteral("Grid Generator")),
              QStringLiteral("Symm=1\r\nAmerican=-1\r\nLargestBlock=2\r\nMinLen=3\r\nMaxBlocks=20\r\nMaxEdge=3\r\n"
                             "MinLenPercent=20\r\nCorners=-1\r\nMinBlocks=10\r\nMaxLength=15\r\nMaxFull=4\r\n"
                             "LargestLetter=5\r\nLargestArea=25\r\nMin2x2=-1\r\n"));
}

// Each value set here differs from the golden defaults, so a field that is not restored shows up.
// Three symmetries are used: NormSym on opening, LeftRSym when saving, TopBSym on reopening.
// Finding TopBSym at the end proves that it came from the grid and not from the saved text.
TEST_F(PatternDialogTest, SaveAndReopenRestoresAllButSymmetryAndCounts)
{
    TCWWin* w = Open(15, 15);
    w->TheGrid->SetSymmetry(TSymmetry::NormSym);
    OnDialog(w, [](TGridGeneratorDi& d) {
        // The style is switched first because that changes other fields by itself: MaxBlocks goes
        // from 20 to 34.
        d.Cryptic->setChecked(true);
        EXPECT_EQ(d.MaxBlocks->value(), 34); // raised for the cryptic style
        d.FillBlocks[1]->setChecked(true);
        d.LargestBlock->setValue(4);
        d.MinLen->setValue(4);
        d.MaxEdge->setValue(2);
        d.MinLenPercent->setValue(30);
        d.Corners->setChecked(false);
        d.MinBlocks->setValue(12);
        d.MaxFull->setValue(2);
        d.LargestLetter->setValue(4);
        d.LargestArea->setValue(30);
        d.Min2x2->setChecked(false);
        d.ToggleLengths();
        // Spins is indexed by word length, so this asks for two words of ten letters. The count is
        // not saved and must be back at 0 on reopening.
        d.Spins[10]->setValue(2);
        d.Symm->setCurrentIndex(d.Symm->findData(int(TSymmetry::LeftRSym)));
        d.SaveConfigAction->trigger();
    });
    EXPECT_TRUE(owner->ReadRegString(QStringLiteral("Grid Generator")).contains(QStringLiteral("FillBlock=1\r\n")));
    w->TheGrid->SetSymmetry(TSymmetry::TopBSym);
    OnDialog(w, [](TGridGeneratorDi& d) {
        EXPECT_TRUE(d.Cryptic->isChecked());
        EXPECT_TRUE(d.FillBlocks[1]->isChecked());
        EXPECT_EQ(d.LargestBlock->value(), 4);
        EXPECT_EQ(d.MinLen->value(), 4);
        EXPECT_EQ(d.MaxBlocks->value(), 34);
        EXPECT_EQ(d.MaxEdge->value(), 2);
        EXPECT_EQ(d.MinLenPercent->value(), 30);
        EXPECT_FALSE(d.Corners->isChecked());
        EXPECT_EQ(d.MinBlocks->value(), 12);
        EXPECT_EQ(d.MaxFull->value(), 2);
        EXPECT_EQ(d.LargestLetter->value(), 4);
        EXPECT_EQ(d.LargestArea->value(), 30);
        EXPECT_FALSE(d.Min2x2->isChecked());
        // The grid's own symmetry, and no required counts.
        EXPECT_EQ(d.Symm->currentData().toInt(), int(TSymmetry::TopBSym));
        EXPECT_FALSE(d.Expanded());
        EXPECT_EQ(d.Spins[10]->value(), 0);
    });
}

// Each entry fails alone: a word for a number, an empty value or a line without "=" leaves that
// one field at its default, while MinLen=4 between them is still read. Lines here end in a bare
// \n, which must be read as well as the \r\n of the saved text.
TEST(GridGeneratorSettings, DamagedEntriesKeepTheirDefaults)
{
    const TGridGeneratorSettings d;
    const TGridGeneratorSettings s = TGridGeneratorSettings::FromText(
        QStringLiteral("Symm=x\nAmerican=-1\nLargestBlock=\nMinLen=4\nCorners=yes\nMaxLength=12\nMin2x2=0\ngarbage"));
    EXPECT_EQ(s.Symm, d.Symm);
    EXPECT_EQ(s.LargestBlock, d.LargestBlock);
    EXPECT_EQ(s.Corners, d.Corners);
    EXPECT_EQ(s.MinLen, 4);
    EXPECT_EQ(s.MaxLength, 12);
    EXPECT_FALSE(s.Min2x2);
    // A base pattern out of range, and one written in the American style.
    EXPECT_EQ(TGridGeneratorSettings::FromText(QStringLiteral("American=0\nFillBlock=9")).FillBlock, d.FillBlock);
    EXPECT_EQ(TGridGeneratorSettings::FromText(QStringLiteral("American=-1\nFillBlock=1")).FillBlock, d.FillBlock);
    TGridGeneratorSettings c;
    // The cryptic style is needed for the round trip, since a base pattern is dropped on reading
    // in the American style. Pattern 0 is a real choice and must not be taken for none.
    c.American = false;
    c.FillBlock = 0;
    EXPECT_EQ(TGridGeneratorSettings::FromText(c.ToText()), c);
}

// A slot that touches the middle column must be its own mirror image, so its length is odd on a
// width of 15. Length 9 fits, from square 4 to 12. Two slots of 7 fit with a block between them, 7
// + 1 + 7 = 15. Length 8 can do neither: it is even, and two of them with a block need 17.
TEST_F(PatternDialogTest, LengthsAgainstBothMirrorsOnFifteen)
{
    TCWWin* w = Open(15, 15);
    w->TheGrid->SetSymmetry(TSymmetry::MaxSym);
    OnDialog(w, [&](TGridGeneratorDi& d) {
        ASSERT_EQ(d.Symm->currentData().toInt(), int(TSymmetry::MaxSym));
        d.ToggleLengths();
        struct Case {
            int len;
            bool kept;
        };
        for (const Case c : {Case{8, false}, Case{9, true}, Case{7, true}}) {
            // Cleared on each round so that the count of messages belongs to this length alone: a
            // refused length asks once and falls back to 0.
            MsgBoxes().Clear();
            d.Spins[size_t(c.len)]->setValue(1);
            EXPECT_EQ(d.Spins[size_t(c.len)]->value(), c.kept ? 1 : 0) << c.len;
            EXPECT_EQ(MsgBoxes().Asked().size(), c.kept ? 0u : 1u) << c.len;
            d.Spins[size_t(c.len)]->setValue(0);
        }
        // A length beyond the longest allowed word raises that limit.
        d.MaxLength->setValue(6);
        d.Spins[9]->setValue(1);
        EXPECT_EQ(d.MaxLength->value(), 9);
    });
}

TEST_F(PatternDialogTest, GenerateWritesThePatternAndDrawsTheBars)
{
    TCWWin* w = Open(15, 15);
    w->TheGrid->SetSymmetry(TSymmetry::NormSym);
    OnDialog(w, [&](TGridGeneratorDi& d) {
        // The puzzle window's "Agregar a biblioteca de grilla..." is offered.
        EXPECT_TRUE(d.AddLibAction->isVisible());
        d.ToggleLengths();
        d.Spins[15]->setValue(2);
        d.GenBut->click();
        // An ASSERT inside the lambda leaves only the lambda; the checks after OnDialog still run.
        ASSERT_NE(d.PatternGen(), nullptr);
        // The click only starts the run, so the counts and the grid may be read only after this
        // wait.
        d.PatternGen()->Wait();
        EXPECT_TRUE(d.PatternGen()->HasGenerated());
        EXPECT_FALSE(d.LenCounts[15]->text().isEmpty());
        EXPECT_GE(d.LenCounts[15]->text().toInt(), 2);
        EXPECT_GT(d.LenCounts[15]->width(), 0);
        // A bar selects the slots of its length.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(d.LenCounts[15], &release);
        // Two slots of 15 in the same direction cover 30 squares, but one across and one down
        // share a square: 15 + 15 - 1 = 29.
        int selected = 0;
        for (int y = 1; y <= 15; ++y)
            for (int x = 1; x <= 15; ++x)
                selected += w->TheGrid->GetSq(x, y)->Selected() ? 1 : 0;
        EXPECT_GE(selected, 29); // two crossing 15s at least
    });
    // The grid has 225 squares. The default limits of 10 and 20 per cent give 22.5 and 45, hence
    // the bounds 22 and 45.
    const int blocks = Blocks(*w->TheGrid);
    EXPECT_GE(blocks, 22);
    EXPECT_LE(blocks, 45);
    // Reports the text of each message as a failure, which tells more than a bare count would.
    for (const auto& m : MsgBoxes().Asked())
        ADD_FAILURE() << m.text.toStdString();
}

TEST_F(PatternDialogTest, EscapeStopsARunThenCloses)
{
    // The 1681 squares keep the run going long enough for Filling() to be true right after the
    // click; a small grid could be finished by then.
    TCWWin* w = Open(41, 41);
    OnDialog(w, [&](TGridGeneratorDi& d) {
        d.GenBut->click();
        ASSERT_TRUE(d.PatternGen()->Filling());
        PressEscape(d);
        EXPECT_FALSE(d.PatternGen()->Filling());
        EXPECT_EQ(d.result(), 0); // still open
        PressEscape(d);
        EXPECT_EQ(d.result(), int(QDialog::Rejected));
    });
    // A stopped run leaves no half-made pattern in the grid.
    EXPECT_EQ(Blocks(*w->TheGrid), 0);
    EXPECT_TRUE(MsgBoxes().Asked().empty());
}

TEST_F(PatternDialogTest, ShapesLimitTheStylesAndSymmetries)
{
    // 14 by 15 is neither square nor odd on both sides, so the cryptic style is greyed out and two
    // symmetries are missing from the list altogether.
    TCWWin* even = Open(14, 15);
    OnDialog(even, [](TGridGeneratorDi& d) {
        EXPECT_FALSE(d.Cryptic->isEnabled());
        EXPECT_TRUE(d.American->isChecked());
        EXPECT_EQ(d.Symm->findData(int(TSymmetry::DualSym)), -1);
        EXPECT_EQ(d.Symm->findData(int(TSymmetry::MaxSym)), -1);
        EXPECT_NE(d.Symm->findData(int(TSymmetry::DualMirrorSym)), -1);
        // A combo box draws "&" as it stands instead of taking it as a shortcut mark, so the names
        // must come without it.
        for (int i = 0; i < d.Symm->count(); ++i)
            EXPECT_FALSE(d.Symm->itemText(i).contains(QLatin1Char('&')));
    });
    TCWWin* square = Open(15, 15);
    OnDialog(square, [](TGridGeneratorDi& d) {
        d.Cryptic->setChecked(true);
        // Pattern 2 is picked before the symmetry that rules it out, to show that the choice moves
        // on to 3 and does not stay on a disabled button.
        d.FillBlocks[2]->setChecked(true);
        d.Symm->setCurrentIndex(d.Symm->findData(int(TSymmetry::DualSym)));
        EXPECT_FALSE(d.FillBlocks[1]->isEnabled());
        EXPECT_FALSE(d.FillBlocks[2]->isEnabled());
        EXPECT_TRUE(d.FillBlocks[3]->isChecked());
        // Cleared so that picking pattern 0 has something to switch back on.
        d.Corners->setChecked(false);
        d.FillBlocks[0]->setChecked(true);
        EXPECT_TRUE(d.Corners->isChecked());
        // The block limits keep each other apart.
        d.MaxBlocks->setValue(8);
        d.MinBlocks->setValue(12);
        // setValue does not emit editingFinished, so the test does. The limit just edited wins and
        // the other moves one past it: a minimum of 12 pushes the maximum from 8 to 13, then a
        // maximum of 9 pulls the minimum down to 8.
        emit d.MinBlocks->editingFinished();
        EXPECT_EQ(d.MaxBlocks->value(), 13);
        d.MaxBlocks->setValue(9);
        emit d.MaxBlocks->editingFinished();
        EXPECT_EQ(d.MinBlocks->value(), 8);
    });
}

TEST_F(PatternDialogTest, BlockFillDialogAsksForTheCrypticStyle)
{
    TCWWin* w = Open(15, 15);
    w->TheGrid->PutChar(QStringLiteral("A"), w->TheGrid->GetSq(2, 2)); // on base pattern "2,2"
    bool sawGenerator = false;
    // The responder is entered twice, one call inside the other: clicking GenBut on the block-fill
    // dialog opens the generator while the first call is still waiting in click().
    SetModalResponder([&](QDialog& d) {
        if (auto* fill = dynamic_cast<TFillBlockDi*>(&d)) {
            // isHidden asks only whether the button itself was hidden; isVisible would also depend
            // on the dialog being on screen.
            EXPECT_FALSE(fill->GenBut->isHidden());
            fill->GenBut->click();
            return fill->result();
        }
        if (auto* gen = dynamic_cast<TGridGeneratorDi*>(&d)) {
            sawGenerator = true;
            EXPECT_TRUE(gen->Cryptic->isChecked());
            // The marked base pattern gave way to the first free one.
            EXPECT_TRUE(gen->FillBlocks[0]->isChecked());
            // Choosing the occupied pattern by hand is refused: one message is asked and no
            // generator is made, so PatternGen() stays null.
            gen->FillBlocks[3]->setChecked(true);
            gen->GenBut->click();
            EXPECT_EQ(gen->PatternGen(), nullptr);
            EXPECT_EQ(MsgBoxes().Asked().size(), 1u);
            return int(QDialog::Rejected);
        }
        return int(QDialog::Rejected);
    });
    w->MenuItem(QStringLiteral("FillBlocksMen"))->trigger();
    EXPECT_TRUE(sawGenerator);
}

// The solver is reached through a factory registered for the whole process, so it is taken out
// again at the end to keep it from later tests.
TEST_F(PatternDialogTest, RandomSudokuGetsGivensAndChecksUnique)
{
    RegisterSudokuSolver();
    TCWWin* w = Open(9, 9);
    TGrid& g = *w->TheGrid;
    g.MakeSudokuGrid(3, 3);
    g.SetSudoku();
    g.Kind().AlphabetW = QStringLiteral("123456789");
    int offered = 0;
    SetModalResponder([&](QDialog& d) {
        if (auto* form = dynamic_cast<TSudokuFillForm*>(&d)) {
            offered = form->findChildren<QRadioButton*>().size();
            // The starting choices are checked first, then both are changed, so the result cannot
            // come from the defaults.
            EXPECT_EQ(form->SymmetryIndex(), 0);
            EXPECT_EQ(form->DifficultyIndex(), 1);
            form->findChild<QRadioButton*>(QStringLiteral("Symmetry1"))->setChecked(true);
            form->findChild<QRadioButton*>(QStringLiteral("Difficulty2"))->setChecked(true);
            form->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
            return form->result();
        }
        return int(QDialog::Rejected);
    });
    g.PostSudokuFill(false);
    // Gives work waiting in the event queue its turn before the form's count and the squares are
    // read.
    QApplication::processEvents();
    EXPECT_EQ(offered, 6); // two placements, four difficulties
    int givens = 0, filled = 0;
    for (int y = 1; y <= 9; ++y) {
        for (int x = 1; x <= 9; ++x) {
            const TSquare* sq = g.GetSq(x, y);
            filled += sq->IsNonBlankLetter() ? 1 : 0;
            givens += sq->PuzVisible() ? 1 : 0;
            // The chosen placement is symmetric under a half turn: the given at (1, 1) pairs with
            // (9, 9), and (5, 5) pairs with itself.
            EXPECT_EQ(sq->PuzVisible(), g.GetSq(10 - x, 10 - y)->PuzVisible()) << x << "," << y;
        }
    }
    // The whole solution stays in the grid; PuzVisible marks which of its digits are shown as
    // givens.
    EXPECT_EQ(filled, 81);
    // No sudoku with fewer than 17 givens has a unique solution.
    EXPECT_GE(givens, 17);
    EXPECT_LT(givens, 81);
    // Leaves the check's own message as the only one, so index 0 below is certain to be it.
    MsgBoxes().Clear();
    w->MenuItem(QStringLiteral("CheckSudokuMen"))->trigger();
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_TRUE(MsgBoxes().Asked()[0].text.startsWith(QStringLiteral("Sudoku tiene una única solución.")));
    EXPECT_TRUE(MsgBoxes().Asked()[0].text.contains(QStringLiteral("Rellenado medio")));
    SetSudokuFactory(nullptr);
}

// Keeping two difficulties removes the buttons from index 2 on, rather than hiding them, so
// findChild returns null. The choice, which stood on 3, falls back to the last one left, 1.
TEST_F(PatternDialogTest, SudokuFormOffersOnlyTheDifficultiesAsked)
{
    TSudokuFillForm form;
    form.findChild<QRadioButton*>(QStringLiteral("Difficulty3"))->setChecked(true);
    form.KeepDifficulties(2);
    EXPECT_EQ(form.findChild<QRadioButton*>(QStringLiteral("Difficulty2")), nullptr);
    EXPECT_EQ(form.DifficultyIndex(), 1);
    // FillOnlyBtn closes the form with a result code of its own, which the responder must pass on
    // for ExecModal to return it.
    SetModalResponder([](QDialog& d) {
        d.findChild<QPushButton*>(QStringLiteral("FillOnlyBtn"))->click();
        return d.result();
    });
    EXPECT_EQ(ExecModal(form), TSudokuFillForm::ResultFillOnly);
}
