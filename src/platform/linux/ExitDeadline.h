#pragma once

namespace veskaro::platform::linux_impl::ExitDeadline {

// Once the process is to end, it ends within `bound` seconds, even when a clean-up waits for something
// that will not come (a stopped sound server, a stopped application on the accessibility bus, a
// keyring prompt, a main thread busy with one of them). The end is asked for by a termination signal,
// by the event loop's end, by an exit() the process did not choose (Qt's, when its X connection
// breaks), or by the X server going away, which a connection of the watch notices by itself.
inline constexpr double bound = 0.8;

// Starts the watch: one thread that waits to be armed, one that holds a connection to the X server of
// $DISPLAY. Main thread, once, before the event loop.
void start();

// The process must end now; when it has not ended `seconds` later, it is ended: by `signal` with its
// default action when one is given, else with the exit status. The first call counts.
// Async-signal-safe.
void arm(int status, int signal = 0, double seconds = bound);

} // namespace veskaro::platform::linux_impl::ExitDeadline
