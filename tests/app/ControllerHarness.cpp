#include "app/ControllerHarness.h"

#include "config/Modes.h"
#include "insertion/DirectTextInput.h"
#include "onboarding/OnboardingWindowController.h"
#include "platform/LaunchArguments.h"
#include "settings/VoiceSettingsWindowController.h"
#include "support/UiTest.h"

#include <filesystem>
#include <stdlib.h>

namespace veskaro::test {

FakeDesktop& ControllerTest::desktop()
{
    static FakeDesktop* shared = new FakeDesktop;
    return *shared;
}

ControllerTest::ControllerTest()
{
    FakeDesktop& d = desktop();
    d.workspace.frontmost.reset();
    d.keyboard.posted.clear();
    d.secureInput.enabled = false;
    d.secureInput.whenAsked = nullptr;
    setApiBase(service.baseUrl());
    setModes(defaultModes());
    HUD::shared().setRequestObserver([this](const HUD::Request& request) { barRequests_.push_back(request); });
    HUD::shared().setPanelFactory(barPanels.factory());
    OnboardingWindowController::shared().setWindowFactory(guideWindows.factory());
    defaults.removeObject("onboarding_version");
    // Loopback answers come at once; a stalled one should fail quickly.
    http.timeoutCap = 5.0;
}

ControllerTest::~ControllerTest()
{
    app.reset();
    clock().waitUntil([] { return false; }, 0.2);
}

ControllerTest::Files::Files()
{
    char name[] = "/tmp/veskaro-controller-test-XXXXXX";
    directory = ::mkdtemp(name);
}

ControllerTest::Files::~Files() { std::filesystem::remove_all(directory); }

void ControllerTest::speak(double seconds)
{
    microphone.feed(sineWave({ 16000, 1 }, seconds, 0.3));
    advance(seconds);
}

void ControllerTest::launch(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), "/usr/bin/veskaro-voice");
    platform::setLaunchArguments(arguments);
    app = std::make_shared<AppDelegate>();
    processingFinished_ = 0;
    app->recordKeyObserver
        = [this](const PTTEvent& event) { processingFinished_ += event.kind == PTTEvent::Kind::processingFinished; };
    app->applicationDidFinishLaunching();
    clock().runUntilIdle();
}

bool ControllerTest::waitUntilIdle()
{
    return clock().waitUntil([this] { return !app->isBusy(); }, 30);
}

std::shared_ptr<FakeElement> ControllerTest::openField(std::u16string value)
{
    static std::int32_t nextPid = 100;
    platform::AXRange caret { std::int64_t(value.size()), 0 };
    return desktop().openField(nextPid++, std::move(value), caret);
}

std::vector<std::string> ControllerTest::barTexts() const
{
    std::vector<std::string> texts;
    for (const auto& request : barRequests_)
        if (request.kind == HUD::Request::Kind::show || request.kind == HUD::Request::Kind::awaitingConfirmation)
            texts.push_back(request.text);
    return texts;
}

const HUD::Request* ControllerTest::lastBarShow() const
{
    const auto& requests = barRequests_;
    for (auto it = requests.rbegin(); it != requests.rend(); ++it)
        if (it->kind == HUD::Request::Kind::show)
            return &*it;
    return nullptr;
}

std::size_t ControllerTest::processingFinishedCount() const { return processingFinished_; }

} // namespace veskaro::test

int main(int argc, char** argv) { return veskaro::test::runUiTests(argc, argv); }
