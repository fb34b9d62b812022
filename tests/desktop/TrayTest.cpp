// The real executable's tray icon in a tint2 panel, dark and light: it stands out from the panel and a
// left click opens its menu. Without any tray the user is told in a notification.
#include "DesktopChildren.h"
#include "Polling.h"
#include "XServer.h"
#include "support/TestDictationService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

using namespace veskaro;
using namespace veskaro::desktoptest;
using namespace std::chrono_literals;

namespace {

constexpr int screenWidth = 1920, screenHeight = 1080, panelHeight = 32;

double luminance(std::uint32_t rgb)
{
    auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    double r = ((rgb >> 16) & 0xff) / 255.0, g = ((rgb >> 8) & 0xff) / 255.0, b = (rgb & 0xff) / 255.0;
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

double contrast(std::uint32_t a, std::uint32_t b)
{
    double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A panel along the bottom of the screen holding only the system tray, in one opaque colour.
std::unique_ptr<ChildProcess> startPanel(const std::string& colour)
{
    std::string config = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/tint2rc-" + colour.substr(1);
    std::ofstream(config) << "rounded = 0\nborder_width = 0\nbackground_color = " << colour
                          << " 100\nborder_color = #000000 0\n"
                             "panel_items = S\npanel_size = 100% "
                          << panelHeight
                          << "\npanel_margin = 0 0\npanel_padding = 0 0 0\npanel_background_id = 1\n"
                             "panel_position = bottom center horizontal\npanel_layer = top\nautohide = 0\n"
                             "systray_padding = 0 0 4\nsystray_background_id = 0\nsystray_icon_size = 22\n"
                             "systray_icon_asb = 100 0 0\n";
    return std::make_unique<ChildProcess>(std::vector<std::string> { "tint2", "-c", config });
}

class Tray : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(std::getenv("DISPLAY") && std::getenv("XDG_RUNTIME_DIR")) << "run inside scripts/desktop-session";
        ASSERT_TRUE(x.ok());
    }

    void startApplication()
    {
        app = std::make_unique<ChildProcess>(std::vector<std::string> { VESKARO_EXECUTABLE },
            std::vector<std::pair<std::string, std::string>> {
                { "VESKARO_API_BASE", service.baseUrl() }, { "DBUS_SESSION_BUS_ADDRESS", bus->address() } });
    }

    XServer x;
    test::TestDictationService service;
    std::unique_ptr<QuietBus> bus;
    std::unique_ptr<ChildProcess> app;
};

TEST_P(Tray, TheIconStandsOutFromThePanelAndALeftClickOpensTheMenu)
{
    const std::string colour = GetParam();
    auto panel = startPanel(colour);
    std::uint32_t background = std::uint32_t(std::stoul(colour.substr(1), nullptr, 16));
    auto panelShown = [&] {
        auto image = x.capture(0, screenHeight - panelHeight, screenWidth, panelHeight);
        return image && image->at(screenWidth / 2, panelHeight / 2) == background;
    };
    ASSERT_TRUE(eventually(panelShown, 20s)) << "tint2 did not show its panel";
    bus = std::make_unique<QuietBus>("tray-bus-" + colour.substr(1));
    startApplication();

    // The pixels of the panel that stand out from it at least 3:1 are the icon's.
    int count = 0, left = screenWidth, right = 0, top = panelHeight, bottom = 0;
    auto iconShown = [&] {
        auto image = x.capture(0, screenHeight - panelHeight, screenWidth, panelHeight);
        if (!image)
            return false;
        count = 0;
        for (int row = 0; row < image->height; ++row)
            for (int column = 0; column < image->width; ++column)
                if (contrast(image->at(column, row), background) >= 3.0) {
                    ++count;
                    left = std::min(left, column);
                    right = std::max(right, column);
                    top = std::min(top, row);
                    bottom = std::max(bottom, row);
                }
        return count >= 30;
    };
    ASSERT_TRUE(eventually(iconShown, 20s))
        << "the tray icon does not stand out from a " << colour << " panel (" << count << " pixels do)";

    // The menu: a new pop-up window of the application's, next to the click.
    int clickX = (left + right) / 2, clickY = screenHeight - panelHeight + (top + bottom) / 2;
    std::vector<xcb_window_t> before;
    for (const auto& window : x.mappedWindows())
        before.push_back(window.id);
    auto menuOpen = [&] {
        auto windows = x.mappedWindows();
        return std::any_of(windows.begin(), windows.end(), [&](const XServer::Window& window) {
            // Kept on screen, it may open above the panel rather than at the pointer.
            bool near = clickX >= window.x - 8 && clickX <= window.x + window.width + 8
                && clickY >= window.y - panelHeight && clickY <= window.y + window.height + panelHeight;
            return std::find(before.begin(), before.end(), window.id) == before.end() && window.overrideRedirect
                && window.windowClass == "VESKARO Voice" && near && window.height > 100;
        });
    };
    x.click(clickX, clickY, 1);
    EXPECT_TRUE(eventually(menuOpen, 10s)) << "a left click did not open the menu";
}

INSTANTIATE_TEST_SUITE_P(Panels, Tray, ::testing::Values("#202020", "#f0f0f0"),
    [](const auto& panel) { return std::string(panel.param[1] == '2' ? "dark" : "light"); });

TEST_F(Tray, WithoutATrayTheUserIsToldInANotification)
{
    bus = std::make_unique<QuietBus>("no-tray-bus");
    ChildProcess notifications(
        { VESKARO_SYSTEM_PYTHON, "-u", "-m", "dbusmock", "--session", "--template", "notification_daemon" },
        { { "DBUS_SESSION_BUS_ADDRESS", bus->address() } });
    std::string ask = "DBUS_SESSION_BUS_ADDRESS=" + bus->address()
        + " dbus-send --session --print-reply --dest=org.freedesktop.Notifications /org/freedesktop/Notifications"
          " org.freedesktop.Notifications.GetServerInformation >/dev/null 2>&1";
    ASSERT_TRUE(eventually([&] { return std::system(ask.c_str()) == 0; }, 20s)) << "python3-dbusmock did not start";

    startApplication();
    std::optional<std::string> notice;
    while (auto line = notifications.waitFor("", 20s))
        if (line->find("Notify") != std::string::npos && line->find("トレイ") != std::string::npos) {
            notice = line;
            break;
        }
    EXPECT_TRUE(notice) << "no notification said that there is no tray";
}

} // namespace
