#include "keys/KeyNames.h"

#include "platform/KeyboardLayout.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace veskaro::KeyNames {

namespace {

MacKeyCode code(std::uint16_t value) { return MacKeyCode { value }; }

std::map<MacKeyCode, std::string> makeKeypadNames()
{
    return {
        { code(82), "0" },
        { code(83), "1" },
        { code(84), "2" },
        { code(85), "3" },
        { code(86), "4" },
        { code(87), "5" },
        { code(88), "6" },
        { code(89), "7" },
        { code(91), "8" },
        { code(92), "9" },
        { code(65), "." },
        { code(67), "*" },
        { code(69), "+" },
        { code(71), "clear" },
        { code(75), "/" },
        { code(76), "⌅" },
        { code(78), "-" },
        { code(81), "=" },
        { code(95), "," },
    };
}

std::map<MacKeyCode, std::string> makeSpecial()
{
    std::map<MacKeyCode, std::string> names {
        { code(49), "Space" },
        { code(36), "↩" },
        { code(48), "⇥" },
        { code(51), "⌫" },
        { code(117), "⌦" },
        { code(115), "↖" },
        { code(53), "esc" },
        { code(123), "←" },
        { code(124), "→" },
        { code(126), "↑" },
        { code(125), "↓" },
        { code(119), "↘" },
        { code(116), "⇞" },
        { code(121), "⇟" },
        { code(114), "help" },
        { code(102), "英数" },
        { code(104), "かな" },
    };
    const auto& functions = functionKeys();
    for (std::size_t i = 0; i < functions.size(); ++i)
        names[functions[i]] = "F" + std::to_string(i + 1);
    for (const auto& [key, keypadName] : keypadNames())
        names[key] = "テンキー" + keypadName;
    return names;
}

bool contains(const std::vector<MacKeyCode>& keys, MacKeyCode key)
{
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

std::string upperCased(const std::string& text)
{
    std::string result;
    icu::UnicodeString::fromUTF8(text).toUpper(icu::Locale::getRoot()).toUTF8String(result);
    return result;
}

std::string trimmed(const std::string& text)
{
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    int32_t start = 0;
    int32_t end = unicode.length();
    while (start < end && u_isUWhiteSpace(unicode.char32At(start)))
        start = unicode.moveIndex32(start, 1);
    while (end > start) {
        int32_t previous = unicode.moveIndex32(end, -1);
        if (!u_isUWhiteSpace(unicode.char32At(previous)))
            break;
        end = previous;
    }
    std::string result;
    unicode.tempSubStringBetween(start, end).toUTF8String(result);
    return result;
}

} // namespace

const std::vector<MacKeyCode>& functionKeys()
{
    static const std::vector<MacKeyCode> keys { code(122), code(120), code(99), code(118), code(96), code(97), code(98),
        code(100), code(101), code(109), code(103), code(111), code(105), code(107), code(113), code(106), code(64),
        code(79), code(80), code(90) };
    return keys;
}

const std::map<MacKeyCode, std::string>& keypadNames()
{
    static const auto names = makeKeypadNames();
    return names;
}

const std::vector<MacKeyCode>& navigationKeys()
{
    static const std::vector<MacKeyCode> keys { code(123), code(124), code(126), code(125), code(115), code(119),
        code(116), code(121), code(117), code(114) };
    return keys;
}

const std::map<MacKeyCode, std::string>& special()
{
    static const auto names = makeSpecial();
    return names;
}

std::optional<std::string> layoutCharacter(MacKeyCode key)
{
    if (!platform::Installed<platform::KeyboardLayout>::available())
        return std::nullopt;
    auto typed = platform::keyboardLayout().character(key);
    if (!typed)
        return std::nullopt;
    std::string text = trimmed(*typed);
    if (text.empty())
        return std::nullopt;
    return text;
}

std::string name(MacKeyCode key)
{
    if (auto found = special().find(key); found != special().end())
        return found->second;
    if (auto character = layoutCharacter(key))
        return upperCased(*character);
    return "キー" + std::to_string(key.value);
}

bool setsFunctionFlag(MacKeyCode key) { return contains(functionKeys(), key) || contains(navigationKeys(), key); }

bool isStandalone(MacKeyCode key) { return contains(functionKeys(), key) || keypadNames().contains(key); }

} // namespace veskaro::KeyNames
