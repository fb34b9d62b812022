#pragma once

#include "platform/KeyCodes.h"

#include <cstdint>
#include <optional>

namespace veskaro::platform::linux_impl {

// An X keycode: the evdev code + 8.
struct XKeycode {
    std::uint8_t value = 0;
    friend constexpr auto operator<=>(XKeycode, XKeycode) = default;
};

// The physical key at the same place on a Mac keyboard; none for keys a Mac keyboard lacks.
std::optional<MacKeyCode> macKeyCode(XKeycode key);
// The X keycode at the place of a Mac key; none for keys a PC keyboard lacks (fn among them).
std::optional<XKeycode> xKeycode(MacKeyCode key);

} // namespace veskaro::platform::linux_impl
