// The first-run guide of the real executable in a desktop session, with a fresh configuration, driven
// as a user drives it: through its accessibility tree, keys typed through XTest, and a GTK entry of
// another process behind it.
#include "ApplicationBus.h"
#include "AtspiTree.h"
#include "DesktopChildren.h"
#include "Polling.h"
#include "XServer.h"
#include "bar/VoiceHUDLayout.h"
#include "support/TestDictationService.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace veskaro::desktoptest {
namespace {

using namespace std::chrono_literals;
using namespace keycode;
namespace fs = std::filesystem;

constexpr std::uint16_t controlAlt = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1;
const std::string guideTitle = "VESKARO Voice のはじめかた";

fs::path settingsFile() { return fs::path(std::getenv("XDG_CONFIG_HOME")) / "veskaro-voice" / "defaults.json"; }

class GuideOnDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(std::getenv("DISPLAY") && std::getenv("XDG_RUNTIME_DIR")) << "run inside scripts/desktop-session";
        fs::remove(settingsFile()); // a first launch
        bus = std::make_unique<ApplicationBus>("guide-bus", true);
    }

    void launch()
    {
        app = std::make_unique<ChildProcess>(std::vector<std::string> { VESKARO_EXECUTABLE },
            std::vector<std::pair<std::string, std::string>> {
                { "VESKARO_API_BASE", service.baseUrl() }, { "DBUS_SESSION_BUS_ADDRESS", bus->address() } });
        ASSERT_TRUE(keyboard.startedWithGrab(app->pid(), keyD, controlAlt)) << "⌃⌥D not grabbed";
        tree = applicationOf(app->pid(), 20s);
        ASSERT_TRUE(tree) << "the application is not on the accessibility bus";
    }
    std::optional<AccessibleNode> find(
        const std::string& name, const std::string& role = {}, std::chrono::milliseconds timeout = 10s)
    {
        return waitForNode(*tree, name, role, timeout);
    }
    bool press(const std::string& button)
    {
        auto found = find(button, "push button");
        return found && found->act();
    }
    // The progress row reads "<count>のうち<position>番目、<step>".
    bool onStep(const std::string& progress, std::chrono::milliseconds timeout = 10s)
    {
        return find(progress, {}, timeout).has_value();
    }
    bool guideActive()
    {
        return eventually([&] {
            const auto windows = keyboard.managedWindowsOf(app->pid());
            return std::find(windows.begin(), windows.end(), keyboard.activeWindow()) != windows.end();
        });
    }
    // The text of the practice field, as assistive technology reads it.
    std::optional<std::string> practiceField(const std::string& expected)
    {
        std::optional<std::string> text;
        eventually(
            [&] {
                auto field = tree->find("ここに入ります", "text");
                text = field ? std::optional(field->text()) : std::nullopt;
                return text == expected;
            },
            20s);
        return text;
    }
    bool showsText(const std::string& text)
    {
        return eventually(
            [&] {
                return tree
                    ->findWhere([&](const AccessibleNode& node) {
                        return node.name() == text || (node.role() == "text" && node.text() == text);
                    })
                    .has_value();
            },
            10s);
    }

    // The floating bar's window as it is on the screen now.
    std::optional<XServer::Window> bar()
    {
        for (const XServer::Window& window : keyboard.mappedWindows())
            if (window.pid == std::uint32_t(app->pid()) && window.overrideRedirect
                && std::find(window.types.begin(), window.types.end(), "_NET_WM_WINDOW_TYPE_TOOLTIP")
                    == window.types.end())
                return window;
        return std::nullopt;
    }
    // Waits for the bar of that size and clicks at (x, y) in the bar's own coordinates.
    bool clickBar(VoiceHUDPhase phase, VoiceHUDSize size, double x, double y)
    {
        const VoiceHUDSize margins = VoiceHUDLayout::insets(phase, size.width, size.height);
        const int width = int(size.width + 2 * margins.width);
        std::optional<XServer::Window> shown;
        if (!eventually([&] { return (shown = bar()) && shown->width == width; }))
            return false;
        keyboard.click(shown->x + int(margins.width + x), shown->y + int(margins.height + y));
        return true;
    }

    test::TestDictationService service;
    XServer keyboard;
    std::unique_ptr<ApplicationBus> bus;
    std::unique_ptr<ChildProcess> sound;
    std::unique_ptr<ChildProcess> app;
    std::optional<AccessibleNode> tree;
    std::unique_ptr<ChildProcess> entry;
};

TEST_F(GuideOnDesktop, OpensAtTheFirstLaunchWaitsForAMicrophoneAndStaysClosedOnceClosed)
{
    launch(); // no sound server: no capture source
    ASSERT_TRUE(find(guideTitle, {}, 20s)) << "the guide did not open at the first launch";
    ASSERT_TRUE(press("はじめる"));
    ASSERT_TRUE(onStep("6のうち2番目、マイク"));
    EXPECT_TRUE(find("システム設定を開く", "push button")) << "no microphone: the settings are offered";
    settle(2500ms); // three polls of the guide
    EXPECT_TRUE(onStep("6のうち2番目、マイク", 0ms)) << "without a capture source the step waits";

    sound = startSineSoundServer();
    // Accessibility is trusted and there is no globe-key setting: the guide goes on to the keys.
    EXPECT_TRUE(onStep("6のうち5番目、キーの使い方", 20s)) << "a capture source that appears grants the microphone";

    ASSERT_TRUE(keyboard.closeWindowsOf(app->pid()));
    ASSERT_TRUE(eventually([&] {
        std::ifstream file(settingsFile());
        const auto stored = nlohmann::json::parse(file, nullptr, false);
        return stored.is_object() && stored.value("onboarding_version", 0) == 1;
    })) << "closing the guide stores its version";
    app->stop();

    launch();
    EXPECT_TRUE(find("設定", "push button", 20s)) << "a later launch opens the settings window";
    EXPECT_FALSE(tree->find(guideTitle));
}

TEST_F(GuideOnDesktop, PracticeDictationsArriveInTheGuideAndNotInTheFieldBehindIt)
{
    service.script("/api/dictate", test::ScriptedAnswer::text("こんにちは"));
    service.script("/api/dictate", test::ScriptedAnswer::text("明日の打ち合わせは11時からでお願いします。"));
    sound = startSineSoundServer();
    entry = std::make_unique<ChildProcess>(fieldWindow("gtk entry"));
    ASSERT_TRUE(entry->waitFor("focused", 20s));
    launch();
    ASSERT_TRUE(find(guideTitle, {}, 20s));
    ASSERT_TRUE(press("はじめる"));
    ASSERT_TRUE(onStep("6のうち5番目、キーの使い方"));
    ASSERT_TRUE(press("次へ"));
    ASSERT_TRUE(onStep("6のうち6番目、試してみる"));
    ASSERT_TRUE(guideActive()) << "the guide window is in front, as the key window";

    keyboard.chord({ controlL, altL, keyD }, 1200ms);
    EXPECT_EQ(practiceField("こんにちは"), "こんにちは");
    EXPECT_TRUE(showsText("できました！ 「こんにちは」と入力されました。"));
    // The entry reports each change of its text: none came.
    EXPECT_EQ(waitForFieldText(*entry, "gtk entry", "", 1s).value_or(""), "")
        << "the field behind the guide got nothing";

    keyboard.chord({ controlL, altL, keyD }, 1200ms);
    EXPECT_EQ(practiceField("こんにちは\n明日の打ち合わせは11時からでお願いします。"),
        "こんにちは\n明日の打ち合わせは11時からでお願いします。");
    EXPECT_TRUE(showsText("AIが「えーと」と言い直しを整えて、11時にしました"));
    EXPECT_EQ(waitForFieldText(*entry, "gtk entry", "", 1s).value_or(""), "");
    EXPECT_EQ(service.received("/api/dictate").size(), 2u);
}

TEST_F(GuideOnDesktop, ClickingTheRealBarOnThePracticeStepStartsAPracticeDictation)
{
    service.script("/api/dictate", test::ScriptedAnswer::text("こんにちは"));
    sound = startSineSoundServer();
    launch();
    ASSERT_TRUE(find(guideTitle, {}, 20s));
    ASSERT_TRUE(press("はじめる"));
    ASSERT_TRUE(press("次へ"));
    ASSERT_TRUE(onStep("6のうち6番目、試してみる"));
    ASSERT_TRUE(guideActive());

    // The start strip of the idle bar, then the ↑ of the hands-free recording bar.
    ASSERT_TRUE(clickBar(VoiceHUDPhase::idle, VoiceHUDLayout::idleSize, 30, 15)) << "no idle bar";
    const VoiceHUDSize recording = VoiceHUDLayout::size(VoiceHUDPhase::recording, "", 1920);
    ASSERT_TRUE(eventually([&] { return bar() && bar()->width > 200; })) << "the click did not start a recording";
    settle(1200ms); // the user speaks
    ASSERT_TRUE(clickBar(VoiceHUDPhase::recording, recording, recording.width - 24, recording.height / 2));
    EXPECT_EQ(practiceField("こんにちは"), "こんにちは");
    EXPECT_TRUE(guideActive()) << "the bar never takes the focus from the guide";
}

} // namespace
} // namespace veskaro::desktoptest

int main(int argc, char** argv) { return veskaro::desktoptest::desktopTestMain(argc, argv); }
