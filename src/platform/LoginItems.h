#pragma once

#include "platform/Installed.h"

#include <optional>
#include <string>

namespace veskaro::platform {

// The state of the main application's login item, with the service's own numbers.
enum class LoginItemStatus { notRegistered = 0, enabled = 1, requiresApproval = 2, notFound = 3 };

// Whether the application starts when the user logs in. Main thread.
class LoginItems {
public:
    virtual ~LoginItems() = default;
    // Read afresh on every call, and cheap enough for a periodic refresh. Anything that cannot be read
    // answers notRegistered.
    virtual LoginItemStatus status() = 0;
    // None once the application starts at login; otherwise a one-line description of what failed, for
    // the user. Never half-done: a failed registration leaves the previous state.
    virtual std::optional<std::string> registerMainApp() = 0;
    // None once the application no longer starts at login (also when it never did); otherwise a
    // description of what failed.
    virtual std::optional<std::string> unregisterMainApp() = 0;
};

inline LoginItems& loginItems() { return Installed<LoginItems>::get(); }

} // namespace veskaro::platform
