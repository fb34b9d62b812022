#include "onboarding/OnboardingStep.h"

#include <utility>

namespace veskaro {

std::string_view caseName(OnboardingStep step)
{
    static constexpr std::array<std::string_view, 7> names { "welcome", "microphone", "accessibility", "globeKey",
        "keys", "practice", "done" };
    return names[static_cast<std::size_t>(step)];
}

std::optional<DemoScenario> demoScenario(std::string_view raw)
{
    static constexpr std::array<std::pair<std::string_view, DemoScenario>, 5> names { {
        { "holdToTalk", DemoScenario::holdToTalk },
        { "handsFree", DemoScenario::handsFree },
        { "cancel", DemoScenario::cancel },
        { "pasteLast", DemoScenario::pasteLast },
        { "barClick", DemoScenario::barClick },
    } };
    for (const auto& [name, scenario] : names)
        if (name == raw)
            return scenario;
    return std::nullopt;
}

} // namespace veskaro
