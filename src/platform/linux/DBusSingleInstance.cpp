#include "platform/linux/DBusSingleInstance.h"

#include "platform/Dispatch.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

#include <unistd.h>

namespace veskaro::platform::linux_impl {

DBusSingleInstance::DBusSingleInstance(QDBusConnection bus)
    : bus_(std::move(bus))
{
}

bool DBusSingleInstance::claim(std::function<void()> onReopen)
{
    if (!bus_.isConnected())
        return true;
    onReopen_ = std::move(onReopen);
    // The object first, so that a launch that sees the name can always reach it.
    bus_.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots);
    if (bus_.registerService(serviceName))
        return true;
    bus_.unregisterObject(objectPath);
    onReopen_ = nullptr;
    QDBusMessage call = QDBusMessage::createMethodCall(serviceName, objectPath, serviceName, "Reopen");
    bus_.call(call, QDBus::Block, 5000);
    return false;
}

// A session bus may be shared beyond this user (a system-wide policy, a forwarded bus): only a caller
// running as this user may bring the window forward.
void DBusSingleInstance::Reopen()
{
    if (calledFromDBus()) {
        QDBusReply<uint> uid = connection().interface()->serviceUid(message().service());
        if (!uid.isValid() || uid.value() != ::getuid())
            return;
    }
    if (onReopen_)
        mainQueue().async([callback = onReopen_] { callback(); });
}

} // namespace veskaro::platform::linux_impl
