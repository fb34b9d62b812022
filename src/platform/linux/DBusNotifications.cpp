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

namespace {

QDBusMessage notifyCall(const std::string& title, const std::string& body)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        "org.freedesktop.Notifications", "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "Notify");
    call << QString("VESKARO Voice") << 0u << QString() << QString::fromStdString(title)
         << QString::fromStdString(escapeNotificationMarkup(body)) << QStringList() << QVariantMap() << -1;
    return call;
}

} // namespace

void DBusNotifications::deliver(const std::string& title, const std::string& body)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.asyncCall(notifyCall(title, body));
}

bool deliverBeforeExit(const std::string& title, const std::string& body, int milliseconds)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    return bus.call(notifyCall(title, body), QDBus::Block, milliseconds).type() == QDBusMessage::ReplyMessage;
}

} // namespace veskaro::platform::linux_impl
