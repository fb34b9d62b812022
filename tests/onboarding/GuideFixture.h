#pragma once

#include "bar/HUD.h"
#include "config/ConfigStore.h"
#include "keys/KeyBindings.h"
#include "onboarding/DemoClock.h"
#include "onboarding/OnboardingWindowController.h"
#include "platform/LaunchArguments.h"
#include "support/FakeAudioCapture.h"
#include "support/FakeBarPlatform.h"
#include "support/FakeDesktopServices.h"
#include "support/FakeKeyboardLayout.h"
#include "support/FakeOnboardingWindow.h"
#include "support/FakeUserDefaults.h"
#include "support/FakeWorkspace.h"
#include "support/FreshSingletons.h"
#include "support/VirtualDispatcher.h"

#include <gtest/gtest.h>

namespace veskaro::test {

// The guide on the virtual clock, over fakes of the system: microphone and Accessibility granted and
// the default key bindings (fn) unless a test changes them; no demonstration frozen, full motion.
class GuideTest : public ::testing::Test {
protected:
    GuideTest()
    {
        platform::setLaunchArguments({ "/usr/bin/veskaro-voice" });
        DemoClock::frozen.reset();
    }
    ~GuideTest() override { DemoClock::frozen.reset(); }

    OnboardingWindowController& controller() { return OnboardingWindowController::shared(); }
    OnboardingModel& model() { return controller().model(); }
    bool attention() const { return HUD::shared().model().attention(); }
    void bind(std::vector<KeyCombo> activate, std::vector<KeyCombo> handsFree = {})
    {
        KeyBindings bindings = KeyBindings::defaults();
        bindings.activate = std::move(activate);
        bindings.handsFree = std::move(handsFree);
        ConfigStore::setKeyBindings(bindings);
    }

    VirtualDispatcher clock;
    FakeUserDefaults defaults;
    FakeAudioCapture microphone;
    FakeAccessibilityTrust trust;
    FakeApplication application;
    FakeWorkspace workspace;
    FakeKeyboardLayout layout;
    FakeMotionPreference motion;
    FakeOnboardingWindows windows;

private:
    ScopedInstall<platform::Dispatcher> installClock_ { clock };
    ScopedInstall<platform::UserDefaults> installDefaults_ { defaults };
    ScopedInstall<platform::AudioCapture> installMicrophone_ { microphone };
    ScopedInstall<platform::AccessibilityTrust> installTrust_ { trust };
    ScopedInstall<platform::Application> installApplication_ { application };
    ScopedInstall<platform::Workspace> installWorkspace_ { workspace };
    ScopedInstall<platform::KeyboardLayout> installLayout_ { layout };
    ScopedInstall<platform::MotionPreference> installMotion_ { motion };
    // Last: it resets the shared instances while the fakes above are installed.
    FreshSingletons fresh_;

protected:
    bool windowFactoryInstalled_ = [this] {
        OnboardingWindowController::shared().setWindowFactory(windows.factory());
        return true;
    }();
};

} // namespace veskaro::test
