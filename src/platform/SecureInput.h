#pragma once

#include "platform/Installed.h"

namespace veskaro::platform {

// Secure keyboard entry (IsSecureEventInputEnabled). On Linux: the screen is locked, or the focused
// field is a password field. While it is on, nothing is typed or pasted into other applications and
// the recording keys of the key monitor are not acted on.
class SecureInput {
public:
    virtual ~SecureInput() = default;
    // True while secure keyboard entry is on anywhere in the session. Only positive evidence counts
    // (a locked screen, a focused password field): a check that cannot answer is not evidence, and
    // answering must not wait, as it is asked at every key press.
    virtual bool isSecureEventInputEnabled() = 0;
};

inline SecureInput& secureInput() { return Installed<SecureInput>::get(); }

} // namespace veskaro::platform
