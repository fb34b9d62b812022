#include "onboarding/OnboardingStep.h"

namespace veskaro {

namespace {

struct StepInfo {
    std::string_view caseName;
    std::string_view label;
};

constexpr std::array<StepInfo, 7> steps { {
    { "welcome", "ようこそ" },
    { "microphone", "マイク" },
    { "accessibility", "文字の入力" },
    { "globeKey", "fnキー" },
    { "keys", "キーの使い方" },
    { "practice", "試してみる" },
    { "done", "完了" },
} };

} // namespace

std::optional<OnboardingStep> onboardingStep(int raw)
{
    if (raw < 0 || raw >= static_cast<int>(steps.size()))
        return std::nullopt;
    return static_cast<OnboardingStep>(raw);
}

std::string_view caseName(OnboardingStep step) { return steps[static_cast<std::size_t>(step)].caseName; }

std::string_view label(OnboardingStep step) { return steps[static_cast<std::size_t>(step)].label; }

} // namespace veskaro
