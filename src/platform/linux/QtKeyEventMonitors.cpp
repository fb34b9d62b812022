#include "platform/linux/QtKeyEventMonitors.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

#include <vector>

namespace veskaro::platform::linux_impl {

namespace {

ModifierFlags reportedFlags(Qt::KeyboardModifiers modifiers)
{
    ModifierFlags flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= 0x20000;
    if (modifiers & Qt::ControlModifier)
        flags |= 0x40000;
    if (modifiers & (Qt::AltModifier | Qt::GroupSwitchModifier))
        flags |= 0x80000;
    if (modifiers & Qt::MetaModifier)
        flags |= 0x100000;
    return flags;
}

// Calls `call` with the handler of each monitor that wants the event, from a copy, while it is still
// installed: handlers may remove monitors as they run. Stops when `call` answers true.
template <typename Monitors, typename Call> bool forEachWanting(Monitors& monitors, const KeyEvent& event, Call call)
{
    std::vector<MonitorToken> tokens;
    for (const auto& entry : monitors)
        tokens.push_back(entry.first);
    for (MonitorToken token : tokens) {
        auto found = monitors.find(token);
        if (found == monitors.end() || !wants(found->second.mask, event.type))
            continue;
        auto handler = found->second.handler;
        if (call(handler))
            return true;
    }
    return false;
}

// Our own windows have the keyboard: the focused one, or a popup menu that grabbed it.
bool ownWindowHasKeyboard() { return QGuiApplication::focusWindow() || QApplication::activePopupWidget(); }

} // namespace

QtKeyEventMonitors::QtKeyEventMonitors(KeyEventTranslator translator)
    : translator_(translator)
    , rawTranslator_(std::move(translator))
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

QtKeyEventMonitors::~QtKeyEventMonitors()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

// Installed also where no raw events can come (no XInput 2): then it hears nothing.
std::optional<MonitorToken> QtKeyEventMonitors::addGlobalMonitor(
    KeyEventMask mask, std::function<void(const KeyEvent&)> handler)
{
    if (!raw_) {
        raw_ = std::make_unique<XInputRawKeySource>(
            rawTranslator_, [this](const KeyEvent& event, bool keyboardOurs) { dispatchGlobal(event, keyboardOurs); });
        raw_->reserveFnKeys(fnReserved_);
    }
    global_[next_] = { mask, std::move(handler) };
    return next_++;
}

std::optional<MonitorToken> QtKeyEventMonitors::addLocalMonitor(
    KeyEventMask mask, std::function<bool(const KeyEvent&)> handler)
{
    local_[next_] = { mask, std::move(handler) };
    return next_++;
}

void QtKeyEventMonitors::removeMonitor(MonitorToken token)
{
    local_.erase(token);
    global_.erase(token);
}

// Qt hands one key event from the window to its focus widget and then up the parents, calling the
// application's filters at each step; only the first sighting counts.
bool QtKeyEventMonitors::isSameDelivery(const QEvent* event, QObject* watched) const
{
    if (event != lastEvent_ || event->type() != lastType_ || !lastReceiver_)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
        return false;
    if (auto* window = qobject_cast<QWindow*>(lastReceiver_.data()))
        return widget->window()->windowHandle() == window;
    auto* previous = qobject_cast<QWidget*>(lastReceiver_.data());
    return previous && widget != previous && widget->isAncestorOf(previous);
}

bool QtKeyEventMonitors::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::ApplicationDeactivate) {
        // Releases typed in other applications never come here.
        translator_.reset();
        return false;
    }
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    // Qt replays a key press that was sent rather than typed as a ShortcutOverride without native
    // codes; the press itself follows and is answered then.
    if (type == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->nativeScanCode() == 0)
        return false;
    if (isSameDelivery(event, watched)) {
        lastReceiver_ = watched;
        return false; // a swallowed event is not passed on, so only a passed one comes back
    }
    lastEvent_ = event;
    lastType_ = type;
    lastReceiver_ = watched;

    auto* key = static_cast<QKeyEvent*>(event);
    const Press press { key->key(), key->nativeScanCode(), key->nativeModifiers(), key->isAutoRepeat() };
    bool swallowed = false;
    if (type == QEvent::ShortcutOverride) {
        // The press is reported here, before any shortcut could take it; the KeyPress that follows
        // gets the same answer without being reported again.
        swallowed = deliver(*key);
        pendingPress_ = press;
        pendingVerdict_ = swallowed;
        if (swallowed)
            key->accept();
        return swallowed;
    }
    if (type == QEvent::KeyPress && pendingPress_ == press) {
        pendingPress_.reset();
        return pendingVerdict_;
    }
    pendingPress_.reset();
    return deliver(*key);
}

bool QtKeyEventMonitors::deliver(const QKeyEvent& key)
{
    const bool press = key.type() != QEvent::KeyRelease;
    // X keycodes are 8 to 255; anything else is no key of ours.
    const quint32 scanCode = key.nativeScanCode() <= 255 ? key.nativeScanCode() : 0;
    auto event = translator_.translate(
        { press, XKeycode { static_cast<std::uint8_t>(scanCode) }, key.nativeVirtualKey(), key.isAutoRepeat() },
        reportedFlags(key.modifiers()));
    // Modifier keys are followed even without monitors, so that one installed later starts right.
    return event && dispatch(*event);
}

bool QtKeyEventMonitors::dispatch(const KeyEvent& event)
{
    return forEachWanting(local_, event, [&](const auto& handler) { return handler(event); });
}

void QtKeyEventMonitors::setFnKeyReserved(bool reserved)
{
    fnReserved_ = reserved;
    if (raw_)
        raw_->reserveFnKeys(reserved);
}

void QtKeyEventMonitors::dispatchGlobal(const KeyEvent& event, bool keyboardOurs)
{
    if (ownWindowHasKeyboard() && !keyboardOurs)
        return;
    forEachWanting(global_, event, [&](const auto& handler) {
        handler(event);
        return false;
    });
}

} // namespace veskaro::platform::linux_impl
