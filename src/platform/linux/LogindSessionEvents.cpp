#include "platform/linux/LogindSessionEvents.h"

#include "platform/Dispatch.h"
#include "platform/linux/Logging.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>

#include <unistd.h>

namespace veskaro::platform::linux_impl {

namespace {
const QString service = "org.freedesktop.login1";
const QString managerPath = "/org/freedesktop/login1";
const QString managerInterface = "org.freedesktop.login1.Manager";
const QString sessionInterface = "org.freedesktop.login1.Session";
constexpr int sessionLookupTimeoutMs = 2000;

QString sessionPath(QDBusConnection& bus)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, managerPath, managerInterface, "GetSessionByPID");
    call << quint32(::getpid());
    QDBusReply<QDBusObjectPath> reply = bus.call(call, QDBus::Block, sessionLookupTimeoutMs);
    if (reply.isValid())
        return reply.value().path();
    qCDebug(logDBus) << "logind did not name this process's session within" << sessionLookupTimeoutMs
                     << "ms:" << reply.error().name() << "- watching the caller's own session";
    // Not started inside a session (a terminal of another seat, a service): the caller's own session.
    return "/org/freedesktop/login1/session/auto";
}
} // namespace

LogindSessionEvents::LogindSessionEvents(QDBusConnection bus)
    : bus_(std::move(bus))
{
    if (!bus_.isConnected()) {
        qCDebug(logDBus) << "no system bus: sleep and session switches go unnoticed";
        return;
    }
    bool watching
        = bus_.connect(service, managerPath, managerInterface, "PrepareForSleep", this, SLOT(prepareForSleep(bool)));
    QString path = sessionPath(bus_);
    watching = bus_.connect(service, path, sessionInterface, "Lock", this, SLOT(locked())) && watching;
    watching = bus_.connect(service, path, "org.freedesktop.DBus.Properties", "PropertiesChanged", this,
                   SLOT(propertiesChanged(QString, QVariantMap, QStringList)))
        && watching;
    if (!watching)
        qCDebug(logDBus) << "not every logind signal could be watched:" << bus_.lastError().message();
}

void LogindSessionEvents::setHandler(Handler handler) { handler_ = std::move(handler); }

void LogindSessionEvents::prepareForSleep(bool starting)
{
    if (starting)
        deliver(SessionEvent::willSleep);
}

void LogindSessionEvents::locked() { deliver(SessionEvent::sessionResignedActive); }

void LogindSessionEvents::propertiesChanged(
    const QString& interfaceName, const QVariantMap& changed, const QStringList&)
{
    if (interfaceName != sessionInterface)
        return;
    auto active = changed.find("Active");
    if (active != changed.end() && !active->toBool())
        deliver(SessionEvent::sessionResignedActive);
}

void LogindSessionEvents::deliver(SessionEvent event)
{
    if (handler_)
        mainQueue().async([handler = handler_, event] { handler(event); });
}

} // namespace veskaro::platform::linux_impl
