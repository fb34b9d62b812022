#pragma once

#include "keys/KeyBindings.h"
#include "platform/AudioCapture.h"
#include "settings/VoiceSettingsKeyCaptureRequest.h"
#include "settings/VoiceSettingsSection.h"
#include "settings/VoiceSettingsVocab.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veskaro {

// The observable state behind the settings window: mirrors of the stored settings it shows, the live
// state of the system it reports, and the window's own transient state. Every assignment of a field
// tells the observers which field it was (also when the value stayed the same, as a refresh does), so
// views update what they show in place. Stored settings are written to the configuration store first,
// then onChanged runs. Main thread only.
class VoiceSettingsModel {
public:
    enum class Field {
        section,
        bindings,
        keyCapture,
        mode,
        showFloatingBar,
        playSounds,
        loginEnabled,
        loginNeedsApproval,
        accessibilityGranted,
        microphoneStatus,
        vocabText,
        search,
        vocabEditor,
        pendingDelete,
        errorMessage,
    };
    using Observer = std::function<void(Field)>;
    using ObserverToken = std::uint64_t;

    // The stored settings as they are now; the live state reads false until the first refresh.
    VoiceSettingsModel();
    ~VoiceSettingsModel();
    VoiceSettingsModel(const VoiceSettingsModel&) = delete;
    VoiceSettingsModel& operator=(const VoiceSettingsModel&) = delete;

    ObserverToken observe(Observer observer);
    void unobserve(ObserverToken token);

    VoiceSettingsSection section() const { return section_; }
    const KeyBindings& bindings() const { return bindings_; }
    const std::optional<VoiceSettingsKeyCaptureRequest>& keyCapture() const { return keyCapture_; }
    const std::string& mode() const { return mode_; }
    bool showFloatingBar() const { return showFloatingBar_; }
    bool playSounds() const { return playSounds_; }
    bool loginEnabled() const { return loginEnabled_; }
    bool loginNeedsApproval() const { return loginNeedsApproval_; }
    bool accessibilityGranted() const { return accessibilityGranted_; }
    platform::MicrophoneAuthorization microphoneStatus() const { return microphoneStatus_; }
    const std::string& vocabText() const { return vocabText_; }
    const std::string& search() const { return search_; }
    const std::optional<VoiceSettingsVocabDraft>& vocabEditor() const { return vocabEditor_; }
    const std::optional<VoiceSettingsVocabRow>& pendingDelete() const { return pendingDelete_; }
    const std::optional<std::string>& errorMessage() const { return errorMessage_; }

    void setSection(VoiceSettingsSection section);
    void setKeyCapture(std::optional<VoiceSettingsKeyCaptureRequest> request);
    void setSearch(std::string search);
    void setVocabEditor(std::optional<VoiceSettingsVocabDraft> draft);
    void setPendingDelete(std::optional<VoiceSettingsVocabRow> row);
    void setErrorMessage(std::optional<std::string> message);

    std::function<void()> onChanged;
    std::function<void()> onShowLatestResult;
    std::function<void(bool capturing)> onKeyCaptureChanged;

    // Re-reads the stored key bindings, writing mode and switches, then the live state.
    void reload();
    // Re-reads accessibility trust, the microphone, the login item and the stored vocabulary text.
    void refreshLiveState();
    // Shows the bindings; stores them and runs onChanged only when they differ from the stored ones.
    void saveBindings(const KeyBindings& bindings);
    // "audio", "microphone", "accessibility"; any other name opens the login items.
    void openSystemSettings(const std::string& pane);
    void requestMicrophone();

    std::vector<VoiceSettingsVocabRow> vocabRows() const;
    std::vector<VoiceSettingsVocabRow> filteredVocabRows() const;
    // Stores the word; none when saved, else the message to show in the editor.
    std::optional<std::string> saveVocab(
        const VoiceSettingsVocabDraft& draft, const std::string& word, const std::string& readings);
    // The delete confirmation's "削除": removes the pending row's line unless it changed meanwhile.
    void deleteVocab();
    static std::vector<std::pair<std::size_t, VocabEntry>> rowsForValidation(const std::string& text);

    // What the controls of the window do.
    void chooseMode(const std::string& key);
    void setFloatingBarShown(bool shown);
    void setSoundsPlayed(bool enabled);
    void setLoginItemEnabled(bool enabled);
    void removeKey(KeyAction action, int index);
    void setPasteLastEnabled(bool enabled);
    void setCancelEnabled(bool enabled);
    void resetKeys();
    // The key recorder's save: none when stored (or equal to what is stored), else the refusal.
    std::optional<std::string> saveKey(const VoiceSettingsKeyCaptureRequest& request, const KeyCombo& combo);

    static constexpr const char* settingsPaneError
        = "システム設定を開けませんでした。Appleメニューからシステム設定を開いてください。";
    static constexpr const char* loginItemError = "自動起動の設定を変更できませんでした。";

private:
    void publish(Field field);
    void runChanged();
    // The result of a store write under `key`: a value that holds for this run only is told to the user.
    void stored(const char* key, bool durable);

    VoiceSettingsSection section_ = VoiceSettingsSection::settings;
    KeyBindings bindings_;
    std::optional<VoiceSettingsKeyCaptureRequest> keyCapture_;
    std::string mode_;
    bool showFloatingBar_ = true;
    bool playSounds_ = true;
    bool loginEnabled_ = false;
    bool loginNeedsApproval_ = false;
    bool accessibilityGranted_ = false;
    platform::MicrophoneAuthorization microphoneStatus_ = platform::MicrophoneAuthorization::notDetermined;
    std::string vocabText_;
    std::string search_;
    std::optional<VoiceSettingsVocabDraft> vocabEditor_;
    std::optional<VoiceSettingsVocabRow> pendingDelete_;
    std::optional<std::string> errorMessage_;

    std::map<ObserverToken, Observer> observers_;
    ObserverToken nextToken_ = 1;
    // Lets an answer that arrives later find out whether the model still exists.
    std::shared_ptr<VoiceSettingsModel*> self_;
};

} // namespace veskaro
