#pragma once

#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/EwmhFrontmostApplication.h"
#include "platform/linux/LinuxSecureInput.h"
#include "platform/linux/X11Pasteboard.h"
#include "platform/linux/XTestKeyboardEvents.h"

namespace veskaro::platform::linux_impl {

// The Linux implementations text insertion reaches the desktop through, installed while this object
// lives (what was installed before comes back when it goes).
class InsertionBackends {
public:
    InsertionBackends();
    ~InsertionBackends();
    InsertionBackends(const InsertionBackends&) = delete;
    InsertionBackends& operator=(const InsertionBackends&) = delete;

    EwmhFrontmostApplication frontmost;
    AtspiAccessibility accessibility { &frontmost };
    XTestKeyboardEvents keyboard;
    X11Pasteboard pasteboard;
    LinuxSecureInput secureInput { &accessibility };

private:
    FrontmostApplication* previousFrontmost_;
    Accessibility* previousAccessibility_;
    KeyboardEvents* previousKeyboard_;
    Pasteboard* previousPasteboard_;
    SecureInput* previousSecureInput_;
};

} // namespace veskaro::platform::linux_impl
