// Accessibility trust on a session whose accessibility bus starts switched off: the request for trust
// switches it on, and the tray's answer and text insertion's answer change together.
#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/LinuxAccessibilityTrust.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace veskaro::platform;

namespace {

void setAccessibilityBus(bool enabled)
{
    std::string command = "dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus "
                          "org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled variant:boolean:"
        + std::string(enabled ? "true" : "false") + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

// First in this file: the worker is started by this test, so the answers are asked for before it
// has connected.
TEST(Trust, TheFirstCallersWaitForTheAnswerAskedForAtStart)
{
    setAccessibilityBus(true);
    linux_impl::AtspiAccessibility asked;
    EXPECT_TRUE(asked.isProcessTrusted());

    linux_impl::AtspiAccessibility captured;
    EXPECT_NE(
        captured.copyAttributeValue(captured.systemWideElement(), "AXFocusedUIElement").error, AXError::apiDisabled);
}

TEST(Trust, TheRequestTurnsTheAccessibilityBusOnAndEveryCallerSeesIt)
{
    setAccessibilityBus(false);
    linux_impl::AtspiAccessibility accessibility;
    linux_impl::LinuxAccessibilityTrust trust(accessibility);
    EXPECT_FALSE(trust.isProcessTrusted(false));
    EXPECT_FALSE(accessibility.isProcessTrusted());

    EXPECT_FALSE(trust.isProcessTrusted(true)) << "the answer before the request takes effect";
    QElapsedTimer timer;
    timer.start();
    bool trusted = false;
    while (!trusted && timer.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        trusted = trust.isProcessTrusted(false);
    }
    EXPECT_TRUE(trusted) << "the bus was not switched on";
    EXPECT_EQ(accessibility.isProcessTrusted(), trusted);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
