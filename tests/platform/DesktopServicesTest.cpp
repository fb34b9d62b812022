#include "platform/linux/DBusNotifications.h"
#include "platform/linux/DisplaySession.h"
#include "platform/linux/PulseAudioSounds.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace veskaro::platform::linux_impl;

TEST(Notifications, ABodyFromTheServiceShowsAsTextNotMarkup)
{
    EXPECT_EQ(escapeNotificationMarkup("<b>失敗</b> & <a href=\"x\">再試行</a>"),
        "&lt;b&gt;失敗&lt;/b&gt; &amp; &lt;a href=&quot;x&quot;&gt;再試行&lt;/a&gt;");
    EXPECT_EQ(escapeNotificationMarkup("録音を開始できませんでした。"), "録音を開始できませんでした。");
}

TEST(Sounds, TheThreeSystemSoundsHaveThemeIdsAndOthersNone)
{
    EXPECT_EQ(soundThemeId("Tink"), "message-new-instant");
    EXPECT_EQ(soundThemeId("Pop"), "audio-volume-change");
    EXPECT_EQ(soundThemeId("Basso"), "dialog-error");
    EXPECT_EQ(soundThemeId("tink"), std::nullopt);
    EXPECT_EQ(soundThemeId("Glass"), std::nullopt);
}

TEST(DisplaySession, OnlyAnX11SessionIsAccepted)
{
    struct Case {
        const char* display;
        const char* wayland;
        const char* type;
        bool accepted;
    };
    const Case cases[] = {
        { ":0", nullptr, "x11", true },
        { ":0", nullptr, nullptr, true },
        { ":0", "wayland-0", "wayland", false }, // XWayland only
        { ":0", nullptr, "wayland", false },
        { ":0", "wayland-0", nullptr, false },
        { nullptr, nullptr, "x11", false },
    };
    auto put = [](const char* name, const char* value) { value ? setenv(name, value, 1) : unsetenv(name); };
    for (const Case& c : cases) {
        put("DISPLAY", c.display);
        put("WAYLAND_DISPLAY", c.wayland);
        put("XDG_SESSION_TYPE", c.type);
        auto reason = unsupportedSessionReason();
        EXPECT_EQ(!reason.has_value(), c.accepted) << (c.wayland ? c.wayland : "-") << " " << (c.type ? c.type : "-");
        if (reason) {
            EXPECT_NE(reason->find("X11"), std::string::npos) << "the message names what is needed";
        }
    }
}
