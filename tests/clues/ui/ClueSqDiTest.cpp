// The clue-square editor on fixture grids: the arrow buttons it shows and
// presses, what OK writes, the side arrows' heights and drags, the corner
// arrows and their dialog, and the text area: dividers, line limits,
// capitals, fitting long words, the lines-per-square menu and the keys that
// close it.

#include "TestSupport.h"
#include "tests/clues/ui/DbFileHost.h"
#include "tests/grid/GridFakes.h"

#include "base/Hints.h"
#include "base/ui/Controls.h"
#include "clues/ui/ClueGridFrame.h"
#include "clues/ui/ClueSqDi.h"
#include "tests/clues/ClueDbFixture.h"
#include "clues/ui/QXRichEdit.h"
#include "grid/Squares.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

using D = TDirecClue;
using G = TDiagClue;

// Builds a grid from text rows, where '*' paints a clue square. The first row gives the width, so
// the list must not be empty. Squares are addressed from 1 as (x, y), column first: in {"....",
// "*..."} the clue square is at (1, 2).
std::unique_ptr<TGrid> SqEditorGrid(const std::vector<QString>& rows)
{
    auto g = std::make_unique<TGrid>(int(rows.size()), int(rows[0].size()));
    Paint(*g, rows);
    g->UpdateNumbers();
    // Cleared last, so that a test which finds HasChanged set later knows the editor did it and
    // not the painting.
    g->SetHasChanged(false);
    return g;
}

// The cast is unchecked, so (x, y) must hold a clue square. The reference points into the grid:
// what a test stores through it is what the next editor opened there reads, and it dies with the
// grid.
TClueSquare& ClueSqAt(TGrid& g, int x, int y)
{
    return static_cast<TClueSquare&>(*g.GetSq(x, y));
}

// Keeps the settings in plain public fields. A test presets them before it opens the editor and
// reads them back afterwards to see what the menus wrote.
class SqHost : public IClueSqHost {
public:
    TUpperCaseAnswers UppercaseAnswers() const override { return upper; }
    bool ClueSqWrapOff() const override { return wrapOff; }
    void SetClueSqWrapOff(bool on) override { wrapOff = on; }
    bool ClueSqWrapAll() const override { return wrapAll; }
    void SetClueSqWrapAll(bool on) override { wrapAll = on; }
    TUpperCaseAnswers upper;
    bool wrapOff = false;
    bool wrapAll = false;
};

// An editor on the clue square at (x, y), shown when asked.
struct Editor {
    // The grid is set before the square, as the square belongs to it. With show false the dialog
    // is set up but never displayed, which is enough for tests that ask for button states or
    // Result(). The grid and the host are not owned and must outlive the editor.
    Editor(TGrid& g, int x, int y, bool show = true, IClueSqHost* host = nullptr)
        : di(nullptr, host)
    {
        di.SetHostGrid(&g);
        di.SetBox(ClueSqAt(g, x, y));
        if (show) {
            di.show();
            // Lets the events that showing has queued run, so that the checks see a settled
            // layout.
            QApplication::processEvents();
        }
    }
    // Hides without accepting. Result() hands the edit back as a value, so a square keeps its
    // stored contents when an editor goes.
    ~Editor() { di.hide(); }
    // Finds a button by its object name. An unknown name gives null, which the tests use without a
    // check, so a renamed button ends in a crash and not in a failed expectation.
    TDPISpeedButton* Button(const char* name) const
    {
        return di.findChild<TDPISpeedButton*>(QString::fromLatin1(name));
    }
    TClueSqDi di;
};

// Collects the buttons that are not explicitly hidden. isHidden() is asked and not isVisible(),
// because in a dialog that was never shown isVisible() is false for every child. The loop relies
// on the enum values from ULeft to LDown being consecutive.
DirSet VisibleButtons(const Editor& e)
{
    DirSet s;
    for (int a = int(D::ULeft); a <= int(D::LDown); ++a)
        if (!e.di.ArrowButton(D(a))->isHidden())
            s.Include(D(a));
    return s;
}

TEST(ClueSqEditor, ShowsTheButtonsOfTheWordsAround)
{
    struct Case {
        const char* name;
        std::vector<QString> rows;
        QPoint at;
        DirSet shown;
    };
    // A button is expected where a word begins or ends beside the square. In "column 1" the square
    // has a single letter below it, (1, 3), so DClue is missing, while row 3 starts at that letter
    // and gives DRight.
    const Case cases[] = {
        {"row 1", {"*...", "....", "...."}, {1, 1}, {D::RDown, D::RClue, D::DRight, D::DClue}},
        {"column 1", {"....", "*...", "...."}, {1, 2}, {D::URight, D::RClue, D::DRight}},
        {"last row", {"....", "....", ".*.."}, {2, 3}, {D::UClue, D::RClue, D::RUp, D::LUp}},
    };
    for (const Case& c : cases) {
        auto g = SqEditorGrid(c.rows);
        Editor e(*g, c.at.x(), c.at.y(), false);
        // Whole sets are compared, so a button too many fails as well as one too few.
        EXPECT_EQ(VisibleButtons(e).Bits(), c.shown.Bits()) << c.name;
    }
}

TEST(ClueSqEditor, OkWritesThePressedArrowsAndKeepsHiddenOnes)
{
    auto g = SqEditorGrid({"*...", "....", "...."});
    {
        // Nothing stored, nothing pressed: no arrows.
        Editor e(*g, 1, 1);
        // Several buttons are on offer here, so none is pressed in advance, unlike in a square
        // with a single possible arrow.
        const TClueSquareEdit r = e.di.Result();
        EXPECT_TRUE(r.Direcs.Empty());
        EXPECT_TRUE(r.DiagDirecs.Empty());
    }
    // A stored arrow whose button is hidden (column 1 has no left arrows).
    ClueSqAt(*g, 1, 1).SetDirecs({D::LClue, D::DClue});
    // Opened after the arrows are stored, because the editor takes them over when it is given its
    // square.
    Editor e(*g, 1, 1);
    EXPECT_TRUE(e.Button("DownClue")->isChecked());
    EXPECT_TRUE(e.Button("LeftClue")->isHidden());
    // The height control of a side goes with that side's arrows: the left one is hidden in column
    // 1, the right one stays.
    EXPECT_TRUE(e.di.LeftUpDown->isHidden());
    EXPECT_FALSE(e.di.RightUpDown->isHidden());
    // The bottom row is one group; the right side's ends another.
    e.Button("DownRight")->click();
    // DownRight and DownClue exclude each other, so pressing one raises the other.
    EXPECT_FALSE(e.Button("DownClue")->isChecked());
    e.Button("RightDown")->click();
    e.Button("RightClue")->click();
    // From the stored {LClue, DClue}, DRight has replaced DClue, and RDown and RClue were added
    // side by side. LClue has no visible button, so nothing could raise it and it must come
    // through unchanged.
    EXPECT_EQ(e.di.Result().Direcs.Bits(), (DirSet{D::LClue, D::DRight, D::RDown, D::RClue}.Bits()));
    // Every button may be raised again.
    e.Button("RightClue")->click();
    EXPECT_FALSE(e.di.Result().Direcs.Has(D::RClue));
}

TEST(ClueSqEditor, TheOnlyArrowIsPressedForTheSetter)
{
    // The row of '#' leaves AB as the one word the square can point at.
    auto g = SqEditorGrid({"*AB", "###"});
    Editor e(*g, 1, 1, false);
    EXPECT_EQ(VisibleButtons(e).Bits(), DirSet{D::RClue}.Bits());
    // The editor is never shown, so the press must already happen while the square is being set.
    EXPECT_EQ(e.di.Result().Direcs.Bits(), DirSet{D::RClue}.Bits());
}

TEST(ClueSqEditor, AWordWithAnotherArrowIsTakenOnlyAfterTheQuestion)
{
    // (2, 2) already points up-right at AB.
    auto g = SqEditorGrid({"*AB", ".*."});
    // Stored before the editor opens, which has to find the other square's arrow to strike the
    // word out.
    ClueSqAt(*g, 2, 2).SetDirecs({D::URight});
    Editor e(*g, 1, 1);
    TDPISpeedButton* b = e.Button("RightClue");
    QLabel* label = e.di.findChild<QLabel*>(QStringLiteral("WordRightClue"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("AB"));
    EXPECT_TRUE(label->font().strikeOut());
    ASSERT_TRUE(b->isChecked()); // the only arrow, pressed before showing: no question
    EXPECT_TRUE(MsgBoxes().Asked().empty());
    // Lowers the button. Giving an arrow up asks nothing, so the first question belongs to the
    // click after the queued Cancel.
    b->click();
    // The answer is queued before the click, because the question is put and answered while the
    // click is being handled.
    MsgBoxes().Queue(IDCANCEL);
    b->click();
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].text, QStringLiteral("La palabra ya tiene una flecha de otra casilla de pista"));
    // After Cancel the button must be up again, although the click itself had pressed it.
    EXPECT_FALSE(b->isChecked());
    MsgBoxes().Queue(IDOK);
    b->click();
    EXPECT_TRUE(b->isChecked());
}

// The stored fraction is measured from the top and the up-down counts in per cent from the bottom:
// a value of 70 gives 0.3. Result() returns the stored fraction itself until the up-down is moved,
// so opening and accepting never rounds or clamps it.
TEST(ClueSqEditor, SideArrowHeightsOpenClampedAndComeBackUnlessMoved)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto g = SqEditorGrid({"....", ".*..", "...."});
    TClueSquare& sq = ClueSqAt(*g, 2, 2);
    sq.SetLeftRaiseFraction(0.5f);
    sq.SetRightRaiseFraction(nan);
    {
        Editor e(*g, 2, 2);
        EXPECT_EQ(e.di.LeftUpDown->value(), 50);
        // NaN stands for no stored height. The control shows the middle, and Result() must still
        // give NaN and not 0.5.
        EXPECT_EQ(e.di.RightUpDown->value(), 50);
        const TClueSquareEdit r = e.di.Result();
        EXPECT_EQ(r.LeftRaiseFraction, 0.5f);
        EXPECT_TRUE(std::isnan(r.RightRaiseFraction));
        e.di.RightUpDown->setValue(70);
        // Compared exactly, so the fraction has to come out as the float nearest to 0.3, without a
        // remainder from the subtraction.
        EXPECT_EQ(e.di.Result().RightRaiseFraction, 0.3f);
    }
    sq.SetLeftRaiseFraction(0.02f);
    Editor e(*g, 2, 2);
    // 0.02 would be 98, which is above the limit of 90. The control shows 90, but as nobody moved
    // it the stored 0.02 is returned.
    EXPECT_EQ(e.di.LeftUpDown->value(), 90);
    EXPECT_EQ(e.di.Result().LeftRaiseFraction, 0.02f);
    // The up-down refuses what lies outside 10 to 90.
    e.di.LeftUpDown->setValue(95);
    EXPECT_EQ(e.di.LeftUpDown->value(), 90);
}

TEST(ClueSqEditor, DraggingASideArrowSnapsToFive)
{
    auto g = SqEditorGrid({"....", ".*..", "...."});
    Editor e(*g, 2, 2);
    TDPISpeedButton* b = e.Button("RightClue");
    ASSERT_FALSE(b->isHidden());
    ASSERT_TRUE(b->isChecked()); // the square's only arrow
    // In the coordinates of the square's parent. The mouse positions below are relative to the
    // button, hence the subtraction of b->y().
    const QRect sq = e.di.TheSquare->geometry();
    // The centre a little below 30 % of the square's height: 70 after the snap.
    const int centre = sq.top() + sq.height() * 31 / 100;
    // Sends a left-button event straight to the button, with y in the button's own coordinates. On
    // release no button counts as held any more, as Qt reports it for real mice.
    auto send = [&](QEvent::Type t, int y) {
        QMouseEvent ev(t, QPointF(5, y), b->mapToGlobal(QPointF(5, y)), Qt::LeftButton,
                       t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(b, &ev);
    };
    // Pressed at mid-height, so that the button's centre follows the mouse and the height aimed at
    // needs no offset.
    send(QEvent::MouseButtonPress, b->height() / 2);
    // 31 % from the top is 69 from the bottom, which snaps to 70. While the drag lasts the shape
    // is shown, and the release puts it away.
    send(QEvent::MouseMove, centre - b->y());
    EXPECT_TRUE(e.di.DragShape->isVisible());
    send(QEvent::MouseButtonRelease, centre - b->y());
    EXPECT_FALSE(e.di.DragShape->isVisible());
    EXPECT_EQ(e.di.RightUpDown->value(), 70);
    EXPECT_TRUE(b->isChecked()); // a drag is no click
    // The button itself has moved to the snapped 30 % and not to the 31 % where the mouse let go.
    // One pixel is allowed for integer rounding.
    EXPECT_NEAR(b->geometry().center().y(), sq.top() + sq.height() * 30 / 100, 1);
}

TEST(ClueSqEditor, CornerArrowsThroughTheirDialog)
{
    // A at (2, 2) touches the corner of the clue square and starts two words, AB across and AC
    // down. Both arrows use the same lower right corner, so only one of them can be shown at a
    // time.
    auto g = SqEditorGrid({"*#.", "#AB", ".CD"});
    Editor e(*g, 1, 1);
    ASSERT_FALSE(e.di.AddCornerBut->isHidden());
    {
        // The dialog works directly on the editor: CornerShown changes with the click, before the
        // editor's own OK.
        TDiagArrowForm form(e.di);
        ASSERT_EQ(form.ArrowList.size(), 2u);
        EXPECT_EQ(form.ArrowList[0].D, G::DiagDownRight);
        // Shown first, because otherwise isVisible() would be false whether or not adding closes
        // the dialog.
        form.show();
        // Adding closes the dialog.
        form.AddButtonClick(0);
        EXPECT_EQ(form.result(), QDialog::Accepted);
        EXPECT_FALSE(form.isVisible());
    }
    EXPECT_EQ(e.di.CornerShown.Bits(), TDiagSet{G::DiagDownRight}.Bits());
    auto* arrow = e.di.findChild<TCornerArrow*>(QStringLiteral("CornerArrow4"));
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(arrow->WordLabel->text(), QStringLiteral("AB"));
    {
        // A new dialog, to check that it picks up the arrow added through the first one.
        TDiagArrowForm form(e.di);
        form.show();
        auto buttons = form.findChildren<QPushButton*>(QStringLiteral("AddButton"));
        ASSERT_EQ(buttons.size(), 2);
        EXPECT_EQ(buttons[0]->text(), QStringLiteral("Eliminar"));
        // The other lower corner is taken by the one shown.
        EXPECT_TRUE(buttons[1]->isHidden());
        // Called although its button is hidden: the handler has to refuse by itself while the
        // other arrow holds the corner.
        form.AddButtonClick(1);
        EXPECT_FALSE(e.di.CornerShown.Has(G::DiagRightDown));
        // Removing keeps the dialog open.
        form.AddButtonClick(0);
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(e.di.CornerShown.Empty());
        // With the corner free again the second arrow is offered, and adding it closes the dialog
        // as before.
        EXPECT_FALSE(buttons[1]->isHidden());
        form.AddButtonClick(1);
        EXPECT_FALSE(form.isVisible());
    }
    // Corner arrows only: just DiagArrows among the straight ones.
    const TClueSquareEdit r = e.di.Result();
    // DiagArrows among the straight directions says that there are corner arrows, and DiagDirecs
    // says which. The two must agree, so both are checked.
    EXPECT_EQ(r.Direcs.Bits(), DirSet{D::DiagArrows}.Bits());
    EXPECT_EQ(r.DiagDirecs.Bits(), TDiagSet{G::DiagRightDown}.Bits());
}

TEST(ClueSqEditor, AnUpperCornerIsRefusedWhileATopArrowIsDown)
{
    // The square above is blocked, so UClue gets no button. Column 1 can still be read upwards
    // from (1, 2), which is what DiagLeftUp offers.
    auto g = SqEditorGrid({".#.", ".#.", "#*."});
    ClueSqAt(*g, 2, 3).SetDirecs({D::UClue}); // stored, its button hidden
    Editor e(*g, 2, 3);
    TDiagArrowForm form(e.di);
    ASSERT_FALSE(form.ArrowList.empty());
    ASSERT_EQ(form.ArrowList[0].D, G::DiagLeftUp);
    // The top side counts as used although its arrow has no visible button, so the check cannot
    // look at the visible buttons alone.
    EXPECT_TRUE(form.ArrowList[0].SideUsed);
    form.AddButtonClick(0);
    EXPECT_TRUE(e.di.CornerShown.Empty());
}

TEST(ClueSqEditor, StoredCornerArrowsOpenShown)
{
    auto g = SqEditorGrid({"*#.", "#AB", ".CD"});
    // Both parts are stored, the DiagArrows mark and the corner itself, in the form Result() gives
    // them.
    ClueSqAt(*g, 1, 1).SetDirecs({D::DiagArrows});
    ClueSqAt(*g, 1, 1).SetDiagDirecs({G::DiagRightDown});
    Editor e(*g, 1, 1, false);
    EXPECT_EQ(e.di.CornerShown.Bits(), TDiagSet{G::DiagRightDown}.Bits());
    EXPECT_EQ(e.di.Result().Direcs.Bits(), DirSet{D::DiagArrows}.Bits());
}

// ---------------------------------------------------------------- text

TEST(ClueSqEditorText, ANewSquareOpensWithTheDefaultsAndThePlaceholderSelected)
{
    auto g = SqEditorGrid({"*..", "...", "..."});
    // The grid's defaults are set before the editor opens. 3 with the half flag is the menu entry
    // "3.5".
    g->Look().DefClueSqLines = 3;
    g->Look().DefHalfLines = true;
    ClueSqAt(*g, 1, 1).SetClueLines({QStringLiteral("Pista")});
    Editor e(*g, 1, 1);
    EXPECT_EQ(e.di.SqLines->currentText(), QStringLiteral("3.5"));
    EXPECT_EQ(e.di.Memo1->textCursor().selectedText(), QStringLiteral("Pista"));
    // Typing replaces the selection, so "UNO" stands alone. Without the selection the placeholder
    // would remain in the text.
    QTest::keyClicks(e.di.Memo1, QStringLiteral("UNO"));
    EXPECT_EQ(e.di.StoredLines(), QStringList{QStringLiteral("UNO")});
}

TEST(ClueSqEditorText, LinesPerSquareFromFilesOpenClamped)
{
    struct Case {
        int maxLines;
        bool half;
        const char* entry;
    };
    // Below 1 opens as 1 and above 10 as 10. The half is dropped at 10, the highest entry, but
    // kept at 7, which gives "7.5".
    const Case cases[] = {{0, false, "1"}, {200, false, "10"}, {10, true, "10"}, {7, true, "7.5"}};
    for (const Case& c : cases) {
        auto g = SqEditorGrid({"*..", "...", "..."});
        TClueSquare& sq = ClueSqAt(*g, 1, 1);
        // A text other than the placeholder, so the square's own line count is expected and not
        // the grid's defaults.
        sq.SetClueLines({QStringLiteral("UNO")});
        sq.SetMaxLines(c.maxLines);
        sq.SetHalfLines(c.half);
        Editor e(*g, 1, 1);
        EXPECT_EQ(e.di.SqLines->currentText(), QString::fromLatin1(c.entry)) << c.maxLines;
        // The square itself changes only on OK.
        EXPECT_EQ(sq.MaxLines(), c.maxLines);
        const TClueSquareEdit r = e.di.Result();
        EXPECT_EQ(r.Lines, QStringList{QStringLiteral("UNO")});
        // What OK would store is in range even where the square holds 0 or 200.
        EXPECT_GE(r.MaxLines, 1);
        EXPECT_LE(r.MaxLines, 10);
    }
}

TEST(ClueSqEditorText, ATypedDashBecomesADividerOnceTheCaretLeaves)
{
    auto g = SqEditorGrid({"*..", "...", "..."});
    TClueSquare& sq = ClueSqAt(*g, 1, 1);
    sq.SetClueLines({QStringLiteral("UNO")});
    sq.SetMaxLines(4);
    sq.SetHalfLines(true);
    Editor e(*g, 1, 1);
    e.di.Memo1->moveCursor(QTextCursor::End);
    QTest::keyClick(e.di.Memo1, Qt::Key_Return);
    QTest::keyClicks(e.di.Memo1, QStringLiteral("-"));
    // Still a plain dash while the caret is on its line, so that a text beginning with a dash can
    // be typed. Blocks count from 0, so 1 is the second line.
    EXPECT_EQ(e.di.Memo1->document()->findBlockByNumber(1).text(), QStringLiteral("-"));
    // Return takes the caret to a new line, and leaving the dash's line is what turns it into a
    // divider.
    QTest::keyClick(e.di.Memo1, Qt::Key_Return);
    const QString divider = e.di.Memo1->document()->findBlockByNumber(1).text();
    EXPECT_NE(divider, QStringLiteral("-"));
    EXPECT_TRUE(IsDividerLine(divider, e.di.LineSpecial));
    QTest::keyClicks(e.di.Memo1, QStringLiteral("DOS"));
    // The divider shown in the box is stored as a single "-", whatever characters the box draws it
    // with.
    EXPECT_EQ(e.di.StoredLines(), (QStringList{"UNO", "-", "DOS"}));
    // Backspace on the divider takes it away.
    QTextCursor c(e.di.Memo1->document()->findBlockByNumber(1));
    // The caret is at the start of the divider's block, where Backspace would normally just join
    // it to the line above. Here the whole divider has to go, and "UNO" and "DOS" stay separate.
    e.di.Memo1->setTextCursor(c);
    QTest::keyClick(e.di.Memo1, Qt::Key_Backspace);
    EXPECT_EQ(e.di.StoredLines(), (QStringList{"UNO", "DOS"}));
}

TEST(ClueSqEditorText, NoMoreLinesThanTheSquareHolds)
{
    auto g = SqEditorGrid({"*..", "...", "..."});
    TClueSquare& sq = ClueSqAt(*g, 1, 1);
    sq.SetClueLines({QStringLiteral("A")});
    sq.SetMaxLines(2);
    sq.SetHalfLines(false);
    Editor e(*g, 1, 1);
    e.di.Memo1->moveCursor(QTextCursor::End);
    QTest::keyClick(e.di.Memo1, Qt::Key_Return);
    QTest::keyClicks(e.di.Memo1, QStringLiteral("B"));
    QTest::keyClick(e.di.Memo1, Qt::Key_Return); // refused: two lines already
    // As the second Return did nothing, C lands behind B on the same line.
    QTest::keyClicks(e.di.Memo1, QStringLiteral("C"));
    EXPECT_EQ(e.di.StoredLines(), (QStringList{"A", "BC"}));
    // A paste of more lines is cut.
    QApplication::clipboard()->setText(QStringLiteral("\nD\nE"));
    // The clipboard begins with a line break, so the part that still fits on the last line is
    // empty. D and E would be lines three and four, and nothing is added.
    QTest::keyClick(e.di.Memo1, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(e.di.StoredLines(), (QStringList{"A", "BC"}));
}

TEST(ClueSqEditorText, CapitalsWhenTheSettingAsks)
{
    auto g = SqEditorGrid({"*..", "...", "..."});
    ClueSqAt(*g, 1, 1).SetClueLines({});
    SqHost host;
    host.upper = {TUpperCaseAnswer::UpperClueSq};
    Editor e(*g, 1, 1, true, &host);
    // Typed characters outside ASCII, as a keyboard layout sends them.
    for (QChar ch : QStringLiteral("ñu ")) {
        // The event carries the character as its text and no usable key code, so the capitals must
        // come from the text.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(e.di.Memo1, &press);
    }
    QApplication::clipboard()->setText(QStringLiteral("<b>río</b>"));
    // The paste is taken as plain text: the tags stay as typed characters and are capitalised
    // along with the word.
    QTest::keyClick(e.di.Memo1, Qt::Key_V, Qt::ControlModifier);
    // Where the box wraps the text is no matter here.
    EXPECT_EQ(e.di.Memo1->toPlainText(), QStringLiteral("ÑU <B>RÍO</B>"));
}

TEST(ClueSqEditorText, ALongWordShrinksTheFontOrSplitsWithLetterWrap)
{
    const QString word = QStringLiteral("ELECTROENCEFALOGRAFISTAS");
    for (bool letters : {false, true}) {
        auto g = SqEditorGrid({"*..", "...", "..."});
        TClueSquare& sq = ClueSqAt(*g, 1, 1);
        sq.SetClueLines({});
        // Eight lines leave room for the split word, so in the letter-wrap case the line limit
        // does not interfere.
        sq.SetMaxLines(8);
        SqHost host;
        host.wrapAll = letters;
        Editor e(*g, 1, 1, true, &host);
        QTest::keyClicks(e.di.Memo1, QStringLiteral("LA ") + word);
        // The repair of a word that does not fit is queued while typing and runs here. Checked
        // earlier, the box would still show the unrepaired text.
        QApplication::processEvents();
        QTextDocument* doc = e.di.Memo1->document();
        if (letters) {
            // The word is split as the box shows it, line by line.
            EXPECT_FALSE(e.di.NoWrap);
            // More than two lines means "LA" and at least two pieces of the word.
            EXPECT_GT(DocumentLineCount(*doc), 2);
            const QStringList stored = e.di.StoredLines();
            // One stored line for each line shown, including the breaks made by wrapping, which
            // are not paragraphs in the document.
            EXPECT_EQ(stored.size(), DocumentLineCount(*doc));
            // Put together again without spaces, the pieces give the whole text: no letter was
            // lost or doubled at a break.
            EXPECT_EQ(stored.join(QString()).remove(u' '), QStringLiteral("LA") + word);
        } else {
            // The automatic break became a hard one and the word stays whole.
            EXPECT_TRUE(e.di.NoWrap);
            EXPECT_EQ(e.di.StoredLines(), (QStringList{QStringLiteral("LA"), word}));
            EXPECT_EQ(DocumentLineCount(*doc), 2);
            // FittingFontHeight is what the lines per square allow. The word was too wide for it,
            // so the font is smaller, and the Scale label has something to say about it.
            EXPECT_LT(QFontMetrics(doc->defaultFont()).height(), e.di.FittingFontHeight);
            EXPECT_FALSE(e.di.Scale->text().isEmpty());
        }
    }
}

TEST(ClueSqEditorText, TheQueuedRepairDoesNothingOnceTheEditorIsGone)
{
    auto g = SqEditorGrid({"*..", "...", "..."});
    ClueSqAt(*g, 1, 1).SetClueLines({});
    // Held by pointer, so the editor can be destroyed at a chosen moment.
    auto e = std::make_unique<Editor>(*g, 1, 1);
    QTest::keyClicks(e->di.Memo1, QStringLiteral("ELECTROENCEFALOGRAFISTAS"));
    // Destroyed before events are processed, while the repair may still be waiting. The
    // processEvents() below must not reach the dead editor.
    e.reset();
    QApplication::processEvents();
    EXPECT_TRUE(ClueSqAt(*g, 1, 1).ClueLines().isEmpty());
}

TEST(ClueSqEditorText, FittingTenLinesOfLongWordsEnds)
{
    auto g = SqEditorGrid({"*..", "...", "..."});
    TClueSquare& sq = ClueSqAt(*g, 1, 1);
    // Each line is 32 letters four times plus its number, 129 characters without a space. The
    // number makes the lines differ, so a lost or swapped one would show.
    QStringList ten;
    for (int i = 0; i < 10; ++i)
        ten << QStringLiteral("SUPERCALIFRAGILISTICOESPIALIDOSO").repeated(4) + QString::number(i);
    sq.SetClueLines(ten);
    sq.SetMaxLines(10);
    SqHost host;
    // Both settings are on: with wrapping off, the choice between words and letters has no effect,
    // and NoWrap is expected.
    host.wrapOff = true;
    host.wrapAll = true;
    Editor e(*g, 1, 1, true, &host);
    EXPECT_TRUE(e.di.NoWrap);
    // Too long for the box at any size tried, the lines are still stored whole and in order.
    EXPECT_EQ(e.di.StoredLines(), ten);
    // No font fits: the fitting stopped at 2 points.
    EXPECT_LE(FontPointSize(e.di.Memo1->document()->defaultFont(), e.di.logicalDpiY()), 2);
}

TEST(ClueSqEditorText, ChoosingLinesPerSquareRelaysTheText)
{
    auto g = SqEditorGrid({"*..", "...", "..."});
    TClueSquare& sq = ClueSqAt(*g, 1, 1);
    sq.SetClueLines({"UNO", "-", "DOS"});
    sq.SetMaxLines(5);
    Editor e(*g, 1, 1);
    const int before = e.di.FittingFontHeight;
    // Changing the entry acts at once, without OK: "7.5" is split into 7 lines and the half flag.
    e.di.SqLines->setCurrentText(QStringLiteral("7.5"));
    EXPECT_EQ(e.di.MaxLines, 7);
    EXPECT_TRUE(e.di.HalfLines);
    // More lines in the same square leave less height for each.
    EXPECT_LT(e.di.FittingFontHeight, before);
    // The divider is laid out again for the new font and must still be recognised, or OK would
    // store its drawing characters in place of "-".
    EXPECT_TRUE(IsDividerLine(e.di.Memo1->document()->findBlockByNumber(1).text(), e.di.LineSpecial));
    const TClueSquareEdit r = e.di.Result();
    EXPECT_EQ(r.Lines, (QStringList{"UNO", "-", "DOS"}));
    EXPECT_EQ(r.MaxLines, 7);
    EXPECT_TRUE(r.HalfLines);
}

TEST(ClueSqEditorText, TheLinesMenuChangesTheGridAtOnceAndMarksIt)
{
    auto g = SqEditorGrid({"*.*", "...", "*.."});
    ClueSqAt(*g, 1, 1).SetClueLines({QStringLiteral("UNO")});
    Editor e(*g, 1, 1);
    e.di.SqLines->setCurrentText(QStringLiteral("2.5"));
    // Stores the entry now chosen, 2.5, as the grid's default: 2 and the half flag.
    e.di.findChild<QAction*>(QStringLiteral("SetDefaultLines1"))->trigger();
    EXPECT_EQ(g->Look().DefClueSqLines, 2);
    EXPECT_TRUE(g->Look().DefHalfLines);
    EXPECT_TRUE(g->HasChanged());

    // Cleared so that the cancelled change below can be told from the default just set.
    g->SetHasChanged(false);
    const int other = ClueSqAt(*g, 3, 1).MaxLines();
    // If the other square already had 4 lines, the checks below would pass without any change.
    ASSERT_NE(other, 4);
    e.di.SqLines->setCurrentText(QStringLiteral("4"));
    MsgBoxes().Queue(IDCANCEL);
    e.di.findChild<QAction*>(QStringLiteral("ChangeAllLines1"))->trigger();
    EXPECT_EQ(ClueSqAt(*g, 3, 1).MaxLines(), other);
    EXPECT_EQ(g->Look().DefClueSqLines, 2);
    // Cancel leaves the squares, the default and the changed mark as they were.
    EXPECT_FALSE(g->HasChanged());
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].caption, QStringLiteral("Líneas de fuente del cuadro de pista"));

    MsgBoxes().Queue(IDOK);
    e.di.findChild<QAction*>(QStringLiteral("ChangeAllLines1"))->trigger();
    EXPECT_EQ(g->Look().DefClueSqLines, 4);
    // The two squares that are not being edited get the new count directly in the grid, with no OK
    // in the editor.
    EXPECT_EQ(ClueSqAt(*g, 3, 1).MaxLines(), 4);
    EXPECT_EQ(ClueSqAt(*g, 1, 3).MaxLines(), 4);
    EXPECT_TRUE(g->HasChanged());
    // These changes went to the grid itself and not through Result(), so Cancel has nothing to
    // take back and the mark must stay.
    e.di.reject();
    EXPECT_TRUE(g->HasChanged()); // still, after Cancel
}

TEST(ClueSqEditorText, TheWrapMenuWritesTheSettings)
{
    auto g = SqEditorGrid({"*..", "...", "..."});
    SqHost host;
    Editor e(*g, 1, 1, true, &host);
    // The menu writes to the host at once, before any OK.
    e.di.findChild<QAction*>(QStringLiteral("WrapLetters1"))->trigger();
    EXPECT_TRUE(host.wrapAll);
    e.di.findChild<QAction*>(QStringLiteral("WrapWords1"))->trigger();
    EXPECT_FALSE(host.wrapAll);
    e.di.findChild<QAction*>(QStringLiteral("WrapOff1"))->trigger();
    EXPECT_TRUE(host.wrapOff);
    // A click on "envolver" flips wrapping in the editor.
    const bool was = e.di.NoWrap;
    // Compared with the state just before the click, so the check holds whichever way the menu
    // left wrapping.
    QTest::mouseClick(e.di.wordwrap, Qt::LeftButton);
    EXPECT_NE(e.di.NoWrap, was);
}

TEST(ClueSqEditor, PreviousNextAndCloseEndLikeOk)
{
    struct Case {
        const char* how;
        int direc;
    };
    const Case cases[]
        = {{"NextBut", 1}, {"PrevBut", -1}, {"Siguiente1", 1}, {"Anterior1", -1}, {"Close1", 0}, {"OKBtn", 0}};
    for (const Case& c : cases) {
        auto g = SqEditorGrid({"*..", "...", "..."});
        Editor e(*g, 1, 1);
        const QString name = QString::fromLatin1(c.how);
        // Some names are menu actions and others buttons, so both are tried. If neither exists
        // nothing is triggered, and the result stays at QDialog's initial 0, which is Rejected, so
        // the case fails.
        if (auto* a = e.di.findChild<QAction*>(name))
            a->trigger();
        else if (auto* b = e.di.findChild<QAbstractButton*>(name))
            b->click();
        EXPECT_EQ(e.di.result(), QDialog::Accepted) << c.how;
        // Read after the dialog has closed: 1 asks for the next square, -1 for the previous one
        // and 0 for neither.
        EXPECT_EQ(e.di.Result().NextDirec, c.direc) << c.how;
    }
    auto g = SqEditorGrid({"*..", "...", "..."});
    Editor e(*g, 1, 1);
    // Sent to the text area, which has the focus while writing and must let Escape through to the
    // dialog.
    QTest::keyClick(e.di.Memo1, Qt::Key_Escape);
    EXPECT_EQ(e.di.result(), QDialog::Rejected);
    EXPECT_FALSE(e.di.isVisible());
}

} // namespace

// ---------------------------------------------------------------------------
// The clue database look-up of the answer an arrow leads to.

namespace {

class ClueSqLookup : public ClueDbTest { };

// The square at (1, 1) leads across into CAS and down (on its right) into
// CRO; the database knows CAS.
std::unique_ptr<TGrid> LookupSqGrid()
{
    return SqEditorGrid({"*CAS", "ORAR", "LOTE"});
}

// Adds a list of databases to the settings. The names are filled in before the editor opens, as it
// builds its list then.
class DbSqHost : public SqHost {
public:
    QStringList DatabaseNames() const override { return names; }
    // As the program names a database of its databases' folder.
    QString DatabaseDisplayName(const QString& fileName) const override
    {
        // Drops the folder and the last extension, so a file name such as "x/main.db" is shown as
        // "main".
        return QFileInfo(fileName).completeBaseName();
    }
    QStringList names;
};

} // namespace

TEST_F(ClueSqLookup, ThePressedArrowsAnswerIsLookedUp)
{
    // Two clues for "cas" and one for "cro", so the count alone tells which answer was looked up.
    Add({{"cas", "Casa corta"}, {"cas", "Hogar breve"}, {"cro", "Sin pistas no"}});
    auto g = LookupSqGrid();
    g->ClueSettings().Database = db.get();
    {
        Editor e(*g, 1, 1);
        // Nothing pressed yet: nothing looked up.
        EXPECT_TRUE(e.di.ClueFrame->isHidden());
        EXPECT_FALSE(e.di.UseButton->isEnabled());
        e.di.ArrowButton(D::RClue)->click();
        // The grid holds CAS in capitals, and the look-up uses small letters.
        EXPECT_EQ(e.di.LastLookup, QStringLiteral("cas"));
        EXPECT_FALSE(e.di.ClueFrame->isHidden());
        EXPECT_EQ(e.di.ClueFrame->Count, 2);
        ASSERT_TRUE(e.di.UseButton->isEnabled());
        // Read before the click, so the comparison does not depend on what using the clue does to
        // the list.
        const QString chosen = e.di.ClueFrame->CurrentClueData()->AsPlainText();
        // The clue goes in at the selection. With everything selected it replaces the old text and
        // ends up alone in the box.
        e.di.Memo1->selectAll();
        e.di.UseButton->click();
        EXPECT_EQ(e.di.Memo1->toPlainText(), chosen);
    }
    // A stored arrow's answer is looked up when the editor opens.
    ClueSqAt(*g, 1, 1).SetDirecs({D::RDown});
    {
        Editor e(*g, 1, 1);
        EXPECT_EQ(e.di.LastLookup, QStringLiteral("cro"));
        EXPECT_EQ(e.di.ClueFrame->Count, 1);
        // A word label's double-click looks its answer up.
        QLabel* label = nullptr;
        // The label is found by its tooltip, which holds the answer in the form used for the
        // look-up.
        for (QLabel* l : e.di.findChildren<QLabel*>())
            if (l->toolTip() == QStringLiteral("cas"))
                label = l;
        ASSERT_NE(label, nullptr);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(2, 2), label->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                        Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(label, &dbl);
        // The double-click looks up "cas" without pressing its arrow: the list goes from the one
        // clue of "cro" to two.
        EXPECT_EQ(e.di.LastLookup, QStringLiteral("cas"));
        EXPECT_EQ(e.di.ClueFrame->Count, 2);
    }
    // The fixture owns the database. The grid is detached from it before it is destroyed.
    g->ClueSettings().Database = nullptr;
}

TEST_F(ClueSqLookup, WithoutADatabaseOrWithUnknownLettersNothingIsListed)
{
    auto g = LookupSqGrid();
    Editor e(*g, 1, 1);
    // Even with no database the answer is remembered in LastLookup, which the last check relies
    // on.
    e.di.ArrowButton(D::RClue)->click();
    EXPECT_TRUE(e.di.ClueFrame->isHidden());
    EXPECT_FALSE(e.di.UseButton->isEnabled());
    g->ClueSettings().Database = db.get();
    // '?' marks a letter not known yet. Such a word is not looked up although there is a database
    // now, and LastLookup keeps the "cas" of the click.
    e.di.LookupClue(QStringLiteral("C?S"));
    EXPECT_TRUE(e.di.ClueFrame->isHidden());
    EXPECT_EQ(e.di.LastLookup, QStringLiteral("cas"));
    g->ClueSettings().Database = nullptr;
}

TEST_F(ClueSqLookup, TheDatabaseListShowsTheGridsOwn)
{
    auto g = LookupSqGrid();
    g->ClueSettings().Database = db.get();
    DbSqHost host;
    host.names = {QStringLiteral("alfa"), QStringLiteral("beta")};
    Editor e(*g, 1, 1, false, &host);
    // Two names from the host and the grid's own database, which the host does not list. It has to
    // be added, or the current one could not be shown.
    ASSERT_EQ(e.di.DatName->count(), 3);
    EXPECT_EQ(e.di.DatName->currentText(), QStringLiteral("main"));
    g->ClueSettings().Database = nullptr;
}

TEST_F(ClueSqLookup, AChosenDatabaseNameBecomesTheGridsDatabase)
{
    {
        // Made and filled in a scope of its own, so the file is closed before the grid opens it by
        // name.
        const std::unique_ptr<TClueDatabase> other = Make(QStringLiteral("alfa"));
        Add(*other, {{"cas", "Casa corta"}});
    }
    // Declared before the grid, which keeps a pointer to it, so it is destroyed after the grid.
    TDbFileHost files;
    files.dir = dir;
    auto g = LookupSqGrid();
    g->SetFileHost(&files);
    DbSqHost host;
    host.names = {QStringLiteral("alfa")};
    Editor e(*g, 1, 1, false, &host);
    e.di.DatName->setCurrentIndex(0);
    // The handler is called directly, after the index has been set in code as a user's choice
    // would set it.
    e.di.DatNameClick();
    ASSERT_NE(g->ClueSettings().Database, nullptr) << "a bare name finds its file";
    EXPECT_EQ(g->ClueSettings().Database->GetFName(), File(QStringLiteral("alfa")));
}

TEST_F(ClueSqLookup, AnAddedCornerArrowsAnswerIsLookedUp)
{
    // "cd" is in the grid and the database too, but the added arrow leads to AB, so one clue is
    // expected.
    Add({{"ab", "Primeras letras"}, {"cd", "Otras letras"}});
    auto g = SqEditorGrid({"*#.", "#AB", ".CD"});
    g->ClueSettings().Database = db.get();
    {
        Editor e(*g, 1, 1);
        EXPECT_TRUE(e.di.ClueFrame->isHidden());
        TDiagArrowForm form(e.di);
        ASSERT_FALSE(form.ArrowList.empty());
        ASSERT_EQ(form.ArrowList[0].D, G::DiagDownRight);
        form.show();
        // Adding the corner arrow is enough to start the look-up. No arrow button of the editor is
        // clicked.
        form.AddButtonClick(0);
        // Put into small letters first, so the check does not depend on the case in which a corner
        // word is kept.
        EXPECT_EQ(e.di.LastLookup.toLower(), QStringLiteral("ab"));
        EXPECT_FALSE(e.di.ClueFrame->isHidden());
        EXPECT_EQ(e.di.ClueFrame->Count, 1);
        EXPECT_TRUE(e.di.UseButton->isEnabled());
    }
    g->ClueSettings().Database = nullptr;
}
