#include "platform/linux/XcbHotKeys.h"

#include "platform/linux/HotKeyGrabs.h"

#include "platform/Dispatch.h"
#include "platform/linux/KeyCodeTable.h"
#include "platform/linux/Logging.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>
// xkb.h names a member `explicit`.
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit

namespace veskaro::platform::linux_impl {

namespace {

constexpr std::uint16_t relevantModifiers = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_4;
constexpr std::uint32_t numLockKeysym = 0xff7f;

} // namespace

std::uint16_t xModifiersForCarbon(std::uint32_t carbonModifiers)
{
    std::uint16_t mask = 0;
    if (carbonModifiers & 0x1000)
        mask |= XCB_MOD_MASK_CONTROL;
    if (carbonModifiers & 0x800)
        mask |= XCB_MOD_MASK_1;
    if (carbonModifiers & 0x200)
        mask |= XCB_MOD_MASK_SHIFT;
    if (carbonModifiers & 0x100)
        mask |= XCB_MOD_MASK_4;
    return mask;
}

XcbHotKeys::XcbHotKeys()
{
    if (!x_.ok() || !x_.screen()) {
        qCDebug(logHotKeys) << "no X connection: no hot key can be grabbed";
        return;
    }
    connection_ = x_.get();
    root_ = x_.root();

    // Without this a held key would arrive as press, release, press, ... and end a hold.
    XcbPtr<xcb_xkb_use_extension_reply_t> xkb(
        xcb_xkb_use_extension_reply(connection_, xcb_xkb_use_extension(connection_, 1, 0), nullptr));
    bool detectable = false;
    if (xkb && xkb->supported) {
        XcbPtr<xcb_xkb_per_client_flags_reply_t> flags(xcb_xkb_per_client_flags_reply(connection_,
            xcb_xkb_per_client_flags(connection_, XCB_XKB_ID_USE_CORE_KBD,
                XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT, 0, 0,
                0),
            nullptr));
        detectable = flags && (flags->value & XCB_XKB_PER_CLIENT_FLAG_DETECTABLE_AUTO_REPEAT);
    }
    if (!detectable)
        qCDebug(logHotKeys) << "no detectable auto-repeat: a held hot key arrives as presses and releases";

    // Num Lock sits on whichever modifier the keymap puts it.
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    std::uint8_t count = setup->max_keycode - setup->min_keycode + 1;
    XcbPtr<xcb_get_keyboard_mapping_reply_t> keymap(xcb_get_keyboard_mapping_reply(
        connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, count), nullptr));
    XcbPtr<xcb_get_modifier_mapping_reply_t> modmap(
        xcb_get_modifier_mapping_reply(connection_, xcb_get_modifier_mapping(connection_), nullptr));
    if (keymap && modmap) {
        const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(keymap.get());
        int perKeycode = keymap->keysyms_per_keycode;
        const xcb_keycode_t* modifierKeys = xcb_get_modifier_mapping_keycodes(modmap.get());
        int perModifier = modmap->keycodes_per_modifier;
        for (int modifier = 0; modifier < 8 && !numLockMask_; ++modifier)
            for (int k = 0; k < perModifier; ++k) {
                xcb_keycode_t keycode = modifierKeys[modifier * perModifier + k];
                if (keycode < setup->min_keycode || keycode > setup->max_keycode)
                    continue;
                for (int s = 0; s < perKeycode; ++s)
                    if (keysyms[(keycode - setup->min_keycode) * perKeycode + s] == numLockKeysym)
                        numLockMask_ = std::uint16_t(1u << modifier);
            }
    }
    if (!numLockMask_)
        numLockMask_ = XCB_MOD_MASK_2;

    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });
}

XcbHotKeys::~XcbHotKeys()
{
    notifier_.reset();
    if (!connection_)
        return;
    for (const auto& [ref, grab] : grabs_)
        ungrab(grab);
    xcb_flush(connection_);
}

void XcbHotKeys::setHandler(Handler handler) { handler_ = std::move(handler); }

std::vector<std::uint16_t> XcbHotKeys::lockVariants() const
{
    return { 0, XCB_MOD_MASK_LOCK, numLockMask_, std::uint16_t(XCB_MOD_MASK_LOCK | numLockMask_) };
}

std::optional<HotKeyRef> XcbHotKeys::registerHotKey(MacKeyCode macKey, std::uint32_t carbonModifiers, HotKeyID hotKey)
{
    if (!connection_) {
        qCDebug(logHotKeys) << "hot key" << hotKey.id << "not grabbed: no X connection";
        return std::nullopt;
    }
    std::optional<XKeycode> x = xKeycode(macKey);
    std::optional<std::uint8_t> keycode = x ? std::optional<std::uint8_t>(x->value) : std::nullopt;
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    // Keycode 0 would mean AnyKey: a grab of the whole keyboard.
    if (!keycode || *keycode == 0 || *keycode < setup->min_keycode || *keycode > setup->max_keycode) {
        qCDebug(logHotKeys) << "hot key" << hotKey.id << "not grabbed: key code" << macKey.value
                            << "has no key on this keyboard";
        return std::nullopt;
    }
    std::uint16_t modifiers = xModifiersForCarbon(carbonModifiers);
    for (const auto& [ref, grab] : grabs_)
        if (grab.keycode == *keycode && grab.modifiers == modifiers) {
            qCDebug(logHotKeys) << "hot key" << hotKey.id << "not grabbed: keycode" << *keycode << "with modifiers"
                                << Qt::hex << modifiers << "is registered already";
            return std::nullopt; // as the system answers for a combination already registered
        }

    // The round trips below bring key events that came meanwhile off the socket, and the notifier does
    // not wake for those again: they are read once this call is over.
    QMetaObject::invokeMethod(
        this, [this] { readEvents(); }, Qt::QueuedConnection);
    std::vector<std::uint16_t> granted;
    bool refused = false;
    for (std::uint16_t variant : lockVariants()) {
        xcb_void_cookie_t cookie = xcb_grab_key_checked(
            connection_, 1, root_, modifiers | variant, *keycode, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        XcbPtr<xcb_generic_error_t> error(xcb_request_check(connection_, cookie));
        if (error) {
            qCDebug(logHotKeys) << "hot key" << hotKey.id << "not grabbed: the X server refused keycode" << *keycode
                                << "with modifiers" << Qt::hex << (modifiers | variant) << Qt::dec << "(error"
                                << error->error_code << ", another client holds it)";
            refused = true;
            break;
        }
        granted.push_back(variant);
    }
    if (refused) {
        for (std::uint16_t variant : granted)
            xcb_ungrab_key(connection_, *keycode, root_, modifiers | variant);
        xcb_flush(connection_);
        return std::nullopt;
    }
    HotKeyRef ref { nextRef_++ };
    grabs_[ref.value] = Grab { *keycode, modifiers, hotKey };
    // The raw key monitor sees grabbed presses too; it leaves them to us.
    hotKeyGrabs().add(*keycode, modifiers);
    return ref;
}

void XcbHotKeys::ungrab(const Grab& grab)
{
    hotKeyGrabs().remove(grab.keycode, grab.modifiers);
    for (std::uint16_t variant : lockVariants())
        xcb_ungrab_key(connection_, grab.keycode, root_, grab.modifiers | variant);
}

void XcbHotKeys::unregisterHotKey(HotKeyRef ref)
{
    auto found = grabs_.find(ref.value);
    if (found == grabs_.end() || !connection_)
        return;
    ungrab(found->second);
    xcb_flush(connection_);
    grabs_.erase(found);
}

void XcbHotKeys::readEvents()
{
    while (xcb_generic_event_t* raw = xcb_poll_for_event(connection_)) {
        XcbPtr<xcb_generic_event_t> event(raw);
        std::uint8_t type = event->response_type & 0x7f;
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
            continue;
        auto* key = reinterpret_cast<xcb_key_press_event_t*>(event.get());
        std::optional<HotKeyID> hit;
        bool pressed = type == XCB_KEY_PRESS;
        // A held key repeats its press; a hot key fires once per press, so paste-last, undo or a
        // hands-free key held a little long does not act again and again.
        if (pressed && down_.contains(key->detail))
            continue;
        if (pressed) {
            std::uint16_t modifiers = key->state & relevantModifiers;
            for (const auto& [ref, grab] : grabs_)
                if (grab.keycode == key->detail && grab.modifiers == modifiers)
                    hit = grab.hotKey;
            if (hit)
                down_[key->detail] = *hit;
        } else if (auto held = down_.find(key->detail); held != down_.end()) {
            hit = held->second;
            down_.erase(held);
        }
        if (hit && handler_)
            mainQueue().async([handler = handler_, id = *hit, pressed] { handler(id, pressed); });
    }
    if (xcb_connection_has_error(connection_)) {
        qCDebug(logHotKeys) << "the X connection broke: hot keys no longer arrive";
        notifier_->setEnabled(false);
    }
}

} // namespace veskaro::platform::linux_impl
