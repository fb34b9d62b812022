#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace veskaro {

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

// The case name: "welcome", "microphone", ..., "done".
std::string_view caseName(OnboardingStep step);

enum class DemoScenario {
    holdToTalk,
    handsFree,
    cancel,
    pasteLast,
    barClick,
};

// "holdToTalk", "handsFree", "cancel", "pasteLast", "barClick"; none for any other text.
std::optional<DemoScenario> demoScenario(std::string_view rawValue);

} // namespace veskaro
