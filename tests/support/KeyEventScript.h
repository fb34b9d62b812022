#pragma once

#include "keys/ModifierKey.h"
#include "platform/KeyEventMonitors.h"

namespace veskaro::test {

// Flags as the platform reports them with these modifiers held: each side's bit, the device-independent
// bit of its modifier, and the function flag for fn.
platform::ModifierFlags flagsHolding(ModifierSet held);
// A modifier key went down or up; `heldAfter` is what is held after the change.
platform::KeyEvent modifierChange(ModifierKey key, ModifierSet heldAfter);
platform::KeyEvent keyDown(std::uint16_t key, ModifierSet held = {}, bool repeat = false);
platform::KeyEvent keyUp(std::uint16_t key, ModifierSet held = {});

} // namespace veskaro::test
