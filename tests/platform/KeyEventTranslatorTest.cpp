#include "platform/linux/KeyEventTranslator.h"

#include <gtest/gtest.h>
#include <xkbcommon/xkbcommon-keysyms.h>

#include <cstdlib>

namespace veskaro::platform::linux_impl {
namespace {

using Type = KeyEvent::Type;

struct Case {
    RawKeyEvent raw;
    ModifierFlags reported;
    std::optional<KeyEvent> expected;
};

RawKeyEvent press(int keycode, std::uint32_t keysym, bool repeat = false)
{
    return { true, XKeycode { static_cast<std::uint8_t>(keycode) }, keysym, repeat };
}
RawKeyEvent release(int keycode, std::uint32_t keysym, bool repeat = false)
{
    return { false, XKeycode { static_cast<std::uint8_t>(keycode) }, keysym, repeat };
}
KeyEvent event(Type type, std::uint16_t code, ModifierFlags flags, bool repeat = false)
{
    return { type, MacKeyCode { code }, flags, repeat };
}

void expectSequence(KeyEventTranslator& translator, const std::vector<Case>& cases)
{
    for (std::size_t i = 0; i < cases.size(); ++i) {
        auto actual = translator.translate(cases[i].raw, cases[i].reported);
        ASSERT_EQ(actual.has_value(), cases[i].expected.has_value()) << "step " << i;
        if (!actual)
            continue;
        EXPECT_EQ(actual->type, cases[i].expected->type) << "step " << i;
        EXPECT_EQ(actual->keyCode, cases[i].expected->keyCode) << "step " << i;
        EXPECT_EQ(actual->modifierFlags, cases[i].expected->modifierFlags) << "step " << i;
        EXPECT_EQ(actual->isRepeat, cases[i].expected->isRepeat) << "step " << i;
    }
}

TEST(KeyEventTranslator, ModifiersKeepTheirSides)
{
    KeyEventTranslator translator({ XKB_KEY_Menu });
    expectSequence(translator,
        {
            { press(134, XKB_KEY_Super_R), 0, event(Type::flagsChanged, 54, 0x100010) },
            { press(133, XKB_KEY_Super_L), 0x100000, event(Type::flagsChanged, 55, 0x100018) },
            { press(40, 'd'), 0x100000, event(Type::keyDown, 2, 0x100018) },
            { press(40, 'd', true), 0x100000, event(Type::keyDown, 2, 0x100018, true) },
            { release(40, 'd'), 0x100000, event(Type::keyUp, 2, 0x100018) },
            { release(134, XKB_KEY_Super_R), 0x100000, event(Type::flagsChanged, 54, 0x100008) },
            { release(133, XKB_KEY_Super_L), 0x100000, event(Type::flagsChanged, 55, 0) },
            { press(37, XKB_KEY_Control_L), 0, event(Type::flagsChanged, 59, 0x40001) },
            { press(37, XKB_KEY_Control_L, true), 0x40000, std::nullopt }, // a repeat is no change
            { press(105, XKB_KEY_Control_R), 0x40000, event(Type::flagsChanged, 62, 0x42001) },
            { press(108, XKB_KEY_ISO_Level3_Shift), 0x40000, event(Type::flagsChanged, 61, 0xC2041) },
            { press(62, XKB_KEY_Shift_R), 0x40000, event(Type::flagsChanged, 60, 0xE2045) },
            { press(135, XKB_KEY_Menu), 0, event(Type::flagsChanged, 63, 0x8E2045) },
            { release(135, XKB_KEY_Menu), 0, event(Type::flagsChanged, 63, 0xE2045) },
            // Caps Lock is a flag change on its press only, never a key-down.
            { press(66, XKB_KEY_Caps_Lock), 0x60000, event(Type::flagsChanged, 57, 0xE2045) },
            { release(66, XKB_KEY_Caps_Lock), 0x60000, std::nullopt },
        });
}

TEST(KeyEventTranslator, LostReleasesAndOtherLevels)
{
    KeyEventTranslator translator({ XKB_KEY_Menu });
    expectSequence(translator,
        {
            { press(64, XKB_KEY_Alt_L), 0, event(Type::flagsChanged, 58, 0x80020) },
            // A second press while believed down is reported again (its release was lost).
            { press(64, XKB_KEY_Alt_L), 0, event(Type::flagsChanged, 58, 0x80020) },
            // Released at another level, it still ends the key that went down.
            { release(64, XKB_KEY_Meta_L), 0, event(Type::flagsChanged, 58, 0) },
            // With ⇧ down, Alt goes down as Meta on the usual PC keymap.
            { press(50, XKB_KEY_Shift_L), 0, event(Type::flagsChanged, 56, 0x20002) },
            { press(108, XKB_KEY_Meta_R), 0x20000, event(Type::flagsChanged, 61, 0xA0042) },
            { press(64, XKB_KEY_Meta_L), 0xA0000, event(Type::flagsChanged, 58, 0xA0062) },
            { release(108, XKB_KEY_Alt_R), 0xA0000, event(Type::flagsChanged, 61, 0xA0022) },
            { release(64, XKB_KEY_Alt_L), 0xA0000, event(Type::flagsChanged, 58, 0x20002) },
            { release(50, XKB_KEY_Shift_L), 0x20000, event(Type::flagsChanged, 56, 0) },
            // Shift held before this application saw it: known only without its side.
            { press(38, 'A'), 0x20000, event(Type::keyDown, 0, 0x20000) },
            { press(255, 'x'), 0, std::nullopt }, // no Mac counterpart
        });
    translator.translate(press(50, XKB_KEY_Shift_L));
    translator.reset();
    EXPECT_EQ(translator.heldFlags(), 0u);
}

TEST(KeyEventTranslator, AStandInThatRepeatsStaysHeld)
{
    KeyEventTranslator translator({ XKB_KEY_Menu });
    expectSequence(translator,
        {
            { press(135, XKB_KEY_Menu), 0, event(Type::flagsChanged, 63, 0x800000) },
            // Menu repeats; X delivers each repeat as a release and a press.
            { release(135, XKB_KEY_Menu, true), 0, std::nullopt },
            { press(135, XKB_KEY_Menu, true), 0, std::nullopt },
            { press(38, 'a'), 0, event(Type::keyDown, 0, 0x800000) },
            { release(135, XKB_KEY_Menu), 0, event(Type::flagsChanged, 63, 0) },
        });
}

TEST(KeyEventTranslator, FnStandInsIncludeTheNamedKeysym)
{
    ::setenv("VESKARO_FN_KEYSYM", "F13", 1);
    auto keysyms = KeyEventTranslator::defaultFnKeysyms();
    ::unsetenv("VESKARO_FN_KEYSYM");
    EXPECT_EQ(keysyms, (std::vector<std::uint32_t> { XKB_KEY_Menu, XKB_KEY_XF86WakeUp, XKB_KEY_F13 }));
    ::setenv("VESKARO_FN_KEYSYM", "no such keysym", 1);
    EXPECT_EQ(KeyEventTranslator::defaultFnKeysyms().size(), 2u);
    ::unsetenv("VESKARO_FN_KEYSYM");

    KeyEventTranslator translator(keysyms);
    auto wake = translator.translate(press(151, XKB_KEY_XF86WakeUp));
    ASSERT_TRUE(wake);
    EXPECT_EQ(wake->keyCode, MacKeyCode { 63 });
    EXPECT_EQ(wake->modifierFlags, 0x800000u);
}

} // namespace
} // namespace veskaro::platform::linux_impl
