#include "platform/linux/ThreadQueue.h"

#include <pthread.h>

namespace veskaro::platform::linux_impl {

namespace {
thread_local const ThreadQueue* currentQueue = nullptr;
}

ThreadQueue::ThreadQueue(std::string label, unsigned threads)
    : label_(std::move(label))
{
    for (unsigned i = 0; i < threads; ++i) {
        threads_.emplace_back([state = state_, this] { serve(state, this); });
        pthread_setname_np(threads_.back().native_handle(), label_.substr(0, 15).c_str());
    }
}

ThreadQueue::~ThreadQueue()
{
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        state_->pending.clear();
    }
    state_->wake.notify_all();
    for (auto& thread : threads_) {
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    }
}

void ThreadQueue::async(Task task) { post(Clock::now(), Entry { std::move(task), nullptr }); }

WorkItemPtr ThreadQueue::asyncAfter(double seconds, Task task)
{
    auto item = std::make_shared<WorkItem>();
    auto delay = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds < 0 ? 0 : seconds));
    post(Clock::now() + delay, Entry { std::move(task), item });
    return item;
}

bool ThreadQueue::isCurrent() const { return currentQueue == this; }

void ThreadQueue::post(Clock::time_point due, Entry entry)
{
    {
        std::lock_guard lock(state_->mutex);
        if (state_->stopping)
            return;
        state_->pending.emplace(std::make_pair(due, state_->sequence++), std::move(entry));
    }
    state_->wake.notify_one();
}

void ThreadQueue::serve(const std::shared_ptr<State>& state, const ThreadQueue* owner)
{
    currentQueue = owner;
    std::unique_lock lock(state->mutex);
    while (!state->stopping) {
        if (state->pending.empty()) {
            state->wake.wait(lock);
            continue;
        }
        auto first = state->pending.begin();
        if (first->first.first > Clock::now()) {
            state->wake.wait_until(lock, first->first.first);
            continue;
        }
        Entry entry = std::move(first->second);
        state->pending.erase(first);
        lock.unlock();
        if (!entry.item || !entry.item->isCancelled())
            entry.task();
        entry = {};
        lock.lock();
    }
    currentQueue = nullptr;
}

} // namespace veskaro::platform::linux_impl
