#include "platform/linux/ExitDeadline.h"

#include "platform/linux/XcbUtil.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <semaphore.h>
#include <thread>
#include <unistd.h>

namespace veskaro::platform::linux_impl::ExitDeadline {

namespace {

sem_t armed;
std::atomic<bool> isArmed { false };
std::atomic<int> armedStatus { 0 };
std::atomic<int> armedSignal { 0 };
std::atomic<long> armedNanoseconds { 0 };
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free
        && std::atomic<long>::is_always_lock_free,
    "armed from a signal handler");

[[noreturn]] void watch()
{
    while (::sem_wait(&armed) != 0 && errno == EINTR) { }
    long nanoseconds = armedNanoseconds.load();
    timespec pause { nanoseconds / 1000000000L, nanoseconds % 1000000000L };
    while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) { }
    // Still here: a clean-up is stuck. Nothing of ours may run now (it may hold the lock we would need).
    if (int signal = armedSignal.load()) {
        std::signal(signal, SIG_DFL);
        ::kill(::getpid(), signal);
    }
    ::_exit(armedStatus.load());
}

// The X server going away breaks every connection to it; this one has nothing else to do, so it
// notices even while the main thread waits elsewhere and Qt's own connection is not being read.
void watchDisplay(XcbConnection* connection)
{
    while (auto* event = xcb_wait_for_event(connection->get()))
        std::free(event);
    arm(1);
}

} // namespace

void start()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    ::sem_init(&armed, 0, 0);
    std::thread(watch).detach();
    // Never closed: the thread reads it until the process ends.
    auto* connection = new XcbConnection;
    if (connection->ok())
        std::thread(watchDisplay, connection).detach();
    // Runs at an exit() from anywhere, before the static objects go (those made before this call).
    std::atexit([] { arm(1); });
}

void arm(int status, int signal, double seconds)
{
    bool expected = false;
    if (!isArmed.compare_exchange_strong(expected, true))
        return;
    armedStatus.store(status);
    armedSignal.store(signal);
    armedNanoseconds.store(long(seconds * 1e9));
    ::sem_post(&armed);
}

} // namespace veskaro::platform::linux_impl::ExitDeadline
