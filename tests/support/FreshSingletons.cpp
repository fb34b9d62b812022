#include "support/FreshSingletons.h"

#include "bar/HUD.h"
#include "insertion/DirectTextInput.h"
#include "onboarding/OnboardingWindowController.h"
#include "platform/UserDefaults.h"
#include "settings/VoiceSettingsWindowController.h"

namespace veskaro::test {

void FreshSingletons::reset()
{
    DirectTextInput::resetState();
    if (!platform::Installed<platform::UserDefaults>::available())
        return;
    HUD::shared().setRequestObserver({});
    HUD::shared().setPanelFactory({});
    VoiceSettingsWindowController::shared().close();
    OnboardingWindowController::shared().startOver();
    OnboardingWindowController::shared().setWindowFactory({});
}

} // namespace veskaro::test
