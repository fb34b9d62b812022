#include "onboarding/OnboardingWindowController.h"

#include "config/ConfigStore.h"
#include "onboarding/OnboardingFlow.h"
#include "platform/Application.h"
#include "settings/VoiceSettingsWindowController.h"

namespace veskaro {

OnboardingWindowController& OnboardingWindowController::shared()
{
    static OnboardingWindowController* instance = new OnboardingWindowController;
    return *instance;
}

void OnboardingWindowController::show(OnboardingStep step)
{
    VoiceSettingsWindowController::shared().installEditMenuIfNeeded();
    visible_ = true;
    key_ = true;
    step_ = step;
    if (platform::Installed<platform::Application>::available())
        platform::application().activate();
}

bool OnboardingWindowController::isTakingPractice() const
{
    return visible_ && key_ && step_ == OnboardingStep::practice;
}

void OnboardingWindowController::receivePractice(const std::string& text) { practice_.push_back(text); }

void OnboardingWindowController::preview(OnboardingStep step, std::optional<DemoScenario> keyDemo,
    std::optional<std::string> practiceText, std::optional<int>)
{
    if (keyDemo)
        demo_ = keyDemo;
    show(step);
    if (!practiceText)
        return;
    std::string::size_type start = 0;
    while (true) {
        auto bar = practiceText->find('|', start);
        receivePractice(practiceText->substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
}

void OnboardingWindowController::windowWillClose()
{
    visible_ = false;
    key_ = false;
    ConfigStore::setOnboardingVersion(OnboardingFlow::version);
}

} // namespace veskaro
