#pragma once

#include "platform/KeyEventMonitors.h"
#include "platform/linux/KeyCodeTable.h"

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace veskaro::platform::linux_impl {

// One key press or release as X reports it.
struct RawKeyEvent {
    bool press = true;
    XKeycode keycode;
    std::uint32_t keysym = 0;
    bool repeat = false;
};

// Turns X key events into the events a macOS monitor would report. Modifier keys are told apart by
// keysym (Control_L/R, Alt_L/R with ISO_Level3_Shift as right ⌥, Super_L/R, Shift_L/R) and become
// flagsChanged events; one stand-in key is fn (code 63, function flag), since X never sees a real fn.
// Other keys are placed by their keycode. Keeps which modifier keys are held.
class KeyEventTranslator {
public:
    // Menu and XF86WakeUp, and the keysym named by VESKARO_FN_KEYSYM when it names one.
    static std::vector<std::uint32_t> defaultFnKeysyms();

    explicit KeyEventTranslator(std::vector<std::uint32_t> fnKeysyms = defaultFnKeysyms());

    // None for keys without a Mac counterpart and for automatic repeats of modifier keys.
    // `reported` are device-independent flags the toolkit knows to be held (a modifier pressed before
    // this application saw it); they are added to the flags of an ordinary key.
    std::optional<KeyEvent> translate(const RawKeyEvent& event, ModifierFlags reported = 0);
    const std::vector<std::uint32_t>& fnKeysyms() const { return fnKeysyms_; }
    // Forgets every held modifier (its release will not be seen).
    void reset() { held_.clear(); }
    ModifierFlags heldFlags() const;

private:
    struct Modifier {
        std::uint16_t macKey;
        ModifierFlags flags;
    };
    std::optional<Modifier> modifierFor(std::uint32_t keysym) const;

    std::vector<std::uint32_t> fnKeysyms_;
    std::map<XKeycode, Modifier> held_;
};

} // namespace veskaro::platform::linux_impl
