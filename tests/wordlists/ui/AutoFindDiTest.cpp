// The suggestion window for one slot, driven while it runs modally: tabs of
// lists without a fitting word go, a complete slot that fits nothing offers
// its answer, crossings narrow the words and choose the best one, deletions
// wait for the window to hide, and a failing change loses no word.

#include "tests/wordlists/ListHelpers.h"
#include "TestSupport.h"

#include "FailingDisk.h"
#include "base/WordFormats.h"
#include "wordlists/SlotSuggestions.h"
#include "wordlists/ui/AutoFindDi.h"

#include <QApplication>
#include <QFrame>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace qlx;
using qlx::test::FileBytes;
using qlx::test::MakeList;

namespace {

// A host with fixed answers. Its own OpenLists is empty, so the lists under test reach the window
// through the request instead. The only setter that keeps what it is given is SetShowScores.
struct SuggestHost : IWordToolsHost {
    TListUsageRec usage;
    bool scores = false;
    std::vector<TNamedList> OpenLists() const override { return {}; }
    QString ListPath() const override { return {}; }
    QString Vowels() const override { return QStringLiteral("[AEIOU]"); }
    void SetVowels(const QString&) override { }
    bool ShowScores() const override { return scores; }
    void SetShowScores(bool on) override { scores = on; }
    bool SortByLength() const override { return false; }
    void SetSortByLength(bool) override { }
    TListUsageRec ListUsages() const override { return usage; }
    QString AnagramList() const override { return {}; }
    bool ClueEditorVisible() const override { return false; }
    void InsertInClueEditor(const QString&) override { }
    bool CanLookup() const override { return false; }
    void Lookup(const QString&) override { }
};

// Stands in for the puzzle grid and records what the window asks of it: one entry in previews per
// Preview call, and a count of StopChecker calls. Alive stays true, so the slot never goes away
// during a run.
struct SuggestGrid : IWordFindGrid {
    QStringList previews;
    int stops = 0;
    bool Alive() const override { return true; }
    // A null keys is stored as an empty string, so the last entry matches the latest call even
    // when that call carried no words.
    void Preview(const QStringList* keys, bool) override { previews << (keys ? keys->join(u',') : QString()); }
    void PasteWord(const QString&) override { }
    void StopChecker() override { ++stops; }
};

// Builds n open squares of a template. Open(1) + "A" + Open(1) is a three-square slot with A fixed
// in the middle.
QString Open(int n)
{
    return QString(n, QChar(kUnknownLetter));
}

// Each test gets its own lists, host, grid and window. The window is declared last and so is
// destroyed first, while the lists, host and grid it was given still exist.
struct AutoFindFixture : ::testing::Test {
    QString dir;
    std::unique_ptr<TWordList> main, other, empty;
    SuggestHost host;
    std::shared_ptr<SuggestGrid> grid = std::make_shared<SuggestGrid>();
    std::unique_ptr<TAutoFindDi> di;

    void SetUp() override
    {
        // The message box record is shared beyond this fixture. A box left from an earlier test
        // would satisfy the check that a failed change was reported.
        test::MsgBoxes().Clear();
        dir = test::TempDir() + QLatin1Char('/');
        // Five of these words fit the slot "?A?". The two-letter and four-letter words are there
        // for the crossings, and the equal scores keep the word scores from deciding between
        // candidates.
        main = MakeList(dir + "main.lst", kCharsetUTF8,
                        {{"CAE", 50},
                         {"BAY", 50},
                         {"HAY", 50},
                         {"RAY", 50},
                         {"CAY", 50},
                         {"CO", 50},
                         {"BO", 50},
                         {"THEM", 50},
                         {"THEY", 50},
                         {"THYS", 50}});
        other = MakeList(dir + "other.lst", kCharsetUTF8, {{"MAY", 50}, {"PAY", 50}});
        // Four letters cannot fill a three-square slot, so this list has nothing to offer in most
        // runs.
        empty = MakeList(dir + "empty.lst", kCharsetUTF8, {{"ZZZZ", 50}});
        di = std::make_unique<TAutoFindDi>(host);
    }

    // Names and Lists run in parallel, with "main" as the default. "empty" sits between the other
    // two, so when its tab goes, "other" moves from tab 2 to tab 1.
    TAutoFindDi::TRequest Request(const QString& tmpl)
    {
        TAutoFindDi::TRequest r;
        r.Grid = grid;
        r.Names = {"main", "empty", "other"};
        r.Lists = {main.get(), empty.get(), other.get()};
        r.DefIndex = 0;
        r.Template = tmpl;
        // There must be one interlock per square. They start out default-constructed, and a test
        // fills in just the crossings it needs.
        r.Interlocks.assign(size_t(tmpl.size()), TSlotInterlock());
        return r;
    }
    // Reads the rows in the order the view's model holds them, so comparing with a list checks the
    // sorting as well as the words.
    QStringList Shown() const
    {
        QStringList out;
        for (int i = 0; i < di->MatchList->model()->rowCount(); ++i)
            out << di->MatchList->model()->index(i, 0).data().toString();
        return out;
    }
    // Runs the window; inside is called while it is shown.
    TAutoFindDi::TResult Run(const TAutoFindDi::TRequest& r, const std::function<void()>& inside)
    {
        // The timer is set before GetMatch and fires once the window's own event loop runs. The
        // reject afterwards lets GetMatch return when the callback leaves the window open; after
        // an accepted pick the window is already hidden, and the result stands.
        QTimer::singleShot(0, [this, inside] {
            inside();
            if (di->isVisible())
                di->reject();
        });
        return di->GetMatch(r);
    }
};

TEST_F(AutoFindFixture, ListsWithoutAFittingWordLoseTheirTabAndThePickIsReturned)
{
    const auto result = Run(Request(Open(1) + "A" + Open(1)), [this] {
        EXPECT_EQ(di->ListTabs->count(), 2); // "empty" has no word of the slot
        EXPECT_EQ(di->ListTabs->tabText(1), QStringLiteral("other"));
        EXPECT_EQ(Shown(), (QStringList{"BAY", "CAE", "CAY", "HAY", "RAY"}));
        EXPECT_TRUE(di->OkBtn->isEnabled());
        EXPECT_EQ(grid->previews.last(), QStringLiteral("BAY")); // the first row is shown in the grid
        di->MatchList->setCurrentIndex(di->MatchList->model()->index(3, 0));
        EXPECT_EQ(grid->previews.last(), QStringLiteral("HAY"));
        di->ListTabs->setCurrentIndex(1);
        EXPECT_EQ(Shown(), (QStringList{"MAY", "PAY"}));
        // Row 1 of this tab is PAY. Picking it after a tab change proves that the result names the
        // list shown, not the default one.
        di->MatchList->setCurrentIndex(di->MatchList->model()->index(1, 0));
        di->OkBtn->click();
    });
    EXPECT_EQ(result.Word, QStringLiteral("PAY"));
    EXPECT_EQ(result.List, other.get());
    EXPECT_FALSE(result.ListsChanged);
}

TEST_F(AutoFindFixture, ACompleteSlotWithoutAMatchOffersItsAnswer)
{
    // The slot has no open square and no list holds its word. SolWd is in lower case so that the
    // test can tell the written answer from the upper-case template.
    auto r = Request("XYZ");
    r.SolWd = QStringLiteral("xyz");
    const QByteArray before = FileBytes(main->FileName);
    Run(r, [this, before] {
        EXPECT_TRUE(di->AddPan->isVisible());
        EXPECT_EQ(di->Edit1->text(), QStringLiteral("xyz"));
        EXPECT_EQ(di->AddBut->text(), QStringLiteral("Agregar palabra"));
        EXPECT_FALSE(di->OkBtn->isEnabled());
        EXPECT_EQ(di->TabState[0], 2);
        // Offering the answer must write nothing; the list changes once the button is clicked.
        EXPECT_EQ(FileBytes(main->FileName), before);
        di->AddBut->click();
        EXPECT_EQ(Shown(), (QStringList{"xyz"}));
        EXPECT_TRUE(di->OkBtn->isEnabled());
    });
    // The test sets no score, so the word takes the 50 that the window offers.
    EXPECT_TRUE(test::Words(*main, 3).contains(QStringLiteral("xyz\t50")));
    EXPECT_GE(grid->stops, 1);
}

TEST_F(AutoFindFixture, CrossingsNarrowTheWordsAndChooseTheBestScore)
{
    // Square 1 crosses "?O" at its first letter, square 3 crosses a slot
    // whose first square holds "TH" and whose third letter is this square.
    auto r = Request(Open(1) + "A" + Open(1));
    r.Interlocks[0] = {Open(1) + "O", 1};
    r.Interlocks[2] = {"TH" + Open(2), 3};
    r.Cross = true;
    Run(r, [this] {
        // C and B start "?O" words; E (THEM, THEY) and Y (THYS) end the
        // crossing; CAE keeps the most crossing words.
        EXPECT_EQ(Shown(), (QStringList{"BAY", "CAE", "CAY"}));
        // Row 1 is CAE. Its E leaves two crossing words, THEM and THEY, while the Y of BAY and CAY
        // leaves just THYS. B and C leave one each, BO and CO, so the last square decides.
        EXPECT_EQ(di->MatchList->currentIndex().row(), 1);
        // Without the crossings every word of the pattern comes back.
        di->CrossButton->click();
        EXPECT_EQ(Shown().size(), 5);
    });
}

// With the crossings on, every spelling of each fitting key is offered, as
// without them: the user picks the written form the clue needs.
TEST_F(AutoFindFixture, CrossingsOfferEverySpellingOfAFittingKey)
{
    const auto accents = MakeList(dir + "acentos.lst", kCharsetUTF8,
                                  {{QStringLiteral("te"), 50},
                                   {QStringLiteral("té"), 40},
                                   {QStringLiteral("tu"), 50},
                                   {QStringLiteral("tú"), 60},
                                   {QStringLiteral("ti"), 50},
                                   {QStringLiteral("es"), 50},
                                   {QStringLiteral("us"), 50}});
    // Calls the search directly, without the window. One list supplies both the slot's words and
    // the crossing words.
    TIntersectRequest r;
    r.DefaultList = r.Searched = accents.get();
    r.Template = QStringLiteral("T") + QChar(kUnknownLetter);
    r.Interlocks.assign(2, TSlotInterlock());
    // The open square starts a crossing "?S": E or U.
    r.Interlocks[1] = {QString(QChar(kUnknownLetter)) + u'S', 1};
    TFoundWords found;
    IntersectSlotSuggestions(r, found);
    QStringList words = found.Words();
    // Sorting makes the check independent of the order found. QString compares by code unit, so
    // "té" comes after "tu". "ti" is missing because the list has no "is".
    words.sort();
    EXPECT_EQ(words,
              (QStringList{QStringLiteral("te"), QStringLiteral("tu"), QStringLiteral("té"), QStringLiteral("tú")}));
}

TEST_F(AutoFindFixture, ADeletionWaitsUntilTheWindowHides)
{
    const QByteArray before = FileBytes(main->FileName);
    Run(Request(Open(1) + "A" + Open(1)), [this, before] {
        di->MatchList->setCurrentIndex(di->MatchList->model()->index(3, 0));
        di->DeletewordClick();
        EXPECT_EQ(Shown(), (QStringList{"BAY", "CAE", "CAY", "RAY"}));
        // With HAY gone, RAY moves up to row 3 and is selected, so the second deletion needs no
        // new selection and removes RAY.
        EXPECT_EQ(di->MatchList->currentIndex().row(), 3);
        di->DeletewordClick();
        EXPECT_EQ(FileBytes(main->FileName), before);
    });
    // By now Run has closed the window, and both waiting deletions have been carried out.
    EXPECT_EQ(test::Words(*main, 3), (QStringList{"BAY\t50", "CAE\t50", "CAY\t50"}));
}

TEST_F(AutoFindFixture, ChangingAWordIsOneRewriteAndAFailureLosesNothing)
{
    Run(Request(Open(1) + "A" + Open(1)), [this] {
        di->EditRow(3); // HAY
        // The button follows the edit box: with the word unchanged it offers to delete, and once
        // the text differs it offers to change.
        EXPECT_EQ(di->AddBut->text(), QStringLiteral("Eliminar"));
        EXPECT_EQ(di->SpinEdit1->value(), 50);
        di->Edit1->setText(QStringLiteral("JAY"));
        EXPECT_EQ(di->AddBut->text(), QStringLiteral("Cambiar"));
        const QByteArray before = FileBytes(main->FileName);
        {
            // The braces confine the full disk to this one click, so that the second attempt below
            // can write.
            TFailingDisk full(dir, 10);
            di->AddBut->click();
        }
        EXPECT_EQ(FileBytes(main->FileName), before);
        EXPECT_FALSE(test::MsgBoxes().Asked().empty());

        // This works only if the failed change left HAY in row 3. Had it been dropped, the row
        // would hold RAY.
        di->EditRow(3); // HAY again, searched anew
        di->Edit1->setText(QStringLiteral("JAY"));
        di->SpinEdit1->setValue(70);
        di->AddBut->click();
        // JAY sorts between CAY and RAY and so takes the row HAY had.
        EXPECT_EQ(Shown(), (QStringList{"BAY", "CAE", "CAY", "JAY", "RAY"}));
    });
    EXPECT_TRUE(test::Words(*main, 3).contains(QStringLiteral("JAY\t70")));
    EXPECT_FALSE(test::Words(*main, 3).contains(QStringLiteral("HAY\t50")));
}

TEST_F(AutoFindFixture, TheFindWordButtonEndsTheRunWithItsRequest)
{
    // The button closes the window without a pick: Word stays empty, and the caller learns from
    // DoFindWord that it should search for the slot's pattern.
    const auto result = Run(Request(Open(1) + "A" + Open(1)), [this] { di->SpeedButton1->click(); });
    EXPECT_TRUE(result.Word.isEmpty());
    EXPECT_TRUE(result.DoFindWord);
    EXPECT_EQ(result.SearchText, QStringLiteral("?A?"));
}

} // namespace
