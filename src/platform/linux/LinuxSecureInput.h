#pragma once

#include "platform/SecureInput.h"

#include <optional>

namespace veskaro::platform::linux_impl {

class AtspiAccessibility;

// Secure input on Linux: the screen is locked (the session's screen saver — GNOME's or the
// freedesktop one — says so, or logind's LockedHint for our session), or the field focused anywhere in
// the session is a password field. A locker that does not exist on the bus is no evidence either way;
// one that exists but does not answer within `busTimeoutMs` makes the state undetermined, which answers
// true. The lock state is reused for `lockCacheSeconds`, as it is asked before every key. Main thread
// only, as the engine asks it.
class LinuxSecureInput final : public SecureInput {
public:
    static constexpr int busTimeoutMs = 300;
    static constexpr double lockCacheSeconds = 0.25;
    static constexpr double focusTimeout = 0.3;

    explicit LinuxSecureInput(AtspiAccessibility* accessibility);

    bool isSecureEventInputEnabled() override;
    // True, false, or nothing when undetermined.
    std::optional<bool> screenLocked();

private:
    AtspiAccessibility* accessibility_;
    std::optional<bool> cachedLock_;
    double cachedAt_ = -1;
};

} // namespace veskaro::platform::linux_impl
