// Recording control: every push-to-talk event goes through handleRecordKey.
#include "app/AppDelegate.h"

#include "app/InputAccess.h"
#include "app/Notify.h"
#include "bar/HUD.h"
#include "config/ConfigStore.h"
#include "config/Modes.h"
#include "platform/AudioCapture.h"
#include "platform/Workspace.h"
#include "service/VoiceAPI.h"

namespace veskaro {

namespace {

platform::MicrophoneAuthorization microphoneAuthorization() { return platform::audioCapture().authorizationStatus(); }

void requestMicrophoneAccess(std::function<void(bool)> answer)
{
    platform::audioCapture().requestAccess(std::move(answer));
}

} // namespace

void AppDelegate::handleRecordKey(const PTTEvent& event)
{
    if (recordKeyObserver)
        recordKeyObserver(event);
    PTTAction action = ptt.handle(event);
    carryOut(action, event);
    updateEscHotKeys();
}

void AppDelegate::carryOut(PTTAction action, const PTTEvent& event)
{
    switch (action) {
    case PTTAction::none:
        break;
    case PTTAction::start:
        // Back to idle without a further message: startRecording has said what went wrong.
        if (!startRecording())
            ptt.handle(PTTEvent::cancel());
        break;
    case PTTAction::enterHandsFree:
        showRecordingFeedback();
        break;
    case PTTAction::pauseForConfirmation:
        pauseForConfirmation();
        break;
    case PTTAction::stopAndSend:
        stopAndSend();
        break;
    case PTTAction::discard:
        discardRecording(event);
        break;
    case PTTAction::busy:
        HUD::shared().show(
            "✍️ まだ前の文章を整えています…（終わってからもう一度どうぞ）",
            HUD::accent());
        break;
    }
}

void AppDelegate::pauseForConfirmation()
{
    clearRecordingFeedback();
    recorder.pauseForConfirmation();
    updateIcon(RecState::idle);
    playSound("Pop");
    std::string detail = "録音が" + std::to_string(static_cast<long long>(maxRecordingDuration / 60))
        + "分になったため停止しました。↑ または " + lastPressedKeyName + " を押すと確定、Escで取り消します。";
    latest.report("録音を止めて、確定を待っています", detail);
    HUD::shared().showAwaitingConfirmation(detail);
}

void AppDelegate::discardRecording(const PTTEvent& event)
{
    bool feedbackWasShown = recordingFeedbackShown;
    clearRecordingFeedback();
    recorder.discard();
    latest.report("録音を取り消しました");
    updateIcon(RecState::idle);
    if (event.kind == PTTEvent::Kind::cancel)
        HUD::shared().show(
            "↩️ 録音を取り消しました（送信していません）", HUD::warnColor(), 1.5);
    else if (feedbackWasShown)
        HUD::shared().hide();
}

bool AppDelegate::startRecording()
{
    if (isInserting)
        return false;
    latest.lastResultText.reset();
    latest.lastResultDetail.reset();
    latest.retryEnabled = false;
    bool deferred = startedByModifierKey && !startingFromBar;

    auto authorization = microphoneAuthorization();
    using Authorization = platform::MicrophoneAuthorization;
    if (authorization == Authorization::denied || authorization == Authorization::restricted) {
        latest.report("録音を開始できませんでした", "マイクのアクセスが許可されていません。");
        if (deferred) {
            pendingStartProblem = StartProblem::micDenied;
        } else {
            HUD::shared().show("⚠️ 声を拾えませんでした（マイクの許可をご確認ください）",
                HUD::warnColor(), 4.0);
            platform::workspace().openSettingsPane("com.apple.preference.security", "Privacy_Microphone");
        }
        return false;
    }
    if (authorization == Authorization::notDetermined && deferred) {
        latest.report("録音を開始できませんでした", "マイクのアクセスが未確認です。");
        pendingStartProblem = StartProblem::micNotAsked;
        return false;
    }

    if (!recorder.start()) {
        latest.report("録音を開始できませんでした", "マイクの録音処理を開始できませんでした。");
        if (deferred) {
            pendingStartProblem = StartProblem::recorderFailed;
        } else {
            HUD::shared().show("⚠️ 声を拾えませんでした（マイクの権限をご確認ください）",
                HUD::warnColor(), 3.5);
            notify("VESKARO Voice", "録音を開始できませんでした。マイクの権限をご確認ください。");
        }
        return false;
    }

    latest.lastResultStatus = "録音中です";
    recordingFeedbackShown = false;
    auto self = weak();
    startFeedbackItem
        = platform::mainQueue().asyncAfter(deferred ? singleKeyFeedbackDelay : startFeedbackDelay, [self] {
              if (auto strong = self.lock())
                  strong->showRecordingFeedback();
          });
    recordingLimitItem = platform::mainQueue().asyncAfter(maxRecordingDuration, [self] {
        if (auto strong = self.lock())
            strong->handleRecordKey(PTTEvent::limitReached());
    });
    return true;
}

void AppDelegate::showRecordingFeedback()
{
    if (startFeedbackItem)
        startFeedbackItem->cancel();
    startFeedbackItem.reset();
    if (!ptt.isRecording())
        return;
    if (!recordingFeedbackShown) {
        recordingFeedbackShown = true;
        updateIcon(RecState::recording);
        playSound("Tink");
        VoiceAPI::prepareConnection();
        if (levelTimer)
            levelTimer->cancel();
        levelTimer = platform::mainQueue().scheduleRepeating(levelInterval, [self = weak()] {
            if (auto strong = self.lock())
                strong->updateLevel();
        });
    }
    const std::string* label = modeLabel(ConfigStore::mode());
    std::string modeName = label ? *label : "そのまま";
    if (ptt.isHandsFree())
        HUD::shared().show("🎙 ハンズフリーで聞いています…（" + modeName + "）もう一度 "
                + lastPressedKeyName + " で送信・Escで取り消し",
            HUD::accent());
    else
        HUD::shared().show("🎙 聞いています…（" + modeName + "）離すと送信・Escで取り消し", HUD::accent());
}

void AppDelegate::updateLevel() { HUD::shared().updateLevel(recorder.normalizedLevel()); }

void AppDelegate::clearRecordingFeedback()
{
    if (levelTimer)
        levelTimer->cancel();
    levelTimer.reset();
    HUD::shared().updateLevel(0);
    if (startFeedbackItem)
        startFeedbackItem->cancel();
    startFeedbackItem.reset();
    recordingFeedbackShown = false;
    if (recordingLimitItem)
        recordingLimitItem->cancel();
    recordingLimitItem.reset();
}

void AppDelegate::showStartProblem(StartProblem problem)
{
    switch (problem) {
    case StartProblem::micDenied:
        HUD::shared().show(
            "⚠️ 声を拾えませんでした（マイクの許可をご確認ください。⌃⌥D "
            "を押すと設定を開きます）",
            HUD::warnColor(), 4.0);
        break;
    case StartProblem::micNotAsked:
        HUD::shared().show("🎙 "
                           "マイクの使用を許可してください（許可したら、もう一度押して話せます）",
            HUD::accent(), 4.0);
        requestMicrophoneAccess([](bool) {});
        break;
    case StartProblem::recorderFailed:
        HUD::shared().show(
            "⚠️ 声を拾えませんでした（マイクの接続・権限をご確認ください）",
            HUD::warnColor(), 3.5);
        break;
    }
}

void AppDelegate::startRecordingFromBar()
{
    if (isInserting)
        return;
    if (!InputAccess::isAccessibilityTrusted(false)) {
        latest.report("録音を開始できませんでした", "自動入力に必要なアクセシビリティが許可されていません。");
        HUD::shared().show(
            "自動入力を使うには、Macの設定でVESKARO Voiceのアクセシビリティを許可してください", HUD::warnColor(), 5.0);
        InputAccess::openAccessibilitySettings();
        return;
    }
    if (microphoneAuthorization() != platform::MicrophoneAuthorization::notDetermined) {
        lastPressedKeyName = activeBindings.activateName();
        startedByModifierKey = false;
        startingFromBar = true;
        handleRecordKey(PTTEvent::startHandsFree());
        startingFromBar = false;
        return;
    }
    requestMicrophoneAccess([self = weak()](bool granted) {
        platform::mainQueue().async([self, granted] {
            if (!self.lock())
                return;
            if (granted)
                HUD::shared().show("入力欄を選び、バーをクリックすると録音できます", HUD::successColor(), 4.0);
            else
                HUD::shared().show("音声入力にはマイクの許可が必要です", HUD::warnColor(), 4.0);
        });
    });
}

void AppDelegate::handleSleep()
{
    if (ptt.canCancel())
        handleRecordKey(PTTEvent::cancel());
    keyMonitor.releaseIfDown();
}

} // namespace veskaro
