#pragma once

#include "onboarding/DemoScenario.h"
#include "onboarding/OnboardingModel.h"
#include "onboarding/OnboardingStep.h"
#include "onboarding/OnboardingWindow.h"

#include <memory>
#include <optional>
#include <string>

namespace veskaro {

// The first-run guide's one window and its model, kept for the whole run: closing the window only
// hides it and records the guide as completed; the model, the chosen demonstration and the practice
// results stay. While the guide takes the practice step, the application hands it the dictations
// instead of inserting them. Main thread only.
class OnboardingWindowController {
public:
    static OnboardingWindowController& shared();

    // Where the window comes from; without a factory the guide keeps its state but shows no window.
    // A window made earlier is dropped.
    void setWindowFactory(OnboardingWindowFactory factory);

    // Made on first use (it reads the live state of the system).
    OnboardingModel& model();

    void show(OnboardingStep step = OnboardingStep::welcome);
    // True only while the window is on screen, key, and on the practice step.
    bool isTakingPractice() const;
    void receivePractice(const std::string& text);
    // The preview launch: the demonstration, the step, practice dictations split at "|", and the screen
    // to centre the window on.
    void preview(OnboardingStep step, std::optional<DemoScenario> keyDemo, std::optional<std::string> practiceText,
        std::optional<int> screen);
    // Whenever the window closes: the model stops and the guide counts as completed.
    void windowWillClose();

    bool isShown() const { return window_ && window_->isVisible(); }
    OnboardingWindow* window() const { return window_.get(); }

    // Closes the window and forgets the window and the model, so that the guide starts over as at
    // launch.
    void startOver();

private:
    OnboardingWindowController() = default;
    void bringToFront();

    OnboardingWindowFactory factory_;
    std::unique_ptr<OnboardingModel> model_;
    std::unique_ptr<OnboardingWindow> window_;
};

} // namespace veskaro
