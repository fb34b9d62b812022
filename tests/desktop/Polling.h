#pragma once

#include <chrono>
#include <functional>

namespace veskaro::desktoptest {

// Checks `condition` until it holds or `limit` has passed, and answers the last check. On the thread
// of a Qt application its events are processed meanwhile (the backends under test run on them);
// elsewhere the wait sleeps between checks.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(10));

// Lets events arrive for `duration`: for what must not happen, long enough for it to have happened.
void settle(std::chrono::milliseconds duration);

} // namespace veskaro::desktoptest
