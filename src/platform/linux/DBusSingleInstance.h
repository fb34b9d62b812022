#pragma once

#include "platform/SingleInstance.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>

namespace veskaro::platform::linux_impl {

// The instance owns a well-known name on the session bus; a later launch finds the name taken, calls
// Reopen on its owner and ends.
class DBusSingleInstance final : public QObject, public QDBusContext, public SingleInstance {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.veskaro.Voice")
public:
    static constexpr const char* serviceName = "app.veskaro.Voice";
    static constexpr const char* objectPath = "/app/veskaro/Voice";

    explicit DBusSingleInstance(QDBusConnection bus = QDBusConnection::sessionBus());
    bool claim(std::function<void()> onReopen) override;

public slots:
    Q_SCRIPTABLE void Reopen();

private:
    QDBusConnection bus_;
    std::function<void()> onReopen_;
};

} // namespace veskaro::platform::linux_impl
