#pragma once

#include <string>

namespace veskaro::platform {

// What may not arrive as typed or pasted characters: control characters (line feed and tab too), DEL
// and the C1 controls, the line and paragraph separators, and the platform's function-key characters.
// Typed into a terminal, a line feed would run a command.
constexpr bool breaksTypedText(char32_t scalar)
{
    return scalar < 0x20 || (scalar >= 0x7f && scalar <= 0x9f) || scalar == 0x2028 || scalar == 0x2029
        || (scalar >= 0xf700 && scalar <= 0xf747);
}

constexpr bool isLineBreak(char32_t scalar)
{
    return scalar == u'\n' || scalar == u'\r' || scalar == 0x2028 || scalar == 0x2029;
}

// The form of a text that key events or a paste deliver: a carriage return followed by a line feed
// counts as one line break; everything `breaksTypedText` names becomes a space, except that line
// breaks become one line feed each when they are kept. Works on UTF-16 units or on scalars alike
// (every character concerned is a single unit).
template <class Char>
std::basic_string<Char> typeableText(const std::basic_string<Char>& text, bool keepLineBreaks = false)
{
    std::basic_string<Char> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t unit = text[i];
        if (unit == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue; // the line feed that follows stands for both
        if (keepLineBreaks && isLineBreak(unit))
            out.push_back(Char(u'\n'));
        else
            out.push_back(breaksTypedText(unit) ? Char(u' ') : text[i]);
    }
    return out;
}

} // namespace veskaro::platform
