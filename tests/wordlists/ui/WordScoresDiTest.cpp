// The word-score dialogs driven as a user would: scores typed into rows,
// keys that move the row, rescoring every row, adding and removing words.

#include "tests/wordlists/ListHelpers.h"
#include "ModalAnswers.h"
#include "UserClicks.h"
#include "TestSupport.h"

#include "base/ui/Controls.h"
#include "wordlists/ui/ListView.h"
#include "wordlists/ui/WordScoresDialogs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QToolButton>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qlx;
using qlx::test::MakeList;
using qlx::test::QueuedModalAnswers;
using qlx::test::TempFile;

namespace {

// Drives the score-editing dialog with simulated clicks and keys, then checks both its row view
// and the two word lists behind it. The fixture offers lists a and b through the open-lists
// provider and shows the dialog with rows CASA and PERRO and the first list chosen. Dialogs opened
// along the way are answered by handlers queued through AnswerModal, so a handler has to be queued
// before the click or key that opens its dialog. The puzzle is a stub that records slot selections
// and returns empty answers.
struct FakeScorePuzzle : IScorePuzzle {
    std::vector<std::vector<const void*>> Selections;
    QStringList Answers(bool) const override { return {}; }
    QString LastFillList() const override { return {}; }
    QString DefaultList() const override { return {}; }
    void SelectSlots(const std::vector<const void*>& s) override { Selections.push_back(s); }
    void SetAnswer(const void*, const QString&, const QString&) override { }
};

// The answers of the dialogs the test opens, in order.
QueuedModalAnswers* g_scoreAnswers = nullptr;

// Di must be named by the caller, since it cannot be deduced. Works only while a fixture is alive,
// because the pointer is null otherwise.
template <typename Di, typename Fn> void AnswerModal(Fn fn)
{
    g_scoreAnswers->Then<Di>(fn);
}

struct ScoreDiFixture : ::testing::Test {
    QueuedModalAnswers answers;
    ScoreDiFixture() { g_scoreAnswers = &answers; }
    ~ScoreDiFixture() override { g_scoreAnswers = nullptr; }
    std::unique_ptr<TWordList> a, b;
    FakeScorePuzzle puzzle;
    // Only the addresses matter: they identify the rows' slots and come back through SelectSlots.
    int slotA = 0, slotB = 0;
    std::unique_ptr<TWordScoresEditDi> di;

    void SetUp() override
    {
        // CASA scores 40 here and 50 in b, so a test can tell which list the view is showing.
        a = MakeList(TempFile("sa.lst"), kCharsetUTF8, {{"CASA", 40}, {"PERRO", 50}});
        b = MakeList(TempFile("sb.lst"), kCharsetUTF8, {{"CASA", 50}, {"PERRO", 50}});
        // Must be set before the dialog is built, which takes its lists from OpenWordLists().
        SetOpenListsProvider([this] {
            return std::vector<TListChoice>{{QStringLiteral("Uno"), a.get()}, {QStringLiteral("Dos"), b.get()}};
        });
        di = std::make_unique<TWordScoresEditDi>(nullptr, OpenWordLists(), &puzzle);
        di->AddRow(QStringLiteral("CASA"), &slotA);
        di->AddRow(QStringLiteral("PERRO"), &slotB);
        di->WordListsClick(0);
        di->show();
        QApplication::setActiveWindow(di.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(di.get()));
    }
    void TearDown() override
    {
        // The dialog goes first, while the lists and puzzle it was given still exist. The provider
        // is then cleared because its lambda captures this fixture.
        di.reset();
        SetOpenListsProvider({});
    }
    TListView& View() { return *di->TheWords; }
};

} // namespace

TEST_F(ScoreDiFixture, ScoresOfTheChosenListAndOfEveryListForOneWord)
{
    EXPECT_EQ(View().GetItemScore(0), 40);
    EXPECT_EQ(View().GetItemScore(1), 50);
    QTest::mouseClick(View().viewport(), Qt::LeftButton, {}, View().visualRect(di->Model->index(0, 0)).center());
    EXPECT_EQ(di->Edit.ShownWord, QStringLiteral("CASA"));
    // Index 1 is list b, so its 50 is expected although the view shows the 40 of list a.
    EXPECT_EQ(di->Edit.WordListInfo[1].Score, 50);
    ASSERT_FALSE(puzzle.Selections.empty());
    EXPECT_EQ(puzzle.Selections.back(), (std::vector<const void*>{&slotA}));
    di->WordListsClick(1);
    EXPECT_EQ(View().GetItemScore(0), 50);
}

TEST_F(ScoreDiFixture, AScoreTypedIntoARowReachedByKeysRescoresThatWordOnly)
{
    di->EditSetCombo->setCurrentIndex(EditAllListsWithWord);
    // Makes row 0 current, so that Down lands on row 1, PERRO.
    QTest::mouseClick(View().viewport(), Qt::LeftButton, {}, View().visualRect(di->Model->index(0, 0)).center());
    QTest::keyClick(View().viewport(), Qt::Key_Down);
    EXPECT_EQ(di->Edit.ShownWord, QStringLiteral("PERRO")); // keys refresh the lists' column
    QTest::keyClick(View().viewport(), Qt::Key_F2);
    auto* box = View().ScoreEditor();
    // Fatal on null, since the next lines dereference the editor.
    ASSERT_NE(box, nullptr);
    QTest::keyClicks(box->findChild<QLineEdit*>(), QStringLiteral("77"));
    QTest::keyClick(box->findChild<QLineEdit*>(), Qt::Key_Return);
    EXPECT_EQ(a->GetWordScore(QStringLiteral("PERRO")), 77);
    EXPECT_EQ(b->GetWordScore(QStringLiteral("PERRO")), 77);
    // CASA keeps its differing scores, 40 and 50, which shows that only the current row was
    // rescored.
    EXPECT_EQ(a->GetWordScore(QStringLiteral("CASA")), 40);
    EXPECT_EQ(b->GetWordScore(QStringLiteral("CASA")), 50);
    EXPECT_EQ(di->Edit.WordListInfo[1].Score, 77);
}

TEST_F(ScoreDiFixture, ChangeScoresWithNoRowSelectedWorksOnEveryRow)
{
    AnswerModal<TPuzWdScChangeDi>([](TPuzWdScChangeDi& d) {
        EXPECT_TRUE(d.Lists->item(0)->isSelected()); // the chosen list
        // Control adds the second list to the selection; a plain click would drop the first, and
        // list a would keep its old scores.
        ClickRow(d.Lists, 1, Qt::ControlModifier); // and the other one too
        d.ToBut->setChecked(true);
        EXPECT_TRUE(d.SpinEdit2->isEnabled());
        EXPECT_FALSE(d.SpinEdit1->isEnabled());
        d.SpinEdit2->setValue(20);
        d.OKBtn->click();
    });
    // The queued handler runs during this click, so the scores can be checked right after it.
    di->ChangeBut->click();
    for (TWordList* l : {a.get(), b.get()})
        for (const char* w : {"CASA", "PERRO"})
            EXPECT_EQ(l->GetWordScore(QString::fromLatin1(w)), 20);
    EXPECT_EQ(View().GetItemScore(0), 20);
}

TEST_F(ScoreDiFixture, AddAndRemoveReachTheListDialogs)
{
    View().selectionModel()->select(di->Model->index(1, 0),
                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    AnswerModal<TRemoveWordsDi>([](TRemoveWordsDi& d) {
        EXPECT_EQ(d.RemWords->toPlainText(), QStringLiteral("PERRO"));
        EXPECT_TRUE(d.Lists->item(0)->isSelected());
        d.OKBtn->click();
    });
    View().setFocus();
    QTest::keyClick(View().viewport(), Qt::Key_Delete);
    // -1 is the score reported for a word the list does not hold. List b was not chosen and keeps
    // its 50.
    EXPECT_EQ(a->GetWordScore(QStringLiteral("PERRO")), -1);
    EXPECT_EQ(b->GetWordScore(QStringLiteral("PERRO")), 50);
    EXPECT_EQ(View().GetItemScore(1), -1);

    AnswerModal<TEditAddDi>([](TEditAddDi& d) {
        EXPECT_EQ(d.AddText->text(), QStringLiteral("PERRO"));
        d.AddVal->setValue(35);
        QTest::keyClick(d.AddText, Qt::Key_Return);
        d.OKBtn->click();
    });
    // The modal dialog may have taken activation, so the window and view get it back before the
    // next key.
    QApplication::setActiveWindow(di.get());
    View().setFocus();
    QTest::keyClick(View().viewport(), Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(a->GetWordScore(QStringLiteral("PERRO")), 35);
    EXPECT_EQ(View().GetItemScore(1), 35);
}

TEST(WordScoresDi, WithoutAPuzzleTheFormsItemIsNotOffered)
{
    TWordScoresEditDi d(nullptr, {}, nullptr);
    // An action's visibility is its own flag, so the dialog need not be shown for this check.
    EXPECT_FALSE(d.SetFormsAct->isVisible());
    EXPECT_FALSE(d.LookupAct->isEnabled());
}
