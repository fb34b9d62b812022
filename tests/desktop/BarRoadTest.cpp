// The floating bar of the real executable on the desktop: the recording bar while ⌃⌥D is held in a GTK
// entry, its ✕ button, the writing-mode menu and the choice it stores and sends, the outside click that
// closes it, and the bar above a full-screen window. The focus stays in the entry throughout.
#include "Polling.h"
#include "RealApplication.h"
#include "bar/VoiceHUDLayout.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace veskaro::desktoptest {
namespace {

using namespace std::chrono_literals;
using namespace keycode;

struct Frame {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const Frame&, const Frame&) = default;
};

// The bar's window for a bar of that phase and size, bottom centre on the 1920 × 1080 screen.
Frame windowFor(VoiceHUDPhase phase, VoiceHUDSize bar)
{
    const VoiceHUDSize margins = VoiceHUDLayout::insets(phase, bar.width, bar.height);
    const int width = int(bar.width + 2 * margins.width), height = int(bar.height + 2 * margins.height);
    return { 960 - width / 2, 1080 - 10 - height, width, height };
}

const Frame idleWindow = windowFor(VoiceHUDPhase::idle, VoiceHUDLayout::idleSize);
const Frame menuWindow = windowFor(VoiceHUDPhase::modeMenu, { 168, 209 });

// The "mode" of a JSON object; empty when there is none.
std::string modeIn(const std::string& json)
{
    const auto value = nlohmann::json::parse(json, nullptr, false);
    return value.is_object() && value.contains("mode") && value["mode"].is_string() ? value["mode"].get<std::string>()
                                                                                    : "";
}

bool isDark(std::uint32_t rgb) { return (rgb & 0xff) < 80 && ((rgb >> 8) & 0xff) < 80; }
bool isBright(std::uint32_t rgb) { return (rgb & 0xff) > 180 && ((rgb >> 8) & 0xff) > 180; }

class BarRoad : public RealApplication {
protected:
    bool wantsTrayHost() const override { return true; }
    std::optional<Frame> bar()
    {
        auto window = floatingBar();
        return window ? std::optional(Frame { window->x, window->y, window->width, window->height }) : std::nullopt;
    }
    // Waits until the bar's window has the frame.
    bool barIs(const Frame& frame, std::chrono::milliseconds limit = 10s)
    {
        return eventually([&] { return bar() == frame; }, limit);
    }
    // Whether some pixel of the rectangle (in the frame's coordinates) is of that kind, within the limit.
    bool shows(const Frame& frame, int x, int y, int width, int height, bool (*kind)(std::uint32_t),
        std::chrono::milliseconds limit = 5s)
    {
        return eventually(
            [&] {
                auto image = keyboard.capture(frame.x + x, frame.y + y, width, height);
                return image && std::any_of(image->pixels.begin(), image->pixels.end(), kind);
            },
            limit);
    }
    void clickIn(const Frame& frame, int x, int y) { keyboard.click(frame.x + x, frame.y + y); }
    // The gear of the idle bar: 4 from the bar's end, inside the 23 × 16 margins.
    void clickGear() { clickIn(idleWindow, 23 + 88 - 4 - 11, 16 + 15); }
    // The middle of a row of the open menu (the second of five is "メール"), where it sits once grown.
    static int rowY(int row) { return 16 + 209 - 39 - (5 - row) * 28 + 14; }
    // The menu has grown into place: the row's label shows where the row ends up.
    bool menuSettled() { return shows(menuWindow, 23 + 32, rowY(1) - 2, 48, 5, isBright); }
};

TEST_F(BarRoad, HoldingTheKeyShowsTheRecordingBarAndItsCancelButtonCancels)
{
    keyboard.movePointer(100, 100);
    ASSERT_TRUE(barIs(idleWindow)) << "the idle bar at the bottom centre";
    const xcb_window_t active = keyboard.activeWindow();
    ASSERT_NE(active, XCB_WINDOW_NONE);

    for (std::uint8_t key : { controlL, altL, keyD })
        keyboard.key(key, true);
    const Frame recording = windowFor(VoiceHUDPhase::recording, { 180, 48 });
    ASSERT_TRUE(barIs(recording));
    EXPECT_EQ(keyboard.activeWindow(), active);
    // The tone lifts the level bars from their 3-point rest: the row 9 above the middle turns dark.
    EXPECT_TRUE(shows(recording, 125 - 30, 18 + 24 - 9, 60, 1, isDark)) << "the level meter moves with the microphone";

    // ✕, in the middle of its circle: the bar grows under the pointer and the point stays in the circle.
    clickIn(recording, 35 + 10 + 14, 18 + 24);
    const VoiceHUDSize cancelled
        = VoiceHUDLayout::size(VoiceHUDPhase::warning, "録音を取り消しました（送信していません）", 580);
    EXPECT_TRUE(barIs(windowFor(VoiceHUDPhase::warning, cancelled))) << "the cancel message";
    EXPECT_EQ(
        askTrayHost("find VESKARO Voice、↩️ 録音を取り消しました（送信していません）"), "ok")
        << "the bar's accessible name, marker included";
    for (std::uint8_t key : { keyD, altL, controlL })
        keyboard.key(key, false);
    EXPECT_EQ(keyboard.activeWindow(), active);

    keyboard.movePointer(100, 100);
    keyboard.chord({ keyA });
    keyboard.chord({ keyB });
    keyboard.chord({ keyC });
    EXPECT_EQ(waitForFieldText(*window, "gtk entry", "abc"), "abc") << "the entry kept the focus";
    EXPECT_TRUE(service.received("/api/dictate").empty()) << "nothing was sent";
}

TEST_F(BarRoad, TheMenuStoresTheChosenModeAndTheNextDictationSendsIt)
{
    keyboard.movePointer(100, 100);
    ASSERT_TRUE(barIs(idleWindow));
    const xcb_window_t active = keyboard.activeWindow();
    clickGear();
    ASSERT_TRUE(barIs(menuWindow)) << "the gear opens the menu";
    ASSERT_TRUE(menuSettled());
    clickIn(menuWindow, 23 + 84, rowY(1));
    ASSERT_TRUE(eventually([&] { return modeIn(storedSettings()) == "mail"; })) << storedSettings();
    EXPECT_TRUE(barIs(idleWindow)) << "closed and shrunk again";
    EXPECT_EQ(keyboard.activeWindow(), active);
    EXPECT_EQ(askTrayHost("checked メール"), "ok 1") << "the tray menu marks the mode";
    EXPECT_EQ(askTrayHost("checked そのまま"), "ok 0");

    keyboard.movePointer(100, 100);
    dictate();
    const auto sent = service.received("/api/dictate");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(modeIn(sent[0].body), "mail");

    // A click in another window closes the menu.
    ASSERT_TRUE(barIs(idleWindow, 15s));
    clickGear();
    ASSERT_TRUE(barIs(menuWindow));
    // Open for real, with its outside-click watch listening, before the click.
    ASSERT_TRUE(menuSettled());
    keyboard.click(300, 300);
    EXPECT_TRUE(barIs(idleWindow)) << "an outside click closes it";
    EXPECT_EQ(modeIn(storedSettings()), "mail");
}

TEST_F(BarRoad, TheBarStaysClickableAboveAFullScreenWindow)
{
    ChildProcess fullScreen({ VESKARO_SYSTEM_PYTHON, VESKARO_BACKDROP, "full" });
    ASSERT_TRUE(fullScreen.waitFor("shown", 20s));
    ASSERT_TRUE(eventually([&] {
        auto image = keyboard.capture(5, 5, 1, 1);
        return image && image->at(0, 0) == 0x4a7090;
    })) << "the full-screen window shows";
    keyboard.movePointer(100, 100);
    ASSERT_TRUE(barIs(idleWindow));
    const auto windows = keyboard.mappedWindows();
    const auto full = std::find_if(windows.begin(), windows.end(),
        [](const XServer::Window& w) { return !w.overrideRedirect && w.width == 1920 && w.height == 1080; });
    const auto ours = std::find_if(
        windows.begin(), windows.end(), [&](const XServer::Window& w) { return w.id == floatingBar()->id; });
    ASSERT_NE(full, windows.end());
    EXPECT_GT(ours, full) << "stacked above the full-screen window";
    clickGear();
    EXPECT_TRUE(barIs(menuWindow)) << "the gear takes the click";
}

} // namespace
} // namespace veskaro::desktoptest

// With fonts: the bar's own font measures the messages the test expects.
int main(int argc, char** argv) { return veskaro::desktoptest::desktopTestMain(argc, argv, true); }
