#pragma once

#include "mainroad/LoopbackService.h"
#include "platform/linux/XcbUtil.h"

#include <map>
#include <optional>
#include <sys/types.h>

namespace veskaro::bench {

// A system tray of the XEmbed kind, as a panel offers it: owns the tray selection and notes the
// moment each application asks to dock its icon.
class TrayHost {
public:
    TrayHost();
    ~TrayHost();
    bool ok() const { return ok_; }
    // The first dock request at or after `since`.
    std::optional<Clock::time_point> waitForDock(Clock::time_point since, std::chrono::milliseconds timeout);

private:
    void run();

    platform::linux_impl::XcbConnection x_;
    bool ok_ = false;
    int wake_[2] = { -1, -1 };
    std::mutex mutex_;
    std::condition_variable docked_;
    std::vector<Clock::time_point> docks_;
    std::thread thread_;
};

// Sees every key grab any client makes (X RECORD), without taking part in the grabbing.
class GrabWatcher {
public:
    GrabWatcher();
    ~GrabWatcher();
    bool ok() const { return ok_; }
    // Grabs made at or after `since`.
    std::vector<Clock::time_point> grabsSince(Clock::time_point since);

private:
    void run();

    platform::linux_impl::XcbConnection control_;
    platform::linux_impl::XcbConnection data_;
    std::uint32_t context_ = 0;
    bool ok_ = false;
    std::mutex mutex_;
    std::vector<Clock::time_point> grabs_;
    std::thread thread_;
};

// Key presses through XTest, stamped as they are sent.
class Keyboard {
public:
    // Keycodes of the evdev layout Xvfb loads.
    static constexpr std::uint8_t controlL = 37, altL = 64, keyD = 40;
    Clock::time_point press(std::uint8_t key);
    Clock::time_point release(std::uint8_t key);

private:
    Clock::time_point fake(std::uint8_t type, std::uint8_t key);
    platform::linux_impl::XcbConnection x_;
};

// The windows a process shows (by _NET_WM_PID): those the window manager lists in _NET_CLIENT_LIST and,
// should the window manager be gone, those mapped straight on the root.
std::vector<xcb_window_t> windowsOf(pid_t pid);
// Why windows could not be listed or closed just now ("" when nothing stands in the way): no new
// connection to the X server, or no window manager on the screen.
std::string desktopTrouble();
// The title of a window (_NET_WM_NAME, else WM_NAME).
std::string windowTitle(xcb_window_t window);
// Asks the window's client to close it (WM_DELETE_WINDOW), as the close button does; holds with or
// without a window manager.
void closeWindow(xcb_window_t window);
// Asks the window manager to activate a window, as a pager does.
void activateWindow(xcb_window_t window);

// Voluntary context switches of each thread of a process: how often each has gone to sleep.
struct ThreadSwitches {
    std::string name;
    long long switches = 0;
};
std::map<pid_t, ThreadSwitches> threadSwitches(pid_t pid);
// CPU seconds a process has used so far.
double cpuSeconds(pid_t pid);

// The regular files a process has mapped (its executable, libraries, fonts, caches).
std::vector<std::string> mappedFiles(pid_t pid);
// Drops the cached pages of the files that no process maps; answers the bytes still cached after.
std::size_t evictFromPageCache(const std::vector<std::string>& files);
std::size_t cachedBytes(const std::vector<std::string>& files);

} // namespace veskaro::bench
