#include "fill/FillMemory.h"

#include <algorithm>

namespace qlx {

uint64_t TFillMemory::CapFor(uint64_t available, uint64_t dataBytes)
{
    const uint64_t oneWorker = 3 * dataBytes + (uint64_t(1) << 20);
    return std::max(available / 2, oneWorker);
}

bool TFillMemory::Take(uint64_t bytes)
{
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
    while (!m_used.compare_exchange_weak(used, used - std::min(used, bytes))) { }
}

} // namespace qlx
