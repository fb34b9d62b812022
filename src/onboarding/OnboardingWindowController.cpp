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

void OnboardingWindowController::setWindowFactory(OnboardingWindowFactory factory)
{
    factory_ = std::move(factory);
    window_.reset();
}

OnboardingModel& OnboardingWindowController::model()
{
    if (!model_) {
        model_ = std::make_unique<OnboardingModel>();
        // The controller is the run's one instance and outlives the model's callbacks.
        model_->bringToFront = [this] { bringToFront(); };
        model_->onFinish = [this] {
            if (window_)
                window_->close();
        };
    }
    return *model_;
}

void OnboardingWindowController::bringToFront()
{
    if (platform::Installed<platform::Application>::available())
        platform::application().activate();
    if (window_)
        window_->present();
}

void OnboardingWindowController::show(OnboardingStep step)
{
    VoiceSettingsWindowController::shared().installEditMenuIfNeeded();
    OnboardingModel& guide = model();
    if (!window_ && factory_)
        window_ = factory_(guide, [this] { windowWillClose(); });
    guide.go(step);
    guide.start();
    bringToFront();
}

bool OnboardingWindowController::isTakingPractice() const
{
    return window_ && window_->isVisible() && window_->isKey() && model_ && model_->step() == OnboardingStep::practice;
}

void OnboardingWindowController::receivePractice(const std::string& text) { model().receivePractice(text); }

void OnboardingWindowController::preview(OnboardingStep step, std::optional<DemoScenario> keyDemo,
    std::optional<std::string> practiceText, std::optional<int> screen)
{
    if (keyDemo)
        model().setKeyDemo(*keyDemo);
    show(step);
    if (practiceText) {
        std::string::size_type start = 0;
        while (true) {
            const auto bar = practiceText->find('|', start);
            receivePractice(practiceText->substr(start, bar == std::string::npos ? std::string::npos : bar - start));
            if (bar == std::string::npos)
                break;
            start = bar + 1;
        }
    }
    if (screen && window_ && *screen >= 0 && *screen < window_->screenCount())
        window_->centreOnScreen(*screen);
}

void OnboardingWindowController::windowWillClose()
{
    if (model_)
        model_->stop();
    ConfigStore::setOnboardingVersion(OnboardingFlow::version);
}

void OnboardingWindowController::startOver()
{
    if (window_ && window_->isVisible())
        window_->close();
    window_.reset();
    model_.reset();
}

} // namespace veskaro
