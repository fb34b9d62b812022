#pragma once

#include "platform/Dispatch.h"
#include "platform/KeyboardEvents.h"
#include "platform/linux/InputMethodPause.h"
#include "platform/linux/SpareKeycodes.h"
#include "platform/linux/XcbUtil.h"

#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace veskaro::platform::linux_impl {

// The keysyms a text needs at once, in the order its characters (each a list of keysyms) come: every
// distinct keysym of the first characters, as long as a whole character still fits in `capacity`.
std::vector<std::uint32_t> nextKeysymBatch(
    const std::vector<std::vector<std::uint32_t>>& characters, std::size_t capacity);

// Key events through XTest on a connection of our own. A Unicode event types its scalars on spare
// keycodes (`SpareKeycodes`), each bound to the scalar's keysym. The characters of a text are bound
// together, before its first key; when a text has more distinct characters than there are spare
// keycodes, the next batch is bound only once the target has handled the keys typed so far (a
// client reads the keymap when it handles a key, not when we sent it, so a keycode rebound under a
// key still in its queue would type the new character). The bindings go back once the text is over
// and the target has caught up, or after `restoreAfter` seconds without a key.
//
// "Caught up" is an answered _NET_WM_PING of the active window (a client handles its events in
// order); no wait for one lasts longer than `catchUpLimit`. A window that does not answer pings is
// given `unansweredSettle` seconds, and then has caught up once its process, the input method we
// paused and the X server all sleep, seen twice in a row (while one of them has a key of ours left to
// pass on, it runs), within `quietLimit`; without a process to watch, the settle time alone counts.
//
// An input method that is on (fcitx 5) would turn our keys into text of its own: it is off from the
// first key of a text until the bindings go back, so its last keys have reached the target first
// (after a window that answers no pings and has no process to watch, `inputMethodSettle` seconds).
//
// A key press is refused (post answers false) while the user holds a modifier other than Caps Lock
// and Num Lock: the target would see a shortcut instead of the character or the paste key.
// Every key we send is noted in `syntheticKeyLog()`, and so is every keymap change we make.
class XTestKeyboardEvents final : public KeyboardEvents {
public:
    static constexpr double restoreAfter = 1.0;
    static constexpr double catchUpLimit = 0.5;
    static constexpr double unansweredSettle = 0.15;
    static constexpr double inputMethodSettle = 1.0;
    static constexpr double quietLimit = 3.0;

    XTestKeyboardEvents();
    ~XTestKeyboardEvents() override;

    bool isAvailable() const { return available_; }
    std::optional<KeyboardEvent> create(const KeyboardEvent& request) override;
    bool post(const KeyboardEvent& event) override;
    void endText() override;
    std::size_t type(const std::vector<std::u16string>& characters, const std::function<bool()>& mayContinue) override;
    // Puts every temporary binding back at once, without waiting for the target.
    void restoreBindings();

private:
    using Keysyms = std::vector<std::uint32_t>;
    std::optional<Keysyms> keysymsFor(const std::u16string& text) const;
    struct KeyboardState {
        bool capsLock;
    };
    bool bindFor(const Keysyms& character, const std::vector<Keysyms>& upcoming, bool capsLock);
    bool pressCharacter(const Keysyms& keysyms, bool capsLock);
    // `confirm`: waits until the server has handled the keys.
    bool releasePressed(bool confirm = true);
    std::optional<KeyboardState> keyboardState();
    void trackKeyboardState();
    struct TrackedState;
    std::optional<KeyboardState> stateAllowsKeys(TrackedState state) const;
    void readNumLockMask();
    std::optional<std::uint8_t> keycodeFor(std::uint32_t keysym, bool capsLock);
    std::optional<std::uint8_t> findKeycode(std::uint32_t keysym) const;
    void fake(bool press, std::uint8_t keycode);
    bool flushAndCheck();
    void handleEvents();
    void handleEvent(const xcb_generic_event_t& event);

    // Catching up: a ping of the active window, answered or given up.
    std::optional<xcb_window_t> activeWindow();
    std::optional<std::uint32_t> windowPid(xcb_window_t window);
    std::optional<xcb_window_t> pingTarget();
    std::vector<int> keyRoad();
    void restoreOnceQuiet(const std::vector<int>& road, double deadline, int quietSamples);
    bool sendPing(xcb_window_t window);
    bool pongArrived();
    void stopPinging();
    bool waitForCatchUp();
    void restoreOnceCaughtUp();
    void restoreOnPong(double deadline);
    void scheduleRestore();
    void cancelRestore();

    XcbConnection connection_;
    std::optional<int> serverPid_;
    bool available_ = false;
    std::uint8_t minKeycode_ = 0;
    std::uint8_t keysymsPerKeycode_ = 0;
    std::vector<std::uint32_t> mapping_; // as loaded at start
    std::unique_ptr<SpareKeycodes> spares_;
    InputMethodPause inputMethod_;
    std::uint8_t controlKeycode_ = 0;
    std::uint8_t vKeycode_ = 0; // 0 until found or bound
    std::uint16_t numLockMask_ = 0;
    // The modifiers as the server's state notices tell them, from the request that read them first.
    struct TrackedState {
        std::uint8_t held = 0; // base and latched modifiers
        std::uint8_t effective = 0;
    };
    std::uint8_t xkbFirstEvent_ = 0;
    bool trackingState_ = false;
    std::optional<TrackedState> state_;
    std::uint32_t stateRead_ = 0; // the sequence number of the request that read the state
    std::deque<std::u16string> created_; // characters created and not posted yet, in order
    std::vector<std::uint8_t> pressed_; // released by the next key-up, in this order
    bool postedSinceCaughtUp_ = false;
    xcb_atom_t protocolsAtom_ = XCB_ATOM_NONE;
    xcb_atom_t pingAtom_ = XCB_ATOM_NONE;
    xcb_atom_t activeWindowAtom_ = XCB_ATOM_NONE;
    xcb_atom_t wmPidAtom_ = XCB_ATOM_NONE;
    std::uint32_t pingToken_ = 0;
    bool pingOutstanding_ = false;
    bool pongSeen_ = false;
    WorkItemPtr restoreItem_;
    WorkItemPtr catchUpItem_;
};

} // namespace veskaro::platform::linux_impl
