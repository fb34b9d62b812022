#include "bar/HUD.h"
#include "config/ConfigStore.h"
#include "config/Modes.h"
#include "support/FakeBarPlatform.h"
#include "support/FakeUserDefaults.h"
#include "support/FakeVoiceHUDPresenter.h"
#include "support/VirtualDispatcher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace veskaro {
namespace {

using namespace test;
using P = VoiceHUDPhase;

// One bar controller of its own on the virtual clock, with a fake window on a 1440 × 875 visible frame.
class HUDTest : public ::testing::Test {
protected:
    HUDTest() { setModes(defaultModes()); }

    FakeVoiceHUDPresenter& panel() { return *panels.last; }
    const VoiceHUDModel& model() const { return hud->model(); }
    void advance(double seconds) { clock.advance(seconds); }
    // The window's size and place for a bar of this size in this phase, on the fake screen.
    static VoiceHUDRect windowFor(P phase, double width, double height)
    {
        const VoiceHUDSize margins = VoiceHUDLayout::insets(phase, width, height);
        const double w = width + 2 * margins.width, h = height + 2 * margins.height;
        return { 720 - w / 2, 25 + 875 - 10 - h, w, h };
    }
    VoiceHUDRect window() { return { panel().x, panel().y, panel().contentSize.width, panel().contentSize.height }; }

    VirtualDispatcher clock;
    ScopedInstall<platform::Dispatcher> installClock_ { clock };
    FakeUserDefaults defaults;
    ScopedInstall<platform::UserDefaults> installDefaults_ { defaults };
    FakeMouseEventMonitors mouse;
    ScopedInstall<platform::MouseEventMonitors> installMouse_ { mouse };
    FakeMotionPreference motion;
    ScopedInstall<platform::MotionPreference> installMotion_ { motion };
    FakeVoiceHUDPanels panels;
    std::shared_ptr<HUD> hud = HUD::create(panels.factory());
};

TEST_F(HUDTest, PhaseAndShownTextFollowTheColourTheTextAndOneMarker)
{
    struct Case {
        std::string text;
        platform::Color color;
        P phase;
        std::string shown;
    };
    const platform::Color accent = HUD::accent();
    for (const Case& c : {
             Case { "🎙 聞いています…", HUD::errorColor(), P::error, "聞いています…" },
             Case { "✅ 保存しました", HUD::warnColor(), P::warning, "保存しました" },
             Case { "整えています", HUD::warnColor(), P::warning, "整えています" },
             Case { "保存しました", HUD::successColor(), P::success, "保存しました" },
             Case { "✅ 右⌥ を押したまま話せます", accent, P::success, "右⌥ を押したまま話せます" },
             // The prefix test does not trim; cleaning does.
             Case { " ✅ 済み", accent, P::message, "済み" },
             Case { "\u3000✅ 済み\n", accent, P::message, "済み" },
             // Whole characters: a marker with another variation selector is another character.
             Case { "🎙\uFE0F 話せます", accent, P::message, "🎙\uFE0F 話せます" },
             Case { "🎙 話せます", accent, P::message, "話せます" },
             Case { "⚠ 注意", accent, P::message, "⚠ 注意" },
             Case { "⚠️\t注意", accent, P::message, "注意" },
             Case { "✅\uFE0F 済み", accent, P::message, "✅\uFE0F 済み" },
             // Only one marker goes; a symbol outside the list stays.
             Case { "✅ ⚠️ 注意", accent, P::success, "⚠️ 注意" },
             Case { "✅  ", accent, P::success, "" },
             Case { "⬇️ 更新をダウンロードしています", accent, P::message,
                 "⬇️ 更新をダウンロードしています" },
             // Line breaks are trimmed before the marker, only blanks after it.
             Case { "⏱\n次へ", accent, P::message, "\n次へ" },
             Case { "🎙 ハンズフリーで聞いています…", accent, P::recording,
                 "ハンズフリーで聞いています…" },
             Case { "録音中です", accent, P::recording, "録音中です" },
             Case { "✍️ 文章に整えています…", accent, P::processing, "文章に整えています…" },
             Case { "📖 単語登録を保存しました", accent, P::message, "単語登録を保存しました" },
         }) {
        SCOPED_TRACE(c.text);
        hud->show(c.text, c.color);
        EXPECT_EQ(model().phase(), c.phase);
        EXPECT_EQ(model().message(), c.shown);
        EXPECT_EQ(model().accessibilityText(), "VESKARO Voice、" + c.text) << "marker included";
        EXPECT_EQ(model().tint(), c.color);
    }
}

TEST_F(HUDTest, RecordingMessagesSayHandsFreeAndSilenceTheMeter)
{
    hud->show("🎙 ハンズフリーで聞いています…", HUD::accent());
    EXPECT_TRUE(model().handsFree());
    hud->updateLevel(0.5);
    hud->show("🎙 録音中", HUD::accent());
    EXPECT_FALSE(model().handsFree());
    EXPECT_EQ(model().levels(), VoiceHUDModel::silentLevels());
}

TEST_F(HUDTest, TheFloatingBarSettingDecidesOnlyRecordingProcessingAndIdle)
{
    struct Case {
        bool setting;
        std::string text;
        platform::Color color;
        bool presented;
    };
    hud->show("お知らせ", HUD::accent());
    for (const Case& c : {
             Case { false, "🎙 聞いています…", HUD::accent(), false },
             Case { false, "✍️ 文章に整えています…", HUD::accent(), false },
             Case { false, "⚠️ 失敗しました", HUD::warnColor(), true },
             Case { false, "お知らせ", HUD::accent(), true },
             Case { true, "🎙 聞いています…", HUD::accent(), true },
             Case { true, "✍️ 文章に整えています…", HUD::accent(), true },
         }) {
        SCOPED_TRACE(c.text + (c.setting ? " on" : " off"));
        ConfigStore::setShowFloatingBar(c.setting);
        hud->show("お知らせ", HUD::accent());
        ASSERT_TRUE(panel().visible);
        hud->show(c.text, c.color, 2.0);
        EXPECT_EQ(panel().visible, c.presented);
        EXPECT_EQ(model().accessibilityText(), "VESKARO Voice、" + c.text) << "the model is updated either way";
    }

    ConfigStore::setShowFloatingBar(false);
    hud->show("🎙 聞いています…", HUD::accent(), 1.0);
    advance(1.0);
    EXPECT_EQ(panel().fades.back().target, 0) << "its hide still runs";
    hud->showIdle();
    EXPECT_FALSE(panel().visible);
    ConfigStore::setShowFloatingBar(true);
    hud->showIdle();
    EXPECT_TRUE(panel().visible);
}

TEST_F(HUDTest, TheWindowSitsBottomCentreOnTheScreenUnderThePointer)
{
    hud->showIdle();
    ASSERT_EQ(panels.made, 1);
    EXPECT_EQ(window(), windowFor(P::idle, 88, 30));
    EXPECT_EQ(window().width, 134);
    EXPECT_EQ(window().height, 62);
    hud->show("🎙 聞いています…", HUD::accent());
    EXPECT_EQ(window(), windowFor(P::recording, 180, 48));
    EXPECT_EQ(window().width, 250);
    EXPECT_EQ(window().height, 84);

    // Another screen under the pointer: the next presentation moves there; a level update does not.
    panel().screen = VoiceHUDRect { 1440, 0, 1920, 1040 };
    hud->updateLevel(0.4);
    EXPECT_EQ(window(), windowFor(P::recording, 180, 48));
    hud->showDone(1.0);
    EXPECT_EQ(window(), (VoiceHUDRect { 1440 + 960 - 50, 1040 - 10 - 74, 100, 74 }));
    EXPECT_EQ(panels.made, 1) << "one window for the whole run";

    panel().screen.reset();
    const VoiceHUDRect before = window();
    hud->showIdle();
    EXPECT_EQ(window().x, before.x) << "without a screen the origin stays";
    EXPECT_EQ(window().width, 134);
}

TEST_F(HUDTest, TheScreenWidthLimitsTheWidestBars)
{
    struct Case {
        std::optional<double> screenWidth;
        double maximumWidth;
    };
    const std::string longText(400, 'x');
    for (const Case& c : { Case { 700, 580 }, Case { 500, 440 }, Case { 200, 160 }, Case { std::nullopt, 580 } }) {
        SCOPED_TRACE(c.maximumWidth);
        panels.screen = c.screenWidth ? std::optional(VoiceHUDRect { 0, 0, *c.screenWidth, 600 }) : std::nullopt;
        auto own = HUD::create(panels.factory());
        own->show(longText, HUD::warnColor());
        EXPECT_EQ(own->model().width(), c.maximumWidth);
        own->showAwaitingConfirmation("確定を待っています");
        EXPECT_EQ(own->model().width(), std::min(c.maximumWidth, 420.0));
        EXPECT_EQ(own->model().height(), 94);
    }
}

TEST_F(HUDTest, ALaterMessageReplacesAPendingHide)
{
    ConfigStore::setShowFloatingBar(false);
    hud->show("一つ目", HUD::accent(), 2.0);
    advance(1.0);
    hud->show("二つ目", HUD::accent());
    advance(5.0);
    EXPECT_TRUE(panel().visible);
    EXPECT_EQ(model().message(), "二つ目");
    EXPECT_TRUE(panel().fades.empty() || panel().fades.back().target == 1) << "the first hide never ran";
}

TEST_F(HUDTest, HidingReturnsToIdleOrFadesOut)
{
    ConfigStore::setShowFloatingBar(true);
    hud->show("⚠️ 失敗", HUD::warnColor(), 1.5);
    advance(1.5);
    EXPECT_EQ(model().phase(), P::idle) << "with the bar on: the idle bar at once";
    EXPECT_EQ(model().accessibilityText(), "VESKARO Voice、待機中。fn で音声入力");
    EXPECT_EQ(model().message(), "失敗") << "kept";
    EXPECT_TRUE(panel().visible);
    EXPECT_EQ(panel().fades.back().target, 1);

    ConfigStore::setShowFloatingBar(false);
    hud->show("⚠️ 失敗", HUD::warnColor());
    hud->hide();
    EXPECT_EQ(panel().fades.back().target, 0);
    EXPECT_EQ(panel().fades.back().seconds, 0.14);
    advance(0.13);
    EXPECT_TRUE(panel().visible);
    advance(0.02);
    EXPECT_FALSE(panel().visible) << "ordered out once faded";
    EXPECT_EQ(model().phase(), P::warning) << "the model is left as it was";

    // A show during the fade keeps the window.
    hud->show("⚠️ 失敗", HUD::warnColor());
    hud->hide();
    advance(0.07);
    hud->show("お知らせ", HUD::accent());
    EXPECT_EQ(panel().fades.back().target, 1);
    advance(1.0);
    EXPECT_TRUE(panel().visible);
}

TEST_F(HUDTest, AHiddenMessageStaysHiddenAndTheSwitchBringsTheIdleBar)
{
    ConfigStore::setShowFloatingBar(false);
    hud->show("✅ 保存しました", HUD::successColor(), 1.0);
    advance(1.2);
    ASSERT_FALSE(panel().visible);
    const int fronts = panel().orderFronts;
    hud->refreshVisibility();
    EXPECT_FALSE(panel().visible) << "a hidden message does not come back by itself";
    EXPECT_EQ(panel().orderFronts, fronts);

    ConfigStore::setShowFloatingBar(true);
    hud->refreshVisibility();
    EXPECT_TRUE(panel().visible);
    EXPECT_EQ(model().phase(), P::idle) << "the idle bar, not the old message";

    // Shown phases are shown again; with the bar off the idle and recording bars leave.
    ConfigStore::setShowFloatingBar(false);
    hud->showAwaitingConfirmation("確定を待っています");
    panel().orderOut();
    hud->refreshVisibility();
    EXPECT_TRUE(panel().visible) << "awaiting confirmation is presented whatever the setting";
    hud->show("🎙 聞いています…", HUD::accent());
    ConfigStore::setShowFloatingBar(true);
    hud->refreshVisibility();
    EXPECT_TRUE(panel().visible) << "switched on while recording";
    ConfigStore::setShowFloatingBar(false);
    hud->refreshVisibility();
    EXPECT_FALSE(panel().visible);
}

TEST_F(HUDTest, TheLevelMeterTakesFiniteClampedValuesOnlyWhileRecording)
{
    hud->updateLevel(0.5);
    EXPECT_EQ(model().levels(), VoiceHUDModel::silentLevels()) << "not recording";

    hud->show("🎙 聞いています…", HUD::accent());
    std::vector<VoiceHUDAnimation> animations;
    auto subscription = model().observe([&](VoiceHUDField field) {
        if (field == VoiceHUDField::levels)
            animations.push_back(model().animation());
    });
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (double level : { 0.1, nan, 1.7, -0.2, inf, 0.2, 0.3, 0.4, 0.5, 0.6 })
        hud->updateLevel(level);
    EXPECT_EQ(model().levels(), (std::vector<double> { 0.0, 1.0, 0.0, 0.0, 0.2, 0.3, 0.4, 0.5, 0.6 }));
    ASSERT_FALSE(animations.empty());
    EXPECT_EQ(animations.back(), VoiceHUDAnimation::linear(0.07));

    motion.reduce = true;
    hud->updateLevel(0.7);
    EXPECT_FALSE(animations.back().animates()) << "reduce motion";
    EXPECT_EQ(panels.made, 1);
}

TEST_F(HUDTest, OperationsFromOtherThreadsRunOnTheMainQueue)
{
    clock.global().async([hud = hud] { hud->show("お知らせ", HUD::accent()); });
    std::weak_ptr<HUD> gone;
    {
        auto other = HUD::create(panels.factory());
        gone = other;
        clock.global().async([other] { other->showIdle(); });
    }
    clock.runUntilIdle();
    EXPECT_EQ(model().message(), "お知らせ");
    EXPECT_TRUE(gone.expired()) << "its posted operation found it gone and did nothing";
}

TEST_F(HUDTest, TheRequestObserverSeesEachCall)
{
    std::vector<HUD::Request> requests;
    hud->setRequestObserver([&](const HUD::Request& request) { requests.push_back(request); });
    hud->show("お知らせ", HUD::accent(), 1.0);
    advance(1.0);
    hud->showDone(0.5);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].kind, HUD::Request::Kind::show);
    EXPECT_EQ(requests[0].seconds, 1.0);
    EXPECT_EQ(requests[1].kind, HUD::Request::Kind::hide);
    EXPECT_EQ(requests[2].kind, HUD::Request::Kind::done);
}

// The writing-mode menu.
class ModeMenu : public HUDTest {
protected:
    void open()
    {
        ConfigStore::setShowFloatingBar(true);
        hud->showIdle();
        hud->toggleModeMenu();
        ASSERT_EQ(model().phase(), P::modeMenu);
    }
};

TEST_F(ModeMenu, OpeningGrowsTheWindowBeforeTheBar)
{
    ConfigStore::setMode("mail");
    hud->showIdle();
    std::optional<VoiceHUDPhase> phaseAtResize;
    panel().onResize = [&](VoiceHUDSize) { phaseAtResize = model().phase(); };
    std::vector<VoiceHUDAnimation> animations;
    auto subscription = model().observe([&](VoiceHUDField field) {
        if (field == VoiceHUDField::phase || field == VoiceHUDField::height)
            animations.push_back(model().animation());
    });
    hud->toggleModeMenu();
    EXPECT_EQ(phaseAtResize, P::idle) << "the window grew first";
    EXPECT_EQ(window(), windowFor(P::modeMenu, 168, 209));
    EXPECT_EQ(window().width, 214);
    EXPECT_EQ(window().height, 241);
    EXPECT_EQ(model().phase(), P::modeMenu);
    EXPECT_EQ((VoiceHUDSize { model().width(), model().height() }), (VoiceHUDSize { 168, 209 }));
    EXPECT_EQ(model().mode(), "mail");
    EXPECT_EQ(model().accessibilityText(), "VESKARO Voice、書き方を選ぶ");
    ASSERT_EQ(animations.size(), 2u);
    EXPECT_EQ(animations[0], VoiceHUDAnimation::spring(0.3, 0.86));
    EXPECT_EQ(mouse.count(), 1u);

    hud->toggleModeMenu();
    EXPECT_EQ(model().phase(), P::idle);
    EXPECT_EQ(mouse.count(), 0u);
    EXPECT_EQ(window().width, 214) << "the bar shrinks inside the large window first";
    advance(0.34);
    EXPECT_EQ(window().width, 214);
    advance(0.02);
    EXPECT_EQ(window(), windowFor(P::idle, 88, 30));
}

TEST_F(ModeMenu, OnlyTheIdleBarOpensIt)
{
    for (auto show : { +[](HUD& h) { h.show("🎙 聞いています…", HUD::accent()); },
             +[](HUD& h) { h.showAwaitingConfirmation("確定待ち"); },
             +[](HUD& h) { h.show("お知らせ", HUD::accent()); } }) {
        show(*hud);
        const P phase = model().phase();
        hud->toggleModeMenu();
        EXPECT_EQ(model().phase(), phase);
        EXPECT_EQ(mouse.count(), 0u);
    }
}

TEST_F(ModeMenu, ChoosingAnotherModeStoresAndAnnouncesItThenCloses)
{
    int announced = 0;
    hud->onModeChanged = [&] {
        ++announced;
        EXPECT_EQ(ConfigStore::mode(), "mail") << "stored before the announcement";
    };
    open();
    model().onSelectMode("mail");
    EXPECT_EQ(ConfigStore::mode(), "mail");
    EXPECT_EQ(model().mode(), "mail");
    EXPECT_EQ(announced, 1);
    advance(0.17);
    EXPECT_EQ(model().phase(), P::modeMenu) << "the check mark shows for a moment";
    advance(0.02);
    EXPECT_EQ(model().phase(), P::idle);
}

TEST_F(ModeMenu, TheStoredModeIsNeitherWrittenNorAnnouncedButStillCloses)
{
    int announced = 0;
    hud->onModeChanged = [&] { ++announced; };
    open();
    const std::size_t keys = defaults.size();
    model().onSelectMode("plain");
    EXPECT_EQ(announced, 0);
    EXPECT_EQ(defaults.size(), keys);
    EXPECT_FALSE(defaults.contains("mode")) << "nothing written";
    advance(0.19);
    EXPECT_EQ(model().phase(), P::idle);
}

TEST_F(ModeMenu, AShowAfterAChoiceCancelsTheCloseAndTheShrink)
{
    open();
    model().onSelectMode("chat");
    advance(0.1);
    hud->show("🎙 聞いています…", HUD::accent());
    advance(1.0);
    EXPECT_EQ(model().phase(), P::recording);
    EXPECT_EQ(window(), windowFor(P::recording, 180, 48));

    hud->showIdle();
    hud->toggleModeMenu();
    hud->toggleModeMenu();
    advance(0.2);
    hud->show("🎙 聞いています…", HUD::accent());
    advance(1.0);
    EXPECT_EQ(window(), windowFor(P::recording, 180, 48)) << "no late shrink to the idle window";
}

TEST_F(ModeMenu, OutsideClicksCloseItAndRowsSelect)
{
    open();
    mouse.click();
    EXPECT_EQ(model().phase(), P::idle);
    EXPECT_EQ(mouse.count(), 0u);

    hud->toggleModeMenu();
    model().onSelectMode("bullets");
    EXPECT_EQ(ConfigStore::mode(), "bullets");
    mouse.refuse = true;
    advance(0.2);
    hud->toggleModeMenu();
    EXPECT_EQ(model().phase(), P::modeMenu) << "opens without a monitor";
    advance(5);
    EXPECT_EQ(model().phase(), P::modeMenu) << "and stays open until closed";
}

TEST_F(ModeMenu, ReduceMotionTakesEveryDelayAndSpringAway)
{
    motion.reduce = true;
    std::vector<VoiceHUDAnimation> animations;
    auto subscription = model().observe([&](VoiceHUDField field) {
        if (field == VoiceHUDField::phase)
            animations.push_back(model().animation());
    });
    open();
    model().onSelectMode("minutes");
    clock.runUntilIdle();
    EXPECT_EQ(model().phase(), P::idle) << "closed at once";
    EXPECT_EQ(window(), windowFor(P::idle, 88, 30)) << "and shrunk at once";
    for (const auto& animation : animations)
        EXPECT_FALSE(animation.animates());

    hud->show("お知らせ", HUD::accent());
    hud->hide();
    ConfigStore::setShowFloatingBar(false);
    hud->hide();
    EXPECT_EQ(panel().fades.back().seconds, 0);
}

TEST_F(ModeMenu, RefreshWithTheBarOffClosesTheMenu)
{
    open();
    ConfigStore::setShowFloatingBar(false);
    hud->refreshVisibility();
    EXPECT_EQ(model().phase(), P::idle);
    EXPECT_FALSE(panel().visible);
    EXPECT_EQ(mouse.count(), 0u);
}

} // namespace
} // namespace veskaro
