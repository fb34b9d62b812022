#include "settings/VoiceSettingsModel.h"

#include "app/InputAccess.h"
#include "config/ConfigStore.h"
#include "platform/Dispatch.h"
#include "platform/LoginItems.h"
#include "platform/Workspace.h"

#include <utility>

namespace veskaro {

namespace {

struct PaneEntry {
    const char* pane;
    const char* anchor; // null for none
};

std::vector<PaneEntry> paneEntries(const std::string& pane)
{
    if (pane == "audio")
        return { { "com.apple.Sound-Settings.extension", "input" }, { "com.apple.preference.sound", "input" } };
    if (pane == "microphone")
        return { { "com.apple.preference.security", "Privacy_Microphone" } };
    if (pane == "accessibility")
        return { { "com.apple.preference.security", "Privacy_Accessibility" } };
    return { { "com.apple.LoginItems-Settings.extension", nullptr } };
}

platform::MicrophoneAuthorization currentMicrophoneStatus()
{
    if (!platform::Installed<platform::AudioCapture>::available())
        return platform::MicrophoneAuthorization::notDetermined;
    return platform::audioCapture().authorizationStatus();
}

} // namespace

VoiceSettingsModel::VoiceSettingsModel()
    : bindings_(ConfigStore::keyBindings())
    , mode_(ConfigStore::mode())
    , showFloatingBar_(ConfigStore::showFloatingBar())
    , playSounds_(ConfigStore::playSounds())
    , microphoneStatus_(currentMicrophoneStatus())
    , vocabText_(ConfigStore::vocabText())
    , self_(std::make_shared<VoiceSettingsModel*>(this))
{
}

VoiceSettingsModel::~VoiceSettingsModel() = default;

VoiceSettingsModel::ObserverToken VoiceSettingsModel::observe(Observer observer)
{
    observers_.emplace(nextToken_, std::move(observer));
    return nextToken_++;
}

void VoiceSettingsModel::unobserve(ObserverToken token) { observers_.erase(token); }

void VoiceSettingsModel::publish(Field field)
{
    // Observers may subscribe or leave while they are told.
    std::vector<ObserverToken> tokens;
    for (const auto& entry : observers_)
        tokens.push_back(entry.first);
    for (ObserverToken token : tokens) {
        auto found = observers_.find(token);
        if (found == observers_.end())
            continue;
        Observer observer = found->second;
        observer(field);
    }
}

void VoiceSettingsModel::runChanged()
{
    if (auto changed = onChanged)
        changed();
}

void VoiceSettingsModel::stored(const char* key, bool durable)
{
    if (durable)
        return;
    // The alert shows it without the bar's marker.
    std::string message = ConfigStore::writeFailureMessage(key);
    if (message.starts_with("⚠️ "))
        message.erase(0, std::string("⚠️ ").size());
    setErrorMessage(std::move(message));
}

void VoiceSettingsModel::setSection(VoiceSettingsSection section)
{
    section_ = section;
    publish(Field::section);
}

void VoiceSettingsModel::setKeyCapture(std::optional<VoiceSettingsKeyCaptureRequest> request)
{
    keyCapture_ = std::move(request);
    publish(Field::keyCapture);
}

void VoiceSettingsModel::setSearch(std::string search)
{
    search_ = std::move(search);
    publish(Field::search);
}

void VoiceSettingsModel::setVocabEditor(std::optional<VoiceSettingsVocabDraft> draft)
{
    vocabEditor_ = std::move(draft);
    publish(Field::vocabEditor);
}

void VoiceSettingsModel::setPendingDelete(std::optional<VoiceSettingsVocabRow> row)
{
    pendingDelete_ = std::move(row);
    publish(Field::pendingDelete);
}

void VoiceSettingsModel::setErrorMessage(std::optional<std::string> message)
{
    errorMessage_ = std::move(message);
    publish(Field::errorMessage);
}

void VoiceSettingsModel::reload()
{
    bindings_ = ConfigStore::keyBindings();
    publish(Field::bindings);
    mode_ = ConfigStore::mode();
    publish(Field::mode);
    showFloatingBar_ = ConfigStore::showFloatingBar();
    publish(Field::showFloatingBar);
    playSounds_ = ConfigStore::playSounds();
    publish(Field::playSounds);
    refreshLiveState();
}

void VoiceSettingsModel::refreshLiveState()
{
    accessibilityGranted_ = InputAccess::isAccessibilityTrusted(false);
    publish(Field::accessibilityGranted);
    microphoneStatus_ = currentMicrophoneStatus();
    publish(Field::microphoneStatus);
    const platform::LoginItemStatus login = platform::loginItems().status();
    loginEnabled_ = login == platform::LoginItemStatus::enabled;
    publish(Field::loginEnabled);
    loginNeedsApproval_ = login == platform::LoginItemStatus::requiresApproval;
    publish(Field::loginNeedsApproval);
    std::string stored = ConfigStore::vocabText();
    if (stored != vocabText_) {
        vocabText_ = std::move(stored);
        publish(Field::vocabText);
    }
}

void VoiceSettingsModel::saveBindings(const KeyBindings& bindings)
{
    bindings_ = bindings;
    publish(Field::bindings);
    if (bindings == ConfigStore::keyBindings())
        return;
    stored("key_bindings", ConfigStore::setKeyBindings(bindings));
    runChanged();
}

void VoiceSettingsModel::openSystemSettings(const std::string& pane)
{
    for (const PaneEntry& entry : paneEntries(pane)) {
        std::string address = std::string("x-apple.systempreferences:") + entry.pane;
        if (entry.anchor)
            address += std::string("?") + entry.anchor;
        if (platform::workspace().openURL(address))
            return;
    }
    setErrorMessage(std::string(settingsPaneError));
}

void VoiceSettingsModel::requestMicrophone()
{
    if (microphoneStatus_ != platform::MicrophoneAuthorization::notDetermined) {
        openSystemSettings("microphone");
        return;
    }
    platform::audioCapture().requestAccess([weak = std::weak_ptr<VoiceSettingsModel*>(self_)](bool) {
        platform::mainQueue().async([weak] {
            if (auto model = weak.lock())
                (*model)->refreshLiveState();
        });
    });
}

std::vector<VoiceSettingsVocabRow> VoiceSettingsModel::vocabRows() const
{
    return VoiceSettingsVocab::rows(vocabText_);
}

std::vector<VoiceSettingsVocabRow> VoiceSettingsModel::filteredVocabRows() const
{
    return VoiceSettingsVocab::filtered(vocabRows(), search_);
}

std::vector<std::pair<std::size_t, VocabEntry>> VoiceSettingsModel::rowsForValidation(const std::string& text)
{
    return VoiceSettingsVocab::rowsForValidation(text);
}

std::optional<std::string> VoiceSettingsModel::saveVocab(
    const VoiceSettingsVocabDraft& draft, const std::string& word, const std::string& readings)
{
    VoiceSettingsVocab::SaveResult result
        = VoiceSettingsVocab::save(ConfigStore::vocabText(), draft.row, word, readings);
    if (result.conflict)
        refreshLiveState();
    if (!result.text)
        return result.message;
    const bool durable = ConfigStore::setVocabText(*result.text);
    vocabText_ = std::move(*result.text);
    publish(Field::vocabText);
    stored("vocab_text", durable);
    runChanged();
    return std::nullopt;
}

void VoiceSettingsModel::deleteVocab()
{
    if (pendingDelete_) {
        if (auto text = VoiceSettingsVocab::remove(ConfigStore::vocabText(), *pendingDelete_)) {
            const bool durable = ConfigStore::setVocabText(*text);
            vocabText_ = std::move(*text);
            publish(Field::vocabText);
            stored("vocab_text", durable);
            runChanged();
        } else {
            setErrorMessage(std::string(VoiceSettingsVocab::deleteConflictMessage));
            refreshLiveState();
        }
    }
    setPendingDelete(std::nullopt);
}

void VoiceSettingsModel::chooseMode(const std::string& key)
{
    if (key == mode_)
        return;
    mode_ = key;
    publish(Field::mode);
    stored("mode", ConfigStore::setMode(key));
    runChanged();
}

void VoiceSettingsModel::setFloatingBarShown(bool shown)
{
    showFloatingBar_ = shown;
    publish(Field::showFloatingBar);
    stored("show_floating_bar", ConfigStore::setShowFloatingBar(shown));
    runChanged();
}

void VoiceSettingsModel::setSoundsPlayed(bool enabled)
{
    playSounds_ = enabled;
    publish(Field::playSounds);
    stored("play_sounds", ConfigStore::setPlaySounds(enabled));
    runChanged();
}

void VoiceSettingsModel::setLoginItemEnabled(bool enabled)
{
    platform::LoginItems& items = platform::loginItems();
    std::optional<std::string> failure = enabled ? items.registerMainApp() : items.unregisterMainApp();
    if (failure)
        setErrorMessage(std::string(loginItemError) + "\n" + *failure);
    refreshLiveState();
}

void VoiceSettingsModel::removeKey(KeyAction action, int index)
{
    KeyBindings bindings = ConfigStore::keyBindings();
    std::vector<KeyCombo>& list = bindings[action];
    if (list.size() < 2 || index < 0 || static_cast<std::size_t>(index) >= list.size())
        return;
    list.erase(list.begin() + index);
    saveBindings(bindings);
}

void VoiceSettingsModel::setPasteLastEnabled(bool enabled)
{
    KeyBindings bindings = ConfigStore::keyBindings();
    bindings.pasteLastEnabled = enabled;
    saveBindings(bindings);
}

void VoiceSettingsModel::setCancelEnabled(bool enabled)
{
    KeyBindings bindings = ConfigStore::keyBindings();
    bindings.cancelEnabled = enabled;
    saveBindings(bindings);
}

void VoiceSettingsModel::resetKeys() { saveBindings(KeyBindings::defaults()); }

std::optional<std::string> VoiceSettingsModel::saveKey(
    const VoiceSettingsKeyCaptureRequest& request, const KeyCombo& combo)
{
    KeyBindings bindings = ConfigStore::keyBindings();
    std::vector<KeyCombo>& list = bindings[request.action];
    // An index that no longer fits the stored list counts as adding.
    std::optional<std::size_t> index;
    if (request.index && *request.index >= 0 && static_cast<std::size_t>(*request.index) < list.size())
        index = static_cast<std::size_t>(*request.index);
    if (auto problem = bindings.problem(combo, request.action, index))
        return problem;
    if (index)
        list[*index] = combo;
    else
        list.push_back(combo);
    saveBindings(bindings);
    return std::nullopt;
}

} // namespace veskaro
