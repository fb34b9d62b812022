#include "onboarding/PracticeTask.h"

#include "onboarding/OnboardingText.h"

#include <algorithm>

namespace veskaro {

const PracticeTask& PracticeTask::hello()
{
    static const PracticeTask task { "こんにちは", { "こんにちは", "こんにちわ", "今日は" } };
    return task;
}

const PracticeTask& PracticeTask::cleanup()
{
    static const PracticeTask task { "えーと、明日の打ち合わせは10時、いや11時からでお願いします", { "11時", "十一時" },
        { "えーと", "えっと", "いや" } };
    return task;
}

std::string PracticeTask::normalize(const std::string& text) { return OnboardingText::practiceForm(text); }

PracticeTask::Result PracticeTask::evaluate(const std::string& text) const
{
    const std::string said = normalize(text);
    if (said.empty())
        return Result::empty;
    auto appears = [&](const std::string& piece) { return said.find(normalize(piece)) != std::string::npos; };
    const bool matched = std::any_of(accepted.begin(), accepted.end(), appears);
    if (std::any_of(removed.begin(), removed.end(), appears))
        return Result::different;
    return matched ? Result::matched : Result::different;
}

} // namespace veskaro
