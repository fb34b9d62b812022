#include "keys/KeyCombo.h"
#include "keys/KeyNames.h"

#include "support/FakeKeyboardLayout.h"
#include "support/VirtualDispatcher.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace veskaro {
namespace {

using M = ModifierKey;

MacKeyCode key(std::uint16_t value) { return MacKeyCode { value }; }

class KeyComboTest : public ::testing::Test {
protected:
    test::FakeKeyboardLayout layout;
    test::ScopedInstall<platform::KeyboardLayout> installed { layout };
};

TEST_F(KeyComboTest, AKeyDropsSidesAndMergesDuplicates)
{
    KeyCombo shiftCommandD({ M::leftCommand, M::rightShift }, key(2));
    EXPECT_EQ(shiftCommandD.modifiers, (ModifierSet { M::shift, M::command }));
    EXPECT_EQ(shiftCommandD.displayName(), "⇧⌘D");

    KeyCombo bothCommands({ M::leftCommand, M::rightCommand }, key(9));
    EXPECT_EQ(bothCommands.modifiers.size(), 1);
    EXPECT_EQ(bothCommands, KeyCombo({ M::command }, key(9)));
    EXPECT_EQ(std::hash<KeyCombo> {}(bothCommands), std::hash<KeyCombo> {}(KeyCombo({ M::command }, key(9))));

    KeyCombo alone({ M::rightCommand }, std::nullopt);
    EXPECT_EQ(alone.modifiers, ModifierSet { M::rightCommand });
    EXPECT_EQ(alone, KeyCombo::rightCommand);
    EXPECT_NE(KeyCombo({ M::command }, std::nullopt), KeyCombo({ M::command }, key(0)));

    std::unordered_set<KeyCombo> set { KeyCombo::fn, KeyCombo::fnSpace, KeyCombo::fn };
    EXPECT_EQ(set.size(), 2u);
}

TEST_F(KeyComboTest, DisplayNames)
{
    layout.characters[2] = "ü"; // upper-cased beyond ASCII
    layout.characters[3] = " \n";
    layout.characters.erase(4);
    const struct {
        KeyCombo combo;
        const char* name;
    } cases[] = {
        { KeyCombo::fn, "fn" },
        { KeyCombo::rightCommand, "右⌘" },
        { KeyCombo({ M::leftOption, M::leftControl }, std::nullopt), "左⌃+左⌥" },
        { KeyCombo({ M::fn, M::rightShift, M::leftCommand }, std::nullopt), "fn+右⇧+左⌘" },
        { KeyCombo::stored({ M::command, M::rightCommand }, std::nullopt), "右⌘" }, // unsided not named
        { KeyCombo::fnSpace, "fn+Space" },
        { KeyCombo::controlOptionZ, "⌃⌥Z" },
        { KeyCombo::pasteLast, "⌃⌘V" },
        { KeyCombo({ M::control }, key(36)), "⌃↩" },
        { KeyCombo({ M::command }, key(96)), "⌘+F5" },
        { KeyCombo({ M::command }, key(49)), "⌘+Space" },
        { KeyCombo({ M::control }, key(83)), "⌃+テンキー1" },
        { KeyCombo({ M::fn, M::option, M::control }, key(40)), "fn+⌃⌥K" },
        { KeyCombo({ M::command, M::shift, M::option, M::control }, key(0)), "⌃⌥⇧⌘A" },
        { KeyCombo({}, key(0)), "A" },
        { KeyCombo({ M::command }, key(2)), "⌘Ü" },
        { KeyCombo({ M::command }, key(3)), "⌘+キー3" }, // only white space
        { KeyCombo({ M::command }, key(4)), "⌘+キー4" }, // not translated
        { KeyCombo({}, key(200)), "キー200" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.combo.displayName(), c.name);
}

TEST(KeyNames, FixedNamesAndClasses)
{
    EXPECT_EQ(KeyNames::special().size(), 56u);
    const std::pair<std::uint16_t, const char*> names[] = { { 49, "Space" }, { 36, "↩" }, { 76, "テンキー⌅" },
        { 71, "テンキーclear" }, { 96, "F5" }, { 64, "F17" }, { 122, "F1" }, { 90, "F20" }, { 53, "esc" } };
    for (auto [code, name] : names)
        EXPECT_EQ(KeyNames::name(key(code)), name) << code;

    const struct {
        std::uint16_t code;
        bool standalone;
        bool setsFunction;
    } classes[] = {
        { 122, true, true }, // F1
        { 81, true, false }, // keypad =
        { 82, true, false }, // keypad 0
        { 49, false, false }, // Space
        { 123, false, true }, // ←
        { 117, false, true }, // forward delete
        { 114, false, true }, // help
        { 0, false, false },
    };
    for (const auto& c : classes) {
        EXPECT_EQ(KeyNames::isStandalone(key(c.code)), c.standalone) << c.code;
        EXPECT_EQ(KeyNames::setsFunctionFlag(key(c.code)), c.setsFunction) << c.code;
    }
}

TEST(KeyCombo, CarbonMasksAndOwnKeyCodes)
{
    EXPECT_EQ(KeyCombo::controlOptionD.carbonModifiers(), 0x1800u);
    EXPECT_EQ(KeyCombo::pasteLast.carbonModifiers(), 0x1100u);
    EXPECT_EQ(KeyCombo::fnSpace.carbonModifiers(), 0u);
    EXPECT_EQ(KeyCombo({ M::shift, M::command }, key(1)).carbonModifiers(), 0x300u);
    EXPECT_EQ(KeyCombo::stored({ M::leftCommand }, key(2)).carbonModifiers(), 0u);

    EXPECT_EQ(KeyCombo::fn.ownKeyCodes(), (std::set<MacKeyCode> { key(63), key(179) }));
    EXPECT_EQ(KeyCombo({ M::leftControl, M::leftOption }, std::nullopt).ownKeyCodes(),
        (std::set<MacKeyCode> { key(58), key(59) }));
    EXPECT_TRUE(KeyCombo::controlOptionD.ownKeyCodes().empty());

    EXPECT_TRUE(KeyCombo::fn.needsMonitor());
    EXPECT_TRUE(KeyCombo::fnSpace.needsMonitor());
    EXPECT_FALSE(KeyCombo::controlOptionD.needsMonitor());
}

TEST(KeyCombo, ModifiersReadFromFlags)
{
    const ModifierFlags controlAndFunction = 0x40000 | functionFlag;
    EXPECT_EQ(KeyCombo::unsidedModifiers(controlAndFunction, key(96)), ModifierSet { M::control });
    EXPECT_EQ(KeyCombo::unsidedModifiers(controlAndFunction, key(2)), (ModifierSet { M::fn, M::control }));
    EXPECT_EQ(KeyCombo::unsidedModifiers(controlAndFunction, key(123)), ModifierSet { M::control });
    // Side bits alone are not the device-independent flag.
    EXPECT_TRUE(KeyCombo::unsidedModifiers(0x10, key(2)).empty());

    EXPECT_TRUE(M::pressedSided(0x100000).empty());
    EXPECT_EQ(M::pressedSided(0x100000 | 0x10), ModifierSet { M::rightCommand });
    EXPECT_EQ(M::pressedSided(functionFlag | 0x1 | 0x2000 | 0x20),
        (ModifierSet { M::fn, M::leftControl, M::rightControl, M::leftOption }));
}

TEST(ModifierKey, RawValuesAreCaseSensitive)
{
    for (auto modifier : M::allCases)
        EXPECT_EQ(M::fromRawValue(M(modifier).rawValue()), M(modifier));
    EXPECT_EQ(M::fromRawValue("Fn"), std::nullopt);
    EXPECT_EQ(M::fromRawValue(""), std::nullopt);
    EXPECT_EQ(M(M::rightOption).unsidedForm(), M::option);
    EXPECT_EQ(M(M::fn).unsidedForm(), M::fn);
}

} // namespace
} // namespace veskaro
