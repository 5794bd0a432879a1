/*
 * Keeps a byte budget that threads can share without a lock, and faults in pages before they are
 * written.
 */
#include "fill/FillMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>

namespace qlx {

uint64_t TFillMemory::CapFor(uint64_t available, uint64_t dataBytes)
{
    // With 100 MiB available and 40 MiB of data, half is 50 but this floor is 121, so 121 is the
    // cap.
    const uint64_t oneWorker = 3 * dataBytes + (uint64_t(1) << 20);
    return std::max(available / 2, oneWorker);
}

bool TFillMemory::Take(uint64_t bytes)
{
    // A failed exchange reloads used, so the cap is tested again.
    uint64_t used = m_used.load();
    do {
        if (used + bytes > m_cap.load())
            return false;
    } while (!m_used.compare_exchange_weak(used, used + bytes));
    return true;
}

void TFillMemory::Give(uint64_t bytes)
{
    uint64_t used = m_used.load();
    // The min stops the unsigned count from wrapping below zero.
    while (!m_used.compare_exchange_weak(used, used - std::min(used, bytes))) { }
}

void PrefaultForWrite(const void* p, size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    static const uintptr_t page = uintptr_t(std::max(1L, sysconf(_SC_PAGESIZE)));
    if (bytes == 0)
        return;
    // madvise needs a page-aligned start.
    const uintptr_t from = reinterpret_cast<uintptr_t>(p) & ~(page - 1);
    const uintptr_t to = reinterpret_cast<uintptr_t>(p) + bytes;
    // A failure (an older system) leaves the pages to be faulted in as
    // they are written.
    madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#else
    (void)p;
    (void)bytes;
#endif
}

} // namespace qlx
