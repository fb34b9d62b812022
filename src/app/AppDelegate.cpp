#include "app/AppDelegate.h"

#include "app/LaunchOptions.h"
#include "app/Notify.h"
#include "audio/RecordingPolicy.h"
#include "bar/HUD.h"
#include "config/ConfigStore.h"
#include "insertion/DirectTextInput.h"
#include "onboarding/DemoClock.h"
#include "onboarding/OnboardingFlow.h"
#include "onboarding/OnboardingWindowController.h"
#include "platform/HotKeys.h"
#include "platform/LaunchArguments.h"
#include "platform/SessionEvents.h"
#include "platform/StatusItem.h"
#include "service/VoiceAPI.h"
#include "settings/VoiceSettingsWindowController.h"
#include "update/Updater.h"
#include "vocabulary/VocabWindow.h" // the controller's header needs the complete window type
#include "vocabulary/VocabWindowController.h"

namespace veskaro {

AppDelegate::AppDelegate()
    : activeBindings(ConfigStore::keyBindings())
    , lastPressedKeyName(KeyCombo::controlOptionD.displayName())
    , maxRecordingDuration(RecordingPolicy::maximumDuration)
{
}

std::optional<std::string> AppDelegate::argument(const std::string& flag)
{
    return argumentAfter(platform::launchArguments(), flag);
}

bool AppDelegate::isBusy() const { return ptt.state != PTTState::idle() || isInserting; }

bool AppDelegate::applicationShouldHandleReopen()
{
    VoiceSettingsWindowController::shared().show(VoiceSettingsSection::settings);
    return true;
}

void AppDelegate::applicationDidFinishLaunching()
{
    // A setting the user changed that could not be stored (a full disk, a read-only folder) is never
    // passed over in silence, whichever window changed it.
    ConfigStore::setWriteFailureHandler([](const std::string& key) {
        auto tell = [key] { HUD::shared().show(ConfigStore::writeFailureMessage(key), HUD::warnColor(), 6.0); };
        if (platform::isMainThread())
            tell();
        else
            platform::mainQueue().async(tell);
    });
    if (hasArgument(platform::launchArguments(), "--ui-preview"))
        runPreviewLaunch();
    else
        runNormalStartUp();
}

void AppDelegate::runPreviewLaunch()
{
    HUD::shared().showIdle();
    std::optional<std::string> stepName = argument("--onboarding");
    if (!stepName) {
        VoiceSettingsWindowController::shared().show(VoiceSettingsSection::settings);
        if (hasArgument(platform::launchArguments(), "--key-recorder"))
            VoiceSettingsWindowController::shared().showKeyRecorder();
        return;
    }
    std::optional<std::string> freeze = argument("--freeze");
    DemoClock::frozen = freeze ? parseDecimal(*freeze) : std::nullopt;

    OnboardingStep step = OnboardingStep::welcome;
    for (OnboardingStep candidate : allOnboardingSteps)
        if (caseName(candidate) == *stepName) {
            step = candidate;
            break;
        }
    std::optional<std::string> demo = argument("--demo");
    std::optional<DemoScenario> keyDemo = demo ? demoScenario(*demo) : std::nullopt;
    std::optional<std::string> practiceText = argument("--practice-text");
    std::optional<std::string> screenText = argument("--screen");
    std::optional<int> screen = screenText ? parseInteger(*screenText) : std::nullopt;
    OnboardingWindowController::shared().preview(step, keyDemo, practiceText, screen);
}

void AppDelegate::runNormalStartUp()
{
    statusItem = true;
    platform::statusItem().setVisible(true);
    icon.attach();
    updateIcon(RecState::idle);
    menu.actions.showLatestText = weakly(&AppDelegate::showLatestText);
    menu.actions.modeChosen = weakly(&AppDelegate::refreshMenu);
    refreshMenu();
    installBarCallbacks();

    platform::hotKeys().setHandler([self = weak()](platform::HotKeyID hotKey, bool pressed) {
        if (auto strong = self.lock())
            strong->handleHotKey(hotKey.id, pressed);
    });
    registerFixedHotKeys();
    installMonitorCallbacks();
    applyKeyBindings(false);

    platform::sessionEvents().setHandler([self = weak()](platform::SessionEvent) {
        if (auto strong = self.lock())
            strong->handleSleep();
    });
    installWindowCallbacks();
    HUD::shared().showIdle();

    if (OnboardingFlow::shouldShowAtLaunch(ConfigStore::onboardingVersion(), ConfigStore::deviceToken().has_value()))
        OnboardingWindowController::shared().show(OnboardingStep::welcome);
    else
        VoiceSettingsWindowController::shared().show(VoiceSettingsSection::settings);

    Updater::shared().isBusy = [self = weak()] {
        auto strong = self.lock();
        return !strong || strong->isBusy();
    };
    Updater::shared().start();

    VoiceAPI::registerDeviceIfNeeded([](std::optional<std::string>) {
        platform::mainQueue().async([] { VoiceSettingsWindowController::shared().reload(); });
    });

    // Off the start-up path, and late enough for a panel started with the session at the same time.
    platform::mainQueue().asyncAfter(trayHostCheckDelay, weakly(&AppDelegate::checkTrayHost));
    // Now that the tray and the keys are there: the first recording then starts as fast as the others.
    recorder.prepare();
}

// Without a tray the menu cannot be reached: the user is told once, and the settings window offers
// the commands instead.
void AppDelegate::checkTrayHost()
{
    if (platform::statusItem().isHostAvailable())
        return;
    notify("VESKARO Voice", noTrayHostMessage);
    VoiceSettingsWindowController::shared().show(VoiceSettingsSection::settings);
}

void AppDelegate::refreshMenu()
{
    if (statusItem)
        menu.refreshMenu();
}

void AppDelegate::updateIcon(RecState state) { icon.update(state); }

void AppDelegate::installBarCallbacks()
{
    HUD& bar = HUD::shared();
    bar.onStart() = weakly(&AppDelegate::startRecordingFromBar);
    bar.onCancel() = [self = weak()] {
        if (auto strong = self.lock())
            strong->handleRecordKey(PTTEvent::cancel());
    };
    bar.onFinish() = [self = weak()] {
        if (auto strong = self.lock())
            strong->handleRecordKey(PTTEvent::finish());
    };
    bar.onModeChanged = [self = weak()] {
        if (auto strong = self.lock())
            strong->refreshMenu();
        VoiceSettingsWindowController::shared().reload();
    };
}

void AppDelegate::installWindowCallbacks()
{
    VocabWindowController::shared().onSaved = [self = weak()](int count) {
        std::string entries = count < 1 ? "登録なし" : std::to_string(count) + "語";
        HUD::shared().show("📖 単語登録を保存しました（" + entries + "）", HUD::successColor(), 2.0);
        if (auto strong = self.lock())
            strong->refreshMenu();
        VoiceSettingsWindowController::shared().reload();
    };
    VoiceSettingsWindowController& settings = VoiceSettingsWindowController::shared();
    settings.onChanged = weakly(&AppDelegate::settingsChanged);
    settings.onKeyCaptureChanged = weakly(&AppDelegate::keyCaptureChanged);
    settings.onShowLatestResult = weakly(&AppDelegate::showLatestText);
    // A saved clipboard that could not be put back after the outcome was shown: its diagnostic line
    // joins the last result's detail with the insertion it belongs to, so that the loss is never silent.
    DirectTextInput::setUnrestoredClipboardHandler([self = weak()](const DirectUnrestoredClipboard& unrestored) {
        auto strong = self.lock();
        if (strong && unrestored.diagnostic)
            strong->clipboardLostLate(*unrestored.diagnostic);
    });
}

} // namespace veskaro
