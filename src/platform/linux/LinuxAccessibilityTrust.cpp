#include "platform/linux/LinuxAccessibilityTrust.h"

#include "platform/linux/XcbUtil.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QDBusVariant>

namespace veskaro::platform::linux_impl {

namespace {

const char* const busService = "org.a11y.Bus";
const char* const busPath = "/org/a11y/bus";
const char* const statusInterface = "org.a11y.Status";
constexpr int busTimeoutMs = 300;

bool xServerOffersInput()
{
    XcbConnection connection;
    return connection.ok() && hasExtension(connection.get(), "XInputExtension")
        && hasExtension(connection.get(), "XTEST");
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
