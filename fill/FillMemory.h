#pragma once
// The memory of one fill. A large grid searched from a large list on every
// processor could otherwise take the whole machine: the fill gets a cap when
// it starts, from the memory the machine has available and what the grid's
// search data needs, and the stores that grow while it searches (the
// workers' copies of the data, their dead ends, the stored fills) count what
// they hold against it. A store that finds no room gives up growing (drops
// what it learnt, keeps no more) instead of passing the cap: the search goes
// on, slower, and the machine keeps its memory. What the start builds before
// the cap is taken (the word lists and their bits per letter, read by every
// worker and copied by none) is already out of the memory the cap is half
// of, and is not counted again.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace qlx {

// Asks the system for the pages of [p, p + bytes) at once, ready to be
// written: filling fresh memory otherwise costs a fault per page, which some
// machines (a virtual one whose host hands out pages only when first
// touched) make far dearer than the writing. Does nothing where the system
// cannot.
void PrefaultForWrite(const void* p, size_t bytes);

class TFillMemory {
public:
    // The cap of a fill: half of the memory available, but never below what
    // one worker's search needs (its data, its trail and the candidates of
    // its depths: three times the data) and 1 MB of room for its stores.
    static uint64_t CapFor(uint64_t available, uint64_t dataBytes);

    void SetCap(uint64_t cap) { m_cap.store(cap); }
    uint64_t Cap() const { return m_cap.load(); }
    uint64_t Used() const { return m_used.load(); }
    // Takes bytes out of the room left; false (nothing taken) when they do
    // not fit.
    bool Take(uint64_t bytes);
    // Takes bytes whether or not they fit (what the search cannot do
    // without).
    void Force(uint64_t bytes) { m_used.fetch_add(bytes); }
    void Give(uint64_t bytes);
    // Whether bytes more would fit.
    bool Fits(uint64_t bytes) const { return m_used.load() + bytes <= m_cap.load(); }
    // A store gave up growing for lack of room during this fill.
    bool Degraded() const { return m_degraded.load(); }
    void SetDegraded() { m_degraded.store(true); }
    // Forgets what was counted (a new search).
    void Reset(uint64_t cap)
    {
        m_cap.store(cap);
        m_used.store(0);
        m_degraded.store(false);
    }

private:
    std::atomic<uint64_t> m_cap{UINT64_MAX};
    std::atomic<uint64_t> m_used{0};
    std::atomic<bool> m_degraded{false};
};

} // namespace qlx
