#pragma once

#include <compare>
#include <cstdint>
#include <functional>

namespace veskaro::platform {

// A macOS virtual key code (kVK_*): the one key numbering of the system's code and of the stored
// bindings. The Linux layer translates X keycodes to these; the two are deliberately distinct types.
struct MacKeyCode {
    std::uint16_t value = 0;
    friend constexpr auto operator<=>(MacKeyCode, MacKeyCode) = default;
};

// NSEvent-style modifier flags: device-independent bits (0x20000 shift ... 0x800000 function) and the
// device-dependent left/right bits in the low 16 bits.
using ModifierFlags = std::uint64_t;

} // namespace veskaro::platform

template <> struct std::hash<veskaro::platform::MacKeyCode> {
    std::size_t operator()(veskaro::platform::MacKeyCode code) const noexcept { return code.value; }
};
