#pragma once

#include "support/FakeAccessibility.h"
#include "support/FakeFrontmostApplication.h"
#include "support/FakeKeyboardEvents.h"
#include "support/FakePasteboard.h"
#include "support/FakeSecureInput.h"
#include "support/VirtualDispatcher.h"

namespace veskaro::test {

// A session on the virtual clock: applications with fields, the keyboard, the clipboard, the
// frontmost application and secure input, all installed for the lifetime of the object. Posted key
// events type into the focused field of the frontmost application; the paste key pastes the
// clipboard's plain text there (through the field's paste transform).
class FakeDesktop {
public:
    FakeDesktop();

    VirtualDispatcher clock;
    FakeAccessibility accessibility;
    FakeKeyboardEvents keyboard;
    FakePasteboard pasteboard;
    FakeFrontmostApplication workspace;
    FakeSecureInput secureInput;

    // Runs after each key-down was delivered, with the number delivered so far.
    std::function<void(int)> afterKeyDown;

    // A focused text field in a frontmost application with this pid (and bundle identifier).
    std::shared_ptr<FakeElement> openField(std::int32_t pid, std::u16string value = u"",
        platform::AXRange selection = { 0, 0 }, std::string bundle = "org.example.editor");

private:
    void deliver(const platform::KeyboardEvent& event);
    void type(const platform::KeyboardEvent& event);
    int keyDowns_ = 0;

    ScopedInstall<platform::Dispatcher> installClock_ { clock };
    ScopedInstall<platform::Accessibility> installAccessibility_ { accessibility };
    ScopedInstall<platform::KeyboardEvents> installKeyboard_ { keyboard };
    ScopedInstall<platform::Pasteboard> installPasteboard_ { pasteboard };
    ScopedInstall<platform::FrontmostApplication> installWorkspace_ { workspace };
    ScopedInstall<platform::SecureInput> installSecureInput_ { secureInput };
};

} // namespace veskaro::test
