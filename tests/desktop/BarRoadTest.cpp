// The floating bar of the real executable on the desktop: the recording bar while ⌃⌥D is held in a GTK
// entry, its ✕ button, the writing-mode menu and the choice it stores and sends, the outside click that
// closes it, and the bar above a full-screen window. The focus stays in the entry throughout.
#include "RealApplication.h"
#include "bar/VoiceHUDLayout.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <thread>

namespace veskaro::desktoptest {
namespace {

using namespace std::chrono_literals;
using Frame = XSession::Frame;

// The bar's window for a bar of that phase and size, bottom centre on the 1920 × 1080 screen.
Frame windowFor(VoiceHUDPhase phase, VoiceHUDSize bar)
{
    const VoiceHUDSize margins = VoiceHUDLayout::insets(phase, bar.width, bar.height);
    const int width = int(bar.width + 2 * margins.width), height = int(bar.height + 2 * margins.height);
    return { 960 - width / 2, 1080 - 10 - height, width, height };
}

const Frame idleWindow = windowFor(VoiceHUDPhase::idle, VoiceHUDLayout::idleSize);

// The "mode" of a JSON object; empty when there is none.
std::string modeIn(const std::string& json)
{
    const auto value = nlohmann::json::parse(json, nullptr, false);
    return value.is_object() && value.contains("mode") && value["mode"].is_string() ? value["mode"].get<std::string>()
                                                                                    : "";
}

class BarRoad : public RealApplication {
protected:
    // The bar's window once it has the frame.
    bool barIs(const Frame& frame, std::chrono::milliseconds timeout = 10s)
    {
        return eventually([&] { return x.floatingWindow("veskaro-voice") == frame; }, timeout);
    }
    std::optional<Frame> bar() { return x.floatingWindow("veskaro-voice"); }
    void clickIn(const Frame& frame, int x0, int y0) { x.click(frame.x + x0, frame.y + y0); }
    // The gear of the idle bar: right of the start strip, 4 from the bar's end.
    void clickGear() { clickIn(idleWindow, 23 + 88 - 4 - 11, 16 + 15); }
    // The middle of a row of the open menu (second of five: "メール"), as the row sits once grown.
    static constexpr int rowX = 23 + 84;
    static int rowY(int row) { return 16 + 209 - 39 - (5 - row) * 28 + 14; }
    // The menu has grown into place: the row's label shows where the row ends up.
    bool menuSettled(const Frame& menu)
    {
        return eventually(
            [&] {
                for (int px = menu.x + 23 + 32; px < menu.x + 23 + 80; ++px)
                    for (int py = menu.y + rowY(1) - 2; py <= menu.y + rowY(1) + 2; ++py)
                        if ((x.pixel(px, py) & 0xff) > 180)
                            return true;
                return false;
            },
            5s);
    }
};

TEST_F(BarRoad, HoldingTheKeyShowsTheRecordingBarAndItsCancelButtonCancels)
{
    x.moveTo(100, 100);
    ASSERT_TRUE(barIs(idleWindow)) << "the idle bar at the bottom centre";
    const xcb_window_t active = x.activeWindow();

    x.keyDown(controlL);
    x.keyDown(altL);
    x.keyDown(keyD);
    const Frame recording = windowFor(VoiceHUDPhase::recording, { 180, 48 });
    ASSERT_TRUE(barIs(recording));
    EXPECT_EQ(x.activeWindow(), active);

    // The tone lifts the level bars from their 3-point rest: the row 9 above the middle turns dark.
    const int top = recording.y + 18 + 24 - 9;
    EXPECT_TRUE(eventually(
        [&] {
            for (int px = recording.x + 125 - 30; px < recording.x + 125 + 30; ++px)
                if ((x.pixel(px, top) & 0xff) < 80)
                    return true;
            return false;
        },
        5s))
        << "the level meter moves with the microphone";

    // ✕ in the middle of its circle; over the bar the bar grows, and the point stays inside the circle.
    clickIn(recording, 35 + 10 + 14, 18 + 24);
    const VoiceHUDSize cancelled
        = VoiceHUDLayout::size(VoiceHUDPhase::warning, "録音を取り消しました（送信していません）", 580);
    EXPECT_TRUE(barIs(windowFor(VoiceHUDPhase::warning, cancelled))) << "the cancel message";
    x.keyUp(keyD);
    x.keyUp(altL);
    x.keyUp(controlL);
    EXPECT_EQ(x.activeWindow(), active);

    x.moveTo(100, 100);
    x.type({ keyA, keyB, keyC });
    EXPECT_EQ(waitForFieldText(*window, "gtk entry", "abc"), "abc") << "the entry kept the focus";
    EXPECT_TRUE(service.received("/api/dictate").empty()) << "nothing was sent";
}

TEST_F(BarRoad, TheMenuStoresTheChosenModeAndTheNextDictationSendsIt)
{
    x.moveTo(100, 100);
    ASSERT_TRUE(barIs(idleWindow));
    const xcb_window_t active = x.activeWindow();
    clickGear();
    const Frame menu = windowFor(VoiceHUDPhase::modeMenu, { 168, 209 });
    ASSERT_TRUE(barIs(menu)) << "the gear opens the menu";
    ASSERT_TRUE(menuSettled(menu));
    clickIn(menu, rowX, rowY(1));
    ASSERT_TRUE(eventually([&] { return modeIn(storedSettings()) == "mail"; }, 10s)) << storedSettings();
    EXPECT_TRUE(barIs(idleWindow)) << "closed and shrunk again";
    EXPECT_EQ(x.activeWindow(), active);

    x.moveTo(100, 100);
    dictate();
    const auto sent = service.received("/api/dictate");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(modeIn(sent[0].body), "mail");

    // A click in another window closes the menu.
    ASSERT_TRUE(barIs(idleWindow, 15s));
    clickGear();
    ASSERT_TRUE(barIs(menu));
    x.click(300, 300);
    EXPECT_TRUE(barIs(idleWindow)) << "an outside click closes it";
    EXPECT_EQ(modeIn(storedSettings()), "mail");
}

TEST_F(BarRoad, TheBarStaysClickableAboveAFullScreenWindow)
{
    ChildProcess fullScreen({ VESKARO_SYSTEM_PYTHON, VESKARO_BACKDROP, "full" });
    ASSERT_TRUE(fullScreen.waitFor("shown", 20s));
    ASSERT_TRUE(eventually([&] { return x.pixel(5, 5) == 0x4a7090; }, 10s)) << "the full-screen window shows";
    x.moveTo(100, 100);
    xcb_window_t barId = XCB_WINDOW_NONE;
    ASSERT_TRUE(eventually([&] { return x.floatingWindow("veskaro-voice", &barId) == idleWindow; }, 10s));
    const auto order = x.stacking();
    const auto full = std::find(order.begin(), order.end(), x.topLevel(x.activeWindow()));
    ASSERT_NE(full, order.end());
    EXPECT_GT(std::find(order.begin(), order.end(), barId), full);
    clickGear();
    EXPECT_TRUE(barIs(windowFor(VoiceHUDPhase::modeMenu, { 168, 209 }))) << "the gear takes the click";
}

} // namespace
} // namespace veskaro::desktoptest

// With fonts: the bar's own font measures the messages the test expects.
int main(int argc, char** argv) { return veskaro::desktoptest::desktopTestMain(argc, argv, true); }
