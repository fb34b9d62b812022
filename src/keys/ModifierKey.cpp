#include "keys/ModifierKey.h"

namespace veskaro {

std::optional<ModifierKey> ModifierKey::fromRawValue(std::string_view text)
{
    for (Value key : allCases) {
        if (ModifierKey(key).rawValue() == text)
            return key;
    }
    return std::nullopt;
}

ModifierSet ModifierKey::pressedSided(ModifierFlags flags)
{
    ModifierSet pressed;
    for (Value key : sided) {
        if (ModifierKey(key).isPressed(flags))
            pressed.insert(key);
    }
    return pressed;
}

std::vector<ModifierKey> ModifierSet::members() const
{
    std::vector<ModifierKey> keys;
    for (auto key : ModifierKey::allCases) {
        if (contains(key))
            keys.push_back(key);
    }
    return keys;
}

} // namespace veskaro
