#include "platform/linux/InputMethodPause.h"

#include "platform/linux/Logging.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>

namespace veskaro::platform::linux_impl {

namespace {

const QString service = QStringLiteral("org.fcitx.Fcitx5");
constexpr int activeState = 2; // the controller's State(): 0 closed, 1 inactive, 2 active

QDBusMessage callController(const QString& method)
{
    auto message = QDBusMessage::createMethodCall(
        service, QStringLiteral("/controller"), QStringLiteral("org.fcitx.Fcitx.Controller1"), method);
    return QDBusConnection::sessionBus().call(message, QDBus::Block, InputMethodPause::callTimeoutMs);
}

} // namespace

// Whether fcitx 5 is on the session bus: asked once, then followed through the bus's owner changes,
// so that a key costs no call when there is none.
class InputMethodPause::Presence {
public:
    bool fcitxRuns()
    {
        if (!QCoreApplication::instance())
            return false;
        if (!watcher_) {
            auto bus = QDBusConnection::sessionBus();
            if (!bus.isConnected() || !bus.interface())
                return false;
            watcher_ = std::make_unique<QDBusServiceWatcher>(service, bus, QDBusServiceWatcher::WatchForOwnerChange);
            QObject::connect(watcher_.get(), &QDBusServiceWatcher::serviceOwnerChanged,
                [this](const QString&, const QString&, const QString& owner) { runs_ = !owner.isEmpty(); });
            runs_ = bus.interface()->isServiceRegistered(service).value();
        }
        return runs_;
    }

private:
    std::unique_ptr<QDBusServiceWatcher> watcher_;
    bool runs_ = false;
};

InputMethodPause::InputMethodPause()
    : presence_(std::make_unique<Presence>())
{
}

InputMethodPause::~InputMethodPause() { resume(); }

bool InputMethodPause::pause()
{
    if (paused_ || !presence_->fcitxRuns())
        return false;
    QDBusMessage state = callController(QStringLiteral("State"));
    if (state.type() != QDBusMessage::ReplyMessage || state.arguments().value(0).toInt() != activeState)
        return false;
    QDBusMessage off = callController(QStringLiteral("Deactivate"));
    if (off.type() != QDBusMessage::ReplyMessage) {
        qCDebug(logXTest) << "fcitx 5 did not turn its input method off:" << off.errorName();
        return false;
    }
    qCDebug(logXTest) << "fcitx 5 is off while we type";
    paused_ = true;
    auto owner = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("GetConnectionUnixProcessID"));
    owner << service;
    QDBusMessage reply = QDBusConnection::sessionBus().call(owner, QDBus::Block, callTimeoutMs);
    pid_ = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        ? std::optional<int>(int(reply.arguments().first().toUInt()))
        : std::nullopt;
    return true;
}

void InputMethodPause::resume()
{
    if (!paused_)
        return;
    paused_ = false;
    // A round trip first: what reached fcitx before it (the target's last keys) is handled by then.
    callController(QStringLiteral("State"));
    QDBusMessage on = callController(QStringLiteral("Activate"));
    if (on.type() != QDBusMessage::ReplyMessage)
        qCDebug(logXTest) << "fcitx 5 did not turn its input method back on:" << on.errorName();
}

} // namespace veskaro::platform::linux_impl
