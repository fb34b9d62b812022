#include "platform/linux/LinuxSecureInput.h"

#include "platform/linux/AtspiAccessibility.h"
#include "platform/linux/Logging.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <functional>
#include <unistd.h>

namespace veskaro::platform::linux_impl {

namespace {

const QString gnomeService = "org.gnome.ScreenSaver";
const QString gnomePath = "/org/gnome/ScreenSaver";
const QString freedesktopService = "org.freedesktop.ScreenSaver";
const QString freedesktopPath = "/org/freedesktop/ScreenSaver";
const QString logindService = "org.freedesktop.login1";

std::optional<bool> firstBool(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    QVariant value = reply.arguments().first();
    if (value.canConvert<QDBusVariant>())
        return value.value<QDBusVariant>().variant().toBool();
    return value.toBool();
}

} // namespace

LinuxSecureInput::LinuxSecureInput(AtspiAccessibility* accessibility)
    : accessibility_(accessibility)
{
    watchScreenSaver(gnome_, gnomeService, gnomePath, SLOT(gnomeActiveChanged(bool)));
    watchScreenSaver(freedesktop_, freedesktopService, freedesktopPath, SLOT(freedesktopActiveChanged(bool)));
    watchLogind();
}

void LinuxSecureInput::ask(const QDBusConnection& bus, const QDBusMessage& call, Source& source,
    std::function<std::optional<bool>(const QDBusMessage&)> answer)
{
    unsigned signalsBefore = source.signalCount;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, busTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [&source, signalsBefore, answer, watcher, call] {
        watcher->deleteLater();
        if (watcher->isError()) {
            qCDebug(logDBus) << "secure input:" << call.service() << call.member()
                             << "gave no answer:" << watcher->error().name() << "(not taken as locked)";
            return;
        }
        if (source.signalCount == signalsBefore)
            source.locked = answer(watcher->reply());
    });
}

void LinuxSecureInput::watchScreenSaver(Source& source, const QString& service, const QString& path, const char* slot)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.connect(service, path, service, "ActiveChanged", this, slot);
    auto* watcher = new QDBusServiceWatcher(
        service, bus, QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration, this);
    connect(watcher, &QDBusServiceWatcher::serviceRegistered, this,
        [this, &source, service, path] { askScreenSaver(source, service, path); });
    connect(watcher, &QDBusServiceWatcher::serviceUnregistered, this, [&source] {
        source.locked.reset();
        ++source.signalCount;
    });
    if (bus.interface() && bus.interface()->isServiceRegistered(service))
        askScreenSaver(source, service, path);
}

void LinuxSecureInput::askScreenSaver(Source& source, const QString& service, const QString& path)
{
    auto call = QDBusMessage::createMethodCall(service, path, service, "GetActive");
    ask(QDBusConnection::sessionBus(), call, source, firstBool);
}

void LinuxSecureInput::watchLogind()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    auto find = QDBusMessage::createMethodCall(
        logindService, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "GetSessionByPID");
    find << quint32(::getpid());
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(find, busTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        QDBusMessage reply = watcher->reply();
        // Not in a login session (or no logind): logind knows nothing of our screen.
        if (watcher->isError() || reply.arguments().isEmpty())
            return;
        sessionPath_ = reply.arguments().first().value<QDBusObjectPath>().path();
        QDBusConnection system = QDBusConnection::systemBus();
        system.connect(logindService, sessionPath_, "org.freedesktop.DBus.Properties", "PropertiesChanged", this,
            SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
        auto get
            = QDBusMessage::createMethodCall(logindService, sessionPath_, "org.freedesktop.DBus.Properties", "Get");
        get << QString("org.freedesktop.login1.Session") << QString("LockedHint");
        ask(system, get, logind_, firstBool);
    });
}

void LinuxSecureInput::gnomeActiveChanged(bool active)
{
    gnome_.locked = active;
    ++gnome_.signalCount;
}

void LinuxSecureInput::freedesktopActiveChanged(bool active)
{
    freedesktop_.locked = active;
    ++freedesktop_.signalCount;
}

void LinuxSecureInput::sessionPropertiesChanged(
    const QString& interface, const QVariantMap& changed, const QStringList& invalidated)
{
    if (interface != "org.freedesktop.login1.Session")
        return;
    ++logind_.signalCount;
    if (changed.contains("LockedHint"))
        logind_.locked = changed.value("LockedHint").toBool();
    else if (invalidated.contains("LockedHint"))
        logind_.locked.reset();
}

std::optional<bool> LinuxSecureInput::screenLocked() const
{
    std::optional<bool> locked;
    for (const Source* source : { &gnome_, &freedesktop_, &logind_ }) {
        if (source->locked == true)
            return true;
        if (source->locked)
            locked = false;
    }
    return locked;
}

bool LinuxSecureInput::isSecureEventInputEnabled()
{
    return screenLocked() == true || (accessibility_ && accessibility_->focusedFieldIsPassword());
}

} // namespace veskaro::platform::linux_impl
