#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace veskaro::platform::linux_impl {

// The keycodes the keyboard layout leaves empty, lent to keysyms while we type text. Bindings are
// made and undone through XKB, all keys of one change in one request, so that other clients hear
// of the change once rather than once per key. A key must type its keysym whatever the lock state:
// toolkits turn the keysym of a key that does not consume Caps Lock into a capital letter (GTK also
// when the key's levels hold the same keysym). So while Caps Lock is off a lent key has one level,
// and while it is on the keysym sits on the level Caps Lock selects, with nothing below it. Num Lock
// touches neither.
//
// While keycodes are lent, a property of the root window names them and their owner (a window of
// ours, gone with our connection). A later process takes back what an owner that ended without
// cleaning up left bound. Main thread only; the connection is the owner's.
class SpareKeycodes {
public:
    SpareKeycodes(xcb_connection_t* connection, xcb_window_t root);
    ~SpareKeycodes();
    SpareKeycodes(const SpareKeycodes&) = delete;
    SpareKeycodes& operator=(const SpareKeycodes&) = delete;

    bool available() const { return !spare_.empty(); }
    const std::vector<std::uint8_t>& keycodes() const { return spare_; }
    // The keycode that types `keysym` in that Caps Lock state.
    std::optional<std::uint8_t> keycodeOf(std::uint32_t keysym, bool capsLock) const;
    bool anyBound() const { return !bound_.empty(); }

    // Makes every keysym of `keysyms` (distinct, at most as many as there are spare keycodes) type
    // on a keycode of its own. Keysyms already bound keep their keycode; the others take empty
    // keycodes first, then those of bound keysyms not in the list, oldest binding first. Before a
    // lent keycode changes its keysym, `mayRebind` is asked (with those keycodes); when it answers
    // false nothing changes. False when nothing was bound: too many keysyms, `mayRebind` said no, the
    // server refused, or a spare keycode was taken meanwhile by another client (it stops being a
    // spare; the caller may try again).
    bool bind(const std::vector<std::uint32_t>& keysyms, bool capsLock,
        const std::function<bool(const std::vector<std::uint8_t>&)>& mayRebind = {});
    // Empties every lent keycode with one request; a keycode another client has rebound meanwhile is
    // left to it.
    void restore();

private:
    struct Key {
        std::uint8_t groupInfo = 0;
        std::uint8_t types[4] = {};
        std::uint8_t width = 0;
        std::vector<std::uint32_t> syms;
        std::uint8_t explicitComponents = 0;
        bool modifier = false;
        bool empty() const { return syms.empty() && explicitComponents == 0 && !modifier; }
    };
    std::optional<std::map<std::uint8_t, Key>> read(std::uint8_t first, std::uint8_t last);
    bool write(std::uint8_t first, std::map<std::uint8_t, Key> keys);
    struct Lent {
        std::uint32_t keysym;
        bool capsLock;
        friend bool operator==(const Lent&, const Lent&) = default;
    };
    static Key lentKey(Lent lent);
    static std::optional<Lent> lentTo(const Key& key);
    void reclaimLeftovers();
    void markLent();

    xcb_connection_t* connection_;
    xcb_window_t root_;
    xcb_window_t owner_ = XCB_WINDOW_NONE;
    xcb_atom_t property_ = XCB_ATOM_NONE;
    std::uint8_t minKeycode_ = 0;
    std::uint8_t maxKeycode_ = 0;
    std::vector<std::uint8_t> spare_;
    std::map<std::uint8_t, Lent> bound_;
    std::map<std::uint8_t, std::uint64_t> boundAt_; // when each keycode got its keysym, in bindings made
    std::uint64_t bindings_ = 0;
};

} // namespace veskaro::platform::linux_impl
