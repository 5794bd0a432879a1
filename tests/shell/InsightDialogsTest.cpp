// The grid-insight window and the word-list usage dialog, headless.

#include "tests/grid/EditFakes.h"
#include "UserClicks.h"

#include "TestSupport.h"

#include "fill/ui/GridInsightDi.h"
#include "fill/ui/ListUsageDi.h"
#include "shell/GridDialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

using namespace qlx;
using namespace qlx::test;

namespace {

// A checker that counts how the grid ends it.
class CountingChecker : public TBackgroundFillerPort {
public:
    void WaitStop() override { }
    bool WaitEnd() override
    {
        ++ends;
        return true;
    }
    // Stands at FUnknown for good, so this checker never reports a verdict on the fill and the
    // tests see only its coming and going.
    TFail GetStatus() const override { return TFail::FUnknown; }
    int ends = 0;
};

// The same options go to the host and to the window, so both start from one state, with the
// checker not tied to the grid's settings but to the list named here.
TGridInsightOptions FixedList()
{
    TGridInsightOptions o;
    o.GridSettings = false;
    o.WordList = QStringLiteral("list");
    return o;
}

// A grid whose checkers come from a counting factory, and the window on it.
struct InsightFixture {
    // Declared before the grid on purpose: members are destroyed in reverse order, so the host is
    // still there when the grid that points to it goes.
    FakeGridHost host;
    EditGrid e{3, 3, {"A..", "...", "..."}};
    std::vector<TGridInsightOptions> stored;
    int made = 0;
    std::unique_ptr<TGridInsightDi> d;
    InsightFixture()
    {
        host.insight = FixedList();
        // A non-null address that is no TWordList at all. The factory below ignores its arguments;
        // one that dereferenced this pointer would be undefined behaviour.
        host.namedList = reinterpret_cast<TWordList*>(&host); // only passed on to the factory
        e->SetHost(&host);
        // Starts without a checker, so that one found later can only have come from the factory,
        // which the cast in the switching test relies on.
        e->SetBackgroundFiller(nullptr);
        // The lambda captures this, so the fixture must stay where it was built and must withdraw
        // the factory before it goes.
        e->SetBackgroundFillerFactory([this](TGrid&, int, const std::vector<TWordList*>&) {
            ++made;
            return std::make_unique<CountingChecker>();
        });
        // Each change is both logged and written back to the host, so the host's options match
        // what the window shows. stored.back() is then the latest choice.
        d = std::make_unique<TGridInsightDi>(nullptr, FixedList(), [this](const TGridInsightOptions& o) {
            stored.push_back(o);
            host.insight = o;
        });
        // The second argument says whether the puzzle has a word list; with false the window's
        // caption says that there is none.
        d->SetGrid(e.grid.get(), true);
        d->show();
    }
    ~InsightFixture()
    {
        // The order matters. The window goes first, as it holds the grid and its callback writes
        // into this fixture. The factory goes next, so that nothing later can call into the
        // captured this, and the last checker is cleared while the counters still exist.
        d.reset();
        e->SetBackgroundFillerFactory({});
        e->ClearBackgroundFiller(false);
    }
};

// Texts in row order, so comparing the result checks the order of the lists as well as their
// presence.
QStringList Rows(const QListWidget* l)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

// Pads the number to two digits: Names(30) runs from L01 to L30, so sorting by text would give the
// same order as counting, up to 99.
QStringList Names(int n)
{
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out << QStringLiteral("L%1").arg(i, 2, 10, QLatin1Char('0'));
    return out;
}

} // namespace

TEST(GridInsightDi, ShowsTheStoredChoices)
{
    TGridInsightOptions o;
    o.FullFill = false;
    o.Timeout = 7;
    // The empty callback is enough here: the test only reads what the constructor put into the
    // controls and changes none.
    TGridInsightDi d(nullptr, o, {});
    EXPECT_FALSE(d.OnSwitch->isChecked());
    EXPECT_FALSE(d.GroupBox1->isEnabled()); // the checks follow the switch
    EXPECT_TRUE(d.DuplicateWords->isChecked());
    EXPECT_FALSE(d.FullFill->isChecked());
    EXPECT_FALSE(d.Timeout->isEnabled());
    EXPECT_FALSE(d.TimeoutLab->isEnabled());
    // The limit is shown even though its box is disabled, so the stored number isn't lost from
    // view while full fill is off.
    EXPECT_EQ(d.Timeout->value(), 7);
    EXPECT_EQ(d.findChild<QCheckBox*>(QStringLiteral("OnSwitch")), d.OnSwitch);
}

TEST(GridInsightDi, SwitchingOnStartsAndOffEndsTheChecker)
{
    InsightFixture f;
    f.d->OnSwitch->setChecked(true);
    // An assertion that stops the test, because back() on an empty vector is undefined.
    ASSERT_FALSE(f.stored.empty());
    EXPECT_TRUE(f.stored.back().Enabled);
    EXPECT_TRUE(f.d->GroupBox1->isEnabled());
    // Exactly one: neither showing the window nor giving it the grid made a checker while the
    // switch was off.
    EXPECT_EQ(f.made, 1);
    // The cast holds because the factory makes nothing but CountingChecker. The pointer is only
    // compared with null here and must not be used once the switch goes off, as the grid then
    // gives the checker up.
    auto* checker = static_cast<CountingChecker*>(f.e->BackgroundFiller());
    ASSERT_NE(checker, nullptr);
    // Switching off ends the checker and removes its marks.
    f.d->OnSwitch->setChecked(false);
    EXPECT_FALSE(f.stored.back().Enabled);
    EXPECT_EQ(f.e->BackgroundFiller(), nullptr);
    EXPECT_EQ(f.e->GridSlotStatus(), nullptr);
    EXPECT_FALSE(f.d->GroupBox1->isEnabled());
}

TEST(GridInsightDi, UncheckingFullFillDisablesTheLimitAndRestarts)
{
    InsightFixture f;
    f.d->OnSwitch->setChecked(true);
    // Taken after switching on, which already made a checker, so the comparison below counts only
    // the restart caused by the box.
    const int made = f.made;
    f.d->FullFill->setChecked(false);
    EXPECT_FALSE(f.d->Timeout->isEnabled());
    EXPECT_FALSE(f.d->TimeoutLab->isEnabled());
    EXPECT_FALSE(f.stored.back().FullFill);
    EXPECT_EQ(f.made, made + 1); // restarted with the new choices
    // A disabled spin box still emits its change signal when set from code, so the value reaches
    // the callback although the user couldn't type it now.
    f.d->Timeout->setValue(12);
    EXPECT_EQ(f.stored.back().Timeout, 12);
}

TEST(GridInsightDi, RepeatedSubstringsBoxIsOfferedAndStored)
{
    InsightFixture f;
    // isVisibleTo asks whether the box would show if the window did, so the answer doesn't depend
    // on the window really being on a screen.
    EXPECT_TRUE(f.d->DuplicateSubStrings->isVisibleTo(f.d.get()));
    EXPECT_EQ(f.d->DuplicateSubStrings->text(), QStringLiteral("Subcadenas duplicadas"));
    f.d->OnSwitch->setChecked(true);
    const int made = f.made;
    f.d->DuplicateSubStrings->setChecked(true);
    EXPECT_TRUE(f.stored.back().DuplicateSubStrings);
    EXPECT_EQ(f.made, made + 1); // restarted with the new choice
    f.d->DuplicateSubStrings->setChecked(false);
    EXPECT_FALSE(f.stored.back().DuplicateSubStrings);
}

TEST(GridInsightDi, CaptionTellsWhenThePuzzleHasNoList)
{
    TGridInsightDi d(nullptr, TGridInsightOptions{}, {});
    EditGrid e(3, 3);
    d.SetGrid(e.grid.get(), false);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Análisis de la grilla (Sin lista de palabras)"));
    // The same window is given the grid again, so the suffix must be taken off and not merely left
    // out at the start.
    d.SetGrid(e.grid.get(), true);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Análisis de la grilla"));
}

TEST(ListUsageDi, ExcludeNeedsTwoSearchedLists)
{
    TListUsageDi d(nullptr);
    d.SrcList->addItems({"A", "B"});
    d.DstList->addItems({"C"});
    // Filling the lists directly bypasses the dialog's own moves, so the button states must be
    // brought up to date by hand.
    d.SetButtons();
    // Only C is searched, and excluding it would leave nothing to search.
    EXPECT_FALSE(d.ExcludeBtn->isEnabled());
    EXPECT_TRUE(d.IncludeBtn->isEnabled());
    ClickRow(d.SrcList, 0);
    d.IncludeBtnClick();
    EXPECT_EQ(Rows(d.DstList), (QStringList{"C", "A"}));
    EXPECT_TRUE(d.ExcludeBtn->isEnabled());
    // The default list of word find follows the searched lists.
    EXPECT_EQ(d.DefList->count(), 2);
    d.DefList->setCurrentText(QStringLiteral("A"));
    // Drops whatever selection the include left behind, so that row 0, C, is the only list to move
    // back.
    d.DstList->clearSelection();
    ClickRow(d.DstList, 0);
    d.ExcludeBtnClick();
    EXPECT_EQ(Rows(d.DstList), (QStringList{"A"}));
    EXPECT_EQ(Rows(d.SrcList), (QStringList{"B", "C"}));
    // Rebuilding the choices after the move must not lose the chosen default while that list is
    // still searched.
    EXPECT_EQ(d.DefList->currentText(), QStringLiteral("A"));
    EXPECT_FALSE(d.ExcludeBtn->isEnabled());
}

TEST(ListUsageDi, The26thListStaysWithAMessage)
{
    TListUsageDi d(nullptr);
    // Exactly at the limit, so a single further list is already one too many.
    d.DstList->addItems(Names(25));
    d.SrcList->addItems({"Extra"});
    d.UseAll->setChecked(true);
    ClickRow(d.SrcList, 0);
    // The answer has to be queued before the click, since the message is asked for during the
    // click and no user is there to close it.
    MsgBoxes().Queue(IDOK);
    d.IncludeBtnClick();
    EXPECT_EQ(d.DstList->count(), 25);
    // A refused list must stay available, neither moved nor dropped from both sides.
    EXPECT_EQ(Rows(d.SrcList), (QStringList{"Extra"}));
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].text, QStringLiteral("Número de listas limitadas a 25"));
    EXPECT_EQ(MsgBoxes().Asked()[0].caption, QStringLiteral("Error"));
    EXPECT_FALSE(d.UseAll->isChecked()); // any move unticks it
}

TEST(ListUsageDi, IncludeAllMovesAtMost25AndUseAllTakesTheFirst25)
{
    TListUsageDi d(nullptr);
    d.SrcList->addItems(Names(30));
    MsgBoxes().Queue(IDOK);
    // L01 to L25 move and L26 to L30 stay behind, with one message for the whole move and not one
    // for each list left over.
    d.IncAllBtnClick();
    EXPECT_EQ(d.DstList->count(), 25);
    EXPECT_EQ(d.SrcList->count(), 5);
    EXPECT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(d.DefList->count(), 25);
    // Use all: back to the available lists, then the first 25 of them.
    d.DoUseAll();
    EXPECT_EQ(d.DstList->count(), 25);
    // The 25 lists go back behind the five that had stayed, giving L26 to L30 and then L01 to L25.
    // The first 25 of that order are L26 to L30 and L01 to L20, hence L26 on top.
    EXPECT_EQ(d.DstList->item(0)->text(), QStringLiteral("L26"));
}

TEST(ListUsageDi, FixedCheckerControlsFollowTheChoice)
{
    TListUsageDi d(nullptr);
    EXPECT_FALSE(d.GridInsightList->isEnabled());
    EXPECT_FALSE(d.GridInsightLab2->isEnabled());
    d.GridInsightCustom->setChecked(true);
    EXPECT_TRUE(d.GridInsightList->isEnabled());
    EXPECT_TRUE(d.GridInsightScore->isEnabled());
    EXPECT_TRUE(d.GridInsightLab1->isEnabled());
    // Going back to the other choice must disable the controls again, not just leave them as the
    // custom choice set them.
    d.GridInsightAutofill->setChecked(true);
    EXPECT_FALSE(d.GridInsightScore->isEnabled());
}

namespace {

struct UsageDialogs : FakeDialogs {
    // Left empty, it stands for a cancelled dialog; a test that wants OK puts the data to return
    // here.
    std::optional<TListUsageData> answer;
    TListUsageData seen;
    // No page has this index, so a test can tell that the dialog was really asked for.
    int page = -1;
    std::optional<TListUsageData> ListUsage(TGrid&, const TListUsageData& d, int p) override
    {
        seen = d;
        page = p;
        return answer;
    }
};

struct UsageGrid {
    FakeGridHost host;
    UsageDialogs dialogs;
    EditGrid e{3, 3};
    UsageGrid()
    {
        // The setting is optional and must hold a value before the next line reaches into it.
        host.listUsage = TListUsageSettings{};
        host.listUsage->AllLists = {"A", "B", "C"};
        e->SetHost(&host);
        e->SetDialogs(&dialogs);
    }
};

} // namespace

TEST(ChangeListUsage, CancelChangesNothing)
{
    UsageGrid g;
    g.e->Fill().WordLists = {"B"};
    EXPECT_FALSE(g.e->ChangeListUsage(2));
    EXPECT_EQ(g.dialogs.page, 2);
    // The puzzle's own list arrives in the dialog even though the host offers three.
    EXPECT_EQ(g.dialogs.seen.Searched, QStringList{"B"});
    EXPECT_TRUE(g.host.listUsageStored.empty());
    EXPECT_EQ(g.e->Fill().WordLists, QStringList{"B"});
}

TEST(ChangeListUsage, StoresWhatTheDialogHolds)
{
    struct Case {
        const char* name;
        bool global;
        bool useAll;
        QStringList wordLists;
        QStringList globalLists;
    };
    // With every list in use the flag alone says so: the dialog still returns A and C as searched,
    // yet both stored lists must come out empty. Without it, A and C go to the puzzle, and to the
    // global setting too when the choice is global.
    const Case cases[] = {
        {"lists of this puzzle", false, false, {"A", "C"}, {}},
        {"lists of every puzzle", true, false, {"A", "C"}, {"A", "C"}},
        {"every list", false, true, {}, {}},
        {"every list for every puzzle", true, true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new grid and host for each case, so the single stored entry and the changed mark can't
        // be left over from the case before.
        UsageGrid g;
        IGridDialogs::TListUsageData a;
        a.Settings = *g.host.listUsage;
        a.Settings.GlobalListUsage = c.global;
        a.Settings.ListUsages.MinFindWordScore = 40;
        a.Searched = {"A", "C"};
        a.UseAll = c.useAll;
        a.DefaultList = QStringLiteral("C");
        a.SaveDefault = true;
        g.dialogs.answer = a;
        EXPECT_TRUE(g.e->ChangeListUsage(0));
        ASSERT_EQ(g.host.listUsageStored.size(), 1u);
        EXPECT_TRUE(g.host.listUsageStored[0].second);
        EXPECT_EQ(g.host.listUsageStored[0].first.GlobalAutoFindLists, c.globalLists);
        EXPECT_EQ(g.host.listUsageStored[0].first.ListUsages.MinFindWordScore, 40);
        EXPECT_EQ(g.e->Fill().WordLists, c.wordLists);
        EXPECT_EQ(g.e->Fill().UseAllLists, c.useAll);
        EXPECT_TRUE(g.e->HasChanged());
        // The puzzle's own default list is checked only when the choice isn't global.
        if (!c.global) {
            EXPECT_EQ(g.e->GetDefaultList(), QStringLiteral("C"));
        }
    }
}

TEST(ChangeListUsage, TheDialogIsFilledFromThePuzzle)
{
    EditGrid e(3, 3);
    TGridDialogs dialogs(nullptr);
    IGridDialogs::TListUsageData data;
    data.Settings.AllLists = {"A", "B", "C", "D"};
    data.Settings.GridInsightAutoFill = false;
    data.Settings.GridInsightList = QStringLiteral("D");
    data.Settings.GridInsightMinScore = 30;
    // Deliberately not in the order of AllLists: the searched side must keep C before A, while the
    // available side gets the rest, B and D, in the order of AllLists.
    data.Searched = {"C", "A"};
    data.DefaultList = QStringLiteral("A");
    QStringList src, dst;
    QString def, insightList;
    int page = -1;
    bool substringShown = false, scoreEnabled = false;
    QString scoreLabel;
    // ListUsage blocks in a modal loop, so this is queued beforehand and runs inside that loop. It
    // copies the controls' state into locals for checking after the dialog has closed, and its
    // accept() is what lets ListUsage return.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TListUsageDi*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        src = Rows(d->SrcList);
        dst = Rows(d->DstList);
        def = d->DefList->currentText();
        insightList = d->GridInsightList->currentText();
        page = d->PageControl1->currentIndex();
        substringShown = d->GridInsightSubstringLen->isVisibleTo(d);
        scoreLabel = d->GridInsightLab2->buddy() ? QStringLiteral("buddy") : QString();
        scoreEnabled = d->GridInsightScore->isEnabled();
        // Differs from the 30 passed in, so the answer can only hold 45 if it was read back from
        // the controls.
        d->GridInsightScore->setValue(45);
        d->accept();
    });
    const auto answer = dialogs.ListUsage(*e.grid, data, 2);
    EXPECT_EQ(src, (QStringList{"B", "D"}));
    EXPECT_EQ(dst, (QStringList{"C", "A"}));
    EXPECT_EQ(def, QStringLiteral("A"));
    EXPECT_EQ(insightList, QStringLiteral("D"));
    EXPECT_EQ(page, 2);
    // The checker reads the run length: its box is offered; the label's
    // "&" is a mnemonic of the score box, not a letter of its text.
    EXPECT_TRUE(substringShown);
    EXPECT_EQ(scoreLabel, QStringLiteral("buddy"));
    EXPECT_TRUE(scoreEnabled);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->Settings.GridInsightMinScore, 45);
    EXPECT_EQ(answer->Searched, (QStringList{"C", "A"}));
}
