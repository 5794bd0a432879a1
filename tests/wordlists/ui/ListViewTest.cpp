// The word view driven by keys, clicks and the wheel: what its score editor
// stores and when, sorting by header clicks, and moves between word and
// score.

#include "base/ui/Controls.h"
#include "UserClicks.h"
#include "wordlists/ui/ListView.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>

#include <set>

#include <gtest/gtest.h>

using namespace qlx;

namespace {

// Drives a shown word view with synthetic keys, clicks and wheel turns, then checks what reached
// the store. SetUp builds the chain in order: the model works on the store, the view on the model,
// and each score change the model reports is appended to changes. Most editing tests run as select
// or open, Type, then a key or CloseEditor, because Type needs an open score editor and Key goes
// to whatever widget has the focus. The paging test leaves the fixture aside and counts which rows
// of a huge generated source are read.
struct ViewFixture : ::testing::Test {
    TWordRowStore store{{QStringLiteral("Palabra"), QStringLiteral("Puntaje")}};
    std::unique_ptr<TWordRowModel> model;
    std::unique_ptr<TListView> view;
    std::vector<std::tuple<int, int, QString>> changes;

    void SetUp() override
    {
        // The tests address these rows by index. Row 2 has -1, which counts as no score, and row 4
        // has a blank word, so neither may open an editor.
        for (auto [w, s] : std::vector<std::pair<const char*, int>>{
                 {"casa", 40}, {"perro", 70}, {"sin", -1}, {"arbol", 10}, {"  ", 30}})
            store.Rows.push_back({QString::fromUtf8(w), s});
        model = std::make_unique<TWordRowModel>(store);
        // The third argument is the old score as text: storing 100 over casa's 40 records (0, 100,
        // "40").
        model->OnScoreChange = [this](int r, int s, const QString& old) {
            changes.emplace_back(r, s, old);
        };
        view = std::make_unique<TListView>();
        view->SetRows(model.get());
        view->resize(300, 120);
        view->show();
        // Without an active window there is no focus widget, and Key would fail its assertion.
        QApplication::setActiveWindow(view.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    // Members are destroyed in reverse order, so changes would go before the view. Resetting the
    // view here keeps the vector alive for a score change reported while the view closes.
    void TearDown() override { view.reset(); }

    void Select(int row) { ClickIndex(view.get(), model->index(row, 0)); }
    TIntNumberBox* Editor() { return view->findChild<TIntNumberBox*>(QStringLiteral("FListViewEditor")); }
    void Type(const char* text)
    {
        auto* box = view->ScoreEditor();
        // A failed assertion leaves only this helper; the calling test carries on.
        ASSERT_NE(box, nullptr);
        QTest::keyClicks(box->findChild<QLineEdit*>(), QString::fromLatin1(text));
    }
    // The same helper reaches the view before F2 and the editor after it, since it asks for the
    // focus widget at each call.
    void Key(Qt::Key k)
    {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        QTest::keyClick(w, k);
    }
};

} // namespace

TEST_F(ViewFixture, EnterStoresOneHundredAndMoreCannotBeTyped)
{
    Select(0);
    Key(Qt::Key_F2);
    ASSERT_NE(view->ScoreEditor(), nullptr);
    Type("100");
    Key(Qt::Key_Return);
    EXPECT_EQ(view->ScoreEditor(), nullptr);
    EXPECT_EQ(store.Rows[0].Score, 100);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], std::make_tuple(0, 100, QStringLiteral("40")));

    Select(1);
    Key(Qt::Key_F2);
    // The box takes "10" but refuses the last digit, because 101 is over 100. Enter then stores
    // the 10 that is left.
    Type("101");
    EXPECT_EQ(view->ScoreEditor()->findChild<QLineEdit*>()->text(), QStringLiteral("10"));
    Key(Qt::Key_Enter);
    EXPECT_EQ(store.Rows[1].Score, 10);
}

TEST_F(ViewFixture, EscAndTheWheelStoreNothing)
{
    Select(1);
    Key(Qt::Key_F2);
    Type("55");
    Key(Qt::Key_Escape);
    EXPECT_EQ(view->ScoreEditor(), nullptr);
    // Moving the focus and draining the event queue gives a late store the chance to happen before
    // the score is checked.
    view->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(store.Rows[1].Score, 70);

    ASSERT_TRUE(view->OpenScoreEditor(1));
    Type("56");
    // An angle of -120 is one wheel notch downwards. It goes to the viewport, so the view and not
    // the number box receives it.
    QWheelEvent wheel(QPointF(10, 10), view->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    QApplication::processEvents();
    EXPECT_EQ(view->ScoreEditor(), nullptr);
    EXPECT_EQ(store.Rows[1].Score, 70);
    EXPECT_TRUE(changes.empty());
}

TEST_F(ViewFixture, FocusLossStoresTheTypedScore)
{
    ASSERT_TRUE(view->OpenScoreEditor(3));
    Type("15");
    // The argument true keeps the typed value, so 15 replaces arbol's 10.
    view->CloseEditor(true);
    EXPECT_EQ(store.Rows[3].Score, 15);
}

TEST_F(ViewFixture, RowsWithoutScoreOrWordOpenNoEditor)
{
    EXPECT_FALSE(view->OpenScoreEditor(2)); // empty score
    EXPECT_FALSE(view->OpenScoreEditor(4)); // blank word
    bool asked = false;
    // The view asks this callback before it opens an editor, and false stops it. Row 0 could be
    // edited otherwise, so the refusal comes from here alone.
    view->OnEditing = [&](int) {
        asked = true;
        return false;
    };
    EXPECT_FALSE(view->OpenScoreEditor(0)); // the owner refuses
    EXPECT_TRUE(asked);
    EXPECT_EQ(view->ScoreEditor(), nullptr);
}

TEST_F(ViewFixture, ClickOnTheScoreOpensTheEditor)
{
    const QRect cell = view->visualRect(model->index(1, 1));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_NE(view->ScoreEditor(), nullptr);
    EXPECT_EQ(view->ScoreEditor()->value(), 70);
}

TEST_F(ViewFixture, TwoHeaderClicksSortUpThenDown)
{
    // The signal is raised directly, with no mouse involved. Ascending scores are -1, 10, 30, 40,
    // 70, which puts sin first and perro last.
    view->header()->sectionClicked(1);
    EXPECT_EQ(model->Word(0), QStringLiteral("sin"));
    EXPECT_EQ(model->Word(4), QStringLiteral("perro"));
    view->header()->sectionClicked(1);
    EXPECT_EQ(model->Word(0), QStringLiteral("perro"));
    EXPECT_EQ(view->CompSign, -1);
    // A click on another column starts ascending again. The blank word sorts first, so arbol is in
    // row 1.
    view->header()->sectionClicked(0);
    EXPECT_EQ(view->CompSign, 1);
    EXPECT_EQ(model->Word(1), QStringLiteral("arbol"));
}

TEST_F(ViewFixture, RightAndLeftCrossBetweenWordAndScore)
{
    // With word editing allowed, F2 opens the word first and not the score.
    view->CanEditWord = true;
    Select(0);
    Key(Qt::Key_F2);
    auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), QStringLiteral("casa"));
    // Right leaves the word only from the end of its text, and Left leaves the score from the
    // start, hence the cursor moves before each key.
    line->end(false);
    Key(Qt::Key_Right);
    ASSERT_NE(view->ScoreEditor(), nullptr);
    Type("1");
    view->ScoreEditor()->findChild<QLineEdit*>()->home(false);
    Key(Qt::Key_Left);
    EXPECT_EQ(view->ScoreEditor(), nullptr);
    EXPECT_EQ(store.Rows[0].Score, 1);
    line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(line, nullptr);
    // Down keeps editing words, one row lower.
    Key(Qt::Key_Down);
    line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), QStringLiteral("perro"));
}

TEST_F(ViewFixture, HomeAndEndGoToTheFirstAndLastWordAndLeftAndRightStay)
{
    Select(2);
    view->setFocus();
    // The steps build on each other: each key starts from the row the one before it reached.
    const std::vector<std::pair<Qt::Key, int>> keys{
        {Qt::Key_End, 4}, {Qt::Key_Left, 4}, {Qt::Key_Home, 0}, {Qt::Key_Right, 0}, {Qt::Key_Down, 1}};
    for (const auto& [key, row] : keys) {
        QTest::keyClick(view.get(), key);
        EXPECT_EQ(view->currentIndex().row(), row) << key;
        EXPECT_EQ(view->SelectedRows(), std::vector<int>{row}) << key;
    }
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(view->ScoreEditor(), nullptr);
}

TEST_F(ViewFixture, EveryRowHasTheFirstRowsHeight)
{
    const int h = view->visualRect(model->index(0, 0)).height();
    EXPECT_GE(h, QFontMetrics(WordListFont()).height());
    for (int r = 1; r < model->rowCount(); ++r)
        EXPECT_EQ(view->visualRect(model->index(r, 1)).height(), h) << r;
}

TEST_F(ViewFixture, ReloadUnderTheEditorChangesNoOtherWord)
{
    ASSERT_TRUE(view->OpenScoreEditor(1)); // perro
    Type("5");
    // The new row pushes perro from row 1 to row 2 while its editor is open. The typed 5 has to
    // follow the word; kept by row number, it would overwrite casa's 40.
    model->Reload([&] { store.Rows.insert(store.Rows.begin(), {QStringLiteral("abeja"), 33}); });
    QApplication::processEvents();
    view->CloseEditor(true);
    EXPECT_EQ(store.Rows[0].Score, 33);
    EXPECT_EQ(store.Rows[1].Score, 40);
    EXPECT_EQ(store.Rows[2].Score, 5); // perro, now one row lower

    ASSERT_TRUE(view->OpenScoreEditor(1)); // casa
    Type("9");
    // This removes the very row being edited, so the typed 9 must be dropped and not land on a
    // neighbour.
    model->Reload([&] { store.Rows.erase(store.Rows.begin() + 1); });
    QApplication::processEvents();
    view->CloseEditor(true);
    for (const auto& r : store.Rows)
        EXPECT_NE(r.Score, 9) << r.Word.toStdString();
}

namespace {

// Half a million generated rows that count what the view asks for.
class CountingRows : public IWordRowSource {
public:
    // Mutable because Text is const. A set counts a row once however often it is repainted.
    mutable std::set<int> Asked;
    int RowCount() const override { return 500000; }
    QString Header(int c) const override { return c == 0 ? QStringLiteral("Palabra") : QStringLiteral("Puntaje"); }
    QString Text(int row, int column) const override
    {
        Asked.insert(row);
        // The remainder keeps scores within 0 to 100; row 499999 gets 49.
        return column == 0 ? QStringLiteral("W%1").arg(row) : QString::number(row % 101);
    }
    bool SetText(int, int, const QString&) override { return false; }
};

} // namespace

TEST(ListViewPaging, PagingToTheEndAsksOnlyForShownRows)
{
    CountingRows rows;
    TWordRowModel model(rows);
    TListView view;
    view.SetRows(&model);
    view.resize(300, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.setFocus();
    QTest::keyClick(&view, Qt::Key_End);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&view, Qt::Key_PageUp);
    QTest::keyClick(&view, Qt::Key_End);
    // Rendering the widget forces a paint, so the last rows are asked for before the set is
    // checked.
    view.grab();
    EXPECT_TRUE(rows.Asked.count(499999));
    EXPECT_LT(rows.Asked.size(), 200u);
}
