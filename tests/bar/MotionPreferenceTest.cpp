// GNOME's animations switch read as reduce motion, and followed as it changes, on GSettings' in-memory
// backend (the schema comes from gsettings-desktop-schemas).
#include "platform/linux/GSettingsMotionPreference.h"

#include <gio/gio.h>

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace veskaro {
namespace {

void setAnimations(bool enabled)
{
    GSettings* settings = g_settings_new("org.gnome.desktop.interface");
    g_settings_set_boolean(settings, "enable-animations", enabled);
    g_settings_sync();
    g_object_unref(settings);
}

TEST(GSettingsMotionPreference, FollowsTheAnimationsSwitch)
{
    platform::linux_impl::GSettingsMotionPreference preference;
    ASSERT_TRUE(preference.available()) << "gsettings-desktop-schemas";
    EXPECT_FALSE(preference.reduceMotion()) << "animations are on by default";
    int told = 0;
    const auto token = preference.addObserver([&] { ++told; });

    setAnimations(false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (told == 0 && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(preference.reduceMotion());

    preference.removeObserver(token);
    setAnimations(true);
    while (preference.reduceMotion() && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(preference.reduceMotion());
    EXPECT_EQ(told, 1) << "removed observers hear nothing";
}

} // namespace
} // namespace veskaro

int main(int argc, char** argv)
{
    // Settings of this process only: the desktop's own stay untouched.
    setenv("GSETTINGS_BACKEND", "memory", 1);
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
