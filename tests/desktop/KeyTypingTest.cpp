// Typing through XTest into other processes on a real X server: the text as it stands whatever the
// lock state, texts with more distinct characters than there are spare keycodes, keycodes left bound
// by a process that died taken back, and an input method that would turn keys into text of its own.
#include "DesktopChildren.h"
#include "Polling.h"
#include "XServer.h"
#include "platform/linux/InputMethodPause.h"
#include "platform/linux/QtDispatcher.h"
#include "platform/linux/XTestKeyboardEvents.h"
#include "platform/linux/XcbUtil.h"

#include <QCoreApplication>
#include <QString>

#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace veskaro::desktoptest {
namespace {

using namespace std::chrono_literals;
namespace linux_impl = platform::linux_impl;
using linux_impl::XcbConnection;
using linux_impl::XcbPtr;
using linux_impl::XTestKeyboardEvents;

// Keycodes of the evdev layout Xvfb loads.
constexpr std::uint8_t capsLock = 66, numLock = 77, keyK = 45, keyA = 38, escape = 9, backSpace = 22;

// The user's side of the keyboard: keys pressed through XTest of a connection of the test's own, and
// the lock state of the core keyboard.
class UserKeyboard {
public:
    UserKeyboard()
    {
        XcbPtr<xcb_xkb_use_extension_reply_t> xkb(
            xcb_xkb_use_extension_reply(x_.connection(), xcb_xkb_use_extension(x_.connection(), 1, 0), nullptr));
    }
    void tap(std::uint8_t keycode)
    {
        fake(XCB_KEY_PRESS, keycode);
        fake(XCB_KEY_RELEASE, keycode);
    }
    std::uint8_t lockedModifiers()
    {
        XcbPtr<xcb_xkb_get_state_reply_t> state(xcb_xkb_get_state_reply(
            x_.connection(), xcb_xkb_get_state(x_.connection(), XCB_XKB_ID_USE_CORE_KBD), nullptr));
        return state ? state->lockedMods : 0;
    }
    // Sets Caps Lock and Num Lock (Mod2) as asked, by pressing them as the user does.
    void setLocks(bool caps, bool num)
    {
        if (bool(lockedModifiers() & XCB_MOD_MASK_LOCK) != caps)
            tap(capsLock);
        if (bool(lockedModifiers() & XCB_MOD_MASK_2) != num)
            tap(numLock);
    }
    // The number of keymap notices the server has sent for the core keyboard since the last call
    // (each device that follows it gets one too).
    int keymapNotices()
    {
        if (!selected_) {
            std::free(xcb_request_check(x_.connection(),
                xcb_xkb_select_events_checked(x_.connection(), XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_EVENT_TYPE_MAP_NOTIFY,
                    0, XCB_XKB_EVENT_TYPE_MAP_NOTIFY, 0xff, 0xff, nullptr)));
            selected_ = true;
        }
        XcbPtr<xcb_xkb_get_state_reply_t> core(xcb_xkb_get_state_reply(
            x_.connection(), xcb_xkb_get_state(x_.connection(), XCB_XKB_ID_USE_CORE_KBD), nullptr));
        int count = 0;
        while (XcbPtr<xcb_generic_event_t> event { xcb_poll_for_event(x_.connection()) }) {
            auto* notice = reinterpret_cast<xcb_xkb_map_notify_event_t*>(event.get());
            count += notice->xkbType == XCB_XKB_MAP_NOTIFY && core && notice->deviceID == core->deviceID;
        }
        return count;
    }
    // Keycodes that have no keysym at all.
    int emptyKeycodes()
    {
        const xcb_setup_t* setup = xcb_get_setup(x_.connection());
        auto count = std::uint8_t(setup->max_keycode - setup->min_keycode + 1);
        XcbPtr<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
            x_.connection(), xcb_get_keyboard_mapping(x_.connection(), setup->min_keycode, count), nullptr));
        const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
        int empty = 0;
        for (int key = 0; key < count; ++key)
            empty += std::all_of(keysyms + key * mapping->keysyms_per_keycode,
                keysyms + (key + 1) * mapping->keysyms_per_keycode, [](xcb_keysym_t k) { return k == 0; });
        return empty;
    }

private:
    void fake(std::uint8_t type, std::uint8_t keycode) { EXPECT_TRUE(x_.key(keycode, type == XCB_KEY_PRESS)); }
    XServer x_;
    bool selected_ = false;
};

// xterm, which has no accessibility at all, with a program in it that writes every byte it receives
// to a file.
class Terminal {
public:
    explicit Terminal(std::vector<std::pair<std::string, std::string>> environment = {})
        : file_(std::string(std::getenv("XDG_RUNTIME_DIR")) + "/terminal-" + std::to_string(++count_))
    {
        environment.emplace_back("LC_ALL", "C.UTF-8");
        process_ = std::make_unique<ChildProcess>(std::vector<std::string> { "xterm", "-fa", "Monospace", "-e",
                                                      VESKARO_SYSTEM_PYTHON, VESKARO_TTY_READER, file_ },
            environment);
    }
    // Once the reader runs and the terminal has the keyboard.
    bool ready()
    {
        XServer x;
        return eventually(
            [&] { return std::filesystem::exists(file_) && activeWindowClass() == "xterm" && x.focusInActiveWindow(); },
            20s);
    }
    std::string text()
    {
        std::ifstream in(file_, std::ios::binary);
        return { std::istreambuf_iterator<char>(in), {} };
    }
    std::string waitForText(const std::string& expected, std::chrono::milliseconds timeout = 10s)
    {
        eventually([&] { return text() == expected; }, timeout);
        return text();
    }

    static std::string activeWindowClass()
    {
        XcbConnection x;
        xcb_connection_t* c = x.get();
        auto active = property(c, x.root(), linux_impl::internAtom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
        if (active.size() < 4)
            return {};
        xcb_window_t window = 0;
        std::memcpy(&window, active.data(), 4);
        std::string wmClass = property(c, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
        return wmClass.substr(0, wmClass.find('\0'));
    }

private:
    static std::string property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t atom, xcb_atom_t type)
    {
        XcbPtr<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, atom, type, 0, 256), nullptr));
        if (!reply)
            return {};
        auto* value = static_cast<const char*>(xcb_get_property_value(reply.get()));
        return std::string(value, std::size_t(xcb_get_property_value_length(reply.get())));
    }

    static inline int count_ = 0;
    std::string file_;
    std::unique_ptr<ChildProcess> process_;
};

// fcitx 5 with the Japanese engine Anthy, on for every input context from the start.
class InputMethod {
public:
    InputMethod()
    {
        std::string config = std::string(std::getenv("XDG_CONFIG_HOME")) + "/fcitx5";
        std::filesystem::create_directories(config);
        std::ofstream(config + "/profile") << "[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=anthy\n\n"
                                              "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n"
                                              "[Groups/0/Items/1]\nName=anthy\nLayout=\n\n[GroupOrder]\n0=Default\n";
        std::ofstream(config + "/config") << "[Behavior]\nActiveByDefault=True\nShareInputState=All\n";
        process_ = std::make_unique<ChildProcess>(std::vector<std::string> { "fcitx5", "--disable=wayland,waylandim" });
    }
    // Once its XIM server is announced on the root window.
    bool ready()
    {
        return eventually(
            [] {
                XcbConnection x;
                xcb_atom_t servers = linux_impl::internAtom(x.get(), "XIM_SERVERS", true);
                XcbPtr<xcb_get_property_reply_t> reply(xcb_get_property_reply(
                    x.get(), xcb_get_property(x.get(), 0, x.root(), servers, XCB_ATOM_ATOM, 0, 16), nullptr));
                return servers != XCB_ATOM_NONE && reply && xcb_get_property_value_length(reply.get()) > 0;
            },
            20s);
    }
    static int state()
    {
        ChildProcess call({ "dbus-send", "--print-reply=literal", "--dest=org.fcitx.Fcitx5", "/controller",
            "org.fcitx.Fcitx.Controller1.State" });
        auto line = call.readLine(5s);
        return line ? std::atoi(line->substr(line->find_last_of(' ') + 1).c_str()) : -1;
    }
    static std::vector<std::pair<std::string, std::string>> clientEnvironment()
    {
        return { { "XMODIFIERS", "@im=fcitx" }, { "GTK_IM_MODULE", "fcitx" }, { "QT_IM_MODULE", "fcitx" } };
    }

private:
    std::unique_ptr<ChildProcess> process_;
};

std::vector<std::u16string> characters(const std::string& text)
{
    std::vector<std::u16string> out;
    std::u16string units = QString::fromStdString(text).toStdU16String();
    for (std::size_t i = 0; i < units.size(); ++i) {
        bool pair = units[i] >= 0xd800 && units[i] <= 0xdbff && i + 1 < units.size();
        out.push_back(units.substr(i, pair ? 2 : 1));
        i += pair;
    }
    return out;
}

class KeyTyping : public ::testing::Test {
protected:
    KeyTyping() { platform::Installed<platform::Dispatcher>::set(&dispatcher); }
    ~KeyTyping() override { platform::Installed<platform::Dispatcher>::set(nullptr); }

    std::size_t type(const std::string& text) { return keyboard.type(characters(text), {}); }

    linux_impl::QtDispatcher dispatcher;
    UserKeyboard user;
    XTestKeyboardEvents keyboard;
};

struct Locks {
    bool caps;
    bool num;
};

class TypingWithLocks : public KeyTyping, public ::testing::WithParamInterface<std::tuple<const char*, Locks>> {
protected:
    void TearDown() override { user.setLocks(false, false); }
};

// Caps Lock must not turn typed letters to capitals (nor capitals to small ones), and neither lock is
// touched on the way.
TEST_P(TypingWithLocks, TypesTheTextAsItStandsAndLeavesTheLocksAsTheyWere)
{
    const auto& [field, locks] = GetParam();
    ChildProcess window(fieldWindow(field));
    ASSERT_TRUE(window.waitFor("focused", 20s)) << field << " did not get the focus";
    user.setLocks(locks.caps, locks.num);
    const std::uint8_t locked = user.lockedModifiers();
    ASSERT_EQ(bool(locked & XCB_MOD_MASK_LOCK), locks.caps);
    ASSERT_EQ(bool(locked & XCB_MOD_MASK_2), locks.num);

    const std::string text = "Mixed Case abc XYZ 0123 かなカナ";
    ASSERT_EQ(type(text), characters(text).size());
    EXPECT_EQ(waitForFieldText(window, field, text), text);
    EXPECT_EQ(user.lockedModifiers(), locked);

    // The user turns the locks off between two texts: the next one is typed for the locks as they are now.
    user.setLocks(false, false);
    ASSERT_EQ(type(text), characters(text).size());
    EXPECT_EQ(waitForFieldText(window, field, text + text), text + text);
    EXPECT_EQ(user.lockedModifiers() & (XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2), 0);
}

constexpr Locks capsLockOn { true, false }, numLockOn { false, true }, bothOn { true, true };

INSTANTIATE_TEST_SUITE_P(Locks, TypingWithLocks,
    ::testing::Combine(::testing::Values("gtk entry", "qt line"), ::testing::Values(capsLockOn, numLockOn, bothOn)),
    [](const auto& test) {
        const Locks locks = std::get<1>(test.param);
        return parameterName(std::get<0>(test.param)) + (locks.caps ? "_caps" : "") + (locks.num ? "_num" : "");
    });

// More distinct characters than there are spare keycodes: bound a batch at a time (each batch one
// keymap change for every client) and all given back with one more.
TEST_F(KeyTyping, ATextWithManyDistinctCharactersIsTypedInBatches)
{
    const int empty = user.emptyKeycodes();
    std::string text;
    const int distinct = 45;
    for (int i = 0; i < distinct; ++i)
        text += QString(2, QChar(char16_t(0x4e00 + i * 7))).toStdString();
    ASSERT_GT(distinct, empty) << "the layout leaves too many keycodes empty for this test";

    for (const char* target : { "gtk entry", "terminal" }) {
        SCOPED_TRACE(target);
        std::unique_ptr<ChildProcess> window;
        std::unique_ptr<Terminal> terminal;
        if (std::string(target) == "terminal") {
            terminal = std::make_unique<Terminal>();
            ASSERT_TRUE(terminal->ready()) << "xterm did not get the focus";
        } else {
            window = std::make_unique<ChildProcess>(fieldWindow(target));
            ASSERT_TRUE(window->waitFor("focused", 20s));
        }
        user.keymapNotices();
        ASSERT_EQ(type(text), characters(text).size());
        EXPECT_EQ(terminal ? terminal->waitForText(text) : waitForFieldText(*window, target, text), text);
        ASSERT_TRUE(eventually([&] { return user.emptyKeycodes() == empty; })) << "the keycodes did not go back";
        const int batches = (distinct + empty - 1) / empty;
        EXPECT_LE(user.keymapNotices(), batches + 1);
    }
}

// A process that ends without putting its keycodes back: the next one takes them back at start.
TEST_F(KeyTyping, KeycodesLeftBoundByAProcessThatDiedAreTakenBack)
{
    const int empty = user.emptyKeycodes();
    ChildProcess child({ selfPath(), "--bind-and-die" });
    ASSERT_TRUE(child.waitFor("bound", 20s));
    ASSERT_TRUE(eventually([&] { return user.emptyKeycodes() < empty; })) << "the child bound nothing";
    child.stop();
    XTestKeyboardEvents next;
    EXPECT_EQ(user.emptyKeycodes(), empty);
}

// A text whose characters all fit: bound with one keymap change before the first key, given back
// with one more.
TEST_F(KeyTyping, TypesIntoATerminalWithoutAccessibilityWithOneBindingForTheText)
{
    Terminal terminal;
    ASSERT_TRUE(terminal.ready()) << "xterm did not get the focus";
    const int empty = user.emptyKeycodes();
    user.keymapNotices();
    const std::string text = "kana かな ABC abc 123 漢字 👍🏽";
    EXPECT_EQ(type(text), characters(text).size());
    EXPECT_EQ(terminal.waitForText(text), text);
    ASSERT_TRUE(eventually([&] { return user.emptyKeycodes() == empty; })) << "the keycodes did not go back";
    EXPECT_EQ(user.keymapNotices(), 2);
}

// An input method that is on turns keys into its own text (preedit): while we type it is off, and it
// is on again afterwards, for the user's keys.
TEST_F(KeyTyping, AnInputMethodThatIsOnGetsNoneOfTheTypedTextAndStaysOn)
{
    InputMethod im;
    ASSERT_TRUE(im.ready()) << "fcitx5 did not announce its XIM server";
    for (const char* target : { "terminal", "gtk entry" }) {
        SCOPED_TRACE(target);
        std::unique_ptr<ChildProcess> window;
        std::unique_ptr<Terminal> terminal;
        if (std::string(target) == "terminal") {
            terminal = std::make_unique<Terminal>(InputMethod::clientEnvironment());
            ASSERT_TRUE(terminal->ready()) << "xterm did not get the focus";
        } else {
            window = std::make_unique<ChildProcess>(fieldWindow(target), InputMethod::clientEnvironment());
            ASSERT_TRUE(window->waitFor("focused", 20s));
        }
        ASSERT_TRUE(eventually([] { return InputMethod::state() == 2; }, 20s)) << "the input method is not on";
        // The user's own keys are the input method's (preedit, not the field's text) once the target's
        // input context has reached it, which a toolkit does some time after it shows its window.
        auto fieldText
            = [&] { return terminal ? terminal->text() : waitForFieldText(*window, target, "x", 300ms).value_or(""); };
        bool preedit = false;
        for (int attempt = 0; attempt < 20 && !preedit; ++attempt) {
            user.tap(keyK);
            user.tap(keyA);
            settle(300ms);
            preedit = fieldText().empty();
            for (int i = 0; i < 2 && !preedit; ++i)
                user.tap(backSpace);
        }
        ASSERT_TRUE(preedit) << "the user's keys kept passing the input method";
        user.tap(escape);

        // The Escape may reach the input method after it went off, which commits the user's own preedit
        // (か) and passes the Escape on (a terminal's program reads it): that is the user's text; ours
        // arrives once, after it.
        const std::string text = "kana かな ABC abc 123 漢字";
        EXPECT_EQ(type(text), characters(text).size());
        // The field reports its text when it changes: one wait, for any of them.
        auto either = [&](const std::string& got) {
            return got == text || got == "か" + text || (terminal && got == "か\x1b" + text);
        };
        std::string got;
        auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!either(got) && std::chrono::steady_clock::now() < deadline)
            got = terminal ? terminal->waitForText(text, 500ms)
                           : waitForFieldText(*window, target, text, 500ms).value_or(got);
        EXPECT_TRUE(either(got)) << got;
        EXPECT_TRUE(eventually([] { return InputMethod::state() == 2; }, 5s)) << "the input method was left off";
    }
}

// fcitx 5 coming onto the session bus after the first check, and going: looked for once, then
// followed, so that a key costs no call while there is none.
TEST(InputMethodPause, NoticesAnInputMethodThatComesOrGoes)
{
    linux_impl::InputMethodPause pause;
    EXPECT_FALSE(pause.pause()) << "paused an input method that is not there";
    ChildProcess controller(
        { VESKARO_SYSTEM_PYTHON, "-m", "dbusmock", "org.fcitx.Fcitx5", "/controller", "org.fcitx.Fcitx.Controller1" });
    auto add = [](const std::string& method, const std::string& out, const std::string& code) {
        std::string command = "dbus-send --session --print-reply --dest=org.fcitx.Fcitx5 /controller "
                              "org.freedesktop.DBus.Mock.AddMethod string:org.fcitx.Fcitx.Controller1 string:"
            + method + " string: string:" + out + " 'string:" + code + "' >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    };
    ASSERT_TRUE(eventually([&] { return add("State", "i", "ret = 2"); }, 5s)) << "no stand-in controller";
    ASSERT_TRUE(add("Deactivate", "", "") && add("Activate", "", ""));
    EXPECT_TRUE(eventually([&] { return pause.pause(); }, 5s)) << "the input method that came was not seen";
    pause.resume();
    controller.stop();
    EXPECT_TRUE(eventually([&] { return !pause.pause(); }, 5s));
}

} // namespace
} // namespace veskaro::desktoptest

// The child of KeycodesLeftBoundByAProcessThatDiedAreTakenBack: binds a character and ends at once,
// as a crash would, without putting its keycode back.
int bindAndDie()
{
    veskaro::platform::linux_impl::XTestKeyboardEvents keyboard;
    auto down = keyboard.create({ veskaro::platform::spaceKeyCode, true, 0, 0, u"ぬ" });
    auto up = keyboard.create({ veskaro::platform::spaceKeyCode, false, 0, 0, u"ぬ" });
    if (!down || !up || !keyboard.post(*down) || !keyboard.post(*up))
        return 1;
    std::printf("bound\n");
    std::fflush(stdout);
    for (;;)
        ::pause();
}

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--bind-and-die")
        return bindAndDie();
    return veskaro::desktoptest::desktopTestMain(argc, argv);
}
