#include "platform/linux/PulseConnection.h"

#include "platform/linux/Logging.h"

#include "platform/linux/PulseLibrary.h"

#include <algorithm>

namespace veskaro::platform::linux_impl {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* clientName = "VESKARO Voice";
constexpr auto reconnectInterval = std::chrono::seconds(1);

} // namespace

std::shared_ptr<PulseConnection> PulseConnection::shared()
{
    static std::mutex mutex;
    static std::weak_ptr<PulseConnection> current;
    std::lock_guard lock(mutex);
    auto connection = current.lock();
    if (!connection) {
        connection.reset(new PulseConnection());
        current = connection;
    }
    return connection;
}

PulseConnection::PulseConnection()
    : worker_(std::make_unique<ThreadQueue>("audio", 1))
{
    // libpulse, with the dozen libraries it brings, is loaded here rather than at exec, and off the
    // main thread: the start does not wait for it. Whoever locks the connection waits for this.
    auto started = std::make_shared<std::promise<void>>();
    started_ = started->get_future().share();
    worker_->async([this, started] {
        start();
        started->set_value();
    });
}

void PulseConnection::start()
{
    if (!loadPulse())
        return;
    loop_ = pulse().pa_threaded_mainloop_new();
    if (!loop_)
        return;
    pulse().pa_threaded_mainloop_set_name(loop_, "pulse");
    if (pulse().pa_threaded_mainloop_start(loop_) < 0) {
        pulse().pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
        return;
    }
    // Not a Lock: that waits for this very start.
    pulse().pa_threaded_mainloop_lock(loop_);
    connectLocked();
    pulse().pa_threaded_mainloop_unlock(loop_);
}

PulseConnection::~PulseConnection()
{
    worker_.reset();
    if (!loop_)
        return;
    pulse().pa_threaded_mainloop_lock(loop_);
    if (context_) {
        pulse().pa_context_set_state_callback(context_, nullptr, nullptr);
        pulse().pa_context_disconnect(context_);
        pulse().pa_context_unref(context_);
    }
    pulse().pa_threaded_mainloop_unlock(loop_);
    pulse().pa_threaded_mainloop_stop(loop_);
    pulse().pa_threaded_mainloop_free(loop_);
}

void PulseConnection::connectLocked()
{
    if (context_) {
        pulse().pa_context_set_state_callback(context_, nullptr, nullptr);
        pulse().pa_context_disconnect(context_);
        pulse().pa_context_unref(context_);
    }
    lastAttempt_ = Clock::now();
    pa_proplist* properties = pulse().pa_proplist_new();
    pulse().pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, clientName);
    pulse().pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "app.veskaro.Voice");
    context_
        = pulse().pa_context_new_with_proplist(pulse().pa_threaded_mainloop_get_api(loop_), clientName, properties);
    pulse().pa_proplist_free(properties);
    if (!context_)
        return;
    pulse().pa_context_set_state_callback(context_, &PulseConnection::onState, this);
    // Never start a server of our own: without one there is no microphone.
    if (pulse().pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
        qCDebug(logAudio) << "no sound server:" << pulse().pa_strerror(pulse().pa_context_errno(context_));
}

void PulseConnection::onState(pa_context* context, void* self)
{
    auto* connection = static_cast<PulseConnection*>(self);
    pa_context_state_t state = pulse().pa_context_get_state(context);
    if (state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state)) {
        if (!PA_CONTEXT_IS_GOOD(state))
            qCDebug(logAudio) << "the sound server connection ended:"
                              << pulse().pa_strerror(pulse().pa_context_errno(context));
        // A copy: a listener may go away while it is told.
        auto listeners = connection->listeners_;
        for (const auto& weak : listeners)
            if (auto listener = weak.lock()) {
                if (state == PA_CONTEXT_READY && listener->ready)
                    listener->ready(context);
                else if (state != PA_CONTEXT_READY && listener->lost)
                    listener->lost();
            }
    }
    connection->notify();
}

void PulseConnection::listen(const std::shared_ptr<Listener>& listener)
{
    worker_->async([this, weak = std::weak_ptr<Listener>(listener)] {
        if (auto strong = weak.lock()) {
            Lock lock(*this);
            addListener(strong);
        }
    });
}

void PulseConnection::addListener(const std::shared_ptr<Listener>& listener)
{
    std::erase_if(listeners_, [](const auto& weak) { return weak.expired(); });
    listeners_.push_back(listener);
    if (context_ && pulse().pa_context_get_state(context_) == PA_CONTEXT_READY && listener->ready)
        listener->ready(context_);
}

void PulseConnection::removeListener(const Listener* listener)
{
    std::erase_if(listeners_, [&](const auto& weak) {
        auto held = weak.lock();
        return !held || held.get() == listener;
    });
}

void PulseConnection::notify()
{
    {
        std::lock_guard lock(waitMutex_);
        ++changes_;
    }
    changed_.notify_all();
}

PulseConnection::Lock::Lock(PulseConnection& connection)
    : connection_(connection)
{
    connection_.started_.wait();
    if (connection_.loop_)
        pulse().pa_threaded_mainloop_lock(connection_.loop_);
}

PulseConnection::Lock::~Lock()
{
    if (connection_.loop_)
        pulse().pa_threaded_mainloop_unlock(connection_.loop_);
}

pa_context* PulseConnection::Lock::context() const
{
    auto& c = connection_;
    return c.context_ && pulse().pa_context_get_state(c.context_) == PA_CONTEXT_READY ? c.context_ : nullptr;
}

void PulseConnection::Lock::connectIfLost()
{
    auto& c = connection_;
    if (!c.loop_ || (c.context_ && PA_CONTEXT_IS_GOOD(pulse().pa_context_get_state(c.context_))))
        return;
    if (Clock::now() - c.lastAttempt_ >= reconnectInterval)
        c.connectLocked();
}

bool PulseConnection::Lock::connecting() const
{
    auto& c = connection_;
    if (!c.context_)
        return false;
    pa_context_state_t state = pulse().pa_context_get_state(c.context_);
    return PA_CONTEXT_IS_GOOD(state) && state != PA_CONTEXT_READY;
}

bool PulseConnection::Lock::waitUntil(const std::function<bool()>& condition, Clock::time_point deadline)
{
    auto& c = connection_;
    while (!condition()) {
        if (!c.loop_ || Clock::now() >= deadline)
            return false;
        unsigned long seen;
        {
            std::lock_guard wait(c.waitMutex_);
            seen = c.changes_;
        }
        pulse().pa_threaded_mainloop_unlock(c.loop_);
        {
            std::unique_lock wait(c.waitMutex_);
            c.changed_.wait_until(wait, deadline, [&] { return c.changes_ != seen; });
        }
        pulse().pa_threaded_mainloop_lock(c.loop_);
    }
    return true;
}

pa_context* PulseConnection::Lock::readyContext(Clock::time_point deadline)
{
    connectIfLost();
    waitUntil([&] { return !connecting(); }, deadline);
    return context();
}

} // namespace veskaro::platform::linux_impl
