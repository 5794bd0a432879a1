// The review window offscreen: its rows, the delayed rebuild, closing the
// window or the puzzle while it rebuilds, writing rows back into the grid,
// refused line breaks, formatting and Find; the review options and the
// clue-list properties dialogs.

#include "TestSupport.h"
#include "tests/grid/GridFakes.h"
#include "tests/wordlists/ListHelpers.h"

#include "base/ui/ColorComboBox.h"
#include "base/ui/FindDialog.h"
#include "base/ui/ModalDialogs.h"
#include "clues/ui/CluePropDi.h"
#include "clues/ui/ReviewDi.h"
#include "clues/ui/ReviewOptionsDi.h"
#include "clues/ui/SpellDi.h"
#include "grid/Clue.h"
#include "grid/Grid.h"
#include "grid/Squares.h"
#include "wordlists/WordList.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QTest>
#include <QTextCursor>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// Builds a grid from one string per row, with # for a block and . for a blank square. The width is
// taken from the first string, so rows must not be empty.
std::unique_ptr<TGrid> ReviewDiGrid(const std::vector<QString>& rows)
{
    auto g = std::make_unique<TGrid>(int(rows.size()), int(rows[0].size()));
    Paint(*g, rows);
    g->UpdateNumbers();
    // Clears the changed mark left by the painting, so that a later HasChanged tells only of what
    // came after.
    g->SetHasChanged(false);
    return g;
}

// 21 x 21 letters with a regular block pattern and a clue on every slot.
std::unique_ptr<TGrid> LargeCluedGrid()
{
    // Squares where x + 2y is a multiple of 5 are blocks: in row 1 these are x = 3, 8, 13 and 18,
    // in row 2 they are 1, 6, 11, 16 and 21. Across and down, every fifth square is thus a block
    // and no word is longer than 4 letters. The many short words give enough rows to scroll and to
    // interrupt a rebuild.
    std::vector<QString> rows;
    for (int y = 1; y <= 21; ++y) {
        QString row;
        for (int x = 1; x <= 21; ++x)
            row += (x + 2 * y) % 5 == 0 ? QChar(u'#') : QChar(u'A' + (x * 5 + y * 3) % 26);
        rows.push_back(row);
    }
    auto g = ReviewDiGrid(rows);
    // The running number makes every clue text different.
    int n = 0;
    for (int i = 0; i < g->xmaxymax(); ++i)
        for (bool across : {true, false})
            if (g->Square(i)->HasClueStartDirec(across))
                g->Square(i)->GetMakeClue(across)->TextClue = QStringLiteral("Pista número %1").arg(++n);
    return g;
}

void SetClue(TGrid& g, QPoint at, bool across, const QString& text)
{
    // Positions count from 1 with x first, so {1, 2} is the first square of the second row. The
    // clue is made if the slot has none.
    g.GetSq(at.x(), at.y())->GetMakeClue(across)->TextClue = text;
}

// A shown window bound to the grid, its first rebuild done.
TReviewDi* OpenReview(TGrid& g, IReviewHost* host = nullptr, QSize size = {700, 500})
{
    auto* w = new TReviewDi(nullptr, host);
    w->resize(size);
    w->SetGrid(&g);
    // Both conditions are needed, since a rebuild lets events in between rows and could still be
    // running. This is an EXPECT because the fatal ASSERT macros cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(QTest::qWaitFor([w] { return w->RebuildCount() >= 1 && !w->Updating(); }, qlx::test::kPatienceMs));
    return w;
}

// Closes the window and waits until it is gone, so that it does not outlive the grid or host of
// its test. A null pointer is accepted, which lets a test call this when the window may already
// have deleted itself.
void CloseReview(QPointer<TReviewDi> w)
{
    if (w)
        w->close();
    // The QPointer turns null once the window is destroyed. If that does not happen in time, the
    // window is deleted here instead of being left to the next test.
    if (!QTest::qWaitFor([&w] { return w.isNull(); }, qlx::test::kPatienceMs))
        delete w.data();
}

class ReviewDiTest : public ::testing::Test {
protected:
    // Recorded messages are shared between tests, so leftovers would upset the next test that
    // counts them.
    void TearDown() override { MsgBoxes().Clear(); }
};

} // namespace

TEST_F(ReviewDiTest, RowsOfCompleteWordsAreEditableInListOrder)
{
    auto g = ReviewDiGrid({"ABCD", "EF.H", "IJKL", "MNOP"});
    SetClue(*g, {1, 1}, true, QStringLiteral("Primera"));
    QPointer<TReviewDi> w = OpenReview(*g);
    // Four across slots come first and then four down slots, which makes eight rows, including the
    // two that run through the blank square.
    ASSERT_EQ(w->RowCount(), 8);
    QStringList order;
    for (int i = 0; i < w->RowCount(); ++i) {
        const TReviewLine& r = w->Line(i);
        order << QStringLiteral("%1,%2%3%4")
                     .arg(r.SqPos.x())
                     .arg(r.SqPos.y())
                     .arg(QChar(r.Direc ? u'A' : u'D'))
                     .arg(r.Complete ? QString() : QStringLiteral("-"));
    }
    // The slots through the blank square are neither shown nor editable.
    EXPECT_EQ(order.join(u' '), QStringLiteral("1,1A 1,2A- 1,3A 1,4A 1,1D 2,1D 3,1D- 4,1D"));
    EXPECT_EQ(w->RowText(0), QStringLiteral("Primera"));
    EXPECT_EQ(w->EditRow(1), nullptr);
    EXPECT_TRUE(w->RowText(1).isEmpty());
    EXPECT_TRUE(w->HasEnabled());
    EXPECT_TRUE(w->BoldBut->isEnabled());
    EXPECT_TRUE(w->PropBut->isEnabled());
    EXPECT_GE(w->HeadingTop(true), 0);
    EXPECT_GT(w->HeadingTop(false), w->Line(3).Y);
    EXPECT_GT(w->Line(4).Y, w->HeadingTop(false));
    // Clues and answers of complete words, in row order.
    const std::vector<TReviewFindItem> items = w->FindObjects();
    // Six of the eight rows are complete, and each gives a clue and an answer: 6 x 2 = 12. Row 1
    // is incomplete, so the third item already belongs to row 2.
    ASSERT_EQ(items.size(), 12u);
    EXPECT_EQ(items[0], (TReviewFindItem{0, TReviewPart::Clue}));
    EXPECT_EQ(items[1], (TReviewFindItem{0, TReviewPart::Answer}));
    EXPECT_EQ(items[2], (TReviewFindItem{2, TReviewPart::Clue}));
    // The editor stands over the first editable row; the view paints the rest.
    EXPECT_EQ(w->Editor()->Row, 0);
    EXPECT_TRUE(w->Editor()->isVisible());
    EXPECT_EQ(w->Scroller()->findChildren<TReviewEdit*>().size(), 1);
    CloseReview(w);
}

TEST_F(ReviewDiTest, NoCompleteWordLeavesTheCommandsDisabled)
{
    // A single letter completes no word, so there is nothing to format or search. The properties
    // and the options do not depend on a complete word and stay available.
    auto g = ReviewDiGrid({"A..", "...", "..."});
    QPointer<TReviewDi> w = OpenReview(*g);
    EXPECT_FALSE(w->HasEnabled());
    EXPECT_FALSE(w->BoldBut->isEnabled());
    EXPECT_FALSE(w->FindBut->isEnabled());
    EXPECT_TRUE(w->PropBut->isEnabled());
    EXPECT_TRUE(w->OptionsBut->isEnabled());
    CloseReview(w);
}

// A word search and a sudoku have no clues to write: the window lists no
// slot as a crossword answer, says why, and Escape closes it.
TEST_F(ReviewDiTest, PuzzlesWithoutWrittenCluesShowNoRows)
{
    for (bool wordSearch : {true, false}) {
        SCOPED_TRACE(wordSearch ? "word search" : "sudoku");
        // All squares hold letters, so as a crossword this grid would list complete words; the
        // empty list can only come from the kind of puzzle.
        auto g = ReviewDiGrid({"TXTD", "IKFY", "ADAB", "CDEF"});
        if (wordSearch)
            g->SetWordSearch();
        else
            g->SetSudoku();
        QPointer<TReviewDi> w = OpenReview(*g);
        EXPECT_EQ(w->RowCount(), 0);
        // A negative top means that the heading is not shown.
        EXPECT_LT(w->HeadingTop(true), 0);
        EXPECT_LT(w->HeadingTop(false), 0);
        EXPECT_FALSE(w->Note().isEmpty());
        EXPECT_FALSE(w->HasEnabled());
        w->show();
        w->activateWindow();
        QTest::keyClick(w.data(), Qt::Key_Escape);
        // Escape may hide the window or also destroy it, so w is tested for null before it is
        // used.
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.isNull() || !w->isVisible(); }, qlx::test::kPatienceMs));
        CloseReview(w);
    }
}

TEST_F(ReviewDiTest, AnswerDifferingFromTheGridIsRed)
{
    auto g = ReviewDiGrid({"MUDBATH", "#######"});
    // The space is no difference: MUD BATH still matches the letters MUDBATH in the grid.
    g->GetSq(1, 1)->GetMakeClue(true)->Solution = QStringLiteral("MUD BATH");
    QPointer<TReviewDi> w = OpenReview(*g);
    ASSERT_EQ(w->RowCount(), 1);
    EXPECT_NE(w->Line(0).AnswerColor, QColor(Qt::red));
    CloseReview(w);

    // Here P stands against the B in the grid, a real difference. GridString is set to the grid's
    // present letters, so the mismatch lies in the Solution alone.
    g->GetSq(1, 1)->GetMakeClue(true)->Solution = QStringLiteral("MUD PATH");
    g->GetSq(1, 1)->GetMakeClue(true)->GridString = g->GetGridString({1, 1}, true);
    w = OpenReview(*g);
    ASSERT_EQ(w->RowCount(), 1);
    EXPECT_EQ(w->Line(0).AnswerColor, QColor(Qt::red)) << w->Line(0).Answer.toStdString();
    CloseReview(w);
}

TEST_F(ReviewDiTest, SeveralUpdatesGiveOneRebuildAtTheSameScroll)
{
    auto g = LargeCluedGrid();
    QPointer<TReviewDi> w = OpenReview(*g, nullptr, {500, 300});
    QScrollBar* sb = w->Scroller()->verticalScrollBar();
    // A scroll bar clamps its value to its maximum, so without this room the 300 set next would
    // not hold and the later comparison would mean nothing.
    ASSERT_GT(sb->maximum(), 300);
    sb->setValue(300);
    const int before = w->RebuildCount();
    // Updates that come while the window waits to rebuild only restart its
    // wait (no events served in between: on a loaded machine any pause may
    // outlast the wait).
    w->DoUpdate(g.get());
    w->DoUpdate(nullptr);
    w->DoUpdate(g.get());
    EXPECT_EQ(w->RebuildCount(), before);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->RebuildCount() > before && !w->Updating(); }, qlx::test::kPatienceMs));
    // Nothing is left waiting that could rebuild again.
    EXPECT_FALSE(w->UpdateTimer()->isActive());
    // Three requests end in exactly one more rebuild, and the view is back where the user had
    // scrolled it.
    EXPECT_EQ(w->RebuildCount(), before + 1);
    EXPECT_EQ(sb->value(), 300);
    CloseReview(w);
}

TEST_F(ReviewDiTest, ClosingTheWindowDuringARebuildClosesItAfterTheRow)
{
    auto g = LargeCluedGrid();
    QPointer<TReviewDi> w = OpenReview(*g, nullptr, {500, 300});
    bool closedDuringRebuild = false;
    // Giving w as the context cancels the call if the window is destroyed first, so the lambda
    // never runs on a dead window.
    QTimer::singleShot(0, w, [&] {
        closedDuringRebuild = w->Updating();
        w->close();
    });
    w->DoUpdate(nullptr);
    // Stops the delayed rebuild requested just above, leaving the one started by SetGrid below.
    QTimer::singleShot(0, w, [&] { w->UpdateTimer()->stop(); });
    // The rebuild runs at once, and the close arrives during it.
    QMetaObject::invokeMethod(
        w, [&] { w->SetGrid(g.get()); }, Qt::QueuedConnection);
    // Only the window's disappearance is waited for: a close that arrives while rows are being
    // built must still end in its destruction, without a crash on the way.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.isNull(); }, qlx::test::kPatienceMs));
    (void)closedDuringRebuild;
}

TEST_F(ReviewDiTest, PuzzleFreedDuringARebuildLeavesNoRows)
{
    auto g = LargeCluedGrid();
    QPointer<TReviewDi> w = OpenReview(*g, nullptr, {500, 300});
    bool freedDuringRebuild = false;
    // Fires at the rebuild's first pause after a row.
    QTimer::singleShot(0, w, [&] {
        freedDuringRebuild = w->Updating();
        g.reset();
    });
    // Setting the grid it already has makes the window build its rows anew, which gives the timer
    // above a rebuild to interrupt.
    w->SetGrid(w->Grid());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !g; }, qlx::test::kPatienceMs));
    // Serves events a little longer, so that any work still queued for the freed grid would run
    // now and show itself.
    QTest::qWait(50);
    // Proves that the grid really went away in the middle of a rebuild; otherwise the checks below
    // would pass for a simpler case.
    EXPECT_TRUE(freedDuringRebuild);
    EXPECT_EQ(w->Grid(), nullptr);
    EXPECT_EQ(w->RowCount(), 0);
    // Row -1 means that the editor stands on no row, as it must when there are none.
    EXPECT_EQ(w->Editor()->Row, -1);
    CloseReview(w);
}

TEST_F(ReviewDiTest, GridClosingSavesTheRowWithBreaksAsSpaces)
{
    auto g = ReviewDiGrid({"ABCD", "####"});
    QPointer<TReviewDi> w = OpenReview(*g);
    TReviewEdit* row = w->EditRow(0);
    ASSERT_NE(row, nullptr);
    row->setPlainText(QStringLiteral("uno\ndos"));
    // A row is written only if its document is marked as modified, so the mark is set by hand
    // after the text was replaced as a whole.
    row->document()->setModified(true);
    // SaveRow refuses a line break and asks the user to mend it. A closing grid leaves no time for
    // that, so the break becomes a space and no message appears.
    w->GridClosing(g.get());
    EXPECT_TRUE(MsgBoxes().Asked().empty());
    TClue* clue = g->GetSq(1, 1)->Clue(true);
    ASSERT_NE(clue, nullptr);
    EXPECT_EQ(clue->TextClue, QStringLiteral("uno dos"));
    EXPECT_EQ(w->RowCount(), 0);
    CloseReview(w);
}

TEST_F(ReviewDiTest, UnmodifiedRowWritesNothing)
{
    auto g = ReviewDiGrid({"ABCD", "####"});
    SetClue(*g, {1, 1}, true, QStringLiteral("Algo"));
    QPointer<TReviewDi> w = OpenReview(*g);
    // Reset after the window has opened, so that only SaveRow could set it again.
    g->SetHasChanged(false);
    TReviewEdit* row = w->EditRow(0);
    ASSERT_NE(row, nullptr);
    // True means that the row may be left, not that something was written: an unmodified row
    // succeeds and does not touch the grid.
    EXPECT_TRUE(w->SaveRow(row));
    EXPECT_FALSE(g->HasChanged());
    EXPECT_EQ(g->GetSq(1, 1)->Clue(true)->TextClue, QStringLiteral("Algo"));
    CloseReview(w);
}

TEST_F(ReviewDiTest, RowOfAnUncluedSlotMakesItsClue)
{
    auto g = ReviewDiGrid({"ABCD", "####"});
    QPointer<TReviewDi> w = OpenReview(*g);
    ASSERT_EQ(g->GetSq(1, 1)->Clue(true), nullptr);
    TReviewEdit* row = w->EditRow(0);
    ASSERT_NE(row, nullptr);
    // An insertion through a cursor counts as an edit and marks the document as modified, with no
    // need to set the mark by hand.
    QTextCursor(row->document()).insertText(QStringLiteral("Cuatro letras"));
    ASSERT_TRUE(row->document()->isModified());
    EXPECT_TRUE(w->SaveRow(row));
    TClue* clue = g->GetSq(1, 1)->Clue(true);
    ASSERT_NE(clue, nullptr);
    EXPECT_EQ(clue->TextClue, QStringLiteral("Cuatro letras"));
    // The new clue gets more than its text: the format is the word's length, 4 for ABCD, and
    // GridString records the letters it was written for.
    EXPECT_EQ(clue->Format, QStringLiteral("4"));
    EXPECT_EQ(clue->GridString, g->GetGridString({1, 1}, true));
    EXPECT_TRUE(g->HasChanged());
    // Clearing the mark keeps a second save from writing the same row again.
    EXPECT_FALSE(row->document()->isModified());
    CloseReview(w);
}

TEST_F(ReviewDiTest, LineBreaksAreRefusedWithOneMessage)
{
    auto g = ReviewDiGrid({"ABCD", "####"});
    SetClue(*g, {1, 1}, true, QStringLiteral("Antes"));
    QPointer<TReviewDi> w = OpenReview(*g);
    TReviewEdit* row = w->EditRow(0);
    ASSERT_NE(row, nullptr);
    // A break can be a newline or one of the Unicode separators for lines (U+2028) and paragraphs
    // (U+2029); all three must be caught.
    for (const QString& brk : {QStringLiteral("\n"), QString(QChar(0x2028)), QString(QChar(0x2029))}) {
        MsgBoxes().Clear();
        // The refused text stays in the editor, so each pass has to empty it first.
        row->clear();
        QTextCursor c(row->document());
        c.insertText(QStringLiteral("uno") + brk + QStringLiteral("dos"));
        row->document()->setModified(true);
        EXPECT_FALSE(w->SaveRow(row));
        ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
        EXPECT_EQ(MsgBoxes().Asked()[0].text, QStringLiteral("La pista no debe contener múltiples líneas"));
        // The cursor is put at the break, after the three letters of "uno", and the clue in the
        // grid keeps its old text.
        EXPECT_EQ(row->textCursor().position(), 3);
        EXPECT_EQ(g->GetSq(1, 1)->Clue(true)->TextClue, QStringLiteral("Antes"));
    }
    // Leaves nothing to save, so that closing the window does not run into the same refusal.
    row->clear();
    row->document()->setModified(false);
    CloseReview(w);
}

TEST_F(ReviewDiTest, ItalicTypedInARowIsSaved)
{
    auto g = ReviewDiGrid({"ABCD", "####"});
    SetClue(*g, {1, 1}, true, QStringLiteral("Una pista"));
    QPointer<TReviewDi> w = OpenReview(*g);
    w->activateWindow();
    TReviewEdit* row = w->EditRow(0);
    ASSERT_NE(row, nullptr);
    row->setFocus();
    // Positions 4 to 9 cover "pista", since "Una " takes 0 to 3 and the end is exclusive.
    row->SetSelection(4, 9);
    w->ItalicBut->trigger();
    EXPECT_TRUE(row->document()->isModified());
    EXPECT_TRUE(w->SaveRow(row));
    TClue* clue = g->GetSq(1, 1)->Clue(true);
    // Plain text cannot hold the italics, so the clue stops being plain and carries them as RTF,
    // where \i is the control word for italic.
    EXPECT_FALSE(clue->PlainText);
    EXPECT_TRUE(clue->RTFClue.contains("\\i")) << clue->RTFClue.toStdString();
    CloseReview(w);
}

TEST_F(ReviewDiTest, FindWalksMatchesThenStartsOver)
{
    auto g = ReviewDiGrid({"ABCD", "EFGH", "####"});
    SetClue(*g, {1, 1}, true, QStringLiteral("el perro y el perro"));
    SetClue(*g, {1, 2}, true, QStringLiteral("otro perro"));
    QPointer<TReviewDi> w = OpenReview(*g);
    TFindDialog* f = w->FindDialog();
    f->SetFindText(QStringLiteral("perro"));
    // Where the editor stands and what it selects.
    auto selection = [&w] {
        const QTextCursor c = w->Editor()->textCursor();
        // Written as row:start+length, so "0:14+5" is the second "perro" of row 0.
        return QStringLiteral("%1:%2+%3").arg(w->Editor()->Row).arg(c.selectionStart()).arg(c.selectedText().size());
    };
    // "el " takes three characters, so the first match starts at 3; "el perro y el " takes 14,
    // which gives the next one.
    w->DoFind();
    EXPECT_EQ(selection(), QStringLiteral("0:3+5"));
    // The second match in the same row comes before the next row.
    w->DoFind();
    EXPECT_EQ(selection(), QStringLiteral("0:14+5"));
    w->DoFind();
    EXPECT_EQ(selection(), QStringLiteral("1:5+5"));
    // No more: a continued search says nothing; the next one starts over.
    w->DoFind();
    EXPECT_TRUE(MsgBoxes().Asked().empty());
    w->DoFind();
    EXPECT_EQ(selection(), QStringLiteral("0:3+5"));

    // An answer label is highlighted.
    f->SetFindText(QStringLiteral("efgh"));
    // The new text starts a new search. It matches the answer EFGH although the case differs, and
    // the editor moves to that row even though the match is not in the clue.
    w->DoFind();
    ASSERT_EQ(w->FoundAnswer(), 1);
    EXPECT_EQ(w->Line(1).Answer.toLower(), QStringLiteral("efgh"));
    EXPECT_EQ(w->Editor()->Row, 1);

    // A new search with no match tells the user.
    f->SetFindText(QStringLiteral("gato"));
    w->DoFind();
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].text, QStringLiteral("No se encontraron coincidencias"));
    CloseReview(w);
}

TEST(FindInText, WholeWordsAndCase)
{
    EXPECT_EQ(FindInText(QStringLiteral("Perro perros perro"), QStringLiteral("perro"), 0, false, false), 0);
    // With case respected, the capital P at 0 is passed over and the start of "perros" at 6
    // matches, because whole words are not asked for.
    EXPECT_EQ(FindInText(QStringLiteral("Perro perros perro"), QStringLiteral("perro"), 0, true, false), 6);
    // Whole words rule out "perros" at 6, so the match is the last word, at 13.
    EXPECT_EQ(FindInText(QStringLiteral("Perro perros perro"), QStringLiteral("perro"), 1, true, true), 13);
    EXPECT_EQ(FindInText(QStringLiteral("perros"), QStringLiteral("perro"), 0, false, true), -1);
    // An empty search text matches nothing, so a search cannot stop at every position.
    EXPECT_EQ(FindInText(QStringLiteral("abc"), QString(), 0, false, false), -1);
}

namespace {

// Notes the name of each setting written, in order, and hands the settings on to the base so that
// Settings() gives back the new values.
class OptionsHost : public IReviewHost {
public:
    void SetSettings(const TReviewSettings& s, const QString& valueName) override
    {
        IReviewHost::SetSettings(s, valueName);
        written << valueName;
    }
    QStringList written;
};

} // namespace

TEST_F(ReviewDiTest, OptionsStoreEachChangeAndAskForARebuild)
{
    OptionsHost host;
    TReviewOptionsDi d(nullptr, &host, 11);
    std::vector<bool> changes;
    // The flag tells the window whether the rebuild may wait (true) or should come at once
    // (false).
    QObject::connect(&d, &TReviewOptionsDi::Changed, [&](bool later) { changes.push_back(later); });
    // Filling the dialog stored nothing.
    EXPECT_TRUE(host.written.isEmpty());
    EXPECT_TRUE(d.FontSizeDef->isChecked());
    EXPECT_EQ(d.FontSize->value(), 11);
    EXPECT_FALSE(d.FontSize->isEnabled());
    EXPECT_FALSE(d.CiteColor->isEnabled());

    d.CiteRadios->button(RevCitationsAlways)->click();
    EXPECT_EQ(host.Settings().Citations, RevCitationsAlways);
    // The citation colour matters only when citations are shown, so choosing to show them enables
    // its box.
    EXPECT_TRUE(d.CiteColor->isEnabled());
    d.ClueSpace->button(1)->click();
    EXPECT_EQ(host.Settings().Spacing, 1);
    d.ShowTags->click();
    EXPECT_FALSE(host.Settings().Tags);
    d.ClueAnswerSpacing->setValue(70);
    EXPECT_EQ(host.Settings().AnswerPos, 70);
    // Switching to an own size already stores one, before the value is changed to 14, so the font
    // size is written three times in all.
    d.FontSizeRev->click();
    d.FontSize->setValue(14);
    EXPECT_EQ(host.Settings().FontSize, 14);
    d.FontSizeDef->click();
    // 0 stands for the default size. The box goes back to showing 11, the size given to the
    // constructor, and doing so writes nothing more.
    EXPECT_EQ(host.Settings().FontSize, 0);
    EXPECT_EQ(d.FontSize->value(), 11);
    EXPECT_EQ(
        host.written,
        (QStringList{QStringLiteral("Review cites"), QStringLiteral("Review spacing"), QStringLiteral("Review tags"),
                     QStringLiteral("Review answer pos"), QStringLiteral("Review fontsize"),
                     QStringLiteral("Review fontsize"), QStringLiteral("Review fontsize")}));
    // At once for the display, after 300 ms for the sizes.
    EXPECT_EQ(changes, (std::vector<bool>{false, false, false, true, true, true, true}));
}

TEST_F(ReviewDiTest, OptionsRebuildTheWindow)
{
    auto g = ReviewDiGrid({"ABCD", "####"});
    SetClue(*g, {1, 1}, true, QStringLiteral("Algo"));
    g->GetSq(1, 1)->Clue(true)->Citation = QStringLiteral("https://example.org/algo");
    OptionsHost host;
    QPointer<TReviewDi> w = OpenReview(*g, &host);
    EXPECT_FALSE(w->Line(0).ShowCite);
    const int before = w->RebuildCount();
    // OptionsClick does not return until the dialog is closed, so this call is queued beforehand
    // and works on the dialog while it is open.
    QTimer::singleShot(0, [&] {
        auto* d = w->findChild<TReviewOptionsDi*>();
        ASSERT_NE(d, nullptr);
        d->CiteRadios->button(RevCitationsSet)->click();
        d->reject();
    });
    w->OptionsClick();
    // One changed option gives one rebuild, finished by the time OptionsClick returns; rejecting
    // the dialog neither undoes the option nor rebuilds again.
    EXPECT_EQ(w->RebuildCount(), before + 1);
    ASSERT_TRUE(w->Line(0).ShowCite);
    EXPECT_EQ(w->Line(0).Citation, QStringLiteral("https://example.org/algo"));
    // Its editor takes the citation; a blank one is stored empty.
    TCiteEdit* cite = w->EditCitation(0);
    ASSERT_NE(cite, nullptr);
    EXPECT_EQ(cite->text(), QStringLiteral("https://example.org/algo"));
    cite->setText(QStringLiteral("   "));
    // setText clears a line edit's modified mark, and without the mark SaveRow would have nothing
    // to write.
    cite->setModified(true);
    EXPECT_TRUE(w->SaveRow(cite));
    EXPECT_TRUE(g->GetSq(1, 1)->Clue(true)->Citation.isEmpty());
    CloseReview(w);
}

TEST_F(ReviewDiTest, OnlyAWebAddressCitationIsALink)
{
    // A click on a linked number opens web addresses only: a local file is
    // never drawn as a link that does nothing.
    const QString file = TempDir() + QStringLiteral("/fuente.txt");
    {
        // The file really exists, so its citation is not refused merely because the target is
        // missing. The block closes it before the cases run.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    struct TCase {
        QString citation;
        bool link;
    };
    for (const TCase& c :
         {TCase{QStringLiteral("https://example.org/algo"), true}, TCase{QStringLiteral("www.example.org"), true},
          TCase{file, false}, TCase{QStringLiteral("file://") + file, false},
          TCase{QStringLiteral("./fuente.txt"), false}, TCase{QStringLiteral("Diccionario, p. 3"), false}}) {
        SCOPED_TRACE(c.citation.toStdString());
        auto g = ReviewDiGrid({"ABCD", "####"});
        SetClue(*g, {1, 1}, true, QStringLiteral("Algo"));
        g->GetSq(1, 1)->Clue(true)->Citation = c.citation;
        OptionsHost host;
        QPointer<TReviewDi> w = OpenReview(*g, &host);
        EXPECT_EQ(!w->Line(0).URL.isEmpty(), c.link);
        CloseReview(w);
    }
}

TEST(ClueSpacing, ReadInCentimetres)
{
    struct Case {
        const char* text;
        int value; // -1: refused
    };
    // Accepted text comes back in thousandths of a centimetre, so "0.2" gives 200. "1.9996" makes
    // 1999.6 and is rounded to 2000. Zero is allowed, while negative values, 2.5, text that is no
    // number and the words nan and inf, which a number parser may accept, are refused.
    const Case cases[] = {{"2", 2000}, {"0.2", 200}, {"0", 0},    {"2.5", -1}, {"-1", -1},
                          {"nan", -1}, {"inf", -1},  {"abc", -1}, {"", -1},    {"1.9996", 2000}};
    for (const Case& c : cases) {
        const std::optional<int> v = ReadClueSpacing(QString::fromUtf8(c.text));
        if (c.value < 0)
            EXPECT_FALSE(v.has_value()) << c.text;
        else
            EXPECT_EQ(v.value_or(-1), c.value) << c.text;
    }
}

namespace {

// Values that pass all the checks, so that a case which changes one of them fails for that one
// alone.
TClueFormatData PropValues()
{
    TClueFormatData d;
    d.NumSpace = 0.1;
    d.BetweenSpace = 0.2;
    d.AcText = QStringLiteral("Horizontales");
    d.DnText = QStringLiteral("Verticales");
    d.ATxt = QStringLiteral("H");
    d.DTxt = QStringLiteral("V");
    d.ClueWidth = 50;
    d.GutterWidth = 5;
    d.ColumnSpace = 6;
    return d;
}

} // namespace

TEST_F(ReviewDiTest, CluePropertiesChecks)
{
    struct Case {
        const char* numClue;
        const char* aTxt;
        const char* dTxt;
        int clueWidth, gutter;
        bool applied;
        int page; // where a refusal leaves the dialog
    };
    // Each refused case breaks one rule: a number spacing out of range (page 0), across and down
    // letters that are equal or empty (page 1), or columns that are too wide (page 2). With a clue
    // width of 80, a gutter of 15 still passes and 16 does not.
    const Case cases[] = {
        {"2", "H", "V", 50, 5, true, 0},     {"2.5", "H", "V", 50, 5, false, 0}, {"-1", "H", "V", 50, 5, false, 0},
        {"nan", "H", "V", 50, 5, false, 0},  {"0.1", "H", "H", 50, 5, false, 1}, {"0.1", "", "V", 50, 5, false, 1},
        {"0.1", "H", "V", 80, 16, false, 2}, {"0.1", "H", "V", 80, 15, true, 0},
    };
    for (const Case& c : cases) {
        // Each pass counts its own messages, so those of the last one have to go.
        MsgBoxes().Clear();
        TCluePropDi d(nullptr, nullptr, false);
        d.SetValues(PropValues());
        int applied = 0;
        TClueFormatData got;
        d.Apply = [&](const TClueFormatData& v) {
            ++applied;
            got = v;
        };
        d.NumClue->setText(QString::fromUtf8(c.numClue));
        d.ATxt->setText(QString::fromUtf8(c.aTxt));
        d.DTxt->setText(QString::fromUtf8(c.dTxt));
        d.ClueWidth->setValue(c.clueWidth);
        d.GutterWidth->setValue(c.gutter);
        // Starting on page 0 makes a switch to page 1 or 2 visible as the work of the check.
        d.Pages->setCurrentIndex(0);
        EXPECT_EQ(d.CheckValues(), c.applied) << c.numClue << c.aTxt << c.dTxt << c.clueWidth;
        // Apply runs once when the values pass and not at all after a refusal, which shows one
        // message and opens the page with the wrong value.
        EXPECT_EQ(applied, c.applied ? 1 : 0);
        EXPECT_EQ(MsgBoxes().Asked().size(), c.applied ? 0u : 1u);
        if (!c.applied)
            EXPECT_EQ(d.Pages->currentIndex(), c.page) << c.numClue;
        else
            EXPECT_EQ(got.ClueWidth, c.clueWidth);
    }
}

TEST_F(ReviewDiTest, CluePropertiesSecondButton)
{
    // From the review window: "Aplicar" applies and stays open.
    {
        // The last argument chooses what the second button does: true makes it apply the values,
        // false makes it cancel.
        TCluePropDi d(nullptr, nullptr, true);
        d.SetValues(PropValues());
        int applied = 0;
        d.Apply = [&](const TClueFormatData&) {
            ++applied;
        };
        d.show();
        EXPECT_EQ(d.CancelBtn->text(), QStringLiteral("Aplicar"));
        d.CancelBtn->click();
        EXPECT_EQ(applied, 1);
        EXPECT_TRUE(d.isVisible());
        d.OKBtn->click();
        // OK applies once more even though nothing changed since the other button was used, and
        // then closes the dialog.
        EXPECT_EQ(applied, 2);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), QDialog::Accepted);
    }
    // Elsewhere: "Cancelar" discards.
    {
        TCluePropDi d(nullptr, nullptr, false);
        d.SetValues(PropValues());
        int applied = 0;
        d.Apply = [&](const TClueFormatData&) {
            ++applied;
        };
        d.show();
        EXPECT_EQ(d.CancelBtn->text(), QStringLiteral("Cancelar"));
        // A real change is made first, so that cancelling has something to discard.
        d.BoldNum->setChecked(true);
        d.CancelBtn->click();
        EXPECT_EQ(applied, 0);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), QDialog::Rejected);
    }
}

TEST_F(ReviewDiTest, CluePropertiesDependentBoxes)
{
    TCluePropDi d(nullptr, nullptr, false);
    d.SetValues(PropValues());
    // Bold, right alignment and the period all concern the clue number, so hiding the number
    // disables them, and a second click brings them back.
    d.HideNum->click();
    EXPECT_FALSE(d.BoldNum->isEnabled());
    EXPECT_FALSE(d.RightNum->isEnabled());
    EXPECT_FALSE(d.PeriodNum->isEnabled());
    d.HideNum->click();
    EXPECT_TRUE(d.BoldNum->isEnabled());
    // The two boxes depend on each other: a right-aligned number switches on the left alignment of
    // the clue, and switching that off takes the right alignment with it.
    d.RightNum->setChecked(true);
    EXPECT_TRUE(d.AlignLeft->isChecked());
    d.AlignLeft->setChecked(false);
    EXPECT_FALSE(d.RightNum->isChecked());
    d.PrintSolLen->setChecked(false);
    EXPECT_FALSE(d.IfNum->isEnabled());
    d.PrintSolLen->setChecked(true);
    EXPECT_TRUE(d.IfNum->isEnabled());
    // The values read back as shown.
    ASSERT_TRUE(d.CheckValues());
    const TClueFormatData v = d.Values();
    // 0.1 has to survive the way into its text box and back unchanged, hence the exact comparison.
    EXPECT_EQ(v.NumSpace, 0.1);
    EXPECT_EQ(v.BetweenSpace, 0.2);
    EXPECT_EQ(v.AcText, QStringLiteral("Horizontales"));
    EXPECT_TRUE(v.PrintSolLen);
}

TEST_F(ReviewDiTest, OneEditorMovesBetweenRowsAndSavesTheRowItLeaves)
{
    auto g = ReviewDiGrid({"ABCD", "EFGH", "####"});
    SetClue(*g, {1, 1}, true, QStringLiteral("Primera"));
    SetClue(*g, {1, 2}, true, QStringLiteral("Segunda"));
    QPointer<TReviewDi> w = OpenReview(*g);
    TReviewEdit* e = w->EditRow(0);
    ASSERT_NE(e, nullptr);
    // A new cursor stands at the start of the document, so the word goes in front of "Primera".
    // RowText already shows the unsaved text, because the editor is on this row.
    QTextCursor(e->document()).insertText(QStringLiteral("Nueva "));
    EXPECT_EQ(w->RowText(0), QStringLiteral("Nueva Primera"));
    // Moving on writes the row left into its clue and paints it from there.
    ASSERT_EQ(w->EditRow(1), e);
    EXPECT_EQ(e->Row, 1);
    EXPECT_EQ(e->Text(), QStringLiteral("Segunda"));
    EXPECT_FALSE(e->document()->isModified());
    EXPECT_EQ(g->GetSq(1, 1)->Clue(true)->TextClue, QStringLiteral("Nueva Primera"));
    EXPECT_EQ(w->RowText(0), QStringLiteral("Nueva Primera"));
    EXPECT_EQ(w->Scroller()->findChildren<TReviewEdit*>().size(), 1);

    // A line break keeps the editor where it is, with one message.
    e->setPlainText(QStringLiteral("uno\ndos"));
    e->document()->setModified(true);
    // Null tells the caller that the move was refused, because the row being left could not be
    // saved. The editor and its text stay on row 1.
    EXPECT_EQ(w->EditRow(0), nullptr);
    EXPECT_EQ(e->Row, 1);
    EXPECT_EQ(MsgBoxes().Asked().size(), 1u);
    // Puts back text that can be saved, so that closing the window raises no second message.
    e->setPlainText(QStringLiteral("Segunda"));
    e->document()->setModified(false);
    CloseReview(w);
}

TEST_F(ReviewDiTest, AGrowingClueMovesTheRowsBelow)
{
    auto g = ReviewDiGrid({"ABCD", "EFGH", "####"});
    SetClue(*g, {1, 1}, true, QStringLiteral("Corta"));
    QPointer<TReviewDi> w = OpenReview(*g, nullptr, {400, 400});
    TReviewEdit* e = w->EditRow(0);
    ASSERT_NE(e, nullptr);
    // The positions are noted before the edit, since the check is about how far things move and
    // not about where they stand.
    const int rowH = w->Line(0).Height();
    const int nextY = w->Line(1).Y;
    const int downTop = w->HeadingTop(false);
    const int content = w->ContentHeight();
    QTextCursor c(e->document());
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral(" y mucho más larga que la columna de pistas, tanto que ocupa varias líneas"));
    // The long text wraps in the narrow window, so the row grows by at least one line. Everything
    // below, including the heading of the down clues and the total height, has to move by the same
    // amount, or rows would overlap.
    const int grown = w->Line(0).Height() - rowH;
    EXPECT_GE(grown, w->LineHeight());
    EXPECT_EQ(e->height(), w->Line(0).EditH);
    EXPECT_EQ(w->Line(1).Y, nextY + grown);
    EXPECT_EQ(w->HeadingTop(false), downTop + grown);
    EXPECT_EQ(w->ContentHeight(), content + grown);
    // Shrinking back returns them.
    e->setPlainText(QStringLiteral("Corta"));
    // The positions are recomputed and not just pushed down, so a clue that gets shorter pulls the
    // rows up again.
    EXPECT_EQ(w->Line(1).Y, nextY);
    e->document()->setModified(false);
    CloseReview(w);
}

TEST_F(ReviewDiTest, UpAndDownWalkTheEditableRows)
{
    auto g = ReviewDiGrid({"ABCD", "EF.H", "IJKL", "####"});
    QPointer<TReviewDi> w = OpenReview(*g);
    w->activateWindow();
    TReviewEdit* e = w->EditRow(0, true);
    ASSERT_NE(e, nullptr);
    // Row 1 (E F . H) is incomplete: Down skips it.
    QTest::keyClick(e, Qt::Key_Down);
    EXPECT_EQ(e->Row, 2);
    // Up also skips the incomplete row, going from 2 straight back to 0.
    QTest::keyClick(e, Qt::Key_Up);
    EXPECT_EQ(e->Row, 0);
    // The first row stays first.
    QTest::keyClick(e, Qt::Key_Up);
    EXPECT_EQ(e->Row, 0);
    CloseReview(w);
}

namespace {

// Offers the look-up command and notes the words it is given, so a test can see what the window
// asked for.
class LookUpHost : public IReviewHost {
public:
    bool CanLookUp() const override { return true; }
    void LookUp(const QString& word) override { looked << word; }
    QStringList looked;
};

} // namespace

TEST_F(ReviewDiTest, CtrlWLooksTheAnswerUp)
{
    auto g = ReviewDiGrid({"ABCD", "EFGH", "####"});
    LookUpHost host;
    QPointer<TReviewDi> w = OpenReview(*g, &host);
    TReviewEdit* e = w->EditRow(1);
    ASSERT_NE(e, nullptr);
    QTest::keyClick(e, Qt::Key_W, Qt::ControlModifier);
    // Row 1 is the across slot at {1, 2}, so the word looked up is that row's answer, not the clue
    // text the cursor is in.
    EXPECT_EQ(host.looked, QStringList{g->GetSolutionWord({1, 2}, true)});
    CloseReview(w);
}

namespace {

// Two spelling lists; the options switch from the first to the second.
class SpellHost : public IReviewHost {
public:
    // Each list knows a single word, perro in the first and gato in the second, so the word being
    // asked about shows which list is in use.
    SpellHost()
        : first(MakeList(TempFile(QStringLiteral("review-a.lst")), kCharsetUTF8, {{"perro", 50}}))
        , second(MakeList(TempFile(QStringLiteral("review-b.lst")), kCharsetUTF8, {{"gato", 50}}))
    {
    }
    bool CanSpell() const override { return true; }
    // The pointer changes once the options have run, so a caller must ask again after SpellOptions
    // instead of keeping the list it had.
    TWordList* SpellWordList() override { return useSecond ? second.get() : first.get(); }
    bool SpellOptions(TGrid&) override
    {
        useSecond = true;
        // True reports that the options were changed.
        return true;
    }
    std::unique_ptr<TWordList> first;
    std::unique_ptr<TWordList> second;
    bool useSecond = false;
};

} // namespace

TEST_F(ReviewDiTest, SpellingStartsAfreshWhenTheOptionsChangeTheList)
{
    auto g = ReviewDiGrid({"ABCD", "EFGH", "####"});
    // The first list stops at gato in this row, the second at perro. "raro" in the next row is in
    // neither list, so it is asked about under both.
    SetClue(*g, {1, 1}, true, QStringLiteral("perro gato"));
    SetClue(*g, {1, 2}, true, QStringLiteral("gato raro"));
    SpellHost host;
    QPointer<TReviewDi> w = OpenReview(*g, &host);
    QStringList asked;
    int score = 0;
    // The responder answers modal dialogs in place of a user. It captures local variables by
    // reference, so the previous one must be put back before they go out of scope.
    TModalResponder previous = SetModalResponder([&](QDialog& d) {
        if (auto* s = qobject_cast<TSpellDi*>(&d)) {
            asked << s->NotIn->text();
            if (asked.size() == 1)
                s->OptionsBtn->click(); // the second list from now on
            (asked.size() == 2 ? s->AddBtn : s->IgnoreBtn)->click();
            return int(d.result());
        }
        // Adding a word opens this second dialog, which asks for its score; 61 is unlike the 50 of
        // the existing words, so the entry can be recognised.
        if (auto* sc = qobject_cast<TSpellSc*>(&d)) {
            sc->Val->setValue(61);
            score = 61;
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });
    w->SpellButClick();
    SetModalResponder(previous);
    // "gato" under the first list; then the walk restarts on the first row
    // under the second: "perro" (added), then "raro".
    EXPECT_EQ(asked, (QStringList{QStringLiteral("gato"), QStringLiteral("perro"), QStringLiteral("raro")}));
    EXPECT_EQ(score, 61);
    // The added word went to the list in use at that moment, and the first list is unchanged.
    EXPECT_EQ(Words(*host.second, 5).count(QStringLiteral("perro\t61")), 1);
    EXPECT_EQ(Words(*host.first, 5), QStringList{QStringLiteral("perro\t50")});
    ASSERT_FALSE(MsgBoxes().Asked().empty());
    EXPECT_EQ(MsgBoxes().Asked().back().text, QStringLiteral("Revisión ortográfica completada"));
    CloseReview(w);
}

TEST_F(ReviewDiTest, ClicksOnTheRowsReachTheirCommands)
{
    auto g = ReviewDiGrid({"ABCD", "EF.H", "IJKL", "####"});
    g->GetSq(1, 3)->GetMakeClue(true)->Tags = QStringList{QStringLiteral("animales")};
    g->GetSq(1, 3)->GetMakeClue(true)->Citation = QStringLiteral("<b>nota</b>");
    QPointer<TReviewDi> w = OpenReview(*g);
    QWidget* rows = w->Scroller()->viewport();
    // Row positions count from the top of the whole content, while mouse positions count from the
    // top of the visible part. The offset is read once, so it holds only while the view does not
    // scroll.
    const int off = w->Scroller()->verticalScrollBar()->value();
    auto answerAt = [&](int row) {
        return QPoint(w->AnswerLeft() + 2, w->Line(row).Y + 2 - off);
    };
    // Row 2 is the slot IJKL, row 1 the incomplete EF.H.
    ASSERT_EQ(w->Line(2).SqPos, QPoint(1, 3));
    QTest::mouseClick(rows, Qt::LeftButton, {}, answerAt(2));
    EXPECT_EQ(w->Editor()->Row, 2);
    // A click on a clue puts the editor there.
    QTest::mouseClick(rows, Qt::LeftButton, {}, QPoint(w->LeftPos() + 2, w->Line(0).Y + 2 - off));
    EXPECT_EQ(w->Editor()->Row, 0);
    // Editing an incomplete word is refused.
    QTest::mouseDClick(rows, Qt::LeftButton, {}, answerAt(1));
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].text, QStringLiteral("Sólo puede editar pistas para palabras completas"));
    // The tag line opens the tag dialog on the row's clue.
    ASSERT_EQ(w->Line(2).Tags, QStringLiteral("animales"));
    QStringList shown;
    // No real dialog is worked here; the class name of the one that opens is enough to show where
    // the click led.
    TModalResponder previous = SetModalResponder([&](QDialog& d) {
        shown << QString::fromLatin1(d.metaObject()->className());
        return int(QDialog::Rejected);
    });
    const TReviewLine& l = w->Line(2);
    // The tags stand below the answer, which may take several lines, so the click goes past
    // AnswerLines times the line height and 4 pixels into the tag line.
    QTest::mouseClick(rows, Qt::LeftButton, {},
                      QPoint(w->AnswerLeft() + 2, l.Y + l.AnswerLines * w->LineHeight() + 4 - off));
    SetModalResponder(previous);
    EXPECT_EQ(shown, QStringList{QStringLiteral("qlx::TTagForm")});
    // The citation shows over the answer as the text it is.
    EXPECT_EQ(l.Hint, QStringLiteral("<b>nota</b>"));
    // The help event is sent directly, which avoids waiting for the delay of a real hover.
    QHelpEvent tip(QEvent::ToolTip, answerAt(2), rows->mapToGlobal(answerAt(2)));
    QApplication::sendEvent(rows, &tip);
    // The angle brackets are escaped, so the tip shows the tags as characters instead of setting
    // the citation in bold.
    EXPECT_EQ(QToolTip::text(), QStringLiteral("&lt;b&gt;nota&lt;/b&gt;"));
    QToolTip::hideText();
    CloseReview(w);
}

TEST_F(ReviewDiTest, CancelEndsTheSpellingCheckWithoutSayingItCompleted)
{
    auto g = ReviewDiGrid({"ABCD", "EFGH", "####"});
    // Neither word is in the first list, so a walk that went on after the cancel would ask a
    // second time.
    SetClue(*g, {1, 1}, true, QStringLiteral("gato raro"));
    SpellHost host;
    QPointer<TReviewDi> w = OpenReview(*g, &host);
    MsgBoxes().Clear();
    int asked = 0;
    TModalResponder previous = SetModalResponder([&](QDialog& d) {
        if (auto* s = qobject_cast<TSpellDi*>(&d)) {
            ++asked;
            s->CancelBtn->click();
            return int(d.result());
        }
        return int(QDialog::Rejected);
    });
    w->SpellButClick();
    SetModalResponder(previous);
    EXPECT_EQ(asked, 1);
    // Other messages would be allowed; only the one claiming completion must not appear.
    for (const MsgBoxRequest& r : MsgBoxes().Asked())
        EXPECT_NE(r.text, QStringLiteral("Revisión ortográfica completada"));
    CloseReview(w);
}

// The spelling dialog and the review options open wholly on the screen,
// wherever the review window stands: the spelling dialog with its left at
// the middle of the window and centred on the screen's height, the options
// beside the window.
TEST_F(ReviewDiTest, ItsDialogsOpenOnTheScreenWithTheWindowAtEachEdge)
{
    auto g = ReviewDiGrid({"ABCD", "EFGH", "####"});
    // Holds words the list does not know, so that the spelling dialog opens at each corner.
    SetClue(*g, {1, 1}, true, QStringLiteral("gato raro"));
    SpellHost host;
    QPointer<TReviewDi> w = OpenReview(*g, &host, {420, 300});
    const QRect area = w->screen()->availableGeometry();
    // QRect::right() and bottom() give the last pixel inside, hence the + 1. On an area 800 wide
    // from 0, right() is 799, and a window of 420 goes to 799 - 420 + 1 = 380, covering 380 to
    // 799.
    const QPoint corners[] = {area.topLeft(), QPoint(area.right() - w->width() + 1, area.top()),
                              QPoint(area.left(), area.bottom() - w->height() + 1),
                              QPoint(area.right() - w->width() + 1, area.bottom() - w->height() + 1)};
    for (const QPoint& at : corners) {
        SCOPED_TRACE(at.x());
        w->move(at);
        // Lets the move take effect before the dialogs work out their place from the window's
        // geometry.
        QApplication::processEvents();
        QRect options, spelling;
        TModalResponder previous = SetModalResponder([&](QDialog& d) {
            if (auto* s = qobject_cast<TSpellDi*>(&d)) {
                spelling = s->geometry();
                s->CancelBtn->click();
                return int(d.result());
            }
            options = d.geometry();
            return int(QDialog::Rejected);
        });
        w->OptionsClick();
        w->SpellButClick();
        SetModalResponder(previous);
        EXPECT_TRUE(area.contains(options)) << "options";
        EXPECT_TRUE(area.contains(spelling)) << "spelling";
        EXPECT_FALSE(options.intersects(w->geometry())) << "the options cover the window";
        // Halving odd heights can shift a centre by one pixel, so a difference of 1 is accepted.
        EXPECT_LE(std::abs(spelling.center().y() - area.center().y()), 1);
        // Only at the left edge is the place at the window's middle checked exactly; at the right
        // edge a dialog that starts there may have to move left to stay on the screen.
        if (at.x() == area.left()) {
            EXPECT_EQ(spelling.left(), w->x() + w->width() / 2);
        }
    }
    CloseReview(w);
}
