// The keyboard layout read from a real X server (the session's default US keymap).
#include "keys/KeyNames.h"
#include "platform/linux/XkbKeyboardLayout.h"
#include "support/VirtualDispatcher.h"

#include <gtest/gtest.h>

namespace veskaro::platform::linux_impl {
namespace {

TEST(XkbKeyboardLayoutDesktop, NamesKeysFromTheServerKeymap)
{
    XkbKeyboardLayout layout;
    EXPECT_EQ(layout.character(MacKeyCode { 0 }), "a");
    EXPECT_EQ(layout.character(MacKeyCode { 18 }), "1");
    EXPECT_EQ(layout.character(MacKeyCode { 63 }), std::nullopt);

    test::ScopedInstall<KeyboardLayout> installed { layout };
    EXPECT_EQ(KeyNames::name(MacKeyCode { 2 }), "D");
    EXPECT_EQ(KeyNames::name(MacKeyCode { 47 }), ".");
    EXPECT_EQ(KeyNames::name(MacKeyCode { 57 }), "キー57"); // caps lock types nothing
}

} // namespace
} // namespace veskaro::platform::linux_impl
