#pragma once

#include "app/AppDelegate.h"
#include "bar/HUD.h"
#include "platform/linux/CurlHttpClient.h"
#include "platform/linux/FfmpegAudioFiles.h"
#include "platform/linux/PlistBundles.h"
#include "support/FakeAudioCapture.h"
#include "support/FakeCredentialStore.h"
#include "support/FakeDesktop.h"
#include "support/FakeDesktopServices.h"
#include "support/FakeHotKeys.h"
#include "support/FakeKeyEventMonitors.h"
#include "support/FakeKeyboardLayout.h"
#include "support/FakeLoginItems.h"
#include "support/FakeOnboardingWindow.h"
#include "support/FakeStatusItem.h"
#include "support/FakeUserDefaults.h"
#include "support/FakeVoiceHUDPresenter.h"
#include "support/FakeWorkspace.h"
#include "support/FreshSingletons.h"
#include "support/HttpClientProbe.h"
#include "support/TestDictationService.h"

#include <gtest/gtest.h>

namespace veskaro::test {

// The whole application on the virtual clock: fakes for the desktop, the real service client against
// the local test dictation service, and one controller launched normally.
//
// The service client keeps its registration queue for the whole process, so the desktop and its clock
// live as long as the process; each test starts from a clean desktop.
class ControllerTest : public ::testing::Test {
protected:
    ControllerTest();
    ~ControllerTest() override;

    // A normal launch (or a preview launch with these arguments).
    void launch(std::vector<std::string> arguments = {});

    // ⌃⌥D.
    void pressRecordKey()
    {
        ASSERT_TRUE(hotKeys.press(2, HotKeyRegistrations::controlOptionMask)) << "⌃⌥D not registered";
    }
    void releaseRecordKey() { hotKeys.release(2, HotKeyRegistrations::controlOptionMask); }
    void advance(double seconds) { clock().advance(seconds); }
    // The user speaks for `seconds`: the microphone delivers them while the clock runs on.
    void speak(double seconds);
    // Runs until the controller is idle again (the answer of the service comes on another thread).
    bool waitUntilIdle();
    // A focused, writable text field in the frontmost application.
    std::shared_ptr<FakeElement> openField(std::u16string value = u"");

    // What the bar was asked to show since the test began (or since clearBarRequests), in order.
    const std::vector<HUD::Request>& barRequests() const { return barRequests_; }
    void clearBarRequests() { barRequests_.clear(); }
    // Texts the bar was asked to show (show and awaiting confirmation), in order.
    std::vector<std::string> barTexts() const;
    // The last show of the bar.
    const HUD::Request* lastBarShow() const;
    std::size_t processingFinishedCount() const;

    static FakeDesktop& desktop();
    static VirtualDispatcher& clock() { return desktop().clock; }

    FakeDesktop& desktop_ = desktop(); // first: its clock is what the members below run on
    FakeUserDefaults defaults;
    FakeCredentialStore credentials;
    FakeHotKeys hotKeys;
    FakeStatusItem status;
    FakeUserNotifications notifications;
    FakeSystemSounds sounds;
    FakeSessionEvents session;
    FakeAccessibilityTrust trust;
    FakeApplication application;
    FakeWorkspace workspace;
    FakeKeyEventMonitors monitors;
    FakeKeyboardLayout layout;
    FakeLoginItems loginItems;
    FakeAudioCapture microphone;
    // The real encoder, writing into a folder of the test's own.
    struct Files final : platform::linux_impl::FfmpegAudioFiles {
        Files();
        ~Files() override;
        std::string temporaryDirectory() override { return directory; }
        std::string directory;
    } files;
    TestDictationService service;
    platform::linux_impl::CurlHttpClient curl;
    HttpClientProbe http { curl };
    std::shared_ptr<AppDelegate> app;
    // The test executable lies in no bundle: a local build of version 0.
    platform::linux_impl::PlistBundles bundles;
    FakeVoiceHUDPanels barPanels;
    FakeOnboardingWindows guideWindows;

private:
    std::vector<HUD::Request> barRequests_;
    std::size_t processingFinished_ = 0;
    ScopedInstall<platform::UserDefaults> installDefaults_ { defaults };
    ScopedInstall<platform::CredentialStore> installCredentials_ { credentials };
    ScopedInstall<platform::HotKeys> installHotKeys_ { hotKeys };
    ScopedInstall<platform::StatusItem> installStatus_ { status };
    ScopedInstall<platform::UserNotifications> installNotifications_ { notifications };
    ScopedInstall<platform::SystemSounds> installSounds_ { sounds };
    ScopedInstall<platform::SessionEvents> installSession_ { session };
    ScopedInstall<platform::AccessibilityTrust> installTrust_ { trust };
    ScopedInstall<platform::Application> installApplication_ { application };
    ScopedInstall<platform::Workspace> installWorkspace_ { workspace };
    ScopedInstall<platform::KeyEventMonitors> installMonitors_ { monitors };
    ScopedInstall<platform::KeyboardLayout> installLayout_ { layout };
    ScopedInstall<platform::LoginItems> installLoginItems_ { loginItems };
    ScopedInstall<platform::HttpClient> installHttp_ { http };
    ScopedInstall<platform::AudioCapture> installMicrophone_ { microphone };
    ScopedInstall<platform::AudioFiles> installFiles_ { files };
    // Last: it resets the shared instances while the fakes above are installed.
    FreshSingletons fresh_;
    ScopedInstall<platform::Bundles> installBundles_ { bundles };
};

} // namespace veskaro::test
