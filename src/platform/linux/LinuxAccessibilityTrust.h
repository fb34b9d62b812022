#pragma once

#include "platform/AccessibilityTrust.h"

#include <optional>

namespace veskaro::platform::linux_impl {

// Trusted when the X server offers XInput2 (to watch keys) and XTest (to post them), and the
// accessibility bus is enabled (to read and write fields). The request for trust turns the
// accessibility bus on, which on GNOME is the toolkit-accessibility setting.
class LinuxAccessibilityTrust final : public AccessibilityTrust {
public:
    bool isProcessTrusted(bool prompt) override;

private:
    std::optional<bool> serverOffersInput_; // the X server's extensions do not change during a run
};

} // namespace veskaro::platform::linux_impl
