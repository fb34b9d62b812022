#pragma once

#include "platform/KeyEventMonitors.h"

#include <map>

namespace veskaro::test {

// Key event monitors driven by the test: sendGlobal() plays an event typed in another application,
// sendLocal() one sent to this application. `counter` is the session's key-down counter; key-downs
// sent here do not move it by themselves (the test says what the system counted).
class FakeKeyEventMonitors final : public platform::KeyEventMonitors {
public:
    std::optional<platform::MonitorToken> addGlobalMonitor(
        platform::KeyEventMask mask, std::function<void(const platform::KeyEvent&)> handler) override;
    std::optional<platform::MonitorToken> addLocalMonitor(
        platform::KeyEventMask mask, std::function<bool(const platform::KeyEvent&)> handler) override;
    void removeMonitor(platform::MonitorToken token) override;
    std::uint32_t keyDownCount() const override { return counter; }
    void setFnKeyReserved(bool reserved) override { fnKeyReserved = reserved; }

    void sendGlobal(const platform::KeyEvent& event);
    // Answers whether a local monitor swallowed the event.
    bool sendLocal(const platform::KeyEvent& event);
    std::size_t globalCount() const { return global_.size(); }
    std::size_t localCount() const { return local_.size(); }

    std::uint32_t counter = 0;
    bool fnKeyReserved = false;
    bool refuseGlobal = false;
    bool refuseLocal = false;

private:
    template <class Handler> struct Monitor {
        platform::KeyEventMask mask;
        Handler handler;
    };
    std::map<platform::MonitorToken, Monitor<std::function<void(const platform::KeyEvent&)>>> global_;
    std::map<platform::MonitorToken, Monitor<std::function<bool(const platform::KeyEvent&)>>> local_;
    platform::MonitorToken next_ = 1;

    template <class Monitors, class Handler>
    std::optional<platform::MonitorToken> install(
        Monitors& monitors, bool refuse, platform::KeyEventMask mask, Handler handler);
};

} // namespace veskaro::test
