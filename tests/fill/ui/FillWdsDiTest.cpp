// The words-of-the-fill window on an engine of its own, headless: the typed
// search, the refill buttons, and the score dialog's rows of several lists.

#include "TestSupport.h"

#include "fill/ui/FillWdsDi.h"
#include "tests/fill/HeadlessHost.h"
#include "tests/wordlists/ListHelpers.h"
#include "wordlists/WordList.h"
#include "wordlists/WordListFormat.h"
#include "wordlists/ui/ListView.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// A ring whose only fill is ABC across the top, ADG down the left, CFI down
// the right and GHI across the bottom.
struct FwdWindow : ::testing::Test {
    // Declared before the engine that holds its address, so it is destroyed after it.
    HeadlessHost host;
    std::unique_ptr<TAutoFill> f;
    bool shown = true;
    // Not owned by the fixture: the class keeps the one instance and CloseFor ends it. Don't use
    // this pointer once a test has made the window close.
    TFillWdsDi* d = nullptr;

    // Start() sets the search going, and the pump waits until the engine has found a fill and asks
    // the host about it. The window is opened at that pause, when there is a whole fill whose
    // words it can list.
    void SetUp() override
    {
        f = std::make_unique<TAutoFill>(&host, TFillGridDef::FromRows({"...", ".#.", "..."}),
                                        LinesFillWords({"ABC", "ADG", "CFI", "GHI", "XYZ"}), TAutoFillOptions{});
        f->Start();
        ASSERT_TRUE(PumpUntil(*f, [&] { return host.Querying; }));
        TFillWdsServices sv;
        // The callback reads the fixture's flag at each call, so a test can hide or show the fill
        // after the window has been built.
        sv.FillShown = [this] {
            return shown;
        };
        d = TFillWdsDi::GetInstance(nullptr, sv, f.get(), nullptr);
        d->RefreshWordsUsed();
    }
    // The window goes first because it works on the engine. The engine is then cancelled and
    // waited for before its pointer is released. In the refill test the window has closed already,
    // so CloseFor must also cope with finding none.
    void TearDown() override
    {
        TFillWdsDi::CloseFor(f.get());
        EXPECT_EQ(TFillWdsDi::Instance(), nullptr);
        f->FillStateChange(fcCancel, false);
        f->WaitFor();
    }
    QStringList SelectedWords() const
    {
        QStringList out;
        for (int i : d->SelectedDetails())
            out << d->Details[size_t(i)].Word;
        return out;
    }
    // Selects by typing, the way a user would. Putting LastKey far in the past makes the first
    // key, at time 0, start a new search; the other keys carry the same time and so extend it.
    // "GH" therefore selects GHI whatever was typed before.
    void SelectWord(const QString& w)
    {
        d->LastKey = -100000;
        for (QChar c : w)
            d->TypeKey(QString(c), 0);
    }
};

TEST_F(FwdWindow, ListsEveryWordOfTheFill)
{
    ASSERT_EQ(d->Details.size(), 4u);
    QStringList words;
    for (const TFilledWordRow& r : d->Details)
        words << r.Word;
    // Sorted so that the check does not depend on the order of the window's rows.
    words.sort();
    EXPECT_EQ(words, (QStringList{"ABC", "ADG", "CFI", "GHI"}));
    EXPECT_TRUE(d->isVisible());
    EXPECT_TRUE(d->CanRefill);
    // The fill's lists are none: no score is edited here.
    EXPECT_FALSE(d->TheWords->CanEditScore);
}

TEST_F(FwdWindow, TypedLettersSelectTheFirstWordTheyBegin)
{
    struct Step {
        const char* key;
        int64_t at;
        const char* selected;
    };
    // Keys within a second make one search; a longer pause starts anew;
    // digits reach the list and clear the search.
    const std::vector<Step> steps
        = {{"a", 10000, "ABC"}, {"d", 10400, "ADG"}, {"g", 12000, "GHI"}, {"h", 12500, "GHI"},
           {"c", 14000, "CFI"}, {"f", 14999, "CFI"}, {"a", 16100, "ABC"}, {"x", 16200, "ABC"}};
    // The gaps decide the outcome. D comes 400 after A, so the search is AD and finds ADG; G comes
    // 1600 later and starts again. F at 14999 is 999 after C and still joins it, while A at 16100
    // is 1101 later and does not. X makes AX, which begins no word, so ABC stays selected.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.key);
        EXPECT_TRUE(d->TypeKey(QString::fromLatin1(s.key), s.at));
        EXPECT_EQ(SelectedWords(), QStringList{QString::fromLatin1(s.selected)});
    }
    EXPECT_EQ(d->CurrentSearch, QStringLiteral("AX"));
    // False hands the key back for the list to deal with.
    EXPECT_FALSE(d->TypeKey(QStringLiteral("1"), 16300));
    EXPECT_TRUE(d->CurrentSearch.isEmpty());
}

TEST_F(FwdWindow, RefillButtonsNeedASelectedWordAndAShownFill)
{
    struct Case {
        bool select;
        bool fillShown;
        bool canRefill;
        bool refill;
        bool without;
    };
    // Refilling needs all three conditions, while refilling without the word needs just a
    // selection and a shown fill. The last row separates them: with CanRefill off, the second
    // button stays on.
    for (const Case c : {Case{false, true, true, false, false}, Case{true, false, true, false, false},
                         Case{true, true, true, true, true}, Case{true, true, false, false, true}}) {
        SCOPED_TRACE(testing::Message() << c.select << c.fillShown << c.canRefill);
        d->TheWords->clearSelection();
        if (c.select)
            SelectWord(QStringLiteral("GH"));
        shown = c.fillShown;
        d->CanRefill = c.canRefill;
        // Changing the flags does not move the buttons by itself here; this call works out both
        // states again.
        d->SetButtons();
        EXPECT_EQ(d->Refillbut->isEnabled(), c.refill);
        EXPECT_EQ(d->noWdBut->isEnabled(), c.without);
    }
    // The engine searches again: nothing selected, both off.
    shown = true;
    d->CanRefill = true;
    SelectWord(QStringLiteral("AB"));
    d->SetButtons();
    // Makes sure the button was on, so that finding it off below is the work of FillResumed.
    ASSERT_TRUE(d->noWdBut->isEnabled());
    d->FillResumed();
    EXPECT_TRUE(d->SelectedDetails().empty());
    EXPECT_FALSE(d->Refillbut->isEnabled());
    EXPECT_FALSE(d->noWdBut->isEnabled());
}

TEST_F(FwdWindow, PopupItemsFollowTheSelection)
{
    d->TheWords->clearSelection();
    // Called directly, in place of opening the menu, to bring the items' enabled state up to date.
    d->ScorePopupPopup();
    EXPECT_FALSE(d->CopyMen->isEnabled());
    EXPECT_FALSE(d->DeleteFromMen->isEnabled());
    EXPECT_FALSE(d->ChangeScoreMen->isEnabled());
    EXPECT_FALSE(d->VTMen->isEnabled()); // no dictionary program
    SelectWord(QStringLiteral("CF"));
    d->ScorePopupPopup();
    EXPECT_TRUE(d->CopyMen->isEnabled());
    EXPECT_TRUE(d->DeleteFromMen->isEnabled());
    EXPECT_FALSE(d->ChangeScoreMen->isEnabled()); // the fill has no lists
}

TEST_F(FwdWindow, RefillWithoutTheSelectedWordClosesTheWindowAndDropsIt)
{
    SelectWord(QStringLiteral("AD"));
    d->SetButtons();
    ASSERT_TRUE(d->noWdBut->isEnabled());
    // Both host fields are set before the click, because the click sends the engine searching
    // again.
    host.Querying = false;
    host.Answer = 0; // no fill left: the last one is not shown again
    d->noWdBut->click();
    EXPECT_EQ(TFillWdsDi::Instance(), nullptr);
    EXPECT_EQ(f->KillList.Count(), 1);
    // The stored entry is the word followed by character 1, so comparing it with plain ADG would
    // fail.
    EXPECT_EQ(f->KillList[0], QStringLiteral("ADG") + QChar(1));
    // Without ADG the ring has no other fill.
    ASSERT_TRUE(PumpUntil(*f, [&] { return host.Finished; }));
}

TEST(WdScoreLists, ListsWritingTheWordOtherwiseShowTheirForm)
{
    const QString dir = TempDir();
    auto a = MakeList(dir + QStringLiteral("/A.lst"), kCharsetUTF8, {{QStringLiteral("Canon"), 40}});
    auto b = MakeList(dir + QStringLiteral("/B.lst"), kCharsetUTF8, {{QStringLiteral("CANON"), 60}});
    auto c = MakeList(dir + QStringLiteral("/C.lst"), kCharsetUTF8, {{QStringLiteral("OTRO"), 60}});
    // The dialog gets plain pointers. The lists are declared before it and so outlive it.
    TWdScoreListsDi di(
        nullptr, {{QStringLiteral("A"), a.get()}, {QStringLiteral("B"), b.get()}, {QStringLiteral("C"), c.get()}});
    // C does not hold the word in any form and gets no row. A spells it Canon, so its row adds
    // that form in brackets; B spells it as asked and shows its name alone. The second argument
    // names the list that starts out selected.
    di.SetWord(QStringLiteral("CANON"), QStringLiteral("B"));
    ASSERT_EQ(di.Lists->count(), 2);
    EXPECT_EQ(di.Lists->item(0)->text(), QStringLiteral("A [Canon]"));
    EXPECT_EQ(di.Lists->item(1)->text(), QStringLiteral("B"));
    EXPECT_FALSE(di.Lists->item(0)->isSelected());
    EXPECT_TRUE(di.Lists->item(1)->isSelected());
    EXPECT_TRUE(di.OKBut->isEnabled());
    // "Seleccionar Todo" selects all, then none.
    di.SpeedButton1->click();
    EXPECT_EQ(di.Lists->selectedItems().size(), 2);
    di.SpeedButton1->click();
    EXPECT_TRUE(di.Lists->selectedItems().isEmpty());
    EXPECT_FALSE(di.OKBut->isEnabled());
    // The third click selects both rows again, since OK writes to the selected lists.
    di.SpeedButton1->click();
    di.Score->setValue(77);
    di.OKButClick();
    // The score lands on each list's own spelling of the word. C was not offered, so its 60 stays.
    EXPECT_EQ(a->GetWordScore(QStringLiteral("Canon")), 77);
    EXPECT_EQ(b->GetWordScore(QStringLiteral("CANON")), 77);
    EXPECT_EQ(c->GetWordScore(QStringLiteral("OTRO")), 60);
}

} // namespace
