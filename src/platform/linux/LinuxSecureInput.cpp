#include "platform/linux/LinuxSecureInput.h"

#include "platform/linux/AtspiAccessibility.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <chrono>
#include <unistd.h>

namespace veskaro::platform::linux_impl {

namespace {

double now() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

bool registered(const QDBusConnection& bus, const QString& service)
{
    if (!bus.isConnected() || !bus.interface())
        return false;
    auto reply = bus.interface()->isServiceRegistered(service);
    return reply.isValid() && reply.value();
}

// One answer of one source: locked, unlocked, or nothing when it did not answer.
struct Evidence {
    bool present = false;
    std::optional<bool> locked;
};

Evidence screenSaver(const QString& service, const QString& path, const QString& interface)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!registered(bus, service))
        return {};
    auto call = QDBusMessage::createMethodCall(service, path, interface, "GetActive");
    QDBusMessage reply = bus.call(call, QDBus::Block, LinuxSecureInput::busTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return { true, std::nullopt };
    return { true, reply.arguments().first().toBool() };
}

Evidence logindLockedHint()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    const QString service = "org.freedesktop.login1";
    if (!registered(bus, service))
        return {};
    auto find = QDBusMessage::createMethodCall(
        service, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "GetSessionByPID");
    find << quint32(::getpid());
    QDBusMessage session = bus.call(find, QDBus::Block, LinuxSecureInput::busTimeoutMs);
    if (session.type() == QDBusMessage::ErrorMessage && session.errorName() == "org.freedesktop.login1.NoSessionForPID")
        return {}; // not in a login session: logind knows nothing of our screen
    if (session.type() != QDBusMessage::ReplyMessage || session.arguments().isEmpty())
        return { true, std::nullopt };
    QString path = session.arguments().first().value<QDBusObjectPath>().path();
    auto get = QDBusMessage::createMethodCall(service, path, "org.freedesktop.DBus.Properties", "Get");
    get << QString("org.freedesktop.login1.Session") << QString("LockedHint");
    QDBusMessage hint = bus.call(get, QDBus::Block, LinuxSecureInput::busTimeoutMs);
    if (hint.type() != QDBusMessage::ReplyMessage || hint.arguments().isEmpty())
        return { true, std::nullopt };
    return { true, hint.arguments().first().value<QDBusVariant>().variant().toBool() };
}

} // namespace

LinuxSecureInput::LinuxSecureInput(AtspiAccessibility* accessibility)
    : accessibility_(accessibility)
{
}

std::optional<bool> LinuxSecureInput::screenLocked()
{
    if (cachedAt_ >= 0 && now() - cachedAt_ < lockCacheSeconds)
        return cachedLock_;
    Evidence sources[] = {
        screenSaver("org.gnome.ScreenSaver", "/org/gnome/ScreenSaver", "org.gnome.ScreenSaver"),
        screenSaver("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver", "org.freedesktop.ScreenSaver"),
        logindLockedHint(),
    };
    std::optional<bool> locked = false;
    for (const auto& source : sources) {
        if (!source.present)
            continue;
        if (source.locked == true) {
            locked = true;
            break;
        }
        if (!source.locked)
            locked = std::nullopt;
    }
    cachedLock_ = locked;
    cachedAt_ = now();
    return locked;
}

bool LinuxSecureInput::isSecureEventInputEnabled()
{
    auto locked = screenLocked();
    if (!locked || *locked)
        return true;
    if (!accessibility_)
        return false;
    return accessibility_->focusedFieldIsProtected(focusTimeout).value_or(true);
}

} // namespace veskaro::platform::linux_impl
