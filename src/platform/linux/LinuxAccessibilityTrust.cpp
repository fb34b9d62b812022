#include "platform/linux/LinuxAccessibilityTrust.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDBusVariant>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace veskaro::platform::linux_impl {

namespace {

const char* const busService = "org.a11y.Bus";
const char* const busPath = "/org/a11y/bus";
const char* const statusInterface = "org.a11y.Status";
constexpr int busTimeoutMs = 300;

bool hasExtension(xcb_connection_t* connection, const char* name)
{
    xcb_query_extension_cookie_t cookie = xcb_query_extension(connection, std::uint16_t(std::strlen(name)), name);
    std::unique_ptr<xcb_query_extension_reply_t, decltype(&std::free)> reply(
        xcb_query_extension_reply(connection, cookie, nullptr), &std::free);
    return reply && reply->present;
}

bool xServerOffersInput()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    bool offered = !xcb_connection_has_error(connection) && hasExtension(connection, "XInputExtension")
        && hasExtension(connection, "XTEST");
    xcb_disconnect(connection);
    return offered;
}

bool accessibilityBusEnabled()
{
    QDBusMessage get = QDBusMessage::createMethodCall(busService, busPath, "org.freedesktop.DBus.Properties", "Get");
    get << QString(statusInterface) << QString("IsEnabled");
    QDBusReply<QDBusVariant> reply = QDBusConnection::sessionBus().call(get, QDBus::Block, busTimeoutMs);
    return reply.isValid() && reply.value().variant().toBool();
}

void enableAccessibilityBus()
{
    QDBusMessage set = QDBusMessage::createMethodCall(busService, busPath, "org.freedesktop.DBus.Properties", "Set");
    set << QString(statusInterface) << QString("IsEnabled") << QVariant::fromValue(QDBusVariant(true));
    QDBusConnection::sessionBus().asyncCall(set, busTimeoutMs);
}

} // namespace

bool LinuxAccessibilityTrust::isProcessTrusted(bool prompt)
{
    if (!serverOffersInput_)
        serverOffersInput_ = xServerOffersInput();
    bool trusted = *serverOffersInput_ && accessibilityBusEnabled();
    if (prompt && !trusted && *serverOffersInput_)
        enableAccessibilityBus();
    return trusted;
}

} // namespace veskaro::platform::linux_impl
