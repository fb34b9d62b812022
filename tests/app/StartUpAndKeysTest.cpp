// Start-up, the preview launch, the status menu, hot keys and key bindings.
#include "app/ControllerHarness.h"

#include "app/InputAccess.h"
#include "config/ConfigStore.h"
#include "onboarding/DemoClock.h"
#include "onboarding/OnboardingWindowController.h"
#include "settings/VoiceSettingsWindowController.h"
#include "support/KeyEventScript.h"
#include "update/Updater.h"
#include "vocabulary/VocabWindow.h"
#include "vocabulary/VocabWindowController.h"

using namespace veskaro;
using namespace veskaro::test;

namespace {

constexpr std::uint32_t command = 0x100, option = 0x800;
constexpr std::uint16_t f5 = 96, f6 = 97, escKey = 53;

KeyCombo combo(ModifierSet modifiers, std::optional<std::uint16_t> key = std::nullopt)
{
    return key ? KeyCombo(modifiers, platform::MacKeyCode { *key }) : KeyCombo(modifiers, std::nullopt);
}

void storeBindings(std::vector<KeyCombo> activate, std::vector<KeyCombo> handsFree, bool cancelEnabled = true)
{
    KeyBindings bindings;
    bindings.activate = std::move(activate);
    bindings.handsFree = std::move(handsFree);
    bindings.cancelEnabled = cancelEnabled;
    ASSERT_TRUE(bindings.isUsable());
    ConfigStore::setKeyBindings(bindings);
}

using StartUp = ControllerTest;

TEST_F(StartUp, ANormalLaunchWiresEverythingAndOpensOneWindow)
{
    launch();
    EXPECT_TRUE(status.visible);
    EXPECT_EQ(status.symbol(), "mic.fill");
    EXPECT_EQ(status.toolTip,
        "VESKARO Voice（fn を押したまま話す・fn+Space でハンズフリー・Esc で録音の取り消し・⌃⌥Z で入力の取り消し）");
    EXPECT_EQ(hotKeys.liveIds(), (std::multiset<std::uint32_t> { 1, 2, 4 }));
    EXPECT_EQ(monitors.globalCount(), 1u) << "fn is watched by the monitor";
    EXPECT_EQ(barRequests().back().kind, HUD::Request::Kind::idle);
    EXPECT_TRUE(OnboardingWindowController::shared().isShown()) << "first launch: the guide";
    EXPECT_FALSE(VoiceSettingsWindowController::shared().isShown());
    EXPECT_FALSE(Updater::shared().isBusy());

    ASSERT_TRUE(clock().waitUntil([&] { return credentials.deviceToken().has_value(); }));
    EXPECT_EQ(service.received("/api/register-device").size(), 1u);
    ASSERT_TRUE(clock().waitUntil([&] { return !service.received("/update/mac/latest.json").empty(); }))
        << "the updater is started: it checks a minute after launch";

    EXPECT_TRUE(app->applicationShouldHandleReopen());
    EXPECT_EQ(VoiceSettingsWindowController::shared().section(), VoiceSettingsSection::settings);
}

TEST_F(StartUp, LaterLaunchesOpenTheSettingsWindow)
{
    struct Case {
        long long version;
        bool token;
    };
    for (Case c : { Case { 1, false }, Case { 0, true } }) {
        ConfigStore::setOnboardingVersion(c.version);
        credentials.preload(c.token ? std::optional<std::string>("device-token-1") : std::nullopt);
        OnboardingWindowController::shared().startOver();
        ConfigStore::setOnboardingVersion(c.version);
        VoiceSettingsWindowController::shared().close();
        launch();
        EXPECT_FALSE(OnboardingWindowController::shared().isShown());
        EXPECT_TRUE(VoiceSettingsWindowController::shared().isShown());
    }
}

TEST_F(StartUp, WithoutATrayTheUserIsToldOnceAndTheSettingsWindowOpens)
{
    auto trayNotices = [&] {
        return std::count_if(notifications.delivered.begin(), notifications.delivered.end(),
            [](const auto& notice) { return notice.second == AppDelegate::noTrayHostMessage; });
    };
    for (bool host : { true, false }) {
        SCOPED_TRACE(host);
        status.hostAvailable = host;
        notifications.delivered.clear();
        VoiceSettingsWindowController::shared().close();
        launch();
        EXPECT_TRUE(OnboardingWindowController::shared().isShown());
        advance(AppDelegate::trayHostCheckDelay);
        EXPECT_EQ(VoiceSettingsWindowController::shared().isShown(), !host);
        EXPECT_EQ(trayNotices(), host ? 0 : 1);
        advance(10);
        EXPECT_EQ(trayNotices(), host ? 0 : 1) << "once";
        app.reset();
    }
}

TEST_F(StartUp, PreviewLaunchArgumentsChooseTheWindowAndNothingElseStarts)
{
    struct Case {
        std::vector<std::string> arguments;
        std::optional<OnboardingStep> guideStep; // none: the settings window
        std::optional<double> frozen;
        std::optional<DemoScenario> demo;
        bool keyRecorder;
    };
    const Case cases[] = {
        { { "--ui-preview" }, std::nullopt, std::nullopt, std::nullopt, false },
        { { "--ui-preview", "--onboarding" }, std::nullopt, std::nullopt, std::nullopt, false },
        { { "--ui-preview", "--key-recorder" }, std::nullopt, std::nullopt, std::nullopt, true },
        { { "--ui-preview", "--onboarding", "nosuchstep" }, OnboardingStep::welcome, std::nullopt, std::nullopt,
            false },
        { { "--ui-preview", "--onboarding", "keys", "--freeze", "nan", "--demo", "Cancel" }, OnboardingStep::keys,
            std::nullopt, std::nullopt, false },
        { { "--ui-preview", "--onboarding", "globeKey", "--freeze", "inf", "--key-recorder" }, OnboardingStep::globeKey,
            std::nullopt, std::nullopt, false },
        { { "--ui-preview", "--onboarding", "practice", "--freeze", "1.5", "--demo", "cancel" },
            OnboardingStep::practice, 1.5, DemoScenario::cancel, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        VoiceSettingsWindowController::shared().close();
        OnboardingWindowController::shared().startOver();
        DemoClock::frozen = 99.0;
        launch(c.arguments);
        EXPECT_EQ(OnboardingWindowController::shared().isShown(), c.guideStep.has_value());
        EXPECT_EQ(VoiceSettingsWindowController::shared().isShown(), !c.guideStep.has_value());
        EXPECT_EQ(VoiceSettingsWindowController::shared().isKeyRecorderOpen(), c.keyRecorder);
        if (c.guideStep) {
            EXPECT_EQ(OnboardingWindowController::shared().model().step(), c.guideStep);
            EXPECT_EQ(DemoClock::frozen, c.frozen);
            EXPECT_EQ(
                OnboardingWindowController::shared().model().keyDemo(), c.demo.value_or(DemoScenario::holdToTalk));
        }
        EXPECT_FALSE(status.visible);
        EXPECT_EQ(hotKeys.liveCount(), 0u);
        EXPECT_FALSE(hotKeys.hasHandler());
        EXPECT_EQ(monitors.globalCount(), 0u);
        EXPECT_EQ(barRequests().back().kind, HUD::Request::Kind::idle);
    }
    clock().advance(1.0);
    EXPECT_TRUE(service.received().empty()) << "no device registration in a preview";
}

TEST_F(StartUp, PracticeTextsOfAPreviewGoToTheGuideInOrder)
{
    launch({ "--ui-preview", "--onboarding", "practice", "--practice-text", "明日|会議||", "--screen", "+1" });
    EXPECT_EQ(OnboardingWindowController::shared().model().practiceText(), "明日\n会議") << "empty pieces are ignored";
}

using HotKeyTable = ControllerTest;

TEST_F(HotKeyTable, BindingsGetIdsFrom100AndFailuresAreNamedInOneNotification)
{
    storeBindings({ KeyCombo::rightCommand, combo({ ModifierKey::command }, f5), KeyCombo::controlOptionD },
        { combo({ ModifierKey::option }, f6) });
    hotKeys.taken.insert({ f5, command });
    launch();
    EXPECT_FALSE(hotKeys.isRegistered(f5, command));
    EXPECT_EQ(hotKeys.idOf(f6, option), 101u) << "the failed combination used id 100";
    EXPECT_EQ(hotKeys.liveIds(), (std::multiset<std::uint32_t> { 1, 2, 4, 101 })) << "⌃⌥D only as id 1";
    ASSERT_EQ(notifications.delivered.size(), 1u);
    EXPECT_EQ(
        notifications.delivered[0].second, "⌘+F5 を登録できませんでした。ほかのアプリと同じキーの可能性があります。");

    // The hands-free key starts hands-free recording; the bound activation key drives a hold.
    openField();
    ASSERT_TRUE(hotKeys.press(f6, option));
    EXPECT_TRUE(app->pushToTalk().isHandsFree());
    advance(0.2);
    EXPECT_EQ(barTexts().back(),
        "🎙 ハンズフリーで聞いています…（そのまま）もう一度 ⌥+F6 "
        "で送信・Escで取り消し");
    ASSERT_TRUE(hotKeys.press(escKey, 0));
}

TEST_F(HotKeyTable, FixedKeysThatCannotBeRegisteredAreReported)
{
    hotKeys.taken.insert({ 2, 0x1800 });
    launch();
    EXPECT_EQ(hotKeys.liveIds(), (std::multiset<std::uint32_t> { 2, 4 }));
    EXPECT_EQ(notifications.delivered.at(0).second,
        "ショートカットの登録に失敗しました。他のアプリと衝突している可能性があります。");
}

TEST_F(HotKeyTable, EscIsGrabbedOnlyWhileARecordingCanBeCancelledAndCancellingIsOn)
{
    for (bool cancelEnabled : { true, false }) {
        SCOPED_TRACE(cancelEnabled);
        storeBindings({ KeyCombo::fn }, { KeyCombo::fnSpace }, cancelEnabled);
        launch();
        EXPECT_FALSE(hotKeys.isRegistered(escKey, 0));
        pressRecordKey();
        EXPECT_EQ(hotKeys.isRegistered(escKey, 0), cancelEnabled);
        EXPECT_EQ(hotKeys.isRegistered(escKey, 0x1800), cancelEnabled);
        hotKeys.deliver(HotKeyRegistrations::escHotKeyId, true);
        EXPECT_FALSE(app->pushToTalk().canCancel());
        EXPECT_FALSE(hotKeys.isRegistered(escKey, 0));
        releaseRecordKey();
        app.reset();
    }
}

TEST_F(HotKeyTable, TheKeyRecorderSuspendsEveryKeyAndChangesApplyWhenItCloses)
{
    launch();
    auto& settings = VoiceSettingsWindowController::shared();
    pressRecordKey();
    settings.onKeyCaptureChanged(true);
    EXPECT_EQ(app->pushToTalk().state, PTTState::idle()) << "the recording is cancelled";
    EXPECT_EQ(hotKeys.liveCount(), 0u);
    EXPECT_EQ(monitors.globalCount(), 0u);
    releaseRecordKey();

    storeBindings({ KeyCombo::rightOption }, { KeyCombo::fnSpace });
    settings.onChanged();
    EXPECT_EQ(hotKeys.liveCount(), 0u) << "not applied while capturing";
    EXPECT_TRUE(status.toolTip.starts_with("VESKARO Voice（右⌥ を押したまま話す")) << "the menu follows what is stored";

    settings.onKeyCaptureChanged(false);
    EXPECT_EQ(hotKeys.liveIds(), (std::multiset<std::uint32_t> { 1, 2, 4 }));
    EXPECT_EQ(monitors.globalCount(), 1u);
    EXPECT_EQ(lastBarShow()->text, "✅ 右⌥ を押したまま話せます");
    EXPECT_EQ(lastBarShow()->color, HUD::successColor());
}

// The bar's start button still works while the recorder captures; Esc, its own meanwhile, must cancel
// that recording once the recorder has closed.
TEST_F(HotKeyTable, ARecordingStartedFromTheBarDuringCaptureIsCancellableWithEscAfterIt)
{
    launch();
    auto& settings = VoiceSettingsWindowController::shared();
    settings.onKeyCaptureChanged(true);
    HUD::shared().onStart()();
    ASSERT_TRUE(app->pushToTalk().isHandsFree());
    EXPECT_FALSE(hotKeys.isRegistered(53, 0)) << "Esc closes the recorder";

    settings.onKeyCaptureChanged(false);
    EXPECT_TRUE(hotKeys.isRegistered(53, 0) && hotKeys.isRegistered(53, 0x1800));
    ASSERT_TRUE(hotKeys.press(53, 0));
    EXPECT_EQ(app->pushToTalk().state, PTTState::idle());
    EXPECT_EQ(lastBarShow()->text, "↩️ 録音を取り消しました（送信していません）");
}

TEST_F(HotKeyTable, WithoutAccessibilityThePollAnnouncesTheKeyOnceGranted)
{
    trust.trusted = false;
    launch();
    EXPECT_TRUE(app->isTrustPollRunning());
    clearBarRequests();
    advance(4.0);
    EXPECT_TRUE(barTexts().empty());

    trust.trusted = true;
    advance(2.0);
    EXPECT_FALSE(app->isTrustPollRunning());
    EXPECT_EQ(lastBarShow()->text, "✅ fn を押したまま話せるようになりました");
    EXPECT_EQ(lastBarShow()->seconds, 3.0);
}

TEST_F(HotKeyTable, ModifierOnlyKeysStartHeldBackAndSecureInputStopsThem)
{
    launch();
    openField();
    monitors.sendGlobal(modifierChange(ModifierKey::fn, { ModifierKey::fn }));
    EXPECT_TRUE(app->pushToTalk().isRecording());
    speak(0.2);
    EXPECT_TRUE(sounds.played.empty()) << "a modifier-only key waits 0.3 s for the feedback";
    speak(0.2);
    EXPECT_EQ(sounds.played, std::vector<std::string> { "Tink" });
    monitors.sendGlobal(modifierChange(ModifierKey::fn, {}));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(app->latestResult().lastResultStatus, "入力しました");

    desktop().secureInput.enabled = true;
    clearBarRequests();
    for (int press = 0; press < 2; ++press) {
        monitors.sendGlobal(modifierChange(ModifierKey::fn, { ModifierKey::fn }));
        monitors.sendGlobal(modifierChange(ModifierKey::fn, {}));
    }
    EXPECT_EQ(
        barTexts(), std::vector<std::string> { "🔒 パスワード入力などの保護中は fn で録音しません（⌃⌥D は使えます）" });
    EXPECT_EQ(app->pushToTalk().state, PTTState::idle());
}

// A press counts from when it arrived: a slow secure-input check must not shorten a hold into a tap.
TEST_F(HotKeyTable, AHoldIsTimedFromThePressNotFromTheEndOfTheSecureInputCheck)
{
    launch();
    openField();
    desktop().secureInput.whenAsked = [] { clock().elapse(0.3); };
    monitors.sendGlobal(modifierChange(ModifierKey::fn, { ModifierKey::fn }));
    microphone.feed(sineWave({ 16000, 1 }, 0.45, 0.3));
    advance(0.15);
    monitors.sendGlobal(modifierChange(ModifierKey::fn, {}));
    EXPECT_EQ(app->pushToTalk().state, PTTState::processing()) << "a 0.45 s hold sends";
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(service.received("/api/dictate").size(), 1u);
}

TEST_F(HotKeyTable, KeysTypedDuringAModifierHoldCancelOrDiscardIt)
{
    launch();
    // Esc seen by the monitor cancels, with the message.
    monitors.sendGlobal(modifierChange(ModifierKey::fn, { ModifierKey::fn }));
    speak(0.5);
    monitors.sendGlobal(keyDown(escKey, { ModifierKey::fn }));
    EXPECT_EQ(lastBarShow()->text, "↩️ 録音を取り消しました（送信していません）");
    monitors.sendGlobal(modifierChange(ModifierKey::fn, {}));

    // fn as part of a shortcut: another key within 0.3 s leaves icon and bar untouched.
    clearBarRequests();
    std::size_t icons = status.images.size();
    monitors.sendGlobal(modifierChange(ModifierKey::fn, { ModifierKey::fn }));
    advance(0.1);
    monitors.sendGlobal(keyDown(123, { ModifierKey::fn }));
    monitors.sendGlobal(modifierChange(ModifierKey::fn, {}));
    advance(1.0);
    EXPECT_EQ(app->pushToTalk().state, PTTState::idle());
    EXPECT_TRUE(barRequests().empty());
    EXPECT_EQ(status.images.size(), icons + 1) << "only the idle icon of the discard";
    EXPECT_EQ(status.symbol(), "mic.fill");
    EXPECT_EQ(sounds.played, std::vector<std::string> { "Tink" }) << "of the first hold only";
}

TEST_F(HotKeyTable, FnHandsFreeKeysAreGrabbedOnlyWhileFnIsDown)
{
    launch();
    openField();
    EXPECT_FALSE(hotKeys.isRegistered(49, 0));
    monitors.sendGlobal(modifierChange(ModifierKey::fn, { ModifierKey::fn }));
    EXPECT_EQ(hotKeys.idOf(49, 0), 200u);
    ASSERT_TRUE(hotKeys.press(49, 0));
    EXPECT_TRUE(app->pushToTalk().isHandsFree());
    monitors.sendGlobal(modifierChange(ModifierKey::fn, {}));
    EXPECT_FALSE(hotKeys.isRegistered(49, 0));
    EXPECT_TRUE(app->pushToTalk().isHandsFree()) << "the release of fn does not end hands-free";
}

TEST_F(HotKeyTable, ChoosingFnTheFirstTimePreparesTheGlobeKeyAndAccessibility)
{
    struct Case {
        bool trusted;
        int answer;
        std::size_t alerts;
        std::size_t buttons;
        const char* paneOpened; // anchor of the pane the answer opens, or null
    };
    const Case cases[] = {
        { true, -1, 0, 0, nullptr }, // only the notice
        { false, 1, 1, 3, "Privacy_Accessibility" }, { false, 2, 1, 3, nullptr }, // 閉じる
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        storeBindings({ KeyCombo::rightCommand }, { KeyCombo::rightOption });
        trust.trusted = c.trusted;
        launch();
        application.alerts.clear();
        application.alertAnswer = c.answer;
        workspace.panes.clear();
        storeBindings({ KeyCombo::fn }, { KeyCombo::fnSpace });
        VoiceSettingsWindowController::shared().onChanged();
        ASSERT_EQ(application.alerts.size(), c.alerts);
        if (c.alerts) {
            EXPECT_EQ(application.alerts[0].message, "fn（🌐）キーで話す準備");
            EXPECT_EQ(application.alerts[0].buttons.size(), c.buttons);
            EXPECT_TRUE(application.alerts[0].informativeText.ends_with(
                "\n\nまた、fnキーを検知するにはアクセシビリティの許可が必要です（許可するまでは ⌃⌥D で使えます）。"));
        } else {
            EXPECT_EQ(lastBarShow()->text, "✅ fnキーを押したまま話せます");
        }
        bool opened = false;
        for (const auto& pane : workspace.panes)
            opened = opened || (c.paneOpened && pane.anchor == c.paneOpened);
        EXPECT_EQ(opened, c.paneOpened != nullptr);
        app.reset();
    }
}

TEST_F(HotKeyTable, AModifierOnlyStartThatFailsSpeaksUpOnlyAtTheRelease)
{
    struct Case {
        platform::MicrophoneAuthorization status;
        bool startFails;
        const char* shown;
    };
    using Authorization = platform::MicrophoneAuthorization;
    const Case cases[] = {
        { Authorization::denied, false,
            "⚠️ 声を拾えませんでした（マイクの許可をご確認ください。⌃⌥D "
            "を押すと設定を開きます）" },
        { Authorization::notDetermined, false,
            "🎙 "
            "マイクの使用を許可してください（許可したら、もう一度押して話せます）" },
        { Authorization::authorized, true,
            "⚠️ 声を拾えませんでした（マイクの接続・権限をご確認ください）" },
    };
    storeBindings({ KeyCombo::rightCommand }, { KeyCombo::rightOption });
    launch();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        microphone.status = c.status;
        microphone.startFails = c.startFails;
        clearBarRequests();
        workspace.panes.clear();
        monitors.sendGlobal(modifierChange(ModifierKey::rightCommand, { ModifierKey::rightCommand }));
        EXPECT_TRUE(barTexts().empty()) << "nothing while the key is held";
        EXPECT_EQ(app->latestResult().lastResultStatus, "録音を開始できませんでした");
        monitors.sendGlobal(modifierChange(ModifierKey::rightCommand, {}));
        EXPECT_EQ(barTexts(), std::vector<std::string> { c.shown });
        EXPECT_TRUE(workspace.panes.empty()) << "no pane opens for a held-back start";
        EXPECT_TRUE(notifications.delivered.empty());
    }
}

TEST_F(HotKeyTable, TheBarsStartButtonNeedsAccessibility)
{
    trust.trusted = false;
    launch();
    bool promptedEarlier = InputAccess::prompted(); // once per run, and the run is the test process
    HUD::shared().onStart()();
    EXPECT_FALSE(app->pushToTalk().isRecording());
    EXPECT_EQ(lastBarShow()->text, "自動入力を使うには、Macの設定でVESKARO Voiceのアクセシビリティを許可してください");
    EXPECT_EQ(app->latestResult().lastResultStatus, "録音を開始できませんでした");
    ASSERT_FALSE(workspace.panes.empty());
    EXPECT_EQ(workspace.panes.back().anchor, "Privacy_Accessibility");
    EXPECT_EQ(trust.prompts, promptedEarlier ? 0 : 1);
    InputAccess::openAccessibilitySettings();
    EXPECT_EQ(trust.prompts, promptedEarlier ? 0 : 1) << "the desktop is asked once per run";
    EXPECT_EQ(workspace.panes.size(), 2u) << "the settings open every time";

    trust.trusted = true;
    microphone.status = platform::MicrophoneAuthorization::notDetermined;
    HUD::shared().onStart()();
    clock().runUntilIdle();
    EXPECT_FALSE(app->pushToTalk().isRecording()) << "the first click only asks for the microphone";
    EXPECT_EQ(lastBarShow()->text, "音声入力にはマイクの許可が必要です");

    microphone.status = platform::MicrophoneAuthorization::authorized;
    HUD::shared().onStart()();
    EXPECT_TRUE(app->pushToTalk().isHandsFree());
    HUD::shared().onCancel()();
    EXPECT_EQ(app->pushToTalk().state, PTTState::idle());
}

using StatusMenu = ControllerTest;

TEST_F(StatusMenu, RowsFollowTheStoredSettingsWhenTheMenuOpens)
{
    ConfigStore::setMode("mail");
    ConfigStore::setVocabText("VESKARO\nベスカロ → VESKARO\n# メモ\n→\nAI\n");
    launch();
    EXPECT_TRUE(status.row("メール")->checked);
    EXPECT_FALSE(status.row("そのまま")->checked);
    status.open();
    EXPECT_TRUE(status.row("単語登録…（3語）")) << "unreadable lines do not count";
    EXPECT_TRUE(status.row("アクセシビリティ許可：OK"));
    EXPECT_FALSE(status.row("🌐キーの設定：OK（「何もしない」）")->hidden) << "the bindings use fn";
    EXPECT_TRUE(status.row("")->hidden) << "the record-key notice needs missing trust";

    trust.trusted = false;
    status.open();
    auto notice = status.row(
        "⚠️ 設定したキーで話すには許可が必要です（今は ⌃⌥D で使えます）");
    ASSERT_TRUE(notice);
    EXPECT_FALSE(notice->hidden);

    status.row("チャット")->action();
    EXPECT_EQ(ConfigStore::mode(), "chat");
    EXPECT_TRUE(status.row("チャット")->checked) << "the menu is rebuilt at once";

    ConfigStore::setMode("unknown");
    status.row("設定を開く…")->action();
    app->refreshMenu();
    for (const char* label : { "そのまま", "メール", "チャット", "箇条書き", "議事録" })
        EXPECT_FALSE(status.row(label)->checked) << label;

    status.row("使い方")->action();
    EXPECT_EQ(VoiceSettingsWindowController::shared().section(), VoiceSettingsSection::help);
    OnboardingWindowController::shared().startOver();
    status.row("はじめかたの案内…")->action();
    EXPECT_EQ(OnboardingWindowController::shared().model().step(), OnboardingStep::welcome);
    status.row("VESKARO Voiceを終了")->action();
    EXPECT_TRUE(application.terminated);
}

// A setting that could not be stored (a full disk, a read-only folder) is said on the bar, whichever
// window changed it; it holds for this run.
TEST_F(StatusMenu, ASettingThatCannotBeStoredIsSaidOnTheBar)
{
    launch();
    defaults.setWritesFail(true);
    struct Case {
        const char* name;
        std::function<void()> change;
        const char* key;
    };
    const Case cases[] = {
        { "writing mode from the menu", [this] { status.row("チャット")->action(); }, "mode" },
        { "the guide closes", [] { OnboardingWindowController::shared().windowWillClose(); }, "onboarding_version" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearBarRequests();
        c.change();
        ASSERT_TRUE(lastBarShow());
        EXPECT_EQ(lastBarShow()->text, ConfigStore::writeFailureMessage(c.key));
        EXPECT_EQ(lastBarShow()->color, HUD::warnColor());
    }
    EXPECT_TRUE(status.row("チャット")->checked) << "the mode holds for this run";
    EXPECT_EQ(ConfigStore::writeFailureMessage("mode"),
        "⚠️ "
        "書き方を保存できませんでした（この起動中だけ有効です。ディスクの空きと、設定フォルダーに書き込めるかをご確認く"
        "ださい）");
}

TEST_F(StatusMenu, TheGlobeKeyRowIsHiddenWithoutFnAndTheVocabularySaveIsAnnounced)
{
    storeBindings({ KeyCombo::rightCommand }, { KeyCombo::rightOption });
    launch();
    EXPECT_TRUE(status.row("🌐キーの設定を開く…")->hidden);
    EXPECT_TRUE(status.row("単語登録…"));

    ConfigStore::setMode("bullets");
    HUD::shared().onModeChanged();
    EXPECT_TRUE(status.row("箇条書き")->checked) << "a mode picked on the bar reaches the menu";

    ConfigStore::setVocabText("一\n二\n");
    VocabWindowController::shared().onSaved(2);
    EXPECT_EQ(lastBarShow()->text, "📖 単語登録を保存しました（2語）");
    EXPECT_EQ(lastBarShow()->color, HUD::successColor());
    EXPECT_TRUE(status.row("単語登録…（2語）"));
    VocabWindowController::shared().onSaved(0);
    EXPECT_EQ(lastBarShow()->text, "📖 単語登録を保存しました（登録なし）");
}

TEST_F(StatusMenu, AModeChosenInTheBarsMenuIsMarkedAndSent)
{
    launch();
    HUD& bar = HUD::shared();
    bar.toggleModeMenu();
    ASSERT_EQ(bar.model().phase(), VoiceHUDPhase::modeMenu);
    bar.model().onSelectMode("mail");
    EXPECT_EQ(ConfigStore::mode(), "mail");
    EXPECT_TRUE(status.row("メール")->checked) << "the tray menu follows the bar";
    EXPECT_FALSE(status.row("そのまま")->checked);
    advance(1.0);
    EXPECT_EQ(bar.model().phase(), VoiceHUDPhase::idle);

    openField();
    pressRecordKey();
    speak(1.0);
    releaseRecordKey();
    ASSERT_TRUE(waitUntilIdle());
    const auto sent = service.received("/api/dictate");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_NE(sent[0].body.find("\"mode\":\"mail\""), std::string::npos);
}

} // namespace
