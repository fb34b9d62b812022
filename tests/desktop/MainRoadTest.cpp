// The main road with the real executable: the GTK 3 entry of another process has the focus, ⌃⌥D is held
// and released through XTest while the sound server plays a tone, the local dictation service answers
// a Japanese text, the text is read back from the entry, and ⌃⌥Z removes it again.
#include "DesktopChildren.h"
#include "platform/linux/XcbUtil.h"
#include "support/TestDictationService.h"

#include <xcb/xtest.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace veskaro::desktoptest {
namespace {

using namespace std::chrono_literals;
using platform::linux_impl::XcbConnection;
using platform::linux_impl::XcbPtr;

// Keycodes of the evdev layout Xvfb loads.
constexpr std::uint8_t controlL = 37, altL = 64, keyD = 40, keyZ = 52;

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(50ms);
    return condition();
}

class Keyboard {
public:
    void press(std::initializer_list<std::uint8_t> keys, std::chrono::milliseconds hold)
    {
        for (auto key : keys)
            fake(XCB_KEY_PRESS, key);
        std::this_thread::sleep_for(hold);
        for (auto it = std::rbegin(keys); it != std::rend(keys); ++it)
            fake(XCB_KEY_RELEASE, *it);
    }
    // A grab of the combination by another client makes ours fail.
    bool grabbedElsewhere(std::uint8_t key, std::uint16_t modifiers)
    {
        xcb_window_t root = x_.screen()->root;
        xcb_connection_t* c = x_.get();
        auto cookie = xcb_grab_key_checked(c, 1, root, modifiers, key, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        if (XcbPtr<xcb_generic_error_t>(xcb_request_check(c, cookie)))
            return true;
        xcb_ungrab_key(c, key, root, modifiers);
        xcb_flush(c);
        return false;
    }

private:
    void fake(std::uint8_t type, std::uint8_t key)
    {
        xcb_connection_t* c = x_.get();
        XcbPtr<xcb_generic_error_t> error(xcb_request_check(
            c, xcb_test_fake_input_checked(c, type, key, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0)));
        EXPECT_FALSE(error) << "XTest refused a key";
    }
    XcbConnection x_;
};

// The application's own session bus activates nothing (a keyring started on demand would grab the
// keyboard). On it, a stand-in announces the session's accessibility bus, enabled.
struct ApplicationBus {
    ApplicationBus()
    {
        std::string runtime = std::getenv("XDG_RUNTIME_DIR");
        std::string socket = runtime + "/main-road-bus";
        std::string config = runtime + "/main-road-bus.conf";
        std::ofstream(config) << "<busconfig><type>session</type><listen>unix:path=" << socket
                              << "</listen><policy context=\"default\"><allow send_destination=\"*\"/>"
                                 "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>";
        address = "unix:path=" + socket;
        daemon = std::make_unique<ChildProcess>(
            std::vector<std::string> { "dbus-daemon", "--nofork", "--config-file=" + config });
        eventually([&] { return std::filesystem::exists(socket); }, 10s);
        announcer = std::make_unique<ChildProcess>(std::vector<std::string> { VESKARO_SYSTEM_PYTHON, "-m", "dbusmock",
                                                       "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus" },
            std::vector<std::pair<std::string, std::string>> { { "DBUS_SESSION_BUS_ADDRESS", address } });
        std::string send = "DBUS_SESSION_BUS_ADDRESS=" + address + " dbus-send --session --print-reply"
            + " --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Mock.";
        std::string accessibilityBus = readAccessibilityBusAddress();
        eventually(
            [&] {
                return std::system((send
                           + "AddProperty string:org.a11y.Status string:IsEnabled "
                             "variant:boolean:true >/dev/null 2>&1")
                                       .c_str())
                    == 0;
            },
            10s);
        std::system((send
            + "AddMethod string:org.a11y.Bus string:GetAddress string: string:s "
              "string:\"ret = '"
            + accessibilityBus + "'\" >/dev/null 2>&1")
                        .c_str());
    }

    static std::string readAccessibilityBusAddress()
    {
        std::string file = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/a11y-address";
        std::system(("dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus "
                     "org.a11y.Bus.GetAddress > "
            + file)
                        .c_str());
        std::string address;
        std::ifstream(file) >> address;
        return address;
    }

    std::string address;
    std::unique_ptr<ChildProcess> daemon;
    std::unique_ptr<ChildProcess> announcer;
};

// The application, its dictation service and sound, and a GTK entry with the focus.
class MainRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(std::getenv("DISPLAY") && std::getenv("XDG_RUNTIME_DIR")) << "run inside scripts/desktop-session";
        service.script("/api/dictate", test::ScriptedAnswer::text(spoken));
        // A sound server whose default source is a tone: the recording has something in it.
        std::string pulseSocket = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/pulse/native";
        sound = std::make_unique<ChildProcess>(std::vector<std::string> { "pulseaudio", "-n", "--daemonize=no",
            "--exit-idle-time=-1", "--disable-shm=true", "-F", "/dev/null",
            "--load=module-native-protocol-unix auth-anonymous=1", "--load=module-sine-source rate=16000" });
        ASSERT_TRUE(eventually([&] { return std::filesystem::exists(pulseSocket); }, 10s));
        bus = std::make_unique<ApplicationBus>();
        app = std::make_unique<ChildProcess>(std::vector<std::string> { VESKARO_EXECUTABLE },
            std::vector<std::pair<std::string, std::string>> {
                { "VESKARO_API_BASE", service.baseUrl() }, { "DBUS_SESSION_BUS_ADDRESS", bus->address } });
        ASSERT_TRUE(eventually([&] { return keyboard.grabbedElsewhere(keyD, controlAlt); }, 20s)) << "⌃⌥D not grabbed";
        // The entry opens after the application's own windows, so that it has the focus.
        std::this_thread::sleep_for(1s);
        window = std::make_unique<ChildProcess>(fieldWindow("gtk entry"));
        ASSERT_TRUE(window->waitFor("focused", 20s));
    }

    void dictate()
    {
        keyboard.press({ controlL, altL, keyD }, 1200ms);
        ASSERT_EQ(waitForFieldText(*window, "gtk entry", spoken, 20s), spoken)
            << "dictation requests the service saw: " << service.received("/api/dictate").size();
    }

    const std::string spoken = "音声で入力した日本語の文章です。";
    const std::uint16_t controlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
    test::TestDictationService service;
    Keyboard keyboard;
    std::unique_ptr<ChildProcess> sound;
    std::unique_ptr<ApplicationBus> bus;
    std::unique_ptr<ChildProcess> app;
    std::unique_ptr<ChildProcess> window;
};

TEST_F(MainRoad, ADictationIsInsertedIntoAGtkEntryAndReadBack) { dictate(); }

// GTK takes the focus from its entry for as long as the passive grab of ⌃⌥Z is active: the undo waits
// for the field to come back.
TEST_F(MainRoad, TheUndoKeyRemovesTheInsertedText)
{
    dictate();
    // The user reads the text before undoing it. Undo is offered once the application has read the
    // text back, which a busy machine may delay past that (and a grab of ⌃⌥Z during the read-back
    // takes the focus from the field, so the text cannot be confirmed): a press that finds nothing to
    // undo is repeated while the field keeps the text, inside the undo window.
    std::this_thread::sleep_for(1s);
    auto deadline = std::chrono::steady_clock::now() + 3s;
    std::optional<std::string> text;
    do {
        keyboard.press({ controlL, altL, keyZ }, 100ms);
        text = waitForFieldText(*window, "gtk entry", "", 1500ms);
    } while (text != "" && std::chrono::steady_clock::now() < deadline);
    EXPECT_EQ(text, "");
}

} // namespace
} // namespace veskaro::desktoptest

int main(int argc, char** argv) { return veskaro::desktoptest::desktopTestMain(argc, argv); }
