#include "onboarding/GuideFixture.h"

#include "bar/VoiceHUDLayout.h"
#include "onboarding/DemoPlayer.h"

namespace veskaro {
namespace {

using namespace test;
using P = VoiceHUDPhase;

using Player = GuideTest;

TEST_F(Player, AFrozenClockShowsOneMomentAndRunsNothing)
{
    DemoClock::frozen = 4.2;
    DemoPlayer player(DemoScenario::holdToTalk);
    EXPECT_EQ(player.time(), 4.2);
    EXPECT_EQ(player.frame().caption, "カーソルの場所に入力");
    EXPECT_EQ(player.hud().phase(), P::done);
    EXPECT_EQ(player.hud().width(), 60);
    EXPECT_TRUE(player.hud().demo);
    player.start();
    EXPECT_FALSE(player.isRunning());
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST_F(Player, ReducedMotionShowsTheStillMomentOfTheCanceledBar)
{
    motion.reduce = true;
    DemoPlayer player(DemoScenario::cancel);
    EXPECT_EQ(player.time(), 3.6);
    EXPECT_EQ(player.hud().phase(), P::warning);
    EXPECT_EQ(player.hud().message(), "録音を取り消しました（送っていません）");
    EXPECT_EQ(player.hud().tint(), HUD::warnColor());
    const VoiceHUDSize size = VoiceHUDLayout::size(P::warning, player.hud().message(), 380);
    EXPECT_EQ(player.hud().width(), size.width);
    EXPECT_EQ(player.hud().height(), size.height);
    EXPECT_LE(player.hud().width(), 380);
    player.start();
    EXPECT_FALSE(player.isRunning());

    DemoClock::frozen = 0.5;
    DemoPlayer frozen(DemoScenario::cancel);
    EXPECT_EQ(frozen.time(), 0.5) << "a frozen time wins over reduced motion";
}

TEST_F(Player, ARunningPlayerDrivesItsBarThroughThePhases)
{
    DemoPlayer player(DemoScenario::holdToTalk);
    EXPECT_EQ(player.hud().phase(), P::idle);
    EXPECT_EQ(player.hud().width(), 88);
    EXPECT_EQ(player.hud().height(), 30);
    player.start();
    player.start();
    EXPECT_EQ(clock.pendingCount(), 1u) << "one timer";

    clock.advance(0.95);
    EXPECT_EQ(player.hud().phase(), P::recording);
    EXPECT_EQ(player.hud().width(), 180);
    EXPECT_EQ(player.hud().height(), 48);
    EXPECT_EQ(player.frame().pressed, std::set<DemoKeyRole> { DemoKeyRole::activate });
    const auto levels = player.hud().levels();
    clock.advance(0.1);
    EXPECT_NE(player.hud().levels(), levels) << "the meter moves while recording";

    clock.advance(2.3);
    EXPECT_EQ(player.hud().phase(), P::processing);
    const auto frozenLevels = player.hud().levels();
    clock.advance(0.2);
    EXPECT_EQ(player.hud().levels(), frozenLevels) << "not updated once recording ends";

    player.stop();
    EXPECT_EQ(clock.pendingCount(), 0u);
    clock.advance(1);
    player.start();
    clock.advance(0.1);
    EXPECT_LT(player.time(), 0.2) << "a restart begins again at 0";
    EXPECT_EQ(player.hud().phase(), P::idle);
}

TEST_F(Player, TheCanceledMessageGoesWithItsPhase)
{
    DemoPlayer player(DemoScenario::cancel);
    player.apply(3.1);
    EXPECT_EQ(player.hud().message(), DemoPlayer::canceledMessage);
    player.apply(5.0);
    EXPECT_EQ(player.hud().phase(), P::idle);
    EXPECT_EQ(player.hud().message(), "");
    EXPECT_EQ(player.hud().tint(), HUD::successColor());
    EXPECT_EQ(player.hud().width(), 88);
}

TEST_F(Player, FieldsFollowTheFrameOnlyWhenItChanges)
{
    DemoPlayer player(DemoScenario::barClick);
    int changes = 0;
    std::vector<VoiceHUDField> fields;
    auto subscription = player.hud().observe([&](VoiceHUDField field) { fields.push_back(field); });
    player.onChange = [&] { ++changes; };
    player.apply(0.2);
    player.apply(0.3);
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(fields.empty()) << "the idle bar with its ring stays as it was";
    player.apply(1.7);
    EXPECT_TRUE(player.hud().handsFree());
    EXPECT_FALSE(player.hud().attention());
}

} // namespace
} // namespace veskaro
