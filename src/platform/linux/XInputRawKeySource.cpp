#include "platform/linux/XInputRawKeySource.h"

#include "platform/linux/HotKeyGrabs.h"
#include "platform/linux/Logging.h"
#include "platform/linux/SyntheticKeyLog.h"
#include "platform/linux/XkbKeyboardLayout.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xinput.h>
// xkb.h names a member `explicit`.
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace veskaro::platform::linux_impl {

namespace {

// Modifier-only and fn bindings then wait for the key monitor in vain: worth one line.
bool refused(const char* why)
{
    qCDebug(logRawKeys) << "no raw key events:" << why;
    return false;
}

// Hot key grabs come with and without Caps Lock and Num Lock (Mod2); the rest must match exactly.
constexpr std::uint16_t grabIgnoredModifiers = XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2;

} // namespace

XInputRawKeySource::XInputRawKeySource(KeyEventTranslator translator, Handler handler)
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
        return refused("no DISPLAY");
    connection_.emplace();
    if (!connection_->ok())
        return refused("the X server cannot be reached");
    xcb_connection_t* connection = connection_->get();

    const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(connection, &xcb_input_id);
    if (!xinput || !xinput->present)
        return refused("the X server offers no XInput extension");
    xinputOpcode_ = xinput->major_opcode;
    // The server answers with the version both sides speak; raw events need 2.0, master devices 2.1.
    XcbPtr<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(connection, xcb_input_xi_query_version(connection, 2, 2), nullptr));
    if (!version || version->major_version < 2)
        return refused("the X server offers no XInput 2");

    context_.reset(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (!context_
        || !xkb_x11_setup_xkb_extension(connection, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &xkbEventBase_, nullptr)
        || (keyboard_ = xkb_x11_get_core_keyboard_device_id(connection)) < 0 || !loadKeymap())
        return refused("the keyboard's keymap could not be read");
    // Without change notices the keymap could go stale unnoticed: better silent than wrong.
    if (!selectKeymapNotices(connection, keyboard_))
        return refused("keymap change notices were refused");

    const xcb_window_t root = connection_->root();
    if (root == XCB_WINDOW_NONE)
        return refused("no root window");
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
        return refused("the X server refused raw key events");
    // Repeats of a key held in our fn grab come as presses only, as the raw events' do.
    XcbPtr<xcb_xkb_per_client_flags_reply_t> flags(xcb_xkb_per_client_flags_reply(connection,
        xcb_xkb_per_client_flags(connection, XCB_XKB_ID_USE_CORE_KBD, XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT,
            XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0, 0),
        nullptr));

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

// The replies of a round trip on our connection (a keymap read, a grab) bring the events that came
// before them off the socket, and the socket notifier does not wake for those again: every round trip
// is followed by a look at what it queued.
void XInputRawKeySource::readEvents()
{
    bool keymapChanged = false;
    while (connection_) {
        XcbPtr<xcb_generic_event_t> event(xcb_poll_for_event(connection_->get()));
        if (!event && keymapChanged) {
            keymapChanged = false;
            // A keymap that cannot be read leaves no keysyms to tell modifiers by.
            if (!loadKeymap()) {
                stopListening();
                return;
            }
            updateGrabs();
            continue;
        }
        if (!event)
            break;
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == XCB_GE_GENERIC) {
            auto* generic = reinterpret_cast<xcb_ge_generic_event_t*>(event.get());
            auto* raw = reinterpret_cast<xcb_input_raw_key_press_event_t*>(event.get());
            if (generic->extension != xinputOpcode_)
                continue;
            if ((generic->event_type == XCB_INPUT_RAW_KEY_PRESS || generic->event_type == XCB_INPUT_RAW_KEY_RELEASE)
                && raw->detail <= 255
                && firstSighting(
                    { std::uint8_t(raw->detail), generic->event_type == XCB_INPUT_RAW_KEY_PRESS, raw->time }, rawSeen_,
                    coreSeen_))
                handleRaw(generic->event_type == XCB_INPUT_RAW_KEY_PRESS, static_cast<std::uint8_t>(raw->detail),
                    raw->flags & XCB_INPUT_KEY_EVENT_FLAGS_KEY_REPEAT, isXTestDevice(raw->sourceid));
        } else if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
            // While our fn grab has the keyboard, its keys come to us as core events (and not all of
            // them as raw events too): they count where the raw one did not.
            auto* key = reinterpret_cast<xcb_key_press_event_t*>(event.get());
            if (holdsKeyboard()
                && firstSighting({ key->detail, type == XCB_KEY_PRESS, key->time }, coreSeen_, rawSeen_))
                handleRaw(type == XCB_KEY_PRESS, key->detail, false, true);
        } else if (type == xkbEventBase_) {
            keymapChanged = keymapChanged || keymapNoticeMatters(*event, keyboard_);
        }
    }
    if (connection_ && !connection_->ok())
        stopListening();
}

// False for a key event already seen the other way (its raw and its core event have the same time);
// otherwise notes it among `seen`.
bool XInputRawKeySource::firstSighting(
    const Sighting& sighting, std::deque<Sighting>& seen, std::deque<Sighting>& otherWay)
{
    if (auto found = std::find(otherWay.begin(), otherWay.end(), sighting); found != otherWay.end()) {
        otherWay.erase(found);
        return false;
    }
    seen.push_back(sighting);
    if (seen.size() > 64)
        seen.pop_front();
    return true;
}

// Whether a device's keys come from XTest requests (ours, the tests', an on-screen keyboard's): the
// server marks such devices with a property. Asked once per device; unknown counts as XTest, so the
// log alone decides.
bool XInputRawKeySource::isXTestDevice(std::uint16_t device)
{
    if (auto known = xtestDevices_.find(device); known != xtestDevices_.end())
        return known->second;
    xcb_connection_t* c = connection_->get();
    const xcb_atom_t xtest = internAtom(c, "XTEST Device", true);
    XcbPtr<xcb_input_xi_get_property_reply_t> property(xcb_input_xi_get_property_reply(
        c, xcb_input_xi_get_property(c, device, 0, xtest, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr));
    const bool xtestDevice = xtest == XCB_ATOM_NONE || !property || property->type != XCB_ATOM_NONE;
    xtestDevices_[device] = xtestDevice;
    return xtestDevice;
}

void XInputRawKeySource::reserveFnKeys(bool reserved)
{
    fnReserved_ = reserved;
    updateGrabs();
    // Later, not from inside a handler that may have called this.
    QMetaObject::invokeMethod(
        this, [this] { readEvents(); }, Qt::QueuedConnection);
}

// Every keycode whose first level types an fn stand-in, grabbed with any modifiers.
void XInputRawKeySource::updateGrabs()
{
    std::set<std::uint8_t> wanted;
    if (fnReserved_ && connection_ && keymap_) {
        const auto& standIns = translator_.fnKeysyms();
        for (xkb_keycode_t key = xkb_keymap_min_keycode(keymap_.get());
             key <= xkb_keymap_max_keycode(keymap_.get()) && key <= 255; ++key)
            for (xkb_layout_index_t layout = 0; layout < xkb_keymap_num_layouts_for_key(keymap_.get(), key); ++layout) {
                const xkb_keysym_t* syms = nullptr;
                int count = xkb_keymap_key_get_syms_by_level(keymap_.get(), key, layout, 0, &syms);
                for (int i = 0; i < count; ++i)
                    if (std::find(standIns.begin(), standIns.end(), syms[i]) != standIns.end())
                        wanted.insert(std::uint8_t(key));
            }
    }
    if (!connection_) {
        fnGrabs_.clear();
        return;
    }
    xcb_connection_t* c = connection_->get();
    for (auto it = fnGrabs_.begin(); it != fnGrabs_.end();)
        if (!wanted.contains(*it)) {
            xcb_ungrab_key(c, *it, connection_->root(), XCB_MOD_MASK_ANY);
            it = fnGrabs_.erase(it);
        } else {
            ++it;
        }
    for (std::uint8_t keycode : wanted) {
        if (fnGrabs_.contains(keycode))
            continue;
        auto cookie = xcb_grab_key_checked(
            c, 0, connection_->root(), XCB_MOD_MASK_ANY, keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        if (succeeded(c, cookie))
            fnGrabs_.insert(keycode);
        else
            qCDebug(logRawKeys) << "the fn stand-in key" << keycode
                                << "could not be grabbed (another client holds it); applications still get it";
    }
    xcb_flush(c);
}

bool XInputRawKeySource::holdsKeyboard() const
{
    return std::any_of(down_.begin(), down_.end(), [this](std::uint8_t keycode) { return fnGrabs_.contains(keycode); });
}

// Closing the connection also stops the server from queueing events nobody reads.
void XInputRawKeySource::stopListening()
{
    if (state_) {
        qCDebug(logRawKeys) << "the raw key source stops; keys held now are reported released";
        for (std::uint8_t keycode : std::set<std::uint8_t>(down_))
            handleRaw(false, keycode, false, false);
    }
    fnGrabs_.clear();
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

void XInputRawKeySource::handleRaw(bool press, std::uint8_t keycode, bool repeatFlag, bool fromXTest)
{
    const bool repeat = press && (repeatFlag || down_.contains(keycode));
    const bool keyboardOursBefore = holdsKeyboard();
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

    // The release of the key that held the grab still belongs to the grab.
    const bool keyboardOurs = press ? holdsKeyboard() : keyboardOursBefore;
    if (syntheticKeyLog().takeIfOurs(keycode, press, fromXTest))
        return;

    // While our fn grab has the keyboard, no hot key grab can take a key.
    bool grabbed = false;
    if (press && !repeat && !keyboardOurs && hotKeyGrabs().contains(keycode, modifiers))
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
        handler_(*event, keyboardOurs);
}

} // namespace veskaro::platform::linux_impl
