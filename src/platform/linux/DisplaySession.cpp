#include "platform/linux/DisplaySession.h"

#include <cstdlib>
#include <string_view>

namespace veskaro::platform::linux_impl {

namespace {
std::string_view environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}
} // namespace

std::optional<std::string> unsupportedSessionReason()
{
    // Under Wayland, DISPLAY reaches only XWayland: no grabs or key events in the other applications.
    if (!environment("WAYLAND_DISPLAY").empty() || environment("XDG_SESSION_TYPE") == "wayland")
        return "VESKARO Voice は X11 のセッションでのみ動作します。Wayland のセッションでは使えません"
               "（ログイン画面で X11 / Xorg のセッションを選んでください）。\n"
               "VESKARO Voice needs an X11 session; Wayland sessions (XWayland) are not supported.";
    if (environment("DISPLAY").empty())
        return "VESKARO Voice は X11 のディスプレイが必要です（DISPLAY が設定されていません）。\n"
               "VESKARO Voice needs an X11 display; DISPLAY is not set.";
    return std::nullopt;
}

} // namespace veskaro::platform::linux_impl
