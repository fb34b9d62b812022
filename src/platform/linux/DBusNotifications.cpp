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

QDBusMessage notifyCall(const std::string& title, const std::string& body)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        "org.freedesktop.Notifications", "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "Notify");
    call << QString("VESKARO Voice") << 0u << QString() << QString::fromStdString(title)
         << QString::fromStdString(escapeNotificationMarkup(body)) << QStringList() << QVariantMap() << -1;
    return call;
}

} // namespace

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
    // The answer is only looked at to say why a notification did not show (never what it said).
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(notifyCall(title, body), notifyTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [](QDBusPendingCallWatcher* finished) {
        if (finished->isError())
            qCDebug(logDBus) << "notification not delivered:" << finished->error().name()
                             << finished->error().message();
        finished->deleteLater();
    });
}

bool deliverBeforeExit(const std::string& title, const std::string& body, int milliseconds)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCDebug(logDBus) << "notification not delivered: no session bus";
        return false;
    }
    QDBusMessage answer = bus.call(notifyCall(title, body), QDBus::Block, milliseconds);
    if (answer.type() == QDBusMessage::ReplyMessage)
        return true;
    qCDebug(logDBus) << "notification not delivered:" << answer.errorName() << answer.errorMessage();
    return false;
}

} // namespace veskaro::platform::linux_impl
