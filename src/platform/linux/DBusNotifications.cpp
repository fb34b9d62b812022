#include "platform/linux/DBusNotifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace veskaro::platform::linux_impl {

std::string escapeNotificationMarkup(const std::string& text)
{
    return QString::fromStdString(text).toHtmlEscaped().toStdString();
}

void DBusNotifications::deliver(const std::string& title, const std::string& body)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        "org.freedesktop.Notifications", "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "Notify");
    call << QString("VESKARO Voice") << 0u << QString() << QString::fromStdString(title)
         << QString::fromStdString(escapeNotificationMarkup(body)) << QStringList() << QVariantMap() << -1;
    bus.asyncCall(call);
}

} // namespace veskaro::platform::linux_impl
