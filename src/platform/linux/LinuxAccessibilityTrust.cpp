#include "platform/linux/LinuxAccessibilityTrust.h"

#include "platform/linux/Logging.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>

namespace veskaro::platform::linux_impl {

namespace {

constexpr int busTimeoutMs = 300;

// Asynchronous: the answer is not needed, and the main thread must not wait for the bus.
void enableAccessibilityBus()
{
    if (!QDBusConnection::sessionBus().isConnected()) {
        qCDebug(logDBus) << "accessibility bus not enabled: no session bus";
        return;
    }
    QDBusMessage set
        = QDBusMessage::createMethodCall("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set");
    set << QString("org.a11y.Status") << QString("IsEnabled") << QVariant::fromValue(QDBusVariant(true));
    QDBusConnection::sessionBus().asyncCall(set, busTimeoutMs);
}

} // namespace

bool LinuxAccessibilityTrust::isProcessTrusted(bool prompt)
{
    bool trusted = accessibility_.isProcessTrusted();
    if (prompt && !trusted)
        enableAccessibilityBus();
    return trusted;
}

} // namespace veskaro::platform::linux_impl
