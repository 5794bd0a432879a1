// The parallel search: how many workers a fill gets, the workers
// (TParallelFill) and their helpers' start, and the depths a busy helper
// shares with idle ones. Worker 0 searches as one thread would, skipping
// the dead ends the helpers proved, and alone shows fills; the helpers
// together prove, when it is so, that no fill exists.

#include "fill/AutoFill.h"

#include "base/OSProcs.h"
#include "fill/AutoFillInternal.h"

#include <QThread>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qlx {

using namespace autofill_internal;

namespace {

// Commands that end the whole fill.
bool EndingCommand(int c)
{
    return StopCommand(c) || c == fcAccept;
}

// The calling thread yields to the engine's other threads when processors
// are short: worker 0 searches as fast as one thread would.
void LowerHelperThreadPriority()
{
    const auto tid = static_cast<id_t>(syscall(SYS_gettid));
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, tid);
    if (errno == 0)
        setpriority(PRIO_PROCESS, tid, std::min(now + 5, 19));
}

// Busy and idle time of each processor this process may run on, from
// /proc/stat; empty where it cannot be read.
std::vector<std::pair<uint64_t, uint64_t>> CpuTimes()
{
    std::vector<std::pair<uint64_t, uint64_t>> out;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
        return out;
    std::FILE* f = std::fopen("/proc/stat", "r");
    if (!f)
        return out;
    char line[512];
    while (std::fgets(line, sizeof(line), f)) {
        int cpu = -1;
        unsigned long long v[8] = {};
        if (std::sscanf(line, "cpu%d %llu %llu %llu %llu %llu %llu %llu %llu", &cpu, &v[0], &v[1], &v[2], &v[3], &v[4],
                        &v[5], &v[6], &v[7])
                < 5
            || cpu < 0 || cpu >= CPU_SETSIZE || !CPU_ISSET(cpu, &set))
            continue;
        const uint64_t idle = v[3] + v[4];
        const uint64_t busy = v[0] + v[1] + v[2] + v[5] + v[6] + v[7];
        out.push_back({busy, idle});
    }
    std::fclose(f);
    return out;
}

// The process's own CPU time (every thread), in the ticks of /proc/stat.
uint64_t OwnCpuTicks()
{
    timespec ts{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) != 0)
        return 0;
    static const long hz = std::max(1L, sysconf(_SC_CLK_TCK));
    return uint64_t(ts.tv_sec) * uint64_t(hz) + uint64_t(ts.tv_nsec) * uint64_t(hz) / 1000000000u;
}

// What writing a MiB of memory the process has not touched before costs
// the calling thread, in ms (0 when it cannot be told): on some machines (a
// virtual one whose host hands out pages only when first touched) far more
// than the copying into memory the allocator holds already.
double FreshMemoryMsPerMiB()
{
    constexpr size_t kProbe = size_t(256) << 10;
    void* p = mmap(nullptr, kProbe, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return 0;
    const auto t0 = std::chrono::steady_clock::now();
    std::memset(p, 1, kProbe);
    const auto t1 = std::chrono::steady_clock::now();
    munmap(p, kProbe);
    return std::chrono::duration<double, std::milli>(t1 - t0).count() * double(size_t(1) << 20) / double(kProbe);
}

// The helpers the other programs leave room for between two readings of
// the processors (a, b) and of this process's own time (ownA, ownB); -1
// when the readings cannot tell.
int HelpersBetween(const std::vector<std::pair<uint64_t, uint64_t>>& a,
                   const std::vector<std::pair<uint64_t, uint64_t>>& b, uint64_t ownA, uint64_t ownB, int maxHelpers)
{
    if (a.empty() || a.size() != b.size())
        return -1;
    double busy = 0, span = 0;
    int processors = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const uint64_t cpuBusy = b[i].first - a[i].first, cpuIdle = b[i].second - a[i].second;
        if (cpuBusy + cpuIdle == 0)
            continue;
        ++processors;
        busy += double(cpuBusy);
        span += double(cpuBusy + cpuIdle);
    }
    if (processors == 0 || span <= 0)
        return -1;
    // The busy time in processors, less this process's own share of it.
    const double perProcessor = span / processors;
    const double others = std::max(0.0, (busy - double(ownB >= ownA ? ownB - ownA : 0)) / perProcessor);
    return HelpersForLoad(processors, others, maxHelpers);
}

} // namespace

int HelpersForLoad(int processors, double othersBusy, int maxHelpers)
{
    // Worker 0 has a processor of its own; a helper takes a processor that
    // is at least three quarters free.
    const int room = int(double(processors) - othersBusy - 1.0 + 0.25);
    return std::clamp(room, 0, std::max(0, maxHelpers));
}

int HelpersForMemory(uint64_t residentBytes, uint64_t cloneBytes, int maxHelpers)
{
    if (residentBytes == 0 || cloneBytes == 0)
        return std::max(0, maxHelpers);
    const uint64_t fit = residentBytes / 2 / cloneBytes;
    return int(std::min<uint64_t>(fit, uint64_t(std::max(0, maxHelpers))));
}

int64_t HelperDelayMs(int64_t helperStartMs, int64_t triedAtMs, uint64_t copyBytes, double msPerMiB)
{
    const double copyMs = double(copyBytes) / double(uint64_t(1) << 20) * std::max(0.0, msPerMiB);
    return std::max({helperStartMs, 2 * triedAtMs, int64_t(copyMs * kHelperStartCostTimes)});
}

bool SearchTurnsBack(int64_t steps, int depth)
{
    // Each step places a word; a step not on the way down to depth is one
    // the search went back on.
    return steps - std::max(0, depth) > std::max(0, depth);
}

int EpochFirstSlot(int chosen, int lastFirst, size_t done, size_t candidates)
{
    return lastFirst >= 0 && candidates > 0 && done >= (candidates + 7) / 8 ? lastFirst : chosen;
}

int WorkerCount(int numToFill, bool pangram, int cpuOption, int processors, const std::function<bool()>& batteryBelow20)
{
    if (pangram)
        return 1;
    int n;
    if (cpuOption == -2) {
        if (numToFill < 6 || batteryBelow20())
            n = 1;
        else {
            n = std::max(1, processors - 1);
            if (processors >= 6)
                n = std::min(n, 8);
        }
    } else if (cpuOption == -1) {
        n = std::max(1, processors);
    } else {
        n = cpuOption < 1 ? 1 : cpuOption;
    }
    return numToFill < 4 ? 1 : n;
}

int MemoryLimitedWorkers(int n, uint64_t available, uint64_t cloneBytes)
{
    const uint64_t each = cloneBytes + 1000000u;
    const uint64_t fit = available / each;
    return int(std::max<uint64_t>(1, std::min<uint64_t>(uint64_t(std::max(1, n)), fit)));
}

namespace {

// The bytes of d's saved narrowings, each buffer counted by elements(v):
// its capacity for the memory held (gone from a start copy), its size for
// what a copy copies.
template <class F> uint64_t TrailBytes(const TFillThreadData& d, F elements)
{
    return elements(d.Trail) * sizeof(TFillThreadData::TTrailItem) + elements(d.TrailBits) * sizeof(uint64_t)
        + elements(d.TrailSets) * sizeof(TLetterSet) + elements(d.TrailExpl) * sizeof(uint64_t);
}

uint64_t TrailCapacityBytes(const TFillThreadData& d)
{
    return TrailBytes(d, [](const auto& v) { return uint64_t(v.capacity()); });
}

uint64_t TrailSizeBytes(const TFillThreadData& d)
{
    return TrailBytes(d, [](const auto& v) { return uint64_t(v.size()); });
}

// Forgets d's saved narrowings and gives back the memory they held.
void ReleaseTrail(TFillThreadData& d)
{
    d.ClearTrail();
    d.Trail.shrink_to_fit();
    d.TrailBits.shrink_to_fit();
    d.TrailSets.shrink_to_fit();
    d.TrailExpl.shrink_to_fit();
}

} // namespace

uint64_t TWordSlot::MemoryBytes() const
{
    return sizeof(TWordSlot) + Cells.capacity() * sizeof(int) + OrigIntersects.capacity() * sizeof(TSlotCross)
        + Words.WordPs.capacity() * sizeof(uint32_t) + InterSct.capacity() * sizeof(int)
        + FailedLets.capacity() * sizeof(std::array<uint8_t, 128>) + sizeof(TItemSet) + 16
        + Alive.capacity() * sizeof(uint64_t);
}

uint64_t TFillThreadData::MemoryBytes() const
{
    uint64_t n = sizeof(*this) + CurrentGrid.capacity() + FindOrder.capacity() * sizeof(int)
        + m_mask.capacity() * sizeof(uint64_t);
    for (const TWordSlot& s : Slots)
        n += s.MemoryBytes();
    n += TrailCapacityBytes(*this);
    n += (FailConf.capacity() + Own.capacity()) * (sizeof(TItemSet) + 16 + uint64_t(NumItems + 63) / 64 * 8);
    n += CellItem.capacity() * sizeof(int) + Squares.capacity() * sizeof(TSquareItem);
    n += MemoBytes();
    for (const std::vector<uint8_t>& u : InUse)
        n += sizeof(u) + u.capacity();
    for (const std::vector<uint32_t>& u : InUseRecs)
        n += sizeof(u) + u.capacity() * sizeof(uint32_t);
    return n;
}

uint64_t TFillThreadData::MemoBytes() const
{
    uint64_t n = 0;
    for (const TLetterMemo& m : m_letterMemo)
        n += sizeof(m) + m.KeyStamp.capacity() * sizeof(uint64_t) + m.KeyEntry.capacity() * sizeof(uint32_t)
            + m.Entries.capacity() * sizeof(TLetterMemo::TEntry) + m.Bits.capacity() * sizeof(uint64_t)
            + m.Sets.capacity() * sizeof(TLetterSet) + m.Expl.capacity() * sizeof(uint64_t);
    return n;
}

uint64_t TFillThreadData::PieceCopyBytes() const
{
    uint64_t listings = 0;
    for (const TWordSlot& s : Slots)
        listings += s.Words.WordPs.capacity() * sizeof(uint32_t);
    const uint64_t held = MemoryBytes() - MemoBytes() - listings;
    return held - std::min(held, TrailCapacityBytes(*this)) + TrailSizeBytes(*this);
}

std::unique_ptr<TFillThreadData> TFillThreadData::CloneInPieces(const std::function<bool(uint64_t copied)>& goOn)
{
    // The slots hold nearly all of the bytes: they are the pieces. Their
    // listings of candidates, most of those bytes, are left out: the copy
    // lists a slot's candidates again from their bits when it needs them
    // (EnsureList), on the thread that searches it.
    std::vector<TWordSlot> copies;
    copies.reserve(Slots.size());
    uint64_t copied = 0;
    for (TWordSlot& s : Slots) {
        if (!goOn(copied))
            return nullptr;
        std::vector<uint32_t> listing = std::move(s.Words.WordPs);
        s.Words.WordPs.clear();
        try {
            copies.push_back(s);
        } catch (...) {
            s.Words.WordPs = std::move(listing);
            throw;
        }
        s.Words.WordPs = std::move(listing);
        copies.back().Stale = true;
        copied += copies.back().MemoryBytes();
    }
    if (!goOn(copied))
        return nullptr;
    // The rest in one piece, with this data's slots (copied already) and
    // its memo of narrowings (which holds for this data's own depths only,
    // and is made again as the copy's search begins them) set aside
    // meanwhile.
    std::vector<TWordSlot> own = std::move(Slots);
    Slots.clear();
    std::vector<TLetterMemo> memo = std::move(m_letterMemo);
    m_letterMemo.clear();
    std::unique_ptr<TFillThreadData> c;
    try {
        c = Clone();
    } catch (...) {
        Slots = std::move(own);
        m_letterMemo = std::move(memo);
        throw;
    }
    Slots = std::move(own);
    m_letterMemo = std::move(memo);
    c->Slots = std::move(copies);
    return c;
}

int TAutoFill::WorkerCount() const
{
    return qlx::WorkerCount(NumToFill, m_opts.Pangram, m_opts.CPUOption, QThread::idealThreadCount(),
                            [] { return IsBatteryBelow(20); });
}

bool TAutoFill::RunSearch()
{
    m_lastDraw = TickMs();
    m_lastStatus = m_lastDraw;
    FData->ClearTrail();
    // The candidates a check before the search narrowed as lists.
    FData->InitCandidateBits();
    FData->ThreadIndex = 0;
    FData->ThreadNum = 1;
    FData->Nodes = 0;
    m_active = FData.get();
    m_markUsed = true;
    m_workers.clear();
    m_open.clear();
    m_busyHelpers = 0;
    m_wantWork = false;
    m_helpersStop = false;
    m_proven = false;
    m_leadNodes = 0;

    // The fill's memory: its cap from the machine's available memory and
    // the grid's search data; the dead ends of every worker count against it.
    const uint64_t available = GetAvailMemoryBytes();
    const uint64_t dataBytes = FData->MemoryBytes();
    m_memory.Reset(TFillMemory::CapFor(available, dataBytes));
    FData->DeadEnds.SetMemory(&m_memory);
    {
        std::lock_guard<std::mutex> lock(FillsMutex);
        m_fillsCharged = 0;
        RecountFills();
    }

    // A first slot with few candidates does not bound the workers: the
    // helpers share the depths below it as they go, and a proof on every
    // processor is that much sooner.
    int n = WorkerCount();
    // Memory decides: each further worker needs a copy of the search data,
    // as large as the buffers the data holds now, within what the machine
    // has and within the fill's cap.
    if (n > 1)
        n = MemoryLimitedWorkers(n, std::min(available, m_memory.Cap()), dataBytes);
    LastWorkers = std::max(1, n);
    if (n <= 1) {
        SetThreadPowerThrottling(false);
        const bool r = SearchFromTop(*FData);
        Nodes += FData->Nodes;
        MaxWorkerNodes = FData->Nodes;
        EndSearchMemory();
        return r;
    }
    FData->ThreadNum = n;
    m_startGrid = FData->CurrentGrid;
    m_cloneBytes = dataBytes;
    // Worker 0 searches alone until the helpers are due; they join it
    // between two of its steps (StartHelpers).
    m_parallelFill = true;
    m_workers.push_back(std::make_unique<TParallelFill>(this, 0, FData.get()));
    // They restart as one thread would, where one thread would.
    m_helperEpochs
        = m_opts.Restarts && !m_opts.FillFromCursor && m_opts.LearnDeadEnds && m_opts.BackJump && !m_opts.Pangram;
    m_epochBudget = std::max<int64_t>(1, m_opts.FirstRestartNodes);
    m_epochNodes = 0;
    m_epochEnd = false;
    m_passedDeadEnds.clear();
    m_epochRoot.reset();
    m_passedStarts.clear();
    m_passedBy.clear();
    m_passedCount = 0;
    // Worker 0's dead ends go to the helpers, and theirs to it: a dead end
    // is a set of words that no fill holds together, whoever proved it, and
    // one that a helper proved spares worker 0 the same proof.
    FData->PassDeadEnds = m_helperEpochs;
    m_searchStartMs = TickMs();
    m_memoryHelpers = std::numeric_limits<int>::max();
    if (m_opts.HelperStartMs <= 0 || m_priority.load() == kFillPriorityHigh) {
        // Every worker searches from the first step, whatever else the
        // machine runs.
        m_cpuBefore.clear();
        m_helpersDueMs = m_searchStartMs;
        StartHelpers(*FData, 0);
    } else {
        // Most fills come within a few milliseconds, sooner than the helpers
        // and their copies could start: they are due once worker 0 has
        // searched a while alone, and until then it searches as one thread
        // does, with nothing copied, no marks of its own, no helper memory
        // and no other thread to wait for. Helpers run only on processors
        // that the rest of the machine leaves idle meanwhile: on a busy
        // machine they would slow worker 0 (and the user's other work) down
        // more than they help.
        m_cpuBefore = CpuTimes();
        m_ownCpuBefore = OwnCpuTicks();
        m_helpersDueMs = m_searchStartMs + std::min(m_opts.HelperStartMs, m_opts.HelperEarlyMs);
    }
    // Worker 0 searches on this thread, which has nothing else to do.
    m_workers[0]->Run();
    StopHelpers();
    bool result = m_workers[0]->Results;
    MaxWorkerNodes = 0;
    for (auto& w : m_workers) {
        if (w->Data) {
            Nodes += w->Data->Nodes;
            MaxWorkerNodes = std::max(MaxWorkerNodes, w->Data->Nodes);
        }
    }
    m_snapshot.reset();
    m_open.clear();
    m_epochRoot.reset();
    m_parallelFill = false;
    FData->PassDeadEnds = false;
    FData->NewDeadEnds = {};
    FData->NewDeadEndStarts = {};
    m_workers.clear();
    m_markUsed = true;
    m_active = FData.get();
    FData->InUse.clear();
    FData->InUseRecs.clear();
    FData->ThreadIndex = 0;
    FData->ThreadNum = 1;
    EndSearchMemory();
    return result;
}

void TAutoFill::EndSearchMemory()
{
    // What only the search needed goes: the saved narrowings (the fill kept
    // is in the stored fills and the slots) and the helpers' copies; the
    // memory they held goes back to the system, not to this thread's
    // allocator (for a search that held enough to matter: the checker runs
    // many small ones). The rest goes with the engine; so do the word lists
    // and their bits per letter, which count for a fill of the user's (not
    // for the checker's many engines, where a trim each time would cost more
    // than it gives). Giving pages back can take as long as the search of a
    // small grid (20-30 ms once helpers' copies were freed, on a machine
    // whose host takes pages back slowly): it is done once the window has
    // the outcome (Execute), or as the engine goes.
    uint64_t held = FData->MemoryBytes() + m_memory.Used();
    if (!m_opts.OnFill) {
        for (int len = 0; len <= kMaxFillWordLen; ++len) {
            if (const TAutoWordList* l = Wds[size_t(len)].get())
                held += uint64_t(l->Count) * (2 * uint64_t(len) + 32) + l->PosBitsBytes();
        }
    }
    ReleaseTrail(*FData);
    m_memory.Give(m_workersCharged);
    m_workersCharged = 0;
    if (held >= (uint64_t(8) << 20))
        m_returnMemory.Wanted = true;
}

void TAutoFill::StopHelpers()
{
    if (!m_parallelFill)
        return;
    {
        std::lock_guard<std::mutex> lock(m_openMutex);
        m_helpersStop = true;
    }
    m_openCond.notify_all();
    // Helpers not started yet stay so.
    m_helpersDueMs = std::numeric_limits<int64_t>::max();
    for (size_t i = 1; i < m_workers.size(); ++i)
        m_workers[i]->Join();
    m_runningHelpers = 0;
    m_startedHelpers = 0;
    m_helperTarget = 0;
}

void TAutoFill::StartHelpers(TFillThreadData& d, int level)
{
    const int n = d.ThreadNum;
    if (m_workers.size() > 1 || m_helpersStop.load() || n <= 1) {
        m_helpersDueMs = std::numeric_limits<int64_t>::max();
        return;
    }
    const int priority = m_priority.load();
    if (priority == kFillPriorityLow) {
        // The other processors stay with the user's other work: worker 0
        // goes on alone until the priority changes.
        m_helpersDueMs = std::numeric_limits<int64_t>::max();
        return;
    }
    // At a high priority the helpers come at once, whatever else the
    // machine runs.
    const bool atOnce = m_cpuBefore.empty() || priority == kFillPriorityHigh;
    // A search still going forward gets its helpers at the usual time:
    // worker 0 looks again a little later, having weighed nothing yet.
    const int64_t alone = TickMs() - m_searchStartMs;
    if (!atOnce && alone < m_opts.HelperStartMs && !SearchTurnsBack(d.Nodes, level)) {
        m_helpersDueMs
            = m_searchStartMs + std::min<int64_t>(m_opts.HelperStartMs, alone + std::max(1, m_opts.HelperEarlyMs / 4));
        return;
    }
    int helpers = n - 1;
    // What each helper's copy holds: worker 0's data without its saved
    // narrowings (the start copy copies and undoes them, then drops them).
    const uint64_t held = d.MemoryBytes();
    m_cloneBytes = held - std::min(held, TrailCapacityBytes(d));
    const uint64_t copied = d.PieceCopyBytes();
    // The start copy is taken on this thread, between two of worker 0's
    // steps: unless every worker is to search from the first step, it may
    // cost worker 0 at most kHelperStartCostTimes-th of the time it has
    // searched alone.
    double budgetMs = std::numeric_limits<double>::infinity();
    if (!atOnce) {
        const std::vector<std::pair<uint64_t, uint64_t>> now = CpuTimes();
        const uint64_t own = OwnCpuTicks();
        const int room = HelpersBetween(m_cpuBefore, now, m_ownCpuBefore, own, n - 1);
        m_cpuBefore = now;
        m_ownCpuBefore = own;
        if (room >= 0)
            helpers = room;
        // Each helper's copy costs memory: all workers together hold at
        // most half as much again as worker 0 alone does now, the start
        // copy counted (the last helper takes it).
        m_memoryHelpers = HelpersForMemory(GetResidentBytes(), m_cloneBytes, n - 1);
        helpers = std::min(helpers, m_memoryHelpers);
        if (helpers <= 0) {
            // The machine is busy: worker 0 goes on as one thread and looks
            // again a little later (an early look, at the latest when the
            // helpers would have been due anyway).
            const int64_t now = TickMs();
            m_helpersDueMs = alone < m_opts.HelperStartMs
                ? std::min(now + kHelperRecheckMs, std::max(now + 1, m_searchStartMs + m_opts.HelperStartMs))
                : now + kHelperRecheckMs;
            return;
        }
        budgetMs = double(TickMs() - m_searchStartMs) / kHelperStartCostTimes;
    }
    // The helpers' copies are freed on threads of their own: their memory
    // must not stay with those threads' allocators.
    KeepFreedMemorySmall();
    // The helpers start from the top of worker 0's slot order of now (its
    // restarts so far included), each from its own copy of this one. What
    // the copy costs depends on where its memory comes from: memory this
    // thread freed before costs little more than the copying, pages new to
    // the process may cost far more (on a virtual machine whose host hands
    // them out when first touched). Only the copy itself tells: it stops
    // once it runs past its budget, or as soon as an eighth of the budget
    // spent says at the rate so far that the whole copy will, and is taken
    // again when the rate it reached says that it fits.
    const auto copyStart = std::chrono::steady_clock::now();
    double spentMs = 0;
    uint64_t copiedSoFar = 0;
    m_snapshot = StartCopy(d, [&](uint64_t bytes) {
        copiedSoFar = bytes;
        spentMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - copyStart).count();
        const bool overrun = bytes > 0 && spentMs * kHelperStartCostTimes >= budgetMs
            && spentMs * double(copied) > budgetMs * double(bytes);
        return spentMs <= budgetMs && !overrun;
    });
    if (!m_snapshot) {
        // What the copy given up took goes back to the system: the next try
        // writes into pages new to the process, which may cost more than
        // those this one found.
        const double msPerMiB = std::max(copiedSoFar ? spentMs * double(uint64_t(1) << 20) / double(copiedSoFar) : 0,
                                         FreshMemoryMsPerMiB());
        m_helpersDueMs
            = m_searchStartMs + HelperDelayMs(m_opts.HelperStartMs, TickMs() - m_searchStartMs, copied, msPerMiB);
        return;
    }
    m_helpersDueMs = m_cpuBefore.empty() ? std::numeric_limits<int64_t>::max() : TickMs() + kHelperRecheckMs;
    // Worker 0 marks the words it places in its own data, so that the
    // shared lists stay unmarked for the helpers; it takes the same steps as
    // with the marks in the lists.
    MarkInOwnData(d, level);
    for (int i = 1; i < n; ++i) {
        m_workers.push_back(std::make_unique<TParallelFill>(this, i, nullptr));
        m_workers.back()->Frames.assign(size_t(NumToFill) + 1, {});
    }
    m_helperFails.clear();
    for (const TWordSlot& slot : d.Slots)
        m_helperFails.push_back(slot.Fails);
    m_leadNodes = d.Nodes;
    {
        std::lock_guard<std::mutex> lock(m_openMutex);
        // The helpers' first work: the first slot's candidates, one at a
        // time.
        m_open.push_back(RootLevel(*m_snapshot));
        m_epochRoot = m_open.back();
    }
    m_startedHelpers = 0;
    m_snapshotTaker = std::min(n - 1, m_memoryHelpers);
    m_pendingCopies = 0;
    StartMoreHelpers(helpers);
}

void TAutoFill::StartMoreHelpers(int helpers)
{
    helpers = std::min({helpers, int(m_workers.size()) - 1, m_memoryHelpers});
    if (helpers > m_startedHelpers) {
        const int more = helpers - m_startedHelpers;
        HelpersStarted += more;
        m_workersCharged += uint64_t(more) * m_cloneBytes;
        m_memory.Force(uint64_t(more) * m_cloneBytes);
        m_runningHelpers += more;
        {
            std::lock_guard<std::mutex> lock(m_openMutex);
            m_pendingCopies += more - (helpers == m_snapshotTaker ? 1 : 0);
        }
        // Starting a thread costs worker 0 a few tenths of a millisecond:
        // it starts the first helper, and each helper two more.
        for (int i = m_startedHelpers + 1; i <= helpers; ++i) {
            m_workers[size_t(i)]->BatchFirst = m_startedHelpers + 1;
            m_workers[size_t(i)]->BatchLast = helpers;
        }
        m_workers[size_t(m_startedHelpers + 1)]->Start();
        m_startedHelpers = helpers;
    }
    m_helperTarget.store(helpers, std::memory_order_release);
    m_openCond.notify_all();
}

void TAutoFill::SetPriority(int priority)
{
    m_priority.store(std::clamp(priority, kFillPriorityLow, kFillPriorityHigh));
    m_priorityChanged.store(true, std::memory_order_release);
}

void TAutoFill::RecheckHelpers()
{
    const int priority = m_priority.load();
    if (priority != kFillPriorityNormal || m_cpuBefore.empty()) {
        // The user's choice, or helpers that all search from the first
        // step: the machine's load is not asked.
        m_helpersDueMs = m_cpuBefore.empty() ? std::numeric_limits<int64_t>::max() : TickMs() + kHelperRecheckMs;
        if (!m_helpersStop.load())
            StartMoreHelpers(priority == kFillPriorityLow ? 0 : int(m_workers.size()) - 1);
        return;
    }
    m_helpersDueMs = TickMs() + kHelperRecheckMs;
    const std::vector<std::pair<uint64_t, uint64_t>> now = CpuTimes();
    const uint64_t own = OwnCpuTicks();
    const int room = HelpersBetween(m_cpuBefore, now, m_ownCpuBefore, own, int(m_workers.size()) - 1);
    m_cpuBefore = now;
    m_ownCpuBefore = own;
    if (room >= 0 && !m_helpersStop.load())
        StartMoreHelpers(room);
}

void TAutoFill::ClearMarks(TFillThreadData& d) const
{
    d.InUse.assign(size_t(kMaxFillWordLen) + 1, {});
    d.InUseRecs.assign(size_t(kMaxFillWordLen) + 1, {});
    for (int len = 0; len <= kMaxFillWordLen; ++len) {
        if (Wds[size_t(len)])
            d.InUse[size_t(len)].assign(size_t(Wds[size_t(len)]->Count), 0);
    }
}

void TAutoFill::MarkInOwnData(TFillThreadData& d, int level)
{
    ClearMarks(d);
    for (int i = 0; i < level; ++i) {
        const TWordSlot& s = d.Slots[size_t(d.FindOrder[size_t(i)])];
        if (s.WordP < 0)
            continue;
        s.Finder->SetLastCode(s.WordP, s.LastChar);
        d.SetInUse(s.SlotLen, uint32_t(s.WordP), true);
    }
    m_markUsed = false;
}

namespace {

// Takes every placed word out of the data: the slots open, the narrowings
// undone, the grid letters as they were before the search.
void ReturnToStart(TFillThreadData& d, const std::vector<uint8_t>& startGrid)
{
    d.RestoreCrossings(0);
    for (size_t si = 0; si < d.Slots.size(); ++si) {
        TWordSlot& s = d.Slots[si];
        if (s.Filled)
            d.EndFill(int(si));
        if (s.WordP >= 0 && !d.InUse.empty())
            d.SetInUse(s.SlotLen, uint32_t(s.WordP), false);
        s.WordP = -1;
    }
    d.CurrentGrid = startGrid;
    d.UndoTo = -1;
    d.LastFailNum = 0;
}

// Lowers the depth a worker's search unwinds to.
void LowerAbort(std::atomic<int>& abortTo, int level)
{
    int cur = abortTo.load();
    while (level < cur && !abortTo.compare_exchange_weak(cur, level)) { }
}

} // namespace

std::unique_ptr<TFillThreadData> TAutoFill::StartCopy(TFillThreadData& d,
                                                      const std::function<bool(uint64_t copied)>& goOn) const
{
    std::unique_ptr<TFillThreadData> c = d.CloneInPieces(goOn);
    if (!c)
        return c;
    ClearMarks(*c);
    ReturnToStart(*c, m_startGrid);
    // The copy is kept until the last helper starts: without the buffers
    // of narrowings it no longer holds.
    ReleaseTrail(*c);
    c->RestartAt = std::numeric_limits<int64_t>::max();
    c->Restarting = false;
    c->Exhaustive = false;
    return c;
}

size_t TAutoFill::TakeCandidate(TParallelFill& w, int level, size_t next)
{
    TParallelFill::TFrame& f = w.Frames[size_t(level)];
    if (f.Shared) {
        // Past the first: the candidate taken before was searched.
        if (next > 0)
            f.Shared->Done.fetch_add(1, std::memory_order_relaxed);
        return f.Shared->Next.fetch_add(1, std::memory_order_relaxed);
    }
    f.Next = next + 1;
    return next;
}

int DepthToShare(const std::vector<TParallelFill::TFrame>& frames, int from, int to, bool anyDepth)
{
    // The shallowest depth first: it holds the most work. While back-jumps
    // may cut the search short, a depth that a search below did not jump
    // over comes first: its other candidates will be searched anyway,
    // whereas those of a depth still at its first candidate are often
    // jumped over before they come.
    int open = -1;
    for (int k = std::max(0, from); k <= to && k < int(frames.size()); ++k) {
        const TParallelFill::TFrame& f = frames[size_t(k)];
        if (f.Shared || !f.Cands || f.Next >= f.Cands->size())
            continue;
        if (f.Needed || anyDepth)
            return k;
        if (open < 0)
            open = k;
    }
    return open;
}

bool TAutoFill::ShareDepth(TParallelFill& w, TFillThreadData& d, int level)
{
    const int k = DepthToShare(w.Frames, std::max(0, w.JoinLevel + 1), level, d.Exhaustive || !m_opts.BackJump);
    if (k < 0)
        return false;
    TParallelFill::TFrame& f = w.Frames[size_t(k)];
    auto s = std::make_shared<TSharedLevel>();
    s->Level = k;
    s->FindOrder = d.FindOrder;
    s->Weights.reserve(d.Slots.size());
    for (const TWordSlot& slot : d.Slots)
        s->Weights.push_back(slot.OrderWeight);
    s->Words.reserve(size_t(k));
    for (int i = 0; i < k; ++i)
        s->Words.push_back(d.Slots[size_t(d.FindOrder[size_t(i)])].WordP);
    s->Cands = *f.Cands;
    s->Next = f.Next;
    s->Conf.Resize(d.NumItems);
    s->JumpConf.Resize(d.NumItems);
    s->Members.push_back(&w);
    f.Shared = s;
    {
        std::lock_guard<std::mutex> lock(m_openMutex);
        m_open.push_back(std::move(s));
    }
    m_openCond.notify_all();
    return true;
}

std::shared_ptr<TSharedLevel> TAutoFill::RootLevel(const TFillThreadData& d) const
{
    auto root = std::make_shared<TSharedLevel>();
    root->Level = 0;
    root->FindOrder = d.FindOrder;
    for (const TWordSlot& slot : d.Slots)
        root->Weights.push_back(slot.OrderWeight);
    d.Slots[size_t(d.FindOrder[0])].EnsureList();
    const TWordArray& first = d.Slots[size_t(d.FindOrder[0])].Words;
    // From the last candidate back: worker 0 searches them from the first,
    // so the dead ends the helpers prove are those it would come to last,
    // not the ones it is proving itself at the same time.
    const auto used = first.WordPs.begin() + first.NumFound;
    root->Cands.assign(std::make_reverse_iterator(used), first.WordPs.rend());
    root->Conf.Resize(d.NumItems);
    root->JumpConf.Resize(d.NumItems);
    return root;
}

void TAutoFill::StartNextEpoch(TFillThreadData& d)
{
    // d is at the start (no helper searches): its order is worked out again
    // from the helpers' failures, as a restart of one thread does.
    for (size_t i = 0; i < d.Slots.size() && i < m_helperFails.size(); ++i)
        d.Slots[i].OrderWeight = m_helperFails[i];
    ChooseFirstSlot(d);
    if (m_epochRoot) {
        // Two slots whose failures count against each other would
        // otherwise take turns first, each epoch starting over on the
        // other's candidates.
        const TSharedLevel& last = *m_epochRoot;
        const int first = EpochFirstSlot(d.FindOrder[0], last.FindOrder[0], last.Done.load(), last.Cands.size());
        const auto it = std::find(d.FindOrder.begin(), d.FindOrder.end(), first);
        if (it != d.FindOrder.end())
            std::rotate(d.FindOrder.begin(), it, it + 1);
    }
    m_open.clear();
    m_open.push_back(RootLevel(d));
    m_epochRoot = m_open.back();
    m_epochBudget = std::min<int64_t>(m_epochBudget.load() * 2, int64_t(1) << 40);
    m_epochNodes = 0;
    m_wantWork = false;
    m_epochEnd = false;
    m_openCond.notify_all();
}

std::shared_ptr<TSharedLevel> TAutoFill::TakeOpenDepth(TParallelFill& w)
{
    std::lock_guard<std::mutex> lock(m_openMutex);
    std::shared_ptr<TSharedLevel> best;
    for (auto it = m_open.begin(); it != m_open.end();) {
        const TSharedLevel& s = **it;
        if (s.Jumped.load() || s.Next.load(std::memory_order_relaxed) >= s.Cands.size()) {
            it = m_open.erase(it); // nothing left to take
            continue;
        }
        if (!best || s.Level < best->Level)
            best = *it;
        ++it;
    }
    if (best) {
        std::lock_guard<std::mutex> l(best->M);
        if (best->Closed)
            return nullptr;
        best->Members.push_back(&w);
        ++m_busyHelpers;
    }
    return best;
}

void TAutoFill::AbortMembers(TSharedLevel& s, const TParallelFill* except)
{
    for (TParallelFill* m : s.Members) {
        if (m != except)
            LowerAbort(m->AbortTo, s.Level);
    }
}

bool TAutoFill::EndSharedDepth(TParallelFill& w, TFillThreadData& d, int level, TItemSet& conf, bool early)
{
    std::shared_ptr<TSharedLevel> sp = std::move(w.Frames[size_t(level)].Shared);
    TSharedLevel& s = *sp;
    bool jumped = false;
    {
        std::unique_lock<std::mutex> lock(s.M);
        while (!early && s.Members.size() > 1 && !s.Jumped.load()) {
            if (EndingCommand(WantingQuit.load()) || (m_opts.StopFlag && m_opts.StopFlag->load() != 0)
                || w.AbortTo.load() < level || m_helpersStop.load() || m_epochEnd.load()) {
                early = true;
                break;
            }
            s.Left.wait_for(lock, std::chrono::milliseconds(1));
        }
        jumped = s.Jumped.load();
        if (jumped) {
            conf = s.JumpConf;
        } else if (!early) {
            conf |= s.Conf;
            // A helper left before it had searched all it took, or found
            // fills: its failures prove nothing, so no depth above is
            // jumped over.
            if (s.Incomplete)
                d.AddDepthsAbove(conf, level);
        } else {
            // The depth ends early: the helpers in it end too.
            AbortMembers(s, &w);
        }
        s.Closed = true;
    }
    {
        std::lock_guard<std::mutex> lock(m_openMutex);
        m_open.erase(std::remove(m_open.begin(), m_open.end(), sp), m_open.end());
    }
    // The end aimed at this depth is served.
    int here = level;
    w.AbortTo.compare_exchange_strong(here, std::numeric_limits<int>::max());
    return jumped;
}

void TAutoFill::LeaveSharedDepth(TParallelFill& w, TFillThreadData& d, const TItemSet& conf, bool early)
{
    std::shared_ptr<TSharedLevel> sp = std::move(w.Frames[size_t(w.JoinLevel)].Shared);
    TSharedLevel& s = *sp;
    {
        std::lock_guard<std::mutex> lock(s.M);
        if (early || d.Exhaustive)
            s.Incomplete = true;
        else
            s.Conf |= conf;
        s.Members.erase(std::remove(s.Members.begin(), s.Members.end(), &w), s.Members.end());
        // No other depth can end this worker's search now.
        w.AbortTo.store(std::numeric_limits<int>::max());
    }
    s.Left.notify_all();
}

bool TAutoFill::JumpSharedDepth(TParallelFill& w, int level, const TItemSet& child)
{
    TSharedLevel& s = *w.Frames[size_t(level)].Shared;
    std::lock_guard<std::mutex> lock(s.M);
    if (s.Closed || s.Jumped.load())
        return false;
    s.JumpConf = child;
    s.Jumped.store(true);
    AbortMembers(s, &w);
    return true;
}

bool TAutoFill::Replay(TFillThreadData& d, const TSharedLevel& s)
{
    d.FindOrder = s.FindOrder;
    for (size_t i = 0; i < s.Weights.size(); ++i)
        d.Slots[i].OrderWeight = s.Weights[i];
    TItemSet fail;
    fail.Resize(d.NumItems);
    for (int i = 0; i < s.Level; ++i) {
        const int si = d.FindOrder[size_t(i)];
        TWordSlot& slot = d.Slots[size_t(si)];
        const int32_t rec = s.Words[size_t(i)];
        const TAutoWordList& list = *slot.Finder;
        d.BeginFill(si, i);
        fail.Clear();
        if (!d.CheckCrossings(si, rec, i, fail) || !d.Propagate(si, i, fail))
            return false;
        slot.WordP = rec;
        slot.CurrentScore = list.Score(rec);
        d.WriteWord(si, list.Rec(rec));
        slot.LastChar = list.LastCode(rec);
        d.SetInUse(slot.SlotLen, uint32_t(rec), true);
    }
    return true;
}

void TAutoFill::HelperLoop(TParallelFill& w)
{
    TFillThreadData& d = *w.Data;
    for (;;) {
        if (m_helpersStop.load(std::memory_order_acquire) || EndingCommand(WantingQuit.load())
            || (m_opts.StopFlag && m_opts.StopFlag->load() != 0))
            break;
        if (w.Index > m_helperTarget.load(std::memory_order_acquire)) {
            // The machine has no processor for this helper now: it rests
            // here, holding no work, until one frees up or the fill ends.
            std::unique_lock<std::mutex> lock(m_openMutex);
            m_openCond.wait_for(lock, std::chrono::milliseconds(20));
            continue;
        }
        std::shared_ptr<TSharedLevel> s = m_epochEnd.load() ? nullptr : TakeOpenDepth(w);
        if (!s) {
            std::unique_lock<std::mutex> lock(m_openMutex);
            if (m_epochEnd.load()) {
                // The epoch's budget is spent: once every helper is out of
                // its search, the last one starts the next epoch.
                if (m_busyHelpers == 0)
                    StartNextEpoch(d);
                else
                    m_openCond.wait_for(lock, std::chrono::milliseconds(1));
                continue;
            }
            // Nothing left to take and nobody searching: every candidate of
            // the first slot was searched without a fill (a helper that met
            // one, or a search cut short, stopped the helpers first).
            const bool takeable = std::any_of(m_open.begin(), m_open.end(), [](const auto& l) {
                return !l->Jumped.load() && l->Next.load(std::memory_order_relaxed) < l->Cands.size();
            });
            if (m_busyHelpers == 0 && !takeable) {
                if (!m_helpersStop.load() && !EndingCommand(WantingQuit.load())
                    && !(m_opts.StopFlag && m_opts.StopFlag->load() != 0))
                    m_proven = true;
                break;
            }
            // Ask the busy helpers to share, and look again soon.
            m_wantWork.store(true, std::memory_order_relaxed);
            m_openCond.wait_for(lock, std::chrono::milliseconds(1));
            continue;
        }
        w.JoinLevel = s->Level;
        w.Frames[size_t(s->Level)].Shared = s;
        if (Replay(d, *s))
            Search(d, s->Level);
        else
            LeaveSharedDepth(w, d, s->Conf, true);
        w.JoinLevel = -1;
        ReturnToStart(d, m_startGrid);
        {
            std::lock_guard<std::mutex> lock(m_openMutex);
            // The failures go to the helpers' common count, which orders
            // the next epoch.
            for (size_t i = 0; i < d.Slots.size() && i < m_helperFails.size(); ++i) {
                m_helperFails[i] += d.Slots[i].Fails;
                d.Slots[i].Fails = 0;
            }
            --m_busyHelpers;
        }
        m_openCond.notify_all();
        TradeDeadEnds(w, d);
    }
}

void TAutoFill::PassOnDeadEnds(int index, TFillThreadData& d)
{
    // What one store could hold in all is passed on, no more.
    if (!d.NewDeadEndStarts.empty() && m_passedDeadEnds.size() + d.NewDeadEnds.size() <= TDeadEnds::kMaxMembers) {
        const uint32_t base = uint32_t(m_passedDeadEnds.size());
        for (const uint32_t b : d.NewDeadEndStarts) {
            m_passedStarts.push_back(base + b);
            m_passedBy.push_back(index);
        }
        m_passedDeadEnds.insert(m_passedDeadEnds.end(), d.NewDeadEnds.begin(), d.NewDeadEnds.end());
        m_passedCount.store(m_passedStarts.size(), std::memory_order_relaxed);
    }
    d.NewDeadEnds.clear();
    d.NewDeadEndStarts.clear();
}

void TAutoFill::TradeNewDeadEnds(TParallelFill& w, TFillThreadData& d)
{
    // A few of its own at a time: the lock is taken once for them.
    if (d.NewDeadEndStarts.size() >= 16 || m_passedCount.load(std::memory_order_relaxed) > w.DeadEndsSeen)
        TradeDeadEnds(w, d);
}

void TAutoFill::TradeDeadEnds(TParallelFill& w, TFillThreadData& d)
{
    std::vector<uint64_t> members;
    std::vector<uint32_t> starts;
    {
        std::lock_guard<std::mutex> lock(m_openMutex);
        PassOnDeadEnds(w.Index, d);
        for (size_t id = w.DeadEndsSeen; id < m_passedStarts.size(); ++id) {
            if (m_passedBy[id] == w.Index)
                continue;
            const uint32_t b = m_passedStarts[id];
            const uint32_t e
                = id + 1 < m_passedStarts.size() ? m_passedStarts[id + 1] : uint32_t(m_passedDeadEnds.size());
            starts.push_back(uint32_t(members.size()));
            members.insert(members.end(), m_passedDeadEnds.begin() + b, m_passedDeadEnds.begin() + e);
        }
        w.DeadEndsSeen = m_passedStarts.size();
    }
    // Taken in without the lock: the others go on meanwhile.
    for (size_t i = 0; i < starts.size(); ++i) {
        const uint32_t e = i + 1 < starts.size() ? starts[i + 1] : uint32_t(members.size());
        d.DeadEnds.Add(members.data() + starts[i], int(e - starts[i]));
    }
}

bool TAutoFill::WaitForLead(const TParallelFill& w, const TFillThreadData& d, int level)
{
    while (d.Nodes >= m_leadNodes.load(std::memory_order_relaxed)) {
        if (m_helpersStop.load(std::memory_order_acquire) || w.AbortTo.load(std::memory_order_relaxed) <= level
            || m_epochEnd.load(std::memory_order_relaxed) || EndingCommand(WantingQuit.load())
            || (m_opts.StopFlag && m_opts.StopFlag->load() != 0))
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

TParallelFill::TParallelFill(TAutoFill* owner, int index, TFillThreadData* data)
    : Filler(owner)
    , Index(index)
    , Data(data)
{
}

TParallelFill::~TParallelFill()
{
    Join();
}

void TParallelFill::Start()
{
    m_thread = std::thread([this] { Execute(); });
}

void TParallelFill::Join()
{
    if (m_thread.joinable())
        m_thread.join();
}

void TParallelFill::Execute()
{
    TAutoFill& f = *Filler;
    try {
        if (Index == 0) {
            Results = f.SearchFromTop(*Data);
        } else {
            // This helper's share of starting those started with it.
            for (int k = 1; k <= 2; ++k) {
                const int next = BatchFirst + 2 * (Index - BatchFirst) + k;
                if (next <= BatchLast)
                    f.m_workers[size_t(next)]->Start();
            }
            if (f.m_priority.load() != kFillPriorityHigh)
                LowerHelperThreadPriority();
            if (Index == f.m_snapshotTaker) {
                // No helper starts after this one: the start copy becomes
                // its data once the others have copied it, unless the fill
                // ends first (a helper that could not start those it was to
                // start leaves copies pending that never come).
                std::unique_lock<std::mutex> lock(f.m_openMutex);
                f.m_openCond.wait(lock, [&f] { return f.m_pendingCopies == 0 || f.m_helpersStop.load(); });
                if (f.m_pendingCopies == 0)
                    OwnedData = std::move(f.m_snapshot);
            } else {
                struct TCopied {
                    TAutoFill& F;
                    ~TCopied()
                    {
                        {
                            std::lock_guard<std::mutex> lock(F.m_openMutex);
                            --F.m_pendingCopies;
                        }
                        F.m_openCond.notify_all();
                    }
                } copied{f};
                OwnedData = f.m_snapshot->Clone();
            }
            if (OwnedData) {
                OwnedData->ThreadIndex = Index;
                OwnedData->Nodes = 0;
                OwnedData->IsActive = false;
                // The start's failures are counted once, in the helpers'
                // common count.
                for (TWordSlot& slot : OwnedData->Slots)
                    slot.Fails = 0;
                OwnedData->PassDeadEnds = f.m_helperEpochs;
                OwnedData->NewDeadEnds.clear();
                OwnedData->NewDeadEndStarts.clear();
                Data = OwnedData.get();
                f.HelperLoop(*this);
            }
        }
    } catch (...) {
        // The worker ends; the others are stopped so the fill ends too.
        f.WantingQuit = fcCancel;
        Results = false;
    }
    if (Index != 0) {
        --f.m_runningHelpers;
        // A proof ends worker 0's search; a helper's end wakes the others.
        f.m_openCond.notify_all();
    }
}

bool TAutoFill::EndFrame(TParallelFill* w, TFillThreadData& d, int level, TItemSet& conf, bool early)
{
    if (!w || !w->Frames[size_t(level)].Shared)
        return false;
    if (level == w->JoinLevel) {
        LeaveSharedDepth(*w, d, conf, early);
        return false;
    }
    return EndSharedDepth(*w, d, level, conf, early);
}

} // namespace qlx
