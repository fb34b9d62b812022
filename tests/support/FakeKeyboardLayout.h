#pragma once

#include "platform/KeyboardLayout.h"

#include <map>

namespace veskaro::test {

// A fixed layout: the letters, digits and punctuation of a US keyboard, lower case, by mac key code.
// Tests may change or remove entries (a layout that does not translate a key).
class FakeKeyboardLayout final : public platform::KeyboardLayout {
public:
    FakeKeyboardLayout();
    std::optional<std::string> character(platform::MacKeyCode key) override;

    std::map<std::uint16_t, std::string> characters;
};

} // namespace veskaro::test
