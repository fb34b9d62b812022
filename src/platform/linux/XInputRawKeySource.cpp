#include "platform/linux/XInputRawKeySource.h"

#include "platform/linux/HotKeyGrabs.h"
#include "platform/linux/SyntheticKeyLog.h"
#include "platform/linux/XkbKeyboardLayout.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xinput.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>

namespace veskaro::platform::linux_impl {

namespace {

// Hot key grabs come with and without Caps Lock and Num Lock (Mod2); the rest must match exactly.
constexpr std::uint16_t grabIgnoredModifiers = XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2;

} // namespace

XInputRawKeySource::XInputRawKeySource(KeyEventTranslator translator, std::function<void(const KeyEvent&)> handler)
    : translator_(std::move(translator))
    , handler_(std::move(handler))
{
    if (!connect())
        stopListening();
}

XInputRawKeySource::~XInputRawKeySource() = default;

bool XInputRawKeySource::connect()
{
    if (!std::getenv("DISPLAY"))
        return false;
    connection_.emplace();
    if (!connection_->ok())
        return false;
    xcb_connection_t* connection = connection_->get();

    const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(connection, &xcb_input_id);
    if (!xinput || !xinput->present)
        return false;
    xinputOpcode_ = xinput->major_opcode;
    // The server answers with the version both sides speak; raw events need 2.0, master devices 2.1.
    XcbPtr<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(connection, xcb_input_xi_query_version(connection, 2, 2), nullptr));
    if (!version || version->major_version < 2)
        return false;

    context_.reset(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (!context_
        || !xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &xkbEventBase_, nullptr)
        || (keyboard_ = xkb_x11_get_core_keyboard_device_id(connection)) < 0 || !loadKeymap())
        return false;
    // Without change notices the keymap could go stale unnoticed: better silent than wrong.
    if (!selectKeymapNotices(connection, keyboard_))
        return false;

    const xcb_window_t root = connection_->root();
    if (root == XCB_WINDOW_NONE)
        return false;
    // Through the master keyboard each key arrives once, whichever keyboard typed it; a 2.0 server
    // sends raw events of the physical devices only.
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t bits;
    } mask { { static_cast<xcb_input_device_id_t>(
                   version->minor_version >= 1 ? XCB_INPUT_DEVICE_ALL_MASTER : XCB_INPUT_DEVICE_ALL),
                 1 },
        XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE };
    if (!succeeded(connection, xcb_input_xi_select_events_checked(connection, root, 1, &mask.head)))
        return false;

    notifier_ = new QSocketNotifier(xcb_get_file_descriptor(connection), QSocketNotifier::Read, this);
    QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] { readEvents(); });
    // Replies above may have queued events that will never wake the notifier.
    readEvents();
    return true;
}

bool XInputRawKeySource::loadKeymap()
{
    keymap_.reset(
        xkb_x11_keymap_new_from_device(context_.get(), connection_->get(), keyboard_, XKB_KEYMAP_COMPILE_NO_FLAGS));
    state_.reset(keymap_ ? xkb_x11_state_new_from_device(keymap_.get(), connection_->get(), keyboard_) : nullptr);
    return state_ != nullptr;
}

void XInputRawKeySource::readEvents()
{
    while (connection_) {
        XcbPtr<xcb_generic_event_t> event(xcb_poll_for_event(connection_->get()));
        if (!event)
            break;
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == XCB_GE_GENERIC) {
            auto* generic = reinterpret_cast<xcb_ge_generic_event_t*>(event.get());
            auto* raw = reinterpret_cast<xcb_input_raw_key_press_event_t*>(event.get());
            if (generic->extension == xinputOpcode_
                && (generic->event_type == XCB_INPUT_RAW_KEY_PRESS || generic->event_type == XCB_INPUT_RAW_KEY_RELEASE)
                && raw->detail <= 255)
                handleRaw(generic->event_type == XCB_INPUT_RAW_KEY_PRESS, static_cast<std::uint8_t>(raw->detail),
                    raw->flags & XCB_INPUT_KEY_EVENT_FLAGS_KEY_REPEAT);
        } else if (type == xkbEventBase_ && !loadKeymap()) {
            // A keymap that cannot be read leaves no keysyms to tell modifiers by.
            stopListening();
            return;
        }
    }
    if (connection_ && !connection_->ok())
        stopListening();
}

// Closing the connection also stops the server from queueing events nobody reads.
void XInputRawKeySource::stopListening()
{
    if (notifier_) {
        // It may be the one calling: it goes once that call has returned.
        notifier_->setEnabled(false);
        notifier_->deleteLater();
        notifier_ = nullptr;
    }
    state_.reset();
    keymap_.reset();
    connection_.reset();
}

void XInputRawKeySource::handleRaw(bool press, std::uint8_t keycode, bool repeatFlag)
{
    const bool repeat = press && (repeatFlag || down_.contains(keycode));
    // The keysym and modifiers as they were when the key went down, before its own effect.
    const std::uint32_t keysym = xkb_state_key_get_one_sym(state_.get(), keycode);
    const auto modifiers = static_cast<std::uint16_t>(
        xkb_state_serialize_mods(state_.get(), XKB_STATE_MODS_EFFECTIVE) & 0xff & ~grabIgnoredModifiers);
    if (!repeat) {
        xkb_state_update_key(state_.get(), keycode, press ? XKB_KEY_DOWN : XKB_KEY_UP);
        if (press)
            down_.insert(keycode);
        else
            down_.erase(keycode);
    }

    SyntheticKeyLog& ours = syntheticKeyLog();
    if (ours.takeIfOurs(keycode, press, true))
        return;

    bool grabbed = false;
    if (press && !repeat && hotKeyGrabs().contains(keycode, modifiers))
        grabbedDown_.insert(keycode);
    if (grabbedDown_.contains(keycode)) {
        grabbed = true;
        if (!press)
            grabbedDown_.erase(keycode);
    }

    auto event = translator_.translate({ press, XKeycode { keycode }, keysym, repeat });
    if (press && !repeat && !(event && event->type == KeyEvent::Type::flagsChanged))
        ++keyDownCount_;
    if (event && !grabbed)
        handler_(*event);
}

} // namespace veskaro::platform::linux_impl
