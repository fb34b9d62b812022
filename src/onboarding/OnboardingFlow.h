#pragma once

namespace veskaro::OnboardingFlow {

inline constexpr long long version = 1;

// At a normal launch: the guide when it was never completed and the device has no token yet.
inline bool shouldShowAtLaunch(long long completedVersion, bool hasDeviceToken)
{
    return completedVersion <= 0 && !hasDeviceToken;
}

} // namespace veskaro::OnboardingFlow
