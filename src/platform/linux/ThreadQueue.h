#pragma once

#include "platform/Dispatch.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace veskaro::platform::linux_impl {

// A queue served by its own threads: one thread makes it serial, more make it concurrent.
// Delayed tasks wait on the monotonic clock. Destruction drops what has not started and joins.
class ThreadQueue final : public DispatchQueue {
public:
    ThreadQueue(std::string label, unsigned threads);
    ~ThreadQueue() override;

    void async(Task task) override;
    WorkItemPtr asyncAfter(double seconds, Task task) override;
    bool isCurrent() const override;

private:
    using Clock = std::chrono::steady_clock;
    struct Entry {
        Task task;
        WorkItemPtr item;
    };
    // Shared with the threads, so that a queue released by one of its own tasks stays valid until
    // that thread has left.
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::multimap<std::pair<Clock::time_point, unsigned long>, Entry> pending;
        unsigned long sequence = 0;
        bool stopping = false;
    };
    void post(Clock::time_point due, Entry entry);
    static void serve(const std::shared_ptr<State>& state, const ThreadQueue* owner);

    std::string label_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::vector<std::thread> threads_;
};

} // namespace veskaro::platform::linux_impl
