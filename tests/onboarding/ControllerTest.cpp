#include "onboarding/GuideFixture.h"

#include "onboarding/OnboardingFlow.h"

namespace veskaro {
namespace {

using namespace test;
using S = OnboardingStep;
using R = PracticeTask::Result;

using GuideController = GuideTest;

TEST_F(GuideController, OneWindowMovesToEachRequestedStep)
{
    EXPECT_FALSE(controller().isTakingPractice()) << "no window yet";
    controller().show();
    controller().show(S::practice);
    EXPECT_EQ(windows.made, 1);
    EXPECT_TRUE(controller().isShown());
    EXPECT_EQ(model().step(), S::practice);
    EXPECT_TRUE(model().isPolling());
    EXPECT_TRUE(controller().isTakingPractice());

    windows.last->resignKey(); // another application is frontmost
    EXPECT_FALSE(controller().isTakingPractice());
    controller().show(S::keys);
    EXPECT_FALSE(controller().isTakingPractice()) << "not on the practice step";
}

TEST_F(GuideController, ClosingOnAnyStepCompletesTheGuideAndKeepsItsState)
{
    controller().show(S::practice);
    controller().receivePractice("こんにちは");
    windows.last->close();
    EXPECT_EQ(ConfigStore::onboardingVersion(), OnboardingFlow::version);
    EXPECT_FALSE(controller().isTakingPractice());
    EXPECT_FALSE(model().isPolling());
    EXPECT_FALSE(attention());

    controller().show(S::practice);
    EXPECT_EQ(windows.made, 1) << "the same window again";
    EXPECT_EQ(model().helloResult(), R::matched);
}

TEST_F(GuideController, APreviewHandsEachPieceToThePracticeAndCentresOnAScreenThatExists)
{
    controller().preview(
        S::practice, DemoScenario::pasteLast, "こんにちは|明日の打ち合わせは11時からでお願いします", 0);
    EXPECT_EQ(model().keyDemo(), DemoScenario::pasteLast);
    EXPECT_EQ(model().helloResult(), R::matched);
    EXPECT_EQ(model().cleanupResult(), R::matched);
    EXPECT_EQ(model().practiceText(), "こんにちは\n明日の打ち合わせは11時からでお願いします");
    EXPECT_EQ(windows.last->centredOn, 0);

    controller().startOver();
    controller().preview(S::practice, std::nullopt, "||", std::nullopt);
    EXPECT_EQ(model().helloResult(), std::nullopt);
    EXPECT_EQ(model().practiceText(), "");
    EXPECT_EQ(model().keyDemo(), DemoScenario::holdToTalk);

    for (int screen : { 1, -1, 2 }) {
        windows.last->screens = 2;
        windows.last->centredOn.reset();
        controller().preview(S::welcome, std::nullopt, std::nullopt, screen);
        EXPECT_EQ(windows.last->centredOn, screen == 1 ? std::optional(1) : std::nullopt) << screen;
    }
}

} // namespace
} // namespace veskaro
