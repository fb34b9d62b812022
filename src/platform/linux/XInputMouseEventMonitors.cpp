#include "platform/linux/XInputMouseEventMonitors.h"

#include "platform/linux/Logging.h"

#include <QCursor>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QWindow>

#include <xcb/xinput.h>

#include <cstdlib>
#include <vector>

namespace veskaro::platform::linux_impl {

namespace {

bool isClick(std::uint32_t button) { return (button >= 1 && button <= 3) || button >= 8; }

// Our own window under the pointer: the press goes to us.
bool pointerOverOwnWindow()
{
    QWindow* window = QGuiApplication::topLevelAt(QCursor::pos());
    return window && window->isVisible();
}

// The bar's menu then stays open on a click elsewhere: worth one line.
bool refused(const char* why)
{
    qCDebug(logMouse) << "clicks outside the bar are not watched:" << why;
    return false;
}

} // namespace

XInputMouseEventMonitors::XInputMouseEventMonitors() = default;

XInputMouseEventMonitors::~XInputMouseEventMonitors() = default;

bool XInputMouseEventMonitors::connect()
{
    if (connection_)
        return connection_->ok() && notifier_;
    if (!std::getenv("DISPLAY"))
        return refused("no DISPLAY");
    connection_ = std::make_unique<XcbConnection>();
    xcb_connection_t* c = connection_->get();
    if (!connection_->ok() || !connection_->screen())
        return refused("the X server cannot be reached");
    const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(c, &xcb_input_id);
    if (!xinput || !xinput->present)
        return refused("the X server offers no XInput extension");
    xinputOpcode_ = xinput->major_opcode;
    // Raw events of the master devices need 2.1.
    XcbPtr<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
    if (!version || version->major_version < 2 || (version->major_version == 2 && version->minor_version < 1))
        return refused("the X server offers no XInput 2.1");
    notifier_ = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, this);
    QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] { readEvents(); });
    return true;
}

bool XInputMouseEventMonitors::select(bool presses)
{
    if (selected_ == presses)
        return true;
    xcb_connection_t* c = connection_->get();
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t bits;
    } mask { { XCB_INPUT_DEVICE_ALL_MASTER, 1 },
        presses ? std::uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS) : 0u };
    if (!succeeded(c, xcb_input_xi_select_events_checked(c, connection_->screen()->root, 1, &mask.head)))
        return refused("the X server refused raw button events");
    selected_ = presses;
    // Replies may have queued events that will never wake the notifier.
    readEvents();
    return true;
}

std::optional<MonitorToken> XInputMouseEventMonitors::addGlobalMouseDownMonitor(std::function<void()> handler)
{
    if (!connect() || !select(true))
        return std::nullopt;
    handlers_.emplace(next_, std::move(handler));
    return next_++;
}

void XInputMouseEventMonitors::removeMonitor(MonitorToken token)
{
    handlers_.erase(token);
    if (handlers_.empty() && connection_ && connection_->ok())
        select(false);
}

void XInputMouseEventMonitors::readEvents()
{
    std::vector<std::uint32_t> presses;
    while (connection_) {
        XcbPtr<xcb_generic_event_t> event(xcb_poll_for_event(connection_->get()));
        if (!event)
            break;
        if ((event->response_type & 0x7f) != XCB_GE_GENERIC)
            continue;
        auto* generic = reinterpret_cast<xcb_ge_generic_event_t*>(event.get());
        if (generic->extension == xinputOpcode_ && generic->event_type == XCB_INPUT_RAW_BUTTON_PRESS)
            presses.push_back(reinterpret_cast<xcb_input_raw_button_press_event_t*>(event.get())->detail);
    }
    if (connection_ && !connection_->ok() && notifier_)
        notifier_->setEnabled(false);
    // Presses left over from before the last monitor went are nobody's.
    for (std::uint32_t button : presses)
        if (selected_ && !handlers_.empty())
            pressed(button);
}

void XInputMouseEventMonitors::pressed(std::uint32_t button)
{
    if (!isClick(button) || pointerOverOwnWindow())
        return;
    // Handlers may remove monitors, their own included, while they run.
    std::vector<MonitorToken> tokens;
    for (const auto& entry : handlers_)
        tokens.push_back(entry.first);
    for (MonitorToken token : tokens) {
        auto found = handlers_.find(token);
        if (found == handlers_.end())
            continue;
        auto handler = found->second;
        handler();
    }
}

} // namespace veskaro::platform::linux_impl
