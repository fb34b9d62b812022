#pragma once

#include "platform/Installed.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veskaro::platform {

// Synthesized keyboard events posted to the login session (CGEventCreateKeyboardEvent,
// CGEventKeyboardSetUnicodeString, CGEventPost(kCGSessionEventTap)).
//
// Key codes are the macOS virtual key codes, flags the CGEventFlags bits. Two kinds of event are used:
// - a Unicode event: virtual key 49 (space) with no flags and a Unicode string; the key types exactly
//   that string, one user-perceived character (possibly several scalars, at most 20 UTF-16 units).
//   On Linux: XTest on a spare keycode temporarily bound to the string's keysym(s); a string of several
//   scalars becomes several XTest presses within the one down/up pair.
// - the paste key: virtual key 9 (V) with `commandFlag` alone and an empty string. On Linux this is the
//   platform's paste shortcut, Ctrl+V (⌘ = Super never pastes there).
//
// Ours vs. the user's: every event posted here carries `postedEventUserData` as its source user data
// (kCGEventSourceUserData). On Linux the events come from the XTEST device, which the key monitor
// filters out; the poster also remembers the keycodes it rebound so that other listeners can ignore
// them. The key monitor must never see these events as the user's presses.

inline constexpr std::uint16_t spaceKeyCode = 49;
inline constexpr std::uint16_t vKeyCode = 9;
inline constexpr std::uint64_t commandFlag = 0x100000; // kCGEventFlagMaskCommand
inline constexpr std::int64_t postedEventUserData = 0x56584b45; // "VXKE"
inline constexpr std::size_t maximumUnicodeStringLength = 20; // UTF-16 units one event can carry

struct KeyboardEvent {
    std::uint16_t virtualKey = 0;
    bool keyDown = true;
    std::uint64_t flags = 0;
    std::int64_t autorepeat = 0; // kCGKeyboardEventAutorepeat
    std::u16string unicodeString; // CGEventKeyboardGetUnicodeString
    friend bool operator==(const KeyboardEvent&, const KeyboardEvent&) = default;
};

class KeyboardEvents {
public:
    virtual ~KeyboardEvents() = default;

    // Creates the event as it would be posted. Nothing when it cannot be created (no spare keycode,
    // no keysym for a scalar, a string longer than `maximumUnicodeStringLength`). The answer's
    // `unicodeString` is what the event really carries: the caller compares it with what it asked for
    // and refuses an event that would type something else.
    virtual std::optional<KeyboardEvent> create(const KeyboardEvent& request) = 0;

    // Posts one event to the session, at once, in posting order. False when the platform refused it
    // (connection lost, XTest missing); true means delivered to the window system, not that the
    // focused application has acted on it. Unicode events created before the first of them is posted
    // belong to one text: on Linux their characters are bound to spare keycodes together.
    virtual bool post(const KeyboardEvent& event) = 0;

    // The text whose Unicode events were created and posted is over (shown in the field, or given
    // up). On Linux its keycode bindings go as soon as the target has handled the keys.
    virtual void endText() = 0;

    // Types a prepared text into the window that has the keyboard focus, without looking at the
    // result: one Unicode key pair per character (each as `create` accepts it), in order. On Linux the
    // characters are bound to spare keycodes once, before the first key (in batches when there are
    // more distinct characters than spare keycodes, a batch rebound only once the target has handled
    // the keys before it), and stay bound until the target has handled every key. `mayContinue` is
    // asked before each character; typing stops at its first false. Nothing is posted when some
    // character cannot be typed at all.
    // Answers how many characters, from the first, had their key pairs posted: all of them is
    // success; fewer means typing stopped there (the user held a modifier, `mayContinue` said no, the
    // window system refused). Blocks the calling thread (the main thread) while it types, with waits
    // bounded as the implementation states.
    virtual std::size_t type(const std::vector<std::u16string>& characters, const std::function<bool()>& mayContinue)
        = 0;
};

inline KeyboardEvents& keyboardEvents() { return Installed<KeyboardEvents>::get(); }

} // namespace veskaro::platform
