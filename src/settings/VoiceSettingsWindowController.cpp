#include "settings/VoiceSettingsWindowController.h"

#include "platform/Application.h"

#include <utility>

namespace veskaro {

VoiceSettingsWindowController& VoiceSettingsWindowController::shared()
{
    static VoiceSettingsWindowController* instance = new VoiceSettingsWindowController;
    return *instance;
}

void VoiceSettingsWindowController::show(VoiceSettingsSection section)
{
    installEditMenuIfNeeded();
    made_ = true;
    shown_ = true;
    section_ = section;
    if (platform::Installed<platform::Application>::available())
        platform::application().activate();
}

void VoiceSettingsWindowController::reload()
{
    if (made_)
        ++reloads_;
}

void VoiceSettingsWindowController::showKeyRecorder()
{
    show(VoiceSettingsSection::settings);
    keyRecorderOpen_ = true;
    if (onKeyCaptureChanged)
        onKeyCaptureChanged(true);
}

void VoiceSettingsWindowController::installEditMenuIfNeeded() { }

void VoiceSettingsWindowController::close()
{
    shown_ = false;
    bool capturing = std::exchange(keyRecorderOpen_, false);
    if (capturing && onKeyCaptureChanged)
        onKeyCaptureChanged(false);
}

} // namespace veskaro
