#pragma once

#include "platform/KeyboardLayout.h"
#include "platform/linux/KeyCodeTable.h"
#include "platform/linux/XcbUtil.h"

#include <xkbcommon/xkbcommon.h>

#include <cstdint>
#include <optional>

namespace veskaro::platform::linux_impl {

// The character a key types at the first shift level of `layout`, or of the first layout that can
// type ASCII letters when that one cannot (a Russian layout names keys by the US one beside it).
std::optional<std::string> layoutCharacter(xkb_keymap* keymap, unsigned layout, XKeycode key);

// Asks for the notices of a new keyboard or keymap of `device` (any XKB event on the connection then
// means: read the keymap again). False when the server refused.
bool selectKeymapNotices(xcb_connection_t* connection, std::int32_t device);

// Whether an XKB notice changes the keymap of `device` for the keys we translate: notices of other
// devices, and our own changes of temporary keycodes, do not.
bool keymapNoticeMatters(const xcb_generic_event_t& notice, std::int32_t device);

// The X server's current keymap through xkbcommon-x11, on a connection of its own. The keymap is read
// again after the server announces a change; the current layout is read at every call.
class XkbKeyboardLayout final : public KeyboardLayout {
public:
    XkbKeyboardLayout();
    ~XkbKeyboardLayout() override;
    std::optional<std::string> character(MacKeyCode key) override;

private:
    bool connect();
    void dropKeymapOnChange();

    std::optional<XcbConnection> connection_;
    CHandle<xkb_context, xkb_context_unref> context_;
    CHandle<xkb_keymap, xkb_keymap_unref> keymap_;
    std::int32_t device_ = -1;
    bool notified_ = false; // change notices are selected, so the keymap may be kept
    bool failed_ = false;
};

} // namespace veskaro::platform::linux_impl
