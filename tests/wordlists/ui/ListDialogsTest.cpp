// The add-words and remove-words dialogs driven as a user would, and the
// progress window of a list change.

#include "tests/wordlists/ListHelpers.h"
#include "ModalAnswers.h"
#include "UserClicks.h"
#include "TestSupport.h"

#include "base/CodePages.h"
#include "wordlists/ui/ListUpdateDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qlx;
using qlx::test::MakeList;
using qlx::test::QueuedModalAnswers;
using qlx::test::TempFile;
using qlx::test::Words;

namespace {

// The answers of the dialogs the test opens, in order.
QueuedModalAnswers* g_listAnswers = nullptr;

// Publishes its answer queue through the global pointer for as long as it lives, so that the free
// function Answer can reach it, even from inside a dialog's callback.
struct ListsFixture : ::testing::Test {
    QueuedModalAnswers answers;
    ListsFixture() { g_listAnswers = &answers; }
    ~ListsFixture() override { g_listAnswers = nullptr; }
    std::unique_ptr<TWordList> a, b;
    void SetUp() override
    {
        // Both lists hold "casa" with different scores, and spell New York with different case and
        // punctuation, so a test can see which list changed and whether equivalent spellings
        // match.
        a = MakeList(TempFile("dia.lst"), kCharsetUTF8, {{"casa", 40}, {"New York", 30}});
        b = MakeList(TempFile("dib.lst"), kCharsetUTF8, {{"casa", 20}, {"new-york", 10}});
        SetOpenListsProvider([this] {
            return std::vector<TListChoice>{{QStringLiteral("Uno"), a.get()}, {QStringLiteral("Dos"), b.get()}};
        });
    }
    // The provider captures this fixture and hands out raw pointers to its lists, so it must be
    // replaced before they are destroyed.
    void TearDown() override { SetOpenListsProvider({}); }
};

// Queues fn for the next dialog of type Di. Call it before the code that opens the dialog, since
// that code returns only once the dialog has closed.
template <typename Di, typename Fn> void Answer(Fn fn)
{
    g_listAnswers->Then<Di>(fn);
}

} // namespace

TEST_F(ListsFixture, AddWordsTypedAndPastedGoToTheChosenLists)
{
    Answer<TEditAddDi>([](TEditAddDi& d) {
        EXPECT_TRUE(d.AddLists->item(1)->isSelected()); // the preselected list
        EXPECT_FALSE(d.OKBtn->isEnabled());
        d.AddText->setText(QStringLiteral("sol"));
        d.AddVal->setValue(70);
        d.AddEntered();
        EXPECT_EQ(d.TheWords->count(), 1);
        // Four lines raise the count from 1 to 4, because "mal*o" is refused. The 150 is cut to
        // 100, and the empty score after "estrella;" takes the 70 set in AddVal.
        d.PasteBatch(QStringLiteral("luna;150\ncasa;5\nestrella;\nmal*o"));
        EXPECT_EQ(d.TheWords->count(), 4);
        // A word still being typed is added by OK.
        d.AddText->setText(QStringLiteral("mar"));
        EXPECT_TRUE(d.OKBtn->isEnabled());
        d.OKBtn->click();
    });
    EXPECT_TRUE(DoAddWords(nullptr, QString(), {}, QStringLiteral("Dos")));
    EXPECT_EQ(Words(*b, 3), (QStringList{"mar\t70", "sol\t70"}));
    // "casa" was already in this list with 20; the pasted 5 replaces it.
    EXPECT_EQ(Words(*b, 4), (QStringList{"casa\t5", "luna\t100"}));
    EXPECT_EQ(Words(*b, 8), QStringList{"estrella\t70"});
    EXPECT_EQ(Words(*a, 3), QStringList{}); // not chosen
}

TEST_F(ListsFixture, AddWordsPrefillsAndChangesAllScores)
{
    Answer<TEditAddDi>([](TEditAddDi& d) {
        EXPECT_EQ(d.TheWords->count(), 2);
        d.SpeedButton1->click(); // every list
        // The score dialog opens from within the add dialog, so its answer has to be queued here,
        // before ChangeScBut is clicked.
        Answer<TWdScoreDi>([](TWdScoreDi& s) {
            s.Score->setValue(9);
            s.OKBtn->click();
        });
        d.ChangeScBut->click();
        d.OKBtn->click();
    });
    EXPECT_TRUE(DoAddWords(nullptr, QString(), {QStringLiteral("rio"), QStringLiteral("mar")}, QString()));
    EXPECT_EQ(Words(*a, 3), (QStringList{"mar\t9", "rio\t9"}));
    EXPECT_EQ(Words(*b, 3), (QStringList{"mar\t9", "rio\t9"}));
}

TEST_F(ListsFixture, DecliningAReadOnlyListKeepsTheDialogOpen)
{
    QFile::setPermissions(a->FileName, QFile::ReadOwner | QFile::ReadUser);
    // The answer is queued in advance, because the question comes up while OK is still being
    // handled.
    qlx::test::MsgBoxes().Queue(IDCANCEL);
    Answer<TEditAddDi>([](TEditAddDi& d) {
        d.AddText->setText(QStringLiteral("sol"));
        ClickRow(d.AddLists, 0);
        d.OKBtn->click();
        // Cancelling the question returns to the dialog with nothing added. Button1 then closes
        // it, which makes DoAddWords return false.
        EXPECT_TRUE(d.isVisible());
        d.Button1->click();
    });
    EXPECT_FALSE(DoAddWords(nullptr, QString(), {}, QString()));
    EXPECT_EQ(qlx::test::MsgBoxes().Asked().size(), 1u);
    QFile::setPermissions(a->FileName, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(Words(*a, 3), QStringList{});
}

TEST_F(ListsFixture, RemoveWordsByEquivalenceFromThePreselectedList)
{
    Answer<TRemoveWordsDi>([](TRemoveWordsDi& d) {
        EXPECT_EQ(d.ThisIndex, 1);
        // Matching by equivalence is on without the test setting it; the removal below depends on
        // that.
        EXPECT_TRUE(d.AllEquivalent->isChecked());
        EXPECT_TRUE(d.OKBtn->isEnabled());
        d.OKBtn->click();
    });
    EXPECT_TRUE(DoRemoveWords(nullptr, QStringLiteral("Dos"), QString(), {QStringLiteral("NEW YORK")}));
    // Length counts letters only: "new-york" has 8 characters but is filed under 7. "NEW YORK"
    // removes it despite the different case and the hyphen.
    EXPECT_EQ(Words(*b, 7), QStringList{});
    // The same word survives in the list that was not selected.
    EXPECT_EQ(Words(*a, 7), QStringList{"New York\t30"});

    // No words: nothing is touched and the answer is False.
    Answer<TRemoveWordsDi>([](TRemoveWordsDi& d) {
        EXPECT_FALSE(d.OKBtn->isEnabled());
        d.CancelBtn->click();
    });
    EXPECT_FALSE(DoRemoveWords(nullptr, QStringLiteral("Uno"), QString(), {}));
    EXPECT_EQ(Words(*a, 4), QStringList{"casa\t40"});
}

TEST_F(ListsFixture, ProgressWindowShowsCountsAndCancels)
{
    TAddWaitDi di(nullptr, *a);
    di.SetCount(IListWait::Added, 12);
    di.Grey(IListWait::Removed);
    EXPECT_EQ(di.AddedNumber->text(), QStringLiteral("12"));
    EXPECT_FALSE(di.RemovedNumber->isEnabled());
    // A name this long, 31 characters, is broken over more than one line.
    di.SetList(QStringLiteral("una lista de palabras muy larga"));
    EXPECT_TRUE(di.AddingFrom->text().contains(u'\n'));
    di.CancelBtn->click();
    // Cancel reaches the running work through a flag on the list itself, which is why the window
    // is built with that list.
    EXPECT_TRUE(a->WantsCancel);
    a->ClearCancel();
}
