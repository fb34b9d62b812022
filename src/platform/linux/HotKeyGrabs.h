#pragma once

#include <cstdint>
#include <map>
#include <utility>

namespace veskaro::platform::linux_impl {

// The passive key grabs of our own hot keys. A grab takes its key press away from every window, but raw
// key events still show it; the raw key monitor asks here and leaves such presses to the hot key, as a
// platform hot key consumes its key-down before any event monitor sees it. Main thread only.
class HotKeyGrabs {
public:
    // `modifiers` is the core X modifier mask of the grab without Lock and Num Lock (Mod2): the
    // variants with those are grabbed alongside. Adding the same grab twice needs two removals.
    void add(std::uint8_t keycode, std::uint16_t modifiers);
    void remove(std::uint8_t keycode, std::uint16_t modifiers);
    bool contains(std::uint8_t keycode, std::uint16_t modifiers) const;

private:
    std::map<std::pair<std::uint8_t, std::uint16_t>, int> grabs_;
};

// The grabs of this process's hot keys.
HotKeyGrabs& hotKeyGrabs();

} // namespace veskaro::platform::linux_impl
