#include "app/HotKeyRegistrations.h"

#include "support/FakeHotKeys.h"
#include "support/FakeKeyboardLayout.h"
#include "support/VirtualDispatcher.h"

#include <gtest/gtest.h>

using namespace veskaro;
using namespace veskaro::test;

namespace {

constexpr std::uint32_t command = 0x100, option = 0x800, controlOption = 0x1800;
constexpr std::uint16_t f5 = 96, f6 = 97, space = 49, escKey = 53;

KeyCombo combo(ModifierSet modifiers, std::optional<std::uint16_t> key = std::nullopt)
{
    return key ? KeyCombo(modifiers, platform::MacKeyCode { *key }) : KeyCombo(modifiers, std::nullopt);
}

class HotKeyRegistrationsTest : public ::testing::Test {
protected:
    FakeHotKeys hotKeys;
    FakeKeyboardLayout layout;
    ScopedInstall<platform::HotKeys> installHotKeys { hotKeys };
    ScopedInstall<platform::KeyboardLayout> installLayout { layout };
    HotKeyRegistrations registrations;
};

TEST_F(HotKeyRegistrationsTest, BindingsTakeIdsFrom100InOrderAndAFailureKeepsItsId)
{
    KeyBindings bindings;
    bindings.activate = { KeyCombo::rightCommand, combo({ ModifierKey::command }, f5), KeyCombo::controlOptionD };
    bindings.handsFree = { combo({ ModifierKey::option }, f6), KeyCombo::fnSpace };
    hotKeys.taken.insert({ f5, command });

    EXPECT_EQ(registrations.registerBindings(bindings), std::vector<std::string> { "⌘+F5" });
    EXPECT_EQ(hotKeys.liveIds(), (std::multiset<std::uint32_t> { 4, 101 }))
        << "monitor keys and ⌃⌥D take no id; the failed ⌘+F5 used 100";
    ASSERT_TRUE(registrations.binding(101));
    EXPECT_EQ(registrations.binding(101)->action, KeyAction::handsFree);
    EXPECT_EQ(registrations.binding(101)->combo, combo({ ModifierKey::option }, f6));
    EXPECT_FALSE(registrations.binding(100));
    EXPECT_FALSE(registrations.binding(4)) << "paste-last has an id of its own, no binding";

    // Registering again replaces what was there; paste-last off and taken elsewhere is no failure.
    hotKeys.taken.clear();
    bindings.pasteLastEnabled = false;
    hotKeys.taken.insert({ 9, 0x1100 });
    EXPECT_TRUE(registrations.registerBindings(bindings).empty());
    EXPECT_EQ(hotKeys.liveIds(), (std::multiset<std::uint32_t> { 100, 101 }));

    bindings.pasteLastEnabled = true;
    EXPECT_EQ(registrations.registerBindings(bindings), std::vector<std::string> { "⌃⌘V" });

    registrations.unregisterBindings();
    EXPECT_EQ(hotKeys.liveCount(), 0u);
    EXPECT_FALSE(registrations.binding(101));
}

TEST_F(HotKeyRegistrationsTest, FixedKeysAreReplacedNotAddedAndAFailureIsAnswered)
{
    EXPECT_TRUE(registrations.registerFixed());
    EXPECT_TRUE(registrations.registerFixed());
    EXPECT_EQ(hotKeys.liveIds(), (std::multiset<std::uint32_t> { 1, 2 }));
    EXPECT_EQ(hotKeys.idOf(2, controlOption), 1u) << "⌃⌥D";
    EXPECT_EQ(hotKeys.idOf(6, controlOption), 2u) << "⌃⌥Z";

    hotKeys.taken.insert({ 6, controlOption });
    EXPECT_FALSE(registrations.registerFixed());
    EXPECT_EQ(hotKeys.liveIds(), (std::multiset<std::uint32_t> { 1 })) << "the other one still works";
    registrations.unregisterFixed();
    EXPECT_EQ(hotKeys.liveCount(), 0u);
}

TEST_F(HotKeyRegistrationsTest, EscIsRegisteredOnceInBothFormsAndOneRefusalDoesNotStopTheOther)
{
    registrations.setEscRegistered(true);
    registrations.setEscRegistered(true);
    EXPECT_EQ(hotKeys.liveIds(), (std::multiset<std::uint32_t> { 3, 3 }));
    registrations.setEscRegistered(false);
    EXPECT_EQ(hotKeys.liveCount(), 0u);

    hotKeys.taken.insert({ escKey, 0 });
    registrations.setEscRegistered(true);
    EXPECT_TRUE(hotKeys.isRegistered(escKey, controlOption));
    EXPECT_FALSE(hotKeys.isRegistered(escKey, 0));
}

TEST_F(HotKeyRegistrationsTest, FnHandsFreeKeysExistOnlyWhileFnIsDown)
{
    std::vector<KeyCombo> handsFree { KeyCombo::rightOption, combo({ ModifierKey::option }, f6), KeyCombo::fnSpace,
        combo({ ModifierKey::fn, ModifierKey::option }, f5) };
    registrations.setFnHandsFreeRegistered(true, handsFree);
    EXPECT_EQ(hotKeys.idOf(space, 0), 202u);
    EXPECT_EQ(hotKeys.idOf(f5, option), 203u);
    EXPECT_EQ(hotKeys.liveCount(), 2u) << "only combinations with fn and a key";

    registrations.setFnHandsFreeRegistered(true, handsFree);
    EXPECT_EQ(hotKeys.liveCount(), 2u);
    registrations.setFnHandsFreeRegistered(false, handsFree);
    EXPECT_EQ(hotKeys.liveCount(), 0u);

    registrations.setFnHandsFreeRegistered(true, handsFree);
    registrations.unregisterBindings();
    EXPECT_EQ(hotKeys.liveCount(), 0u) << "fn keys go with the bindings";
}

TEST_F(HotKeyRegistrationsTest, WhileSuspendedNothingIsRegistered)
{
    registrations.setEscRegistered(true);
    registrations.setSuspended(true);
    registrations.setEscRegistered(true);
    EXPECT_EQ(hotKeys.liveCount(), 0u) << "suspension drops Esc";

    EXPECT_FALSE(registrations.registerFixed());
    EXPECT_FALSE(registrations.registerBindings(KeyBindings::defaults()).empty());
    registrations.setFnHandsFreeRegistered(true, { KeyCombo::fnSpace });
    EXPECT_EQ(hotKeys.liveCount(), 0u);

    registrations.setSuspended(false);
    EXPECT_TRUE(registrations.registerFixed());
}

} // namespace
