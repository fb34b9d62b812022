#pragma once

#include "settings/VoiceSettingsModel.h"
#include "support/FakeAudioCapture.h"
#include "support/FakeDesktopServices.h"
#include "support/FakeKeyEventMonitors.h"
#include "support/FakeKeyboardLayout.h"
#include "support/FakeLoginItems.h"
#include "support/FakeUserDefaults.h"
#include "support/FakeWorkspace.h"
#include "support/VirtualDispatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace veskaro::test {

// The settings window's platform: stored settings, the login item, the desktop's settings panes, trust,
// the microphone and the keyboard layout, all fakes on the virtual clock.
class SettingsFixture : public ::testing::Test {
protected:
    // Every field the model published, in order.
    void watch(VoiceSettingsModel& model)
    {
        published.clear();
        model.observe([this](VoiceSettingsModel::Field field) { published.push_back(field); });
    }
    std::size_t count(VoiceSettingsModel::Field field) const
    {
        return static_cast<std::size_t>(std::count(published.begin(), published.end(), field));
    }

    VirtualDispatcher clock;
    FakeUserDefaults defaults;
    FakeLoginItems loginItems;
    FakeWorkspace workspace;
    FakeAccessibilityTrust trust;
    FakeAudioCapture microphone;
    FakeKeyboardLayout layout;
    FakeKeyEventMonitors monitors;
    std::vector<VoiceSettingsModel::Field> published;

private:
    ScopedInstall<platform::Dispatcher> installClock_ { clock };
    ScopedInstall<platform::UserDefaults> installDefaults_ { defaults };
    ScopedInstall<platform::LoginItems> installLogin_ { loginItems };
    ScopedInstall<platform::Workspace> installWorkspace_ { workspace };
    ScopedInstall<platform::AccessibilityTrust> installTrust_ { trust };
    ScopedInstall<platform::AudioCapture> installMicrophone_ { microphone };
    ScopedInstall<platform::KeyboardLayout> installLayout_ { layout };
    ScopedInstall<platform::KeyEventMonitors> installMonitors_ { monitors };
};

} // namespace veskaro::test
