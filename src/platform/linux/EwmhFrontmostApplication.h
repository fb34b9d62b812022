#pragma once

#include "platform/FrontmostApplication.h"
#include "platform/linux/XcbUtil.h"

#include <map>
#include <mutex>

namespace veskaro::platform::linux_impl {

// The frontmost application from the window manager: the owner of _NET_ACTIVE_WINDOW, found through
// _NET_WM_PID or, when a client does not set it, the X-Resource extension's client pid. Bundle
// identifiers come from WM_CLASS of the application's windows.
//
// The active window is tracked from the root window's property notices, read without waiting on
// every question: asking costs a round trip only when the window manager has changed something. Any
// thread.
class EwmhFrontmostApplication final : public FrontmostApplication {
public:
    EwmhFrontmostApplication();

    std::optional<std::int32_t> frontmostPid() override;
    std::optional<std::string> bundleIdentifier(std::int32_t pid) override;
    std::int32_t currentPid() override;

    // The active window, as the window manager last published it.
    std::optional<std::uint32_t> activeWindow();

    // The identifier for a WM_CLASS (instance and class), as `bundleIdentifier` maps it.
    static std::optional<std::string> identifierForClass(const std::string& instance, const std::string& className);

private:
    std::optional<std::int32_t> pidOf(xcb_window_t window);
    std::optional<std::string> identifierOf(xcb_window_t window);
    // Takes in the notices that arrived; forgets what they made stale.
    void update();

    std::mutex mutex_;
    XcbConnection connection_;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_atom_t activeAtom_ = XCB_ATOM_NONE;
    xcb_atom_t pidAtom_ = XCB_ATOM_NONE;
    xcb_atom_t clientListAtom_ = XCB_ATOM_NONE;
    bool hasXRes_ = false;
    bool activeKnown_ = false;
    std::optional<xcb_window_t> active_;
    std::map<xcb_window_t, std::int32_t> pids_;
    std::map<std::int32_t, std::optional<std::string>> identifiers_;
};

} // namespace veskaro::platform::linux_impl
