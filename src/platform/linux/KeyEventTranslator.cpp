#include "platform/linux/KeyEventTranslator.h"

#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstdlib>

namespace veskaro::platform::linux_impl {

namespace {

constexpr ModifierFlags controlFlag = 0x40000;
constexpr ModifierFlags optionFlag = 0x80000;
constexpr ModifierFlags shiftFlag = 0x20000;
constexpr ModifierFlags commandFlag = 0x100000;
constexpr ModifierFlags functionFlag = 0x800000;
constexpr std::uint16_t fnKey = 63;

// Each modifier keysym with the Mac key it stands for and the flags it sets (side bit and modifier).
constexpr struct {
    std::uint32_t keysym;
    std::uint16_t macKey;
    ModifierFlags flags;
} modifierKeys[] = {
    { XKB_KEY_Control_L, 59, 0x1 | controlFlag },
    { XKB_KEY_Control_R, 62, 0x2000 | controlFlag },
    { XKB_KEY_Alt_L, 58, 0x20 | optionFlag },
    { XKB_KEY_Alt_R, 61, 0x40 | optionFlag },
    // The usual PC keymap puts Meta on Alt's shifted level: ⇧ then Alt goes down as Meta.
    { XKB_KEY_Meta_L, 58, 0x20 | optionFlag },
    { XKB_KEY_Meta_R, 61, 0x40 | optionFlag },
    { XKB_KEY_ISO_Level3_Shift, 61, 0x40 | optionFlag }, // AltGr
    { XKB_KEY_Shift_L, 56, 0x2 | shiftFlag },
    { XKB_KEY_Shift_R, 60, 0x4 | shiftFlag },
    { XKB_KEY_Super_L, 55, 0x8 | commandFlag },
    { XKB_KEY_Super_R, 54, 0x10 | commandFlag },
};

} // namespace

std::vector<std::uint32_t> KeyEventTranslator::defaultFnKeysyms()
{
    std::vector<std::uint32_t> keysyms { XKB_KEY_Menu, XKB_KEY_XF86WakeUp };
    if (const char* name = std::getenv("VESKARO_FN_KEYSYM"); name && *name) {
        xkb_keysym_t keysym = xkb_keysym_from_name(name, XKB_KEYSYM_NO_FLAGS);
        if (keysym == XKB_KEY_NoSymbol)
            keysym = xkb_keysym_from_name(name, XKB_KEYSYM_CASE_INSENSITIVE);
        if (keysym != XKB_KEY_NoSymbol)
            keysyms.push_back(keysym);
    }
    return keysyms;
}

KeyEventTranslator::KeyEventTranslator(std::vector<std::uint32_t> fnKeysyms)
    : fnKeysyms_(std::move(fnKeysyms))
{
}

std::optional<KeyEventTranslator::Modifier> KeyEventTranslator::modifierFor(std::uint32_t keysym) const
{
    if (std::find(fnKeysyms_.begin(), fnKeysyms_.end(), keysym) != fnKeysyms_.end())
        return Modifier { fnKey, functionFlag };
    for (const auto& entry : modifierKeys) {
        if (entry.keysym == keysym)
            return Modifier { entry.macKey, entry.flags };
    }
    return std::nullopt;
}

ModifierFlags KeyEventTranslator::heldFlags() const
{
    ModifierFlags flags = 0;
    for (const auto& [keycode, modifier] : held_)
        flags |= modifier.flags;
    return flags;
}

std::optional<KeyEvent> KeyEventTranslator::translate(const RawKeyEvent& event, ModifierFlags reported)
{
    auto modifier = modifierFor(event.keysym);
    // The level may have changed while held (Alt_L released as Meta_L): a held key ends as it began.
    if (auto held = held_.find(event.keycode); !event.press && held != held_.end())
        modifier = held->second;
    if (modifier) {
        // A repeat is no change, and X reports one as a release and a press: the key is still held.
        // A second real press (its release was lost) is a change.
        if (event.repeat)
            return std::nullopt;
        if (event.press)
            held_[event.keycode] = *modifier;
        else
            held_.erase(event.keycode);
        return KeyEvent { KeyEvent::Type::flagsChanged, MacKeyCode { modifier->macKey }, heldFlags(), false };
    }
    auto mac = macKeyCode(event.keycode);
    if (!mac)
        return std::nullopt;
    // Caps Lock toggles a lock rather than being held: as on the Mac, each press is a flag change
    // and no key-down, so it neither ends a hold as another key nor is captured as a key.
    if (event.keysym == XKB_KEY_Caps_Lock) {
        if (!event.press || event.repeat)
            return std::nullopt;
        return KeyEvent { KeyEvent::Type::flagsChanged, *mac, heldFlags(), false };
    }
    const ModifierFlags independent = controlFlag | optionFlag | shiftFlag | commandFlag;
    return KeyEvent { event.press ? KeyEvent::Type::keyDown : KeyEvent::Type::keyUp, *mac,
        heldFlags() | (reported & independent), event.press && event.repeat };
}

} // namespace veskaro::platform::linux_impl
