#pragma once

#include "keys/KeyAction.h"
#include "keys/ModifierKey.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace veskaro {

// One key combination: modifiers and an optional main key. Without a key it is modifier-only (right ⌘
// alone, fn alone), which only the modifier-key monitor can detect.
struct KeyCombo {
    ModifierSet modifiers;
    std::optional<MacKeyCode> keyCode;

    constexpr KeyCombo() = default;
    // With a key the modifiers lose their sides (left ⌘ and right ⌘ merge into ⌘); without one they
    // are kept as given.
    constexpr KeyCombo(ModifierSet mods, std::optional<MacKeyCode> key)
        : modifiers(key ? unsidedForms(mods) : mods)
        , keyCode(key)
    {
    }
    // Exactly as given, as read from stored data.
    static constexpr KeyCombo stored(ModifierSet mods, std::optional<MacKeyCode> key)
    {
        KeyCombo combo;
        combo.modifiers = mods;
        combo.keyCode = key;
        return combo;
    }

    constexpr bool isModifierOnly() const { return !keyCode.has_value(); }
    constexpr bool usesFn() const { return modifiers.contains(ModifierKey::fn); }
    // Cannot be a global hot key; watched by the modifier-key monitor instead.
    constexpr bool needsMonitor() const { return isModifierOnly() || usesFn(); }
    // Hot-key mask of the unsided ⌃⌥⇧⌘ (controlKey 0x1000, optionKey 0x800, shiftKey 0x200, cmdKey 0x100).
    std::uint32_t carbonModifiers() const;
    // Names the main key on the current keyboard layout: main thread.
    std::string displayName() const;
    // The codes of the combination's own modifier keys, plus 179 with fn.
    std::set<MacKeyCode> ownKeyCodes() const;
    // The unsided modifiers of a key-down; fn is dropped for keys whose events carry the function flag.
    static ModifierSet unsidedModifiers(ModifierFlags flags, MacKeyCode key);
    // Why the combination cannot be bound to the action, or none when it can.
    std::optional<std::string> problem(KeyAction action) const;

    friend constexpr bool operator==(const KeyCombo&, const KeyCombo&) = default;

    static const KeyCombo fn;
    static const KeyCombo fnSpace;
    static const KeyCombo rightCommand;
    static const KeyCombo rightOption;
    static const KeyCombo controlOptionD;
    static const KeyCombo controlOptionZ;
    static const KeyCombo pasteLast;

private:
    static constexpr ModifierSet unsidedForms(ModifierSet mods)
    {
        ModifierSet result;
        for (auto key : ModifierKey::allCases) {
            if (mods.contains(key))
                result.insert(ModifierKey(key).unsidedForm());
        }
        return result;
    }
};

inline constexpr KeyCombo KeyCombo::fn { { ModifierKey::fn }, std::nullopt };
inline constexpr KeyCombo KeyCombo::fnSpace { { ModifierKey::fn }, MacKeyCode { 49 } };
inline constexpr KeyCombo KeyCombo::rightCommand { { ModifierKey::rightCommand }, std::nullopt };
inline constexpr KeyCombo KeyCombo::rightOption { { ModifierKey::rightOption }, std::nullopt };
inline constexpr KeyCombo KeyCombo::controlOptionD { { ModifierKey::control, ModifierKey::option }, MacKeyCode { 2 } };
inline constexpr KeyCombo KeyCombo::controlOptionZ { { ModifierKey::control, ModifierKey::option }, MacKeyCode { 6 } };
inline constexpr KeyCombo KeyCombo::pasteLast { { ModifierKey::control, ModifierKey::command }, MacKeyCode { 9 } };

} // namespace veskaro

template <> struct std::hash<veskaro::KeyCombo> {
    std::size_t operator()(const veskaro::KeyCombo& combo) const noexcept
    {
        std::size_t key = combo.keyCode ? combo.keyCode->value + 1u : 0u;
        return (key << 16) ^ combo.modifiers.bits();
    }
};
