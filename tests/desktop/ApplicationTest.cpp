// The real executable in a desktop session: it starts, grabs ⌃⌥D, and a synthetic ⌃⌥D hold records
// from the session's sound server and sends the recording to the local dictation service. A second
// launch hands over to the running instance and ends.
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
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr std::uint8_t controlL = 37, altL = 64, keyD = 40, keyA = 38, space = 65, superR = 134, menu = 135;

bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition())
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return condition();
}

// A child process that is ended (by its pid) when the object goes.
class Child {
public:
    explicit Child(std::vector<std::string> argv, std::vector<std::pair<std::string, std::string>> env = {})
    {
        pid_ = fork();
        if (pid_ == 0) {
            for (const auto& [name, value] : env)
                setenv(name.c_str(), value.c_str(), 1);
            std::vector<char*> args;
            for (auto& arg : argv)
                args.push_back(arg.data());
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
    }
    ~Child() { stop(); }
    pid_t pid() const { return pid_; }
    // The exit status once the process has ended by itself within the limit.
    std::optional<int> waitExit(std::chrono::milliseconds limit)
    {
        int status = 0;
        bool ended = waitFor([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, limit);
        if (!ended)
            return std::nullopt;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void stop()
    {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        if (!waitExit(5000ms)) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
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
        auto cookie = xcb_test_fake_input_checked(
            connection_, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME, root_, 0, 0, 0);
        xcb_generic_error_t* error = xcb_request_check(connection_, cookie);
        EXPECT_EQ(error, nullptr) << "XTest refused a key event";
        free(error);
    }
    // Whether another client holds the grab of this combination (ours would succeed and is undone).
    bool grabbedElsewhere(std::uint8_t keycode, std::uint16_t modifiers)
    {
        auto cookie
            = xcb_grab_key_checked(connection_, 1, root_, modifiers, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        xcb_generic_error_t* error = xcb_request_check(connection_, cookie);
        if (error) {
            free(error);
            return true;
        }
        xcb_ungrab_key(connection_, keycode, root_, modifiers);
        xcb_flush(connection_);
        return false;
    }

    // Whether a window of this process shows on the screen (the idle bar, say).
    bool showsWindowOf(pid_t pid)
    {
        auto* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr);
        if (!tree)
            return false;
        std::vector<xcb_window_t> windows(
            xcb_query_tree_children(tree), xcb_query_tree_children(tree) + xcb_query_tree_children_length(tree));
        free(tree);
        for (xcb_window_t window : windows) {
            auto* attributes
                = xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr);
            bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            free(attributes);
            if (!viewable)
                continue;
            for (std::uint32_t owner : property(window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL))
                if (owner == std::uint32_t(pid))
                    return true;
        }
        return false;
    }

private:
    xcb_atom_t atom(const char* name)
    {
        auto* reply
            = xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, std::strlen(name), name), nullptr);
        xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return atom;
    }
    std::vector<std::uint32_t> property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
    {
        auto* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, name, type, 0, 4096), nullptr);
        std::vector<std::uint32_t> values;
        if (reply && reply->format == 32) {
            auto* data = static_cast<std::uint32_t*>(xcb_get_property_value(reply));
            values.assign(data, data + xcb_get_property_value_length(reply) / 4);
        }
        free(reply);
        return values;
    }

    xcb_connection_t* connection_;
    xcb_window_t root_ = 0;
};

// A private sound server whose default source is a sine tone, so that the recorder hears something.
std::unique_ptr<Child> startSoundServer()
{
    auto server = std::make_unique<Child>(std::vector<std::string> { "pulseaudio", "-n", "--daemonize=no",
        "--exit-idle-time=-1", "--disable-shm=true", "-F", "/dev/null",
        "--load=module-native-protocol-unix auth-anonymous=1", "--load=module-sine-source rate=16000" });
    std::string socket = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/pulse/native";
    waitFor([&] { return std::filesystem::exists(socket); }, 10000ms);
    return server;
}

// A session bus of the application's own that starts no services: the session's keyring would be
// activated by the first stored token and ask for a new keyring's password, grabbing the keyboard.
std::unique_ptr<Child> startQuietBus(const std::string& socket)
{
    std::string config = std::filesystem::path(socket).parent_path() / "bus.conf";
    std::ofstream(config) << "<busconfig><type>session</type><listen>unix:path=" << socket
                          << "</listen><policy context=\"default\"><allow send_destination=\"*\"/>"
                             "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy></busconfig>";
    auto bus
        = std::make_unique<Child>(std::vector<std::string> { "dbus-daemon", "--nofork", "--config-file=" + config });
    waitFor([&] { return std::filesystem::exists(socket); }, 10000ms);
    return bus;
}

TEST(Application, StartsGrabsTheBackupKeyAndRecordsWhileItIsHeld)
{
    ASSERT_TRUE(std::getenv("DISPLAY") && std::getenv("XDG_RUNTIME_DIR")) << "run inside scripts/desktop-session";
    veskaro::test::TestDictationService service;
    auto sound = startSoundServer();
    std::string busSocket = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/quiet-bus";
    auto bus = startQuietBus(busSocket);
    // A refusal: the application reports it and waits for the next recording.
    service.script("/api/dictate", veskaro::test::ScriptedAnswer::json(400, R"({"message":"テストの答え"})"));
    std::vector<std::pair<std::string, std::string>> env { { "VESKARO_API_BASE", service.baseUrl() },
        { "DBUS_SESSION_BUS_ADDRESS", "unix:path=" + busSocket } };

    Child app({ VESKARO_EXECUTABLE }, env);
    XServer x;
    std::uint16_t controlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
    ASSERT_TRUE(waitFor([&] { return x.grabbedElsewhere(keyD, controlAlt); }, 20000ms)) << "⌃⌥D is not grabbed";
    EXPECT_TRUE(waitFor([&] { return !service.received("/api/register-device").empty(); }, 10000ms))
        << "a first launch registers the device";

    Child second({ VESKARO_EXECUTABLE }, env);
    EXPECT_EQ(second.waitExit(10000ms), 0) << "a second launch hands over and ends";

    x.key(controlL, true);
    x.key(altL, true);
    x.key(keyD, true);
    std::this_thread::sleep_for(1200ms);
    x.key(keyD, false);
    x.key(altL, false);
    x.key(controlL, false);

    ASSERT_TRUE(waitFor([&] { return !service.received("/api/dictate").empty(); }, 20000ms))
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
    std::string busSocket = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/preview-bus";
    auto bus = startQuietBus(busSocket);
    std::vector<std::pair<std::string, std::string>> env { { "VESKARO_API_BASE", service.baseUrl() },
        { "DBUS_SESSION_BUS_ADDRESS", "unix:path=" + busSocket } };
    XServer x;

    Child preview({ VESKARO_EXECUTABLE, "--ui-preview" }, env);
    ASSERT_TRUE(waitFor([&] { return x.showsWindowOf(preview.pid()); }, 20000ms)) << "the preview shows no window";
    Child app({ VESKARO_EXECUTABLE }, env);
    EXPECT_TRUE(waitFor([&] { return x.grabbedElsewhere(keyD, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1); }, 20000ms))
        << "the application handed over to the preview instead of starting";
    Child second({ VESKARO_EXECUTABLE, "--ui-preview" }, env);
    EXPECT_TRUE(waitFor([&] { return x.showsWindowOf(second.pid()); }, 20000ms))
        << "a preview beside the application handed over to it";
    EXPECT_FALSE(preview.waitExit(0ms));
    EXPECT_FALSE(app.waitExit(0ms));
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
        sound_ = startSoundServer();
        bus_ = startQuietBus(runtime + "/quiet-bus-" + config_.substr(config_.size() - 1));
        service_.script("/api/dictate", veskaro::test::ScriptedAnswer::json(400, R"({"message":"テストの答え"})"));
        std::vector<std::pair<std::string, std::string>> env { { "VESKARO_API_BASE", service_.baseUrl() },
            { "DBUS_SESSION_BUS_ADDRESS", "unix:path=" + runtime + "/quiet-bus-" + config_.substr(config_.size() - 1) },
            { "XDG_CONFIG_HOME", config_ } };
        app_ = std::make_unique<Child>(std::vector<std::string> { VESKARO_EXECUTABLE }, env);
        // Started once the backup key is grabbed; the monitor follows within the trust poll.
        XServer x;
        ASSERT_TRUE(waitFor([&] { return x.grabbedElsewhere(keyD, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1); }, 20000ms));
        std::this_thread::sleep_for(3000ms);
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
    std::unique_ptr<Child> sound_, bus_, app_;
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
    ASSERT_TRUE(waitFor([&] { return dictations() == 1; }, 20000ms)) << "right Super did not send";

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
    EXPECT_TRUE(waitFor([&] { return dictations() == 1; }, 20000ms)) << "the hands-free recording was not sent";
}

} // namespace
