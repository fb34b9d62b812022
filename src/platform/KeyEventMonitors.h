#pragma once

#include "platform/Installed.h"
#include "platform/KeyCodes.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace veskaro::platform {

// One key event as a macOS event monitor would report it. A modifier key going down or up is a
// flagsChanged event carrying that key's code and the flags after the change; the fn key is code 63
// with the function flag 0x800000.
struct KeyEvent {
    enum class Type { keyDown, keyUp, flagsChanged };
    Type type = Type::keyDown;
    MacKeyCode keyCode;
    ModifierFlags modifierFlags = 0;
    bool isRepeat = false; // an automatic repeat of a held key (key-down only)
};

// Which event types a monitor wants (NSEvent masks: key-down 1024, key-up 2048, flags-changed 4096).
using KeyEventMask = std::uint64_t;
inline constexpr KeyEventMask keyDownMask = 1u << 10;
inline constexpr KeyEventMask keyUpMask = 1u << 11;
inline constexpr KeyEventMask flagsChangedMask = 1u << 12;

inline constexpr bool wants(KeyEventMask mask, KeyEvent::Type type)
{
    switch (type) {
    case KeyEvent::Type::keyDown:
        return mask & keyDownMask;
    case KeyEvent::Type::keyUp:
        return mask & keyUpMask;
    case KeyEvent::Type::flagsChanged:
        return mask & flagsChangedMask;
    }
    return false;
}

using MonitorToken = std::uint64_t;

// Global and local key event monitors and the system-wide key-down counter. All on the main thread;
// handlers are called there, and a handler may remove any monitor (its own included) while it runs.
class KeyEventMonitors {
public:
    virtual ~KeyEventMonitors() = default;
    // Key events that go to other applications. Without accessibility trust nothing arrives; the
    // monitor is still installed. None when it cannot be installed.
    virtual std::optional<MonitorToken> addGlobalMonitor(
        KeyEventMask mask, std::function<void(const KeyEvent&)> handler)
        = 0;
    // Key events sent to this application, before its windows see them; a handler answering true
    // swallows the event. None when it cannot be installed.
    virtual std::optional<MonitorToken> addLocalMonitor(KeyEventMask mask, std::function<bool(const KeyEvent&)> handler)
        = 0;
    // Unknown or already removed tokens are ignored.
    virtual void removeMonitor(MonitorToken token) = 0;
    // While reserved, the fn key reaches no application (global monitors still see it): on Linux the
    // keys that stand in for fn are grabbed in every modifier state, and while one is held the
    // keyboard is ours, so its other keys reach only the monitors too. Given up with false, and when
    // the global key source ends.
    virtual void setFnKeyReserved(bool reserved) = 0;
    // Key-downs of the whole session since some start; wraps around. Its differences are what count.
    virtual std::uint32_t keyDownCount() const = 0;
};

inline KeyEventMonitors& keyEventMonitors() { return Installed<KeyEventMonitors>::get(); }

} // namespace veskaro::platform
