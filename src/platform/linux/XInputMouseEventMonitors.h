#pragma once

#include "platform/MouseEventMonitors.h"
#include "platform/linux/XcbUtil.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class QSocketNotifier;

namespace veskaro::platform::linux_impl {

// Global mouse-down monitors from XInput2 raw button presses of the master pointers on the root
// window, over a connection of its own read on the main thread. Raw events come whichever window
// takes the press, XTest's included (the tests' and on-screen tools' clicks count as the user's).
// Buttons 1 to 3 and 8 up are presses; 4 to 7 are the wheel. A press while the pointer is over one
// of our own windows is ours, not another application's, and is not reported. Raw presses are
// selected only while a monitor is installed. Without a display or XInput 2 no monitor is installed.
class XInputMouseEventMonitors final : public QObject, public MouseEventMonitors {
public:
    XInputMouseEventMonitors();
    ~XInputMouseEventMonitors() override;

    std::optional<MonitorToken> addGlobalMouseDownMonitor(std::function<void()> handler) override;
    void removeMonitor(MonitorToken token) override;

    bool listening() const { return selected_; }

private:
    bool connect();
    bool select(bool presses);
    void readEvents();
    void pressed(std::uint32_t button);

    std::unique_ptr<XcbConnection> connection_;
    QSocketNotifier* notifier_ = nullptr; // a child
    std::uint8_t xinputOpcode_ = 0;
    bool selected_ = false;
    std::map<MonitorToken, std::function<void()>> handlers_;
    MonitorToken next_ = 1;
};

} // namespace veskaro::platform::linux_impl
