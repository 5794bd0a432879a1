// List updates on the thread pool: when the wait window shows, what a
// cancel leaves, how a task's failure comes back, and the pasted-batch rules.

#include "ListHelpers.h"
#include "TestSupport.h"

#include "base/CodePages.h"
#include "base/WordStringLists.h"
#include "wordlists/ListUpdate.h"
#include "wordlists/WordListChange.h"

#include <QDir>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace qlx;
using qlx::test::FileBytes;
using qlx::test::MakeList;
using qlx::test::TempFile;

namespace {

// A window side whose clock moves 40 ms with every pump.
struct FakeUi : IListUpdateUi {
    // Milliseconds of the fake clock. Just Pump moves it, so the moment the window shows depends
    // on the number of pumps and not on the speed of the machine.
    int64_t now = 0;
    // inputPumps counts the pumps made while the wait window is shown; the difference from pumps
    // is the time before it.
    int shows = 0, pumps = 0, inputPumps = 0;
    bool began = false, ended = false;
    std::atomic<bool> cancel{false};
    // Runs at the end of each pump, after the clock has moved, and lets a test act in the middle
    // of an update.
    std::function<void()> onPump;

    void Begin() override { began = true; }
    void ShowWait() override { ++shows; }
    void Pump(bool shown) override
    {
        ++pumps;
        if (shown)
            ++inputPumps;
        now += kListUpdatePollMs;
        if (onPump)
            onPump();
    }
    bool Cancelled() const override { return cancel; }
    void End() override { ended = true; }
    TListUpdateClock Clock()
    {
        // The returned clock reads this object's counter, so the FakeUi must outlive the update
        // that uses it.
        return [this] {
            return now;
        };
    }
};

// Waits (bounded) until pred holds.
template <typename Pred> bool WaitUntil(Pred pred)
{
    return qlx::test::WaitPatiently(pred);
}

} // namespace

TEST(RunListUpdate, TheWaitWindowShowsOnlyAfterHalfASecondAndOnce)
{
    {
        FakeUi ui;
        // The task returns at once, so no wait window is due, but Begin and End must still be
        // called.
        RunListUpdate([](const std::atomic<bool>&) {}, {}, ui, ui.Clock());
        EXPECT_EQ(ui.shows, 0);
        EXPECT_TRUE(ui.began);
        EXPECT_TRUE(ui.ended);
    }
    {
        FakeUi ui;
        // Atomic because the pump hook writes it while the task reads it on a pool thread.
        std::atomic<int> seen{0};
        ui.onPump = [&] {
            seen = ui.pumps;
        };
        // The task ends once the fake clock has passed one second.
        RunListUpdate([&](const std::atomic<bool>&) { WaitUntil([&] { return seen >= 26; }); }, {}, ui, ui.Clock());
        // The task holds out for 26 pumps of 40 ms, which is 1040 ms, well past the half second,
        // and the window is still shown just once.
        EXPECT_EQ(ui.shows, 1);
        // Before the window showed, the pumps took no user input.
        EXPECT_LT(ui.inputPumps, ui.pumps);
        // Half a second in steps of 40 ms is 12 whole pumps, the least that must pass without user
        // input.
        EXPECT_GE(ui.pumps - ui.inputPumps, kListUpdateShowMs / kListUpdatePollMs);
    }
}

TEST(RunListUpdate, ACancelDuringTheSecondListLeavesTheThirdUntouched)
{
    // The update takes plain pointers, so this vector keeps the lists alive. The bytes of each
    // file are kept to compare whole files afterwards, not just words.
    std::vector<std::unique_ptr<TWordList>> owned;
    std::vector<TWordList*> lists;
    std::vector<QByteArray> before;
    for (int k = 0; k < 3; ++k) {
        owned.push_back(
            MakeList(TempFile(QStringLiteral("three%1.lst").arg(k)), kCharsetUTF8, {{"casa", 50}, {"perro", 20}}));
        lists.push_back(owned.back().get());
        before.push_back(FileBytes(lists.back()->FileName));
    }
    std::atomic<int> current{-1};
    std::atomic<bool> inSecond{false};
    // Stops the second list in the middle of its rewrite until the cancel has reached it. The hook
    // sets inSecond, the next pump turns that into ui.cancel, and the update passes it on as
    // WantsCancel, which frees the hook. Without the wait the rewrite could finish before any pump
    // saw the flag.
    SetRewriteFaultHook([&](TRewriteStage stage, int) {
        if (stage == TRewriteStage::Block && current == 1 && !inSecond) {
            inSecond = true;
            WaitUntil([&] { return lists[1]->WantsCancel.load(); });
        }
    });
    FakeUi ui;
    ui.onPump = [&] {
        ui.cancel = inSecond.load();
    };
    TScoredWordStringList add;
    // The last character carries the score: code 30 is score 30.
    add.AddWord(QStringLiteral("cosa") + QChar(char16_t(30)));
    RunListUpdate(
        [&](const std::atomic<bool>& cancelled) {
            // The flag is tested before each list, so after the cancel in list 1 the loop ends and
            // list 2 is not opened for change.
            for (int k = 0; k < 3 && !cancelled; ++k) {
                // Set before the change starts, since the hook uses it to tell which list is being
                // rewritten.
                current = k;
                lists[size_t(k)]->ChangeList(&add, nullptr, true, false, false, false);
            }
        },
        lists, ui, ui.Clock());
    // The hook is global and refers to local variables, so it has to be cleared before they go out
    // of scope.
    SetRewriteFaultHook({});
    EXPECT_NE(FileBytes(lists[0]->FileName), before[0]);
    EXPECT_EQ(FileBytes(lists[1]->FileName), before[1]);
    EXPECT_EQ(FileBytes(lists[2]->FileName), before[2]);
    EXPECT_EQ(lists[0]->GetWordScore(QStringLiteral("cosa")), 30);
    // -1 is the answer for a word the list does not hold.
    EXPECT_EQ(lists[1]->GetWordScore(QStringLiteral("cosa")), -1);
}

TEST(RunListUpdate, ATaskFailureReachesTheCallerAndASecondUpdateIsRefused)
{
    FakeUi ui;
    try {
        // The exception is thrown inside the task and must arrive at the caller with its type and
        // message intact.
        RunListUpdate([](const std::atomic<bool>&) { throw SimpleMessageException(QStringLiteral("disco lleno")); }, {},
                      ui, ui.Clock());
        ADD_FAILURE() << "no exception";
    } catch (const SimpleMessageException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("disco lleno"));
    }
    EXPECT_TRUE(ui.ended);
    // A failed update must also clear the running state, or the next one would be refused.
    EXPECT_FALSE(ListUpdateRunning());

    FakeUi outer, inner;
    bool refused = false, sawRunning = false;
    std::atomic<bool> release{false};
    // The second update is tried from inside a pump of the first, while the outer task is still
    // waiting. Release is set after the attempt, so the outer task does not end before it.
    outer.onPump = [&] {
        sawRunning = ListUpdateRunning();
        try {
            RunListUpdate([](const std::atomic<bool>&) {}, {}, inner, inner.Clock());
        } catch (const SimpleMessageException&) {
            refused = true;
        }
        release = true;
    };
    RunListUpdate([&](const std::atomic<bool>&) { WaitUntil([&] { return release.load(); }); }, {}, outer,
                  outer.Clock());
    EXPECT_TRUE(sawRunning);
    EXPECT_TRUE(refused);
    // The refusal comes before Begin, so the inner window side is never touched.
    EXPECT_FALSE(inner.began);
}

TEST(PastedWords, TableOfBatchRules)
{
    struct Case {
        const char* name;
        QString text;
        bool trim;
        std::vector<TPastedWord> expect;
    };
    // A number after the semicolon is the score, and an empty one gives the default. In "emu;x"
    // the tail is no number, so it stays part of the word. Repeats are dropped by exact case. A
    // question mark is accepted at the end but not inside, two underscores become one blank, and
    // scores are held to 0 to 100, so 150 gives 100 and -5 gives 0.
    const std::vector<Case> cases = {
        {"scores", "cat;70\ndog;\nemu;x", false, {{"cat", 70}, {"dog", 50}, {"emu;x", 50}}},
        {"once per batch", "sol\nsol\nSol", false, {{"sol", 50}, {"Sol", 50}}},
        {"refused", QString(50, u'a') + "\na*b\na?b\nab?\n \n", false, {{"ab?", 50}}},
        {"49 letters with separators", QString(49, u'a') + "-b", false, {}},
        {"underscores and spaces", "nueva__york;20", false, {{"nueva york", 20}}},
        {"score clamped", "alto;150\nbajo;-5", false, {{"alto", 100}, {"bajo", 0}}},
        {"trimmed punctuation", "¡hola!;30", true, {{"hola", 30}}},
    };
    // The 50 passed here is the default score, which is why words without a number expect it.
    for (const Case& c : cases)
        EXPECT_EQ(ParsePastedWords(c.text, 50, c.trim), c.expect) << c.name;
}
