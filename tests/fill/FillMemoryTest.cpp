// A fill's memory: the cap it takes from the machine and the grid, the
// stores that give up growing when it is reached (dead ends, stored fills),
// and the drawing that never piles up behind a window slower than the search.

#include "TestSupport.h"
#include "tests/fill/HeadlessHost.h"

#include "base/OSProcs.h"
#include "base/Random.h"
#include "fill/AutoFill.h"
#include "fill/FillMemory.h"
#include "fill/WordSlot.h"
#include "platform/Synchronize.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>

#include <chrono>
#include <thread>

using namespace qlx;
using namespace qlx::test;

namespace {

constexpr uint64_t MiB = uint64_t(1) << 20;

// The machine's memory as the engine reads it, for the test's length.
class AvailableMemory {
public:
    explicit AvailableMemory(uint64_t availKb)
    {
        m_file = test::TempDir() + QStringLiteral("/meminfo");
        QFile f(m_file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("MemTotal: %1 kB\nMemAvailable: %2 kB\n").arg(2 * availKb).arg(availKb).toUtf8());
        f.close();
        SetMemInfoFile(m_file);
    }
    ~AvailableMemory() { SetMemInfoFile(QStringLiteral("/proc/meminfo")); }

private:
    QString m_file;
};

// Every word of length len over the letters.
using qlx::test::AllWords;

} // namespace

TEST(FillMemory, CapIsHalfTheAvailableMemoryButNeverBelowWhatOneWorkerNeeds)
{
    struct Case {
        uint64_t available, data, cap;
    };
    for (const Case c : {
             Case{16000 * MiB, 40 * MiB, 8000 * MiB}, // a large machine: half of what it has
             Case{100 * MiB, 40 * MiB, 3 * 40 * MiB + MiB}, // short of memory: one worker's search
             Case{0, 0, MiB}, // nothing known: room for the stores only
             Case{uint64_t(64) << 30, 2 * MiB, uint64_t(32) << 30}, // above 32 bits
         }) {
        SCOPED_TRACE(c.available);
        EXPECT_EQ(TFillMemory::CapFor(c.available, c.data), c.cap);
    }
}

TEST(FillMemory, TakeRefusesWhatDoesNotFitAndGiveNeverGoesBelowNothing)
{
    TFillMemory m;
    m.SetCap(1000);
    EXPECT_TRUE(m.Take(600));
    EXPECT_FALSE(m.Take(401));
    EXPECT_EQ(m.Used(), 600u);
    EXPECT_TRUE(m.Fits(400));
    EXPECT_TRUE(m.Take(400));
    m.Force(50); // what the search cannot do without passes the cap
    EXPECT_EQ(m.Used(), 1050u);
    EXPECT_FALSE(m.Fits(1));
    m.Give(2000);
    EXPECT_EQ(m.Used(), 0u);
}

TEST(FillMemory, DeadEndsWithoutRoomDropWhatTheyHoldAndRecordNoMore)
{
    TFillMemory m;
    m.SetCap(4096);
    {
        TDeadEnds d;
        d.SetMemory(&m);
        int kept = 0;
        for (int32_t rec = 0; rec < 1000; ++rec) {
            const uint64_t keys[2] = {TDeadEnds::Key(0, rec), TDeadEnds::Key(1, rec)};
            if (!d.Add(keys, 2))
                break;
            ++kept;
        }
        // Some fit; the one that did not emptied the store and gave its
        // memory back, and nothing is recorded afterwards.
        EXPECT_GT(kept, 0);
        EXPECT_LT(kept, 1000);
        EXPECT_TRUE(d.GaveUp());
        EXPECT_EQ(d.Count(), 0u);
        EXPECT_EQ(m.Used(), 0u);
        EXPECT_TRUE(m.Degraded());
        const uint64_t again[1] = {TDeadEnds::Key(0, 0)};
        EXPECT_FALSE(d.Add(again, 1));
        EXPECT_FALSE(d.AnyWith(again[0], [](const uint64_t*, int) { return true; }));
    }
    m.Reset(4096);
    {
        TDeadEnds d;
        d.SetMemory(&m);
        const uint64_t keys[2] = {TDeadEnds::Key(0, 1), TDeadEnds::Key(1, 2)};
        ASSERT_TRUE(d.Add(keys, 2));
        const uint64_t held = m.Used();
        EXPECT_GT(held, 0u);
        // A helper's copy starts empty and counts against the same memory.
        TDeadEnds copy(d);
        EXPECT_EQ(copy.Count(), 0u);
        ASSERT_TRUE(copy.Add(keys, 2));
        EXPECT_EQ(m.Used(), 2 * held);
        TDeadEnds moved(std::move(copy));
        EXPECT_EQ(moved.Count(), 1u);
        EXPECT_EQ(m.Used(), 2 * held);
    }
    // Every store gave back what it held when it went.
    EXPECT_EQ(m.Used(), 0u);
}

TEST(FillMemory, ASeriesOnAMachineShortOfMemoryStopsKeepingFillsButGoesOn)
{
    // 1 kB available: the cap is the room of one worker's search, about a
    // megabyte of stored fills; a series of 8,000 fills would need more.
    AvailableMemory avail(1);
    HeadlessHost host;
    TAutoFillOptions o;
    o.RefillNumLarge = 8000;
    TAutoFill f(&host, TFillGridDef::FromRows({"...", "...", "..."}), LinesFillWords(AllWords("ABCD", 3)), o);
    f.Start();
    ASSERT_TRUE(PumpUntil(f, [&] { return host.Querying; }));
    host.Querying = false;
    const int shownBefore = host.FoundCount;
    f.FillStateChange(fcNextLarge, false);
    ASSERT_TRUE(PumpUntil(f, [&] { return host.Querying || host.Finished; }));
    ASSERT_TRUE(host.Querying);
    EXPECT_EQ(host.FoundCount, shownBefore + 1);
    EXPECT_TRUE(f.Memory().Degraded());
    const int kept = f.StoredFills();
    EXPECT_GT(kept, 100);
    EXPECT_LT(kept, 8001);
    EXPECT_LE(f.Memory().Used(), f.Memory().Cap());
    // The newest fill is the one shown, as without the cap.
    EXPECT_EQ(f.FillShowingNum.load(), kept);
    for (const auto& [i, text] : f.FillLetters(kept))
        EXPECT_EQ(host.Letters[i], text) << i;
    f.FillStateChange(fcAccept, false);
    f.WaitFor();
    EXPECT_TRUE(host.Outcome.Accepted);
}

TEST(FillMemory, DrawingsWaitingForTheWindowNeverPileUp)
{
    // A long search (200 six-letter words over six letters seldom make a
    // square of six by six) while the window serves nothing: at most one
    // drawing waits, with the newest letters.
    AvailableMemory avail(1);
    HeadlessHost host;
    QStringList words;
    TRandom gen(7);
    while (words.size() < 200) {
        QString w;
        for (int k = 0; k < 6; ++k)
            w += QChar(u'A' + gen.Below(6));
        if (!words.contains(w))
            words << w;
    }
    TAutoFillOptions o;
    o.Restarts = false;
    o.LearnDeadEnds = false;
    o.BackJump = false;
    TAutoFill f(&host, TFillGridDef::FromRows({"......", "......", "......", "......", "......", "......"}),
                LinesFillWords(words), o);
    f.Start();
    // The window serves the start's calls, then is busy elsewhere.
    QElapsedTimer served;
    served.start();
    while (served.elapsed() < 300)
        CheckSynchronize(5);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_FALSE(f.Finished());
    EXPECT_LE(PendingSynchronizeCount(), 2);
    f.FillStateChange(fcCancel, false);
    f.WaitFor();
}
