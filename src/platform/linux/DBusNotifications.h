#pragma once

#include "platform/UserNotifications.h"

namespace veskaro::platform::linux_impl {

// org.freedesktop.Notifications on the session bus. Servers may read the body as markup, so it is
// escaped; the call is asynchronous and its answer is not awaited.
class DBusNotifications final : public UserNotifications {
public:
    void deliver(const std::string& title, const std::string& body) override;
};

// The same notification for a process about to end: waits at most `milliseconds` for the server to
// take it. True when it did. Needs a QCoreApplication.
bool deliverBeforeExit(const std::string& title, const std::string& body, int milliseconds);

// The body as a notification server that reads markup will show it literally.
std::string escapeNotificationMarkup(const std::string& text);

} // namespace veskaro::platform::linux_impl
