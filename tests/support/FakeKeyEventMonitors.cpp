#include "FakeKeyEventMonitors.h"

#include <vector>

namespace veskaro::test {

template <class Monitors, class Handler>
std::optional<platform::MonitorToken> FakeKeyEventMonitors::install(
    Monitors& monitors, bool refuse, platform::KeyEventMask mask, Handler handler)
{
    if (refuse)
        return std::nullopt;
    monitors[next_] = { mask, std::move(handler) };
    return next_++;
}

std::optional<platform::MonitorToken> FakeKeyEventMonitors::addGlobalMonitor(
    platform::KeyEventMask mask, std::function<void(const platform::KeyEvent&)> handler)
{
    return install(global_, refuseGlobal, mask, std::move(handler));
}

std::optional<platform::MonitorToken> FakeKeyEventMonitors::addLocalMonitor(
    platform::KeyEventMask mask, std::function<bool(const platform::KeyEvent&)> handler)
{
    return install(local_, refuseLocal, mask, std::move(handler));
}

void FakeKeyEventMonitors::removeMonitor(platform::MonitorToken token)
{
    global_.erase(token);
    local_.erase(token);
}

namespace {

// Handlers may add or remove monitors while they run: each is called from a copy, and only while it
// is still installed. Stops at the first handler that answers true.
template <class Monitors, class Call> bool dispatch(Monitors& monitors, const platform::KeyEvent& event, Call call)
{
    std::vector<platform::MonitorToken> tokens;
    for (const auto& entry : monitors)
        tokens.push_back(entry.first);
    for (auto token : tokens) {
        auto found = monitors.find(token);
        if (found == monitors.end() || !platform::wants(found->second.mask, event.type))
            continue;
        auto handler = found->second.handler;
        if (call(handler))
            return true;
    }
    return false;
}

} // namespace

void FakeKeyEventMonitors::sendGlobal(const platform::KeyEvent& event)
{
    dispatch(global_, event, [&](auto& handler) {
        handler(event);
        return false;
    });
}

// As with the platform's local monitors, a swallowed event reaches no later monitor.
bool FakeKeyEventMonitors::sendLocal(const platform::KeyEvent& event)
{
    return dispatch(local_, event, [&](auto& handler) { return handler(event); });
}

} // namespace veskaro::test
