#pragma once

#include "platform/KeyEventMonitors.h"
#include "platform/linux/KeyEventTranslator.h"
#include "platform/linux/XInputRawKeySource.h"

#include <QEvent>
#include <QObject>
#include <QPointer>

#include <map>
#include <memory>

class QKeyEvent;

namespace veskaro::platform::linux_impl {

// Local monitors as an application-wide Qt event filter: key presses, releases and modifier keys sent
// to this application's windows become KeyEvents before any widget sees them, and a handler that
// answers true swallows the event (with its ShortcutOverride, so no shortcut fires either).
// Global monitors and the key-down counter come from XInput2 raw events of the whole session, read from
// the first global monitor on. Those show the keys typed into our own windows too, which the local
// monitors already report: global handlers get only the keys typed while none of our windows has the
// keyboard, as a platform global monitor never reports events sent to its own application, or while
// our fn grab has the keyboard (then no window of ours sees them either). The counter counts every key.
class QtKeyEventMonitors final : public QObject, public KeyEventMonitors {
public:
    explicit QtKeyEventMonitors(KeyEventTranslator translator = KeyEventTranslator());
    ~QtKeyEventMonitors() override;

    std::optional<MonitorToken> addGlobalMonitor(
        KeyEventMask mask, std::function<void(const KeyEvent&)> handler) override;
    std::optional<MonitorToken> addLocalMonitor(
        KeyEventMask mask, std::function<bool(const KeyEvent&)> handler) override;
    void removeMonitor(MonitorToken token) override;
    std::uint32_t keyDownCount() const override { return raw_ ? raw_->keyDownCount() : 0; }
    void setFnKeyReserved(bool reserved) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Local {
        KeyEventMask mask;
        std::function<bool(const KeyEvent&)> handler;
    };
    struct Global {
        KeyEventMask mask;
        std::function<void(const KeyEvent&)> handler;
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
    void dispatchGlobal(const KeyEvent& event, bool keyboardOurs);

    KeyEventTranslator translator_;
    KeyEventTranslator rawTranslator_; // the raw events' own, to follow every modifier of the session
    std::map<MonitorToken, Local> local_;
    std::map<MonitorToken, Global> global_;
    std::unique_ptr<XInputRawKeySource> raw_;
    MonitorToken next_ = 1;
    bool fnReserved_ = false;
    // The event being passed from a window to its widget and on to the parents, seen once.
    const QEvent* lastEvent_ = nullptr;
    QEvent::Type lastType_ = QEvent::None;
    QPointer<QObject> lastReceiver_;
    std::optional<Press> pendingPress_;
    bool pendingVerdict_ = false;
};

} // namespace veskaro::platform::linux_impl
