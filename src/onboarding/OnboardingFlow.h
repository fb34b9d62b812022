#pragma once

#include "onboarding/OnboardingStatus.h"
#include "onboarding/OnboardingStep.h"

#include <optional>
#include <vector>

// The guide's rules: pure functions of a step and status snapshots.
namespace veskaro::OnboardingFlow {

// The edition of the guide; closing it stores this under "onboarding_version".
inline constexpr long long version = 1;

// At a normal launch: the guide when it was never completed (0 or less) and no device token is stored.
inline bool shouldShowAtLaunch(long long completedVersion, bool hasDeviceToken)
{
    return completedVersion <= 0 && !hasDeviceToken;
}

// Whether the primary button may move on from the step.
bool canContinue(OnboardingStep step, const OnboardingStatus& status);
// Whether the fact the step asks for turned from missing to present between the two snapshots.
bool shouldAutoAdvance(OnboardingStep step, const OnboardingStatus& before, const OnboardingStatus& after);
// Forward, skipping the permission and setting steps already in place; none after done.
std::optional<OnboardingStep> next(OnboardingStep step, const OnboardingStatus& status);
// Back, without skipping, except that the globe-key step is left out while fn is not bound.
std::optional<OnboardingStep> previous(OnboardingStep step, const OnboardingStatus& status);
// The steps the progress indicator counts: all but done, the globe key only while fn is bound.
std::vector<OnboardingStep> visibleSteps(const OnboardingStatus& status);

} // namespace veskaro::OnboardingFlow
