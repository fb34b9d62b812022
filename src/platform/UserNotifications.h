#pragma once

#include "platform/Installed.h"

#include <string>

namespace veskaro::platform {

// Notifications of the desktop. Title and body are plain text: nothing in them is read as markup.
class UserNotifications {
public:
    virtual ~UserNotifications() = default;
    // Delivers at once and returns without waiting; when no notification service answers, the
    // notification is dropped silently.
    virtual void deliver(const std::string& title, const std::string& body) = 0;
};

inline UserNotifications& userNotifications() { return Installed<UserNotifications>::get(); }

} // namespace veskaro::platform
