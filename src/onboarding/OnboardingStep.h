#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace veskaro {

// The guide's steps; the raw value is the order in the guide.
enum class OnboardingStep {
    welcome = 0,
    microphone,
    accessibility,
    globeKey,
    keys,
    practice,
    done,
};

inline constexpr std::array<OnboardingStep, 7> allOnboardingSteps { OnboardingStep::welcome, OnboardingStep::microphone,
    OnboardingStep::accessibility, OnboardingStep::globeKey, OnboardingStep::keys, OnboardingStep::practice,
    OnboardingStep::done };

// 0 to 6; none for any other number.
std::optional<OnboardingStep> onboardingStep(int rawValue);
inline int rawValue(OnboardingStep step) { return static_cast<int>(step); }
// The case name: "welcome", "microphone", ..., "done".
std::string_view caseName(OnboardingStep step);
// The step's title: "ようこそ", "マイク", ...
std::string_view label(OnboardingStep step);

} // namespace veskaro
