// The real executable in a desktop session: it starts, grabs ⌃⌥D, and a synthetic ⌃⌥D hold records
// from the session's sound server and sends the recording to the local dictation service. A second
// launch hands over to the running instance and ends.
#include "DesktopChildren.h"
#include "Polling.h"
#include "XServer.h"
#include "service/DictationRequest.h"
#include "support/TestDictationService.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace veskaro::desktoptest;
using namespace veskaro::desktoptest::keycode;

// For a failure message: whether the application still runs, or how it ended.
std::string lifeOf(ChildProcess& app)
{
    std::optional<int> status = app.waitExit(0ms);
    if (!status)
        return "the application runs";
    return *status < 0 ? "the application was ended by a signal"
                       : "the application exited with " + std::to_string(*status);
}

TEST(Application, StartsGrabsTheBackupKeyAndRecordsWhileItIsHeld)
{
    ASSERT_TRUE(std::getenv("DISPLAY") && std::getenv("XDG_RUNTIME_DIR")) << "run inside scripts/desktop-session";
    veskaro::test::TestDictationService service;
    auto sound = startSineSoundServer();
    QuietBus bus("quiet-bus");
    // A refusal: the application reports it and waits for the next recording.
    service.script("/api/dictate", veskaro::test::ScriptedAnswer::json(400, R"({"message":"テストの答え"})"));
    std::vector<std::pair<std::string, std::string>> env { { "VESKARO_API_BASE", service.baseUrl() },
        { "DBUS_SESSION_BUS_ADDRESS", bus.address() } };

    ChildProcess app({ VESKARO_EXECUTABLE }, env);
    XServer x;
    std::uint16_t controlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
    ASSERT_TRUE(x.startedWithGrab(app.pid(), keyD, controlAlt)) << "⌃⌥D is not grabbed; " << lifeOf(app);
    EXPECT_TRUE(eventually([&] { return !service.received("/api/register-device").empty(); }, 10s))
        << "a first launch registers the device";

    ChildProcess second({ VESKARO_EXECUTABLE }, env);
    EXPECT_EQ(second.waitExit(10000ms), 0) << "a second launch hands over and ends";

    x.chord({ controlL, altL, keyD }, 1200ms);

    ASSERT_TRUE(eventually([&] { return !service.received("/api/dictate").empty(); }, 20s))
        << "the hold did not send a recording; the service saw " << [&] {
               std::string paths;
               for (const auto& request : service.received())
                   paths += request.method + " " + request.path + "; ";
               return paths;
           }();
    auto request = service.received("/api/dictate").front();
    EXPECT_EQ(request.mode, "plain");
    EXPECT_GT(request.audio.size(), 100u);
    EXPECT_TRUE(service.problems().empty());

    std::this_thread::sleep_for(500ms);
    EXPECT_FALSE(app.waitExit(0ms)) << "the application ended after the answer";
    app.stop();
    EXPECT_FALSE(x.grabbedElsewhere(keyD, controlAlt)) << "the grab ends with the process";
}

// A preview only shows a window: it neither takes the application's name on the session bus nor hands
// itself over to the application, so the two run side by side in either order.
TEST(Application, APreviewRunsBesideTheApplicationWithoutTakingItsName)
{
    ASSERT_TRUE(std::getenv("DISPLAY") && std::getenv("XDG_RUNTIME_DIR")) << "run inside scripts/desktop-session";
    veskaro::test::TestDictationService service;
    QuietBus bus("preview-bus");
    std::vector<std::pair<std::string, std::string>> env { { "VESKARO_API_BASE", service.baseUrl() },
        { "DBUS_SESSION_BUS_ADDRESS", bus.address() } };
    XServer x;

    ChildProcess preview({ VESKARO_EXECUTABLE, "--ui-preview" }, env);
    ASSERT_TRUE(eventually([&] { return x.showsWindowOf(preview.pid()); }, 20s)) << "the preview shows no window";
    ChildProcess app({ VESKARO_EXECUTABLE }, env);
    EXPECT_TRUE(x.startedWithGrab(app.pid(), keyD, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1))
        << "the application handed over to the preview instead of starting";
    ChildProcess second({ VESKARO_EXECUTABLE, "--ui-preview" }, env);
    EXPECT_TRUE(eventually([&] { return x.showsWindowOf(second.pid()); }, 20s))
        << "a preview beside the application handed over to it";
    EXPECT_FALSE(preview.waitExit(0ms));
    EXPECT_FALSE(app.waitExit(0ms));
}

// Started in a Wayland session (from a menu or at login, where nobody reads standard error), the
// application refuses to run and says why in a notification of the desktop.
TEST(Application, AWaylandSessionIsRefusedWithANotification)
{
    ASSERT_TRUE(std::getenv("XDG_RUNTIME_DIR")) << "run inside scripts/desktop-session";
    std::string runtime = std::getenv("XDG_RUNTIME_DIR");
    QuietBus bus("wayland-bus");
    const std::string& busAddress = bus.address();
    // A notification server that writes each title and body down.
    std::string shown = runtime + "/notifications.txt";
    ChildProcess server(
        { VESKARO_SYSTEM_PYTHON, "-c",
            "import sys, gi; gi.require_version('Gio', '2.0'); from gi.repository import Gio, GLib\n"
            "node = Gio.DBusNodeInfo.new_for_xml('<node><interface name=\"org.freedesktop.Notifications\">"
            "<method name=\"Notify\"><arg type=\"s\"/><arg type=\"u\"/><arg type=\"s\"/><arg type=\"s\"/>"
            "<arg type=\"s\"/><arg type=\"as\"/><arg type=\"a{sv}\"/><arg type=\"i\"/>"
            "<arg type=\"u\" direction=\"out\"/></method></interface></node>')\n"
            "def call(connection, sender, path, interface, method, arguments, invocation):\n"
            "    open(sys.argv[1], 'a').write(arguments[3] + '|' + arguments[4] + '\\n')\n"
            "    invocation.return_value(GLib.Variant('(u)', (1,)))\n"
            "def serve(connection, name):\n"
            "    connection.register_object('/org/freedesktop/Notifications', node.interfaces[0], call)\n"
            "def ready(connection, name):\n"
            "    open(sys.argv[1] + '.ready', 'w')\n"
            "Gio.bus_own_name(Gio.BusType.SESSION, 'org.freedesktop.Notifications', 0, serve, ready, None)\n"
            "GLib.MainLoop().run()\n",
            shown },
        { { "DBUS_SESSION_BUS_ADDRESS", busAddress } });
    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(shown + ".ready"); }, 10000ms));

    ChildProcess app({ VESKARO_EXECUTABLE },
        { { "DBUS_SESSION_BUS_ADDRESS", busAddress }, { "WAYLAND_DISPLAY", "wayland-0" },
            { "XDG_SESSION_TYPE", "wayland" } });
    EXPECT_EQ(app.waitExit(10000ms), 1);
    std::ifstream in(shown);
    std::string line;
    std::getline(in, line);
    EXPECT_TRUE(line.starts_with("VESKARO Voice|VESKARO Voice は X11 のセッションでのみ動作します。")) << line;
}

// An X server of the test's own, which the test may take away from the application.
class PrivateDisplay {
public:
    PrivateDisplay()
    {
        int pipe[2];
        if (::pipe(pipe) != 0)
            return;
        server_ = std::make_unique<ChildProcess>(
            std::vector<std::string> { "Xvfb", "-displayfd", std::to_string(pipe[1]), "-screen", "0", "1280x800x24",
                "-nolisten", "tcp", "-auth", "/dev/null", "-noreset", "+extension", "XTEST" });
        ::close(pipe[1]);
        char digits[16] = {};
        std::size_t got = 0;
        while (got + 1 < sizeof digits) {
            ssize_t n = ::read(pipe[0], digits + got, sizeof digits - 1 - got);
            if (n <= 0)
                break;
            got += std::size_t(n);
            if (std::memchr(digits, '\n', got))
                break;
        }
        ::close(pipe[0]);
        if (got > 1)
            name_ = ":" + std::string(digits, std::strcspn(digits, "\n"));
    }
    const std::string& name() const { return name_; }
    // Ends the server at once, as a crash or a closed session does.
    void takeAway()
    {
        ::kill(server_->pid(), SIGKILL);
        server_->waitExit(5000ms);
    }

private:
    std::unique_ptr<ChildProcess> server_;
    std::string name_;
};

// Owns the Secret Service's name on a bus and then stops, so that every call to it waits for the
// bus's time-out: a keyring that never answers, as a keyring behind a prompt nobody sees.
class SilentKeyring {
public:
    explicit SilentKeyring(const std::string& bus)
        : bus_(bus)
        , owner_({ VESKARO_SYSTEM_PYTHON, "-c",
                     "import gi; gi.require_version('Gio', '2.0'); from gi.repository import Gio, GLib;"
                     "Gio.bus_own_name(Gio.BusType.SESSION, 'org.freedesktop.secrets', 0, None, None, None);"
                     "GLib.MainLoop().run()" },
              { { "DBUS_SESSION_BUS_ADDRESS", bus } })
    {
        if (eventually([&] { return owned(); }, 10000ms))
            ::kill(owner_.pid(), SIGSTOP);
    }
    ~SilentKeyring() { ::kill(owner_.pid(), SIGCONT); }
    bool owned() const
    {
        std::string command = "dbus-send --bus=" + bus_
            + " --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus.GetNameOwner"
              " string:org.freedesktop.secrets >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }

private:
    std::string bus_;
    ChildProcess owner_;
};

// However it is asked to end, and whatever it waits for, the application ends within a second: a
// SIGTERM, or the X server going away (its own connections to it included).
TEST(Application, EndsPromptlyOnSigtermAndWhenTheXServerGoes)
{
    ASSERT_TRUE(std::getenv("DISPLAY") && std::getenv("XDG_RUNTIME_DIR")) << "run inside scripts/desktop-session";
    veskaro::test::TestDictationService service;
    service.script("/api/dictate", veskaro::test::ScriptedAnswer::stall());
    auto sound = startSineSoundServer();

    enum class State { idle, recording, processing, soundServerStopped, keyringSilent };
    enum class Ending { sigterm, xServerGone };
    struct Case {
        const char* name;
        State state;
        Ending ending;
    };
    const Case cases[] = {
        { "SIGTERM while idle", State::idle, Ending::sigterm },
        { "SIGTERM while recording", State::recording, Ending::sigterm },
        { "SIGTERM while the service keeps the answer", State::processing, Ending::sigterm },
        { "SIGTERM while the sound server does not answer", State::soundServerStopped, Ending::sigterm },
        { "SIGTERM while the keyring does not answer", State::keyringSilent, Ending::sigterm },
        { "X server gone while recording", State::recording, Ending::xServerGone },
        { "X server gone while the service keeps the answer", State::processing, Ending::xServerGone },
        { "X server gone while the keyring does not answer", State::keyringSilent, Ending::xServerGone },
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuietBus bus("ending-bus-" + std::to_string(round++));
        std::optional<SilentKeyring> keyring;
        if (c.state == State::keyringSilent) {
            keyring.emplace(bus.address());
            ASSERT_TRUE(keyring->owned());
        }
        PrivateDisplay display;
        ASSERT_FALSE(display.name().empty()) << "no X server of our own";
        XServer x(display.name().c_str());
        ChildProcess app({ VESKARO_EXECUTABLE },
            { { "VESKARO_API_BASE", service.baseUrl() }, { "DBUS_SESSION_BUS_ADDRESS", bus.address() },
                { "DISPLAY", display.name() } });
        std::uint16_t controlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
        ASSERT_TRUE(x.startedWithGrab(app.pid(), keyD, controlAlt)) << "⌃⌥D is not grabbed; " << lifeOf(app);

        std::size_t sent = service.received("/api/dictate").size();
        if (c.state == State::soundServerStopped)
            ::kill(sound->pid(), SIGSTOP);
        if (c.state == State::recording || c.state == State::processing || c.state == State::soundServerStopped) {
            x.key(controlL, true);
            x.key(altL, true);
            x.key(keyD, true);
            // Long enough to send; the stopped sound server makes the start wait meanwhile.
            std::this_thread::sleep_for(c.state == State::soundServerStopped ? 300ms : 1200ms);
        }
        if (c.state == State::processing) {
            x.key(keyD, false);
            x.key(altL, false);
            x.key(controlL, false);
            ASSERT_TRUE(eventually([&] { return service.received("/api/dictate").size() > sent; }, 20000ms));
        }

        if (c.ending == Ending::sigterm)
            ::kill(app.pid(), SIGTERM);
        else
            display.takeAway();
        // Within a second, with room for a busy machine.
        EXPECT_TRUE(app.waitExit(2500ms).has_value()) << "still running";
        if (c.state == State::soundServerStopped)
            ::kill(sound->pid(), SIGCONT);
    }
}

// The application with stored key bindings, a sine-tone microphone and a dictation service that refuses
// every recording (so nothing is inserted anywhere), started in its own configuration folder.
class ApplicationWithBindings : public ::testing::Test {
protected:
    void launch(const std::string& bindingsJson)
    {
        ASSERT_TRUE(std::getenv("DISPLAY") && std::getenv("XDG_RUNTIME_DIR")) << "run inside scripts/desktop-session";
        std::string runtime = std::getenv("XDG_RUNTIME_DIR");
        config_ = runtime + "/bindings-" + std::to_string(counter_++);
        std::filesystem::create_directories(config_ + "/veskaro-voice");
        std::ofstream(config_ + "/veskaro-voice/defaults.json")
            << R"({"onboarding_version":1,"key_bindings":{"data":")" << base64(bindingsJson) << R"("}})";
        sound_ = startSineSoundServer();
        bus_ = std::make_unique<QuietBus>("quiet-bus-" + config_.substr(config_.size() - 1));
        service_.script("/api/dictate", veskaro::test::ScriptedAnswer::json(400, R"({"message":"テストの答え"})"));
        std::vector<std::pair<std::string, std::string>> env { { "VESKARO_API_BASE", service_.baseUrl() },
            { "DBUS_SESSION_BUS_ADDRESS", bus_->address() }, { "XDG_CONFIG_HOME", config_ } };
        app_ = std::make_unique<ChildProcess>(std::vector<std::string> { VESKARO_EXECUTABLE }, env);
        // Started once the backup key is grabbed; the key monitor follows within the trust poll, and
        // runs once it holds the fn stand-in (every binding here uses fn).
        XServer x;
        ASSERT_TRUE(x.startedWithGrab(app_->pid(), keyD, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1))
            << "⌃⌥D is not grabbed; " << lifeOf(*app_);
        ASSERT_TRUE(eventually([&] { return x.grabbedElsewhere(menu, 0); }, 20s))
            << "the key monitor did not take the Menu key; " << lifeOf(*app_);
        // A key held while start-up still keeps the main thread busy would be seen late, its hold short.
        ASSERT_TRUE(eventually([&] { return atRest(app_->pid()); }, 20s, Events::leave))
            << "the application did not come to rest";
    }
    std::size_t dictations() { return service_.received("/api/dictate").size(); }

    static std::string base64(const std::string& text)
    {
        std::vector<std::uint8_t> out;
        veskaro::appendBase64(std::vector<std::uint8_t>(text.begin(), text.end()), out);
        return std::string(out.begin(), out.end());
    }

    veskaro::test::TestDictationService service_;
    XServer x_;

private:
    static inline int counter_ = 0;
    std::string config_;
    std::unique_ptr<ChildProcess> sound_, app_;
    std::unique_ptr<QuietBus> bus_;
};

constexpr const char* rightCommandBindings = R"({"activate":[{"modifiers":["rightCommand"]}],)"
                                             R"("handsFree":[{"modifiers":["fn"],"keyCode":49}],)"
                                             R"("pasteLastEnabled":true,"cancelEnabled":true})";

TEST_F(ApplicationWithBindings, RightSuperHeldAndReleasedSendsARecordingAndAKeyBetweenDoesNot)
{
    launch(rightCommandBindings);
    x_.key(superR, true);
    std::this_thread::sleep_for(1200ms);
    x_.key(superR, false);
    ASSERT_TRUE(eventually([&] { return dictations() == 1; }, 20s)) << "right Super did not send";

    // A chord with right Super is the user's shortcut, not a dictation.
    std::this_thread::sleep_for(1000ms);
    x_.key(superR, true);
    std::this_thread::sleep_for(600ms);
    x_.key(keyA, true);
    x_.key(keyA, false);
    std::this_thread::sleep_for(600ms);
    x_.key(superR, false);
    std::this_thread::sleep_for(3000ms);
    EXPECT_EQ(dictations(), 1u) << "right Super with another key between sent a recording";
    EXPECT_TRUE(service_.problems().empty());
}

TEST_F(ApplicationWithBindings, TheFnStandInWithSpaceEntersHandsFree)
{
    launch(R"({"activate":[{"modifiers":["fn"]}],"handsFree":[{"modifiers":["fn"],"keyCode":49}],)"
           R"("pasteLastEnabled":true,"cancelEnabled":true})");
    // fn (the Menu key) with Space, both released: recording goes on without a key held.
    x_.key(menu, true);
    std::this_thread::sleep_for(300ms);
    x_.key(space, true);
    x_.key(space, false);
    std::this_thread::sleep_for(200ms);
    x_.key(menu, false);
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(dictations(), 0u) << "hands-free sent at once";
    // fn alone then sends it.
    x_.key(menu, true);
    std::this_thread::sleep_for(100ms);
    x_.key(menu, false);
    EXPECT_TRUE(eventually([&] { return dictations() == 1; }, 20s)) << "the hands-free recording was not sent";
}

} // namespace
