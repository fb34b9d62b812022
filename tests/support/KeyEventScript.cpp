#include "KeyEventScript.h"

namespace veskaro::test {

platform::ModifierFlags flagsHolding(ModifierSet held)
{
    platform::ModifierFlags flags = 0;
    for (ModifierKey key : held.members())
        flags |= key.flagMask() | key.unsidedForm().flagMask();
    return flags;
}

platform::KeyEvent modifierChange(ModifierKey key, ModifierSet heldAfter)
{
    return { platform::KeyEvent::Type::flagsChanged, key.keyCode().value_or(platform::MacKeyCode {}),
        flagsHolding(heldAfter), false };
}

platform::KeyEvent keyDown(std::uint16_t key, ModifierSet held, bool repeat)
{
    return { platform::KeyEvent::Type::keyDown, platform::MacKeyCode { key }, flagsHolding(held), repeat };
}

platform::KeyEvent keyUp(std::uint16_t key, ModifierSet held)
{
    return { platform::KeyEvent::Type::keyUp, platform::MacKeyCode { key }, flagsHolding(held), false };
}

} // namespace veskaro::test
