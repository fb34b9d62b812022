#include "platform/linux/QtDispatcher.h"
#include "platform/linux/ThreadQueue.h"
#include "support/VirtualDispatcher.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <vector>

using namespace veskaro;

TEST(VirtualDispatcher, RunsWorkInDeadlineOrderAndNeverACancelledItem)
{
    test::VirtualDispatcher loop;
    std::vector<std::string> ran;
    auto& main = loop.main();
    main.asyncAfter(0.3, [&] { ran.push_back("0.3"); });
    auto cancelled = main.asyncAfter(0.1, [&] { ran.push_back("cancelled"); });
    main.asyncAfter(0.1, [&] { ran.push_back("0.1 first"); });
    main.asyncAfter(0.1, [&] { ran.push_back("0.1 second"); });
    main.async([&] { ran.push_back("now"); });
    cancelled->cancel();

    double start = loop.uptime();
    loop.advance(0.2);
    EXPECT_EQ(ran, (std::vector<std::string> { "now", "0.1 first", "0.1 second" }));
    EXPECT_DOUBLE_EQ(loop.uptime(), start + 0.2);
    loop.advance(1);
    EXPECT_EQ(ran.back(), "0.3");
    EXPECT_EQ(loop.pendingCount(), 0u);
}

TEST(VirtualDispatcher, WorkSeesTheClockAtItsDeadlineAndTimersRepeatUntilCancelled)
{
    test::VirtualDispatcher loop;
    std::vector<double> at;
    double start = loop.uptime();
    auto timer = loop.main().scheduleRepeating(0.5, [&] { at.push_back(loop.uptime() - start); });
    loop.main().asyncAfter(1.2, [&] { timer->cancel(); });
    loop.advance(10);
    EXPECT_EQ(at, (std::vector<double> { 0.5, 1.0 }));
}

TEST(VirtualDispatcher, SerialQueueKnowsWhenItRuns)
{
    test::VirtualDispatcher loop;
    auto serial = loop.makeSerialQueue("registration");
    bool onSerial = false, onMain = true;
    serial->async([&] {
        onSerial = serial->isCurrent();
        onMain = loop.main().isCurrent();
    });
    loop.runUntilIdle();
    EXPECT_TRUE(onSerial);
    EXPECT_FALSE(onMain);
    EXPECT_TRUE(loop.main().isCurrent());
}

TEST(VirtualDispatcher, AcceptsWorkPostedFromOtherThreads)
{
    test::VirtualDispatcher loop;
    std::atomic<bool> done { false };
    std::thread worker([&] { loop.main().async([&] { done = true; }); });
    EXPECT_TRUE(loop.waitUntil([&] { return done.load(); }, 5));
    worker.join();
}

TEST(ThreadQueue, SerialQueueRunsInOrderAndSkipsCancelledItems)
{
    platform::linux_impl::ThreadQueue queue("test", 1);
    std::vector<int> ran;
    std::promise<void> finished;
    auto cancelled = queue.asyncAfter(0.01, [&] { ran.push_back(-1); });
    cancelled->cancel();
    for (int i = 0; i < 5; ++i)
        queue.async([&, i] { ran.push_back(i); });
    queue.asyncAfter(0.05, [&] { finished.set_value(); });
    finished.get_future().wait();
    EXPECT_EQ(ran, (std::vector<int> { 0, 1, 2, 3, 4 }));
}

TEST(ThreadQueue, QueueReleasedByItsOwnTaskDoesNotDeadlock)
{
    auto queue = std::make_shared<platform::linux_impl::ThreadQueue>("self", 1);
    std::promise<void> posted, released;
    std::shared_future<void> postedFuture = posted.get_future().share();
    auto* raw = queue.get();
    raw->async([q = std::move(queue), postedFuture, &released]() mutable {
        postedFuture.wait(); // until async() has returned: the queue is still in use until then
        q.reset();
        released.set_value();
    });
    posted.set_value();
    released.get_future().wait();
}

TEST(QtDispatcher, MainQueueRunsDelayedWorkAndHopsFromOtherThreads)
{
    int argc = 1;
    char name[] = "test";
    char* argv[] = { name, nullptr };
    QCoreApplication app(argc, argv);
    platform::linux_impl::QtDispatcher dispatcher;
    auto& main = dispatcher.main();
    EXPECT_TRUE(main.isCurrent());

    std::vector<std::string> ran;
    auto cancelled = main.asyncAfter(0.01, [&] { ran.push_back("cancelled"); });
    cancelled->cancel();
    main.asyncAfter(0.02, [&] { ran.push_back("delayed"); });
    int ticks = 0;
    auto timer = main.scheduleRepeating(0.01, [&] {
        if (++ticks == 3)
            ran.push_back("three ticks");
    });
    std::thread worker([&] {
        bool onMain = true;
        main.sync([&] { onMain = main.isCurrent(); });
        main.async([&, onMain] { ran.push_back(onMain ? "sync on main" : "sync elsewhere"); });
    });
    main.asyncAfter(0.2, [&] { app.quit(); });
    app.exec();
    worker.join();
    timer->cancel();
    EXPECT_NE(std::find(ran.begin(), ran.end(), "delayed"), ran.end());
    EXPECT_NE(std::find(ran.begin(), ran.end(), "three ticks"), ran.end());
    EXPECT_NE(std::find(ran.begin(), ran.end(), "sync on main"), ran.end());
    EXPECT_EQ(std::find(ran.begin(), ran.end(), "cancelled"), ran.end());
    double a = dispatcher.uptime();
    EXPECT_GT(a, 0);
}
