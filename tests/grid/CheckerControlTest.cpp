// The grid's side of the background checker: the wait after edits, starting
// and re-running, findings taken on the main thread, pausing while the
// checker waits in a main-thread call, and forced letters.

#include "EditFakes.h"

#include "TestSupport.h"

#include "grid/History.h"
#include "platform/Event.h"
#include "platform/Synchronize.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <thread>
#include <tuple>

using namespace qlx;
using namespace qlx::test;

namespace {

// A checker whose findings the test sets; it runs no thread.
class ScriptedChecker : public TBackgroundFillerPort {
public:
    void WaitStop() override { ++stops; }
    // Only the first call gets true. Later calls find QuitEnd already set and return false, so a
    // caller can tell that the end was requested before.
    bool WaitEnd() override
    {
        if (WantingQuit == QuitEnd)
            return false;
        WantingQuit = QuitEnd;
        return true;
    }
    TFail GetStatus() const override { return TFail::FNoFit; }
    void Start() override { ++starts; }
    // No thread exists that could still be busy, so the checker reports itself as suspended from
    // the start and a re-run can go through ResumeEvent.
    bool GetEventSuspended() const override { return true; }
    void ResumeEvent() override { ++resumes; }
    // Hands out a copy, so next keeps its contents and a test can deliver the same findings
    // several times without setting them again.
    std::unique_ptr<TCheckerStatusList> TakeFindings() override
    {
        auto l = std::make_unique<TCheckerStatusList>(next);
        return l;
    }
    TCheckerStatusList next;
    // These count the grid's calls. Starts and resumes are kept apart so that a test can tell a
    // new run from the re-run of an existing checker.
    int stops = 0, starts = 0, resumes = 0;
};

// A checker thread that makes one pass: it hands its findings to the main
// thread through a synchronous call, then waits for the next pass or its end.
class ThreadChecker : public TBackgroundFillerPort {
public:
    // The counters live outside the checker, so a test can still read them after the grid has
    // destroyed it.
    struct Counters {
        std::atomic<int> calls{0};
        std::atomic<int> takes{0};
    };
    ThreadChecker(TGrid& g, Counters& c)
        : grid(g)
        , counters(c)
    {
    }
    // Sets resume first, so the thread passes its wait as soon as it gets there, then serves
    // main-thread calls until the thread body is done. A join without that loop would hang if the
    // thread were still blocked in Synchronize. The loop ends only when finished is set, so Start
    // must have been called.
    ~ThreadChecker() override
    {
        WantingQuit = QuitEnd;
        resume.Set();
        while (!finished.IsSet())
            CheckSynchronize(10);
        if (thread.joinable())
            thread.join();
    }
    void Start() override
    {
        NotRunning = false;
        thread = std::thread([this] {
            // Blocks the thread until the main thread runs the lambda in CheckSynchronize. Both
            // the count and the grid's update therefore happen on the main thread.
            Synchronize([this] {
                ++counters.calls;
                grid.BackgroundFillerUpdate();
            });
            // Set only after the synchronous call has returned, so whoever sees stopped knows that
            // the findings of this pass have been offered to the grid.
            stopped.Set();
            resume.Wait();
            finished.Set();
        });
    }
    // Waits for the end of the pass while still running queued main-thread calls. A plain wait
    // would deadlock, because the thread may be waiting for this very thread to serve its call.
    void WaitStop() override
    {
        WantPause = true;
        WantingQuit = QuitStopPass;
        while (!stopped.IsSet())
            CheckSynchronize(10);
    }
    bool WaitEnd() override
    {
        if (WantingQuit == QuitEnd)
            return false;
        WantingQuit = QuitEnd;
        // The pass must be over before resume is set. The thread is only released here; joining it
        // is left to the destructor.
        while (!stopped.IsSet())
            CheckSynchronize(10);
        resume.Set();
        return true;
    }
    TFail GetStatus() const override { return TFail::FOK; }
    std::unique_ptr<TCheckerStatusList> TakeFindings() override
    {
        // The list is empty on purpose: the tests ask only whether the grid took the results, not
        // what it does with them.
        ++counters.takes;
        return std::make_unique<TCheckerStatusList>();
    }

    TGrid& grid;
    Counters& counters;
    std::thread thread;
    // The events mark the thread's stages in order: stopped is set by the thread when its pass is
    // over, resume by the main thread to let it go on, and finished by the thread as its last act.
    Event stopped, resume, finished;
};

// A host whose checker options are on and name one list.
// A host whose checker runs on one list of its own, which it has open (the
// list is only passed on to the checker factories, never read).
void ListOne(FakeGridHost& host)
{
    host.insight.Enabled = true;
    host.insight.GridSettings = false;
    host.insight.WordList = QStringLiteral("list");
    host.namedList = reinterpret_cast<TWordList*>(&host);
}

// Builds a finding for the slot that starts at the 1-based square (x, y) and runs right or down.
// Finding(1, 2, 2, false, ...) covers (1, 2) and (1, 3). The colour is the same for each finding,
// so two of them differ only by slot and message.
TCheckerStatus Finding(int x, int y, int len, bool across, const QString& msg)
{
    TCheckerStatus s;
    s.Slot.xx = x;
    s.Slot.yy = y;
    s.Slot.Horiz = across;
    s.Slot.SlotLen = len;
    for (int i = 0; i < len; ++i)
        s.Slot.GridSquares.push_back(across ? QPoint(x + i, y) : QPoint(x, y + i));
    s.Msg = msg;
    s.Color = 0xFF;
    return s;
}

// A grid whose checker comes from a factory that counts what it made.
struct CheckerGrid : EditGrid {
    int made = 0;
    // The grid owns the checker. This pointer is valid only while the grid keeps it, and is null
    // until the factory has run.
    ScriptedChecker* last = nullptr;
    explicit CheckerGrid(const std::vector<QString>& rows)
        : EditGrid(int(rows.size()), int(rows[0].size()), rows)
    {
        // Leaves the grid without a checker, so the first start has to go through the counting
        // factory below.
        grid->SetBackgroundFiller(nullptr);
        grid->SetBackgroundFillerFactory([this](TGrid&, int, const std::vector<TWordList*>&) {
            ++made;
            auto c = std::make_unique<ScriptedChecker>();
            last = c.get();
            return c;
        });
    }
};

} // namespace

// The checker needs a list to search: a host that names one.
namespace {
// Fills in the options before attaching the host, so the grid never meets this host without its
// list.
struct ListGrid : CheckerGrid {
    FakeGridHost named;
    explicit ListGrid(const std::vector<QString>& rows)
        : CheckerGrid(rows)
    {
        ListOne(named);
        grid->SetHost(&named);
    }
};
} // namespace

TEST(CheckerControl, FiveEditsInTheWaitGiveOneRun)
{
    ListGrid e({"#....", ".....", "....."});
    e->SetCursorPos({1, 2});
    e.Type(QStringLiteral("ABCDE"));
    QTimer* timer = e->ChangeTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), 400);
    EXPECT_EQ(e.made, 0);
    // Calls the timer's handler directly instead of waiting 400 ms. The handler also stops the
    // timer and makes the one checker for all five letters.
    e->ChangeTimerTimer();
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(e.made, 1);
    EXPECT_EQ(e.last->starts, 1);
    // The next wait re-runs the same checker.
    e.Type(QStringLiteral("F"));
    // An edit during a run asks the checker to stop its pass at once; the new run waits for the
    // timer.
    EXPECT_EQ(e.last->WantingQuit, TBackgroundFillerPort::QuitStopPass);
    EXPECT_TRUE(e.last->WantPause);
    e->ChangeTimerTimer();
    EXPECT_EQ(e.made, 1);
    EXPECT_EQ(e.last->resumes, 1);
    EXPECT_FALSE(e.last->WantPause);
}

TEST(CheckerControl, DisabledOptionsOnlyStyleCheck)
{
    ListGrid e({"AB#", "CD#", "###"});
    e.named.insight.Enabled = false;
    // With the checker off, the timer's handler must still run the style check. The 2 by 2 group
    // of letters then gets a status colour although no checker was made.
    e->Fill().StyleCheckSet = DefaultStyleCheckSet(TStyleCheck::Check_2);
    e->GridChanged(false);
    e->ChangeTimerTimer();
    EXPECT_EQ(e.made, 0);
    EXPECT_NE(e->GetSq(1, 1)->StatusColor(), clNone);
}

TEST(CheckerControl, AnEmptyGridNeverStartsOne)
{
    // Neither a letter nor a block is set, which counts as empty. One block is enough to get a
    // checker, as the grids with a single # in other tests show.
    ListGrid e({"...", "...", "..."});
    e->ChangeTimerTimer();
    EXPECT_EQ(e.made, 0);
    e->ReStartBackgroundFiller();
    EXPECT_EQ(e.made, 0);
}

TEST(CheckerControl, UnchangedFindingsRedrawNothingAndVanishedOnesTheirSquares)
{
    ListGrid e({"#....", ".....", "....."});
    e->PutChar(QStringLiteral("A"), e->GetSq(2, 1));
    e->ChangeTimerTimer();
    ASSERT_NE(e.last, nullptr);
    // The first finding covers (2, 1) to (5, 1), the second (1, 2) and (1, 3). They share no
    // square, so each redraw below can be traced to one of them.
    e.last->next.Items
        = {Finding(2, 1, 4, true, QStringLiteral("no fit")), Finding(1, 2, 2, false, QStringLiteral("x"))};
    e->BackgroundFillerUpdate();
    ASSERT_NE(e->GridSlotStatus(), nullptr);
    EXPECT_EQ(e->GridSlotStatus()->Items.size(), 2u);

    // Clears what the first update drew, so that only redraws caused by the repeated findings
    // would show.
    e.view.redrawn.clear();
    e.view.fullRedraws = 0;
    e->BackgroundFillerUpdate(); // the same findings again
    EXPECT_TRUE(e.view.redrawn.empty());
    EXPECT_EQ(e.view.fullRedraws, 0);

    e.last->next.Items = {Finding(2, 1, 4, true, QStringLiteral("no fit"))};
    e->BackgroundFillerUpdate();
    bool vanished = false;
    // The dropped finding ended at (1, 3), so that square must be redrawn to lose its mark. A
    // rectangle with equal corners stands for one square.
    for (const QRect& r : e.view.redrawn)
        vanished = vanished || r == QRect(QPoint(1, 3), QPoint(1, 3));
    EXPECT_TRUE(vanished);
    for (const QRect& r : e.view.redrawn)
        EXPECT_FALSE(r == QRect(QPoint(3, 1), QPoint(3, 1))); // the unchanged finding's square
}

TEST(CheckerControl, ReRunOnAnEmptyGridDropsFindings)
{
    ListGrid e({"#..", "...", "..."});
    e->ChangeTimerTimer();
    e.last->next.Items = {Finding(2, 1, 2, true, QStringLiteral("x"))};
    e->BackgroundFillerUpdate();
    // The block was all that kept the grid from being empty. Once it is gone there is nothing to
    // check, so the re-run must drop the old findings rather than keep them.
    e->GetSq(1, 1)->SetBlockType(TBlock::NonBlock);
    e->ReRunBackgroundFiller();
    EXPECT_EQ(e->GridSlotStatus(), nullptr);
}

TEST(CheckerControl, PauseReturnsWhileTheCheckerWaitsInAMainThreadCall)
{
    FakeGridHost host;
    ListOne(host);
    ThreadChecker::Counters counters;
    EditGrid e(3, 3, {"A..", "...", "..."});
    e->SetBackgroundFiller(nullptr);
    e->SetHost(&host);
    e->SetBackgroundFillerFactory(
        [&](TGrid& g, int, const std::vector<TWordList*>&) { return std::make_unique<ThreadChecker>(g, counters); });
    e->ReStartBackgroundFiller();
    ASSERT_NE(e->BackgroundFiller(), nullptr);
    // The thread now sits in its synchronous call; nobody drains the queue
    // until the pause does.
    while (PendingSynchronizeCount() == 0)
        std::this_thread::yield();
    // The pause itself has to serve the waiting call, as the main thread does nothing else here.
    // Serving it runs the update, which takes the findings once.
    e->PauseBackgroundFiller();
    EXPECT_EQ(counters.calls, 1);
    EXPECT_EQ(counters.takes, 1);
    // The pass is already over, so ending the checker only has to release the thread from its wait
    // on resume before it is destroyed.
    EXPECT_TRUE(e->ClearBackgroundFiller(true));
    EXPECT_EQ(e->BackgroundFiller(), nullptr);
}

TEST(CheckerControl, DestroyingDropsLateResults)
{
    FakeGridHost host;
    ListOne(host);
    // Declared before the grid, since the checker holds a reference to the counters until the grid
    // has destroyed it.
    ThreadChecker::Counters counters;
    auto g = std::make_unique<TGrid>(2, 2, &host);
    Paint(*g, {"A.", ".."});
    g->SetBackgroundFillerFactory([&](TGrid& grid, int, const std::vector<TWordList*>&) {
        return std::make_unique<ThreadChecker>(grid, counters);
    });
    g->ReStartBackgroundFiller();
    while (PendingSynchronizeCount() == 0)
        std::this_thread::yield();
    // The grid goes while the checker waits in its call: the call is served
    // so the checker can end, and its results are not taken.
    g.reset();
    // The call count rises before the update is entered, so 1 proves that the queued call ran,
    // while 0 takes proves that the grid ignored it.
    EXPECT_EQ(counters.calls, 1);
    EXPECT_EQ(counters.takes, 0);
    EXPECT_EQ(PendingSynchronizeCount(), 0);
}

TEST(CheckerControl, ForcedLettersUndoInOneStep)
{
    ListGrid e({"#AB", "...", "..."});
    e.named.insight.Forced = true;
    e->ChangeTimerTimer();
    ASSERT_NE(e.last, nullptr);
    // Indexed by column first, as Forced[x - 1][y - 1]; a 0 leaves the square without a forced
    // letter.
    e.last->next.Forced.assign(3, std::vector<char16_t>(3, 0));
    e.last->next.Forced[0][1] = u'X'; // (1, 2)
    e.last->next.Forced[2][2] = u'Y'; // (3, 3)
    e->BackgroundFillerUpdate();
    EXPECT_EQ(e->GetSq(1, 2)->ForcedStatus(), u'X');
    e->HistList()->SetEndOp(true);
    // Ctrl+Return writes all forced letters into the grid. Both squares must change, though they
    // share neither a row nor a column.
    EXPECT_TRUE(e.Key(VK_RETURN, Ctrl()));
    EXPECT_EQ(e->GetSq(1, 2)->LetterText(), QStringLiteral("X"));
    EXPECT_EQ(e->GetSq(3, 3)->LetterText(), QStringLiteral("Y"));
    EXPECT_EQ(e->GetSq(1, 2)->ForcedStatus(), 0);
    // A single undo has to blank both squares, which shows that the letters were recorded as one
    // operation.
    e.UndoOp();
    EXPECT_TRUE(e->GetSq(1, 2)->IsBlank());
    EXPECT_TRUE(e->GetSq(3, 3)->IsBlank());
}

TEST(CheckerControl, IndicatorColourFollowsTheVerdict)
{
    FakeGridHost host;
    TGrid g(2, 2, &host);
    Paint(g, {"..", ".#"});
    g.SetCursorPos({2, 2}); // not a letter square: the grid's verdict shows
    g.SetFillStatusIndicator(TFail::FOK);
    EXPECT_EQ(host.checkerColor, 0x008000u);
    g.SetFillStatusIndicator(TFail::FUnknown);
    EXPECT_EQ(host.checkerColor, 0x808080u);
    g.PutChar(QStringLiteral("A"), g.GetSq(1, 1));
    g.SetCursorPos({1, 1});
    // The square says FNoFit while the grid is told FOK just after. Without the square's own
    // verdict the colour would be 0x008000 again, as in the first check.
    g.GetSq(1, 1)->SetFillStatus(TFail::FNoFit);
    g.SetFillStatusIndicator(TFail::FOK); // the cursor square's own verdict shows
    EXPECT_EQ(host.checkerColor, 0x000080u);
}

TEST(CheckerControl, StatusBarJoinsTheFindingsThroughTheCursorAndClearsOnlyItsOwn)
{
    ListGrid e({"#....", ".....", "....."});
    e->PutChar(QStringLiteral("A"), e->GetSq(2, 1));
    e->ChangeTimerTimer();
    ASSERT_NE(e.last, nullptr);
    // The slots cross at (3, 1), where the first two findings meet and their texts are joined in
    // list order. The last two are identical, to test that a repeated text is shown once.
    e.last->next.Items
        = {Finding(2, 1, 4, true, QStringLiteral("sin ajuste")), Finding(3, 1, 3, false, QStringLiteral("repetida")),
           Finding(1, 2, 5, true, QStringLiteral("otra")), Finding(1, 2, 5, true, QStringLiteral("otra"))};
    e->BackgroundFillerUpdate();
    // The cases run in order on one grid, and each starts from the status that the one before it
    // left.
    const struct {
        QPoint cursor;
        const char* before; // the status message shown before the move
        const char* want;
    } cases[] = {
        {{3, 1}, "", "sin ajuste; repetida"},
        {{2, 1}, "", "sin ajuste"},
        {{1, 1}, "", ""}, // a block: its own text goes
        {{3, 1}, "", "sin ajuste; repetida"},
        {{5, 3}, "guardado", "guardado"}, // a message from elsewhere stays
        {{1, 2}, "", "otra"}, // the same text twice in a row shows once
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.want);
        // An empty before keeps the previous status instead of clearing it. That is how the case
        // at (1, 1) shows the grid removing its own text.
        if (*c.before)
            e.named.status = QString::fromLatin1(c.before);
        e->SetCursorPos(c.cursor);
        e->UpdateStatus();
        EXPECT_EQ(e.named.status, QString::fromLatin1(c.want));
        EXPECT_EQ(e.named.position, QStringLiteral("%1 : %2").arg(c.cursor.x()).arg(c.cursor.y()));
    }
}

TEST(CheckerControl, StatusBarOfAWordSearchNamesTheKeywordsUnderTheCursor)
{
    ListGrid e({".....", ".....", "....."});
    e->Kind().PuzzleStyle = TPuzzleStyle::pzWordSearch;
    // UNO runs across the first row from (1, 1) to (3, 1) and DOS down the second column from (2,
    // 1) to (2, 3), so both pass through (2, 1).
    for (auto [word, from, to] :
         {std::tuple{"UNO", QPoint(1, 1), QPoint(3, 1)}, std::tuple{"DOS", QPoint(2, 1), QPoint(2, 3)}}) {
        auto k = std::make_unique<TKeyWord>();
        k->KWord = QString::fromLatin1(word);
        k->StartP = from;
        k->EndP = to;
        e->KeyWords.push_back(std::move(k));
    }
    const struct {
        QPoint cursor;
        const char* want;
    } cases[] = {{{2, 1}, "UNO, DOS"}, {{1, 1}, "UNO"}, {{5, 3}, ""}};
    for (const auto& c : cases) {
        e->SetCursorPos(c.cursor);
        e->UpdateStatus();
        EXPECT_EQ(e.named.status, QString::fromLatin1(c.want)) << c.want;
    }
}

namespace {

// A usage dialog that answers with the settings a case gives.
struct UsageAnswer : FakeDialogs {
    TListUsageSettings next;
    // Answers as a user who accepts the dialog: the incoming data comes back with only its
    // Settings replaced.
    std::optional<TListUsageData> ListUsage(TGrid&, const TListUsageData& d, int) override
    {
        TListUsageData out = d;
        out.Settings = next;
        return out;
    }
};
struct UsageCheckerGrid : CheckerGrid {
    FakeGridHost usageHost;
    UsageAnswer answer;
    explicit UsageCheckerGrid(const std::vector<QString>& rows)
        : CheckerGrid(rows)
    {
        ListOne(usageHost);
        usageHost.listUsage = TListUsageSettings{};
        grid->SetHost(&usageHost);
        grid->SetDialogs(&answer);
    }
};

// When puzzleSettings is true the other three values have no effect on the checker, which the last
// case of the test below relies on.
TListUsageSettings Insight(bool puzzleSettings, const char* list, int score, int substring)
{
    TListUsageSettings s;
    s.GridInsightAutoFill = puzzleSettings;
    s.GridInsightList = QString::fromLatin1(list);
    s.GridInsightMinScore = score;
    s.GridInsightSubStringLength = substring;
    return s;
}

} // namespace

TEST(CheckerControl, ListUsageRestartsTheCheckerOnceWhenWhatItReadsChanged)
{
    const struct {
        const char* name;
        TListUsageSettings before, after;
        int restarts;
    } cases[] = {
        {"fixed settings unchanged", Insight(false, "A", 30, 4), Insight(false, "A", 30, 4), 0},
        {"fixed to puzzle settings", Insight(false, "A", 30, 4), Insight(true, "A", 30, 4), 1},
        {"puzzle to fixed settings", Insight(true, "A", 30, 4), Insight(false, "A", 30, 4), 1},
        {"another fixed list", Insight(false, "A", 30, 4), Insight(false, "B", 30, 4), 1},
        {"another fixed score", Insight(false, "A", 30, 4), Insight(false, "A", 31, 4), 1},
        {"puzzle settings, fixed values ignored", Insight(true, "A", 30, 4), Insight(true, "B", 50, 2), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The block keeps the grid from counting as empty; otherwise no checker would be made
        // whatever the settings.
        UsageCheckerGrid e({"#..", "...", "..."});
        e.usageHost.listUsage = c.before;
        e.answer.next = c.after;
        const int before = e.made;
        EXPECT_TRUE(e->ChangeListUsage(2));
        EXPECT_EQ(e.made, before); // queued: after the dialog has gone
        // The restart is queued, so events must be processed before counting. The second round
        // runs whatever the first one queued, so a second restart would be counted too.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_EQ(e.made - before, c.restarts);
    }
}
