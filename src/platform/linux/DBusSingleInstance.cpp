#include "platform/linux/DBusSingleInstance.h"

#include "platform/Dispatch.h"
#include "platform/linux/Logging.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

#include <unistd.h>

namespace veskaro::platform::linux_impl {

namespace {
constexpr int reopenTimeoutMs = 5000;
}

DBusSingleInstance::DBusSingleInstance(QDBusConnection bus)
    : bus_(std::move(bus))
{
}

bool DBusSingleInstance::claim(std::function<void()> onReopen)
{
    if (!bus_.isConnected()) {
        qCDebug(logDBus) << "no session bus: a second instance cannot be told apart";
        return true;
    }
    onReopen_ = std::move(onReopen);
    // The object first, so that a launch that sees the name can always reach it.
    bus_.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots);
    if (bus_.registerService(serviceName))
        return true;
    bus_.unregisterObject(objectPath);
    onReopen_ = nullptr;
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName, objectPath, serviceName, "Reopen");
    QDBusMessage answer = bus_.call(call, QDBus::Block, reopenTimeoutMs);
    if (answer.type() == QDBusMessage::ErrorMessage)
        qCDebug(logDBus) << "the running instance did not take the reopen request within" << reopenTimeoutMs
                         << "ms:" << answer.errorName() << answer.errorMessage();
    return false;
}

// A session bus may be shared beyond this user (a system-wide policy, a forwarded bus): only a caller
// running as this user may bring the window forward.
void DBusSingleInstance::Reopen()
{
    if (calledFromDBus()) {
        QDBusReply<uint> uid = connection().interface()->serviceUid(message().service());
        if (!uid.isValid() || uid.value() != ::getuid()) {
            qCDebug(logDBus) << "reopen refused: the caller is not this user";
            return;
        }
    }
    if (onReopen_)
        mainQueue().async([callback = onReopen_] { callback(); });
}

} // namespace veskaro::platform::linux_impl
