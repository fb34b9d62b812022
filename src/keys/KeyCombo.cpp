#include "keys/KeyCombo.h"

#include "keys/KeyNames.h"

namespace veskaro {

namespace {

constexpr ModifierKey::Value keyModifierOrder[]
    = { ModifierKey::control, ModifierKey::option, ModifierKey::shift, ModifierKey::command };

// Number of Unicode scalars, enough to tell a one-character key name ("D", "↩") from a word.
std::size_t scalarCount(const std::string& text)
{
    std::size_t count = 0;
    for (unsigned char byte : text) {
        if ((byte & 0xC0) != 0x80)
            ++count;
    }
    return count;
}

} // namespace

std::uint32_t KeyCombo::carbonModifiers() const
{
    std::uint32_t mask = 0;
    if (modifiers.contains(ModifierKey::control))
        mask += 0x1000;
    if (modifiers.contains(ModifierKey::option))
        mask += 0x800;
    if (modifiers.contains(ModifierKey::shift))
        mask += 0x200;
    if (modifiers.contains(ModifierKey::command))
        mask += 0x100;
    return mask;
}

std::string KeyCombo::displayName() const
{
    if (isModifierOnly()) {
        std::string name;
        for (auto key : ModifierKey::sided) {
            if (!modifiers.contains(key))
                continue;
            if (!name.empty())
                name += "+";
            name += ModifierKey(key).symbol();
        }
        return name;
    }
    std::string modifierText;
    for (auto key : keyModifierOrder) {
        if (modifiers.contains(key))
            modifierText += ModifierKey(key).symbol();
    }
    std::string keyName = KeyNames::name(*keyCode);
    std::string name;
    if (modifierText.empty())
        name = keyName;
    else if (scalarCount(keyName) == 1)
        name = modifierText + keyName;
    else
        name = modifierText + "+" + keyName;
    if (usesFn())
        name = "fn+" + name;
    return name;
}

std::set<MacKeyCode> KeyCombo::ownKeyCodes() const
{
    std::set<MacKeyCode> codes;
    for (ModifierKey key : modifiers.members()) {
        if (auto code = key.keyCode())
            codes.insert(*code);
    }
    if (usesFn())
        codes.insert(MacKeyCode { 179 });
    return codes;
}

ModifierSet KeyCombo::unsidedModifiers(ModifierFlags flags, MacKeyCode key)
{
    ModifierSet mods;
    for (auto modifier : ModifierKey::unsided) {
        if (ModifierKey(modifier).isPressed(flags))
            mods.insert(modifier);
    }
    if (KeyNames::setsFunctionFlag(key))
        mods.erase(ModifierKey::fn);
    return mods;
}

std::optional<std::string> KeyCombo::problem(KeyAction action) const
{
    if (modifiers.empty() && !keyCode)
        return "キーを押してください。";
    if (modifiers.size() + (keyCode ? 1 : 0) > 5)
        return "組み合わせは5つのキーまでです。";
    if (isModifierOnly()) {
        ModifierSet shifts { ModifierKey::shift, ModifierKey::leftShift, ModifierKey::rightShift };
        if (shifts.containsAll(modifiers))
            return "⇧ だけでは大文字の入力と区別できないため、使えません。";
        return std::nullopt;
    }
    const std::uint16_t key = keyCode->value;
    const ModifierSet controlOption { ModifierKey::control, ModifierKey::option };
    if (key == 53)
        return "Esc は録音の取り消しに使います。";
    if (modifiers == controlOption && key == 6)
        return "⌃⌥Z は入力の取り消しに使います。";
    if (modifiers == ModifierSet { ModifierKey::control, ModifierKey::command } && key == 9)
        return "⌃⌘V は「最後の文章を貼る」に使います。";
    if (action == KeyAction::handsFree && modifiers == controlOption && key == 2)
        return "⌃⌥D は音声入力の予備のキーです。";
    if (action == KeyAction::activate && usesFn())
        return "fn とほかのキーの組み合わせは、ハンズフリーにだけ使えます。音声入力には fn だけか、⌃・⌥・⌘ "
               "との組み合わせを使ってください。";
    ModifierSet significant = modifiers;
    significant.erase(ModifierKey::shift);
    significant.erase(ModifierKey::fn);
    if (significant.empty() && !KeyNames::isStandalone(*keyCode) && !(action == KeyAction::handsFree && usesFn()))
        return "文字を打つキーだけでは使えません。⌃・⌥・⌘ のどれかと組み合わせてください。";
    return std::nullopt;
}

} // namespace veskaro
