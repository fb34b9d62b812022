#pragma once

#include "platform/Installed.h"
#include "platform/KeyCodes.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace veskaro::platform {

// A global hot key: a key code (macOS virtual key code) with Carbon modifier masks (0x1000 ⌃, 0x800 ⌥,
// 0x200 ⇧, 0x100 ⌘), delivered whichever application has the keyboard focus.
struct HotKeyID {
    std::uint32_t signature = 0;
    std::uint32_t id = 0;
    friend bool operator==(const HotKeyID&, const HotKeyID&) = default;
};

// One registration; unique for the run, never reused.
struct HotKeyRef {
    std::uint64_t value = 0;
    friend bool operator==(const HotKeyRef&, const HotKeyRef&) = default;
};

class HotKeys {
public:
    using Handler = std::function<void(HotKeyID hotKey, bool pressed)>;
    virtual ~HotKeys() = default;

    // The one handler of every registered hot key's press and release, called on the main queue. While
    // a key is held its auto-repeat arrives as further presses without releases.
    virtual void setHandler(Handler handler) = 0;
    // Answers none when the combination cannot be registered: another client holds it, the key code has
    // no key on this keyboard, or there is no display. Call on the main thread.
    virtual std::optional<HotKeyRef> registerHotKey(MacKeyCode keyCode, std::uint32_t carbonModifiers, HotKeyID hotKey)
        = 0;
    // Unknown or already removed references are ignored.
    virtual void unregisterHotKey(HotKeyRef ref) = 0;
};

inline HotKeys& hotKeys() { return Installed<HotKeys>::get(); }

} // namespace veskaro::platform
