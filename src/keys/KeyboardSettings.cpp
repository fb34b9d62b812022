#include "keys/KeyboardSettings.h"

#include "platform/Workspace.h"

namespace veskaro::KeyboardSettings {

bool globeKeyDoesNothing() { return true; }

void open()
{
    auto& workspace = platform::workspace();
    if (!workspace.openSettingsPane("com.apple.Keyboard-Settings.extension", std::nullopt))
        workspace.openSettingsPane("com.apple.preference.keyboard", std::nullopt);
}

} // namespace veskaro::KeyboardSettings
