// The square-properties dialog: its interlocks, the "Acertijo" check on OK,
// the remembered focus, and the whole command from a right click to undo.

#include "tests/grid/EditFakes.h"

#include "TestSupport.h"

#include "shell/GridDialogs.h"
#include "grid/ui/PropertyBox.h"
#include "platform/RecordingCanvas.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QImage>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// findChild matches the object name and the type W together, and searches nested children too.
// Asking for QWidget therefore accepts whatever control carries that name, which is enough when
// only its enabled state or the focus matters. The name is printed when the lookup misses.
template <class W> W* Child(QWidget& box, const char* name)
{
    W* w = box.findChild<W*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

} // namespace

// Starts from puzzle on and solution off. Each click turns off the box that carries the
// formatting, and the other box has to take it over, in the controls and in the square behind
// ViewSq alike.
TEST(PropertyBox, FormatBoxesNeverBothOff)
{
    TGrid grid(2, 2);
    TPropertyBox box(nullptr);
    box.SetSq(*grid.GetSq(1, 1), grid);
    auto* puz = Child<QCheckBox>(box, "PuzFormat");
    auto* sol = Child<QCheckBox>(box, "SolFormat");
    ASSERT_TRUE(puz->isChecked());
    ASSERT_FALSE(sol->isChecked());
    puz->click(); // off: the solution takes the formatting
    EXPECT_FALSE(puz->isChecked());
    EXPECT_TRUE(sol->isChecked());
    EXPECT_TRUE(box.ViewSq().NoPuzFormat());
    EXPECT_TRUE(box.ViewSq().FormattedSol());
    sol->click(); // off: the puzzle takes it back
    EXPECT_TRUE(puz->isChecked());
    EXPECT_FALSE(box.ViewSq().NoPuzFormat());
    // Both flags are still set although the puzzle's formatting is back at its starting value:
    // they record that a property was touched, not that it differs from before.
    EXPECT_TRUE(box.ViewSq().ChangedPuzFormat && box.ViewSq().ChangedSolFormat);
}

TEST(PropertyBox, VoidKindClearsCircleAndRebus)
{
    TGrid grid(2, 2);
    TPropertyBox box(nullptr);
    box.SetSq(*grid.GetSq(1, 1), grid);
    auto* circle = Child<QCheckBox>(box, "BackCircle");
    // The circle is ticked first so that Void has a shape to remove. Otherwise the shpNone check
    // further down would prove little.
    circle->click();
    EXPECT_EQ(box.ViewSq().BackgroundShape(), TBackgroundShape::shpCircle);
    // The background shape has its change recorded under ChangedSqType, the flag it shares with
    // the square's kind.
    EXPECT_TRUE(box.ViewSq().ChangedSqType);
    Child<QPushButton>(box, "VoidButton")->click();
    EXPECT_FALSE(circle->isChecked());
    EXPECT_FALSE(circle->isEnabled());
    EXPECT_FALSE(Child<QCheckBox>(box, "RebusBox")->isChecked());
    EXPECT_FALSE(Child<QWidget>(box, "ForegroundColor")->isEnabled());
    EXPECT_EQ(box.ViewSq().SqType(), TBlock::Void);
    EXPECT_EQ(box.ViewSq().BackgroundShape(), TBackgroundShape::shpNone);
    // The kind buttons stay down when chosen, and pressing one has to release the one that was
    // down before.
    EXPECT_TRUE(Child<QPushButton>(box, "VoidButton")->isChecked());
    EXPECT_FALSE(Child<QPushButton>(box, "LetButton")->isChecked());
}

TEST(PropertyBox, RebusWithoutPictureIsRefusedOnceThenCloses)
{
    TGrid grid(2, 2);
    grid.GetSq(1, 1)->SetRebus(true); // as a file may carry it
    TPropertyBox box(nullptr);
    box.SetSq(*grid.GetSq(1, 1), grid);
    auto* rebus = Child<QCheckBox>(box, "RebusBox");
    ASSERT_TRUE(rebus->isChecked());
    // The box must really be shown, because visibility is what tells a refused OK from an accepted
    // one. On a box that was never shown, the last visibility check would hold without OK doing
    // anything.
    box.show();
    Child<QPushButton>(box, "Button1")->click();
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].caption, QStringLiteral("Acertijo"));
    EXPECT_TRUE(MsgBoxes().Asked()[0].text.startsWith(
        QStringLiteral("Cuadrados de acertijo deben tener imagen de fondo. \n\n")));
    EXPECT_TRUE(box.isVisible());
    EXPECT_FALSE(rebus->isChecked());
    // The refusal has unticked the rebus box, so the second OK finds nothing to object to: it
    // accepts the dialog and the number of messages stays at one.
    Child<QPushButton>(box, "Button1")->click();
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), QDialog::Accepted);
    EXPECT_EQ(MsgBoxes().Asked().size(), 1u);
}

TEST(PropertyBox, MixedSelectionShowsGreyAndReleased)
{
    TGrid grid(2, 2);
    TPropertyBox box(nullptr);
    box.SetSq(*grid.GetSq(1, 1), grid);
    // A true field marks a property on which the selected squares disagree. SetSq has already
    // loaded one square's values by then, and SetMixed must replace those by a neutral display: no
    // kind button down, a grey tick box.
    TPropMixed mixed;
    mixed.Kind = true;
    mixed.Locked = true;
    box.SetMixed(mixed);
    EXPECT_FALSE(Child<QPushButton>(box, "LetButton")->isChecked());
    auto* locked = Child<QCheckBox>(box, "LockedBox");
    EXPECT_EQ(locked->checkState(), Qt::PartiallyChecked);
    // Qt numbers the states 0 unticked, 1 grey and 2 ticked, and a three-state box moves on by one
    // at each click, so grey goes to ticked. From then on the value is definite and counts as
    // changed.
    locked->click(); // leaves the grey state, ticked
    EXPECT_EQ(locked->checkState(), Qt::Checked);
    EXPECT_TRUE(box.ViewSq().Locked());
    EXPECT_TRUE(box.ViewSq().ChangedLocked);
}

// The two dialogs are separate objects and the first is destroyed before the second is built, so
// the remembered focus must outlive the dialog, and must be kept after a cancel too. The second
// box needs no show(): focusWidget also names the control that would get the focus once its window
// is active.
TEST(PropertyBox, ReopensWithTheLastFocusedControl)
{
    TGrid grid(2, 2);
    {
        TPropertyBox box(nullptr);
        box.SetSq(*grid.GetSq(1, 1), grid);
        box.show();
        Child<QLineEdit>(box, "RightNum")->setFocus();
        box.reject();
    }
    TPropertyBox again(nullptr);
    again.SetSq(*grid.GetSq(1, 1), grid);
    EXPECT_EQ(again.focusWidget(), Child<QWidget>(again, "RightNum"));
    again.reject();
}

TEST(PropertyBox, RightClickBlockLetterCircleOkThenUndo)
{
    EditGrid e(2, 2, {"#.", ".."});
    TGridDialogs dialogs(nullptr);
    e->SetDialogs(&dialogs);
    bool answered = false;
    // Queued before the click because e.Click does not return until the modal dialog closes. The
    // zero timer fires inside the dialog's own event loop, and the flag shows that the box was
    // really found and answered.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("PropertyBox") && w->isVisible()) {
                // The square starts as '#', so it becomes a letter square first and only then gets
                // the circle. Both edits reach the grid through a single OK, and a single undo has
                // to bring the block back.
                Child<QPushButton>(*w, "LetButton")->click();
                Child<QCheckBox>(*w, "BackCircle")->click();
                Child<QPushButton>(*w, "Button1")->click();
                answered = true;
            }
    });
    e.Click(1, 1, {}, TMouseButton::mbRight);
    ASSERT_TRUE(answered);
    const TSquare* sq = e->GetSq(1, 1);
    EXPECT_TRUE(sq->IsLet());
    EXPECT_EQ(sq->BackgroundShape(), TBackgroundShape::shpCircle);
    e.UndoOp();
    EXPECT_EQ(e.Rows(), (std::vector<QString>{"#.", ".."}));
}

TEST(PropertyBox, PreviewsShowTheModelSquareInEachView)
{
    TGrid grid(2, 2);
    grid.Layout().CellSize = 30;
    // Deliberately far from 10, so that the size checked in the letter edits cannot simply have
    // been copied from the grid.
    grid.Look().Font.SetSize(-20);
    grid.Look().FSizeRatios.Letter = 75;
    grid.GetSq(1, 1)->SetLetterText(QStringLiteral("Q"));
    grid.GetNewNumbers();
    TPropertyBox box(nullptr);
    box.SetSq(*grid.GetSq(1, 1), grid);
    // The letter edits take the grid's font at 10 points.
    EXPECT_EQ(Child<QLineEdit>(box, "LetText")->font().family(), grid.Look().Font.Font().family());
    EXPECT_EQ(Child<QLineEdit>(box, "LetText")->font().pointSize(), 10);
    EXPECT_EQ(Child<QLineEdit>(box, "RightNum")->font().pointSize(), 10);

    // Cases one and four differ only in blankInPuz, two and three only in clueInSol, so each pair
    // isolates the setting that decides whether the sample word is drawn.
    struct Case {
        const char* name;
        bool solution;
        const char* kindButton;
        bool clueInSol;
        bool blankInPuz;
        bool muestra;
    } cases[] = {
        {"clue square, puzzle", false, "ClueButton", false, false, true},
        {"clue square, solution", true, "ClueButton", false, false, false},
        {"clue square, solution with clue squares", true, "ClueButton", true, false, true},
        {"clue square blank in the puzzle", false, "ClueButton", false, true, false},
        {"letter square", false, "LetButton", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid.Look().ClueSquaresInSol = c.clueInSol;
        Child<QPushButton>(box, c.kindButton)->click();
        // Written in every round, so the true of the fourth case does not linger into the letter
        // square of the fifth.
        box.ViewSq().SetBlankInPuz(c.blankInPuz);
        RecordingCanvas canvas;
        if (c.solution)
            box.PaintSol(canvas, 60, 60);
        else
            box.PaintEdit(canvas, 60, 60);
        // The preview is 60 by 60 with its middle at 30,30. The expected position keeps x at 30
        // and puts y at 24, which is 6 above the middle.
        const QStringList text = canvas.Lines(QStringLiteral("TextOut"));
        // "MUESTRA" with its top centre at the middle, less half its height.
        EXPECT_EQ(text.contains(QStringLiteral("TextOut 30,24 \"MUESTRA\"")), c.muestra)
            << text.join(u'|').toStdString();
        // The grid's own view comes back.
        EXPECT_TRUE(grid.ViewState().EditView);
        EXPECT_FALSE(grid.ViewState().FPuzView || grid.ViewState().SolutionView);
    }
    // A letter square shows its letter in both previews, the solution at
    // the letter ratio of the preview's width.
    Child<QPushButton>(box, "LetButton")->click();
    // Set again because the square has been through the clue kind meanwhile. The check then does
    // not depend on the letter surviving those changes.
    box.ViewSq().SetLetterText(QStringLiteral("Q"));
    RecordingCanvas sol;
    box.PaintSol(sol, 60, 60);
    EXPECT_TRUE(sol.Log().contains(QStringLiteral("Font.Height -44"))) << sol.Log().join(u'|').toStdString();
    EXPECT_EQ(sol.Lines(QStringLiteral("TextOut")).size(), 1);
    EXPECT_TRUE(sol.Lines(QStringLiteral("TextOut")).front().endsWith(QStringLiteral("\"Q\"")));
}

namespace {

// Records each text with the colour it is written in.
class TextColours : public RecordingCanvas {
public:
    std::vector<std::pair<QString, TColor>> Texts;

protected:
    // The colour is taken at the moment of the call, since the canvas font can be recoloured
    // before the next text. Passing the call on keeps the ordinary log working.
    void DoTextOut(int x, int y, const QString& text, const TRect* clip) override
    {
        Texts.emplace_back(text, Font().Color());
        RecordingCanvas::DoTextOut(x, y, text, clip);
    }
};

} // namespace

// On any clue-square colour the preview's sample reads as the grid's text
// does, and the grid's placeholder stays readable as a mark.
TEST(PropertyBox, ClueSquareTextReadsOnEveryClueColour)
{
    // The colours hold blue in the high byte and red in the low one: 0x800000 is a half-bright
    // blue, and 0x00FFFF is full green plus full red, hence yellow.
    for (const TColor back : {TColor(0x800000) /* navy */, TColor(0x000080) /* maroon */, TColor(0x000000),
                              TColor(0xFFFFFF), TColor(0x00FFFF) /* yellow */}) {
        SCOPED_TRACE(back);
        TGrid grid(2, 2);
        grid.SetCellSize(60);
        grid.Layout().NoClip = true;
        grid.ClueSettings().Numbered = false;
        grid.ViewState().EditView = true;
        grid.Look().FDefClueBackCol = back;
        grid.MakeClueSquare(grid.GetSq(2, 2));
        TextColours drawn;
        grid.DrawSquares(drawn);
        // The contrast check runs only for texts that match the placeholder. Without this flag a
        // grid that drew no placeholder would pass.
        bool placeholder = false;
        for (const auto& [text, colour] : drawn.Texts)
            if (text == QStringLiteral("Pista")) {
                placeholder = true;
                EXPECT_GE(ContrastRatio(colour, back), 3.0) << colour;
            }
        EXPECT_TRUE(placeholder);

        TPropertyBox box(nullptr);
        box.SetSq(*grid.GetSq(1, 1), grid);
        Child<QPushButton>(box, "ClueButton")->click();
        // The square's own colour, as chosen in the dialog.
        box.ViewSq().SetBackColor(back);
        TextColours preview;
        box.PaintEdit(preview, 60, 60);
        // Fatal on purpose, as back() on an empty list is undefined. The sample is expected to be
        // the last text painted, and it has to reach 4.5 where the placeholder needs only 3.0.
        ASSERT_FALSE(preview.Texts.empty());
        EXPECT_EQ(preview.Texts.back().first, QStringLiteral("MUESTRA"));
        EXPECT_GE(ContrastRatio(preview.Texts.back().second, back), 4.5) << preview.Texts.back().second;
    }
}
