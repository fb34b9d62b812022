#pragma once

#include "onboarding/OnboardingStep.h"

#include <optional>
#include <string>
#include <vector>

namespace veskaro {

// The first-run guide's window. A placeholder until the guide is built: it keeps the state the
// controller asks about (shown, step, practice) and draws no window. Main thread.
class OnboardingWindowController {
public:
    static OnboardingWindowController& shared();

    void show(OnboardingStep step = OnboardingStep::welcome);
    // True only while the window is visible, key and on the practice step.
    bool isTakingPractice() const;
    void receivePractice(const std::string& text);
    void preview(OnboardingStep step, std::optional<DemoScenario> keyDemo, std::optional<std::string> practiceText,
        std::optional<int> screen);
    // Whenever the window closes: the guide counts as completed.
    void windowWillClose();
    // Another window took the keyboard focus.
    void windowDidResignKey() { key_ = false; }

    bool isShown() const { return visible_; }
    std::optional<OnboardingStep> step() const { return step_; }
    std::optional<DemoScenario> demo() const { return demo_; }
    const std::vector<std::string>& practiceReceived() const { return practice_; }

private:
    OnboardingWindowController() = default;

    bool visible_ = false;
    bool key_ = false;
    std::optional<OnboardingStep> step_;
    std::optional<DemoScenario> demo_;
    std::vector<std::string> practice_;
};

} // namespace veskaro
