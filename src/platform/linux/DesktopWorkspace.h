#pragma once

#include "platform/Workspace.h"

#include <string>
#include <vector>

namespace veskaro::platform::linux_impl {

using Arguments = std::vector<std::string>;

// The desktop commands that open a settings pane, those of `currentDesktop` (as in
// XDG_CURRENT_DESKTOP, "ubuntu:GNOME") first. Empty for panes without a counterpart.
std::vector<Arguments> settingsCommands(
    const std::string& paneId, const std::optional<std::string>& anchor, const std::string& currentDesktop);

// Starts a program found on `searchPath` (colon-separated) with these arguments, without a shell, and
// reaps it in the background. False when it is not found or cannot be started.
bool spawnDetached(const Arguments& arguments, const std::string& searchPath);

// Settings panes through the desktop's settings programs, URLs through xdg-open, applications through
// their desktop entries.
class DesktopWorkspace final : public Workspace {
public:
    bool openSettingsPane(const std::string& paneId, const std::optional<std::string>& anchor) override;
    bool openURL(const std::string& url) override;
    // Notes is the default application for plain text, started as its desktop entry says.
    bool openApplication(const std::string& bundlePath) override;
};

} // namespace veskaro::platform::linux_impl
