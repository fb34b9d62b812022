#pragma once

#include <chrono>
#include <functional>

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

// Lets events arrive for `duration`: for what must not happen, long enough for it to have happened.
void settle(std::chrono::milliseconds duration);

} // namespace veskaro::desktoptest
