#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>

namespace veskaro::platform::linux_impl {

// What our XTest poster has sent, so that a key monitor can tell our synthetic keys from the user's.
// A key is ours only when it comes from an XTest device and the log has it: the same key from a
// keyboard is the user's whatever the log says, and the XTest keys of other programs (the tests',
// an on-screen keyboard's) are not in it. Keymap changes we make are noted too, so that listeners
// need not reload the keymap for them. Thread-safe: the poster notes, any listener asks.
class SyntheticKeyLog {
public:
    // How long a posted key waits to be claimed by a listener before it is forgotten.
    static constexpr std::chrono::milliseconds memory { 2000 };

    void note(std::uint8_t keycode, bool press);
    // True, once, for each key event we posted (the oldest unclaimed one with this keycode and
    // direction) as it arrives from an XTest device; false for anything the user did. A temporary
    // keycode from an XTest device is always ours.
    bool takeIfOurs(std::uint8_t keycode, bool press, bool fromXTest);
    // True for keycodes we rebind to type text: such a keycode never carries a key of the user's.
    bool isTemporaryKeycode(std::uint8_t keycode) const;
    void setTemporaryKeycodes(std::set<std::uint8_t> keycodes);

    // We are changing the keysyms of keycodes `first` to `last` (only temporary ones really change;
    // the others in the range are sent as they were).
    void noteKeymapChange(std::uint8_t first, std::uint8_t last);
    // True when a keymap notice for that range is one of ours from the last `memory`.
    bool isOwnKeymapChange(std::uint8_t first, std::uint8_t last) const;

private:
    struct Entry {
        std::uint8_t keycode;
        bool press;
        std::chrono::steady_clock::time_point at;
    };
    struct Change {
        std::uint8_t first;
        std::uint8_t last;
        std::chrono::steady_clock::time_point at;
    };
    void forgetOld(std::chrono::steady_clock::time_point now);

    mutable std::mutex mutex_;
    std::deque<Entry> entries_;
    std::deque<Change> changes_;
    std::set<std::uint8_t> temporary_;
};

// The log of this process's poster.
SyntheticKeyLog& syntheticKeyLog();

} // namespace veskaro::platform::linux_impl
