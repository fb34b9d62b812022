#pragma once

#include "keys/KeyBindings.h"
#include "platform/KeyEventMonitors.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace veskaro {

// Watches the bindings that cannot be global hot keys (modifier-only and fn combinations) in every
// application, through a global and a local key event monitor. Every callback runs synchronously
// inside handle(), on the main thread.
class ModifierKeyMonitor {
public:
    // A voice-input combination went down, or was reported down again while held (a lost release).
    std::function<void(const KeyCombo&)> onActivateDown;
    // The held voice-input combination was released.
    std::function<void()> onActivateUp;
    std::function<void(const KeyCombo&)> onHandsFree;
    // Another key during a voice-input hold: its code, or none for key-downs the monitor never saw.
    std::function<void(std::optional<MacKeyCode>)> onOtherKey;
    // The function flag went on or off.
    std::function<void(bool)> onFnChanged;
    // The session's key-down counter; replaceable.
    std::function<std::uint32_t()> keyDownCount = [] { return platform::keyEventMonitors().keyDownCount(); };

    ModifierKeyMonitor() = default;
    // Removes the monitors without calling back.
    ~ModifierKeyMonitor();
    ModifierKeyMonitor(const ModifierKeyMonitor&) = delete;
    ModifierKeyMonitor& operator=(const ModifierKeyMonitor&) = delete;

    // Stops first, so restarting ends a voice-input hold with onActivateUp and reports fn up.
    void start(const KeyBindings& bindings);
    void stop();
    // Forgets a held combination; a voice-input one reports onActivateUp, a hands-free one nothing.
    void releaseIfDown();
    // A fn hands-free hot key fired: the key-down it took away still counts as the hold's own.
    void handsFreeConsumed(const KeyCombo& combo);
    void handle(const platform::KeyEvent& event);

    const std::optional<KeyBindings>& bindings() const { return bindings_; }
    bool isHolding() const { return held_.has_value(); }
    bool fnDown() const { return fnDown_; }

private:
    struct Held {
        KeyAction action;
        KeyCombo combo;
    };

    void handleKeyDown(const platform::KeyEvent& event);
    void handleFlagsChanged(const platform::KeyEvent& event);
    void beginHold(const Held& held);
    void removeMonitors();

    std::optional<KeyBindings> bindings_;
    std::optional<platform::MonitorToken> globalMonitor_;
    std::optional<platform::MonitorToken> localMonitor_;
    std::optional<Held> held_;
    bool fnDown_ = false;
    bool fnReserved_ = false;
    std::uint32_t keyDownCountAtPress_ = 0;
    std::uint32_t ownKeyDownsSincePress_ = 0;
    bool otherKeyReported_ = false;
    bool checksUnseenKeys_ = false;
};

} // namespace veskaro
