#pragma once

#include <memory>
#include <optional>

namespace veskaro::platform::linux_impl {

// Turns an active input method off for the focused input context while we type, and back on after.
// An input method turns the keys it sees into text of its own (romaji into kana, left as preedit),
// our synthetic keys included, whichever keysyms they carry; switched off it passes them on as they
// are. Speaks to fcitx 5 over the session bus (its controller acts on the focused input context);
// each call waits at most `callTimeout` seconds. Does nothing when no fcitx 5 answers or it is off
// already; whether one is on the bus is asked once and then followed. Main thread only.
class InputMethodPause {
public:
    static constexpr int callTimeoutMs = 300;

    InputMethodPause();
    ~InputMethodPause();
    // True when an input method was on and is off now.
    bool pause();
    // Puts the input method back on, when `pause` turned it off.
    void resume();
    bool paused() const { return paused_; }
    // The input method's process while it is paused, when the bus names it.
    std::optional<int> pid() const { return paused_ ? pid_ : std::nullopt; }

private:
    class Presence;
    std::unique_ptr<Presence> presence_;
    bool paused_ = false;
    std::optional<int> pid_;
};

} // namespace veskaro::platform::linux_impl
