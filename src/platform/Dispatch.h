#pragma once

#include "platform/Installed.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace veskaro::platform {

using Task = std::function<void()>;

// A handle on scheduled work. cancel() is final: a cancelled item never runs (again, for timers).
class WorkItem {
public:
    void cancel() { cancelled_.store(true); }
    bool isCancelled() const { return cancelled_.load(); }

private:
    std::atomic<bool> cancelled_ { false };
};
using WorkItemPtr = std::shared_ptr<WorkItem>;

class DispatchQueue {
public:
    virtual ~DispatchQueue() = default;
    virtual void async(Task task) = 0;
    // Runs the task once, `seconds` from now; the returned item cancels it.
    virtual WorkItemPtr asyncAfter(double seconds, Task task) = 0;
    // True on the thread (or inside the task) this queue is running.
    virtual bool isCurrent() const = 0;
};

class MainQueue : public DispatchQueue {
public:
    // Runs the task on the main thread and returns when it has run; runs it directly on the main thread.
    virtual void sync(Task task) = 0;
    // Runs the task every `interval` seconds until the item is cancelled (a main run-loop timer).
    virtual WorkItemPtr scheduleRepeating(double interval, Task task) = 0;
};

// The queues and clocks of the process. Work never throws across a queue: tasks must catch their own.
class Dispatcher {
public:
    virtual ~Dispatcher() = default;
    virtual MainQueue& main() = 0;
    // A concurrent queue of default priority.
    virtual DispatchQueue& global() = 0;
    // A new serial queue; tasks run one after the other in order of posting (delayed ones by deadline).
    virtual std::shared_ptr<DispatchQueue> makeSerialQueue(std::string label) = 0;
    // Seconds since boot, monotonic, without time spent asleep.
    virtual double uptime() const = 0;
    // Seconds since 1970 (wall clock); only for what is shown or stored, never for elapsed time.
    virtual double wallClock() const = 0;
};

inline Dispatcher& dispatcher() { return Installed<Dispatcher>::get(); }
inline MainQueue& mainQueue() { return dispatcher().main(); }
inline DispatchQueue& globalQueue() { return dispatcher().global(); }
inline double uptime() { return dispatcher().uptime(); }
inline bool isMainThread() { return mainQueue().isCurrent(); }

} // namespace veskaro::platform
