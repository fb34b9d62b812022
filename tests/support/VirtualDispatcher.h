#pragma once

#include "platform/Dispatch.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace veskaro::test {

// Every queue of the process on one virtual clock that the test advances. Work runs on the test's
// thread in deadline order (posting order for equal deadlines); a cancelled item never runs.
// Other threads (a real HTTP worker, say) may post; waitUntil() lets their work arrive, and moves the
// clock on only while no real work is outstanding, so a slow machine cannot turn a late answer into a
// jump of virtual time.
class VirtualDispatcher final : public platform::Dispatcher {
public:
    VirtualDispatcher();
    ~VirtualDispatcher() override;

    platform::MainQueue& main() override;
    platform::DispatchQueue& global() override;
    std::shared_ptr<platform::DispatchQueue> makeSerialQueue(std::string label) override;
    double uptime() const override;
    double wallClock() const override;

    // Runs everything due now, including what that work posts for now.
    void runUntilIdle();
    // Moves the clock forward by `seconds`, running each item at its deadline.
    void advance(double seconds);
    // Time spent inside a slow call: the clock moves on and nothing runs until the caller returns.
    void elapse(double seconds);
    // Runs due work, advancing the clock to each next deadline, until the predicate holds or nothing
    // is scheduled; also waits up to `realSeconds` of real time for posts from other threads.
    bool waitUntil(const std::function<bool()>& predicate, double realSeconds = 10.0);
    // Number of scheduled items that are not cancelled.
    std::size_t pendingCount() const;
    // Work on a real thread whose answer takes no virtual time (a request in flight): while any is
    // outstanding, waitUntil() waits for it in real time and leaves the clock where it is.
    void beginRealWork();
    void endRealWork();
    void setWallClock(double seconds);

    struct Entry {
        platform::Task task;
        platform::WorkItemPtr item;
        const void* queue;
        double interval; // > 0 for repeating timers
    };
    void post(const void* queue, double delay, platform::Task task, platform::WorkItemPtr item, double interval);
    bool runsQueue(const void* queue) const { return running_ == queue; }
    bool onTestThread() const { return std::this_thread::get_id() == testThread_; }

private:
    bool runOneDueBy(double limit);

    class Queue;
    class Main;
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::multimap<std::pair<double, unsigned long>, Entry> pending_;
    unsigned long sequence_ = 0;
    int realWork_ = 0;
    double now_ = 1000.0;
    double wall_ = 1.8e9;
    const void* running_ = nullptr;
    std::thread::id testThread_;
    std::unique_ptr<Main> main_;
    std::unique_ptr<Queue> global_;
};

using platform::ScopedInstall;

} // namespace veskaro::test
