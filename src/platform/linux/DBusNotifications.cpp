#include "platform/linux/DBusNotifications.h"

#include "platform/linux/Logging.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace veskaro::platform::linux_impl {

namespace {
constexpr int notifyTimeoutMs = 5000;
}

std::string escapeNotificationMarkup(const std::string& text)
{
    return QString::fromStdString(text).toHtmlEscaped().toStdString();
}

void DBusNotifications::deliver(const std::string& title, const std::string& body)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCDebug(logDBus) << "notification not delivered: no session bus";
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        "org.freedesktop.Notifications", "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "Notify");
    call << QString("VESKARO Voice") << 0u << QString() << QString::fromStdString(title)
         << QString::fromStdString(escapeNotificationMarkup(body)) << QStringList() << QVariantMap() << -1;
    // The answer is only looked at to say why a notification did not show (never what it said).
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, notifyTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [](QDBusPendingCallWatcher* finished) {
        if (finished->isError())
            qCDebug(logDBus) << "notification not delivered:" << finished->error().name()
                             << finished->error().message();
        finished->deleteLater();
    });
}

} // namespace veskaro::platform::linux_impl
