#pragma once

#include "platform/Installed.h"
#include "platform/KeyEventMonitors.h"

#include <functional>
#include <optional>

namespace veskaro::platform {

// Mouse-button presses in the whole session. Main thread; handlers are called there, and a handler may
// remove any monitor (its own included) while it runs.
class MouseEventMonitors {
public:
    virtual ~MouseEventMonitors() = default;
    // Presses of the left, right and other buttons (a turn of the wheel is no press) that go to other
    // applications' windows or the desktop, not to ours. None when it cannot be installed.
    virtual std::optional<MonitorToken> addGlobalMouseDownMonitor(std::function<void()> handler) = 0;
    // Unknown or already removed tokens are ignored.
    virtual void removeMonitor(MonitorToken token) = 0;
};

inline MouseEventMonitors& mouseEventMonitors() { return Installed<MouseEventMonitors>::get(); }

} // namespace veskaro::platform
