#pragma once

#include "platform/Installed.h"
#include "platform/KeyCodes.h"

#include <optional>
#include <string>

namespace veskaro::platform {

// The current keyboard layout, read afresh at every call (the user may switch layouts).
class KeyboardLayout {
public:
    virtual ~KeyboardLayout() = default;
    // The text the key types without modifiers on the current layout, or on the first layout that
    // can type ASCII when the current one cannot. UTF-8, untrimmed. None when no layout can be read,
    // the key is unknown or it types nothing.
    virtual std::optional<std::string> character(MacKeyCode key) = 0;
};

inline KeyboardLayout& keyboardLayout() { return Installed<KeyboardLayout>::get(); }

} // namespace veskaro::platform
