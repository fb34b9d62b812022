#pragma once

#include "platform/KeyCodes.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace veskaro::KeyNames {

using platform::MacKeyCode;

// The named keys, F1 to F20 and the keypad keys ("テンキー" + name): 56 entries.
const std::map<MacKeyCode, std::string>& special();
// The codes of F1 to F20, in order.
const std::vector<MacKeyCode>& functionKeys();
const std::map<MacKeyCode, std::string>& keypadNames();
const std::vector<MacKeyCode>& navigationKeys();

// The fixed name, else the key's character on the current layout in upper case, else "キー" + code.
std::string name(MacKeyCode key);
// F1 to F20 and the navigation keys, whose events carry the function flag without fn being held.
bool setsFunctionFlag(MacKeyCode key);
// F1 to F20 and the keypad keys, which may be bound without ⌃, ⌥ or ⌘.
bool isStandalone(MacKeyCode key);
// The character the key types on the current layout, trimmed of white space; none when empty.
std::optional<std::string> layoutCharacter(MacKeyCode key);

} // namespace veskaro::KeyNames
