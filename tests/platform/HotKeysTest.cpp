// Global hot keys on a real X server: grabs, delivery of synthetic key presses, and conflicts with
// another client's grabs.
#include "platform/linux/QtDispatcher.h"
#include "platform/linux/XcbHotKeys.h"

#include "Polling.h"
#include "XServer.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <vector>

using namespace veskaro;
using platform::HotKeyID;

namespace {

constexpr std::uint32_t controlOption = 0x1800;
using namespace desktoptest::keycode;

struct Delivery {
    std::uint32_t id;
    bool pressed;
    bool operator==(const Delivery&) const = default;
};

class HotKeysOnX : public ::testing::Test {
protected:
    HotKeysOnX() { platform::Installed<platform::Dispatcher>::set(&dispatcher_); }
    ~HotKeysOnX() override { platform::Installed<platform::Dispatcher>::set(nullptr); }

    void collect()
    {
        hotKeys_.setHandler([this](HotKeyID id, bool pressed) { got_.push_back({ id.id, pressed }); });
    }
    bool waitFor(std::size_t count)
    {
        return desktoptest::eventually([&] { return got_.size() >= count; }, std::chrono::seconds(5));
    }
    // For what must not arrive: long enough for the X server to have delivered it.
    void settle() { desktoptest::settle(std::chrono::milliseconds(400)); }

    platform::linux_impl::QtDispatcher dispatcher_;
    platform::linux_impl::XcbHotKeys hotKeys_;
    desktoptest::XServer server_;
    std::vector<Delivery> got_;
};

TEST_F(HotKeysOnX, PressAndReleaseArriveWithTheRegisteredIdAlsoWithCapsLockOn)
{
    ASSERT_TRUE(hotKeys_.connected());
    collect();
    auto ref = hotKeys_.registerHotKey(platform::MacKeyCode { 2 }, controlOption, HotKeyID { 0x5658484b, 1 });
    ASSERT_TRUE(ref);

    server_.chord({ controlL, altL, keyD });
    ASSERT_TRUE(waitFor(2));
    EXPECT_EQ(got_, (std::vector<Delivery> { { 1, true }, { 1, false } }));

    server_.chord({ capsLock }); // Caps Lock on
    server_.chord({ controlL, altL, keyD });
    server_.chord({ capsLock });
    ASSERT_TRUE(waitFor(4));
    EXPECT_EQ(got_.size(), 4u);

    // A held key auto-repeats as further presses: the hot key still fires once.
    got_.clear();
    server_.key(controlL, true);
    server_.key(altL, true);
    server_.key(keyD, true);
    for (int i = 0; i < 4; ++i)
        settle(); // past the server's repeat delay: it repeats the press
    server_.key(keyD, false);
    server_.key(altL, false);
    server_.key(controlL, false);
    ASSERT_TRUE(waitFor(2));
    settle();
    EXPECT_EQ(got_, (std::vector<Delivery> { { 1, true }, { 1, false } }));

    // D alone, or with Ctrl only, is not the hot key.
    got_.clear();
    server_.chord({ keyD });
    server_.chord({ controlL, keyD });
    settle();
    EXPECT_TRUE(got_.empty());

    hotKeys_.unregisterHotKey(*ref);
    server_.chord({ controlL, altL, keyD });
    settle();
    EXPECT_TRUE(got_.empty());
}

// A registration's round trips read what came before their replies off the socket: a press that came
// meanwhile is delivered all the same, without waiting for another event to wake the reader.
TEST_F(HotKeysOnX, APressThatCameDuringARegistrationIsDelivered)
{
    collect();
    // Without repeats, no later press of the held key wakes the reader.
    const std::uint32_t off = XCB_AUTO_REPEAT_MODE_OFF, on = XCB_AUTO_REPEAT_MODE_DEFAULT;
    xcb_change_keyboard_control(server_.connection(), XCB_KB_AUTO_REPEAT_MODE, &off);
    ASSERT_TRUE(hotKeys_.registerHotKey(platform::MacKeyCode { 2 }, controlOption, HotKeyID { 0, 1 }));
    for (auto key : { controlL, altL, keyD })
        ASSERT_TRUE(server_.key(key, true));
    ASSERT_TRUE(hotKeys_.registerHotKey(platform::MacKeyCode { 6 }, controlOption, HotKeyID { 0, 2 }));
    EXPECT_TRUE(waitFor(1)) << "the press stayed unread";
    for (auto key : { keyD, altL, controlL })
        server_.key(key, false);
    xcb_change_keyboard_control(server_.connection(), XCB_KB_AUTO_REPEAT_MODE, &on);
    ASSERT_TRUE(waitFor(2));
    EXPECT_EQ(got_, (std::vector<Delivery> { { 1, true }, { 1, false } }));
}

TEST_F(HotKeysOnX, ACombinationHeldElsewhereOrWithoutAKeyFailsToRegister)
{
    ASSERT_TRUE(server_.grab(keyZ, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1));
    EXPECT_FALSE(hotKeys_.registerHotKey(platform::MacKeyCode { 6 }, controlOption, HotKeyID { 0, 2 }));
    // A failed registration leaves no partial grab: the other variants are still free for others.
    EXPECT_TRUE(server_.grab(keyZ, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_LOCK));

    EXPECT_FALSE(hotKeys_.registerHotKey(platform::MacKeyCode { 0x7fff }, 0, HotKeyID { 0, 5 }))
        << "no key for this code";
    ASSERT_TRUE(hotKeys_.registerHotKey(platform::MacKeyCode { 2 }, controlOption, HotKeyID { 0, 1 }));
    EXPECT_FALSE(hotKeys_.registerHotKey(platform::MacKeyCode { 2 }, controlOption, HotKeyID { 0, 100 }))
        << "registered twice";
    EXPECT_FALSE(server_.grab(keyD, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1)) << "ours now";
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
