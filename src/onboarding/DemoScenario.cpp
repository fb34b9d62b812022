#include "onboarding/DemoScenario.h"

namespace veskaro {

namespace {

struct ScenarioInfo {
    std::string_view rawValue;
    double duration;
    std::string_view question; // empty: none
    std::string_view sampleText;
    double stillTime;
};

constexpr std::array<ScenarioInfo, 5> scenarios { {
    { "holdToTalk", 8.0, "明日の打ち合わせ、何時からにしますか？", "明日の打ち合わせは10時からでお願いします。", 2.0 },
    { "handsFree", 9.4, "資料はいつごろもらえそうですか？", "資料は今日中にお送りします。確認できたら連絡ください。",
        3.0 },
    { "cancel", 7.0, "明日の打ち合わせ、何時からにしますか？", "", 3.6 },
    { "pasteLast", 6.5, "", "明日の打ち合わせは10時からでお願いします。", 3.0 },
    { "barClick", 10.0, "はじめまして！", "こんにちは。", 3.2 },
} };

const ScenarioInfo& info(DemoScenario scenario) { return scenarios[static_cast<std::size_t>(scenario)]; }

} // namespace

std::optional<DemoScenario> demoScenario(std::string_view raw)
{
    for (DemoScenario scenario : allDemoScenarios)
        if (info(scenario).rawValue == raw)
            return scenario;
    return std::nullopt;
}

std::string_view rawValue(DemoScenario scenario) { return info(scenario).rawValue; }
double duration(DemoScenario scenario) { return info(scenario).duration; }

std::optional<std::string_view> question(DemoScenario scenario)
{
    if (info(scenario).question.empty())
        return std::nullopt;
    return info(scenario).question;
}

std::string_view sampleText(DemoScenario scenario) { return info(scenario).sampleText; }
double stillTime(DemoScenario scenario) { return info(scenario).stillTime; }

} // namespace veskaro
