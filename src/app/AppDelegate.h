#pragma once

#include "app/HotKeyRegistrations.h"
#include "app/LatestResult.h"
#include "app/StatusIcon.h"
#include "app/StatusMenu.h"
#include "audio/Recorder.h"
#include "keys/KeyBindings.h"
#include "keys/ModifierKeyMonitor.h"
#include "keys/PushToTalk.h"
#include "platform/Dispatch.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace veskaro {

struct DirectPendingPasteboardRestore;

// A start failure held back until the modifier-only key that tried to start is released.
enum class StartProblem { micDenied, micNotAsked, recorderFailed };

// The application controller: runs every dictation from the key press to the inserted text, owns the
// status item, the hot keys, the push-to-talk state and the results of this run. Main thread only;
// every deferred piece of work holds it weakly.
class AppDelegate : public std::enable_shared_from_this<AppDelegate> {
public:
    static constexpr double startFeedbackDelay = 0.12;
    static constexpr double singleKeyFeedbackDelay = 0.3;
    static constexpr double levelInterval = 0.06;
    static constexpr double trustPollInterval = 2.0;
    static constexpr double iconResetDelay = 0.9;
    static constexpr double undoWindow = 5;
    // How long an undo waits for the field to be focused again after the key grab.
    static constexpr double undoFocusRetryInterval = 0.1;
    static constexpr int undoFocusRetries = 20;
    // How long after start-up the desktop must have a tray for the status item.
    static constexpr double trayHostCheckDelay = 2.0;
    static constexpr const char* noTrayHostMessage
        = "トレイ（通知領域）が見つからないため、メニューのアイコンを表示できません。設定ウィンドウから操作できます。";

    AppDelegate();

    // Launching has finished: the preview launch or the normal start-up.
    void applicationDidFinishLaunching();
    // Another launch or the desktop asked the application to come forward.
    bool applicationShouldHandleReopen();
    // The launch argument right after `flag`.
    static std::optional<std::string> argument(const std::string& flag);
    // The updater's busy test: recording, awaiting confirmation, waiting for the service or inserting.
    bool isBusy() const;

    // Recording control.
    void handleRecordKey(const PTTEvent& event);
    void startRecordingFromBar();
    void handleSleep();

    // Status menu.
    void refreshMenu();

    // Hot keys and key bindings.
    void handleHotKey(std::uint32_t id, bool pressed);
    void applyKeyBindings(bool announce);
    void applyChangedBindings();
    void settingsChanged();
    void keyCaptureChanged(bool capturing);

    // Results.
    void pasteLatestText();
    void handleUndoHotKeyPressed();
    void showLatestText();

    // For inspection by tests.
    const PushToTalk& pushToTalk() const { return ptt; }
    const LatestResult& latestResult() const { return latest; }
    bool isTrustPollRunning() const { return trustPollTimer != nullptr; }
    // Sees every event on its way to the push-to-talk machine.
    std::function<void(const PTTEvent&)> recordKeyObserver;

private:
    std::weak_ptr<AppDelegate> weak() { return weak_from_this(); }
    // A callable that runs `body` on the controller while it still exists.
    template <class... Args> std::function<void(Args...)> weakly(void (AppDelegate::*body)(Args...))
    {
        return [self = weak(), body](Args... args) {
            if (auto strong = self.lock())
                ((*strong).*body)(args...);
        };
    }

    void runPreviewLaunch();
    void runNormalStartUp();
    void installBarCallbacks();
    void installMonitorCallbacks();
    void installWindowCallbacks();
    void checkTrayHost();

    // Recording control.
    void carryOut(PTTAction action, const PTTEvent& event);
    bool startRecording();
    void showRecordingFeedback();
    void clearRecordingFeedback();
    void showStartProblem(StartProblem problem);
    void pauseForConfirmation();
    void discardRecording(const PTTEvent& event);
    void updateIcon(RecState state);
    void updateLevel();

    // Sending.
    void stopAndSend();
    void failSending(const std::string& message, const std::optional<std::string>& diagnostic);
    void handleDictateSuccess(const std::string& text, const std::string& mode, std::function<void()> completion);
    void insertText(const std::string& text, std::function<void()> completion);
    void handleInsertionOutcome(const DirectInputOutcome& outcome, unsigned insertion, const std::string& text);
    void clipboardLostLate(const std::string& line);
    void scheduleIconReset();
    void attemptUndo(double insertedAt, int retriesLeft);

    // Hot keys.
    void registerFixedHotKeys();
    void stopTrustPoll();
    void updateEscHotKeys();
    void pollTrust();
    void showSecureInputNotice();
    void handleHandsFreeKey(const KeyCombo& combo);
    void activateDown(const KeyCombo& combo);
    void activateUp();
    void otherKey(std::optional<platform::MacKeyCode> keyCode);
    void fnChanged(bool down);
    void prepareFirstFnUse();

    // Fields, as the controller keeps them for the whole run.
    bool statusItem = false; // made at a normal start-up, absent in a preview launch
    StatusIcon icon;
    StatusMenu menu;
    Recorder recorder;
    HotKeyRegistrations registrations;
    PushToTalk ptt { PushToTalk::defaultHoldThreshold, PushToTalk::defaultRepeatWindow };
    ModifierKeyMonitor keyMonitor;
    KeyBindings activeBindings;
    platform::WorkItemPtr levelTimer;
    platform::WorkItemPtr trustPollTimer;
    platform::WorkItemPtr undoRetryItem;
    std::string lastPressedKeyName;
    bool startedByModifierKey = false;
    bool startingFromBar = false;
    platform::WorkItemPtr startFeedbackItem;
    bool recordingFeedbackShown = false;
    std::optional<StartProblem> pendingStartProblem;
    bool secureInputNoticeShown = false;
    const double maxRecordingDuration;
    platform::WorkItemPtr recordingLimitItem;
    bool isInserting = false;
    LatestResult latest;
    // Insertions of this run, and the one whose clipboard restore is the engine's pending one.
    unsigned insertionCount = 0;
    std::weak_ptr<DirectPendingPasteboardRestore> putOffRestore;
    LatestResult::LostClipboard putOffRestoreOwner;
};

} // namespace veskaro
