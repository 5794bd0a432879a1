#pragma once
// A manual-reset event: once set, every waiter passes until it is reset.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace qlx {

class Event {
public:
    explicit Event(bool initiallySet = false)
        : m_set(initiallySet)
    {
    }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    bool IsSet() const;
    void Wait();
    // True when the event was set within the timeout (milliseconds).
    bool WaitFor(int timeoutMs);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_set;
};

} // namespace qlx
