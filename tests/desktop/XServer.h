#pragma once

#include "platform/linux/XcbUtil.h"

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace veskaro::desktoptest {

// Keycodes of the evdev layout Xvfb loads.
namespace keycode {
inline constexpr std::uint8_t controlL = 37, altL = 64, capsLock = 66, keyA = 38, keyB = 56, keyC = 54, keyD = 40,
                              keyZ = 52, space = 65, superR = 134, menu = 135;
}

// A pixel image of part of the screen, 0xRRGGBB per pixel, row by row.
struct ScreenImage {
    int x = 0, y = 0, width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int column, int row) const { return pixels[std::size_t(row) * std::size_t(width) + column]; }
};

// A client of the test's X server that acts as the user (XTest keys and pointer) and as an observer
// (grabs held by others, windows, what the screen shows).
class XServer {
public:
    // The session's X server, or the one of `display`.
    explicit XServer(const char* display = nullptr)
        : x_(display)
    {
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool ok() const { return x_.ok(); }
    xcb_connection_t* connection() const { return x_.get(); }
    xcb_window_t root() const { return x_.root(); }

    // One key press or release of an X keycode; false when XTest refused it.
    bool key(std::uint8_t keycode, bool down);
    // The keys pressed in order and released in the reverse order, after `hold`.
    void chord(std::initializer_list<std::uint8_t> keys, std::chrono::milliseconds hold = {});
    void movePointer(int x, int y);
    bool button(std::uint8_t button, bool down);
    void click(int x, int y, std::uint8_t button = 1);

    // A passive grab of the combination on the root window; false when another client holds it.
    bool grab(std::uint8_t keycode, std::uint16_t modifiers);
    void ungrab(std::uint8_t keycode, std::uint16_t modifiers);
    // Whether another client holds the grab of this combination (ours would succeed and is undone in
    // the same write, so that it never stands in another client's way).
    bool grabbedElsewhere(std::uint8_t keycode, std::uint16_t modifiers);

    // What the screen shows in the rectangle (24-bit screens); nothing when it cannot be read.
    std::optional<ScreenImage> capture(int x, int y, int width, int height);
    // Top-level windows that are mapped now, with their WM_CLASS class name, _NET_WM_WINDOW_TYPE atom
    // names and _NET_WM_PID.
    struct Window {
        xcb_window_t id;
        int x, y, width, height;
        bool overrideRedirect;
        std::string windowClass;
        std::vector<std::string> types;
        std::optional<std::uint32_t> pid;
    };
    std::vector<Window> mappedWindows();
    // The window the window manager calls active (_NET_ACTIVE_WINDOW); none without one.
    xcb_window_t activeWindow();
    // Whether the input focus is the active window or inside it: the window manager names the active
    // window before the server has moved the focus there, and keys typed in between go elsewhere.
    bool focusInActiveWindow();
    // The windows the window manager manages (_NET_CLIENT_LIST) whose _NET_WM_PID is `pid`.
    std::vector<xcb_window_t> managedWindowsOf(pid_t pid);
    // Asks the window manager to close the windows of `pid`, as their close buttons do; false when it
    // has none.
    bool closeWindowsOf(pid_t pid);
    // Whether a window of this process shows on the screen.
    bool showsWindowOf(pid_t pid);
    // Whether the application of `pid` has started (shows a window) and holds the grab of the
    // combination, within the limit.
    bool startedWithGrab(pid_t pid, std::uint8_t keycode, std::uint16_t modifiers,
        std::chrono::milliseconds limit = std::chrono::seconds(20));

private:
    platform::linux_impl::XcbConnection x_;
};

} // namespace veskaro::desktoptest
