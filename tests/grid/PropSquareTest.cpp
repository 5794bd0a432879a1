// Applying the square-properties model to the cursor square or a selection:
// only changed properties are copied, kinds convert, and one undo puts the
// whole change back.

#include "EditFakes.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qlx;
using namespace qlx::test;

namespace {

// The dialog's answer: the cursor square as the dialog starts it, then the
// user's edits.
void Answer(EditGrid& e, const std::function<void(TPropSquare&)>& edit)
{
    // The model starts as a copy of the cursor square, so the cursor has to be placed before
    // Answer is called; a later move would leave the model describing another square.
    auto m = std::make_unique<TPropSquare>(e.grid.get());
    m->SetEqual(*e->CurSq());
    // Clears the change flags after the copy, so that the flags ShowProperties sees are the ones
    // the edit sets itself.
    m->SetUnchanged();
    edit(*m);
    // The fake dialog takes ownership of the model. A test that skips Answer leaves no reply
    // there, which stands for a cancelled dialog.
    e.dialogs.propAnswer = std::move(m);
}

void SelectAll(EditGrid& e)
{
    // Squares count from 1 in both directions, with x as the column and y as the row.
    for (int y = 1; y <= e->ymax(); ++y)
        for (int x = 1; x <= e->xmax(); ++x)
            e->GetSq(x, y)->SetSelected(true);
}

} // namespace

// Each case selects the whole 2 x 2 grid, so the cursor square supplies the starting values and
// all four squares receive the flagged ones.
TEST(SquareProperties, ChangedPropertiesReachTheSelection)
{
    struct Case {
        const char* name;
        std::vector<QString> grid;
        QPoint cursor;
        std::function<void(TPropSquare&)> edit;
        std::vector<QString> rows;
        int circles; // squares with a circle afterwards
    };
    const Case cases[] = {
        {"letters leave blocks",
         {"#.", ".A"},
         {2, 1},
         [](TPropSquare& m) {
             // A value needs its flag as well: the setter alone fills the model, and the flag lets
             // it reach the selection.
             m.SetLetterText(QStringLiteral("X"));
             m.ChangedLetterText = true;
         },
         {"#X", "XX"},
         0},
        {"circle over blocks makes circled letter squares",
         {"##", "#."},
         {2, 2},
         [](TPropSquare& m) {
             m.SetBackgroundShape(TBackgroundShape::shpCircle);
             // The cursor stands on the one letter square, so the flagged kind is a letter square.
             // The three blocks convert to it and can then carry the circle, which gives 4
             // circles.
             m.ChangedSqType = m.ChangedShape = m.ChangedCircleCol = true;
         },
         {"..", ".."},
         4},
        {"void kind",
         {"A.", ".."},
         {1, 1},
         [](TPropSquare& m) {
             m.SetModelKind(TBlock::Void);
             m.ChangedSqType = true;
         },
         {"~~", "~~"},
         0},
        {"clue-square kind",
         {"A#", ".."},
         {1, 1},
         [](TPropSquare& m) {
             m.SetModelKind(TBlock::ClueBlock);
             m.ChangedSqType = true;
         },
         {"**", "**"},
         0},
    };
    for (const Case& c : cases) {
        EditGrid e(2, 2, c.grid);
        e->SetCursorPos(c.cursor);
        SelectAll(e);
        Answer(e, c.edit);
        e->ShowProperties(false);
        EXPECT_EQ(e.Rows(), c.rows) << c.name;
        int circles = 0;
        for (int y = 1; y <= 2; ++y)
            for (int x = 1; x <= 2; ++x) {
                // The comparison adds 1 for a circle and 0 otherwise.
                circles += e->GetSq(x, y)->BackgroundShape() == TBackgroundShape::shpCircle;
                // Applying the properties also drops the selection.
                EXPECT_FALSE(e->GetSq(x, y)->Selected()) << c.name;
            }
        EXPECT_EQ(circles, c.circles) << c.name;
        EXPECT_TRUE(e->HasChanged()) << c.name;
        e.UndoOp();
        EXPECT_EQ(e.Rows(), c.grid) << c.name << ": one undo restores every square";
    }
}

// Bold differs within the selection and is left unflagged. The model holds the cursor square's
// plain style, yet square 1 keeps its bold, while the flagged italic reaches all three.
TEST(SquareProperties, UntouchedStylesStayPerSquare)
{
    EditGrid e(1, 3, {"ABC"});
    e->GetSq(1, 1)->SetBold(true);
    e->SetCursorPos({2, 1});
    SelectAll(e);
    Answer(e, [](TPropSquare& m) {
        m.SetItalic(true);
        m.ChangedItalic = true;
    });
    e->ShowProperties(false);
    // Asserted before indexing, as an empty list would make the next lines read past its end.
    ASSERT_EQ(e.dialogs.propMixed.size(), 1u);
    EXPECT_TRUE(e.dialogs.propMixed[0].Bold);
    EXPECT_FALSE(e.dialogs.propMixed[0].Italic);
    EXPECT_TRUE(e->GetSq(1, 1)->Bold());
    EXPECT_FALSE(e->GetSq(2, 1)->Bold());
    for (int x = 1; x <= 3; ++x)
        EXPECT_TRUE(e->GetSq(x, 1)->Italic()) << x;
}

TEST(SquareProperties, MixedKindsAndColoursAreReported)
{
    EditGrid e(1, 3, {"#A."});
    e->GetSq(3, 1)->SetBackColor(0x00FF00);
    e->SetCursorPos({2, 1});
    SelectAll(e);
    // Mixed kinds and colours are worked out for the dialog before its answer, so a cancel still
    // records them.
    e->ShowProperties(false); // cancelled
    ASSERT_EQ(e.dialogs.propMixed.size(), 1u);
    EXPECT_TRUE(e.dialogs.propMixed[0].Kind);
    EXPECT_TRUE(e.dialogs.propMixed[0].BackColor);
    EXPECT_FALSE(e->HasChanged());
    EXPECT_EQ(e.Rows(), (std::vector<QString>{"#A."}));
}

// Letter and lock arrive although ChangedSqType is the one flag set: with no selection the flags
// do not filter. The neighbour at (2, 1) stays blank.
TEST(SquareProperties, CursorSquareWithoutSelectionTakesEveryProperty)
{
    EditGrid e(1, 2, {"#."});
    e->SetCursorPos({1, 1});
    Answer(e, [](TPropSquare& m) {
        m.SetModelKind(TBlock::NonBlock);
        m.SetLetterText(QStringLiteral("Q"));
        m.SetLocked(true);
        m.ChangedSqType = true;
    });
    e->ShowProperties(false);
    EXPECT_EQ(e.Rows(), (std::vector<QString>{"Q."}));
    EXPECT_TRUE(e->GetSq(1, 1)->Locked());
    e.UndoOp();
    EXPECT_EQ(e.Rows(), (std::vector<QString>{"#."}));
}

TEST(SquareProperties, RefusedOutsideTheEditView)
{
    EditGrid e(1, 2, {"#."});
    e->ViewState().EditView = false;
    e->ShowProperties(false);
    // The refusal comes before any dialog opens and is reported once through the services.
    EXPECT_TRUE(e.dialogs.calls.empty());
    EXPECT_EQ(e.services.editViewRefusals, 1);
}
