#pragma once

#include "platform/Installed.h"

#include <functional>

namespace veskaro::platform {

enum class SessionEvent {
    willSleep, // the system is about to suspend
    sessionResignedActive, // the screen was locked or another user's session took over
};

// System sleep and session switches. Where the session has no such service no event ever arrives.
class SessionEvents {
public:
    using Handler = std::function<void(SessionEvent)>;
    virtual ~SessionEvents() = default;
    // The one handler, called on the main queue.
    virtual void setHandler(Handler handler) = 0;
};

inline SessionEvents& sessionEvents() { return Installed<SessionEvents>::get(); }

} // namespace veskaro::platform
