#pragma once

#include "keys/KeyCombo.h"
#include "platform/KeyEventMonitors.h"

#include <functional>
#include <optional>
#include <string>

namespace veskaro {

// Records one key combination for the key recorder: either the largest set of modifiers held during
// one press (with sides), or an ordinary key with the modifiers held at its key-down (without sides).
// While started, every key event sent to the application is swallowed. Main thread only.
class KeyCapture {
public:
    KeyCapture() = default;
    // Removes the monitor, so that a discarded capture never keeps swallowing keys.
    ~KeyCapture();
    KeyCapture(const KeyCapture&) = delete;
    KeyCapture& operator=(const KeyCapture&) = delete;

    // The combination captured so far.
    const std::optional<KeyCombo>& combo() const { return combo_; }
    // The display name of the modifiers held right now; none when nothing is held or a key completed
    // the combination.
    const std::optional<std::string>& holding() const { return holding_; }
    // Called after combo() or holding() changed.
    std::function<void()> onChanged;

    // Esc, Return or keypad Enter pressed with no modifier (fn included) held call the callbacks
    // instead of being captured.
    void start(std::function<void()> onEscape, std::function<void()> onReturn);
    void stop();
    bool isStarted() const { return monitor_.has_value(); }
    // Answers whether the event was consumed.
    bool handle(const platform::KeyEvent& event);
    // A recommended combination picked in the sheet.
    void choose(const KeyCombo& combo);

private:
    bool handleMonitored(const platform::KeyEvent& event);
    void publish(std::optional<KeyCombo> combo, std::optional<std::string> holding);

    std::optional<KeyCombo> combo_;
    std::optional<std::string> holding_;
    ModifierSet peak_;
    bool mainKeyPressed_ = false;
    std::optional<platform::MonitorToken> monitor_;
    std::function<void()> onEscape_;
    std::function<void()> onReturn_;
};

} // namespace veskaro
