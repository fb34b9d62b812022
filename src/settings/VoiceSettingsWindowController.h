#pragma once

#include "settings/VoiceSettingsSection.h"

#include <functional>
#include <optional>

namespace veskaro {

// The one settings window. Main thread.
class VoiceSettingsWindowController {
public:
    static VoiceSettingsWindowController& shared();

    // Run after the window stored a changed setting.
    std::function<void()> onChanged;
    std::function<void()> onShowLatestResult;
    // True while the key recorder captures keys.
    std::function<void(bool capturing)> onKeyCaptureChanged;

    void show(VoiceSettingsSection section = VoiceSettingsSection::settings);
    // Re-reads the stored settings once the window has been made; nothing before.
    void reload();
    // The settings section with the key recorder open on the first recording key.
    void showKeyRecorder();
    void installEditMenuIfNeeded();
    // Closing only orders the window out; it stays made for the run.
    void close();

    bool isShown() const { return shown_; }
    std::optional<VoiceSettingsSection> section() const { return section_; }
    bool isKeyRecorderOpen() const { return keyRecorderOpen_; }
    int reloadCount() const { return reloads_; }

private:
    VoiceSettingsWindowController() = default;

    bool made_ = false;
    bool shown_ = false;
    bool keyRecorderOpen_ = false;
    std::optional<VoiceSettingsSection> section_;
    int reloads_ = 0;
};

} // namespace veskaro
