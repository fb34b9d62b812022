#include "SettingsFixture.h"
#include "config/ConfigStore.h"

#include <thread>

namespace veskaro {
namespace {

using Field = VoiceSettingsModel::Field;
using platform::MicrophoneAuthorization;

class SettingsModel : public test::SettingsFixture { };

KeyBindings bindings(
    std::vector<KeyCombo> activate, std::vector<KeyCombo> handsFree, bool pasteLast = true, bool cancel = true)
{
    return { std::move(activate), std::move(handsFree), pasteLast, cancel };
}

TEST_F(SettingsModel, TheLiveStateIsReadOnlyByARefresh)
{
    trust.trusted = true;
    loginItems.current = platform::LoginItemStatus::enabled;
    ConfigStore::setVocabText("かいしゃ => 会社");
    VoiceSettingsModel model;
    EXPECT_FALSE(model.accessibilityGranted()) << "made while trusted, still false until refreshed";
    EXPECT_FALSE(model.loginEnabled());
    EXPECT_EQ(model.vocabText(), "かいしゃ => 会社");

    watch(model);
    model.refreshLiveState();
    EXPECT_TRUE(model.accessibilityGranted());
    EXPECT_TRUE(model.loginEnabled());
    EXPECT_EQ(count(Field::accessibilityGranted), 1u);
    EXPECT_EQ(count(Field::vocabText), 0u) << "an unchanged text is not assigned";

    ConfigStore::setVocabText("東京");
    model.refreshLiveState();
    EXPECT_EQ(model.vocabText(), "東京");
    EXPECT_EQ(count(Field::vocabText), 1u);
}

TEST_F(SettingsModel, LoginItemStatusesSetTheSwitchAndTheApprovalLine)
{
    struct Case {
        platform::LoginItemStatus status;
        bool enabled;
        bool needsApproval;
    };
    for (Case c : { Case { platform::LoginItemStatus::notRegistered, false, false },
             Case { platform::LoginItemStatus::enabled, true, false },
             Case { platform::LoginItemStatus::requiresApproval, false, true },
             Case { platform::LoginItemStatus::notFound, false, false } }) {
        loginItems.current = c.status;
        VoiceSettingsModel model;
        model.refreshLiveState();
        EXPECT_EQ(model.loginEnabled(), c.enabled) << static_cast<int>(c.status);
        EXPECT_EQ(model.loginNeedsApproval(), c.needsApproval) << static_cast<int>(c.status);
    }
}

TEST_F(SettingsModel, ReloadRereadsStoredSettingsAndKeepsTransientState)
{
    VoiceSettingsModel model;
    model.setSection(VoiceSettingsSection::help);
    model.setSearch("かい");
    model.setErrorMessage(std::string("前のエラー"));
    ConfigStore::setMode("mail");
    ConfigStore::setShowFloatingBar(false);
    ConfigStore::setPlaySounds(false);
    ConfigStore::setKeyBindings(bindings({ KeyCombo::rightCommand }, { KeyCombo::rightOption }));
    model.reload();
    EXPECT_EQ(model.mode(), "mail");
    EXPECT_FALSE(model.showFloatingBar());
    EXPECT_FALSE(model.playSounds());
    EXPECT_EQ(model.bindings().activate, std::vector<KeyCombo> { KeyCombo::rightCommand });
    EXPECT_EQ(model.section(), VoiceSettingsSection::help);
    EXPECT_EQ(model.search(), "かい");
    EXPECT_EQ(model.errorMessage(), "前のエラー");
}

TEST_F(SettingsModel, SavingBindingsWritesAndNotifiesOnlyWhenTheyChange)
{
    VoiceSettingsModel model;
    int changes = 0;
    model.onChanged = [&] { ++changes; };
    const KeyBindings changed = bindings({ KeyCombo::rightCommand }, { KeyCombo::fnSpace });
    struct Step {
        KeyBindings bindings;
        int changesAfter;
    };
    for (const Step& step : { Step { KeyBindings::defaults(), 0 }, Step { changed, 1 }, Step { changed, 1 },
             Step { KeyBindings::defaults(), 2 } }) {
        const bool storedBefore = defaults.contains("key_bindings");
        model.saveBindings(step.bindings);
        EXPECT_EQ(model.bindings(), step.bindings);
        EXPECT_EQ(ConfigStore::keyBindings(), step.bindings);
        EXPECT_EQ(changes, step.changesAfter);
        if (step.changesAfter == 0) {
            EXPECT_EQ(defaults.contains("key_bindings"), storedBefore) << "nothing written when equal";
        }
    }
}

TEST_F(SettingsModel, KeyCardOperationsStartFromTheStoredBindings)
{
    const KeyCombo controlSpace { { ModifierKey::control }, MacKeyCode { 49 } };
    ConfigStore::setKeyBindings(
        bindings({ KeyCombo::fn, KeyCombo::rightCommand, controlSpace }, { KeyCombo::fnSpace }));
    VoiceSettingsModel model;
    int changes = 0;
    model.onChanged = [&] { ++changes; };
    // The model's copy is older than the store: the store counts.
    model.saveBindings(bindings({ KeyCombo::fn }, { KeyCombo::fnSpace }));
    ConfigStore::setKeyBindings(
        bindings({ KeyCombo::fn, KeyCombo::rightCommand, controlSpace }, { KeyCombo::fnSpace }));
    changes = 0;

    model.removeKey(KeyAction::activate, 1);
    EXPECT_EQ(ConfigStore::keyBindings().activate, (std::vector<KeyCombo> { KeyCombo::fn, controlSpace }));
    EXPECT_EQ(model.bindings(), ConfigStore::keyBindings());
    EXPECT_EQ(changes, 1);
    for (int index : { -1, 2, 7 })
        model.removeKey(KeyAction::activate, index);
    model.removeKey(KeyAction::handsFree, 0);
    EXPECT_EQ(changes, 1) << "a position that no longer exists, or the last key of an action: nothing";
    EXPECT_EQ(ConfigStore::keyBindings().handsFree, std::vector<KeyCombo> { KeyCombo::fnSpace });

    model.setPasteLastEnabled(false);
    KeyBindings stored = ConfigStore::keyBindings();
    EXPECT_FALSE(stored.pasteLastEnabled);
    EXPECT_TRUE(stored.cancelEnabled);
    EXPECT_EQ(stored.activate, (std::vector<KeyCombo> { KeyCombo::fn, controlSpace }));
    model.setPasteLastEnabled(true);
    model.setCancelEnabled(false);
    EXPECT_EQ(changes, 4);
    EXPECT_FALSE(ConfigStore::keyBindings().cancelEnabled);

    model.resetKeys();
    EXPECT_EQ(ConfigStore::keyBindings(), KeyBindings::defaults());
    model.resetKeys();
    EXPECT_EQ(changes, 5) << "a reset while already at the defaults stores nothing";
}

TEST_F(SettingsModel, TheRecorderSaveReplacesAppendsAndRefuses)
{
    const KeyCombo controlSpace { { ModifierKey::control }, MacKeyCode { 49 } };
    const KeyCombo controlOptionK { { ModifierKey::control, ModifierKey::option }, MacKeyCode { 40 } };
    const KeyCombo plainA { {}, MacKeyCode { 0 } };
    struct Case {
        const char* name;
        KeyBindings stored;
        VoiceSettingsKeyCaptureRequest request;
        KeyCombo combo;
        std::optional<std::string> refusal;
        std::vector<KeyCombo> activateAfter;
    };
    const std::vector<KeyCombo> five { KeyCombo::fn, KeyCombo::rightCommand, controlSpace, controlOptionK,
        KeyCombo { { ModifierKey::leftControl }, std::nullopt } };
    const Case cases[] = {
        { "replace", bindings({ KeyCombo::fn }, { KeyCombo::fnSpace }),
            VoiceSettingsKeyCaptureRequest::make(KeyAction::activate, 0), KeyCombo::rightCommand, std::nullopt,
            { KeyCombo::rightCommand } },
        { "add", bindings({ KeyCombo::fn }, { KeyCombo::fnSpace }),
            VoiceSettingsKeyCaptureRequest::make(KeyAction::activate, std::nullopt), controlSpace, std::nullopt,
            { KeyCombo::fn, controlSpace } },
        { "stale index adds", bindings({ KeyCombo::fn }, { KeyCombo::fnSpace }),
            VoiceSettingsKeyCaptureRequest::make(KeyAction::activate, 3), controlSpace, std::nullopt,
            { KeyCombo::fn, controlSpace } },
        { "stale index with five stored", bindings(five, { KeyCombo::fnSpace }),
            VoiceSettingsKeyCaptureRequest::make(KeyAction::activate, 5), KeyCombo::rightOption,
            "1つの操作に登録できるキーは5つまでです。", five },
        { "negative index", bindings(five, { KeyCombo::fnSpace }),
            VoiceSettingsKeyCaptureRequest::make(KeyAction::activate, -1), KeyCombo::rightOption,
            "1つの操作に登録できるキーは5つまでです。", five },
        { "taken by hands-free", bindings({ KeyCombo::fn }, { KeyCombo::rightOption }),
            VoiceSettingsKeyCaptureRequest::make(KeyAction::activate, 0), KeyCombo::rightOption,
            "このキーは「ハンズフリー」に登録済みです。", { KeyCombo::fn } },
        { "same key at its own place", bindings({ KeyCombo::fn }, { KeyCombo::fnSpace }),
            VoiceSettingsKeyCaptureRequest::make(KeyAction::activate, 0), KeyCombo::fn, std::nullopt,
            { KeyCombo::fn } },
        { "plain character key", bindings({ KeyCombo::fn }, { KeyCombo::fnSpace }),
            VoiceSettingsKeyCaptureRequest::make(KeyAction::activate, 0), plainA, plainA.problem(KeyAction::activate),
            { KeyCombo::fn } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigStore::setKeyBindings(c.stored);
        VoiceSettingsModel model;
        int changes = 0;
        model.onChanged = [&] { ++changes; };
        EXPECT_EQ(model.saveKey(c.request, c.combo), c.refusal);
        EXPECT_EQ(ConfigStore::keyBindings().activate, c.activateAfter);
        EXPECT_EQ(ConfigStore::keyBindings().handsFree, c.stored.handsFree);
        EXPECT_EQ(changes, ConfigStore::keyBindings() == c.stored ? 0 : 1);
    }
}

TEST_F(SettingsModel, SystemSettingsPanesAreTriedInOrderAndOneFailureIsToldOnce)
{
    struct Case {
        const char* pane;
        std::set<std::string> failing;
        std::vector<std::string> tried;
        bool error;
    };
    const std::string sound = "x-apple.systempreferences:com.apple.Sound-Settings.extension?input";
    const std::string legacySound = "x-apple.systempreferences:com.apple.preference.sound?input";
    const std::string login = "x-apple.systempreferences:com.apple.LoginItems-Settings.extension";
    const Case cases[] = {
        { "audio", {}, { sound }, false },
        { "audio", { sound }, { sound, legacySound }, false },
        { "audio", { sound, legacySound }, { sound, legacySound }, true },
        { "microphone", {}, { "x-apple.systempreferences:com.apple.preference.security?Privacy_Microphone" }, false },
        { "accessibility", {}, { "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility" },
            false },
        { "login", {}, { login }, false },
        { "anything", { login }, { login }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pane);
        workspace.urls.clear();
        workspace.failingURLs = c.failing;
        VoiceSettingsModel model;
        watch(model);
        model.openSystemSettings(c.pane);
        EXPECT_EQ(workspace.urls, c.tried);
        EXPECT_EQ(count(Field::errorMessage), c.error ? 1u : 0u);
        if (c.error) {
            EXPECT_EQ(model.errorMessage(), VoiceSettingsModel::settingsPaneError);
        }
    }
}

// A microphone whose answer comes later, on a thread of its own.
class AskingMicrophone final : public platform::AudioCapture {
public:
    MicrophoneAuthorization status = MicrophoneAuthorization::notDetermined;
    std::function<void(bool)> pending;
    int requests = 0;
    MicrophoneAuthorization authorizationStatus() override { return status; }
    void requestAccess(std::function<void(bool)> completion) override
    {
        ++requests;
        pending = std::move(completion);
    }
    std::unique_ptr<platform::AudioCaptureStream> start(platform::AudioFormat, platform::SampleSink) override
    {
        return nullptr;
    }
    void answer(bool granted)
    {
        status = granted ? MicrophoneAuthorization::authorized : MicrophoneAuthorization::denied;
        std::thread([completion = std::move(pending), granted] { completion(granted); }).join();
    }
};

TEST_F(SettingsModel, TheMicrophoneIsAskedForOnlyBeforeAnAnswerAndTheAnswerIsReadOnTheMainQueue)
{
    AskingMicrophone asking;
    test::ScopedInstall<platform::AudioCapture> install(asking);
    for (bool granted : { true, false }) {
        asking.status = MicrophoneAuthorization::notDetermined;
        workspace.urls.clear();
        VoiceSettingsModel model;
        model.refreshLiveState();
        model.requestMicrophone();
        ASSERT_TRUE(asking.pending);
        asking.answer(granted);
        EXPECT_EQ(model.microphoneStatus(), MicrophoneAuthorization::notDetermined) << "not read off the main queue";
        clock.runUntilIdle();
        EXPECT_EQ(
            model.microphoneStatus(), granted ? MicrophoneAuthorization::authorized : MicrophoneAuthorization::denied);
        model.requestMicrophone();
        EXPECT_EQ(workspace.urls,
            std::vector<std::string> { "x-apple.systempreferences:com.apple.preference.security?Privacy_Microphone" })
            << "once answered, the privacy pane opens instead";
    }
    EXPECT_EQ(asking.requests, 2);

    // An answer for a model that is gone does nothing.
    asking.status = MicrophoneAuthorization::notDetermined;
    auto model = std::make_unique<VoiceSettingsModel>();
    model->requestMicrophone();
    model.reset();
    asking.answer(true);
    clock.runUntilIdle();
}

TEST_F(SettingsModel, SwitchesStoreAndNotifyOnEveryFlipAndTheModeOnlyWhenItChanges)
{
    VoiceSettingsModel model;
    int changes = 0;
    model.onChanged = [&] { ++changes; };
    model.setSoundsPlayed(true);
    model.setSoundsPlayed(true);
    EXPECT_EQ(changes, 2) << "even when the stored value already had that state";
    model.setFloatingBarShown(false);
    EXPECT_FALSE(ConfigStore::showFloatingBar());
    EXPECT_FALSE(model.showFloatingBar());
    EXPECT_EQ(changes, 3);

    model.chooseMode("plain");
    EXPECT_EQ(changes, 3) << "the mode already chosen";
    EXPECT_FALSE(defaults.contains("mode"));
    model.chooseMode("mail");
    EXPECT_EQ(ConfigStore::mode(), "mail");
    EXPECT_EQ(changes, 4);
}

TEST_F(SettingsModel, AWriteThatIsNotStoredDurablyIsToldButStillApplies)
{
    VoiceSettingsModel model;
    int changes = 0;
    model.onChanged = [&] { ++changes; };
    defaults.setWritesFail(true);
    model.setFloatingBarShown(false);
    EXPECT_EQ("⚠️ " + model.errorMessage().value_or(""), ConfigStore::writeFailureMessage("show_floating_bar"));
    EXPECT_FALSE(model.showFloatingBar()) << "it holds for this run";
    EXPECT_EQ(changes, 1) << "the running application follows";
    model.setErrorMessage(std::nullopt);
    EXPECT_EQ(model.saveVocab(VoiceSettingsVocabDraft::make(std::nullopt), "東京", ""), std::nullopt);
    EXPECT_EQ("⚠️ " + model.errorMessage().value_or(""), ConfigStore::writeFailureMessage("vocab_text"));
    EXPECT_EQ(model.vocabText(), "東京");
}

TEST_F(SettingsModel, TheLoginSwitchAsksTheSystemAndShowsWhatItReportsAfterwards)
{
    VoiceSettingsModel model;
    int changes = 0;
    model.onChanged = [&] { ++changes; };
    model.setLoginItemEnabled(true);
    EXPECT_TRUE(model.loginEnabled());
    EXPECT_FALSE(model.errorMessage());
    model.setLoginItemEnabled(false);
    EXPECT_FALSE(model.loginEnabled());

    loginItems.needsApproval = true;
    model.setLoginItemEnabled(true);
    EXPECT_FALSE(model.loginEnabled());
    EXPECT_TRUE(model.loginNeedsApproval());

    loginItems.current = platform::LoginItemStatus::notRegistered;
    loginItems.failure = "/home/u/.config/autostart/veskaro-voice.desktop: Permission denied";
    watch(model);
    model.setLoginItemEnabled(true);
    EXPECT_EQ(model.errorMessage(),
        "自動起動の設定を変更できませんでした。\n/home/u/.config/autostart/veskaro-voice.desktop: Permission denied");
    EXPECT_FALSE(model.loginEnabled()) << "the switch goes back off";
    EXPECT_EQ(count(Field::loginEnabled), 1u) << "re-read afterwards";
    EXPECT_EQ(changes, 0) << "the login item is no stored setting";
}

} // namespace
} // namespace veskaro
