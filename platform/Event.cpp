/*
 * Blocks threads on a condition variable until a flag guarded by one mutex is set; the flag stays
 * set, so later waiters pass at once until a reset.
 */
#include "platform/Event.h"

namespace qlx {

void Event::Set()
{
    {
        std::lock_guard lock(m_mutex);
        m_set = true;
    }
    m_cond.notify_all();
}

void Event::Reset()
{
    std::lock_guard lock(m_mutex);
    m_set = false;
}

bool Event::IsSet() const
{
    std::lock_guard lock(m_mutex);
    return m_set;
}

void Event::Wait()
{
    std::unique_lock lock(m_mutex);
    m_cond.wait(lock, [this] { return m_set; });
}

bool Event::WaitFor(int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    // A negative timeout means waiting without limit.
    if (timeoutMs < 0) {
        m_cond.wait(lock, [this] { return m_set; });
        return true;
    }
    return m_cond.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_set; });
}

} // namespace qlx
