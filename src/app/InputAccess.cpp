#include "app/InputAccess.h"

#include "platform/AccessibilityTrust.h"
#include "platform/Workspace.h"

namespace veskaro::InputAccess {

namespace {
bool promptedThisRun = false; // main thread only
}

bool isAccessibilityTrusted(bool prompt) { return platform::accessibilityTrust().isProcessTrusted(prompt); }

void openAccessibilitySettings()
{
    if (!promptedThisRun) {
        promptedThisRun = true;
        isAccessibilityTrusted(true);
    }
    platform::workspace().openSettingsPane("com.apple.preference.security", "Privacy_Accessibility");
}

bool prompted() { return promptedThisRun; }

} // namespace veskaro::InputAccess
