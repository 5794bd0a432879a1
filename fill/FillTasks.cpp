#include "fill/FillTasks.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstdio>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace qlx {

void RunTasks(size_t count, size_t threads, const std::function<void(size_t)>& work)
{
    std::atomic<size_t> next{0};
    std::mutex failedMutex;
    std::exception_ptr failed;
    const auto run = [&] {
        for (size_t k = next.fetch_add(1); k < count; k = next.fetch_add(1)) {
            try {
                work(k);
            } catch (...) {
                std::lock_guard<std::mutex> lock(failedMutex);
                if (!failed)
                    failed = std::current_exception();
                next = count;
            }
        }
    };
    threads = std::min(threads, count);
    std::vector<std::thread> pool;
    if (threads > 1)
        pool.reserve(threads - 1);
    try {
        for (size_t t = 1; t < threads; ++t)
            pool.emplace_back(run);
    } catch (const std::system_error&) {
        // Out of threads: the ones started, and this one, do all the work.
    }
    run();
    for (std::thread& t : pool)
        t.join();
    if (failed)
        std::rethrow_exception(failed);
}

size_t ThreadsFor(double ns, size_t threads)
{
    const double worth = std::floor(std::max(0.0, ns) / kThreadWorkNs);
    return worth >= double(threads) ? std::max<size_t>(1, threads) : std::max<size_t>(1, size_t(worth));
}

int IdleStartThreads(int allowed)
{
    if (allowed <= 1)
        return 1;
    cpu_set_t set;
    CPU_ZERO(&set);
    const int processors = sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 1;
    // The threads that run or wait to run this moment, this one among them.
    int running = processors;
    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
        double a, b, c;
        int now = 0, all = 0;
        if (std::fscanf(f, "%lf %lf %lf %d/%d", &a, &b, &c, &now, &all) == 5 && now >= 1)
            running = now;
        std::fclose(f);
    }
    const int idle = std::max(0, processors - running);
    return std::clamp(1 + idle, 1, std::min(allowed, processors));
}

} // namespace qlx
