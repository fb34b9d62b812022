#include "support/VirtualDispatcher.h"

#include <chrono>

namespace veskaro::test {

class VirtualDispatcher::Queue : public platform::DispatchQueue {
public:
    explicit Queue(VirtualDispatcher& owner)
        : owner_(owner)
    {
    }
    void async(platform::Task task) override { owner_.post(this, 0, std::move(task), nullptr, 0); }
    platform::WorkItemPtr asyncAfter(double seconds, platform::Task task) override
    {
        auto item = std::make_shared<platform::WorkItem>();
        owner_.post(this, seconds, std::move(task), item, 0);
        return item;
    }
    bool isCurrent() const override { return owner_.runsQueue(this); }

protected:
    VirtualDispatcher& owner_;
};

class VirtualDispatcher::Main final : public platform::MainQueue {
public:
    explicit Main(VirtualDispatcher& owner)
        : owner_(owner)
    {
    }
    void async(platform::Task task) override { owner_.post(this, 0, std::move(task), nullptr, 0); }
    platform::WorkItemPtr asyncAfter(double seconds, platform::Task task) override
    {
        auto item = std::make_shared<platform::WorkItem>();
        owner_.post(this, seconds, std::move(task), item, 0);
        return item;
    }
    // The main thread is the test's thread whenever no other queue's task is running on it.
    bool isCurrent() const override
    {
        return owner_.onTestThread() && (owner_.runsQueue(this) || owner_.runsQueue(nullptr));
    }
    void sync(platform::Task task) override
    {
        if (isCurrent()) {
            task();
            return;
        }
        auto done = std::make_shared<std::atomic<bool>>(false);
        owner_.post(
            this, 0,
            [task, done] {
                task();
                done->store(true);
            },
            nullptr, 0);
        while (!done->load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    platform::WorkItemPtr scheduleRepeating(double interval, platform::Task task) override
    {
        auto item = std::make_shared<platform::WorkItem>();
        owner_.post(this, interval, std::move(task), item, interval > 0 ? interval : 1e-3);
        return item;
    }

private:
    VirtualDispatcher& owner_;
};

VirtualDispatcher::VirtualDispatcher()
    : testThread_(std::this_thread::get_id())
    , main_(std::make_unique<Main>(*this))
    , global_(std::make_unique<Queue>(*this))
{
}

VirtualDispatcher::~VirtualDispatcher() = default;

platform::MainQueue& VirtualDispatcher::main() { return *main_; }
platform::DispatchQueue& VirtualDispatcher::global() { return *global_; }

std::shared_ptr<platform::DispatchQueue> VirtualDispatcher::makeSerialQueue(std::string)
{
    return std::make_shared<Queue>(*this);
}

double VirtualDispatcher::uptime() const
{
    std::lock_guard lock(mutex_);
    return now_;
}

double VirtualDispatcher::wallClock() const
{
    std::lock_guard lock(mutex_);
    return wall_;
}

void VirtualDispatcher::setWallClock(double seconds)
{
    std::lock_guard lock(mutex_);
    wall_ = seconds;
}

void VirtualDispatcher::post(
    const void* queue, double delay, platform::Task task, platform::WorkItemPtr item, double interval)
{
    {
        std::lock_guard lock(mutex_);
        double due = now_ + (delay > 0 ? delay : 0);
        pending_.emplace(std::make_pair(due, sequence_++), Entry { std::move(task), std::move(item), queue, interval });
    }
    posted_.notify_all();
}

bool VirtualDispatcher::runOneDueBy(double limit)
{
    Entry entry;
    {
        std::lock_guard lock(mutex_);
        auto first = pending_.begin();
        while (first != pending_.end() && first->second.item && first->second.item->isCancelled())
            first = pending_.erase(first);
        if (first == pending_.end() || first->first.first > limit)
            return false;
        if (first->first.first > now_) {
            double advancedBy = first->first.first - now_;
            now_ = first->first.first;
            wall_ += advancedBy;
        }
        entry = std::move(first->second);
        pending_.erase(first);
    }
    const void* outer = running_;
    running_ = entry.queue;
    entry.task();
    running_ = outer;
    if (entry.interval > 0 && !entry.item->isCancelled())
        post(entry.queue, entry.interval, std::move(entry.task), entry.item, entry.interval);
    return true;
}

void VirtualDispatcher::runUntilIdle()
{
    while (runOneDueBy(uptime())) { }
}

void VirtualDispatcher::advance(double seconds)
{
    double target = uptime() + seconds;
    while (runOneDueBy(target)) { }
    std::lock_guard lock(mutex_);
    if (now_ < target) {
        wall_ += target - now_;
        now_ = target;
    }
}

void VirtualDispatcher::elapse(double seconds)
{
    std::lock_guard lock(mutex_);
    now_ += seconds;
    wall_ += seconds;
}

bool VirtualDispatcher::waitUntil(const std::function<bool()>& predicate, double realSeconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    for (;;) {
        runUntilIdle();
        if (predicate())
            return true;
        // Let other threads deliver first; move the clock on only when nothing real is arriving.
        std::unique_lock lock(mutex_);
        auto before = sequence_;
        if (posted_.wait_for(lock, std::chrono::milliseconds(20), [&] { return sequence_ != before; }))
            continue;
        lock.unlock();
        if (std::chrono::steady_clock::now() > deadline)
            return predicate();
        lock.lock();
        if (realWork_ > 0)
            continue;
        bool hasTimed = false;
        double next = 0;
        for (auto& [key, entry] : pending_) {
            if (entry.item && entry.item->isCancelled())
                continue;
            hasTimed = true;
            next = key.first;
            break;
        }
        lock.unlock();
        if (hasTimed)
            runOneDueBy(next);
    }
}

void VirtualDispatcher::beginRealWork()
{
    std::lock_guard lock(mutex_);
    ++realWork_;
}

void VirtualDispatcher::endRealWork()
{
    {
        std::lock_guard lock(mutex_);
        --realWork_;
    }
    posted_.notify_all();
}

std::size_t VirtualDispatcher::pendingCount() const
{
    std::lock_guard lock(mutex_);
    std::size_t count = 0;
    for (auto& [key, entry] : pending_)
        if (!entry.item || !entry.item->isCancelled())
            ++count;
    return count;
}

} // namespace veskaro::test
