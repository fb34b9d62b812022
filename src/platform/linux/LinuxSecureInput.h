#pragma once

#include "platform/SecureInput.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

class QDBusConnection;
class QDBusMessage;

namespace veskaro::platform::linux_impl {

class AtspiAccessibility;

// Secure input on Linux: the screen is locked, or the field focused anywhere in the session is a
// password field. Both are tracked from events, so asking costs nothing: the lock from the session's
// screen savers (GNOME's and the freedesktop one: their ActiveChanged signal, and GetActive when one
// appears) and from logind's LockedHint of our session (PropertiesChanged); the focused field from
// the accessibility focus events. Only positive evidence counts: a locker that is missing or has not
// answered says nothing, and the state is then "not locked". Main thread (the answers and signals
// arrive through the Qt event loop).
class LinuxSecureInput final : public QObject, public SecureInput {
    Q_OBJECT
public:
    static constexpr int busTimeoutMs = 300;

    explicit LinuxSecureInput(AtspiAccessibility* accessibility);

    bool isSecureEventInputEnabled() override;
    // What the lockers last said: true when one says locked, false when one says unlocked and none
    // locked, nothing when none has said anything.
    std::optional<bool> screenLocked() const;

private Q_SLOTS:
    void gnomeActiveChanged(bool active);
    void freedesktopActiveChanged(bool active);
    void sessionPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);

private:
    // One locker's word, and how many signals it sent (an answer to a question asked before the
    // latest signal is stale).
    struct Source {
        std::optional<bool> locked;
        unsigned signalCount = 0;
    };

    void watchScreenSaver(Source& source, const QString& service, const QString& path, const char* slot);
    void askScreenSaver(Source& source, const QString& service, const QString& path);
    void watchLogind();
    void ask(const QDBusConnection& bus, const QDBusMessage& call, Source& source,
        std::function<std::optional<bool>(const QDBusMessage&)> answer);

    AtspiAccessibility* accessibility_;
    Source gnome_;
    Source freedesktop_;
    Source logind_;
    QString sessionPath_;
};

} // namespace veskaro::platform::linux_impl
