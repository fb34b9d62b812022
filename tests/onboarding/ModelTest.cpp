#include "onboarding/GuideFixture.h"

#include "keys/KeyCombo.h"
#include "onboarding/OnboardingFlow.h"

namespace veskaro {
namespace {

using namespace test;
using S = OnboardingStep;
using Mic = platform::MicrophoneAuthorization;
using R = PracticeTask::Result;

using GuideModel = GuideTest;

TEST_F(GuideModel, ANewlyGrantedMicrophoneMovesOnAfterTheDelayWithoutComingForward)
{
    microphone.status = Mic::denied;
    controller().show(S::microphone);
    const int presents = windows.last->presents;
    clock.advance(2 * OnboardingModel::pollInterval);
    EXPECT_EQ(model().step(), S::microphone) << "nothing changed: no advance";

    microphone.status = Mic::authorized;
    clock.advance(OnboardingModel::pollInterval);
    EXPECT_EQ(model().microphone(), Mic::authorized);
    EXPECT_TRUE(model().hasPendingAutoAdvance());
    clock.advance(OnboardingModel::autoAdvanceDelay - 0.05);
    EXPECT_EQ(model().step(), S::microphone);
    clock.advance(0.1);
    // Accessibility is trusted and the globe key does nothing here, so both are skipped.
    EXPECT_EQ(model().step(), S::keys);
    EXPECT_EQ(windows.last->presents, presents) << "the microphone step does not bring the guide forward";
}

TEST_F(GuideModel, ANewlyTrustedApplicationComesForwardAtOnceAndMovesOnLater)
{
    trust.trusted = false;
    controller().show(S::accessibility);
    const int presents = windows.last->presents;
    const int activations = application.activations;
    trust.trusted = true;
    clock.advance(OnboardingModel::pollInterval);
    EXPECT_EQ(windows.last->presents, presents + 1);
    EXPECT_EQ(application.activations, activations + 1);
    EXPECT_EQ(model().step(), S::accessibility);
    clock.advance(OnboardingModel::autoAdvanceDelay);
    EXPECT_EQ(model().step(), S::keys);
}

TEST_F(GuideModel, APermissionGrantedBeforehandOrAStepLeftMeanwhileDoesNotMoveOn)
{
    controller().show(S::microphone); // already authorised
    clock.advance(5);
    EXPECT_EQ(model().step(), S::microphone);

    microphone.status = Mic::denied;
    clock.advance(OnboardingModel::pollInterval);
    microphone.status = Mic::authorized;
    clock.advance(OnboardingModel::pollInterval);
    ASSERT_TRUE(model().hasPendingAutoAdvance());
    model().goBack(); // 戻る
    EXPECT_FALSE(model().hasPendingAutoAdvance());
    clock.advance(OnboardingModel::autoAdvanceDelay + 1);
    EXPECT_EQ(model().step(), S::welcome);
}

TEST_F(GuideModel, ClosingStopsThePollAndThePendingAdvance)
{
    trust.trusted = false;
    controller().show(S::accessibility);
    EXPECT_TRUE(model().isPolling());
    trust.trusted = true;
    clock.advance(OnboardingModel::pollInterval);
    windows.last->close();
    EXPECT_FALSE(model().isPolling());
    EXPECT_FALSE(model().hasPendingAutoAdvance());
    EXPECT_EQ(ConfigStore::onboardingVersion(), OnboardingFlow::version);
    clock.advance(5);
    EXPECT_EQ(model().step(), S::accessibility);
}

TEST_F(GuideModel, PracticeJudgesTheGreetingThenTheCleanupOnceAndKeepsEveryLine)
{
    controller().show(S::practice);
    EXPECT_TRUE(attention()) << "the ring points at the bar while the practice is open";

    model().receivePractice("。"); // only punctuation: judged, but not done
    EXPECT_EQ(model().helloResult(), R::empty);
    EXPECT_FALSE(model().status().practiceDone);
    EXPECT_FALSE(attention());

    model().setPracticeHelpShown(true);
    clock.advance(1);
    model().receivePractice("  こんにちは\n");
    EXPECT_EQ(model().helloResult(), R::matched) << "an empty result is judged again";
    EXPECT_EQ(model().practiceArrivedAt(), clock.uptime());
    EXPECT_FALSE(model().practiceHelpShown());
    EXPECT_TRUE(model().canContinue());

    model().receivePractice(" \n\t");
    EXPECT_EQ(model().practiceText(), "。\nこんにちは") << "blank dictations change nothing";

    model().receivePractice("明日の打ち合わせは11時からでお願いします");
    EXPECT_EQ(model().cleanupResult(), R::matched);
    model().receivePractice("こんばんは");
    EXPECT_EQ(model().helloResult(), R::matched);
    EXPECT_EQ(model().cleanupResult(), R::matched) << "the second task is judged once";
    EXPECT_EQ(model().practiceText(), "。\nこんにちは\n明日の打ち合わせは11時からでお願いします\nこんばんは");

    model().resetPractice();
    EXPECT_EQ(model().helloResult(), std::nullopt);
    EXPECT_EQ(model().cleanupResult(), std::nullopt);
    EXPECT_EQ(model().practiceText(), "");
    EXPECT_EQ(model().practiceArrivedAt(), OnboardingModel::distantPast);
    EXPECT_TRUE(attention());

    model().go(S::done);
    EXPECT_FALSE(attention());
}

TEST_F(GuideModel, TheAttentionRingFollowsThePracticeStepAndTheBar)
{
    ConfigStore::setShowFloatingBar(false);
    controller().show(S::keys);
    EXPECT_FALSE(attention());
    EXPECT_FALSE(model().floatingBarShown());
    model().go(S::practice);
    EXPECT_TRUE(attention());
    HUD::shared().setAttention(false);
    model().showFloatingBar();
    EXPECT_TRUE(ConfigStore::showFloatingBar());
    EXPECT_TRUE(model().floatingBarShown());
    EXPECT_TRUE(attention()) << "showing the bar points at it again";
    model().receivePractice("こんにちは");
    model().go(S::practice);
    EXPECT_FALSE(attention()) << "the practice is done";
    model().finish();
    EXPECT_FALSE(attention());
    EXPECT_FALSE(controller().isShown());
}

TEST_F(GuideModel, TheMicrophoneIsAskedForOnceAndOtherwiseItsSettingsOpen)
{
    microphone.status = Mic::notDetermined;
    controller().show(S::microphone);
    microphone.status = Mic::authorized; // the user allows it in the prompt
    model().requestMicrophone();
    EXPECT_TRUE(workspace.panes.empty());
    clock.runUntilIdle();
    EXPECT_EQ(model().microphone(), Mic::authorized) << "the answer refreshes the guide";

    for (Mic status : { Mic::denied, Mic::restricted, Mic::authorized }) {
        microphone.status = status;
        model().refresh();
        workspace.panes.clear();
        model().requestMicrophone();
        EXPECT_EQ(workspace.panes,
            (std::vector<FakeWorkspace::PaneRequest> { { "com.apple.preference.security", "Privacy_Microphone" } }));
    }
}

TEST_F(GuideModel, APreviewAsANewUserShowsNothingGranted)
{
    struct Case {
        std::vector<std::string> arguments;
        bool asNew;
    };
    for (const Case& c : { Case { { "x", "--ui-preview", "--as-new" }, true }, Case { { "x", "--as-new" }, false },
             Case { { "x", "--ui-preview" }, false } }) {
        platform::setLaunchArguments(c.arguments);
        controller().startOver();
        EXPECT_EQ(OnboardingModel::previewAsNew(), c.asNew);
        EXPECT_EQ(model().microphone(), c.asNew ? Mic::notDetermined : Mic::authorized);
        model().refresh();
        EXPECT_EQ(model().accessibilityTrusted(), !c.asNew);
    }
}

TEST_F(GuideModel, FinishingInNotesClosesTheGuideFirstAndIgnoresAFailedOpen)
{
    controller().show(S::done);
    workspace.failingApplications.insert(OnboardingModel::notesApplication);
    model().finishInNotes();
    EXPECT_FALSE(controller().isShown());
    EXPECT_EQ(ConfigStore::onboardingVersion(), 1);
    EXPECT_EQ(workspace.applications, std::vector<std::string> { OnboardingModel::notesApplication });
}

TEST_F(GuideModel, TheLastStepFinishesAndTheFlowSkipsSatisfiedSteps)
{
    controller().show(S::welcome);
    model().goNext();
    EXPECT_EQ(model().step(), S::keys);
    model().goBack();
    EXPECT_EQ(model().step(), S::globeKey) << "fn is bound by default";
    model().go(S::done);
    model().goNext();
    EXPECT_FALSE(controller().isShown());
}

TEST_F(GuideModel, KeycapsOfEachRoleComeFromTheBindings)
{
    const KeyCombo rightCommand = KeyCombo::rightCommand;
    const KeyCombo commandShiftK { { ModifierKey::command, ModifierKey::shift }, MacKeyCode { 40 } };
    struct Case {
        std::vector<KeyCombo> activate;
        std::vector<KeyCombo> handsFree;
        DemoKeyRole role;
        std::vector<std::string> caps;
    };
    const std::vector<Case> cases {
        { { KeyCombo::fn }, { KeyCombo::fnSpace }, DemoKeyRole::activate, { "fn" } },
        { { KeyCombo::fn }, { KeyCombo::fnSpace }, DemoKeyRole::handsFree, { "fn", "Space" } },
        { { rightCommand, KeyCombo::fn }, { KeyCombo::rightOption }, DemoKeyRole::activate, { "右⌘" } },
        { { rightCommand }, { KeyCombo::rightOption }, DemoKeyRole::handsFree, { "右⌥" } },
        // Modifiers in display order, whatever the set's order.
        { { commandShiftK }, { KeyCombo::fnSpace }, DemoKeyRole::activate, { "⇧", "⌘", "K" } },
        { { KeyCombo::fn }, { KeyCombo::fnSpace }, DemoKeyRole::cancel, { "esc" } },
        { { KeyCombo::fn }, { KeyCombo::fnSpace }, DemoKeyRole::pasteLast, { "⌃", "⌘", "V" } },
    };
    controller().show(S::keys);
    for (const Case& c : cases) {
        bind(c.activate, c.handsFree);
        model().refresh();
        EXPECT_EQ(model().caps(c.role), c.caps);
    }
    EXPECT_EQ(OnboardingModel::caps(KeyCombo::stored({ ModifierKey::leftOption, ModifierKey::rightOption }, {})),
        (std::vector<std::string> { "左⌥", "右⌥" }));
}

} // namespace
} // namespace veskaro
