#include "onboarding/OnboardingFlow.h"
#include "onboarding/PracticeTask.h"

#include <gtest/gtest.h>

#include <vector>

namespace veskaro {
namespace {

using S = OnboardingStep;
using Flow = std::optional<OnboardingStep>;
namespace OF = OnboardingFlow;

// microphone, accessibility, usesFn, globeKeyOK, practiceDone
constexpr OnboardingStatus nothing { false, false, false, false, false };
constexpr OnboardingStatus micOnly { true, false, false, false, false };
constexpr OnboardingStatus granted { true, true, false, false, false };
constexpr OnboardingStatus fnUnset { true, true, true, false, false };
constexpr OnboardingStatus fnSet { true, true, true, true, false };
constexpr OnboardingStatus fnNothingGranted { false, false, true, false, false };

TEST(OnboardingFlow, ShowsAtLaunchOnlyWhenNeverCompletedAndNoToken)
{
    struct Case {
        long long version;
        bool token;
        bool shows;
    };
    for (Case c : { Case { 0, false, true }, Case { -3, false, true }, Case { 0, true, false },
             Case { 1, false, false }, Case { 7, false, false } })
        EXPECT_EQ(OF::shouldShowAtLaunch(c.version, c.token), c.shows) << c.version << " " << c.token;
}

TEST(OnboardingFlow, NextSkipsWhatIsInPlaceAndPreviousDoesNotExceptTheUnusedGlobeKey)
{
    struct Case {
        S step;
        OnboardingStatus status;
        Flow next;
        Flow previous;
    };
    const std::vector<Case> cases {
        { S::welcome, nothing, S::microphone, std::nullopt },
        { S::welcome, micOnly, S::accessibility, std::nullopt },
        { S::welcome, granted, S::keys, std::nullopt },
        { S::welcome, fnUnset, S::globeKey, std::nullopt },
        { S::welcome, fnSet, S::keys, std::nullopt },
        { S::microphone, nothing, S::accessibility, S::welcome },
        { S::microphone, granted, S::keys, S::welcome },
        { S::microphone, fnUnset, S::globeKey, S::welcome },
        { S::accessibility, nothing, S::keys, S::microphone },
        { S::accessibility, fnNothingGranted, S::globeKey, S::microphone },
        { S::accessibility, fnSet, S::keys, S::microphone },
        { S::globeKey, fnUnset, S::keys, S::accessibility },
        { S::keys, granted, S::practice, S::accessibility },
        { S::keys, fnSet, S::practice, S::globeKey },
        { S::keys, fnUnset, S::practice, S::globeKey },
        { S::practice, { true, true, false, false, true }, S::done, S::keys },
        { S::done, granted, std::nullopt, S::practice },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(caseName(c.step));
        EXPECT_EQ(OF::next(c.step, c.status), c.next);
        EXPECT_EQ(OF::previous(c.step, c.status), c.previous);
    }
}

TEST(OnboardingFlow, ContinuingNeedsTheStepsOwnFact)
{
    struct Case {
        S step;
        OnboardingStatus status;
        bool can;
    };
    const std::vector<Case> cases {
        { S::welcome, nothing, true },
        { S::microphone, nothing, false },
        { S::microphone, micOnly, true },
        { S::accessibility, micOnly, false },
        { S::accessibility, granted, true },
        { S::globeKey, fnUnset, false },
        { S::globeKey, fnSet, true },
        { S::globeKey, granted, true }, // fn unused: the setting does not matter
        { S::keys, nothing, true },
        { S::practice, granted, false },
        { S::practice, { false, false, false, false, true }, true },
        { S::done, nothing, true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(OF::canContinue(c.step, c.status), c.can) << caseName(c.step);
}

TEST(OnboardingFlow, AutoAdvanceOnlyWhenTheStepsFactTurnsPresent)
{
    struct Case {
        S step;
        OnboardingStatus before;
        OnboardingStatus after;
        bool advances;
    };
    const std::vector<Case> cases {
        { S::microphone, nothing, micOnly, true },
        { S::microphone, micOnly, micOnly, false }, // already granted
        { S::microphone, nothing, { false, true, false, false, false }, false }, // another fact
        { S::accessibility, micOnly, granted, true },
        { S::accessibility, granted, granted, false },
        { S::globeKey, fnUnset, fnSet, true },
        { S::globeKey, fnUnset, granted, true }, // fn no longer bound
        { S::globeKey, granted, { true, true, false, true, false }, false }, // fn was not bound
        { S::globeKey, fnSet, fnSet, false },
        { S::practice, granted, { true, true, false, false, true }, false },
        { S::welcome, nothing, granted, false },
        { S::keys, fnUnset, fnSet, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(OF::shouldAutoAdvance(c.step, c.before, c.after), c.advances) << caseName(c.step);
}

TEST(OnboardingFlow, VisibleStepsCountTheGlobeKeyOnlyWhileFnIsBound)
{
    EXPECT_EQ(OF::visibleSteps(granted),
        (std::vector<S> { S::welcome, S::microphone, S::accessibility, S::keys, S::practice }));
    EXPECT_EQ(OF::visibleSteps(fnSet),
        (std::vector<S> { S::welcome, S::microphone, S::accessibility, S::globeKey, S::keys, S::practice }));
    EXPECT_EQ(OF::visibleSteps(fnNothingGranted).size(), 6u);
}

TEST(OnboardingStep, RawValuesNamesAndLabels)
{
    for (int raw = 0; raw < 7; ++raw)
        EXPECT_EQ(rawValue(*onboardingStep(raw)), raw);
    EXPECT_EQ(onboardingStep(7), std::nullopt);
    EXPECT_EQ(onboardingStep(-1), std::nullopt);
    EXPECT_EQ(caseName(S::globeKey), "globeKey");
    EXPECT_EQ(label(S::accessibility), "文字の入力");
    EXPECT_EQ(label(S::done), "完了");
}

TEST(PracticeTask, JudgingNormalisesAndLooksForAcceptedAndRemovedPieces)
{
    using R = PracticeTask::Result;
    struct Case {
        const PracticeTask& task;
        const char* text;
        R result;
    };
    const PracticeTask& hello = PracticeTask::hello();
    const PracticeTask& cleanup = PracticeTask::cleanup();
    const std::vector<Case> cases {
        { hello, "こんにちは。", R::matched },
        { hello, "今日は", R::matched },
        { hello, "こんにちわ", R::matched },
        { hello, "こん★にち↑は😀", R::matched }, // symbols inside the piece are dropped
        { hello, "こんばんは", R::different },
        { hello, " 　、。\t\n", R::empty },
        { hello, "", R::empty },
        { hello, "「」！？", R::empty },
        { cleanup, "明日の打ち合わせは11時からでお願いします。", R::matched },
        { cleanup, "明日の打ち合わせは１１時からでお願いします。", R::matched }, // full-width digits
        { cleanup, "明日の打ち合わせは十一時から", R::matched },
        { cleanup, "11 時から", R::matched },
        { cleanup, "11\t時から", R::matched },
        { cleanup, "えーと、明日の打ち合わせは11時から", R::different },
        { cleanup, "10時、いや11時から", R::different },
        { cleanup, "11時からいやです", R::different }, // inside a longer word
        { cleanup, "明日の打ち合わせは10時から", R::different },
        { cleanup, "。", R::empty },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.task.evaluate(c.text), c.result) << c.text;
    EXPECT_EQ(PracticeTask::normalize("Ａｂｃ　１２３！"), "Abc123");
}

} // namespace
} // namespace veskaro
