#include "platform/Event.h"
#include "platform/Synchronize.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace qlx;

TEST(Event, WaitsWithAndWithoutTimeout)
{
    Event e;
    EXPECT_FALSE(e.IsSet());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(e.WaitFor(30));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(25));

    std::thread setter([&] { e.Set(); });
    e.Wait();
    setter.join();
    EXPECT_TRUE(e.IsSet());
    EXPECT_TRUE(e.WaitFor(0)); // manual reset: stays set
    e.Reset();
    EXPECT_FALSE(e.WaitFor(0));
}

TEST(Synchronize, RunsOnTheMainThreadWhileItWaitsInCheckSynchronize)
{
    QThread* mainThread = QThread::currentThread();
    std::atomic<bool> ranOnMain{false}, workerDone{false};
    bool userEventRan = false;
    // A posted event stands for user input: CheckSynchronize must not run it.
    QMetaObject::invokeMethod(
        qApp, [&] { userEventRan = true; }, Qt::QueuedConnection);

    std::thread worker([&] {
        Synchronize([&] { ranOnMain = QThread::currentThread() == mainThread; });
        workerDone = true;
    });
    while (!workerDone)
        CheckSynchronize(10);
    worker.join();
    EXPECT_TRUE(ranOnMain);
    EXPECT_FALSE(userEventRan);
    QCoreApplication::processEvents();
    EXPECT_TRUE(userEventRan);
}

TEST(Synchronize, QueueDoesNotBlockAndExceptionsReachTheWorker)
{
    std::atomic<int> queued{0};
    std::atomic<bool> caught{false}, done{false};
    std::thread worker([&] {
        Queue([&] { ++queued; });
        Queue([&] { ++queued; });
        try {
            Synchronize([] { throw std::runtime_error("boom"); });
        } catch (const std::runtime_error&) {
            caught = true;
        }
        done = true;
    });
    while (!done)
        CheckSynchronize(10);
    worker.join();
    EXPECT_EQ(queued, 2);
    EXPECT_TRUE(caught);
}

TEST(Synchronize, TheEventLoopDrainsTheQueue)
{
    std::atomic<bool> ran{false};
    std::thread worker([&] { Queue([&] { ran = true; }); });
    worker.join();
    EXPECT_TRUE(qlx::test::PumpPatiently([&] { return ran.load(); }));
}

// A queued call may open a window of its own (a hint, a question): the calls
// queued behind it still run in that window's event loop, else a worker
// waiting for one of them stands still until the window closes.
TEST(Synchronize, CallsBehindOneThatWaitsInAnEventLoopStillRun)
{
    std::atomic<bool> second{false};
    bool secondRanInside = false;
    std::thread worker([&] {
        Queue([&] {
            QEventLoop inner;
            QTimer giveUp;
            QObject::connect(&giveUp, &QTimer::timeout, &inner, &QEventLoop::quit);
            giveUp.start(3000);
            QTimer look;
            QObject::connect(&look, &QTimer::timeout, &inner, [&] {
                if (second)
                    inner.quit();
            });
            look.start(5);
            inner.exec();
            secondRanInside = second;
        });
        Synchronize([&] { second = true; });
    });
    // Both calls are queued before the main thread looks: one wake-up serves them.
    while (PendingSynchronizeCount() < 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    qlx::test::PumpPatiently([&] { return second.load(); });
    worker.join();
    EXPECT_TRUE(secondRanInside);
}

TEST(Synchronize, OnTheMainThreadItRunsAtOnce)
{
    bool ran = false;
    Synchronize([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_FALSE(CheckSynchronize(0));
}
