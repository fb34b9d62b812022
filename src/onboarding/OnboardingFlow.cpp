#include "onboarding/OnboardingFlow.h"

namespace veskaro::OnboardingFlow {

using S = OnboardingStep;

bool canContinue(OnboardingStep step, const OnboardingStatus& status)
{
    switch (step) {
    case S::microphone:
        return status.microphoneAuthorized;
    case S::accessibility:
        return status.accessibilityTrusted;
    case S::globeKey:
        return status.globeKeyReady();
    case S::practice:
        return status.practiceDone;
    case S::welcome:
    case S::keys:
    case S::done:
        break;
    }
    return true;
}

bool shouldAutoAdvance(OnboardingStep step, const OnboardingStatus& before, const OnboardingStatus& after)
{
    switch (step) {
    case S::microphone:
        return !before.microphoneAuthorized && after.microphoneAuthorized;
    case S::accessibility:
        return !before.accessibilityTrusted && after.accessibilityTrusted;
    case S::globeKey:
        return before.usesFn && !before.globeKeyOK && after.globeKeyReady();
    default:
        return false;
    }
}

std::optional<OnboardingStep> next(OnboardingStep step, const OnboardingStatus& status)
{
    // The permission and setting steps after `step`, each skipped while its fact holds.
    auto firstMissingFrom = [&](S from) {
        if (from <= S::microphone && !status.microphoneAuthorized)
            return S::microphone;
        if (from <= S::accessibility && !status.accessibilityTrusted)
            return S::accessibility;
        if (from <= S::globeKey && !status.globeKeyReady())
            return S::globeKey;
        return S::keys;
    };
    switch (step) {
    case S::welcome:
        return firstMissingFrom(S::microphone);
    case S::microphone:
        return firstMissingFrom(S::accessibility);
    case S::accessibility:
        return firstMissingFrom(S::globeKey);
    case S::globeKey:
        return S::keys;
    case S::keys:
        return S::practice;
    case S::practice:
        return S::done;
    case S::done:
        break;
    }
    return std::nullopt;
}

std::optional<OnboardingStep> previous(OnboardingStep step, const OnboardingStatus& status)
{
    switch (step) {
    case S::welcome:
        return std::nullopt;
    case S::microphone:
        return S::welcome;
    case S::accessibility:
        return S::microphone;
    case S::globeKey:
        return S::accessibility;
    case S::keys:
        return status.usesFn ? S::globeKey : S::accessibility;
    case S::practice:
        return S::keys;
    case S::done:
        return S::practice;
    }
    return std::nullopt;
}

std::vector<OnboardingStep> visibleSteps(const OnboardingStatus& status)
{
    std::vector<OnboardingStep> steps;
    for (OnboardingStep step : allOnboardingSteps)
        if (step != S::done && (step != S::globeKey || status.usesFn))
            steps.push_back(step);
    return steps;
}

} // namespace veskaro::OnboardingFlow
