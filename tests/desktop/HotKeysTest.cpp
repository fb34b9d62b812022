// Global hot keys on a real X server: grabs, delivery of synthetic key presses, and conflicts with
// another client's grabs.
#include "platform/linux/QtDispatcher.h"
#include "platform/linux/XcbHotKeys.h"

#include <QApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <vector>

using namespace veskaro;
using platform::HotKeyID;

namespace {

constexpr std::uint32_t controlOption = 0x1800;
constexpr std::uint8_t controlL = 37, altL = 64, capsLock = 66, keyD = 40, keyZ = 52;

struct Delivery {
    std::uint32_t id;
    bool pressed;
    bool operator==(const Delivery&) const = default;
};

class XServer {
public:
    XServer()
        : connection_(xcb_connect(nullptr, nullptr))
    {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    }
    ~XServer() { xcb_disconnect(connection_); }
    void key(std::uint8_t keycode, bool down)
    {
        xcb_test_fake_input(
            connection_, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME, root_, 0, 0, 0);
        xcb_flush(connection_);
    }
    void chord(std::vector<std::uint8_t> keys)
    {
        for (auto k : keys)
            key(k, true);
        for (auto it = keys.rbegin(); it != keys.rend(); ++it)
            key(*it, false);
    }
    bool grab(std::uint8_t keycode, std::uint16_t modifiers)
    {
        auto cookie
            = xcb_grab_key_checked(connection_, 1, root_, modifiers, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        xcb_generic_error_t* error = xcb_request_check(connection_, cookie);
        free(error);
        return !error;
    }

private:
    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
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
        QElapsedTimer timer;
        timer.start();
        while (got_.size() < count && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return got_.size() >= count;
    }
    // For what must not arrive: long enough for the X server to have delivered it.
    void settle()
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 400)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    platform::linux_impl::QtDispatcher dispatcher_;
    platform::linux_impl::XcbHotKeys hotKeys_;
    XServer server_;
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
