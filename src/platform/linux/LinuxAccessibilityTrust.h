#pragma once

#include "platform/Accessibility.h"
#include "platform/AccessibilityTrust.h"

namespace veskaro::platform::linux_impl {

// Trust as the accessibility backend answers it (the X server offers XInput2 and XTest, and the
// accessibility bus is enabled), so that the menu, the key monitor and text insertion never disagree.
// The request for trust turns the accessibility bus on, which on GNOME is the toolkit-accessibility
// setting; the backend notices within its refresh interval.
class LinuxAccessibilityTrust final : public AccessibilityTrust {
public:
    explicit LinuxAccessibilityTrust(Accessibility& accessibility)
        : accessibility_(accessibility)
    {
    }
    bool isProcessTrusted(bool prompt) override;

private:
    Accessibility& accessibility_;
};

} // namespace veskaro::platform::linux_impl
