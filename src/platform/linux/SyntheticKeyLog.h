#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>

namespace veskaro::platform::linux_impl {

// What our XTest poster has sent, so that a key monitor can tell our synthetic keys from the user's
// even where it cannot see the source device. Thread-safe: the poster notes, any listener asks.
class SyntheticKeyLog {
public:
    // How long a posted key waits to be claimed by a listener before it is forgotten.
    static constexpr std::chrono::milliseconds memory { 2000 };

    void note(std::uint8_t keycode, bool press);
    // True, once, for each key event we posted (the oldest unclaimed one with this keycode and
    // direction); false for anything the user did.
    bool takeIfOurs(std::uint8_t keycode, bool press);
    // True for keycodes we rebind to type text: such a keycode never carries a key of the user's.
    bool isTemporaryKeycode(std::uint8_t keycode) const;
    void setTemporaryKeycodes(std::set<std::uint8_t> keycodes);

private:
    struct Entry {
        std::uint8_t keycode;
        bool press;
        std::chrono::steady_clock::time_point at;
    };
    void forgetOld(std::chrono::steady_clock::time_point now);

    mutable std::mutex mutex_;
    std::deque<Entry> entries_;
    std::set<std::uint8_t> temporary_;
};

// The log of this process's poster.
SyntheticKeyLog& syntheticKeyLog();

} // namespace veskaro::platform::linux_impl
