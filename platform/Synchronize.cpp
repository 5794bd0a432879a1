#include "platform/Synchronize.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>

namespace qlx {

namespace {

struct Call {
    std::function<void()> fn;
    bool blocking = false;
    bool done = false;
    std::exception_ptr error;
};

struct SyncQueue {
    std::mutex mutex;
    std::condition_variable arrived; // a call was queued
    std::condition_variable finished; // a blocking call has run
    std::deque<std::shared_ptr<Call>> calls;
    bool wakePosted = false;
};

SyncQueue& Q()
{
    static SyncQueue q;
    return q;
}

bool IsMainThread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

bool RunPending();

void PostWake()
{
    // Let the main event loop drain the queue when nobody calls
    // CheckSynchronize; one wake-up is enough for any number of calls.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    {
        std::lock_guard lock(Q().mutex);
        if (Q().wakePosted)
            return;
        Q().wakePosted = true;
    }
    QMetaObject::invokeMethod(
        app,
        [] {
            {
                std::lock_guard lock(Q().mutex);
                Q().wakePosted = false;
            }
            RunPending();
        },
        Qt::QueuedConnection);
}

void Enqueue(const std::shared_ptr<Call>& call)
{
    {
        std::lock_guard lock(Q().mutex);
        Q().calls.push_back(call);
    }
    Q().arrived.notify_all();
    PostWake();
}

bool RunPending()
{
    bool ran = false;
    for (;;) {
        std::shared_ptr<Call> call;
        bool more = false;
        {
            std::lock_guard lock(Q().mutex);
            if (Q().calls.empty())
                break;
            call = Q().calls.front();
            Q().calls.pop_front();
            more = !Q().calls.empty();
        }
        // The calls behind this one were promised a wake-up that this one
        // may spend in an event loop of its own (a hint, a question): a new
        // wake-up lets that loop run them, so no worker waits for the window.
        if (more)
            PostWake();
        ran = true;
        try {
            call->fn();
        } catch (...) {
            if (call->blocking)
                call->error = std::current_exception();
        }
        if (call->blocking) {
            {
                std::lock_guard lock(Q().mutex);
                call->done = true;
            }
            Q().finished.notify_all();
        }
    }
    return ran;
}

} // namespace

void Synchronize(std::function<void()> fn)
{
    if (IsMainThread()) {
        fn();
        return;
    }
    auto call = std::make_shared<Call>();
    call->fn = std::move(fn);
    call->blocking = true;
    Enqueue(call);
    std::unique_lock lock(Q().mutex);
    Q().finished.wait(lock, [&] { return call->done; });
    if (call->error)
        std::rethrow_exception(call->error);
}

void Queue(std::function<void()> fn)
{
    auto call = std::make_shared<Call>();
    call->fn = std::move(fn);
    Enqueue(call);
}

bool CheckSynchronize(int timeoutMs)
{
    if (!IsMainThread())
        return false;
    if (timeoutMs > 0) {
        std::unique_lock lock(Q().mutex);
        Q().arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [] { return !Q().calls.empty(); });
    }
    return RunPending();
}

int PendingSynchronizeCount()
{
    std::lock_guard lock(Q().mutex);
    return int(Q().calls.size());
}

} // namespace qlx
