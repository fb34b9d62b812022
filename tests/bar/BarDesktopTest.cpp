// The bar's window on a real X server (Xvfb with openbox): where it sits, that clicks reach it without
// moving the focus, that it stays above a full-screen window, how it looks with and without a
// compositor, its tooltips, and the outside-click monitor.
#include "DesktopChildren.h"
#include "Polling.h"
#include "XServer.h"
#include "bar/HUD.h"
#include "bar/VoiceHUDPanel.h"
#include "bar/VoiceHUDView.h"
#include "config/ConfigStore.h"
#include "config/Modes.h"
#include "platform/linux/QtDispatcher.h"
#include "platform/linux/XInputMouseEventMonitors.h"
#include "platform/linux/XcbCompositor.h"
#include "platform/linux/XcbUtil.h"
#include "support/FakeUserDefaults.h"
#include "support/VirtualDispatcher.h"

#include <QApplication>
#include <QToolTip>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace veskaro {
namespace {

using namespace std::chrono_literals;
using desktoptest::ChildProcess;
using desktoptest::eventually;
using desktoptest::XServer;

constexpr QRgb backdropColour = qRgb(0x4a, 0x70, 0x90);

bool near(QRgb a, QRgb b, int tolerance = 6)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// A bar controller of its own with the real window, over the session's screen, behind which a window
// of one colour covers the screen.
class BarWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(std::getenv("DISPLAY")) << "run inside scripts/desktop-session";
        ConfigStore::setShowFloatingBar(true);
        // Away from the bar: a bar under the pointer grows.
        desk.movePointer(100, 100);
        hud->onStart() = [this] { ++starts; };
        hud->onFinish() = [this] { ++finishes; };
        hud->onCancel() = [this] { ++cancels; };
    }

    QRgb pixel(int x, int y)
    {
        auto image = desk.capture(x, y, 1, 1);
        return image ? QRgb(image->at(0, 0)) : 0;
    }
    std::optional<XServer::Window> mapped(xcb_window_t id)
    {
        for (const auto& window : desk.mappedWindows())
            if (window.id == id)
                return window;
        return std::nullopt;
    }

    void openBackdrop(bool fullScreen = false)
    {
        backdrop = std::make_unique<ChildProcess>(
            std::vector<std::string> { VESKARO_SYSTEM_PYTHON, VESKARO_BACKDROP, fullScreen ? "full" : "plain" });
        ASSERT_TRUE(backdrop->waitFor("shown", 20s));
        ASSERT_TRUE(eventually([&] { return near(pixel(5, 1075), backdropColour); })) << "the backdrop shows";
    }
    VoiceHUDPanel& panel() { return *panel_; }
    QRect frame() { return panel().window().geometry(); }
    xcb_window_t barWindow() { return xcb_window_t(panel().window().winId()); }
    // Waits until the window shows that phase at its final size and opacity.
    bool settled(VoiceHUDPhase phase)
    {
        return eventually([&] {
            return hud->model().phase() == phase && panel().isVisible() && panel().alpha() == 1
                && !panel().view().isAnimating();
        });
    }

    platform::linux_impl::QtDispatcher dispatcher;
    test::ScopedInstall<platform::Dispatcher> installDispatcher_ { dispatcher };
    test::FakeUserDefaults defaults;
    test::ScopedInstall<platform::UserDefaults> installDefaults_ { defaults };
    platform::linux_impl::XcbCompositor compositor;
    test::ScopedInstall<platform::Compositor> installCompositor_ { compositor };
    platform::linux_impl::XInputMouseEventMonitors mouse;
    test::ScopedInstall<platform::MouseEventMonitors> installMouse_ { mouse };
    bool modesSet_ = (setModes(defaultModes()), true);
    VoiceHUDPanel* panel_ = nullptr;
    std::shared_ptr<HUD> hud = HUD::create([this](VoiceHUDModel& model) {
        auto panel = std::make_unique<VoiceHUDPanel>(model);
        panel_ = panel.get();
        return panel;
    });
    XServer desk;
    std::unique_ptr<ChildProcess> backdrop;
    int starts = 0, finishes = 0, cancels = 0;
};

TEST_F(BarWindow, FloatsBottomCentreAndTakesClicksWithoutTheFocus)
{
    ChildProcess entry(desktoptest::fieldWindow("gtk entry"));
    ASSERT_TRUE(entry.waitFor("focused", 20s));
    ASSERT_TRUE(eventually([&] { return desk.activeWindow() != XCB_WINDOW_NONE; }));
    const xcb_window_t active = desk.activeWindow();

    hud->showIdle();
    ASSERT_TRUE(settled(VoiceHUDPhase::idle));
    EXPECT_EQ(frame(), QRect(960 - 67, 1080 - 10 - 62, 134, 62));
    ASSERT_TRUE(mapped(barWindow()));
    EXPECT_TRUE(mapped(barWindow())->overrideRedirect) << "no window manager decides over it";

    // The start strip, in the middle of the room left of the gear.
    desk.click(frame().x() + 23 + 22 + 20, frame().y() + 16 + 15);
    ASSERT_TRUE(eventually([&] { return starts == 1; }));
    EXPECT_EQ(desk.activeWindow(), active);
    desk.movePointer(100, 100);
    for (std::uint8_t key : { desktoptest::keycode::keyA, desktoptest::keycode::keyB, desktoptest::keycode::keyC })
        desk.chord({ key });
    EXPECT_EQ(desktoptest::waitForFieldText(entry, "gtk entry", "abc"), "abc") << "the entry kept the focus";
}

TEST_F(BarWindow, StaysAboveAndClickableOverAFullScreenWindow)
{
    hud->show("🎙 聞いています…", HUD::accent());
    ASSERT_TRUE(settled(VoiceHUDPhase::recording));
    openBackdrop(true);
    const auto order = desk.mappedWindows();
    const auto bar = std::find_if(order.begin(), order.end(), [&](const auto& w) { return w.id == barWindow(); });
    const auto full = std::find_if(order.begin(), order.end(),
        [](const auto& w) { return !w.overrideRedirect && w.width == 1920 && w.height == 1080; });
    ASSERT_NE(bar, order.end());
    ASSERT_NE(full, order.end());
    EXPECT_GT(bar, full) << "the bar stays above the full-screen window that came after it";

    // The confirm button, at the right end of the 180 × 48 bar inside its 35 × 18 margins.
    desk.click(frame().x() + 35 + 180 - 10 - 14, frame().y() + 18 + 24);
    ASSERT_TRUE(eventually([&] { return finishes == 1; }));
}

TEST_F(BarWindow, MarginsShowWhatIsBehindWithAndWithoutACompositor)
{
    openBackdrop();
    ASSERT_FALSE(compositor.isCompositing());
    hud->show("🎙 聞いています…", HUD::accent());
    ASSERT_TRUE(settled(VoiceHUDPhase::recording));
    const QRect window = frame();
    const QPoint corner = window.topLeft() + QPoint(2, 2);
    const QPoint belowBar(window.center().x(), window.bottom() - 18 + 4); // the shadow falls 4 lower
    const QPoint inside(window.center().x(), window.top() + 18 + 4);
    ASSERT_TRUE(eventually([&] { return !near(pixel(inside.x(), inside.y()), backdropColour, 40); }));
    EXPECT_TRUE(near(pixel(corner.x(), corner.y()), backdropColour)) << "cut to the bar's shape";
    EXPECT_TRUE(near(pixel(belowBar.x(), belowBar.y()), backdropColour)) << "no shadow";
    EXPECT_TRUE(near(pixel(inside.x(), inside.y()), qRgb(255, 255, 255), 6)) << "an opaque light bar";

    ChildProcess composer({ "xcompmgr" });
    ASSERT_TRUE(eventually([&] { return compositor.isCompositing(); }));
    hud->show("🎙 聞いています…", HUD::accent());
    // Once the compositor has painted the screen: a clear margin and, below the bar, a soft shadow.
    ASSERT_TRUE(eventually([&] {
        const int shadow = qGray(pixel(belowBar.x(), belowBar.y()));
        return near(pixel(corner.x(), corner.y()), backdropColour) && shadow < qGray(backdropColour) - 3
            && shadow > qGray(backdropColour) - 30;
    })) << "the painted shadow shows below the bar";
    EXPECT_GT(qGray(pixel(inside.x(), inside.y())), 235) << "the glass";
}

TEST_F(BarWindow, TooltipsShowAlthoughTheWindowIsNeverActive)
{
    hud->show("🎙 聞いています…", HUD::accent());
    ASSERT_TRUE(settled(VoiceHUDPhase::recording));
    desk.movePointer(frame().x() + 35 + 10 + 14, frame().y() + 18 + 24);
    ASSERT_TRUE(eventually([] { return QToolTip::isVisible(); }, 5s));
    EXPECT_EQ(QToolTip::text(), "録音を取り消す（Esc）");
    EXPECT_FALSE(panel().window().isActiveWindow());
}

TEST_F(BarWindow, OutsideClicksAreOtherApplicationsPressesNotTheWheelNorOurs)
{
    openBackdrop();
    hud->showIdle();
    ASSERT_TRUE(settled(VoiceHUDPhase::idle));
    int outside = 0;
    auto token = mouse.addGlobalMouseDownMonitor([&] { ++outside; });
    ASSERT_TRUE(token) << "XInput 2.1";
    desk.click(300, 300);
    ASSERT_TRUE(eventually([&] { return outside == 1; }));
    desk.click(300, 300, 3);
    desk.click(300, 300, 8);
    ASSERT_TRUE(eventually([&] { return outside == 3; }));
    desk.click(300, 300, 4);
    desk.click(300, 300, 5);
    // Presses on our own window are ours; the start strip still works.
    desk.click(frame().x() + 23 + 22 + 20, frame().y() + 16 + 15);
    ASSERT_TRUE(eventually([&] { return starts == 1; }));
    desk.click(301, 301);
    ASSERT_TRUE(eventually([&] { return outside >= 4; }));
    EXPECT_EQ(outside, 4) << "neither the wheel nor the press on the bar";

    mouse.removeMonitor(*token);
    EXPECT_FALSE(mouse.listening()) << "no presses are selected without a monitor";
    desk.click(300, 300);
    desktoptest::settle(300ms);
    EXPECT_EQ(outside, 4);
}

} // namespace
} // namespace veskaro

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
