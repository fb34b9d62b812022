#pragma once

#include "DesktopChildren.h"
#include "platform/linux/XcbUtil.h"

#include <chrono>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

namespace veskaro::desktoptest {

// Keycodes of the evdev layout Xvfb loads.
inline constexpr std::uint8_t controlL = 37, altL = 64, keyD = 40, keyZ = 52, keyK = 45, keyW = 25, keyA = 38,
                              keyB = 56, keyC = 54, returnKey = 36, escapeKey = 9;

// Polls the condition until it holds or the time is up; answers it.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// The keyboard as XTest types it, the user's own keys for every application.
class Keyboard {
public:
    void press(std::initializer_list<std::uint8_t> keys, std::chrono::milliseconds hold);
    void down(std::uint8_t key);
    void up(std::uint8_t key);
    // A grab of the combination by another client makes ours fail.
    bool grabbedElsewhere(std::uint8_t key, std::uint16_t modifiers);

private:
    void fake(std::uint8_t type, std::uint8_t key);
    platform::linux_impl::XcbConnection x_;
};

// A sound server of the session whose default source is a sine tone, so that the recorder hears
// something; null when it did not come up.
std::unique_ptr<ChildProcess> startSineMicrophone();

// The application's own session bus that activates nothing (a keyring started on demand would grab
// the keyboard). On it, a stand-in announces the session's accessibility bus, enabled; with
// `trayHost`, a stand-in tray host's watcher, so that the application shows its status item there.
struct ApplicationBus {
    explicit ApplicationBus(const std::string& name, bool trayHost = false);

    std::string address;
    std::unique_ptr<ChildProcess> daemon;
    std::unique_ptr<ChildProcess> announcer;
    std::unique_ptr<ChildProcess> watcher;
};

} // namespace veskaro::desktoptest
