#pragma once

#include "platform/Installed.h"

namespace veskaro::platform {

// Whether this process may watch keys in other applications, read and write their fields and post key
// events (AXIsProcessTrustedWithOptions). Main thread only.
class AccessibilityTrust {
public:
    virtual ~AccessibilityTrust() = default;
    // With prompt and no trust yet, also asks the desktop to grant it (the answer is the state before
    // that request takes effect). Anything that cannot be determined answers false.
    virtual bool isProcessTrusted(bool prompt) = 0;
};

inline AccessibilityTrust& accessibilityTrust() { return Installed<AccessibilityTrust>::get(); }

} // namespace veskaro::platform
