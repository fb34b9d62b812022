#pragma once

#include "platform/linux/ThreadQueue.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <vector>

struct pa_context;
struct pa_threaded_mainloop;

namespace veskaro::platform::linux_impl {

// The one connection of the process to the sound server (PulseAudio, or PipeWire in its place),
// shared by the microphone and the system sounds, so that a recording or a sound costs a request on
// an open connection rather than a new connection. It is made at start, without starting a server;
// after the server went away the next user that needs it connects again (at most once a second).
//
// Threads: libpulse's threaded main loop runs the connection and calls every callback, with the
// loop's lock held. Other threads hold a Lock while they use the context, and never for long: the
// loop waits for them. Callbacks must not lock, must not block, and must not call code of other
// subsystems: `worker()` is the thread for that (delivering samples, answering callers).
class PulseConnection {
public:
    // The process's connection; made on first use, closed when its last user lets it go.
    static std::shared_ptr<PulseConnection> shared();
    ~PulseConnection();
    PulseConnection(const PulseConnection&) = delete;
    PulseConnection& operator=(const PulseConnection&) = delete;

    // Told, on the loop's thread, when a connection becomes ready (again) and when it is lost.
    struct Listener {
        std::function<void(pa_context*)> ready;
        std::function<void()> lost;
    };

    class Lock {
    public:
        explicit Lock(PulseConnection& connection);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
        // The context while it is ready, else null.
        pa_context* context() const;
        // Asks for a new connection when there is none and none is being made.
        void connectIfLost();
        // Waits, with the lock let go meanwhile, until `condition` holds (checked under the lock) or
        // the deadline passes. The loop's thread calls notify() when it has changed what it checks.
        bool waitUntil(const std::function<bool()>& condition, std::chrono::steady_clock::time_point deadline);
        // Connects when needed and waits until the connection is ready or has failed; the context when
        // ready.
        pa_context* readyContext(std::chrono::steady_clock::time_point deadline);
        // Whether a connection is being made right now.
        bool connecting() const;

    private:
        PulseConnection& connection_;
    };

    // Registers while the listener's owner lives; `ready` runs at once (on the loop's thread) when
    // a connection is ready now. Call under a Lock.
    void addListener(const std::shared_ptr<Listener>& listener);
    // The same from the worker, once the connection has started: the caller does not wait for it.
    void listen(const std::shared_ptr<Listener>& listener);
    void removeListener(const Listener* listener);
    // Wakes the threads waiting in Lock::waitUntil; from the loop's thread.
    void notify();
    ThreadQueue& worker() { return *worker_; }

private:
    PulseConnection();
    void start();
    void connectLocked();
    static void onState(pa_context* context, void* self);

    // Set by start(), on the worker, before started_ is ready; read only after it.
    std::shared_future<void> started_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr; // under the loop's lock
    std::vector<std::weak_ptr<Listener>> listeners_; // under the loop's lock
    std::chrono::steady_clock::time_point lastAttempt_ {}; // under the loop's lock
    std::mutex waitMutex_;
    std::condition_variable changed_;
    unsigned long changes_ = 0; // under waitMutex_
    // Stopped first when the connection goes away.
    std::unique_ptr<ThreadQueue> worker_;
};

} // namespace veskaro::platform::linux_impl
