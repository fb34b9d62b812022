#pragma once

#include "platform/SessionEvents.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace veskaro::platform::linux_impl {

// logind on the system bus: the manager's PrepareForSleep(true), and the Lock signal and Active turning
// false on this process's session.
class LogindSessionEvents final : public QObject, public SessionEvents {
    Q_OBJECT
public:
    explicit LogindSessionEvents(QDBusConnection bus = QDBusConnection::systemBus());
    void setHandler(Handler handler) override;

private slots:
    void prepareForSleep(bool starting);
    void locked();
    void propertiesChanged(const QString& interfaceName, const QVariantMap& changed, const QStringList& invalidated);

private:
    void deliver(SessionEvent event);

    QDBusConnection bus_;
    Handler handler_;
};

} // namespace veskaro::platform::linux_impl
