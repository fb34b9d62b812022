#pragma once

#include "keys/KeyCapture.h"
#include "settings/VoiceSettingsModel.h"
#include "settings/VoiceSettingsSheet.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;

namespace veskaro {

class VoiceSettingsKeycap;
class VoiceSettingsPrimaryButton;
class VoiceSettingsSubtleButton;
class VoiceSettingsTextButton;

// The sheet in which one key combination is recorded for an action, over a KeyCapture of its own.
// While it records, the application's keys are suspended: start() tells the model's onKeyCaptureChanged
// true and then starts the capture; finish() stops the capture and then tells false.
class VoiceSettingsKeyRecorder : public VoiceSettingsSheet {
    Q_OBJECT

public:
    VoiceSettingsKeyRecorder(
        VoiceSettingsKeyCaptureRequest request, VoiceSettingsModel& model, QWidget* parent = nullptr);
    // Finishes a recording still running, so that the keys never stay suspended.
    ~VoiceSettingsKeyRecorder() override;

    // Closes the sheet: Esc, "キャンセル" or a save that was accepted.
    std::function<void()> onDismiss;

    // Suspends the keys (unless `alreadySuspended`, as when this sheet takes over from another) and
    // starts recording.
    void start(bool alreadySuspended = false);
    // Stops recording and resumes the keys (unless `handingOver` to another sheet that goes on).
    void finish(bool handingOver = false);
    bool isRecording() const { return recording_; }

    // The save of "保存" and Return: nothing without a combination; a refusal is shown in the sheet.
    void save();
    void choose(const KeyCombo& combo);

    const VoiceSettingsKeyCaptureRequest& request() const { return request_; }
    KeyCapture& capture() { return capture_; }
    QWidget* display() const { return display_; }
    QLabel* errorLabel() const { return error_; }
    VoiceSettingsPrimaryButton* saveButton() const { return save_; }
    VoiceSettingsTextButton* recommendationsButton() const { return toggle_; }
    const std::vector<VoiceSettingsSubtleButton*>& recommendedButtons() const { return recommended_; }

private:
    void follow();
    void dismiss();

    VoiceSettingsKeyCaptureRequest request_;
    VoiceSettingsModel& model_;
    KeyCapture capture_;
    bool recording_ = false;
    std::optional<KeyCombo> shownCombo_;
    QWidget* display_;
    VoiceSettingsKeycap* keycap_;
    QLabel* prompt_;
    VoiceSettingsTextButton* toggle_;
    QWidget* recommendations_;
    std::vector<VoiceSettingsSubtleButton*> recommended_;
    QLabel* error_;
    VoiceSettingsPrimaryButton* save_;
};

} // namespace veskaro
