#pragma once

#include <chrono>
#include <functional>
#include <sys/types.h>

namespace veskaro::desktoptest {

// Whether a wait lets the Qt application's events run (the backends under test run on them) or only
// sleeps: waits for other processes, and waits inside a destructor, must not run the event loop, which
// would also dispatch whatever a library attached to the thread's main context.
enum class Events { process, leave };

// Checks `condition` until it holds or `limit` has passed, and answers the last check. On the thread
// of a Qt application its events are processed meanwhile, unless `events` says to leave them; elsewhere
// the wait sleeps between checks.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(10),
    Events events = Events::process);

// Whether the main thread of the process has nothing to do: it sleeps, seen twice a moment apart (a
// thread with work queued runs, or waits to run). A program at rest is past its start-up, and a key
// pressed now is handled as it comes.
bool atRest(pid_t pid);

// Lets events arrive for `duration`: for what must not happen, long enough for it to have happened.
void settle(std::chrono::milliseconds duration);

} // namespace veskaro::desktoptest
