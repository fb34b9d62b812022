#pragma once

#include "platform/Installed.h"

#include <optional>
#include <string>

namespace veskaro::platform {

// Opening things in the user's desktop. Every answer says whether something was started; nothing is
// shown to the user on failure.
class Workspace {
public:
    virtual ~Workspace() = default;
    // A System Settings pane by its identifier ("com.apple.preference.security") and optional anchor
    // ("Privacy_Accessibility"). False when the pane is unknown or no settings program could be started.
    virtual bool openSettingsPane(const std::string& paneId, const std::optional<std::string>& anchor) = 0;
    // A URL in the user's default application; "x-apple.systempreferences:<pane>[?<anchor>]" opens a
    // settings pane as above. False for text that is not an absolute URL or when nothing could be started.
    virtual bool openURL(const std::string& url) = 0;
    // An application by its bundle path ("/System/Applications/Notes.app"), or the desktop's own
    // application for that purpose. False when there is none or it could not be started.
    virtual bool openApplication(const std::string& bundlePath) = 0;
};

inline Workspace& workspace() { return Installed<Workspace>::get(); }

} // namespace veskaro::platform
