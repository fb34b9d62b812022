#pragma once

#include "platform/Installed.h"

#include <cstdint>
#include <optional>
#include <string>

namespace veskaro::platform {

// The running applications as the workspace sees them (NSWorkspace / NSRunningApplication). On Linux
// the frontmost application is the owner of the active window (EWMH _NET_ACTIVE_WINDOW → _NET_WM_PID,
// or XRes when the property is missing).
class FrontmostApplication {
public:
    virtual ~FrontmostApplication() = default;

    // The process id of the application the user is working in; nothing when there is none (no active
    // window, or its process cannot be found).
    virtual std::optional<std::int32_t> frontmostPid() = 0;
    // The bundle identifier of a running application; nothing when the process is unknown or has none.
    // On Linux derived from WM_CLASS / the desktop file and mapped onto the identifiers the engine
    // knows (google-chrome → "com.google.chrome", chromium → "org.chromium.chromium", code →
    // "com.microsoft.vscode", code-insiders → "com.microsoft.vscodeinsiders", slack →
    // "com.tinyspeck.slackmacgap", notion → "notion.id"); otherwise the lower-cased WM_CLASS.
    virtual std::optional<std::string> bundleIdentifier(std::int32_t pid) = 0;
    // The process id of this application (its own windows may be frontmost).
    virtual std::int32_t currentPid() = 0;
};

inline FrontmostApplication& frontmostApplication() { return Installed<FrontmostApplication>::get(); }

} // namespace veskaro::platform
