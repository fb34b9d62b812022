#pragma once

#include "platform/KeyEventMonitors.h"
#include "platform/linux/KeyEventTranslator.h"

#include <QEvent>
#include <QObject>
#include <QPointer>

#include <map>

class QKeyEvent;

namespace veskaro::platform::linux_impl {

// Local monitors as an application-wide Qt event filter: key presses, releases and modifier keys sent
// to this application's windows become KeyEvents before any widget sees them, and a handler that
// answers true swallows the event (with its ShortcutOverride, so no shortcut fires either).
// Global monitors need a source outside the toolkit (XInput2 raw events); until one is attached they
// cannot be installed, and the key-down counter stays 0.
class QtKeyEventMonitors final : public QObject, public KeyEventMonitors {
public:
    explicit QtKeyEventMonitors(KeyEventTranslator translator = KeyEventTranslator());
    ~QtKeyEventMonitors() override;

    std::optional<MonitorToken> addGlobalMonitor(
        KeyEventMask mask, std::function<void(const KeyEvent&)> handler) override;
    std::optional<MonitorToken> addLocalMonitor(
        KeyEventMask mask, std::function<bool(const KeyEvent&)> handler) override;
    void removeMonitor(MonitorToken token) override;
    std::uint32_t keyDownCount() const override { return 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Local {
        KeyEventMask mask;
        std::function<bool(const KeyEvent&)> handler;
    };
    // Identifies a press across its ShortcutOverride and the KeyPress that follows it.
    struct Press {
        int key;
        quint32 scanCode;
        quint32 modifiers;
        bool repeat;
        friend bool operator==(const Press&, const Press&) = default;
    };

    bool isSameDelivery(const QEvent* event, QObject* watched) const;
    bool deliver(const QKeyEvent& event);
    bool dispatch(const KeyEvent& event);

    KeyEventTranslator translator_;
    std::map<MonitorToken, Local> local_;
    MonitorToken next_ = 1;
    // The event being passed from a window to its widget and on to the parents, seen once.
    const QEvent* lastEvent_ = nullptr;
    QEvent::Type lastType_ = QEvent::None;
    QPointer<QObject> lastReceiver_;
    std::optional<Press> pendingPress_;
    bool pendingVerdict_ = false;
};

} // namespace veskaro::platform::linux_impl
