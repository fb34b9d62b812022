#pragma once

#include "DesktopChildren.h"
#include "platform/linux/XcbUtil.h"
#include "support/TestDictationService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veskaro::desktoptest {

// Keycodes of the evdev layout Xvfb loads.
inline constexpr std::uint8_t controlL = 37, altL = 64, keyA = 38, keyB = 56, keyC = 54, keyD = 40, keyZ = 52;

// Polls the condition every 50 ms until it holds or the time is up.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// The keyboard and the pointer of the session through XTest (as a user's own devices would send them),
// and what the screen and the window tree say. Its own connection.
class XSession {
public:
    void keyDown(std::uint8_t key) { fake(XCB_KEY_PRESS, key, 0, 0); }
    void keyUp(std::uint8_t key) { fake(XCB_KEY_RELEASE, key, 0, 0); }
    // Presses the keys in order, holds them, releases them in reverse.
    void press(std::initializer_list<std::uint8_t> keys, std::chrono::milliseconds hold);
    void type(std::initializer_list<std::uint8_t> keys);
    void moveTo(int x, int y) { fake(XCB_MOTION_NOTIFY, 0, x, y); }
    void click(int x, int y, std::uint8_t button = 1);
    // Whether another client holds the grab of this combination (ours would succeed and is undone).
    bool grabbedElsewhere(std::uint8_t key, std::uint16_t modifiers);

    // The colour at a point of the screen, 0xRRGGBB.
    std::uint32_t pixel(int x, int y);
    xcb_window_t activeWindow();
    bool overrideRedirect(xcb_window_t window);
    // The windows on the root, bottom first.
    std::vector<xcb_window_t> stacking();
    // The window on the root that holds `window` (its frame, for a managed window).
    xcb_window_t topLevel(xcb_window_t window);
    struct Frame {
        int x = 0, y = 0, width = 0, height = 0;
        friend bool operator==(const Frame&, const Frame&) = default;
    };
    // The shown window of that WM_CLASS instance that no window manager manages and that is no
    // tooltip: the floating bar of the application.
    std::optional<Frame> floatingWindow(const std::string& instance, xcb_window_t* id = nullptr);

private:
    void fake(std::uint8_t type, std::uint8_t detail, int x, int y);
    platform::linux_impl::XcbConnection x_;
};

// The application's own session bus activates nothing (a keyring started on demand would grab the
// keyboard). On it, a stand-in announces the session's accessibility bus, enabled.
struct ApplicationBus {
    ApplicationBus();
    static std::string readAccessibilityBusAddress();

    std::string address;
    std::unique_ptr<ChildProcess> daemon;
    std::unique_ptr<ChildProcess> announcer;
};

// The real executable with its dictation service and a sound server playing a tone, and a GTK entry of
// another process with the focus.
class RealApplication : public ::testing::Test {
protected:
    void SetUp() override;

    // Holds ⌃⌥D while the tone plays; the service's text arrives in the entry.
    void dictate();
    // The settings file of the application, as it is now.
    std::string storedSettings() const;

    const std::string spoken = "音声で入力した日本語の文章です。";
    const std::uint16_t controlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
    test::TestDictationService service;
    XSession x;
    std::unique_ptr<ChildProcess> sound;
    std::unique_ptr<ApplicationBus> bus;
    std::unique_ptr<ChildProcess> app;
    std::unique_ptr<ChildProcess> window;
};

} // namespace veskaro::desktoptest
