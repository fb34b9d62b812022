#include "platform/linux/XkbKeyboardLayout.h"

#include "platform/linux/Logging.h"

#include "platform/linux/SyntheticKeyLog.h"

#include <xcb/xcb.h>
// xkb.h names a field `explicit`, which C++ reserves.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib> // getenv

namespace veskaro::platform::linux_impl {

namespace {

std::optional<xkb_keysym_t> levelOneSym(xkb_keymap* keymap, unsigned layout, xkb_keycode_t key)
{
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts_for_key(keymap, key);
    if (layouts == 0)
        return std::nullopt;
    const xkb_keysym_t* syms = nullptr;
    if (xkb_keymap_key_get_syms_by_level(keymap, key, layout % layouts, 0, &syms) < 1)
        return std::nullopt;
    return syms[0];
}

// A dead key types nothing by itself; like the Mac's display translation, name it by its accent.
std::optional<std::uint32_t> spacingAccent(xkb_keysym_t sym)
{
    switch (sym) {
    case XKB_KEY_dead_grave:
        return 0x60;
    case XKB_KEY_dead_acute:
        return 0xB4;
    case XKB_KEY_dead_circumflex:
        return 0x5E;
    case XKB_KEY_dead_tilde:
        return 0x7E;
    case XKB_KEY_dead_macron:
        return 0xAF;
    case XKB_KEY_dead_breve:
        return 0x2D8;
    case XKB_KEY_dead_abovedot:
        return 0x2D9;
    case XKB_KEY_dead_diaeresis:
        return 0xA8;
    case XKB_KEY_dead_abovering:
        return 0x2DA;
    case XKB_KEY_dead_doubleacute:
        return 0x2DD;
    case XKB_KEY_dead_caron:
        return 0x2C7;
    case XKB_KEY_dead_cedilla:
        return 0xB8;
    case XKB_KEY_dead_ogonek:
        return 0x2DB;
    default:
        return std::nullopt;
    }
}

// Letters at the places of A, Q, Z and M.
bool typesAsciiLetters(xkb_keymap* keymap, unsigned layout)
{
    for (xkb_keycode_t key : { 38u, 24u, 52u, 58u }) {
        auto sym = levelOneSym(keymap, layout, key);
        std::uint32_t scalar = sym ? xkb_keysym_to_utf32(*sym) : 0;
        if (!((scalar >= 'a' && scalar <= 'z') || (scalar >= 'A' && scalar <= 'Z')))
            return false;
    }
    return true;
}

} // namespace

std::optional<std::string> layoutCharacter(xkb_keymap* keymap, unsigned layout, XKeycode key)
{
    const xkb_layout_index_t count = xkb_keymap_num_layouts(keymap);
    if (count == 0)
        return std::nullopt;
    unsigned chosen = layout < count ? layout : 0;
    if (!typesAsciiLetters(keymap, chosen)) {
        for (unsigned candidate = 0; candidate < count; ++candidate) {
            if (typesAsciiLetters(keymap, candidate)) {
                chosen = candidate;
                break;
            }
        }
    }
    auto sym = levelOneSym(keymap, chosen, key.value);
    if (!sym)
        return std::nullopt;
    if (auto accent = spacingAccent(*sym))
        *sym = xkb_utf32_to_keysym(*accent);
    char utf8[16] = {};
    if (xkb_keysym_to_utf8(*sym, utf8, sizeof utf8) <= 1)
        return std::nullopt;
    return std::string(utf8);
}

bool selectKeymapNotices(xcb_connection_t* connection, std::int32_t device)
{
    const std::uint16_t events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
    const std::uint16_t mapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS
        | XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS | XCB_XKB_MAP_PART_KEY_ACTIONS
        | XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
    xcb_xkb_select_events_details_t details {};
    details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
    auto cookie = xcb_xkb_select_events_aux_checked(
        connection, static_cast<xcb_xkb_device_spec_t>(device), events, 0, 0, mapParts, mapParts, &details);
    return XcbPtr<xcb_generic_error_t>(xcb_request_check(connection, cookie)) == nullptr;
}

bool keymapNoticeMatters(const xcb_generic_event_t& event, std::int32_t device)
{
    const auto& notice = reinterpret_cast<const xcb_xkb_map_notify_event_t&>(event);
    if (notice.deviceID != device)
        return false;
    if (notice.xkbType != XCB_XKB_MAP_NOTIFY)
        return true;
    // What our XTest poster changes: the keysyms of keycodes the layout leaves empty.
    const std::uint16_t ownParts = XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS;
    const bool ours = (notice.changed & ~ownParts) == 0 && notice.nKeySyms > 0
        && syntheticKeyLog().isOwnKeymapChange(
            notice.firstKeySym, std::uint8_t(notice.firstKeySym + notice.nKeySyms - 1));
    return !ours;
}

XkbKeyboardLayout::XkbKeyboardLayout() = default;
XkbKeyboardLayout::~XkbKeyboardLayout() = default;

bool XkbKeyboardLayout::connect()
{
    if (connection_)
        return true;
    if (failed_ || !std::getenv("DISPLAY"))
        return false;
    connection_.emplace();
    context_.reset(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    if (!connection_->ok() || !context_
        || !xkb_x11_setup_xkb_extension(connection_->get(), XKB_X11_MIN_MAJOR_XKB_VERSION,
            XKB_X11_MIN_MINOR_XKB_VERSION, XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr)
        || (device_ = xkb_x11_get_core_keyboard_device_id(connection_->get())) < 0) {
        qCDebug(logRawKeys) << "no keyboard layout: the X server's XKB extension cannot be used; character keys are "
                               "named by their codes";
        connection_.reset();
        failed_ = true;
        return false;
    }
    notified_ = selectKeymapNotices(connection_->get(), device_);
    return true;
}

void XkbKeyboardLayout::dropKeymapOnChange()
{
    if (!notified_) {
        keymap_.reset();
        return;
    }
    // Only the selected keymap notices arrive on this connection.
    while (XcbPtr<xcb_generic_event_t> notice { xcb_poll_for_event(connection_->get()) })
        if (keymapNoticeMatters(*notice, device_))
            keymap_.reset();
}

std::optional<std::string> XkbKeyboardLayout::character(MacKeyCode key)
{
    auto xkey = xKeycode(key);
    if (!xkey || !connect())
        return std::nullopt;
    if (!connection_->ok()) {
        connection_.reset();
        keymap_.reset();
        return std::nullopt;
    }
    dropKeymapOnChange();
    if (!keymap_)
        keymap_.reset(
            xkb_x11_keymap_new_from_device(context_.get(), connection_->get(), device_, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap_)
        return std::nullopt;
    CHandle<xkb_state, xkb_state_unref> state(
        xkb_x11_state_new_from_device(keymap_.get(), connection_->get(), device_));
    if (!state)
        return std::nullopt;
    return layoutCharacter(keymap_.get(), xkb_state_serialize_layout(state.get(), XKB_STATE_LAYOUT_EFFECTIVE), *xkey);
}

} // namespace veskaro::platform::linux_impl
