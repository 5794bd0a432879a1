#include "fill/FillTasks.h"

#include <QByteArray>
#include <QList>

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <deque>
#include <cstdio>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace qlx {

namespace {

// One call's pieces, as the threads that help with it see them.
struct TTaskJob {
    const std::function<void(size_t)>* Work = nullptr;
    size_t Count = 0;
    std::atomic<size_t> Next{0};
    // Guarded by the pool's mutex: the helpers still wanted, the helpers
    // inside the job, the first failure.
    size_t Wanted = 0;
    size_t Inside = 0;
    bool Withdrawn = false;
    std::exception_ptr Failed;
    // Helpers take no piece before this moment.
    std::chrono::steady_clock::time_point HelpFrom;
};

// Threads that wait for pieces to help with, kept from one call to the
// next: a call costs a wake-up instead of a thread's start, its first
// allocations and its end. A call never waits for a helper that comes late:
// once its caller has taken the last piece, the call is withdrawn, and a
// helper that wakes then finds nothing to do. It waits only for the pieces
// helpers have begun.
class TTaskThreads {
public:
    // Offers the job to `helpers` threads, starting those the pool lacks.
    void Offer(TTaskJob& job, size_t helpers)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            try {
                while (m_threads.size() < helpers)
                    m_threads.emplace_back([this] { Serve(); });
            } catch (const std::system_error&) {
                // Out of threads: those there are, and the caller, do the work.
            }
            job.Wanted = helpers;
            m_jobs.push_back(&job);
        }
        for (size_t i = 0; i < helpers; ++i)
            m_wake.notify_one();
    }

    // Withdraws the job and waits for the helpers inside it to leave.
    void Withdraw(TTaskJob& job)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_jobs.erase(std::remove(m_jobs.begin(), m_jobs.end(), &job), m_jobs.end());
        // Helpers waiting for their moment to join leave at once.
        job.Withdrawn = true;
        m_withdrawn.notify_all();
        m_left.wait(lock, [&] { return job.Inside == 0; });
    }

    static void Fail(TTaskJob& job, std::mutex& mutex)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!job.Failed)
            job.Failed = std::current_exception();
        job.Next = job.Count;
    }

    static void Run(TTaskJob& job, std::mutex& mutex)
    {
        for (size_t k = job.Next.fetch_add(1); k < job.Count; k = job.Next.fetch_add(1)) {
            try {
                (*job.Work)(k);
            } catch (...) {
                Fail(job, mutex);
            }
        }
    }

    std::mutex& Mutex() { return m_mutex; }

private:
    void Serve()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return !m_jobs.empty(); });
            TTaskJob& job = *m_jobs.front();
            if (--job.Wanted == 0)
                m_jobs.pop_front();
            ++job.Inside;
            m_withdrawn.wait_until(lock, job.HelpFrom, [&] { return job.Withdrawn; });
            if (!job.Withdrawn) {
                lock.unlock();
                Run(job, m_mutex);
                lock.lock();
            }
            if (--job.Inside == 0)
                m_left.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_left;
    std::condition_variable m_withdrawn;
    std::deque<TTaskJob*> m_jobs;
    std::vector<std::thread> m_threads;
};

TTaskThreads& TaskThreads()
{
    // Never destroyed: a start still running on another thread as the
    // program ends keeps its helpers; they end with the program.
    static TTaskThreads* const threads = new TTaskThreads;
    return *threads;
}

} // namespace

void RunTasks(size_t count, size_t threads, const std::function<void(size_t)>& work, double helpAfterNs)
{
    TTaskJob job;
    job.Work = &work;
    job.Count = count;
    job.HelpFrom
        = std::chrono::steady_clock::now() + std::chrono::nanoseconds(int64_t(std::clamp(helpAfterNs, 0.0, 1e12)));
    threads = std::min(threads, count);
    if (threads <= 1) {
        std::mutex mutex;
        TTaskThreads::Run(job, mutex);
    } else {
        TTaskThreads& pool = TaskThreads();
        pool.Offer(job, threads - 1);
        TTaskThreads::Run(job, pool.Mutex());
        pool.Withdraw(job);
    }
    if (job.Failed)
        std::rethrow_exception(job.Failed);
}

size_t ThreadsFor(double ns, size_t threads)
{
    const double worth = std::floor(std::max(0.0, ns) / kThreadWorkNs);
    return worth >= double(threads) ? std::max<size_t>(1, threads) : std::max<size_t>(1, size_t(worth));
}

int IdleStartThreads(int allowed, int processors, int online, int running)
{
    processors = std::max(1, processors);
    const int others = std::max(0, running - 1);
    const int elsewhere = std::max(0, online - processors);
    const int idle = std::max(0, processors - 1 - std::max(0, others - elsewhere));
    return std::clamp(1 + idle, 1, std::max(1, std::min(allowed, processors)));
}

int RunningThreadsFromLoad(QByteArrayView line)
{
    const QList<QByteArray> fields = line.toByteArray().simplified().split(' ');
    if (fields.size() < 4)
        return 0;
    const qsizetype slash = fields[3].indexOf('/');
    if (slash <= 0)
        return 0;
    bool ok = false;
    const int now = fields[3].left(slash).toInt(&ok);
    return ok && now >= 0 ? now : 0;
}

int IdleStartThreads(int allowed)
{
    if (allowed <= 1)
        return 1;
    cpu_set_t set;
    CPU_ZERO(&set);
    const int processors = sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 1;
    const int online = int(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    // The threads that run or wait to run this moment, this one among them.
    int running = online;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        char line[128] = {};
        const size_t n = std::fread(line, 1, sizeof line - 1, f);
        std::fclose(f);
        if (const int now = RunningThreadsFromLoad(QByteArrayView(line, qsizetype(n))); now >= 1)
            running = now;
    }
    return IdleStartThreads(allowed, processors, online, running);
}

} // namespace qlx
