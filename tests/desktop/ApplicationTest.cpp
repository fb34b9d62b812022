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
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace veskaro::desktoptest;
using namespace veskaro::desktoptest::keycode;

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
    ASSERT_TRUE(eventually([&] { return x.grabbedElsewhere(keyD, controlAlt); }, 20s)) << "⌃⌥D is not grabbed";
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
    EXPECT_TRUE(eventually([&] { return x.grabbedElsewhere(keyD, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1); }, 20s))
        << "the application handed over to the preview instead of starting";
    ChildProcess second({ VESKARO_EXECUTABLE, "--ui-preview" }, env);
    EXPECT_TRUE(eventually([&] { return x.showsWindowOf(second.pid()); }, 20s))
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
        sound_ = startSineSoundServer();
        bus_ = std::make_unique<QuietBus>("quiet-bus-" + config_.substr(config_.size() - 1));
        service_.script("/api/dictate", veskaro::test::ScriptedAnswer::json(400, R"({"message":"テストの答え"})"));
        std::vector<std::pair<std::string, std::string>> env { { "VESKARO_API_BASE", service_.baseUrl() },
            { "DBUS_SESSION_BUS_ADDRESS", bus_->address() }, { "XDG_CONFIG_HOME", config_ } };
        app_ = std::make_unique<ChildProcess>(std::vector<std::string> { VESKARO_EXECUTABLE }, env);
        // Started once the backup key is grabbed; the monitor follows within the trust poll.
        XServer x;
        ASSERT_TRUE(eventually([&] { return x.grabbedElsewhere(keyD, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1); }, 20s));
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
