#include "TestSupport.h"

#include "base/OSProcs.h"
#include "fill/AutoFill.h"
#include "HeadlessHost.h"
#include "platform/Synchronize.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <cstdlib>
#include <mutex>
#include <random>
#include <set>
#include <utility>

using namespace qlx;

namespace {

// A host that records every fill shown and, unless told to hold, asks for the
// next fill at once (as a user pressing "next" would).
class WorkerHost : public IFillHost {
public:
    TAutoFill* Filler = nullptr;
    const TFillGridDef* Grid = nullptr;
    bool Hold = false;
    bool Querying = false;
    bool Finished = false;
    std::map<int, QString> Letters;
    std::vector<QString> Fills;
    TFillOutcome Outcome;

    void FillStatus(const QString&) override { }
    void ShowFillLetters(const std::vector<std::pair<int, QString>>& cells) override
    {
        for (const auto& [i, t] : cells)
            Letters[i] = t;
    }
    void ShowFillFound(const QString&) override
    {
        Fills.push_back(Picture());
        Querying = true;
        if (!Hold) {
            Querying = false;
            Filler->FillStateChange(fcNext, false);
        }
    }
    void ResumeFillingDisplay(const QString&) override { }
    int FillMessage(const QString&, int, int) override { return 0; } // "show the last one?" - no
    void FinishFilling(const TFillOutcome& o) override
    {
        Outcome = o;
        Finished = true;
    }

    QString Picture() const
    {
        QString s;
        for (int i = 0; i < Grid->W * Grid->H; ++i) {
            if (!Grid->IsLetter[size_t(i)])
                s += u'#';
            else if (!Grid->Text[size_t(i)].isEmpty())
                s += Grid->Text[size_t(i)];
            else {
                auto it = Letters.find(i);
                s += it == Letters.end() || it->second.isEmpty() ? QStringLiteral(".") : it->second;
            }
        }
        return s;
    }
};

// Serves the engine until pred holds; a run that does not get there within
// the limit fails the test and ends the program, so no hang stalls CI.
void PumpOrDie(TAutoFill& f, const std::function<bool()>& pred, int limitMs = qlx::test::kPatienceMs)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (f.Finished() && !pred()) {
            while (CheckSynchronize(0)) { }
            if (pred())
                return;
        }
        if (t.elapsed() > limitMs) {
            ADD_FAILURE() << "the fill did not get there within " << limitMs << " ms";
            std::fflush(stdout);
            std::_Exit(1);
        }
        CheckSynchronize(2);
    }
}

void EndOrDie(TAutoFill& f)
{
    PumpOrDie(f, [&] { return f.Finished(); });
    f.WaitFor();
}

using qlx::test::Words3;

const QStringList kOpen3 = {"...", "...", "..."};

TAutoFillOptions Workers(int n)
{
    TAutoFillOptions o;
    o.CPUOption = n;
    o.Silent = true;
    o.HelperStartMs = 0; // every worker searches from the first step
    return o;
}

// Every fill the engine offers, in the order shown, with n workers.
std::vector<QString> AllFills(const QStringList& rows, const QStringList& words, int n, int* used = nullptr)
{
    const TFillGridDef g = TFillGridDef::FromRows(rows);
    WorkerHost host;
    host.Grid = &g;
    TAutoFill f(&host, g, LinesFillWords(words), Workers(n));
    host.Filler = &f;
    f.Start();
    EndOrDie(f);
    if (used)
        *used = f.LastWorkers;
    return host.Fills;
}

class MemInfo {
public:
    explicit MemInfo(uint64_t availKb, uint64_t inUseKb = 0)
    {
        if (inUseKb == 0)
            inUseKb = availKb;
        m_file = test::TempDir() + QStringLiteral("/meminfo");
        QFile f(m_file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("MemTotal: %1 kB\nMemAvailable: %2 kB\n").arg(availKb + inUseKb).arg(availKb).toUtf8());
        f.close();
        SetMemInfoFile(m_file);
    }
    ~MemInfo() { SetMemInfoFile(QStringLiteral("/proc/meminfo")); }

private:
    QString m_file;
};

// The words of length len over the letters given, every one of them.
using qlx::test::AllWords;

using TCells = std::vector<QString>;

// Every fill a silent run finds with n workers (each from the first step),
// going on after each; duplicates counts the fills found more than once.
// firstRestart: candidates before the search's first restart (0 as the
// engine has it).
std::set<TCells> SilentFills(const QStringList& rows, const QStringList& words, int n, int* duplicates,
                             int* used = nullptr, int64_t firstRestart = 0)
{
    const TFillGridDef g = TFillGridDef::FromRows(rows);
    std::set<TCells> out;
    std::mutex m;
    *duplicates = 0;
    TAutoFillOptions o = Workers(n);
    if (firstRestart > 0)
        o.FirstRestartNodes = firstRestart;
    o.OnFill = [&](const TAutoFill& e, const TFillThreadData& d) {
        TCells cells(g.Text.begin(), g.Text.end());
        for (size_t c = 0; c < cells.size(); ++c) {
            if (g.IsLetter[c] && cells[c].isEmpty())
                cells[c] = QChar(e.Alph.Char(d.CurrentGrid[c]));
        }
        std::lock_guard<std::mutex> lock(m);
        if (!out.insert(cells).second)
            ++*duplicates;
        return false;
    };
    TAutoFill f(nullptr, g, LinesFillWords(words), o);
    f.StartFilling();
    EXPECT_EQ(f.NothingToDo, TFail::FOK);
    if (f.NothingToDo == TFail::FOK) {
        EXPECT_FALSE(f.RunSearch());
    }
    if (used)
        *used = f.LastWorkers;
    return out;
}

} // namespace

TEST(ParallelFill, WorkerCountRules)
{
    struct Case {
        const char* name;
        int numSlots;
        bool pangram;
        int cpu;
        int processors;
        bool battery;
        int want;
        bool asksBattery; // only the automatic choice from six slots on turns on it
    };
    const Case cases[] = {
        {"five slots, automatic", 5, false, -2, 8, false, 1, false},
        {"six slots, automatic", 6, false, -2, 8, false, 7, true},
        {"many processors capped at 8", 40, false, -2, 16, false, 8, true},
        {"few processors not capped", 40, false, -2, 5, false, 4, true},
        {"one processor", 40, false, -2, 1, false, 1, true},
        {"pangram", 40, true, 4, 8, false, 1, false},
        {"pangram, automatic", 40, true, -2, 8, true, 1, false},
        {"battery below 20 %", 40, false, -2, 8, true, 1, true},
        {"battery with a fixed count", 40, false, 3, 8, true, 3, false},
        {"battery with every processor", 40, false, -1, 8, true, 8, false},
        {"every processor", 40, false, -1, 12, false, 12, false},
        {"fixed count", 40, false, 3, 8, false, 3, false},
        {"zero or less is one", 40, false, -7, 8, false, 1, false},
        {"three slots, fixed count", 3, false, 4, 8, false, 1, false},
        {"four slots, fixed count", 4, false, 4, 8, false, 4, false},
    };
    for (const Case& c : cases) {
        int asked = 0;
        EXPECT_EQ(WorkerCount(c.numSlots, c.pangram, c.cpu, c.processors,
                              [&] {
                                  ++asked;
                                  return c.battery;
                              }),
                  c.want)
            << c.name;
        EXPECT_EQ(asked, c.asksBattery ? 1 : 0) << c.name;
    }
}

TEST(ParallelFill, MemoryBudgetIs64Bit)
{
    constexpr uint64_t GiB = uint64_t(1) << 30;
    EXPECT_EQ(MemoryLimitedWorkers(4, 0, 1000), 1); // no memory: one
    EXPECT_EQ(MemoryLimitedWorkers(4, 2500000, 500000), 1); // one clone only
    EXPECT_EQ(MemoryLimitedWorkers(4, 3 * 1500000, 500000), 3); // three fit
    EXPECT_EQ(MemoryLimitedWorkers(7, 20 * GiB, 6 * GiB), 3); // copies of 6 GiB each: three fit
    EXPECT_EQ(MemoryLimitedWorkers(7, 20 * GiB, 100000000), 7); // far above 4 GiB
}

TEST(ParallelFill, HelpersTakeOnlyProcessorsTheOtherProgramsLeave)
{
    struct Case {
        const char* name;
        int processors;
        double othersBusy;
        int maxHelpers;
        int want;
    };
    const Case cases[] = {
        {"idle machine: every processor but worker 0's", 8, 0.0, 7, 7},
        {"fewer helpers asked than processors", 8, 0.0, 3, 3},
        {"others keep five busy", 8, 5.0, 7, 2},
        {"a processor three quarters free counts", 8, 5.25, 7, 2},
        {"a processor less than three quarters free does not", 8, 5.3, 7, 1},
        {"machine full: none", 8, 7.0, 7, 0},
        {"overloaded machine: none, never negative", 2, 9.0, 1, 0},
        {"two cores, one free", 2, 0.0, 1, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HelpersForLoad(c.processors, c.othersBusy, c.maxHelpers), c.want) << c.name;
}

TEST(ParallelFill, HelperCopiesStayWithinHalfOfOneWorkersMemory)
{
    constexpr uint64_t MB = uint64_t(1) << 20;
    EXPECT_EQ(HelpersForMemory(130 * MB, 64 * MB, 7), 1); // a large grid with a large list: one copy fits
    EXPECT_EQ(HelpersForMemory(100 * MB, 64 * MB, 7), 0); // not even one
    EXPECT_EQ(HelpersForMemory(40 * MB, 2 * MB, 7), 7); // small copies: every helper
    EXPECT_EQ(HelpersForMemory(40 * MB, 2 * MB, 3), 3); // never more than asked
    EXPECT_EQ(HelpersForMemory(0, 2 * MB, 5), 5); // unknown resident memory does not limit
}

TEST(ParallelFill, HelpersWaitLongerTheMoreTheirStartCopyCosts)
{
    // After a start copy given up part way: the rate it reached says when
    // the whole copy costs worker 0 little enough.
    constexpr uint64_t MiB = uint64_t(1) << 20;
    struct Case {
        const char* name;
        int64_t triedAtMs;
        uint64_t copyBytes;
        double msPerMiB;
        int64_t want;
    };
    const Case cases[] = {
        {"no try yet: the usual start", 0, 2 * MiB, 0.0, 100},
        {"a small copy at a cheap rate tries again at twice the time", 100, 2 * MiB, 0.5, 200},
        {"a large copy where new memory is dear", 100, 55 * MiB, 6.0, 55 * 6 * kHelperStartCostTimes},
        {"twice the copy, twice the wait", 100, 110 * MiB, 6.0, 110 * 6 * kHelperStartCostTimes},
        {"a rate read from a cheap start does not bring the next try on sooner", 800, 55 * MiB, 0.1, 1600},
        {"an unknown rate", 100, 55 * MiB, 0.0, 200},
        {"nothing to copy", 0, 0, 6.0, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HelperDelayMs(100, c.triedAtMs, c.copyBytes, c.msPerMiB), c.want) << c.name;
}

TEST(ParallelFill, HelpersComeEarlyToASearchThatKeepsTurningBack)
{
    struct Case {
        const char* name;
        int64_t steps;
        int depth;
        bool want;
    };
    const Case cases[] = {
        {"straight down: a fill on its way", 157, 157, false},
        {"a few steps back on a large grid", 192, 157, false},
        {"as many steps back as forward", 314, 157, false},
        {"one more back than forward", 315, 157, true},
        {"back near the top after many steps (a proof)", 160, 1, true},
        {"back at the top", 768, 0, true},
        {"nothing searched yet", 0, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SearchTurnsBack(c.steps, c.depth), c.want) << c.name;
}

TEST(ParallelFill, NextEpochGoesOnFromASlotTheLastSearchedAnEighthOf)
{
    struct Case {
        const char* name;
        int chosen;
        int lastFirst;
        size_t done;
        size_t candidates;
        int want;
    };
    const Case cases[] = {
        {"an eighth searched: the same slot again", 7, 3, 125, 1000, 3},
        {"more than an eighth", 7, 3, 999, 1000, 3},
        {"just short of an eighth: the failure counts decide", 7, 3, 124, 1000, 7},
        {"nothing searched", 7, 3, 0, 1000, 7},
        {"an eighth of an uneven count rounds up", 7, 3, 1, 9, 7},
        {"two of nine", 7, 3, 2, 9, 3},
        {"a single candidate, searched", 7, 3, 1, 1, 3},
        {"no candidates", 7, 3, 0, 0, 7},
        {"no epoch before", 7, -1, 10, 10, 7},
        {"the counts chose the same slot", 3, 3, 0, 1000, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EpochFirstSlot(c.chosen, c.lastFirst, c.done, c.candidates), c.want) << c.name;
}

TEST(ParallelFill, AnIdleHelperIsGivenAJumpedOverDepthOnlyWhenNoOtherHasWork)
{
    // Frames by letter: N needed with untried candidates, F at its first
    // (may be jumped over) with untried ones, S shared already, E every
    // candidate taken, - no candidates listed.
    const std::vector<uint32_t> cands = {1, 2, 3};
    auto frames = [&](const char* shape) {
        std::vector<TParallelFill::TFrame> out;
        for (const char* c = shape; *c; ++c) {
            TParallelFill::TFrame f;
            if (*c != '-')
                f.Cands = &cands;
            f.Next = *c == 'E' ? cands.size() : 1;
            f.Needed = *c == 'N' || *c == 'S' || *c == 'E';
            if (*c == 'S')
                f.Shared = std::make_shared<TSharedLevel>();
            out.push_back(f);
        }
        return out;
    };
    struct Case {
        const char* name;
        const char* shape;
        int from;
        bool anyDepth;
        int want;
    };
    const Case cases[] = {
        {"the shallowest needed depth", "FFNFN", 0, false, 2},
        {"a needed depth before a shallower one at its first", "FN", 0, false, 1},
        {"none needed: the shallowest with work", "-EFF", 0, false, 2},
        {"shared and spent depths are passed over", "SENF", 0, false, 2},
        {"jumps off: the shallowest with work", "FFN", 0, true, 0},
        {"depths above the helper's own are not its to share", "NFF", 1, false, 1},
        {"nothing left to take", "SE-E", 0, false, -1},
        {"no frames", "", 0, false, -1},
    };
    for (const Case& c : cases) {
        const auto f = frames(c.shape);
        EXPECT_EQ(DepthToShare(f, c.from, int(f.size()) - 1, c.anyDepth), c.want) << c.name;
    }
}

TEST(ParallelFill, BatteryBelow20PercentRunsOneWorker)
{
    const QString root = test::TempDir() + QStringLiteral("/power");
    QDir().mkpath(root + QStringLiteral("/BAT0"));
    auto write = [&](const QString& name, const QByteArray& v) {
        QFile f(root + QStringLiteral("/BAT0/") + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(v);
    };
    write(QStringLiteral("type"), "Battery\n");
    write(QStringLiteral("status"), "Discharging\n");
    write(QStringLiteral("capacity"), "15\n");
    SetPowerSupplyRoot(root);
    int used = 0;
    TAutoFillOptions o = Workers(-2);
    const QStringList rows = {"....", "....", "....", "...."}; // eight slots
    TAutoFill f(nullptr, TFillGridDef::FromRows(rows), LinesFillWords({"ABCD"}), o);
    f.StartFilling();
    used = f.WorkerCount();
    SetPowerSupplyRoot(QStringLiteral("/sys/class/power_supply"));
    EXPECT_EQ(used, 1);
}

TEST(ParallelFill, MemoryLimitsTheWorkersAndFewFirstCandidatesDoNot)
{
    // The first slot's candidates are all known and fewer than the workers:
    // every worker still takes part (the helpers share deeper depths).
    const QStringList rows = {"O..", ".#.", "..."};
    {
        TAutoFill probe(nullptr, TFillGridDef::FromRows(rows), LinesFillWords(Words3()), Workers(8));
        probe.StartFilling();
        ASSERT_EQ(probe.NothingToDo, TFail::FOK);
        const TWordArray& first = probe.FData->Slots[size_t(probe.FData->FindOrder[0])].Words;
        ASSERT_FALSE(first.MightHaveMore);
        ASSERT_GE(first.NumFound, 2);
        ASSERT_LT(first.NumFound, 8);
    }
    {
        MemInfo m(20ull * 1024 * 1024); // 20 GiB free
        int used = 0;
        const std::vector<QString> one = AllFills(rows, Words3(), 1);
        EXPECT_FALSE(one.empty());
        EXPECT_EQ(AllFills(rows, Words3(), 8, &used), one);
        EXPECT_EQ(used, 8);
    }
    {
        MemInfo m(20ull * 1024 * 1024);
        int used = 0;
        AllFills(kOpen3, Words3(), 4, &used);
        EXPECT_EQ(used, 4);
    }
    {
        // 20 GiB free with 6 GiB in use: memory does not bound the workers,
        // the processor rule does (a 4 GiB address-space budget gave one).
        MemInfo m(20ull * 1024 * 1024, 6ull * 1024 * 1024);
        for (const int cpu : {4, -1}) {
            const int want = qlx::WorkerCount(6, false, cpu, QThread::idealThreadCount(), [] { return false; });
            int used = 0;
            AllFills(kOpen3, Words3(), cpu, &used);
            EXPECT_EQ(used, want) << cpu;
        }
    }
    {
        MemInfo m(1); // 1 kB: memory for no copy
        int used = 0;
        AllFills(kOpen3, Words3(), 4, &used);
        EXPECT_EQ(used, 1);
    }
}

TEST(ParallelFill, SameFillsWithOneTwoAndFourWorkers)
{
    const QStringList words = Words3()
        + QStringList{"CART", "TEAR", "RATE", "NEAR", "EARN", "TONE", "NOTE", "CORE", "ACNE", "ONCE", "CONE", "TACO"};
    // The last grid's first slot (down ER.) has one candidate: the workers
    // deal the candidates of a deeper slot. Every worker takes part however
    // few the first slot's candidates.
    for (const QStringList& rows : {kOpen3, QStringList{"...", ".#.", "..."}, QStringList{".E.", ".R.", "..."}}) {
        SCOPED_TRACE(rows.join(u'/').toStdString());
        std::vector<std::set<QString>> sets;
        for (int n : {1, 2, 4}) {
            int used = 0;
            const std::vector<QString> fills = AllFills(rows, words, n, &used);
            const std::set<QString> unique(fills.begin(), fills.end());
            EXPECT_EQ(unique.size(), fills.size()) << n << " workers offered a fill twice";
            EXPECT_EQ(used, n);
            sets.push_back(unique);
        }
        EXPECT_FALSE(sets[0].empty());
        EXPECT_EQ(sets[1], sets[0]);
        EXPECT_EQ(sets[2], sets[0]);
    }
}

TEST(ParallelFill, WorkerZeroAloneSearchesAsOneThread)
{
    // Until the helpers start, worker 0 searches as one thread does: the
    // same steps to the first fill or to the proof.
    const QStringList words = Words3();
    const std::vector<QStringList> grids = {kOpen3, {"...", ".#.", "..."}, {".E.", ".R.", "..."}};
    for (const QStringList& rows : grids) {
        SCOPED_TRACE(rows.join(u'/').toStdString());
        auto run = [&](int workers, int64_t* nodes) {
            TAutoFillOptions o = Workers(workers);
            o.HelperStartMs = 1000000;
            o.HelperEarlyMs = 1000000;
            TAutoFill f(nullptr, TFillGridDef::FromRows(rows), LinesFillWords(words), o);
            f.StartFilling();
            EXPECT_EQ(f.NothingToDo, TFail::FOK);
            const bool filled = f.RunSearch();
            *nodes = f.Nodes;
            QString grid;
            for (uint8_t c : f.FData->CurrentGrid)
                grid += QString::number(c) + u',';
            return filled ? grid : QStringLiteral("none");
        };
        int64_t one = -1, two = -2;
        EXPECT_EQ(run(1, &one), run(2, &two));
        EXPECT_EQ(one, two);
        EXPECT_GT(one, 0);
    }
}

// The user's priority for a running fill decides whether helpers join its
// search: at a low one worker 0 searches alone (as one thread does, the
// same steps and the same fill), at a high one every helper joins at once
// though the usual wait has not passed.
TEST(ParallelFill, ThePriorityDecidesWhetherHelpersJoinTheSearch)
{
    const QStringList words = Words3();
    const QStringList rows = kOpen3;
    struct Case {
        const char* what;
        int priority;
        int helperStartMs;
        int helpers; // started
        bool asOneThread;
    };
    const std::vector<Case> cases = {
        {"low, helpers due at once", kFillPriorityLow, 0, 0, true},
        {"normal, helpers due at once", kFillPriorityNormal, 0, 3, false},
        {"normal, helpers not due", kFillPriorityNormal, 1000000, 0, true},
        {"high, helpers not due", kFillPriorityHigh, 1000000, 3, false},
    };
    auto run = [&](int workers, int priority, int startMs, int* helpers, int64_t* nodes) {
        TAutoFillOptions o = Workers(workers);
        o.HelperStartMs = startMs;
        o.HelperEarlyMs = startMs;
        TAutoFill f(nullptr, TFillGridDef::FromRows(rows), LinesFillWords(words), o);
        f.StartFilling();
        EXPECT_EQ(f.NothingToDo, TFail::FOK);
        f.SetPriority(priority);
        EXPECT_EQ(f.Priority(), priority);
        const bool filled = f.RunSearch();
        *helpers = f.HelpersStarted;
        *nodes = f.Nodes;
        QString grid;
        for (uint8_t c : f.FData->CurrentGrid)
            grid += QString::number(c) + u',';
        return filled ? grid : QStringLiteral("none");
    };
    int none = 0;
    int64_t oneNodes = 0;
    const QString one = run(1, kFillPriorityNormal, 0, &none, &oneNodes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int helpers = -1;
        int64_t nodes = -1;
        const QString fill = run(4, c.priority, c.helperStartMs, &helpers, &nodes);
        EXPECT_EQ(helpers, c.helpers);
        if (c.asOneThread) {
            EXPECT_EQ(fill, one);
            EXPECT_EQ(nodes, oneNodes);
        }
    }
}

TEST(ParallelFill, AcceptingAFillOfSeveralWorkersEndsAllAndKeepsIt)
{
    // Thousands of fills, asked for ten at a time with three workers: the
    // fills shown are worker 0's, the helpers have ended once a fill exists,
    // and the fill accepted stays on the grid.
    const TFillGridDef g = TFillGridDef::FromRows({"....", "....", "....", "...."});
    WorkerHost host;
    host.Grid = &g;
    host.Hold = true;
    TAutoFill f(&host, g, LinesFillWords(AllWords(QStringLiteral("AB"), 4)), Workers(3));
    host.Filler = &f;
    f.Start();
    for (int k = 0; k < 3; ++k) {
        PumpOrDie(f, [&] { return host.Querying || host.Finished; });
        ASSERT_FALSE(host.Finished);
        EXPECT_EQ(f.RunningHelpers(), 0);
        ASSERT_NE(f.ActiveData(), nullptr);
        EXPECT_EQ(f.ActiveData()->ThreadIndex, 0);
        host.Querying = false;
        f.FillStateChange(fcNextSmall, false);
    }
    PumpOrDie(f, [&] { return host.Querying || host.Finished; });
    ASSERT_FALSE(host.Finished);
    EXPECT_EQ(f.LastWorkers, 3);
    const QString shown = host.Fills.back();
    f.FillStateChange(fcAccept, false);
    EndOrDie(f);
    ASSERT_TRUE(host.Finished);
    EXPECT_TRUE(host.Outcome.Accepted);
    EXPECT_EQ(f.WantingQuit.load(), fcNone);
    for (const auto& [cell, text] : host.Outcome.Letters)
        host.Letters[cell] = text;
    EXPECT_EQ(host.Picture(), shown);
}

TEST(ParallelFill, HelpersProveThatNoFillExistsWhileWorkerZeroSearches)
{
    // Worker 0 restarts after every candidate, so its proof is slow; the
    // helpers search the first slot's candidates once each and end the
    // search first. A grid with fills is never "proved" empty. Helpers from
    // the first step, or from a millisecond on, when worker 0 may give up
    // their start copy part way and take it again later.
    const QStringList rows = {".....", ".#.#.", ".....", ".#.#.", "....."};
    QStringList words = AllWords(QStringLiteral("ABC"), 5);
    std::mt19937 rng(7);
    std::shuffle(words.begin(), words.end(), rng);
    for (const auto& [keep, startMs] : {std::pair{14, 0}, {40, 0}, {14, 1}}) {
        SCOPED_TRACE(startMs);
        const QStringList some = words.mid(0, keep);
        const bool fillable = !test::BruteFills(TFillGridDef::FromRows(rows), some).empty();
        TAutoFillOptions o = Workers(4);
        o.HelperStartMs = startMs;
        o.FirstRestartNodes = 1;
        TAutoFill f(nullptr, TFillGridDef::FromRows(rows), LinesFillWords(some), o);
        f.StartFilling();
        if (f.NothingToDo != TFail::FOK) {
            EXPECT_FALSE(fillable) << keep;
            continue;
        }
        EXPECT_EQ(f.RunSearch(), fillable) << keep;
        if (fillable) {
            EXPECT_FALSE(f.ProvenByHelpers()) << keep;
        }
    }
}

TEST(ParallelFill, CancelsAtRandomTimesNeverHang)
{
    const QStringList rows = {".....", ".....", ".....", ".....", "....."};
    QStringList words = Words3();
    for (const QString& a : Words3())
        for (const char* b : {"S", "E", "D"})
            words << a + a.left(1) + QLatin1String(b);
    const TFillWordsFn shared = LinesFillWords(words);
    const TFillGridDef g = TFillGridDef::FromRows(rows);
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> delay(0, 1500);
    const int workers = std::max(2, std::min(4, QThread::idealThreadCount()));
    for (int k = 0; k < test::Repeats(1000); ++k) {
        WorkerHost host;
        host.Grid = &g;
        TAutoFill f(&host, g, shared, Workers(workers));
        host.Filler = &f;
        f.Start();
        const int us = delay(rng);
        QElapsedTimer t;
        t.start();
        while (t.nsecsElapsed() < int64_t(us) * 1000 && !f.Finished())
            CheckSynchronize(0);
        f.FillStateChange(fcCancel, false);
        EndOrDie(f);
        ASSERT_TRUE(host.Finished) << "run " << k;
    }
}

TEST(ParallelFill, SharedDepthsFindEveryFillOnce)
{
    // Enough fills and steps that idle workers take shared depths at many
    // levels: every fill is found, by exactly one worker.
    struct Case {
        const char* name;
        QStringList rows;
        QStringList words;
    };
    const Case cases[] = {
        {"4x4, two letters", {"....", "....", "....", "...."}, AllWords(QStringLiteral("AB"), 4)},
        {"3x3, three letters", kOpen3, AllWords(QStringLiteral("ABC"), 3)},
    };
    for (const Case& c : cases) {
        const std::set<TCells> want = test::BruteFills(TFillGridDef::FromRows(c.rows), c.words);
        ASSERT_GT(want.size(), 1000u) << c.name;
        for (int n : {1, 2, 4}) {
            int duplicates = 0, used = 0;
            const std::set<TCells> got = SilentFills(c.rows, c.words, n, &duplicates, &used);
            EXPECT_EQ(used, n) << c.name;
            EXPECT_EQ(duplicates, 0) << c.name << ", " << n << " workers";
            EXPECT_TRUE(got == want) << c.name << ", " << n << " workers: " << got.size() << " of " << want.size();
        }
    }
}

namespace {

// What the engine made of small random lists: some grids fill, some cannot.
struct TFamilyRun {
    int filled = 0, empty = 0;
    int restarts = 0; // restarts of the search, summed
    size_t deadEnds = 0; // dead ends kept by the searches, summed
};

// Fills grids from random lists with options o and checks each against
// brute force: a fill exactly when one exists, and a real one.
TFamilyRun RunFamilies(const TAutoFillOptions& o)
{
    struct Family {
        QStringList rows;
        QStringList all;
        int keep;
    };
    const Family families[] = {
        {{"....", "....", "....", "...."}, AllWords(QStringLiteral("ABC"), 4), 14},
        {{"....", "....", "....", "...."}, AllWords(QStringLiteral("ABC"), 4), 22},
        {{".....", ".#.#.", ".....", ".#.#.", "....."}, AllWords(QStringLiteral("ABC"), 5), 14},
        {{".....", ".#.#.", ".....", ".#.#.", "....."}, AllWords(QStringLiteral("ABC"), 5), 22},
        // Words of three lengths compete for the slots of each length.
        {{"....", ".#..", "....", "..#."},
         AllWords(QStringLiteral("AB"), 2) + AllWords(QStringLiteral("ABC"), 3) + AllWords(QStringLiteral("AB"), 4),
         27},
    };
    TFamilyRun run;
    for (const Family& fam : families) {
        const TFillGridDef g = TFillGridDef::FromRows(fam.rows);
        for (uint32_t seed = 1; seed <= (test::kThreadSanitized ? 5u : 15u); ++seed) {
            std::mt19937 rng(seed);
            QStringList words = fam.all;
            std::shuffle(words.begin(), words.end(), rng);
            words = words.mid(0, fam.keep);
            const std::set<TCells> fills = test::BruteFills(g, words);
            TAutoFill f(nullptr, g, LinesFillWords(words), o);
            f.StartFilling();
            if (f.NothingToDo != TFail::FOK) {
                EXPECT_TRUE(fills.empty()) << seed;
                continue;
            }
            const bool found = f.RunSearch();
            run.restarts += f.FData->Restarts;
            run.deadEnds += f.FData->DeadEnds.Count();
            EXPECT_EQ(found, !fills.empty()) << fam.rows.join(u'/').toStdString() << " seed " << seed;
            if (!found) {
                ++run.empty;
                continue;
            }
            ++run.filled;
            TCells cells(g.Text.begin(), g.Text.end());
            for (size_t c = 0; c < cells.size(); ++c) {
                if (g.IsLetter[c] && cells[c].isEmpty())
                    cells[c] = QChar(f.Alph.Char(f.FData->CurrentGrid[c]));
            }
            EXPECT_EQ(fills.count(cells), 1u) << "seed " << seed << ": not a fill";
        }
    }
    EXPECT_GT(run.filled, 0);
    EXPECT_GT(run.empty, 0);
    return run;
}

} // namespace

TEST(ParallelFill, SeveralWorkersFindAFillExactlyWhenOneExists)
{
    // Back-jumps in shared depths must never skip the only fills.
    RunFamilies(Workers(4));
}

TEST(ParallelFill, RestartsAndDeadEndsFindAFillExactlyWhenOneExists)
{
    // A restart after every few candidates: the search starts over again
    // and again with its slots reordered and its dead ends kept, alone and
    // with helpers joining the depths it shares. A dead end wrongly kept
    // would hide the only fills; a restart that lost the search's end would
    // never stop.
    for (int n : {1, 4}) {
        SCOPED_TRACE(n);
        TAutoFillOptions o = Workers(n);
        o.FirstRestartNodes = 1;
        const TFamilyRun run = RunFamilies(o);
        if (n == 1) {
            EXPECT_GT(run.restarts, 0);
            EXPECT_GT(run.deadEnds, 0u);
        }
        // Without them, the same answers and none of either.
        o.Restarts = false;
        o.LearnDeadEnds = false;
        const TFamilyRun plain = RunFamilies(o);
        EXPECT_EQ(plain.filled, run.filled);
        EXPECT_EQ(plain.restarts, 0);
        EXPECT_EQ(plain.deadEnds, 0u);
    }
}

TEST(ParallelFill, AWordInUseElsewhereDoesNotHideTheFills)
{
    // Here a narrowing at a slot's last square once took away a word that
    // another slot held (it reads 0 there while in use) without blaming the
    // depth holding it: a back-jump then passed over that depth, and the
    // search ended with "no fill" although 43 fills exist.
    const QStringList rows = {"....", ".#..", "....", "..#."};
    const QStringList words = QStringLiteral("BBC BAAA CCC AB BBA ACC AABA CAA CAB CBB BBBA ABA AAA BABB CBC BB ABBB "
                                             "BAAB BABA ABAA BCB BA AAC AAAB BBAA CCA BCA")
                                  .split(u' ');
    const std::set<TCells> want = test::BruteFills(TFillGridDef::FromRows(rows), words);
    ASSERT_EQ(want.size(), 43u);
    for (int n : {1, 3}) {
        int duplicates = 0;
        EXPECT_TRUE(SilentFills(rows, words, n, &duplicates) == want) << n << " workers";
        EXPECT_EQ(duplicates, 0);
        // The first fill alone, with and without dead ends and restarts.
        for (bool learn : {false, true}) {
            TAutoFillOptions o = Workers(n);
            o.LearnDeadEnds = o.Restarts = learn;
            o.FirstRestartNodes = 1;
            TAutoFill f(nullptr, TFillGridDef::FromRows(rows), LinesFillWords(words), o);
            f.StartFilling();
            ASSERT_EQ(f.NothingToDo, TFail::FOK);
            EXPECT_TRUE(f.RunSearch()) << n << " workers, learning " << learn;
        }
    }
}

TEST(ParallelFill, EveryFillOnceAfterRestarts)
{
    // Restarts come before the first fill only; the fills after it are
    // still every fill, each once, and no dead end recorded on the way
    // hides one.
    struct Case {
        QStringList rows;
        uint32_t seed;
        int keep;
    };
    const Case cases[] = {
        {{"....", "....", "....", "...."}, 3, 30},
        {{".....", ".#.#.", ".....", ".#.#.", "....."}, 5, 40},
    };
    for (const Case& c : cases) {
        std::mt19937 rng(c.seed);
        QStringList words = AllWords(QStringLiteral("ABC"), int(c.rows[0].size()));
        std::shuffle(words.begin(), words.end(), rng);
        words = words.mid(0, c.keep);
        const std::set<TCells> want = test::BruteFills(TFillGridDef::FromRows(c.rows), words);
        ASSERT_GT(want.size(), 1u) << c.rows.join(u'/').toStdString();
        for (int n : {1, 4}) {
            int duplicates = 0;
            const std::set<TCells> got = SilentFills(c.rows, words, n, &duplicates, nullptr, 1);
            EXPECT_EQ(duplicates, 0) << n;
            EXPECT_TRUE(got == want) << n << " workers: " << got.size() << " of " << want.size();
        }
    }
}
