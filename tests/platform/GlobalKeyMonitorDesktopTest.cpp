// Global key monitors on a real X server: keys pressed through XTest, as a user's keyboard would, reach
// them as raw XInput 2 events; our own synthetic keys, presses our hot key grabs consume and keys typed
// into our own windows do not.
#include "keys/ModifierKeyMonitor.h"
#include "platform/linux/HotKeyGrabs.h"
#include "platform/linux/QtKeyEventMonitors.h"
#include "platform/linux/SyntheticKeyLog.h"
#include "support/VirtualDispatcher.h"

#include "Polling.h"
#include "XServer.h"

#include <QApplication>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon-x11.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace veskaro::platform::linux_impl {
namespace {

using Type = KeyEvent::Type;

// Presses keys through XTest by keysym, at the keycodes of the server's keymap.
class XTestKeyboard {
public:
    XTestKeyboard()
    {
        xkb_x11_setup_xkb_extension(x_.connection(), XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr);
        std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(
            xkb_context_new(XKB_CONTEXT_NO_FLAGS), &xkb_context_unref);
        keymap_.reset(xkb_x11_keymap_new_from_device(context.get(), x_.connection(),
            xkb_x11_get_core_keyboard_device_id(x_.connection()), XKB_KEYMAP_COMPILE_NO_FLAGS));
    }

    std::uint8_t keycode(xkb_keysym_t keysym) const
    {
        for (xkb_keycode_t key = 8; key < 256; ++key) {
            const xkb_keysym_t* syms = nullptr;
            if (keymap_ && xkb_keymap_key_get_syms_by_level(keymap_.get(), key, 0, 0, &syms) > 0 && syms[0] == keysym)
                return static_cast<std::uint8_t>(key);
        }
        ADD_FAILURE() << "no key for keysym " << keysym;
        return 0;
    }
    void press(xkb_keysym_t keysym) { post(XCB_KEY_PRESS, keycode(keysym)); }
    void release(xkb_keysym_t keysym) { post(XCB_KEY_RELEASE, keycode(keysym)); }
    void tap(xkb_keysym_t keysym)
    {
        press(keysym);
        release(keysym);
    }

private:
    void post(std::uint8_t type, std::uint8_t keycode) { x_.key(keycode, type == XCB_KEY_PRESS); }

    desktoptest::XServer x_;
    std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap_ { nullptr, &xkb_keymap_unref };
};

// A hot key as the application registers one: a passive grab on the root window of a connection of
// its own, noted among our grabs. Its presses arrive on that connection, read by pump().
class GrabbedHotKey {
public:
    GrabbedHotKey(std::uint8_t keycode, std::function<void()> pressed)
        : connection_(xcb_connect(nullptr, nullptr), &xcb_disconnect)
        , keycode_(keycode)
        , pressed_(std::move(pressed))
    {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_.get())).data->root;
    }
    void grab()
    {
        std::free(xcb_request_check(connection_.get(),
            xcb_grab_key_checked(connection_.get(), 1, root_, 0, keycode_, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)));
        hotKeyGrabs().add(keycode_, 0);
    }
    void ungrab()
    {
        std::free(xcb_request_check(connection_.get(), xcb_ungrab_key_checked(connection_.get(), keycode_, root_, 0)));
        hotKeyGrabs().remove(keycode_, 0);
    }
    void pump()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_.get())) {
            if ((event->response_type & 0x7f) == XCB_KEY_PRESS)
                pressed_();
            std::free(event);
        }
    }

private:
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection_;
    xcb_window_t root_ = 0;
    std::uint8_t keycode_;
    std::function<void()> pressed_;
};

bool waitUntil(const std::function<bool()>& condition)
{
    return desktoptest::eventually(condition, std::chrono::seconds(5));
}

class GlobalKeyMonitorDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(waitUntil([] { return QGuiApplication::focusWindow() == nullptr; }));
        // The mask of the modifier-key monitor: key-downs and modifier changes.
        token = *monitors.addGlobalMonitor(
            keyDownMask | flagsChangedMask, [this](const KeyEvent& event) { seen.push_back(event); });
    }
    void TearDown() override { monitors.removeMonitor(token); }

    // Taps `sentinel` and waits for it: every key posted before has been read by then.
    void settle(xkb_keysym_t sentinel = XKB_KEY_z)
    {
        const std::size_t before = seen.size();
        keyboard.tap(sentinel);
        ASSERT_TRUE(waitUntil([&] { return seen.size() > before && seen.back().keyCode == MacKeyCode { 6 }; }));
        seen.pop_back();
    }

    QtKeyEventMonitors monitors;
    XTestKeyboard keyboard;
    MonitorToken token = 0;
    std::vector<KeyEvent> seen;
};

TEST_F(GlobalKeyMonitorDesktop, AModifierKeyIsAFlagChangeWithItsSideAndAKeyDuringItIsReported)
{
    const struct {
        xkb_keysym_t modifier;
        std::uint16_t modifierCode;
        ModifierFlags flags;
        xkb_keysym_t key;
        std::uint16_t keyCode;
    } cases[] = {
        { XKB_KEY_Super_R, 54, 0x100010, XKB_KEY_a, 0 }, // right ⌘ with its side bit
        { XKB_KEY_Menu, 63, 0x800000, XKB_KEY_space, 49 }, // the stand-in fn key
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.modifierCode);
        seen.clear();
        const std::uint32_t count = monitors.keyDownCount();
        keyboard.press(c.modifier);
        keyboard.tap(c.key);
        keyboard.release(c.modifier);
        settle();

        ASSERT_EQ(seen.size(), 3u);
        EXPECT_EQ(seen[0].type, Type::flagsChanged);
        EXPECT_EQ(seen[0].keyCode, MacKeyCode { c.modifierCode });
        EXPECT_EQ(seen[0].modifierFlags, c.flags);
        EXPECT_EQ(seen[1].type, Type::keyDown);
        EXPECT_EQ(seen[1].keyCode, MacKeyCode { c.keyCode });
        EXPECT_EQ(seen[1].modifierFlags, c.flags);
        EXPECT_FALSE(seen[1].isRepeat);
        EXPECT_EQ(seen[2].type, Type::flagsChanged);
        EXPECT_EQ(seen[2].keyCode, MacKeyCode { c.modifierCode });
        EXPECT_EQ(seen[2].modifierFlags, 0u);
        // The key and the sentinel; modifier keys are no key-downs.
        EXPECT_EQ(monitors.keyDownCount() - count, 2u);
    }
}

// Reserving the fn keys grabs them with round trips, which read what came before their replies off the
// socket: a key typed meanwhile is reported all the same, without a later event to wake the reader.
TEST_F(GlobalKeyMonitorDesktop, AKeyTypedDuringTheFnGrabsIsReported)
{
    seen.clear();
    keyboard.tap(XKB_KEY_a);
    monitors.setFnKeyReserved(true);
    EXPECT_TRUE(waitUntil([&] { return !seen.empty(); })) << "the key stayed unread";
    monitors.setFnKeyReserved(false);
}

TEST_F(GlobalKeyMonitorDesktop, ThePressOfAKeyAlreadyDownIsARepeatAndNotCounted)
{
    const std::uint32_t count = monitors.keyDownCount();
    keyboard.press(XKB_KEY_a);
    keyboard.press(XKB_KEY_a);
    keyboard.release(XKB_KEY_a);
    settle();

    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[0].isRepeat);
    EXPECT_TRUE(seen[1].isRepeat);
    EXPECT_EQ(seen[1].keyCode, MacKeyCode { 0 });
    EXPECT_EQ(monitors.keyDownCount() - count, 2u);
}

TEST_F(GlobalKeyMonitorDesktop, OurSyntheticKeysNeitherReachTheMonitorNorCount)
{
    const std::uint32_t count = monitors.keyDownCount();
    // Our paste key, as the poster announces it; the same keys pressed by the user are reported.
    for (xkb_keysym_t keysym : { XKB_KEY_Control_L, XKB_KEY_v }) {
        syntheticKeyLog().note(keyboard.keycode(keysym), true);
        syntheticKeyLog().note(keyboard.keycode(keysym), false);
    }
    keyboard.press(XKB_KEY_Control_L);
    keyboard.press(XKB_KEY_v);
    keyboard.release(XKB_KEY_v);
    keyboard.release(XKB_KEY_Control_L);
    settle();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(monitors.keyDownCount() - count, 1u);

    keyboard.tap(XKB_KEY_v);
    settle();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].keyCode, MacKeyCode { 9 });
}

TEST_F(GlobalKeyMonitorDesktop, APressOurHotKeyGrabConsumedIsCountedButNotReported)
{
    const std::uint8_t space = keyboard.keycode(XKB_KEY_space);
    hotKeyGrabs().add(space, 0);
    const std::uint32_t count = monitors.keyDownCount();
    keyboard.tap(XKB_KEY_space);
    // With Shift held the grab does not match, so the key goes on to the focused window.
    keyboard.press(XKB_KEY_Shift_L);
    keyboard.tap(XKB_KEY_space);
    keyboard.release(XKB_KEY_Shift_L);
    settle();
    hotKeyGrabs().remove(space, 0);

    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].keyCode, MacKeyCode { 49 });
    EXPECT_EQ(seen[1].modifierFlags, 0x20002u);
    EXPECT_EQ(monitors.keyDownCount() - count, 3u);
}

TEST_F(GlobalKeyMonitorDesktop, KeysTypedIntoOurOwnWindowsGoToTheLocalMonitorsOnly)
{
    std::vector<KeyEvent> local;
    MonitorToken localToken = *monitors.addLocalMonitor(keyDownMask, [&](const KeyEvent& event) {
        local.push_back(event);
        return false;
    });
    {
        QLineEdit field;
        field.show();
        field.activateWindow();
        ASSERT_TRUE(waitUntil([&] { return field.hasFocus() && QGuiApplication::focusWindow(); }));
        const std::uint32_t count = monitors.keyDownCount();
        keyboard.tap(XKB_KEY_a);
        ASSERT_TRUE(waitUntil([&] { return !local.empty() && monitors.keyDownCount() != count; }));
        EXPECT_EQ(field.text(), "a");
    }
    monitors.removeMonitor(localToken);
    EXPECT_TRUE(seen.empty());
    ASSERT_EQ(local.size(), 1u);
    EXPECT_EQ(local[0].keyCode, MacKeyCode { 0 });

    // Once the window is gone, keys are other applications' again.
    ASSERT_TRUE(waitUntil([] { return QGuiApplication::focusWindow() == nullptr; }));
    settle();
}

// The fn hands-free key goes to its hot key while fn is held, as the application registers it then; the
// raw press of it must not fire the combination a second time, nor count as an unseen key of the hold.
TEST_F(GlobalKeyMonitorDesktop, TheFnHandsFreeKeyFiresOnceThroughItsHotKey)
{
    const struct {
        std::vector<KeyCombo> activate;
        std::vector<std::string> expect;
    } cases[] = {
        { { KeyCombo::rightCommand }, { "fn on", "handsFree", "fn off" } },
        { { KeyCombo::fn }, { "fn on", "down", "handsFree", "fn off", "up" } },
    };
    test::ScopedInstall<KeyEventMonitors> installed { monitors };
    for (const auto& c : cases) {
        std::vector<std::string> log;
        ModifierKeyMonitor monitor;
        GrabbedHotKey space(keyboard.keycode(XKB_KEY_space), [&] { monitor.handsFreeConsumed(KeyCombo::fnSpace); });
        monitor.onActivateDown = [&](const KeyCombo&) { log.push_back("down"); };
        monitor.onActivateUp = [&] { log.push_back("up"); };
        monitor.onHandsFree = [&](const KeyCombo&) { log.push_back("handsFree"); };
        monitor.onOtherKey = [&](std::optional<MacKeyCode>) { log.push_back("other"); };
        monitor.onFnChanged = [&](bool down) {
            log.push_back(down ? "fn on" : "fn off");
            down ? space.grab() : space.ungrab();
        };
        monitor.start({ c.activate, { KeyCombo::fnSpace }, true, true });

        keyboard.press(XKB_KEY_Menu);
        ASSERT_TRUE(waitUntil([&] { return monitor.fnDown(); }));
        keyboard.tap(XKB_KEY_space);
        ASSERT_TRUE(waitUntil([&] {
            space.pump();
            return std::count(log.begin(), log.end(), "handsFree") > 0;
        }));
        keyboard.release(XKB_KEY_Menu);
        settle();
        space.pump();
        monitor.stop();
        EXPECT_EQ(log, c.expect);
    }
}

} // namespace
} // namespace veskaro::platform::linux_impl

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
